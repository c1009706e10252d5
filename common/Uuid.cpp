/*
 * Formats a random UUID as lower-case hex digits.
 */
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <mutex>

#include "common/Plugin.h"

namespace vexaov {

std::string Plugin::new_uuid() {
  static std::mutex mutex;
  static const char digits[] = "0123456789abcdef";
  // One lock guards every draw from the single shared generator, whichever thread asks.
  std::lock_guard<std::mutex> guard(mutex);
  static boost::uuids::random_generator random;
  const boost::uuids::uuid id = random();
  std::string text;
  text.reserve(36);
  int index = 0;
  for (auto byte : id) {
    // A dash before bytes 4, 6, 8 and 10 gives groups of 8, 4, 4, 4 and 12 digits.
    if (index == 4 || index == 6 || index == 8 || index == 10) text += '-';
    text += digits[(byte >> 4) & 0xF];
    text += digits[byte & 0xF];
    ++index;
  }
  return text;
}

}  // namespace vexaov

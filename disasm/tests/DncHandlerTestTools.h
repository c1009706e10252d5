#pragma once
// Runs one Dunecore handler on given bytes and lists the instruction alone, as the compact listing shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/dunecore/DncHandlers.h"
#include "disasm/dunecore/DncListing.h"

namespace dnc_test {

// The listing text, or "" when the handler recorded an error (then in *error). *out receives the instruction.
inline std::string list_handled(std::int32_t id, const std::vector<std::uint8_t>& bytes,
                                DNCDisasmLib::DncDecodedInstruction* out = nullptr, std::string* error = nullptr) {
  using namespace DNCDisasmLib;
  DncLibraryContext context;
  context.architecture = 5;
  context.compact_listing = 1;
  context.address_lines = 0;
  DncExecutionSet set;
  DncDecodedInstruction i;
  i.id = id;
  i.position = 0;
  i.address = 0x2000;
  for (std::size_t k = 0; k < bytes.size() && k < sizeof i.bytes; ++k) i.bytes[k] = bytes[k];
  EXPECT_NE(dnc_handler_for(id), nullptr) << id;
  dnc_run_handler(i, context);
  if (out != nullptr) *out = i;
  if (error != nullptr) *error = context.error_text;
  if (dnc_error(context) != 0) return "";
  i.bytes[0] |= 0xC0;  // no serial bracket in the listing
  set.items.push_back(i);
  dnc_list_set(set, context);
  return context.output;
}

// One row of a listing table: the handler id, its bytes and the compact listing they give.
struct ListingCase {
  const char* what;
  std::int32_t id;
  std::vector<std::uint8_t> bytes;
  const char* text;
};

inline void expect_listings(const std::vector<ListingCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(list_handled(c.id, c.bytes), c.text) << c.what;
}

}  // namespace dnc_test

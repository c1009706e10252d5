#pragma once
// Power core names to a decoder build and a feature word. Built on first use (race-free) and only read afterwards.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "disasm/power/PowerDecoder.h"

namespace vexaov {
namespace disasm {

struct PowerCore {
  PowerDecodeFunction decode;
  std::uint64_t features;
};

class PowerCoreTable {
 public:
  static const PowerCoreTable& instance();

  // Exact, case-sensitive lookup; null for a name the table does not have.
  const PowerCore* find(const char* name) const;
  // Every core name in byte-wise ascending order, each followed by ",".
  std::string names() const;
  std::size_t size() const { return cores_.size(); }

 private:
  PowerCoreTable();
  std::map<std::string, PowerCore, std::less<>> cores_;
};

}  // namespace disasm
}  // namespace vexaov

/*
 * Builds the name-to-register maps of one block from register tables and hands registers and banks
 * out by name. Every lookup throws std::out_of_range naming the register when it is absent, so a
 * misspelled name shows up at the first access.
 */
#include "trace.config/modules/RegisterSet.h"

#include <stdexcept>

namespace vexaov {
namespace {

// Returns a reference into the map, so callers reach the stored register, or the bank pointer, and
// not a copy.
template <class Map>
auto& lookup(const Map& map, const std::string& name) {
  auto found = map.find(name);
  if (found == map.end()) throw std::out_of_range("no register " + name);
  return found->second;
}

}  // namespace

RegisterSet::RegisterSet(const RegisterTable& table, std::uint64_t base, const std::string& memorySpace,
                         std::uint64_t secondBase) {
  add(table, base, memorySpace, secondBase);
}

void RegisterSet::add(const RegisterTable& table, std::uint64_t base, const std::string& memorySpace,
                      std::uint64_t secondBase) {
  for (const RegisterRow& row : table) {
    std::uint64_t at = row.frame == 1 ? secondBase : base;
    if (row.count == 0) {
      Register<std::uint32_t> reg =
          row.hasDefault ? Register<std::uint32_t>(at, row.offset, memorySpace, row.name,
                                                   static_cast<std::uint32_t>(row.defaultValue))
                         : Register<std::uint32_t>(at, row.offset, memorySpace, row.name);
      // emplace keeps the first row of a duplicated name, while the bank maps below assign, so
      // there a later row replaces an earlier one.
      m_Registers.emplace(row.name, std::move(reg));
    } else if (row.widthBits == 64) {
      // A bank gets one start address, base plus offset: offset 0x100 at base 0x4000 starts at
      // 0x4100. A single register is given base and offset separately.
      m_Banks64[row.name] = std::make_shared<RegisterManager<std::uint64_t>>(
          at + row.offset, memorySpace, static_cast<int>(row.count), row.name, row.defaultValue);
    } else {
      m_Banks32[row.name] = std::make_shared<RegisterManager<std::uint32_t>>(
          at + row.offset, memorySpace, static_cast<int>(row.count), row.name,
          static_cast<std::uint32_t>(row.defaultValue));
    }
  }
}

const Register<std::uint32_t>& RegisterSet::operator[](const std::string& name) const {
  return lookup(m_Registers, name);
}

RegisterManager<std::uint32_t>& RegisterSet::bank32(const std::string& name) const { return *lookup(m_Banks32, name); }

RegisterManager<std::uint64_t>& RegisterSet::bank64(const std::string& name) const { return *lookup(m_Banks64, name); }

}  // namespace vexaov

/*
 * Keeps a list of hardware blocks, each with a space, a base and a map from register byte offset
 * to name, and answers lookups in both directions: from a raw address or register number to a
 * block and offset, and from a block and register name to a location. add rejects blocks with no
 * registers and blocks whose byte ranges overlap a block already placed in the same space. find
 * and componentAtRegister walk the blocks in insertion order. name turns a lookup into a
 * NamedWrite, and the two refused sets hold the locations whose writes the owner should decline.
 */
#include "testing/debugserver/ComponentMap.h"

#include <sstream>
#include <stdexcept>

namespace debugserver {
namespace {

// Register numbers in the register space start here: locate adds it and componentAtRegister
// subtracts it.
const std::uint64_t kRegisterNumberBase = 0x80000000ull;

// Text for an address or offset that no name covers, for example 4096 gives "0x1000".
std::string hexText(std::uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

}  // namespace

// A block in this space is addressed by register number rather than by byte address.
const char* const ComponentMap::kRegisterSpace = "DAPv6_DM_APB";

std::ostream& operator<<(std::ostream& out, const NamedWrite& write) {
  // Prints for example "B.CTL := 0x1f" and switches the stream back to decimal so later output on
  // it is not hex.
  return out << write.component << '.' << write.name << " := 0x" << std::hex << write.value << std::dec;
}

// registers is ordered by offset, so rbegin is the highest one, and unnamed offsets below it still
// count as inside. For registers at 0x0 and 0x10 the span is 0x14. This needs a non-empty map,
// which add enforces.
std::uint64_t ComponentMap::span(const Component& component) { return component.registers.rbegin()->first + 4; }

void ComponentMap::add(Component component) {
  if (component.registers.empty()) throw std::invalid_argument("component " + component.name + " has no registers");
  for (const auto& other : m_Components) {
    if (other.space != component.space) continue;
    // Two half-open ranges are apart when one starts at or after the other's end: a block at
    // 0x1000 with span 0x14 and one at 0x1014 are apart, but one at 0x1010 is refused.
    bool apart = component.base >= other.base + span(other) || other.base >= component.base + span(component);
    if (!apart) throw std::invalid_argument("component " + component.name + " overlaps " + other.name);
  }
  m_Components.push_back(std::move(component));
}

const Component* ComponentMap::find(const std::string& space, std::uint64_t address, std::uint64_t& offset) const {
  for (const auto& component : m_Components) {
    // Testing address < base first keeps the unsigned difference below from wrapping. offset is
    // written only on a hit.
    if (component.space != space || address < component.base) continue;
    if (address - component.base < span(component)) {
      offset = address - component.base;
      return &component;
    }
  }
  return nullptr;
}

ComponentMap::Location ComponentMap::locate(const std::string& component, const std::string& name) const {
  for (const auto& c : m_Components) {
    // The first block with that name wins, and then the first register with that name in offset
    // order.
    if (c.name != component) continue;
    for (const auto& entry : c.registers) {
      if (entry.second != name) continue;
      Location location;
      location.space = c.space;
      location.isRegister = c.space == kRegisterSpace;
      // Register space: 0x80000000 + base + offset / 4, so base 0x10 and offset 0x8 give
      // 0x80000012. Memory: the byte address base + offset.
      location.address =
          location.isRegister ? kRegisterNumberBase + c.base + entry.first / 4 : c.base + entry.first;
      return location;
    }
  }
  throw std::invalid_argument("no register " + component + "." + name);
}

NamedWrite ComponentMap::name(const Component* component, std::uint64_t offset, std::uint64_t address,
                              std::uint64_t value) const {
  // A write that falls into no block keeps its full address (or register number) as the name and
  // an empty component.
  if (!component) return NamedWrite{"", hexText(address), value};
  auto found = component->registers.find(offset);
  return NamedWrite{component->name, found == component->registers.end() ? hexText(offset) : found->second, value};
}

NamedWrite ComponentMap::nameMemoryWrite(const std::string& space, std::uint64_t address, std::uint64_t value) const {
  std::uint64_t offset = 0;
  const Component* component = find(space, address, offset);
  return name(component, offset, address, value);
}

// Register number n of a block at base b stands for byte offset 4 x (n - 0x80000000 - b).
const Component* ComponentMap::componentAtRegister(std::uint64_t number, std::uint64_t& offset) const {
  for (const auto& component : m_Components) {
    if (component.space != kRegisterSpace || number < kRegisterNumberBase + component.base) continue;
    // The number was checked to be at or above this block's first number, so the subtraction
    // cannot wrap. The word index is turned back into a byte offset so span and the register map,
    // which are both in bytes, apply.
    offset = (number - kRegisterNumberBase - component.base) * 4;
    if (offset < span(component)) return &component;
  }
  return nullptr;
}

NamedWrite ComponentMap::nameRegisterWrite(std::uint64_t number, std::uint64_t value) const {
  std::uint64_t offset = 0;
  const Component* component = componentAtRegister(number, offset);
  if (component) return name(component, offset, number, value);
  // An unmatched number becomes its own text, with an empty component.
  return NamedWrite{"", hexText(number), value};
}

void ComponentMap::refuseWrites(const std::string& component, const std::string& name) {
  // locate throws for an unknown block or register, so nothing is recorded in that case.
  // Register-space locations are kept by number, and the others by (space, byte address).
  Location location = locate(component, name);
  if (location.isRegister) {
    m_RefusedRegisters.insert(location.address);
  } else {
    m_RefusedMemory.insert({location.space, location.address});
  }
}

bool ComponentMap::refusesMemory(const std::string& space, std::uint64_t address) const {
  return m_RefusedMemory.count({space, address}) != 0;
}

bool ComponentMap::refusesRegister(std::uint64_t number) const { return m_RefusedRegisters.count(number) != 0; }

}  // namespace debugserver

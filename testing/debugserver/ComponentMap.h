#pragma once
// Named hardware blocks of the simulated target: each block sits at a base address, either in a memory space or in
// the register space "DAPv6_DM_APB" (where the debug server sees register numbers 0x80000000 + base + offset / 4),
// and names the 32-bit registers of its map by byte offset. The map turns raw accesses into (block, register)
// pairs, so that tests compare a write log in the hardware's own names.
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace debugserver {

struct Component {
  std::string name;
  std::string space;  // a memory space, or "DAPv6_DM_APB"
  std::uint64_t base = 0;
  std::map<std::uint64_t, std::string> registers;  // byte offset -> register name, 32 bits each
};

// One 32-bit write as the target's blocks see it. A write that falls into no block has an empty component and
// its address as register text; a write into a block at an offset its map does not name has the offset as text.
struct NamedWrite {
  std::string component;
  std::string name;
  std::uint64_t value;

  bool operator==(const NamedWrite& other) const {
    return component == other.component && name == other.name && value == other.value;
  }
};

std::ostream& operator<<(std::ostream& out, const NamedWrite& write);

// Not locked: the debug server uses it under its own lock.
class ComponentMap {
 public:
  static const char* const kRegisterSpace;

  // Throws std::invalid_argument for a block without registers or one that overlaps a block already placed.
  void add(Component component);

  // Where a 32-bit word lives: a memory location, or a register number.
  struct Location {
    bool isRegister = false;
    std::string space;
    std::uint64_t address = 0;  // byte address, or register number
  };
  // Throws std::invalid_argument for an unknown block or register.
  Location locate(const std::string& component, const std::string& name) const;

  NamedWrite nameMemoryWrite(const std::string& space, std::uint64_t address, std::uint64_t value) const;
  NamedWrite nameRegisterWrite(std::uint64_t number, std::uint64_t value) const;

  // The block holding a memory word or a register number, with the byte offset inside it; null when none.
  const Component* componentAt(const std::string& space, std::uint64_t address, std::uint64_t& offset) const {
    return find(space, address, offset);
  }
  const Component* componentAtRegister(std::uint64_t number, std::uint64_t& offset) const;

  void refuseWrites(const std::string& component, const std::string& name);
  bool refusesMemory(const std::string& space, std::uint64_t address) const;
  bool refusesRegister(std::uint64_t number) const;

 private:
  const Component* find(const std::string& space, std::uint64_t address, std::uint64_t& offset) const;
  static std::uint64_t span(const Component& component);
  NamedWrite name(const Component* component, std::uint64_t offset, std::uint64_t address, std::uint64_t value) const;

  std::vector<Component> m_Components;
  std::set<std::pair<std::string, std::uint64_t>> m_RefusedMemory;
  std::set<std::uint64_t> m_RefusedRegisters;
};

}  // namespace debugserver

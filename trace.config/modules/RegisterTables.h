#pragma once
// Register maps of the blocks the trace modules program, as data: name, byte offset, width, bank size and reset
// value. The rows live in the generated RegisterTables.cpp.
#include <cstddef>
#include <cstdint>

namespace vexaov {

struct RegisterRow {
  const char* name;
  std::uint32_t offset;
  std::uint32_t widthBits;  // 32 or 64
  std::uint32_t count;      // 0: one register; n: a bank of n registers at offset + i x width / 8
  bool hasDefault;
  std::uint64_t defaultValue;
  std::uint32_t frame;  // 0: at the module base address; 1: at the block's second base address
};

struct RegisterTable {
  const RegisterRow* rows;
  std::size_t size;
  const RegisterRow* begin() const { return rows; }
  const RegisterRow* end() const { return rows + size; }
};

namespace registertables {
extern const RegisterTable etm;
extern const RegisterTable etmDeclaredOnly;  // declared by the core trace module, accessed by no sequence
extern const RegisterTable quorV;
extern const RegisterTable funnel;
extern const RegisterTable nocObserver;  // frame 1: the STPv2 packer at "STP Base Address"
extern const RegisterTable nocProbe;
extern const RegisterTable stm;
extern const RegisterTable tmc;
extern const RegisterTable timestamp;
}  // namespace registertables

}  // namespace vexaov

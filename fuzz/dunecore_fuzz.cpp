// Feeds arbitrary code bytes, byte counts, addresses and cores to the Dunecore plug-in, over the shipped DNC2 table
// and over the tests' table (special formatters, extension rows, flow rows).
// Input: byte 0 picks the table and core, bytes 1-2 the address, byte 3 the count; the rest are the code bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/tests/Dnc2TestTable.h"

using namespace vexaov::disasm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t select = data[0];
  const std::uint64_t address = 0x1000u + (static_cast<std::uint32_t>(data[1]) << 8 | data[2]);
  const std::uint32_t wanted = data[3];
  data += 4;
  size -= 4;
  const DNCDisasmLib::Dnc2Table& table =
      (select & 1) ? dsp_test::dnc2TestTable() : DNCDisasmLib::dnc2_shipped_table();
  const char* const cores[] = {"DNC2", "DNC2", "DNC2", "DNC1"};
  const char* core = cores[(select >> 1) & 3];
  for (std::size_t offset = 0; offset < size;) {
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::size_t>(std::min<std::uint32_t>(wanted ? wanted : 32, 64),
                                                          size - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    char* operands = nullptr;
    char* comment = nullptr;
    if (dunecore_disassemble(table, core, select >> 3, data + offset, count, address + offset, &mnemonic, &operands,
                             &comment, &info) != kResultOk) {
      break;
    }
    const bool tooLong = (mnemonic && std::strlen(mnemonic) > 510) || (operands && std::strlen(operands) > 510);
    api_free(mnemonic);
    api_free(operands);
    api_free(comment);
    if (tooLong || info.length < 1 || static_cast<std::uint32_t>(info.length) > count) __builtin_trap();
    offset += static_cast<std::size_t>(info.length);
  }
  return 0;
}

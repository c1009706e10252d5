// Feeds arbitrary code words, byte counts, addresses and cores to the KSPU plug-in, over the shipped tables and
// over the tests' tables (scalar, full-width and special-text rows).
// Input: byte 0 picks the tables, core and count, byte 1 the address; the rest are the code bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ApiHeap.h"
#include "disasm/kspu/KspuPlugin.h"
#include "disasm/tests/KspuTestTable.h"

using namespace vexaov::disasm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t select = data[0];
  const std::uint64_t address = 0x400u + data[1];
  data += 2;
  size -= 2;
  const KSPUDisasmLib::KspuTables& tables =
      (select & 1) ? dsp_test::kspuTestTables() : KSPUDisasmLib::kspu_shipped_tables();
  const char* const cores[] = {"KSPU64", "KSPU16", "KSPU4", "KSPU2", "KSPU2_64AU", "KSPU2_16AU", "KSPU2_4AU",
                               "KSPU2_2AU"};
  const char* core = cores[(select >> 1) & 7];
  const std::uint64_t flags = (select & 0x80) ? std::uint64_t{data[0]} << 24 : 0;
  for (std::size_t offset = 0; offset < size;) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(8, size - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    if (kspu_disassemble(tables, core, flags, data + offset, count, address + offset, &mnemonic, nullptr, nullptr,
                         &info) != kResultOk) {
      break;
    }
    const bool tooLong = mnemonic && std::strlen(mnemonic) > 510;
    api_free(mnemonic);
    if (tooLong || info.length < 1 || static_cast<std::uint32_t>(info.length) > count) __builtin_trap();
    offset += static_cast<std::size_t>(info.length);
  }
  return 0;
}

// Requests and instructions per second of the Dunecore plug-in's "DNC1" core with texts, on one and on eight
// threads, over code encoded from the instructions' byte patterns; beside the Arm plug-in's A64 rate on its
// compiled-code fixture in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DncCandidateTables.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/tests/DncEncodingPatterns.h"

using namespace vexaov::disasm;

namespace {

// Instructions of version 5 (8,000 bytes or so), each id drawn at random with random free bits and its own map's
// mode bit 0.
struct Dnc1Code {
  std::vector<std::uint8_t> bytes;
  std::size_t instructions = 0;
};

Dnc1Code dnc1_code() {
  std::size_t instructions = 0;
  std::mt19937 rng(1);
  std::vector<std::uint8_t> code;
  while (code.size() < 8000) {
    const int id = static_cast<int>(rng() % DNCDisasmLib::kDncInstructionCount);
    const std::uint32_t* base = DNCDisasmLib::kDncSetWords[DNCDisasmLib::kDncBaseSetRow + 5];
    const std::uint32_t* mode = DNCDisasmLib::kDncSetWords[DNCDisasmLib::kDncModeSetRow];
    if (!(base[id / 32] >> (id % 32) & 1u) || (mode[id / 32] >> (id % 32) & 1u)) continue;
    const dnc_test::DncEncoding& e = dnc_test::kDncEncodings[id];
    for (int k = 0; k < e.length; ++k) {
      const dnc_test::DncBytePattern& p = e.bytes[k];
      std::uint8_t v;
      do {
        v = static_cast<std::uint8_t>((rng() & ~p.mask & 0xFF) | p.value);
      } while (v == p.excluded[0] || v == p.excluded[1]);
      code.push_back(v);
    }
    ++instructions;
  }
  return {code, instructions};
}

// instruction_bytes: the average length of an instruction of the code, for the instructions/s counter.
void decode(benchmark::State& state, const std::vector<std::uint8_t>& code, const char* core, std::uint32_t fetch,
            const DisassemblerPlugin& plugin, std::uint64_t flags, double instruction_bytes) {
  std::size_t offset = 0;
  std::int64_t requests = 0, bytes = 0;
  for (auto _ : state) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(fetch, code.size() - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    char* operands = nullptr;
    plugin.disassemble(core, flags, &code[offset], count, 0x8000 + offset, &mnemonic, &operands, nullptr, &info);
    api_free(mnemonic);
    api_free(operands);
    const std::size_t step = info.length > 0 ? static_cast<std::size_t>(info.length) : 2;
    offset += step;
    bytes += static_cast<std::int64_t>(step);
    if (offset + 1 >= code.size()) offset = 0;
    ++requests;
  }
  state.SetItemsProcessed(requests);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(bytes) / instruction_bytes, benchmark::Counter::kIsRate);
}

const Dnc1Code& code_dnc1() {
  static const Dnc1Code code = dnc1_code();
  return code;
}

const std::vector<std::uint8_t>& code_a64() {
  static const std::vector<std::uint8_t> code = [] {
    std::ifstream in(std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/a64.text", std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return code;
}

void DNC1(benchmark::State& state) {
  const Dnc1Code& code = code_dnc1();
  decode(state, code.bytes, "DNC1", 18, dunecoreDisassemblerPlugin(), 0,
         static_cast<double>(code.bytes.size()) / static_cast<double>(code.instructions));
}
void ArmA64(benchmark::State& state) {
  if (code_a64().empty()) {
    state.SkipWithError("fixture code not found");
    return;
  }
  decode(state, code_a64(), "ARMv8", 4, armDisassemblerPlugin(), 0x2, 4.0);
}

BENCHMARK(DNC1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(ArmA64)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

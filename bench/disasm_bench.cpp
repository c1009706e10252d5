// Instructions per second of the Arm and RISC-V plug-ins on compiled code (the cross-compiled branch fixtures),
// texts included, on one and on eight threads.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/kspu/KspuPlugin.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/tests/SyntheticTables.h"

using namespace vexaov::disasm;

namespace {

std::vector<std::uint8_t> loadCode(const char* name) {
  std::ifstream in(std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/" + name + ".text", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint64_t riscvFlags(const char* arch) {
  const char* words[] = {"littleEndian", ".riscv.attributes", arch, nullptr};
  std::uint64_t flags = 0;
  riscvDisassemblerPlugin().parse_options(words, &flags);
  return flags;
}

void decodeCode(benchmark::State& state, const char* fixture, bool riscv, std::uint64_t armFlags, const char* arch,
                bool texts) {
  const std::vector<std::uint8_t> code = loadCode(fixture);
  if (code.empty()) {
    state.SkipWithError("fixture code not found");
    return;
  }
  const DisassemblerPlugin& plugin = riscv ? riscvDisassemblerPlugin() : armDisassemblerPlugin();
  const std::uint64_t flags = riscv ? riscvFlags(arch) : armFlags;
  const std::uint32_t fetch = riscv ? 32 : 4;
  std::size_t offset = 0;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(fetch, code.size() - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    char* operands = nullptr;
    plugin.disassemble("ARMv8", flags, &code[offset], count, 0x8000 + offset, texts ? &mnemonic : nullptr,
                       texts ? &operands : nullptr, nullptr, &info);
    api_free(mnemonic);
    api_free(operands);
    offset += static_cast<std::size_t>(info.length);
    if (offset >= code.size()) offset = 0;
    ++decoded;
  }
  state.SetItemsProcessed(decoded);
}

// The Dunecore and KSPU plug-ins over tables of the instruction sets' full sizes (shipped plus synthetic rows).
// The code is 160 requests long, as the Arm fixtures hold 95 to 165 instructions; each request draws its rows from
// the whole table.
enum class Dsp { Dnc2, KspuMode1, KspuMode2 };

void decodeDsp(benchmark::State& state, Dsp dsp, bool texts) {
  static const std::vector<std::uint8_t> dnc2 = dsp_test::syntheticDnc2Code(160);
  static const std::vector<std::uint8_t> kspu1 = dsp_test::syntheticKspuCode(1, 160);
  static const std::vector<std::uint8_t> kspu2 = dsp_test::syntheticKspuCode(2, 160);
  const std::vector<std::uint8_t>& code = dsp == Dsp::Dnc2 ? dnc2 : dsp == Dsp::KspuMode1 ? kspu1 : kspu2;
  const std::uint32_t fetch = dsp == Dsp::Dnc2 ? 32 : 8;
  std::size_t offset = 0;
  std::uint64_t half = 0;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(fetch, code.size() - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    std::int32_t result;
    if (dsp == Dsp::Dnc2) {
      result = dunecore_disassemble(*dsp_test::syntheticDnc2().table, "DNC2", 0, &code[offset], count, offset,
                                    texts ? &mnemonic : nullptr, nullptr, nullptr, &info);
    } else {
      // A word with two scalar halves is asked for twice, at its even and at its odd address.
      result = kspu_disassemble(dsp_test::syntheticKspu().tables, dsp == Dsp::KspuMode1 ? "KSPU64" : "KSPU2_64AU",
                                0, &code[offset], count, 2 * (offset / 8) + half, texts ? &mnemonic : nullptr,
                                nullptr, nullptr, &info);
    }
    api_free(mnemonic);
    std::size_t step = result == kResultOk ? static_cast<std::size_t>(info.length) : 2;
    if (dsp != Dsp::Dnc2) {
      step = (result == kResultOk && info.length == 4 && half == 0) ? 0 : 8;
      half = step == 0 ? 1 : 0;
    }
    offset += step;
    if (offset + (dsp == Dsp::Dnc2 ? 2 : 8) > code.size()) offset = 0;
    ++decoded;
  }
  state.SetItemsProcessed(decoded);
}

void registerAll() {
  struct Case {
    const char* name;
    const char* fixture;
    bool riscv;
    std::uint64_t flags;
    const char* arch;
  };
  static const Case cases[] = {
      {"Thumb", "thumb", false, 0x0100000000000001ull, nullptr},
      {"A32", "a32", false, 0, nullptr},
      {"A64", "a64", false, 0x2, nullptr},
      {"RV32", "rv32", true, 0, "rv32imac"},
      {"RV64", "rv64", true, 0, "rv64gc"},
  };
  for (const Case& c : cases) {
    for (const bool texts : {true, false}) {
      const std::string name = std::string("Decode/") + c.name + (texts ? "/texts" : "/record");
      benchmark::RegisterBenchmark(name.c_str(),
                                   [&c, texts](benchmark::State& state) {
                                     decodeCode(state, c.fixture, c.riscv, c.flags, c.arch, texts);
                                   })
          ->Threads(1)
          ->Threads(8)
          ->UseRealTime();
    }
  }
  const std::pair<const char*, Dsp> dsps[] = {
      {"DNC2", Dsp::Dnc2}, {"KSPU1", Dsp::KspuMode1}, {"KSPU2", Dsp::KspuMode2}};
  for (const auto& dsp : dsps) {
    for (const bool texts : {true, false}) {
      const std::string name = std::string("Decode/") + dsp.first + (texts ? "/texts" : "/record");
      const Dsp which = dsp.second;
      benchmark::RegisterBenchmark(name.c_str(), [which, texts](benchmark::State& state) {
        decodeDsp(state, which, texts);
      })->Threads(1)->Threads(8)->UseRealTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

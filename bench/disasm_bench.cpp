// Instructions per second of the Arm and RISC-V plug-ins on compiled code (the cross-compiled branch fixtures) and of
// the Power plug-in on the Power C library's .text, beside GNU objdump and llvm-objdump on that file, and on VLE code
// beside GNU objdump; texts included, on one and on eight threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/kspu/KspuPlugin.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/tests/SyntheticTables.h"

using namespace vexaov::disasm;

namespace {

// Reads a raw instruction fixture from the source tree as bytes; a missing file yields an empty
// vector, which decodeCode reports as a skip.
std::vector<std::uint8_t> loadCode(const char* name) {
  std::ifstream in(std::string(KT9_SOURCE_DIR) + "/disasm/tests/fixtures/" + name + ".text", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Passes the plug-in a null-terminated option list and returns the flags it parsed from it, for
// example for "rv64gc".
std::uint64_t riscvFlags(const char* arch) {
  const char* words[] = {"littleEndian", ".riscv.attributes", arch, nullptr};
  std::uint64_t flags = 0;
  riscvDisassemblerPlugin().parse_options(words, &flags);
  return flags;
}

// Decodes one instruction per iteration, walking the fixture and wrapping to its start, so the
// rate is instructions per second; with `texts` false only the InstructionInfo record is asked
// for.
void decodeCode(benchmark::State& state, const char* fixture, bool riscv, std::uint64_t armFlags, const char* arch,
                bool texts) {
  const std::vector<std::uint8_t> code = loadCode(fixture);
  if (code.empty()) {
    state.SkipWithError("fixture code not found");
    return;
  }
  const DisassemblerPlugin& plugin = riscv ? riscvDisassemblerPlugin() : armDisassemblerPlugin();
  const std::uint64_t flags = riscv ? riscvFlags(arch) : armFlags;
  // RISC-V requests offer up to 32 bytes, Arm requests 4.
  const std::uint32_t fetch = riscv ? 32 : 4;
  std::size_t offset = 0;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    // Near the end the request is clipped to the bytes left, so 10 bytes left gives a count of 10
    // instead of 32.
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(fetch, code.size() - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    char* operands = nullptr;
    plugin.disassemble("ARMv8", flags, &code[offset], count, 0x8000 + offset, texts ? &mnemonic : nullptr,
                       texts ? &operands : nullptr, nullptr, &info);
    api_free(mnemonic);
    api_free(operands);
    // The length the plug-in reports sets where the next instruction starts.
    offset += static_cast<std::size_t>(info.length);
    // Each thread keeps its own offset starting at 0, so with eight threads all walk the same code
    // from the start.
    if (offset >= code.size()) offset = 0;
    ++decoded;
  }
  state.SetItemsProcessed(decoded);
}

// The Dunecore and KSPU plug-ins over tables of the instruction sets' full sizes (shipped plus synthetic rows).
// The code is 160 requests long, as the Arm fixtures hold 95 to 165 instructions; each request draws its rows from
// the whole table.
enum class Dsp { Dnc2, KspuMode1, KspuMode2 };

// The three synthetic codes are built once, on first use, and shared by all threads; each thread
// keeps its own offset and half.
void decodeDsp(benchmark::State& state, Dsp dsp, bool texts) {
  static const std::vector<std::uint8_t> dnc2 = dsp_test::syntheticDnc2Code(160);
  static const std::vector<std::uint8_t> kspu1 = dsp_test::syntheticKspuCode(1, 160);
  static const std::vector<std::uint8_t> kspu2 = dsp_test::syntheticKspuCode(2, 160);
  const std::vector<std::uint8_t>& code = dsp == Dsp::Dnc2 ? dnc2 : dsp == Dsp::KspuMode1 ? kspu1 : kspu2;
  const std::uint32_t fetch = dsp == Dsp::Dnc2 ? 32 : 8;
  std::size_t offset = 0;
  // 1 while the odd address of the current KSPU word is still due, otherwise 0.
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
    // For DNC2 a failed decode still moves on by 2 bytes, so the walk does not stall on an
    // undecodable row.
    std::size_t step = result == kResultOk ? static_cast<std::size_t>(info.length) : 2;
    if (dsp != Dsp::Dnc2) {
      // A 4-byte result on the even half keeps the offset and asks for the odd address next;
      // anything else, or a finished odd half, moves to the next 8-byte word. Offset 16 gives
      // address 4, then 5, then offset 24 gives 6.
      step = (result == kResultOk && info.length == 4 && half == 0) ? 0 : 8;
      half = step == 0 ? 1 : 0;
    }
    offset += step;
    // Wraps once a whole minimum unit no longer fits: 2 bytes for DNC2, one 8-byte word for KSPU.
    if (offset + (dsp == Dsp::Dnc2 ? 2 : 8) > code.size()) offset = 0;
    ++decoded;
  }
  state.SetItemsProcessed(decoded);
}

// Registers each Arm and RISC-V fixture and each DSP mode twice, with texts and with the record
// alone, each on one and on eight threads and timed by wall clock.
void registerAll() {
  struct Case {
    const char* name;
    const char* fixture;
    bool riscv;
    std::uint64_t flags;
    const char* arch;
  };
  // Static, so the references to its entries that the lambdas below capture stay valid until the
  // benchmarks run.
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
      // Copied out, so the lambda captures the value and not the loop variable.
      const Dsp which = dsp.second;
      benchmark::RegisterBenchmark(name.c_str(), [which, texts](benchmark::State& state) {
        decodeDsp(state, which, texts);
      })->Threads(1)->Threads(8)->UseRealTime();
    }
  }
}

// The .text of the 32-bit big-endian Power C library, read from its section headers; empty when it is missing.
std::vector<std::uint8_t> powerLibcText() {
  // A missing library gives an empty file, which fails the size check below.
  std::ifstream in("/usr/powerpc-linux-gnu/lib/libc.so.6", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads past the end of the file return 0.
  auto be32 = [&](std::size_t at) -> std::uint32_t {
    if (at + 4 > file.size()) return 0;
    return std::uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
  };
  auto be16 = [&](std::size_t at) -> std::uint32_t { return at + 2 > file.size() ? 0 : file[at] << 8 | file[at + 1]; };
  // 52 bytes is the ELF32 header size; bytes 4 and 5 must mark the 32-bit class and big-endian
  // data.
  if (file.size() < 52 || file[4] != 1 || file[5] != 2) return {};
  // ELF32 header fields: section header table offset, entry size, entry count, and the index of
  // the section-name string table.
  const std::uint32_t sections = be32(0x20), entry = be16(0x2E), count = be16(0x30), names = be16(0x32);
  // Offset 16 of a section header is the section's file offset, here that of the name string
  // table.
  const std::uint32_t namesOffset = be32(sections + names * entry + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t header = sections + static_cast<std::size_t>(i) * entry;
    // The first word of each section header is the offset of its name in that string table.
    const std::size_t name = namesOffset + be32(header);
    // Comparing 6 bytes includes the terminator, so only a section named exactly ".text" matches,
    // not ".text.startup".
    if (name + 6 > file.size() || std::memcmp(&file[name], ".text", 6) != 0) continue;
    // Offsets 16 and 20 hold the section's file offset and size; a section that runs past the end
    // of the file gives an empty result.
    const std::uint32_t offset = be32(header + 16), size = be32(header + 20);
    if (static_cast<std::size_t>(offset) + size > file.size()) return {};
    return std::vector<std::uint8_t>(file.begin() + offset, file.begin() + offset + size);
  }
  return {};
}

// Power on the C library's .text ("R977"), with texts or the record alone.
void decodePowerLibc(benchmark::State& state, bool texts) {
  static const std::vector<std::uint8_t> code = powerLibcText();
  if (code.empty()) {
    state.SkipWithError("/usr/powerpc-linux-gnu/lib/libc.so.6 not found");
    return;
  }
  const DisassemblerPlugin& plugin = powerDisassemblerPlugin();
  // Threads start 4,000 bytes (1,000 words) apart modulo the code size, so thread 2 starts at byte
  // 8,000 and concurrent threads do not decode the same words in step.
  std::size_t offset = 4 * static_cast<std::size_t>(state.thread_index()) * 1000 % code.size();
  for (auto _ : state) {
    InstructionInfo info;
    char* mnemonic = nullptr;
    char* operands = nullptr;
    char* comment = nullptr;
    plugin.disassemble("R977", 0, &code[offset], 4, 0x29d20 + offset, texts ? &mnemonic : nullptr,
                       texts ? &operands : nullptr, texts ? &comment : nullptr, &info);
    api_free(mnemonic);
    api_free(operands);
    api_free(comment);
    offset += 4;
    // Wraps before a partial word at the end.
    if (offset + 4 > code.size()) offset = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The peers on the same file: one whole `-d` listing per iteration, counted in instructions.
void peerObjdump(benchmark::State& state, const char* command) {
  // Counts 4 bytes per instruction in .text, so the peers' items per second compare with the Power
  // plug-in's figure.
  const std::size_t instructions = powerLibcText().size() / 4;
  const std::string run = std::string(command) + " /usr/powerpc-linux-gnu/lib/libc.so.6 > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(run.c_str()) != 0) {
      state.SkipWithError((std::string(command) + " failed").c_str());
      return;
    }
  }
  // Each iteration lists the whole section, hence iterations times instructions.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * instructions));
}

// Registers the Power plug-in on one and on eight threads, plus the two objdump peers at three
// fixed iterations each; these run whole processes and are reported in milliseconds.
void registerPower() {
  for (const bool texts : {true, false}) {
    benchmark::RegisterBenchmark(texts ? "Decode/PowerLibc/texts" : "Decode/PowerLibc/record",
                                 [texts](benchmark::State& state) { decodePowerLibc(state, texts); })
        ->Threads(1)
        ->Threads(8)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("Peer/PowerLibc/gnu-objdump", [](benchmark::State& state) {
    peerObjdump(state, "powerpc-linux-gnu-objdump -d -j .text");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("Peer/PowerLibc/llvm-objdump-14", [](benchmark::State& state) {
    peerObjdump(state, "llvm-objdump-14 -d -j .text");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

// VLE code: the slots of the halfword sweep (every first halfword, a random second one) whose first instruction
// decodes on "R310a", 4 bytes each.
std::vector<std::uint32_t> vleSlots() {
  // The fixed seed makes the sweep the same on every call, so peerObjdumpVle lists the same slots
  // that decodeVle decodes.
  std::mt19937 random(29);
  std::vector<std::uint32_t> slots;
  for (std::uint32_t half = 0; half < 0x10000; ++half) {
    // The sweep value becomes the high halfword and the random bits the low one.
    const std::uint32_t slot = half << 16 | (random() & 0xFFFF);
    // Bytes are laid out most significant first.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(slot >> 24), static_cast<std::uint8_t>(slot >> 16),
                                   static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(slot)};
    InstructionInfo info{};
    // A slot is kept only when the record call succeeds and the instruction is not undecodable.
    if (powerDisassemblerPlugin().disassemble_info("R310a", 1ull << 61, bytes, 4, 0, &info) == kResultOk &&
        info.kind != kInstructionUndecodable) {
      slots.push_back(slot);
    }
  }
  return slots;
}

void decodeVle(benchmark::State& state) {
  static const std::vector<std::uint32_t> slots = vleSlots();
  const DisassemblerPlugin& plugin = powerDisassemblerPlugin();
  // Threads start 1,000 slots apart modulo the slot count.
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 1000 % slots.size();
  for (auto _ : state) {
    const std::uint32_t slot = slots[i];
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(slot >> 24), static_cast<std::uint8_t>(slot >> 16),
                                   static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(slot)};
    InstructionInfo info;
    char* texts[3] = {nullptr, nullptr, nullptr};
    // Each slot is decoded at 4 times its index, so addresses advance by 4 per slot.
    plugin.disassemble("R310a", 1ull << 61, bytes, 4, 4 * i, &texts[0], &texts[1], &texts[2], &info);
    for (char* text : texts) api_free(text);
    if (++i == slots.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// GNU objdump on the same slots in an "axv" section (the only place it reads VLE), each slot behind its own label;
// counted in the instructions it lists.
void peerObjdumpVle(benchmark::State& state) {
  // mkdtemp replaces the Xs in place, so the template must be a writable array.
  char folder[] = "/tmp/vle-bench-XXXXXX";
  if (!mkdtemp(folder)) return state.SkipWithError("no temporary folder");
  const std::string dir = folder;
  {
    std::ofstream source(dir + "/v.s");
    source << " .section .text.vle,\"axv\"\n";
    std::size_t n = 0;
    // Each slot becomes a labelled .long in that section.
    for (std::uint32_t slot : vleSlots()) source << "s" << n++ << ": .long " << slot << "\n";
  }
  const std::string list = "powerpc-linux-gnu-objdump -d -z " + dir + "/v.o";
  if (std::system(("powerpc-linux-gnu-as -mvle -o " + dir + "/v.o " + dir + "/v.s").c_str()) != 0 ||
      std::system((list + " | grep -c '^ *[0-9a-f]*:' > " + dir + "/count").c_str()) != 0) {
    // On failure the folder is removed before the skip.
    std::system(("rm -rf " + dir).c_str());
    return state.SkipWithError("GNU Power binutils missing");
  }
  std::size_t instructions = 0;
  std::ifstream(dir + "/count") >> instructions;
  // Only the listing runs in the timed loop; assembling and counting happened before it.
  for (auto _ : state) {
    if (std::system((list + " > /dev/null 2>&1").c_str()) != 0) state.SkipWithError("objdump failed");
  }
  std::system(("rm -rf " + dir).c_str());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * instructions));
}

void registerVle() {
  benchmark::RegisterBenchmark("Decode/PowerVle/texts", decodeVle)->Threads(1)->Threads(8)->UseRealTime();
  benchmark::RegisterBenchmark("Peer/PowerVle/gnu-objdump", peerObjdumpVle)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
}

}  // namespace

// No benchmark in this file uses the BENCHMARK macro, so all of them must be registered here
// before they are run.
int main(int argc, char** argv) {
  registerAll();
  registerPower();
  registerVle();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

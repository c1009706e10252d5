// Decoding from eight threads at once gives exactly what one thread gives, while other threads hand over new ISA
// strings.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"

using namespace vexaov::disasm;

namespace {

// The inputs of one decode call. Each request owns its bytes, so threads read shared data that is
// never written during the run.
struct Request {
  const DisassemblerPlugin* plugin;
  std::uint64_t flags;
  std::vector<std::uint8_t> bytes;
  std::uint64_t address;
};

// Flattens the result code, every info field and both texts into one string, so a whole result
// compares with one equality. The target is shown only when has_target is set.
std::string decodeOne(const Request& r) {
  InstructionInfo info{};
  char* mnemonic = nullptr;
  char* operands = nullptr;
  const std::int32_t result =
      r.plugin->disassemble("ARMv8", r.flags, r.bytes.data(), static_cast<std::uint32_t>(r.bytes.size()), r.address,
                            &mnemonic, &operands, nullptr, &info);
  std::string out = std::to_string(result) + " " + std::to_string(info.kind) + " " + std::to_string(info.length) +
                    " " + std::to_string(info.conditional) + " " + std::to_string(info.has_target) + " " +
                    (info.has_target ? std::to_string(info.target) : "-") + " " + (mnemonic ? mnemonic : "") + " " +
                    (operands ? operands : "");
  api_free(mnemonic);
  api_free(operands);
  return out;
}

// Passes ".riscv.attributes" and an ISA string to parse_options, which writes the flags. The
// return value is ignored. Calling it is also how the threads hand over new ISA strings.
std::uint64_t riscvFlags(const std::string& arch) {
  const char* words[] = {".riscv.attributes", arch.c_str(), nullptr};
  std::uint64_t flags = 0;
  riscvDisassemblerPlugin().parse_options(words, &flags);
  return flags;
}

TEST(DisasmConcurrency, EightThreadsMatchOne) {
  std::vector<Request> requests;
  std::mt19937 random(7);
  // These are the same three values as the a32, thumb and a64 builds in CrossCodeTest.
  const std::uint64_t armModes[] = {0, 0x0100000000000001ull, 0x2};
  // The RISC-V flags are computed once, before any thread starts, so every request's flags stay
  // fixed.
  const std::uint64_t rvModes[] = {riscvFlags("rv32imac"), riscvFlags("rv64gc_zba_zbb"), riscvFlags("rv32i")};
  // There are 6000 requests: even indices go to Arm and odd ones to RISC-V. Seed 7 makes the
  // sequence the same on every run.
  for (int i = 0; i < 6000; ++i) {
    Request r;
    const bool riscv = i % 2 == 1;
    r.plugin = riscv ? &riscvDisassemblerPlugin() : &armDisassemblerPlugin();
    r.flags = riscv ? rvModes[random() % 3] : armModes[random() % 3];
    r.address = 0x1000 + 4 * static_cast<std::uint64_t>(i);
    // The random word is stored low byte first.
    const std::uint32_t word = random();
    r.bytes = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
               static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    requests.push_back(r);
  }
  std::vector<std::string> expected;
  // The reference results come from a single thread, before the concurrent run.
  for (const Request& r : requests) expected.push_back(decodeOne(r));

  // Each thread writes only its own row, and each element once, so the results need no lock.
  std::vector<std::vector<std::string>> results(8, std::vector<std::string>(requests.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread starts at a different request so that threads meet different targets at once, and hands over
      // an ISA string of its own half-way while the others decode.
      for (std::size_t n = 0; n < requests.size(); ++n) {
        // Thread t starts at request t*700, which is 0 for thread 0 and 4900 for thread 7. It
        // wraps modulo 6000 so that it still visits every request.
        const std::size_t i = (n + t * 700) % requests.size();
        results[t][i] = decodeOne(requests[i]);
        // At n == 3000 each thread parses "rv32imc_zbs_t0" through "rv32imc_zbs_t7" and discards
        // the flags. The requests keep their earlier flags, so their output must not change.
        if (n == requests.size() / 2) riscvFlags("rv32imc_zbs_t" + std::to_string(t));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < 8; ++t) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
      // ASSERT stops at the first mismatch and reports which thread and request differ.
      ASSERT_EQ(results[t][i], expected[i]) << "thread " << t << ", request " << i;
    }
  }
}

}  // namespace

namespace {

// The Power decoder keeps its working state per call and takes no lock: eight threads decoding the same requests at
// once, on different cores and options, give exactly what one thread gives.
struct PowerRequest {
  const char* core;
  std::uint64_t flags;
  // The buffer always holds four bytes, but count decides how many of them the decoder is offered.
  std::uint8_t bytes[4];
  std::uint32_t count;
  std::uint64_t address;
};

// Requests three texts and frees each one. The info fields are appended only on kResultOk, so a
// failed decode is compared by its code and texts alone.
std::string decodePower(const PowerRequest& r) {
  InstructionInfo info{};
  char* texts[3] = {nullptr, nullptr, nullptr};
  const std::int32_t result = powerDisassemblerPlugin().disassemble(r.core, r.flags, r.bytes, r.count, r.address,
                                                                     &texts[0], &texts[1], &texts[2], &info);
  std::string out = std::to_string(result);
  if (result == kResultOk) {
    out += " " + std::to_string(info.kind) + " " + std::to_string(info.length) + " " +
           std::to_string(info.conditional) + " " + (info.has_target ? std::to_string(info.target) : "-");
  }
  for (char* text : texts) {
    out += std::string(" ") + (text ? text : "");
    api_free(text);
  }
  return out;
}

TEST(DisasmConcurrency, PowerEightThreadsMatchOne) {
  const char* cores[] = {"R310a", "R310i", "R977", "R330", "R900a", "ulvo", "tarvo", "RQ2"};
  // Each option is one bit between 59 and 63, or none. Two draws are combined, so a request
  // carries zero, one or two of them.
  const std::uint64_t options[] = {0, 1ull << 59, 1ull << 60, 1ull << 62, 1ull << 63, 1ull << 61};
  std::mt19937 random(28);
  std::vector<PowerRequest> requests;
  for (int i = 0; i < 8000; ++i) {
    PowerRequest r;
    r.core = cores[random() % 8];
    r.flags = options[random() % 6] | options[random() % 6] | (i % 3 == 0 ? 1ull << 61 : 0);  // a third VLE
    const std::uint32_t word = random();
    for (int b = 0; b < 4; ++b) r.bytes[b] = static_cast<std::uint8_t>(word >> (8 * b));
    // Every fiftieth request offers only two bytes, so short input is decoded concurrently as
    // well.
    r.count = i % 50 == 0 ? 2 : 4;
    r.address = 0x10000 + 4 * static_cast<std::uint64_t>(i);
    requests.push_back(r);
  }
  std::vector<std::string> expected;
  for (const PowerRequest& r : requests) expected.push_back(decodePower(r));

  std::vector<std::vector<std::string>> results(8, std::vector<std::string>(requests.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t n = 0; n < requests.size(); ++n) {
        // Thread t starts at request t*1000 out of 8000, so the threads begin eight evenly spaced
        // requests apart.
        const std::size_t i = (n + t * 1000) % requests.size();
        results[t][i] = decodePower(requests[i]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < 8; ++t) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
      ASSERT_EQ(results[t][i], expected[i]) << "thread " << t << ", request " << i;
    }
  }
}

}  // namespace

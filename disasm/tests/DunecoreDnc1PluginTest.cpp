// The Dunecore plug-in's "DNC1" core: the set text split into mnemonic and operands, the instruction records of
// branches, calls and returns, data directives and failures, and requests from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/tests/DncEncodingPatterns.h"
#include "disasm/tests/PluginTestTools.h"

using namespace vexaov::disasm;

namespace {

// Holds the plug-in's return code, its instruction record and the two strings taken from it.
struct Result {
  std::int32_t code = 0;
  InstructionInfo info{};
  std::string mnemonic, operands;
};

using dsp_test::take;

// Pads with zero bytes up to pad_to, 18 by default, and decodes at `address` on core "DNC1". Only
// a successful call hands back strings, which take collects; the comment is taken and dropped.
Result run(std::vector<std::uint8_t> bytes, std::uint64_t address = 0x1000, std::size_t pad_to = 18) {
  while (bytes.size() < pad_to) bytes.push_back(0x00);
  Result r;
  char* mnemonic = nullptr;
  char* operands = nullptr;
  char* comment = nullptr;
  r.code = dunecoreDisassemblerPlugin().disassemble("DNC1", 0, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                                    address, &mnemonic, &operands, &comment, &r.info);
  if (r.code == kResultOk) {
    r.mnemonic = take(mnemonic);
    r.operands = take(operands);
    take(comment);
  }
  return r;
}

// The encoding of an id with every free bit clear.
std::vector<std::uint8_t> fixed_bits(int id) {
  const dnc_test::DncEncoding& e = dnc_test::kDncEncodings[id];
  std::vector<std::uint8_t> bytes;
  for (int k = 0; k < e.length; ++k) bytes.push_back(e.bytes[k].value);
  return bytes;
}

TEST(DunecoreDnc1Plugin, Records) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* mnemonic;
    const char* operands;
    std::int32_t kind;
    int conditional;
    int has_target;
    std::uint64_t target;
    std::int32_t length;
  } cases[] = {
      {"nop", {0x90, 0xC0}, "nop", "", kInstructionOther, 0, 0, 0, 2},
      {"branch back by 2", {0x8F, 0xFF}, "bra", "<*+-$2", kInstructionBranch, 0, 1, 0xFFE, 2},
      {"conditional branch", fixed_bits(127), "bt", nullptr, kInstructionBranch, 1, 1, 0, 2},
      {"call", fixed_bits(129), "bsr", nullptr, kInstructionCall, 0, 1, 0, 2},
      {"return", fixed_bits(160), "rts", "", kInstructionReturn, 0, 0, 0, 2},
  };
  // A null operands entry skips the operand check, and a target of 0 skips the target check. The
  // cases built from fixed_bits check only kind, flags and length.
  for (const auto& c : cases) {
    const Result r = run(c.bytes);
    ASSERT_EQ(r.code, kResultOk) << c.what;
    EXPECT_EQ(r.mnemonic, c.mnemonic) << c.what;
    if (c.operands != nullptr) {
      EXPECT_EQ(r.operands, c.operands) << c.what;
    }
    EXPECT_EQ(r.info.kind, c.kind) << c.what;
    EXPECT_EQ(r.info.conditional, c.conditional) << c.what;
    EXPECT_EQ(r.info.has_target, c.has_target) << c.what;
    if (c.target != 0) {
      EXPECT_EQ(r.info.target, c.target) << c.what;
    }
    EXPECT_EQ(r.info.length, c.length) << c.what;
  }
}

TEST(DunecoreDnc1Plugin, DataDirectivesAndFailures) {
  // Bytes 0x32 0x00 0xA5 match no instruction. With enough input, the plug-in still returns
  // success with a two-byte dcb directive.
  const std::vector<std::uint8_t> undecodable = {0x32, 0x00, 0xA5, 0x00, 0x00, 0x00};
  const Result full = run(undecodable);
  ASSERT_EQ(full.code, kResultOk);
  EXPECT_EQ(full.mnemonic, "dcb $32,$00");
  EXPECT_EQ(full.info.length, 2);
  EXPECT_EQ(full.info.kind, kInstructionUndecodable);
  // The same bytes padded only to 10 bytes make the call fail instead.
  EXPECT_EQ(run(undecodable, 0x1000, 10).code, kResultFail);
  // At odd address 0x1001 only one byte is emitted as data, and the length is 1.
  const Result odd = run({0x90, 0xC0}, 0x1001);
  ASSERT_EQ(odd.code, kResultOk);
  EXPECT_EQ(odd.mnemonic, "dcb $90");
  EXPECT_EQ(odd.info.length, 1);
}

TEST(DunecoreDnc1Plugin, ThreadsGiveTheOneThreadResults) {
  std::vector<std::vector<std::uint8_t>> inputs;
  // Every seventh id from 0 to 679 gives 98 inputs.
  for (int id = 0; id < 681; id += 7) inputs.push_back(fixed_bits(id));
  const auto summary = [](const Result& r) {
    return std::to_string(r.code) + "|" + r.mnemonic + "|" + r.operands + "|" + std::to_string(r.info.length) + "|" +
           std::to_string(r.info.kind) + "|" + std::to_string(r.info.target);
  };
  std::vector<std::string> expected;
  // The expected summaries are made serially before the threads start.
  for (const auto& bytes : inputs) expected.push_back(summary(run(bytes)));
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread makes four passes, starting at input t. Each thread counts mismatches in its
      // own element, so a failure names the thread.
      for (int round = 0; round < 4; ++round)
        for (std::size_t i = 0; i < inputs.size(); ++i)
          if (summary(run(inputs[(i + static_cast<std::size_t>(t)) % inputs.size()])) !=
              expected[(i + static_cast<std::size_t>(t)) % inputs.size()])
            ++mismatches[static_cast<std::size_t>(t)];
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace

// Eight threads of mixed Dunecore and KSPU requests give what one thread gives: both plug-ins keep one decoder
// context each, and every decode and read of it runs under the plug-in's lock.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/dunecore/DunecorePlugin.h"
#include "disasm/kspu/KspuPlugin.h"
#include "disasm/tests/Dnc2TestTable.h"
#include "disasm/tests/KspuTestTable.h"

using namespace vexaov::disasm;
using namespace dsp_test;

namespace {

// One call to decode: which plug-in, whether to use test tables or the plug-in's own, the core
// name, the bytes and the address.
struct DspRequest {
  bool kspu;
  bool testTables;
  const char* core;
  std::vector<std::uint8_t> bytes;
  std::uint64_t address;
};

// Sends the request through one of four entry points, picked by kspu and testTables. The result is
// folded into one string so that thread results can be compared as text.
std::string decodeDspOne(const DspRequest& r) {
  InstructionInfo info{};
  char* mnemonic = nullptr;
  const auto count = static_cast<std::uint32_t>(r.bytes.size());
  std::int32_t result;
  if (r.kspu) {
    result = r.testTables ? kspu_disassemble(kspuTestTables(), r.core, 0, r.bytes.data(), count, r.address,
                                             &mnemonic, nullptr, nullptr, &info)
                          : kspuDisassemblerPlugin().disassemble(r.core, 0, r.bytes.data(), count, r.address,
                                                                 &mnemonic, nullptr, nullptr, &info);
  } else {
    result = r.testTables ? dunecore_disassemble(dnc2TestTable(), r.core, 0, r.bytes.data(), count, r.address,
                                                 &mnemonic, nullptr, nullptr, &info)
                          : dunecoreDisassemblerPlugin().disassemble(r.core, 0, r.bytes.data(), count, r.address,
                                                                     &mnemonic, nullptr, nullptr, &info);
  }
  std::string out = std::to_string(result);
  // Only a successful decode adds kind, length, conditional, target (or "-" without one) and the
  // mnemonic.
  if (result == kResultOk) {
    out += " " + std::to_string(info.kind) + " " + std::to_string(info.length) + " " +
           std::to_string(info.conditional) + " " + (info.has_target ? std::to_string(info.target) : "-") + " " +
           (mnemonic ? mnemonic : "");
  }
  api_free(mnemonic);
  return out;
}

std::vector<std::uint8_t> dunecoreBytes(std::mt19937_64& random) {
  // Known sets with random operand bits, or random units that end a set now and then.
  static const std::vector<std::vector<std::uint16_t>> sets = {
      {0x0090, 0xC834}, {0xBF82, 0xFF82}, {0x1005, 0x58A4, 0x0000, 0xC000}, {0x0000, 0xC037}, {0x5685, 0x9E5F,
      0x0000, 0x8001, 0x0000, 0xC002}};
  std::vector<std::uint16_t> units;
  // Half the time a known set is used, with bits 8-13 of its first unit flipped.
  if (random() % 2) {
    units = sets[random() % sets.size()];
    units[0] ^= static_cast<std::uint16_t>(random() & 0x3F00);
  } else {
    // Otherwise 16 random units, with bit 14 cleared in every unit whose index is not a multiple
    // of four.
    for (int n = 0; n < 16; ++n) units.push_back(static_cast<std::uint16_t>(random() & (n % 4 ? 0xBFFF : 0xFFFF)));
  }
  std::vector<std::uint8_t> bytes = unitBytes(units);
  // Pads with up to 23 copies of one random byte, capped at 32 bytes. The 16 random units already
  // fill 32 bytes, so only the known sets grow.
  bytes.resize(std::min<std::size_t>(32, bytes.size() + random() % 24), static_cast<std::uint8_t>(random()));
  return bytes;
}

std::vector<std::uint8_t> kspuBytes(std::mt19937_64& random) {
  const std::uint64_t scalars[] = {kScalarAdd | 5, kScalarJump | 0x1f, kScalarCall | 0x40, kScalarNull1,
                                   kScalarLoop | 0xf, kScalarRelative | 3};
  std::uint64_t word = random();
  // Half the time the word is a kspuPair1 pair built from two of the six scalars, with random
  // values from 0 to 3 around them.
  if (random() % 2) word = kspuPair1(random() % 4, scalars[random() % 6], scalars[random() % 6], random() % 4);
  return wordBytes(word);
}

TEST(DspConcurrency, EightThreadsMatchOne) {
  std::mt19937_64 random(30);
  const char* const kspuCores[] = {"KSPU64", "KSPU2", "KSPU2_64AU", "KSPU2_2AU"};
  std::vector<DspRequest> requests;
  for (int i = 0; i < 6000; ++i) {
    DspRequest r;
    // Requests alternate between Dunecore (even i) and KSPU (odd i). The table choice changes
    // every two requests, so all four entry points get equal shares.
    r.kspu = i % 2 == 1;
    r.testTables = (i / 2) % 2 == 1;
    r.core = r.kspu ? kspuCores[random() % 4] : "DNC2";
    r.bytes = r.kspu ? kspuBytes(random) : dunecoreBytes(random);
    // 0x1000 plus 0 to 63 steps of 1 byte for KSPU or 2 for Dunecore, plus 1 on about one request
    // in sixteen. Some Dunecore addresses are therefore odd.
    r.address = 0x1000 + (random() % 64) * (r.kspu ? 1 : 2) + (random() % 16 == 0);
    requests.push_back(r);
  }
  std::vector<std::string> expected;
  // The expected strings come from a single thread before any worker starts.
  for (const DspRequest& r : requests) expected.push_back(decodeDspOne(r));

  // Each thread writes only its own pre-sized vector, so the result writes never touch the same
  // element.
  std::vector<std::vector<std::string>> results(8, std::vector<std::string>(requests.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t n = 0; n < requests.size(); ++n) {
        // Thread t starts at request t * 750. The eight threads start 750 apart across the 6000
        // requests, so they request different entries at the same time.
        const std::size_t i = (n + t * 750) % requests.size();
        results[t][i] = decodeDspOne(requests[i]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::size_t decoded = 0;
  for (std::size_t t = 0; t < 8; ++t) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
      // ASSERT stops at the first mismatch instead of reporting thousands.
      ASSERT_EQ(results[t][i], expected[i]) << "thread " << t << ", request " << i;
    }
  }
  // Counts results whose text starts with code 0 and a space. More than half must decode, so the
  // comparison does not rest mostly on failures.
  for (const std::string& e : expected) decoded += e.rfind("0 ", 0) == 0;
  EXPECT_GT(decoded, requests.size() / 2);
}

}  // namespace

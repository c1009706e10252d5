// Eight threads asking one executable for instructions, targets, innermost procedures, source positions and texts
// while two more take and drop its handles get the answers of a single thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sym.services/ExecutableCache.h"
#include "sym.services/MrexExecutable.h"
#include "symbols/tests/ToolSupport.h"

using namespace ov_sym_service;

namespace {

// One instruction's answers, compared field by field between the single-thread run and the
// workers.
struct Answer {
  std::uint32_t size = 0;
  std::string procedure;
  std::string innermost;
  bool inlineEntry = false;
  // Stays kNoAddress for instructions without a call or branch target, and for targets that
  // resolve empty.
  std::uint64_t target = kNoAddress;
  std::int32_t line = 0;
  std::string text;
  bool operator==(const Answer& o) const {
    return size == o.size && procedure == o.procedure && innermost == o.innermost && inlineEntry == o.inlineEntry &&
           target == o.target && line == o.line && text == o.text;
  }
};

// Requires every address to decode and to have both a procedure and an innermost procedure, since
// their handles are dereferenced unchecked.
Answer ask(Executable_Impl& impl, std::uint64_t address) {
  Answer a;
  Instruction instruction = impl.populate_instruction(address, false);
  Instruction_Impl& i = *instruction.get_impl();
  a.size = i.get_size();
  a.procedure = i.get_procedure()->get_name();
  a.innermost = impl.get_innermost_procedure_at_address(address)->get_name();
  a.inlineEntry = i.is_inline_entry();
  Instruction target;
  if (i.as_call()) target = i.as_call()->get_target();
  // An instruction that answers both as a call and as a branch keeps the branch target.
  if (i.as_branch()) target = i.as_branch()->get_target();
  if (target) a.target = target->get_address();
  a.line = i.source_location().line;
  a.text = i.get_disassembly();
  return a;
}

TEST(Concurrency, EightThreadsGetTheAnswersOfOne) {
  symtest::TempDir dir;
  const std::string image =
      symtest::build_image(dir, "thumbv7m-none-eabi", symtest::fixture("sym.services", "flow.c"));
  ASSERT_FALSE(image.empty());
  const ImageMap images{{image, kNoAddress}};

  std::vector<std::uint64_t> addresses;
  std::vector<Answer> expected;
  {
    // This executable lives only inside the block; dropping its last handle lets the later
    // get_executable build a fresh one.
    auto executable = get_executable(images, "ARMv7");
    Executable_Impl& impl = *executable->get_impl();
    for (const auto& range : impl.getCodeSymEntries())
      for (std::uint64_t a : impl.instruction_addresses(range.first, range.first + range.second))
        addresses.push_back(a);
    ASSERT_GT(addresses.size(), 30u);
    for (std::uint64_t a : addresses) expected.push_back(ask(impl, a));
  }
  // The single-thread executable is gone; the threads start from an empty one.
  auto keeper = get_executable(images, "ARMv7");
  Executable_Impl& impl = *keeper->get_impl();
  // Zero cached instructions confirms the threads start from a fresh executable, so first visits
  // really race.
  EXPECT_EQ(dynamic_cast<MrexExecutable_Impl&>(impl).cached_instructions(), 0u);

  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < addresses.size(); ++k) {
          // Each thread starts elsewhere, so first visits of one address race.
          const std::size_t index = (k * 7 + static_cast<std::size_t>(t) * 13) % addresses.size();
          if (!(ask(impl, addresses[index]) == expected[index])) ++mismatches;
        }
      }
    });
  }
  // Two threads keep taking and dropping handles, one of them made by a procedure, so handle
  // releases race with the workers' look-ups.
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        auto handle = get_executable(images, "ARMv7");
        Procedure procedure = handle->get_impl()->get_innermost_procedure_at_address(addresses.front());
        auto another = procedure->get_executable();
      }
    });
  }
  // Workers are joined before stop is set, so the churning threads run for the whole of the work.
  for (int t = 0; t < 8; ++t) threads[t].join();
  stop.store(true);
  for (std::size_t t = 8; t < threads.size(); ++t) threads[t].join();
  EXPECT_EQ(mismatches.load(), 0);
  // Once the churning threads are joined, only keeper still holds the executable.
  EXPECT_EQ(dynamic_cast<MrexExecutable_Impl&>(impl).reference_count(), 1);
}

TEST(Concurrency, HandlesTakenAndDroppedOnManyThreadsLeaveTheCacheConsistent) {
  symtest::TempDir dir;
  const std::string image = symtest::build_image(dir, "aarch64-none-elf", symtest::fixture("sym.services", "flow.c"));
  ASSERT_FALSE(image.empty());
  // A load address other than kNoAddress lays the image out from 0x100000, which is why an
  // instruction is asked for at that address.
  const ImageMap images{{image, 0x100000}};
  // Measured first, so executables cached by other tests don't affect the final comparison.
  const std::size_t before = ExecutableCache::instance().size();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        auto handle = get_executable(images, "ARMv8");
        ASSERT_TRUE(handle->get_impl()->populate_instruction(0x100000, false));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every handle is gone, so is the executable.
  EXPECT_EQ(ExecutableCache::instance().size(), before);
}

}  // namespace

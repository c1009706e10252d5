// The lock-free instruction cache: pages of even addresses, odd addresses apart, tables that grow while readers
// probe them.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <set>
#include <thread>

#include "sym.services/InstructionCache.h"
#include "sym.services/MrexInstruction.h"

using namespace ov_sym_service;

namespace {

struct Objects {
  std::deque<Void_Instruction_Impl> made;
  Instruction_Impl* make(std::uint64_t address) {
    made.emplace_back(address, Procedure());
    return &made.back();
  }
};

TEST(InstructionCache, FindsWhatWasInsertedAndNothingBeside) {
  // Neighbours in one page, both sides of a page edge, odd addresses, the top of the address space, address 0.
  const std::uint64_t addresses[] = {0x0,        0x2,        0x4,          0xffe,          0x1000,
                                     0x1001,     0x3,        0x80001234,   0xfffffffffffffffe, 0xffffffffffffffff,
                                     0x400000,   0x400004,   0x7ffffffffffff000};
  InstructionCache cache;
  Objects objects;
  for (std::uint64_t a : addresses) {
    ASSERT_EQ(cache.find(a), nullptr) << std::hex << a;
    cache.insert(a, objects.make(a));
  }
  EXPECT_EQ(cache.size(), std::size(addresses));
  const std::set<std::uint64_t> present(std::begin(addresses), std::end(addresses));
  for (std::uint64_t a : addresses) {
    ASSERT_NE(cache.find(a), nullptr) << std::hex << a;
    EXPECT_EQ(cache.find(a)->get_address(), a);
    for (std::uint64_t near : {a - 1, a + 1, a + 0x1000, a - 0x1000}) {
      if (!present.count(near)) {
        EXPECT_EQ(cache.find(near), nullptr) << std::hex << near;
      }
    }
  }
  std::set<std::uint64_t> visited;
  cache.for_each([&](Instruction_Impl* i) { EXPECT_TRUE(visited.insert(i->get_address()).second); });
  EXPECT_EQ(visited, present);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  for (std::uint64_t a : addresses) EXPECT_EQ(cache.find(a), nullptr);
}

TEST(InstructionCache, ReadersSeeCompleteEntriesWhileTablesGrow) {
  // One writer fills thousands of pages and odd slots (the page table and the odd table grow many times) while
  // readers look up what was published so far.
  constexpr std::uint64_t kCount = 5000;
  auto address = [](std::uint64_t i) { return (i % 3 == 0 ? 1 : 0) + i * 0x802; };
  InstructionCache cache;
  Objects objects;
  std::atomic<std::uint64_t> published{0};
  std::atomic<bool> wrong{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (published.load(std::memory_order_acquire) < kCount) {
        const std::uint64_t n = published.load(std::memory_order_acquire);
        for (std::uint64_t i = n > 64 ? n - 64 : 0; i < n; ++i) {
          Instruction_Impl* hit = cache.find(address(i));
          if (hit == nullptr || hit->get_address() != address(i)) wrong = true;
        }
      }
    });
  }
  for (std::uint64_t i = 0; i < kCount; ++i) {
    cache.insert(address(i), objects.make(address(i)));
    published.store(i + 1, std::memory_order_release);
  }
  for (auto& reader : readers) reader.join();
  EXPECT_FALSE(wrong);
  for (std::uint64_t i = 0; i < kCount; ++i) ASSERT_EQ(cache.find(address(i))->get_address(), address(i));
}

}  // namespace

/*
 * Exercises the lock-guarded Vector and Map wrappers: bounds-checked indexing, behaviour on an
 * empty list, copy semantics, and whether conditional operations stay atomic when eight threads
 * call them at once. The concurrent cases end by counting elements, so a lost or doubled insert
 * shows up as a wrong size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/LockGuardedContainers.h"

namespace vexaov {
namespace {

TEST(VectorTest, IndexIsChecked) {
  Vector<int> list;
  list.push_back(1);
  list.push_back(2);
  EXPECT_EQ(list[1], 2);
  // Index 2 on a two-element list must throw std::out_of_range rather than read past the end.
  EXPECT_THROW(list[2], std::out_of_range);
  EXPECT_EQ(list.size(), 2u);
}

TEST(VectorTest, EmptyListCallsNothing) {
  Vector<int> list;
  bool called = false;
  // On an empty list neither has_if nor for_each may invoke its callback; both callbacks set
  // called, so any call fails the final check.
  EXPECT_FALSE(list.has_if([&](int) { return called = true; }));
  list.for_each([&](int) { called = true; });
  EXPECT_FALSE(called);
}

TEST(VectorTest, CopySharesElementsButNotTheList) {
  Vector<std::shared_ptr<std::string>> source;
  source.push_back(std::make_shared<std::string>("a"));
  Vector<std::shared_ptr<std::string>> copy(source);
  copy.push_back(std::make_shared<std::string>("b"));
  *copy[0] = "changed";
  EXPECT_EQ(source.size(), 1u);
  EXPECT_EQ(*source[0], "changed");
}

TEST(VectorTest, ForEachMayReadTheSameListOnItsThread) {
  Vector<int> list;
  for (int i = 0; i < 3; ++i) list.push_back(i);
  std::size_t seen = 0;
  // Calling size() on the list from inside its own for_each callback must return; three callbacks
  // each seeing 3 add up to 9.
  list.for_each([&](int) { seen += list.size(); });
  EXPECT_EQ(seen, 9u);
}

TEST(VectorTest, ConditionalAppendAndEraseAreAtomic) {
  Vector<int> list;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&list] {
      // Every thread offers 0..499 and push_back_unless adds i only if no element equals it, so
      // the size is exactly 500 only if the check and the append happen as one step.
      for (int i = 0; i < 500; ++i) list.push_back_unless(i, [i](int v) { return v == i; });
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(list.size(), 500u);

  threads.clear();
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&list, t] {
      // Thread t erases t, t+8, t+16 and so on, so each value belongs to one thread only and every
      // erase must find it.
      for (int i = t; i < 500; i += 8) EXPECT_TRUE(list.erase_first_if([i](int v) { return v == i; }));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(list.size(), 0u);
}

TEST(VectorTest, ConcurrentUseKeepsEveryElement) {
  Vector<int> list;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&list] {
      for (int i = 0; i < 1000; ++i) {
        list.push_back(i);
        (void)list.size();
        list.has_if([](int v) { return v < 0; });
        // Copying while other threads push tests the copy constructor against concurrent writers.
        Vector<int> copy(list);
        (void)copy.size();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(list.size(), 8000u);
}

TEST(MapTest, InsertKeepsTheFirstValue) {
  Map<std::string, std::shared_ptr<int>> map;
  EXPECT_TRUE(map.insert("a", std::make_shared<int>(1)));
  EXPECT_FALSE(map.insert("a", std::make_shared<int>(2)));
  EXPECT_EQ(*map.find("a"), 1);
  // find returns the stored shared_ptr, and nullptr for an absent key.
  EXPECT_EQ(map.find("missing"), nullptr);
}

TEST(MapTest, ConcurrentInsertAndWalk) {
  Map<int, int> map;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&map, t] {
      for (int i = 0; i < 500; ++i) {
        // Keys t*1000+i never collide across threads, so 8 x 500 = 4000 entries must remain.
        map.insert(t * 1000 + i, i);
        int previous = -1;
        map.for_each([&](int key, int) {
          // for_each must visit keys in strictly increasing order even while other threads insert.
          EXPECT_LT(previous, key);
          previous = key;
        });
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(map.size(), 4000u);
}

}  // namespace
}  // namespace vexaov

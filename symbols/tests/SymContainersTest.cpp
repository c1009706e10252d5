// The database's record containers: id lists and their pool, the block store found by number, the id index with
// records out of order and taken out, and the function map read as (start, scope) pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "symbols/SymBlockStore.h"
#include "symbols/SymDatabase.h"
#include "symbols/SymFunctionMap.h"
#include "symbols/SymIdIndex.h"
#include "symbols/SymIdList.h"
#include "symbols/SymIdSet.h"

using namespace ryn::internal;

namespace {

std::vector<std::uint64_t> ids_of(const SymIdList& list) { return std::vector<std::uint64_t>(list.begin(), list.end()); }

struct Record {
    std::uint32_t id = 0;
    std::uint32_t payload = 0;
};

std::vector<std::uint64_t> visited(const SymIdIndex<Record>& index, std::uint64_t begin, std::uint64_t end,
                                   std::size_t stop_after = ~std::size_t(0)) {
    std::vector<std::uint64_t> out;
    index.visit(begin, end, [&](const Record* r) {
        out.push_back(r->id);
        return out.size() < stop_after;
    });
    return out;
}

}  // namespace

TEST(SymIdList, GrowsIsPackedAndGrowsAgainAfterPacking) {
    SymIdPool pool;
    SymIdList empty, list;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.begin(), empty.end());
    pool.pack(empty);  // an empty list stays empty and takes no room
    EXPECT_TRUE(empty.empty());

    std::vector<std::uint64_t> expected;
    for (std::uint64_t id = 100; id < 109; ++id) {  // past the first room of 4 and its doubling
        list.append(id);
        expected.push_back(id);
    }
    list.append(0xFFFFFFFFu);
    expected.push_back(0xFFFFFFFFu);
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(ids_of(list), expected);
    EXPECT_EQ(list[9], 0xFFFFFFFFu);

    pool.pack(list);
    EXPECT_EQ(ids_of(list), expected);
    pool.pack(list);  // already pooled: unchanged
    EXPECT_EQ(ids_of(list), expected);

    // A second list packed behind the first leaves the first as it was.
    SymIdList other;
    other.append(7);
    pool.pack(other);
    EXPECT_EQ(ids_of(other), std::vector<std::uint64_t>{7});
    EXPECT_EQ(ids_of(list), expected);

    list.append(5);  // moves back into a block of its own
    expected.push_back(5);
    EXPECT_EQ(list.count(), 11);
    EXPECT_EQ(ids_of(list), expected);
    EXPECT_EQ(ids_of(other), std::vector<std::uint64_t>{7});
}

TEST(SymBlockStore, RecordsAreFoundByNumberAcrossEveryBlockSize) {
    SymBlockStore<Record> store;
    std::vector<Record*> made;
    // 16 + 32 + ... + 4096 = 8176 records fill the doubling blocks; then three blocks of 4096 and a part.
    for (std::uint32_t n = 0; n < 8176 + 3 * 4096 + 10; ++n) {
        Record* r = store.allocate();
        r->id = n;
        made.push_back(r);
    }
    ASSERT_EQ(store.size(), made.size());
    // The first and last record of blocks of each size, and the very last record.
    for (std::size_t n : {0u, 15u, 16u, 47u, 48u, 4079u, 4080u, 8175u, 8176u, 12271u, 12272u, 16367u, 16368u,
                          20463u, 20464u, 20473u}) {
        EXPECT_EQ(store.at(n), made[n]) << n;
        EXPECT_EQ(store.at(n)->id, n);
    }
    EXPECT_EQ(made[0]->id, 0u);  // earlier records did not move
}

TEST(SymIdIndex, FindsVisitsAndTakesOutRecordsInAndOutOfOrder) {
    SymIdIndex<Record> index;
    // Ascending ids across several blocks, then ids below the last one.
    for (std::uint64_t id = 10; id < 10 + 3 * 9000; id += 3) ASSERT_NE(index.insert(id), nullptr) << id;
    const std::uint64_t last = 10 + 3 * 8999;
    EXPECT_EQ(index.insert(last), nullptr);  // taken
    EXPECT_EQ(index.insert(10), nullptr);
    EXPECT_EQ(index.insert(0x100000000ull), nullptr);  // wider than 32 bits
    Record* between = index.insert(11);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(index.insert(11), nullptr);
    ASSERT_NE(index.insert(5), nullptr);

    EXPECT_EQ(index.find(11), between);
    ASSERT_NE(index.find(last), nullptr);
    EXPECT_EQ(index.find(last)->id, last);
    EXPECT_EQ(index.find(12), nullptr);
    EXPECT_EQ(index.find(last + 3), nullptr);

    EXPECT_EQ(visited(index, 0, 17), (std::vector<std::uint64_t>{5, 10, 11, 13, 16}));
    EXPECT_EQ(visited(index, 0, ~0ull, 3), (std::vector<std::uint64_t>{5, 10, 11}));

    // Taken out: one made in order and one out of order. An id taken out can be given again.
    index.erase(13);
    index.erase(11);
    EXPECT_EQ(index.find(13), nullptr);
    EXPECT_EQ(index.find(11), nullptr);
    EXPECT_EQ(visited(index, 0, 17), (std::vector<std::uint64_t>{5, 10, 16}));
    Record* again = index.insert(13);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(index.find(13), again);
    EXPECT_EQ(visited(index, 0, 17), (std::vector<std::uint64_t>{5, 10, 13, 16}));

    // The last record taken out: a later id still goes in, and the taken one is not visited.
    index.erase(last);
    ASSERT_NE(index.insert(last + 1), nullptr);
    EXPECT_EQ(visited(index, last - 3, ~0ull), (std::vector<std::uint64_t>{last - 3, last + 1}));
    std::size_t count = 0;
    index.visit([&](const Record*) { return ++count, true; });
    // The 9000 made in order and last + 1, less 13 and the last taken out; 5 and the second 13 out of order.
    EXPECT_EQ(count, 9000u + 1 - 2 + 2);
}

TEST(SymFunctionMap, ReadsAsStartAndScopePairsInStartOrder) {
    SymScope a, b, c, d;
    a.start = 0x300;
    b.start = 0x100;
    c.start = 0x300;
    d.start = 0x200;
    SymFunctionMap map;
    for (SymScope* s : {&a, &b, &c, &d}) map.add(s);
    map.sort();
    ASSERT_EQ(map.size(), 4u);
    std::vector<std::pair<std::uint64_t, SymScope*>> seen;
    for (const auto& e : map) seen.push_back(e);
    // Equal starts keep the order they were added in.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, SymScope*>>{{0x100, &b}, {0x200, &d}, {0x300, &a},
                                                                       {0x300, &c}}));
    EXPECT_EQ(map.begin()->second, &b);
    EXPECT_EQ(map.begin()->first, 0x100u);
    EXPECT_EQ(map.lower_bound(0x201)->second, &a);
    EXPECT_EQ(map.lower_bound(0x200)->second, &d);
    EXPECT_EQ(map.lower_bound(0x301), map.end());
    EXPECT_EQ(map.end() - map.lower_bound(0x101), 3);
}

TEST(SymIdSet, KeepsEachIdOnceAcrossTheTailMerge) {
    SymIdSet set;
    const std::vector<std::uint64_t> start{9, 3, 3, 0xFFFFFFFEu};
    set.assign(start.begin(), start.end());
    EXPECT_FALSE(set.insert(3));
    EXPECT_FALSE(set.insert(0xFFFFFFFEu));
    // Enough new ids to merge the tail into the sorted array at least once.
    for (std::uint64_t id = 1000; id < 3000; id += 2) EXPECT_TRUE(set.insert(id)) << id;
    for (std::uint64_t id = 1000; id < 3000; id += 2) EXPECT_FALSE(set.insert(id)) << id;
    EXPECT_TRUE(set.insert(1001));
    EXPECT_FALSE(set.insert(9));
}

TEST(SymIdArray, KeepsEveryIdWhenOneIsWiderThan32Bits) {
    SymIdArray ids;
    const std::vector<std::uint64_t> added{0, 0xFFFFFFFFu, 7, 0x100000000ull, 9, 0xFFFFFFFFFFFFFFFFull};
    for (std::size_t i = 0; i < added.size(); ++i) {
        ids.push_back(added[i]);
        ASSERT_EQ(ids.size(), i + 1);
        for (std::size_t k = 0; k <= i; ++k) EXPECT_EQ(ids[k], added[k]) << i << ' ' << k;
    }
    ids.shrink_to_fit();
    EXPECT_EQ(ids[3], 0x100000000ull);
    EXPECT_EQ(ids[4], 9u);
}

/*
 * Tests the process-wide handle registry through register_handle, addref_handle, lookup_handle,
 * release_handle and QmvCloseHandle. Each close drops one reference and the last one deletes the
 * object, handles rise by one and are not handed out again, and a destructor may close further
 * handles. Probe counts its destructions through the caller's counter, so a test can tell exactly
 * which close deleted it.
 */
#include "symbols/HandleRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

struct Probe : ryn::internal::IObject {
    explicit Probe(int* deaths, std::uint64_t inner = 0) : deaths(deaths), inner(inner) {}
    // The inner close runs while the outer close is still under way, so the registry must accept a
    // close from inside a destructor.
    ~Probe() override
    {
        ++*deaths;
        if (inner != 0) QmvCloseHandle(inner);  // an object that keeps another gives its reference back
    }
    int* deaths;
    std::uint64_t inner;
};

struct Other : ryn::internal::IObject {};

TEST(HandleRegistry, CountsReferencesAndDestroysAtTheLast)
{
    HandleRegistry& reg = handle_registry();
    int deaths = 0;
    EXPECT_EQ(register_handle(reg, nullptr), 0u);
    const std::uint64_t h = register_handle(reg, new Probe(&deaths));
    const std::uint64_t h2 = register_handle(reg, new Other);
    // Holds only because nothing else registers between the two calls in this single-threaded
    // test.
    EXPECT_EQ(h2, h + 1);
    EXPECT_NE(lookup_handle_as<Probe>(h), nullptr);
    EXPECT_EQ(lookup_handle_as<Probe>(h2), nullptr);  // wrong kind
    // The added reference means two closes are needed: the first leaves deaths at 0 and the second
    // deletes the Probe.
    EXPECT_TRUE(addref_handle(reg, h));
    EXPECT_EQ(QmvCloseHandle(h), QMV_S_OK);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(QmvCloseHandle(h), QMV_S_OK);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(lookup_handle(reg, h), nullptr);
    EXPECT_EQ(QmvCloseHandle(h), QMV_E_INVALIDARG);
    EXPECT_EQ(QmvCloseHandle(0), QMV_E_INVALIDARG);
    EXPECT_FALSE(addref_handle(reg, h));
    // Released without the delete flag the object survives.
    Other* kept = dynamic_cast<Other*>(lookup_handle(reg, h2));
    // With false the handle goes but the object stays, so the test owns kept and must delete it
    // itself.
    EXPECT_TRUE(release_handle(reg, h2, false));
    delete kept;
    // Handles are never reused.
    const std::uint64_t h3 = register_handle(reg, new Other);
    EXPECT_GT(h3, h2);
    EXPECT_EQ(QmvCloseHandle(h3), QMV_S_OK);
}

TEST(HandleRegistry, DestructorMayCloseFurtherHandles)
{
    int deaths = 0;
    const std::uint64_t inner = register_handle(handle_registry(), new Probe(&deaths));
    const std::uint64_t outer = register_handle(handle_registry(), new Probe(&deaths, inner));
    EXPECT_EQ(QmvCloseHandle(outer), QMV_S_OK);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(lookup_handle(handle_registry(), inner), nullptr);
}

TEST(HandleRegistry, ConcurrentRegistrationGivesDistinctHandles)
{
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<std::uint64_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &got] {
            for (int i = 0; i < kEach; ++i) {
                const std::uint64_t h = register_handle(handle_registry(), new Other);
                got[t].push_back(h);
                // Odd handles are closed during the run and even ones after the join, so numbers
                // are freed while other threads still register; 4 × 500 registrations must still
                // give 2000 distinct values.
                if (i % 2) QmvCloseHandle(h);
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<std::uint64_t> all;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            all.insert(got[t][i]);
            if (i % 2 == 0) {
                EXPECT_EQ(QmvCloseHandle(got[t][i]), QMV_S_OK);
            }
        }
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "kyhlr/LargeBlockCache.h"
#include "kyhlr/LargePageAllocator.h"

using WindowQuery::Imple::LargeBlockCache;
using WindowQuery::Imple::LargeBlockRequest;
using WindowQuery::Imple::LargeVector;

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
using Bytes = LargeVector<std::uint8_t>;

Bytes filled(std::size_t bytes, std::uint8_t value) { return Bytes(bytes, value); }

void release(Bytes& v) { Bytes().swap(v); }

bool holds(Bytes const& v, std::uint8_t value)
{
    for (std::size_t i = 0; i < v.size(); i += 4096)
        if (v[i] != value) return false;
    return v.empty() || v.back() == value;
}

// A block freed now is not kept, and nothing kept is handed out.
void expectNothingKept()
{
    Bytes a = filled(4 * MiB, 1);
    release(a);
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
    EXPECT_EQ(LargeBlockCache::keptBytes(), 0u);
    EXPECT_EQ(LargeBlockCache::take(2 * MiB), nullptr);
}

}  // namespace

TEST(LargeBlockCache, KeepsNothingOutsideARequest) { expectNothingKept(); }

TEST(LargeBlockCache, AFreedBlockServesOneLaterAllocationOnly)
{
    LargeBlockRequest const request;
    Bytes a = filled(4 * MiB, 1);
    Bytes small = filled(MiB, 9);  // under the smallest kept size: freed at once
    auto const* const first = a.data();
    release(a);
    release(small);
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 1u);
    EXPECT_EQ(LargeBlockCache::keptBytes(), 4 * MiB);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(first + 4 * MiB - 1));  // a kept block is nobody's
#endif

    Bytes b = filled(4 * MiB, 2);
    Bytes c = filled(4 * MiB, 3);
    EXPECT_EQ(b.data(), first);
    EXPECT_NE(c.data(), b.data());
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
    EXPECT_TRUE(holds(b, 2));
    EXPECT_TRUE(holds(c, 3));
}

TEST(LargeBlockCache, TakesTheSmallestBlockThatFits)
{
    LargeBlockRequest const request;
    Bytes a = filled(3 * MiB, 1), b = filled(12 * MiB, 2), c = filled(6 * MiB, 3);
    auto const* const six = c.data();
    release(a), release(b), release(c);
    ASSERT_EQ(LargeBlockCache::keptBlocks(), 3u);

    Bytes d = filled(5 * MiB, 4);
    EXPECT_EQ(d.data(), six);
    EXPECT_EQ(LargeBlockCache::keptBytes(), 15 * MiB);
    EXPECT_TRUE(holds(d, 4));
}

TEST(LargeBlockCache, HandsEverythingBackWhenTheRequestEnds)
{
    {
        LargeBlockRequest const outer;
        Bytes a = filled(4 * MiB, 1);
        {
            LargeBlockRequest const inner;
            Bytes b = filled(4 * MiB, 2);
            release(b);
            EXPECT_EQ(LargeBlockCache::keptBlocks(), 1u);
        }
        EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
        release(a);  // the outer request still keeps
        EXPECT_EQ(LargeBlockCache::keptBlocks(), 1u);
    }
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
    expectNothingKept();
}

TEST(LargeBlockCache, StopsKeepingUntilTheRequestsHaveEnded)
{
    {
        LargeBlockRequest const request;
        Bytes a = filled(4 * MiB, 1), b = filled(4 * MiB, 2);
        release(a);
        ASSERT_EQ(LargeBlockCache::keptBlocks(), 1u);
        LargeBlockCache::stopKeeping();
        EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
        release(b);
        EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
        {
            LargeBlockRequest const inner;  // still within the stopped request
            Bytes c = filled(4 * MiB, 3);
            release(c);
            EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
        }
    }
    LargeBlockRequest const next;
    Bytes d = filled(4 * MiB, 4);
    release(d);
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 1u);
}

// Kept and live bytes together stay under the request's highest live bytes: a fresh block that would pass it
// drops kept ones first, the smallest that covers the excess, or else the largest.
TEST(LargeBlockCache, KeepingNeverRaisesTheRequestsPeak)
{
    struct Case {
        const char* name;
        std::vector<double> steps;  // MiB allocated, or -(k + 1) to free the k-th block allocated
        double keptAfter;           // MiB
    } const cases[] = {
        // The 3 MiB block takes the 16 (trimmed), so the fresh 6 fits beside the kept 2.
        {"fits under the peak", {16, 2, -1, -2, 3, 6}, 2},
        // The 6.5 takes the 10; the fresh 6.5 passes the peak by 3 and drops the 3, not the 6.
        {"drops the smallest that covers", {2, 3, 6, 10, -1, -2, -3, -4, 6.5, 6.5}, 8},
        {"drops the largest, then more", {3, 4, -1, -2, 10}, 0},
        {"nothing kept", {4, 6}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LargeBlockRequest const request;
        std::vector<Bytes> blocks;
        for (double step : c.steps) {
            if (step > 0) blocks.push_back(filled(static_cast<std::size_t>(step * MiB), 1));
            else release(blocks[static_cast<std::size_t>(-step) - 1]);
        }
        EXPECT_EQ(LargeBlockCache::keptBytes(), static_cast<std::size_t>(c.keptAfter * MiB));
        EXPECT_TRUE(holds(blocks.back(), 1));
    }
}

// Workers of one request allocate and free at once: no block may have two owners.
TEST(LargeBlockCache, NoBlockHasTwoOwnersAcrossThreads)
{
    LargeBlockRequest const request;
    std::mutex mutex;
    std::set<void const*> live;
    bool twice = false;
    bool overwritten = false;
    auto const work = [&](int id) {
        std::uint32_t seed = 2654435761u * static_cast<std::uint32_t>(id + 1);
        std::vector<Bytes> mine;
        for (int round = 0; round < 60; ++round) {
            seed = seed * 1664525u + 1013904223u;
            auto const value = static_cast<std::uint8_t>(id * 16 + round % 16);
            Bytes b = filled((2 + seed % 5) * MiB, value);
            {
                std::lock_guard lock(mutex);
                twice |= !live.insert(b.data()).second;
            }
            mine.push_back(std::move(b));
            if (mine.size() > 2) {
                Bytes& old = mine.front();
                overwritten |= !holds(old, old.front());
                {
                    std::lock_guard lock(mutex);
                    live.erase(old.data());
                }
                release(old);
                mine.erase(mine.begin());
            }
        }
        for (Bytes& b : mine) {
            overwritten |= !holds(b, b.front());
            std::lock_guard lock(mutex);
            live.erase(b.data());
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < 6; ++id) threads.emplace_back(work, id);
    for (auto& t : threads) t.join();
    EXPECT_FALSE(twice);
    EXPECT_FALSE(overwritten);
    EXPECT_GT(LargeBlockCache::keptBlocks(), 0u);
}

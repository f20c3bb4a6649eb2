#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRWindowQueryTraits.h"
#include "kyhlr/LargeBlockCache.h"
#include "kyhlr/LargePageAllocator.h"
#include "kyhlr/WindowQuery.h"

using WindowQuery::Imple::LargeBlockCache;
using WindowQuery::Imple::LargeBlockRequest;
using WindowQuery::Imple::LargeVector;

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
using Bytes = LargeVector<std::uint8_t>;

Bytes filled(std::size_t bytes, std::uint8_t value)
{
    return Bytes(bytes, value);
}

void release(Bytes& v)
{
    Bytes().swap(v);
}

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

TEST(LargeBlockCache, KeepsNothingOutsideARequest)
{
    expectNothingKept();
}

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
    Bytes a = filled(4 * MiB, 1), b = filled(12 * MiB, 2), c = filled(6 * MiB, 3);
    auto const* const six = c.data();
    release(a), release(b), release(c);
    ASSERT_EQ(LargeBlockCache::keptBlocks(), 3u);

    Bytes d = filled(5 * MiB, 4);  // takes whole huge pages: 6 MiB
    EXPECT_EQ(d.data(), six);
    EXPECT_EQ(LargeBlockCache::keptBytes(), 16 * MiB);
    EXPECT_TRUE(holds(d, 4));
}

// A smaller allocation takes a kept block's front; the rest stays kept and serves the next one, and every piece has
// one owner and goes back on its own.
TEST(LargeBlockCache, AKeptBlockIsCutIntoPiecesOfOneOwnerEach)
{
    LargeBlockRequest const request;
    Bytes a = filled(24 * MiB, 1);
    auto const* const base = a.data();
    release(a);
    Bytes b = filled(5 * MiB, 2);  // 6 MiB of it
    Bytes c = filled(8 * MiB, 3);
    EXPECT_EQ(b.data(), base);
    EXPECT_EQ(c.data(), base + 6 * MiB);
    EXPECT_EQ(LargeBlockCache::keptBytes(), 10 * MiB);
    EXPECT_TRUE(holds(b, 2));
    EXPECT_TRUE(holds(c, 3));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(base + 5 * MiB));   // past b's end, inside its piece
    EXPECT_TRUE(__asan_address_is_poisoned(base + 14 * MiB));  // still kept
#endif
    release(b);  // kept again, beside the rest
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 2u);
    EXPECT_EQ(LargeBlockCache::keptBytes(), 16 * MiB);
    Bytes d = filled(10 * MiB, 4), e = filled(6 * MiB, 5);
    EXPECT_EQ(d.data(), base + 14 * MiB);
    EXPECT_EQ(e.data(), base);
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
    for (auto const& [v, value] : {std::pair{&c, 3}, {&d, 4}, {&e, 5}})
        EXPECT_TRUE(holds(*v, static_cast<std::uint8_t>(value)));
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
        // Blocks take whole huge pages: the 3 takes 4 MiB of the 16 and the 6 then 6 of its rest.
        {"cut from the front, the rest kept", {16, 2, -1, -2, 3, 6}, 8},
        // The fresh 8 passes the peak by 8: it drops the 6, the largest, then the 2, the smallest that covers the
        // rest, not the 4.
        {"drops the smallest that covers", {2, 4, 6, -1, -2, -3, 8}, 4},
        {"drops the largest, then more", {3, 4, -1, -2, 10}, 0},
        {"nothing kept", {4, 6}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LargeBlockRequest const request;
        std::vector<Bytes> blocks;
        for (double step : c.steps) {
            if (step > 0)
                blocks.push_back(filled(static_cast<std::size_t>(step * MiB), 1));
            else
                release(blocks[static_cast<std::size_t>(-step) - 1]);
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

namespace {

struct TreeBox {
    KyHLR::HLRBoundingBox2D m_box2D;
};

struct BoxTraits : KyHLR::HLRWindowQueryTraits {
    using Element = TreeBox*;
};

using BoxTree = WindowQuery::RootTree<BoxTraits>;

std::vector<TreeBox> randomBoxes(std::mt19937& rng, std::size_t n)
{
    std::uniform_int_distribution<std::uint32_t> pos(0, 1000), size(0, 40);
    auto const code = [](std::uint32_t x, std::uint32_t y) { return (x * 2048u + y) * 1024u; };
    std::vector<TreeBox> boxes(n);
    for (TreeBox& b : boxes) {
        std::uint32_t const x = pos(rng), y = pos(rng);
        b.m_box2D.m_minCode = code(x, y);
        b.m_box2D.m_maxCode = code(std::min(x + size(rng), 1019u), std::min(y + size(rng), 1019u));
    }
    return boxes;
}

// Every window's elements in the order visited.
std::vector<std::vector<TreeBox*>> answers(BoxTree const& tree, std::vector<TreeBox> const& windows)
{
    struct Found : WindowQuery::Traverser<BoxTraits> {
        bool visit(Slot s) override
        {
            found.push_back(*s);
            return true;
        }
        std::vector<TreeBox*> found;
    } f;
    std::vector<std::vector<TreeBox*>> all;
    for (TreeBox const& w : windows) {
        f.found.clear();
        tree.windowQuery(w, f);
        all.push_back(f.found);
    }
    return all;
}

}  // namespace

// The tree's arena blocks and mapped scratch come from the blocks that the request freed, one owner each; what it
// hands back is kept for the request, and nothing outlives it.
TEST(LargeBlockCache, TheTreesArenaAndScratchTakeFreedBlocks)
{
    {
        LargeBlockRequest const request;
        Bytes a = filled(24 * MiB, 1);
        auto* const base = a.data();
        release(a);
        WindowQuery::Imple::Arena arena;
        auto const records = arena.allocate<std::uint32_t>(1000);  // an 8 MiB block, the freed one's front
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(records.data()), base);
        auto* const scratch = static_cast<std::uint8_t*>(WindowQuery::Imple::mapScratch(3 * MiB));  // 4 MiB
        EXPECT_EQ(scratch, base + 8 * MiB);
        Bytes rest = filled(12 * MiB, 2);
        EXPECT_EQ(rest.data(), base + 12 * MiB);
        EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
        // No piece overlaps another: each keeps what its owner wrote.
        std::fill(records.begin(), records.end(), 0x07070707u);
        std::fill(scratch, scratch + 3 * MiB, std::uint8_t(9));
        EXPECT_TRUE(holds(rest, 2));
        EXPECT_EQ(std::count(records.begin(), records.end(), 0x07070707u), 1000);
        EXPECT_EQ(std::count(scratch, scratch + 3 * MiB, std::uint8_t(9)), static_cast<std::ptrdiff_t>(3 * MiB));
        WindowQuery::Imple::unmapScratch(scratch, 3 * MiB);
        EXPECT_EQ(LargeBlockCache::keptBytes(), 4 * MiB);
        // Another arena's block, where no full one is kept: the scratch given back, whole.
        WindowQuery::Imple::Arena other;
        auto const small = other.allocate<std::byte>(3 * MiB);
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(small.data()), base + 8 * MiB);
        EXPECT_EQ(other.allocate<std::byte>(MiB).data(), small.data() + small.size());  // its rest serves too
        EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
        std::fill(small.begin(), small.end(), std::byte{4});
        EXPECT_TRUE(holds(rest, 2));
        EXPECT_EQ(std::count(records.begin(), records.end(), 0x07070707u), 1000);
    }
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
    // A tree's arena that outlives its request goes back to the system, not into the cache.
    auto arena = std::make_unique<WindowQuery::Imple::Arena>();
    {
        LargeBlockRequest const request;
        arena->allocate<std::byte>(MiB);
    }
    arena.reset();
    EXPECT_EQ(LargeBlockCache::keptBlocks(), 0u);
    expectNothingKept();
}

// Reused blocks hold what their last owner wrote: a tree built on them must answer as one built on fresh pages.
TEST(LargeBlockCache, ATreeOnReusedBlocksAnswersAsOneOnFreshPages)
{
    std::mt19937 rng(7);
    std::vector<TreeBox> boxes = randomBoxes(rng, 200000);
    std::vector<TreeBox> const windows = randomBoxes(rng, 200);
    std::vector<TreeBox*> elements;
    for (TreeBox& b : boxes) elements.push_back(&b);
    BoxTree fresh;
    fresh.build(elements, 4);
    auto const expected = answers(fresh, windows);
    std::size_t visits = 0;
    for (auto const& v : expected) visits += v.size();
    EXPECT_GT(visits, windows.size());

    LargeBlockRequest const request;
    Bytes dirty = filled(96 * MiB, 0xA5);
    release(dirty);
    BoxTree reused;
    reused.build(elements, 4);
    EXPECT_LT(LargeBlockCache::keptBytes(), 96 * MiB - 8 * MiB);  // its arena took at least one block
    EXPECT_EQ(answers(reused, windows), expected);
}

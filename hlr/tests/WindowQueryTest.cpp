#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRWindowQueryTraits.h"
#include "kyhlr/WindowQuery.h"

using namespace KyHLR;

namespace {

struct Box {
    HLRBoundingBox2D m_box2D;
};

struct Traits : HLRWindowQueryTraits {
    using Element = Box*;
};

using Tree = WindowQuery::RootTree<Traits>;

struct Collect : WindowQuery::Traverser<Traits> {
    bool visit(Slot s) override
    {
        found.push_back(*s);
        return found.size() < limit;
    }
    std::vector<Box*> found;
    std::size_t limit = ~std::size_t(0);
};

// Cell coordinates into a code, as the coding frame would make them.
std::uint32_t code(int x, int y)
{
    return (static_cast<std::uint32_t>(x) * 2048u + static_cast<std::uint32_t>(y)) * 1024u;
}

Box box(int x0, int y0, int x1, int y1)
{
    Box b;
    b.m_box2D.m_minCode = code(x0, y0);
    b.m_box2D.m_maxCode = code(x1, y1);
    return b;
}

// Keys of the full 16 bits: x in the low half of a code, y in the high half. A tree over many distinct x keys has
// more second-level nodes than 16-bit numbers can name.
struct WideTraits : HLRWindowQueryTraits {
    using Element = Box*;
    static std::int16_t key(std::uint32_t code, int axis)
    {
        return static_cast<std::int16_t>(axis == 1 ? code >> 16 : code & 0xFFFFu);
    }
};

std::uint32_t wideCode(int x, int y)
{
    return static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint16_t>(x);
}

template <class T = Traits>
bool overlapsOnBothAxes(Box const& a, Box const& w)
{
    for (int axis = 0; axis < 2; ++axis) {
        int const alo = T::key(a.m_box2D.m_minCode, axis), ahi = T::key(a.m_box2D.m_maxCode, axis);
        int const wlo = T::key(w.m_box2D.m_minCode, axis), whi = T::key(w.m_box2D.m_maxCode, axis);
        if (ahi < wlo || whi < alo) return false;
    }
    return true;
}

std::vector<Box> randomBoxes(std::mt19937& rng, std::size_t n, int maxSize)
{
    std::uniform_int_distribution<int> pos(0, 1019), size(0, maxSize);
    std::vector<Box> boxes;
    for (std::size_t k = 0; k < n; ++k) {
        int const x = pos(rng), y = pos(rng);
        boxes.push_back(box(x, y, std::min(1019, x + size(rng)), std::min(1019, y + size(rng))));
    }
    return boxes;
}

std::vector<Box*> pointers(std::vector<Box>& boxes)
{
    std::vector<Box*> p;
    for (Box& b : boxes) p.push_back(&b);
    return p;
}

// Every window's answer, as visited: the same set as brute force, each element once.
template <class T = Traits>
std::vector<std::vector<Box*>> answers(WindowQuery::RootTree<T> const& tree, std::vector<Box> const& windows,
                                       std::vector<Box>& boxes)
{
    struct Found : WindowQuery::Traverser<T> {
        bool visit(typename WindowQuery::Traverser<T>::Slot s) override
        {
            found.push_back(*s);
            return true;
        }
        std::vector<Box*> found;
    };
    std::vector<std::vector<Box*>> all;
    Found c;
    for (Box const& w : windows) {
        c.found.clear();
        tree.windowQuery(w, c);
        std::vector<Box*> expected;
        for (Box& b : boxes)
            if (overlapsOnBothAxes<T>(b, w)) expected.push_back(&b);
        std::set<Box*> const unique(c.found.begin(), c.found.end());
        EXPECT_EQ(unique.size(), c.found.size());
        EXPECT_EQ(unique, std::set<Box*>(expected.begin(), expected.end()));
        all.push_back(c.found);
    }
    return all;
}

// What each query finds alone, on one axis: the cover query the boxes whose interval (not a single key) holds the
// window's centre, the endpoint query those with an endpoint in the window.
template <class T = Traits>
bool foundAlone(Box const& b, Box const& w, bool covering)
{
    for (int axis = 0; axis < 2; ++axis) {
        int const lo = T::key(b.m_box2D.m_minCode, axis), hi = T::key(b.m_box2D.m_maxCode, axis);
        int const wlo = T::key(w.m_box2D.m_minCode, axis), whi = T::key(w.m_box2D.m_maxCode, axis);
        int const sum = wlo + whi, centre = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
        bool const found =
            covering ? lo < hi && lo <= centre && centre <= hi : (wlo <= lo && lo <= whi) || (wlo <= hi && hi <= whi);
        if (!found) return false;
    }
    return true;
}

// Every window's answer to each query alone against brute force.
template <class T = Traits>
void expectEachQueryAlone(WindowQuery::RootTree<T> const& tree, std::vector<Box> const& windows,
                          std::vector<Box>& boxes, char const* what)
{
    struct Found : WindowQuery::Traverser<T> {
        bool visit(typename WindowQuery::Traverser<T>::Slot s) override
        {
            found.insert(*s);
            return true;
        }
        std::set<Box*> found;
    };
    for (bool const covering : {true, false}) {
        Found c;
        c.m_bCoveringQueries = covering;
        c.m_bEndpointQueries = !covering;
        std::size_t hits = 0;
        for (Box const& w : windows) {
            c.found.clear();
            tree.windowQuery(w, c);
            std::set<Box*> expected;
            for (Box& b : boxes)
                if (foundAlone<T>(b, w, covering)) expected.insert(&b);
            EXPECT_EQ(c.found, expected) << what << (covering ? ": cover query" : ": endpoint query");
            hits += expected.size();
        }
        EXPECT_GT(hits, windows.size()) << what;  // the windows find something
    }
}

}  // namespace

namespace {

// The largest nodes within the span a..b of breakpoint positions, found down from the node at over positions i..j
// (nodes in pre-order, each split at its middle), left to right.
void canonicalByDescent(std::uint32_t at, std::uint32_t i, std::uint32_t j, std::uint32_t a, std::uint32_t b,
                        std::vector<std::uint32_t>& out)
{
    if (b <= i || j <= a) return;
    if (a <= i && j <= b) {
        out.push_back(at);
        return;
    }
    std::uint32_t const m = i + (j - i) / 2;
    canonicalByDescent(at + 1, i, m, a, b, out);
    canonicalByDescent(at + 2 * (m - i), m, j, a, b, out);
}

template <class Index>
void expectCanonicalNodesAsByDescent(std::vector<WindowQuery::Imple::KeyInterval> const& intervals, char const* what)
{
    WindowQuery::Imple::BuildScratch scratch;
    scratch.keys.assign(intervals.begin(), intervals.end());
    WindowQuery::Imple::KeyHistogram h;
    h.count(scratch);
    h.findCanonical<Index>(scratch);
    auto const& nodes = scratch.canonicalNodesOf<Index>();
    std::uint32_t const leaves = static_cast<std::uint32_t>(h.breakpoints - 1);
    std::size_t at = 0;
    for (std::size_t k = 0; k < intervals.size(); ++k) {
        std::vector<std::uint32_t> expected;
        std::uint32_t const a = scratch.rank[h.at(intervals[k].min)], b = scratch.rank[h.at(intervals[k].max)];
        canonicalByDescent(0, 0, leaves, a, b, expected);
        ASSERT_EQ(scratch.canonicalCounts[k], expected.size()) << what << ", element " << k;
        for (std::uint32_t node : expected) ASSERT_EQ(nodes[at++], node) << what << ", element " << k;
    }
    EXPECT_EQ(at, nodes.size()) << what;
}

}  // namespace

TEST(WindowQuery, CanonicalNodesAreTheLargestWithinEachSpan)
{
    // Few and many breakpoints, odd and even counts (the shape is not a full tree), spans short and long, and more
    // nodes than 16 bits can number.
    struct Case {
        int elements;
        int keys;
        int longest;
        bool wideNodes;
        char const* what;
    };
    for (Case const c :
         {Case{1, 1, 0, false, "one point"}, Case{2, 3, 3, false, "three keys"}, Case{300, 7, 7, false, "seven keys"},
          Case{3000, 1000, 40, false, "short spans"}, Case{3000, 1001, 1001, false, "any spans"},
          Case{90000, 40000, 30, true, "wide nodes"}, Case{20000, 60000, 60000, true, "wide nodes, any spans"}}) {
        std::mt19937 rng(c.elements);
        std::uniform_int_distribution<int> at(-c.keys / 2, c.keys - c.keys / 2 - 1), length(0, c.longest);
        std::vector<WindowQuery::Imple::KeyInterval> intervals;
        for (int k = 0; k < c.elements; ++k) {
            int const lo = at(rng), hi = std::min(lo + length(rng), c.keys - c.keys / 2 - 1);
            intervals.push_back({static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi)});
        }
        intervals.push_back(
            {static_cast<std::int16_t>(c.keys / 4), static_cast<std::int16_t>(-c.keys / 4)});  // upside down
        if (c.wideNodes)
            expectCanonicalNodesAsByDescent<std::uint32_t>(intervals, c.what);
        else
            expectCanonicalNodesAsByDescent<std::uint16_t>(intervals, c.what);
    }
}

TEST(WindowQuery, EachQueryAloneMatchesBruteForce)
{
    // Windows of one cell put their centre on a breakpoint, where the cover descent takes both children.
    std::mt19937 rng(41);
    std::vector<Box> boxes = randomBoxes(rng, 5000, 30);
    for (int k = 0; k < 100; ++k) boxes.push_back(box(5 * k, 3 * k, 5 * k, 3 * k + 40));  // one column wide
    std::vector<Box> windows = randomBoxes(rng, 150, 50);
    for (Box const& b : std::vector<Box>(boxes.begin(), boxes.begin() + 150))
        windows.push_back(box(Traits::key(b.m_box2D.m_minCode, 0), Traits::key(b.m_box2D.m_minCode, 1),
                              Traits::key(b.m_box2D.m_minCode, 0), Traits::key(b.m_box2D.m_minCode, 1)));
    Tree tree;
    tree.build(pointers(boxes), 4);
    expectEachQueryAlone(tree, windows, boxes, "random boxes");
}

TEST(WindowQuery, MatchesBruteForceForAnyThreadCount)
{
    std::mt19937 rng(17);
    std::vector<Box> boxes = randomBoxes(rng, 6000, 60);
    for (int k = 0; k < 200; ++k) boxes.push_back(box(0, k, 1019, k));  // one cell row, spanning every column
    std::vector<Box> const windows = randomBoxes(rng, 300, 120);
    std::vector<std::vector<Box*>> reference;
    for (int threads : {0, 1, 4, 16}) {
        Tree tree;
        tree.build(pointers(boxes), threads);
        auto const got = answers(tree, windows, boxes);
        if (reference.empty())
            reference = got;
        else
            EXPECT_EQ(got, reference) << threads << " threads visit in another order";
    }
}

TEST(WindowQuery, LargeTreeVisitsInTheSameOrderWithAnyOpenMPThreadCount)
{
    std::mt19937 rng(23);
    std::vector<Box> boxes = randomBoxes(rng, 70000, 40);  // enough for the build to share work out
    std::vector<Box> const windows = randomBoxes(rng, 40, 60);
    int const saved = omp_get_max_threads();
    std::vector<std::vector<Box*>> reference;
    for (int threads : {1, 3, 8}) {
        omp_set_num_threads(threads);
        Tree tree;
        tree.build(pointers(boxes), 2);
        auto const got = answers(tree, windows, boxes);
        if (reference.empty())
            reference = got;
        else
            EXPECT_EQ(got, reference) << threads << " OpenMP threads visit in another order";
    }
    omp_set_num_threads(saved);
}

TEST(WindowQuery, SubTreesOfManyKeysOrManyElementsMatchBruteForce)
{
    // Boxes in cell rows: with two rows, each row's endpoint sub-tree, which windows over the row ask, holds about
    // half the boxes. Enough distinct x keys make more nodes than 16-bit numbers can name, enough boxes more elements
    // than 16-bit places can. With many rows the sub-trees shrink level by level, and the workers, done with their
    // large ones, go on with scratch sized afresh.
    struct Case {
        int boxes;
        int keys;  // distinct x positions
        int rows;
        char const* what;
    };
    for (Case const c : {Case{64000, 64000, 2, "many keys"}, Case{140000, 64000, 2, "many keys and elements"},
                         Case{140000, 2000, 2, "many elements"}, Case{300000, 2000, 200, "many rows"}}) {
        std::mt19937 rng(31);
        auto const wideBox = [](int x0, int y0, int x1, int y1) {
            Box b;
            b.m_box2D.m_minCode = wideCode(x0, y0);
            b.m_box2D.m_maxCode = wideCode(x1, y1);
            return b;
        };
        std::uniform_int_distribution<int> row(0, c.rows - 1), width(1, 3);
        int const lo = -c.keys / 2, hi = lo + c.keys;
        std::vector<Box> boxes;
        for (int k = 0; k < c.boxes; ++k) {
            int const x = lo + k % c.keys, y = row(rng);
            boxes.push_back(wideBox(x, y, x + width(rng), y));
        }
        std::uniform_int_distribution<int> at(lo - 100, hi), span(0, c.keys * 2 / 3);
        std::vector<Box> windows;
        for (int k = 0; k < 60; ++k) {
            int const x = at(rng), y = k % 3 == 2 ? 0 : row(rng);
            windows.push_back(wideBox(x, y, std::min(x + span(rng), hi + 100), k % 3 == 2 ? c.rows - 1 : y));
        }
        WindowQuery::RootTree<WideTraits> tree;
        tree.build(pointers(boxes), 4);
        auto const got = answers<WideTraits>(tree, windows, boxes);
        std::size_t visits = 0;
        for (auto const& v : got) visits += v.size();
        EXPECT_GT(visits, static_cast<std::size_t>(3 * c.boxes)) << c.what;  // the windows reach far into them
    }
}

TEST(WindowQuery, ArenaFillsTheRestOfAnEarlierBlockBeforeMappingAnother)
{
    WindowQuery::Imple::Arena arena;
    std::size_t const mib = std::size_t(1) << 20;
    auto const first = arena.allocate<std::byte>(6 * mib);        // a block of 8 MiB, 2 left
    auto const second = arena.allocate<std::byte>(7 * mib);       // too large for that rest: a second block
    auto const third = arena.allocate<std::byte>(mib + mib / 2);  // fits the first block's rest only
    auto const fourth = arena.allocate<std::byte>(3 * mib / 4);   // beyond the first block's rest, in the second's
    EXPECT_EQ(third.data(), first.data() + first.size());
    EXPECT_EQ(fourth.data(), second.data() + second.size());
    EXPECT_EQ(arena.used(), 15 * mib + mib / 4);
    // Every span is writable over its whole length.
    for (auto const& s : {first, second, third, fourth}) std::fill(s.begin(), s.end(), std::byte{1});
    auto const odd = arena.allocate<std::uint32_t>(3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(odd.data()) % 16, 0u);
}

TEST(WindowQuery, EmptyTreeAndEdgeCases)
{
    Tree empty;
    empty.build({}, 4);
    EXPECT_EQ(empty.records().size(), 2u);
    Collect c;
    EXPECT_TRUE(empty.windowQuery(box(0, 0, 1019, 1019), c));
    EXPECT_TRUE(c.found.empty());

    std::vector<Box> boxes = {box(10, 5, 20, 5),      // within one cell row
                              box(0, 0, 1000, 1000),  // encloses the window
                              box(30, 30, 40, 40),    // shares column 40 with the window
                              box(200, 200, 300, 300)};
    Tree tree;
    tree.build(pointers(boxes), 0);
    c.found.clear();
    tree.windowQuery(box(15, 2, 16, 8), c);
    EXPECT_EQ(std::set<Box*>(c.found.begin(), c.found.end()), (std::set<Box*>{&boxes[0], &boxes[1]}));

    // The enclosing box comes from the cover queries alone.
    c.found.clear();
    c.m_bEndpointQueries = false;
    tree.windowQuery(box(500, 500, 501, 501), c);
    EXPECT_EQ(c.found, std::vector<Box*>{&boxes[1]});
    c.m_bEndpointQueries = true;

    c.found.clear();
    tree.windowQuery(box(40, 35, 50, 36), c);
    EXPECT_EQ(std::set<Box*>(c.found.begin(), c.found.end()), (std::set<Box*>{&boxes[1], &boxes[2]}));

    // A visitor that stops at once gets nothing more from either query.
    c.found.clear();
    c.limit = 1;
    EXPECT_FALSE(tree.windowQuery(box(0, 0, 1019, 1019), c));
    EXPECT_EQ(c.found.size(), 1u);
}

TEST(WindowQuery, BuildOnlyBuffersAreHandedBackOnceBuilt)
{
    std::mt19937 rng(5);
    std::vector<Box> boxes = randomBoxes(rng, 20000, 20);
    for (int threads : {0, 4}) {
        Tree tree;
        tree.build(pointers(boxes), threads);
        EXPECT_EQ(tree.buildBytesHeld(), 0u) << threads << " threads";
        EXPECT_GT(tree.memoryUsage(), boxes.size() * sizeof(Box*));
    }
}

TEST(WindowQuery, StampsVisitEveryElementOnceAcrossTheirWrap)
{
    // One traverser over more queries than its stamps count. The first box is visited at the first query and then
    // only as the stamps wrap, the third box first as they wrap: each is still visited, and once.
    std::vector<Box> boxes = {box(1, 1, 2, 2), box(500, 500, 501, 501), box(4, 4, 5, 5)};
    Tree tree;
    tree.build(pointers(boxes), 0);
    Collect c;
    for (int k = 0; k < 140000; ++k) {
        std::set<Box*> expected{&boxes[1]};
        Box window = box(499, 499, 502, 502);
        if (k == 0 || k == 131070) expected = {&boxes[0]}, window = box(0, 0, 2, 2);
        if (k == 65535) expected = {&boxes[0], &boxes[2]}, window = box(0, 0, 5, 5);
        c.found.clear();
        tree.windowQuery(window, c);
        ASSERT_EQ(c.found.size(), expected.size()) << "query " << k;
        ASSERT_EQ(std::set<Box*>(c.found.begin(), c.found.end()), expected) << "query " << k;
    }
}

namespace {

int g_starts = 0;

std::thread failEverySecondStart(std::function<void()> work)
{
    if (++g_starts % 2 == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(work));
}

}  // namespace

TEST(WindowQuery, FailedThreadStartFallsBackToTheCallingThread)
{
    std::mt19937 rng(5);
    std::vector<Box> boxes = randomBoxes(rng, 5000, 40);
    std::vector<Box> const windows = randomBoxes(rng, 100, 80);
    auto& starter = WindowQuery::Imple::ThreadManager::threadStarter();
    auto const saved = starter;
    starter = &failEverySecondStart;
    Tree tree;
    tree.build(pointers(boxes), 8);
    starter = saved;
    EXPECT_GT(g_starts, 1);
    answers(tree, windows, boxes);
}

TEST(WindowQuery, ThreadManagerGrantsAtMostItsCount)
{
    WindowQuery::Imple::ThreadManager m(2);
    auto a = m.request(), b = m.request(), c = m.request();
    EXPECT_TRUE(a && b);
    EXPECT_FALSE(c);
    a.reset();
    EXPECT_EQ(m.availableThreads(), 1);
    EXPECT_TRUE(m.request());
    EXPECT_EQ(m.availableThreads(), 1);
}

TEST(WindowQuery, ThreadTeamRunsEachGrantedMemberOnceAndPassesOnAnError)
{
    WindowQuery::Imple::ThreadManager m(2);
    std::mutex mutex;
    std::multiset<int> ran;
    m.runTeam(4, [&](int member) {
        std::lock_guard<std::mutex> lock(mutex);
        ran.insert(member);
    });
    // The calling thread and one new thread per granted request; the slots come back.
    EXPECT_EQ(ran, (std::multiset<int>{0, 1, 2}));
    EXPECT_EQ(m.availableThreads(), 2);
    EXPECT_THROW(m.runTeam(2,
                           [](int member) {
                               if (member == 2) throw std::runtime_error("member failed");
                           }),
                 std::runtime_error);
    EXPECT_EQ(m.availableThreads(), 2);
}

namespace {

std::atomic<int> g_startsMade{0};

// Starts a thread, then lingers, as a start behind page faults does: a member that began at once would begin long
// before the next start.
std::thread startAndLinger(std::function<void()> work)
{
    std::thread t(std::move(work));
    ++g_startsMade;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return t;
}

}  // namespace

TEST(WindowQuery, ThreadTeamMembersBeginOnceEveryStartIsMade)
{
    auto& starter = WindowQuery::Imple::ThreadManager::threadStarter();
    auto const saved = starter;
    starter = &startAndLinger;
    for (int attempt = 0; attempt < 2; ++attempt) {
        g_startsMade = 0;
        WindowQuery::Imple::ThreadManager m(3);
        std::mutex mutex;
        std::vector<int> seen;
        m.runTeam(3, [&](int) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(g_startsMade.load());
        });
        EXPECT_EQ(seen, std::vector<int>(4, 3)) << "a member began before the others were started";
    }
    starter = saved;
}

TEST(WindowQuery, BoxWithItsMaximumBelowItsMinimumDoesNotBreakTheBuild)
{
    std::mt19937 rng(11);
    std::vector<Box> boxes = randomBoxes(rng, 600, 30);  // enough to sort by counting
    boxes.push_back(box(1023, 2040, 100, 20));           // its minimum beyond every other maximum on both axes
    Tree tree;
    tree.build(pointers(boxes), 0);
    Collect c;
    for (Box const& w : randomBoxes(rng, 50, 100)) {
        c.found.clear();
        tree.windowQuery(w, c);
        std::set<Box*> const found(c.found.begin(), c.found.end());
        for (std::size_t k = 0; k + 1 < boxes.size(); ++k)
            if (overlapsOnBothAxes(boxes[k], w)) {
                EXPECT_TRUE(found.count(&boxes[k]));
            }
    }
}

#pragma once
// A two-level tree over the cell coordinates of coded 2D boxes: a first level on y whose nodes hold second-level
// trees on x. Built once (partly on worker threads), then queried read-only by any number of traversers.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <omp.h>

#include "kyfoundation/ParallelPolicy.h"
#include "kyhlr/LargePageAllocator.h"
#include "kyhlr/WindowQueryThreads.h"

namespace WindowQuery {

template <class Traits>
class Traverser {
public:
    using Slot = typename Traits::Element const*;

    virtual ~Traverser() = default;
    virtual void beginQuery(std::size_t elementCount, Slot elementBase)
    {
        m_elementBase = elementBase;
        m_stamps.resize(elementCount, 0u);
        // 16-bit stamps halve the array that every query reads at random; when they wrap, all are cleared once.
        if (++m_queryStamp == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), std::uint16_t(0));
            m_queryStamp = 1;
        }
    }
    virtual void endQuery() {}
    virtual void enterSubTree() {}
    virtual void leaveSubTree() {}
    virtual bool acceptsNode(int /*low*/, int /*high*/, int /*axis*/) { return true; }
    virtual bool visit(Slot element) = 0;

    // Visits an element once per query; false stops the query.
    bool report(Slot element) { return reportAt(static_cast<std::size_t>(element - m_elementBase)); }
    bool reportAt(std::size_t index) { return reportTo(*this, index); }
    // The same for a traverser of a known type: when that type is final, its visit is called directly.
    template <class T>
    static bool reportTo(T& t, std::size_t index)
    {
        Traverser& base = t;
        std::uint16_t& stamp = base.m_stamps[index];
        if (stamp == base.m_queryStamp) return true;
        stamp = base.m_queryStamp;
        return t.visit(base.m_elementBase + index);
    }

    bool m_bEndpointQueries = true;
    bool m_bCoveringQueries = true;

protected:
    std::uint16_t m_queryStamp = 0;
    Slot m_elementBase = nullptr;
    Imple::LargeVector<std::uint16_t> m_stamps;
};

namespace Imple {

// An element's position among the tree's elements, with the top bit set on the record of its maximum.
// Packed: six bytes instead of eight mean fewer new pages to touch.
template <class Traits>
struct __attribute__((packed)) EndpointRecord {
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    static constexpr std::uint32_t kMaxBit = 0x80000000u;
    std::int16_t key;
    std::uint32_t element;  // kNone for a sentinel
    bool isSentinel() const { return element == kNone; }
    bool isMax() const { return !isSentinel() && (element & kMaxBit); }
    std::uint32_t index() const { return element & ~kMaxBit; }
};

// An element's interval on one axis.
struct KeyInterval {
    std::int16_t min;
    std::int16_t max;
};

// An element's intervals on both axes, side by side: a sub-tree's build reads both of an element at once.
struct ElementKeys {
    KeyInterval x;
    KeyInterval y;
};

inline constexpr std::uint32_t kNoNode = ~std::uint32_t(0);
inline constexpr std::int16_t kLowSentinel = -32767;
inline constexpr std::int16_t kHighSentinel = 32767;

// Large buffers mapped straight from the system and unmapped when freed (or kept for the request's reuse): a freed
// heap block of that size would stay resident, and a worker gives its large scratch back once its jobs have become
// small.
void* mapScratch(std::size_t bytes);
void unmapScratch(void* p, std::size_t bytes);
inline constexpr std::size_t kMappedScratchBytes = std::size_t(1) << 20;

template <class T>
struct ScratchAllocator : LargePageAllocator<T> {
    using value_type = T;
    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < kMappedScratchBytes) return LargePageAllocator<T>::allocate(n);
        return static_cast<T*>(mapScratch(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n)
    {
        if (n * sizeof(T) < kMappedScratchBytes)
            LargePageAllocator<T>::deallocate(p, n);
        else
            unmapScratch(p, n * sizeof(T));
    }
    // Resizing leaves new entries unset: scratch is written before it is read.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;

// Buffers of one build step, reused from tree to tree by the worker that owns them, so that large ones are not
// mapped afresh for every tree.
struct BuildScratch {
    ScratchVector<std::uint32_t> breakpoints, count, cursor, rank, next, places;
    ScratchVector<KeyInterval> keys;
    // The tree's shape, nodes in pre-order: every node's high breakpoint position, and per position the first node
    // whose span starts there (then the node count). The nodes starting at a position follow one another, each the
    // left child of the one before, down to the leaf just before the next position's first node.
    ScratchVector<std::uint32_t> spanEnd, chainTop;
    // Every element's canonical nodes in element order; a tree of few nodes numbers them in half the room.
    ScratchVector<std::uint32_t> canonicalNodes;
    ScratchVector<std::uint16_t> shortCanonicalNodes;
    ScratchVector<std::uint8_t> canonicalCounts;
    // Per run of a delta-coded tree (each key's records, then each node's canonical entries): its last value.
    ScratchVector<std::uint32_t> lastOfRun;

    template <class Index>
    ScratchVector<Index>& canonicalNodesOf()
    {
        if constexpr (std::is_same_v<Index, std::uint16_t>)
            return shortCanonicalNodes;
        else
            return canonicalNodes;
    }

    // Room for a tree over up to n elements at once: a buffer that grows step by step maps fresh pages and unmaps
    // the old ones at every step, and each unmapping stops every thread of the process.
    void reserve(std::size_t n)
    {
        places.reserve(n);
        keys.reserve(n);
        canonicalCounts.reserve(n);
    }
};

// The memory of a build: records, nodes and canonical lists carved from large blocks and released with the tree.
// Blocks are mapped in huge pages, one fault mapping far more than a small page; within a request they may be
// blocks it freed, whose pages are already there (LargeBlockCache).
class Arena {
public:
    Arena() = default;
    Arena(Arena const&) = delete;
    Arena& operator=(Arena const&) = delete;
    ~Arena();

    template <class T>
    std::span<T> allocate(std::size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= kAlign);
        return {reinterpret_cast<T*>(allocateBytes(count * sizeof(T))), count};
    }
    std::byte* allocateBytes(std::size_t bytes);
    // Bytes handed out.
    std::size_t used() const { return m_used; }

private:
    static constexpr std::size_t kAlign = 16;
    // A block hands out its bytes from the front; a request that does not fit its rest goes to the first block
    // that has room, so that the rests of earlier blocks, resident up to the large page last touched, get used.
    struct Block {
        void* base;
        std::size_t size;
        std::byte* next;
        std::size_t left;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    std::size_t m_used = 0;
};

// The keys of a set of intervals, copied next to each other in the order of the elements: how many endpoints fall
// on each key, the distinct keys in order (the breakpoints, between the two sentinels), each key's breakpoint
// position, and each interval as a span of breakpoint positions.
struct KeyHistogram {
    int lo = 0;
    std::size_t breakpoints = 2;  // the sentinels

    // Copies the intervals of the elements, in their order: axis picks an element's interval from its keys.
    template <class Keys, class Axis>
    static void gather(ScratchVector<KeyInterval>& local, Keys const* keys, std::span<std::uint32_t const> elements,
                       Axis const& axis)
    {
        local.resize(elements.size());
        for (std::size_t k = 0; k < elements.size(); ++k) local[k] = axis(keys[elements[k]]);
    }

    // Counts the intervals gathered in scratch.keys.
    void count(BuildScratch& scratch)
    {
        ScratchVector<KeyInterval> const& local = scratch.keys;
        ScratchVector<std::uint32_t>& count = scratch.count;
        if (local.empty()) {
            count.clear();
            return;
        }
        // Both keys: a malformed box may have its maximum below its minimum.
        int l = local.front().min, h = l;
        KeyInterval const* const keys = local.data();
        std::size_t const n = local.size();
#pragma omp simd reduction(min : l) reduction(max : h)
        for (std::size_t k = 0; k < n; ++k) {
            int const a = keys[k].min, b = keys[k].max;
            l = std::min(l, std::min(a, b));
            h = std::max(h, std::max(a, b));
        }
        lo = l;
        count.assign(static_cast<std::size_t>(h - l) + 1, 0u);
        for (KeyInterval const key : local) {
            ++count[at(key.min)];
            ++count[at(key.max)];
        }
        ScratchVector<std::uint32_t>& rank = scratch.rank;
        rank.resize(count.size());
        // A key without endpoints gets the next one's rank, which nothing reads: no branch to mispredict.
        std::uint32_t q = 1;
        for (std::size_t k = 0; k < count.size(); ++k) {
            rank[k] = q;
            q += count[k] != 0;
        }
        breakpoints = q + 1;
    }
    std::size_t at(int key) const
    {
        return static_cast<std::size_t>(key - lo);
    }

    // Finds every element's canonical nodes, in element order, once for the counting and the laying out that
    // follow: the largest nodes within its span, found upwards from the leaf at each end of the span covered so far
    // (spans are mostly short, so this climbs a few steps where a descent from the root would take a whole path).
    template <class Index>
    void findCanonical(BuildScratch& scratch) const
    {
        layOutShape(scratch);
        ScratchVector<Index>& nodes = scratch.canonicalNodesOf<Index>();
        nodes.clear();
        nodes.reserve(2 * scratch.keys.size());  // one buffer, not one per step of growth
        scratch.canonicalCounts.resize(scratch.keys.size());
        findCanonical(scratch, 0, scratch.keys.size(), nodes);
    }

    // The shape depends on the number of breakpoints alone: one laid out for as many is reused.
    void layOutShape(BuildScratch& scratch) const
    {
        if (scratch.chainTop.size() == breakpoints) return;
        std::uint32_t const nodes = static_cast<std::uint32_t>(2 * (breakpoints - 1) - 1);
        scratch.spanEnd.resize(nodes);
        scratch.chainTop.resize(breakpoints);
        layOut(scratch, static_cast<std::uint32_t>(breakpoints - 1));
        scratch.chainTop.back() = nodes;
    }

    // The canonical nodes of the elements from..to, appended to nodes, and their counts; the shape is laid out and
    // the intervals gathered in scratch.keys are counted.
    template <class Index>
    void findCanonical(BuildScratch& scratch, std::size_t from, std::size_t to, ScratchVector<Index>& nodes) const
    {
        std::uint32_t const* const spanEnd = scratch.spanEnd.data();
        std::uint32_t const* const chainTop = scratch.chainTop.data();
        auto const& rank = scratch.rank;
        auto const& local = scratch.keys;
        // An element has at most two canonical nodes per level: room for that many is kept ahead of the writing.
        std::size_t const most = 2 * static_cast<std::size_t>(std::bit_width(scratch.chainTop.size() - 1) + 1);
        std::uint8_t* const counts = scratch.canonicalCounts.data();
        std::size_t used = nodes.size();
        // Room is made for a few elements at a time.
        constexpr std::size_t kBlock = 64;
        for (std::size_t k = from; k < to;) {
            std::size_t const blockEnd = std::min(to, k + kBlock), room = used + (blockEnd - k) * most;
            if (nodes.size() < room) nodes.resize(std::max({2 * nodes.size(), room, nodes.capacity()}));
            Index* end = nodes.data() + used;
            for (; k < blockEnd; ++k) {
                Index* const out = end;
                // The interval as a span of breakpoint positions.
                std::uint32_t const a = rank[at(local[k].min)], b = rank[at(local[k].max)];
                // A span with its end before its start (a malformed box) covers no node. The largest node within
                // the span that starts at p is the highest of the nodes starting at p that ends by b: found upwards
                // from the leaf, as spans are mostly short.
                for (std::uint32_t p = a; p < b;) {
                    std::uint32_t const top = chainTop[p];
                    std::uint32_t n = chainTop[p + 1] - 1;
                    while (n > top && spanEnd[n - 1] <= b) --n;
                    *end++ = static_cast<Index>(n);
                    p = spanEnd[n];
                }
                counts[k] = static_cast<std::uint8_t>(end - out);
            }
            used = static_cast<std::size_t>(end - nodes.data());
        }
        nodes.resize(used);
    }

    // Counts each node's canonical elements into next, then turns the counts into the starts of their stretches.
    template <class Index>
    static std::uint32_t countCanonical(BuildScratch& scratch, std::size_t nodeCount)
    {
        ScratchVector<std::uint32_t>& next = scratch.next;
        next.assign(nodeCount, 0u);
        for (Index n : scratch.canonicalNodesOf<Index>()) ++next[n];
        return countsToStarts(next);
    }

    // Turns counts into the starts of their stretches, one after the other; returns the end of the last.
    static std::uint32_t countsToStarts(ScratchVector<std::uint32_t>& counts)
    {
        std::uint32_t total = 0;
        for (std::uint32_t& c : counts) {
            std::uint32_t const count = c;
            c = total;
            total += count;
        }
        return total;
    }

    // Lays out the canonical lists, each node's stretch in element order, entry(k) standing for the element at k;
    // next holds the stretches' starts.
    template <class Index, class Entry, class EntryOf>
    static void layOutCanonical(BuildScratch& scratch, std::size_t elementCount, EntryOf const& entry, Entry* canonical)
    {
        ScratchVector<std::uint32_t>& next = scratch.next;
        Index const* n = scratch.canonicalNodesOf<Index>().data();
        for (std::size_t k = 0; k < elementCount; ++k)
            for (std::uint8_t c = scratch.canonicalCounts[k]; c; --c) canonical[next[*n++]++] = entry(k);
    }

private:
    // Nodes in pre-order, each splitting its span at its middle: down the left children, each starting where its
    // parent does, with the right children (each the first node starting at its low position) left for later.
    static void layOut(BuildScratch& scratch, std::uint32_t leaves)
    {
        std::uint32_t* const spanEnd = scratch.spanEnd.data();
        std::uint32_t* const chainTop = scratch.chainTop.data();
        struct Span {
            std::uint32_t i, j;
        };
        Span waiting[40];  // one per level at most
        int count = 0;
        waiting[count++] = {0, leaves};
        std::uint32_t at = 0;
        while (count) {
            auto [i, j] = waiting[--count];
            chainTop[i] = at;
            for (;;) {
                spanEnd[at++] = j;
                if (j - i == 1) break;
                std::uint32_t const m = i + (j - i) / 2;
                waiting[count++] = {m, j};
                j = m;
            }
        }
    }
};

template <class Traits, int axis>
class SubTree;

// The tree of one axis.
template <class Traits, int axis>
class TreeBase {
public:
    TreeBase() = default;
    TreeBase(TreeBase const&) = delete;
    TreeBase& operator=(TreeBase const&) = delete;
    virtual ~TreeBase() = default;

    // Elements whose interval on this axis has an endpoint in the window.
    virtual bool pointEndpointQuery(std::uint32_t code, Traverser<Traits>& t) const
    {
        return windowEndpointQuery(code, code, t);
    }
    virtual bool windowEndpointQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const = 0;
    // Elements whose interval on this axis covers the window's centre.
    virtual bool pointCoverQuery(std::uint32_t code, Traverser<Traits>& t) const
    {
        return windowCoverQuery(code, code, t);
    }
    virtual bool windowCoverQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const = 0;

protected:
    static int centreKey(std::uint32_t minCode, std::uint32_t maxCode)
    {
        int const sum = Traits::key(minCode, axis) + Traits::key(maxCode, axis);
        return sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
    }
};

// A level's queries for any traverser, answered by the level's typed queries (Level::endpointQueryAs and
// coverQueryAs), which a caller that knows the traverser's type calls directly.
template <class Traits, int axis, class Level>
class TypedQueries : public TreeBase<Traits, axis> {
public:
    bool windowEndpointQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const override
    {
        return static_cast<Level const&>(*this).endpointQueryAs(minCode, maxCode, t);
    }
    bool windowCoverQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const override
    {
        return static_cast<Level const&>(*this).coverQueryAs(minCode, maxCode, t);
    }
};

template <class Traits, int axis>
class Tree;

// A first-level node spans the endpoint records from its low breakpoint up to its high one; its canonical elements
// (those whose interval covers the node's span) are a stretch of the tree's canonical list. Nodes lie in pre-order,
// so an inner node's left child follows it and its stretch ends where the next node's begins.
template <class Traits>
struct FirstLevelNode {
    std::uint32_t right = kNoNode;  // none for a leaf
    std::uint32_t canonicalBegin = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // The keys at the low and high breakpoints and of the last record before the high one.
    std::int16_t lowKey = 0;
    std::int16_t highKey = 0;
    std::int16_t lastKey = 0;
    SubTree<Traits, 0>* endpointSubTree = nullptr;
    SubTree<Traits, 0>* coveringSubTree = nullptr;
};

// The first level, on y: endpoint records sorted by key, nodes over the breakpoints, canonical lists.
template <class Traits>
class Tree<Traits, 1> : public TypedQueries<Traits, 1, Tree<Traits, 1>> {
public:
    using Record = EndpointRecord<Traits>;
    using NodeT = FirstLevelNode<Traits>;

    // The queries for a traverser of a known type, T derived from Traverser<Traits>.
    template <class T>
    bool endpointQueryAs(std::uint32_t minCode, std::uint32_t maxCode, T& t) const
    {
        if (m_nodes.empty()) return true;
        return endpointQuery(m_nodes[0], Traits::key(minCode, 1), Traits::key(maxCode, 1), minCode, maxCode, t);
    }
    template <class T>
    bool coverQueryAs(std::uint32_t minCode, std::uint32_t maxCode, T& t) const
    {
        if (m_nodes.empty()) return true;
        return coverQuery(m_nodes[0], this->centreKey(minCode, maxCode), minCode, maxCode, t);
    }

    std::span<NodeT const> nodes() const { return m_nodes; }
    std::span<Record const> records() const { return m_records; }
    std::span<std::uint32_t const> canonical() const { return m_canonical; }

protected:
    // Builds over the elements at the given positions; keys holds every element's interval on y.
    void buildLevel(ElementKeys const* keys, std::span<std::uint32_t const> elements, Arena& arena,
                    BuildScratch& scratch)
    {
        KeyHistogram histogram;
        KeyHistogram::gather(scratch.keys, keys, elements, [](ElementKeys const& e) { return e.y; });
        histogram.count(scratch);
        sortRecords(elements, histogram, arena, scratch);
        ScratchVector<std::uint32_t>& breakpoints = scratch.breakpoints;
        breakpoints.clear();
        for (std::uint32_t k = 0; k < m_records.size(); ++k)
            if (breakpoints.empty() || m_records[k].key != m_records[breakpoints.back()].key) breakpoints.push_back(k);
        // A tree over b breakpoints has b - 1 leaves; every node's place follows from its span.
        m_nodes = arena.allocate<NodeT>(2 * (breakpoints.size() - 1) - 1);
        std::uninitialized_fill(m_nodes.begin(), m_nodes.end(), NodeT());
        buildNode(0, breakpoints, 0, breakpoints.size() - 1);
        insertCanonical(elements, histogram, arena, scratch);
    }

    std::uint32_t canonicalEnd(NodeT const& node) const
    {
        std::size_t const next = static_cast<std::size_t>(&node - m_nodes.data()) + 1;
        return next < m_nodes.size() ? m_nodes[next].canonicalBegin : static_cast<std::uint32_t>(m_canonical.size());
    }

    std::span<NodeT> m_nodes;

private:
    void buildNode(std::size_t at, ScratchVector<std::uint32_t> const& bp, std::size_t i, std::size_t j)
    {
        NodeT& node = m_nodes[at];
        node.lowKey = m_records[bp[i]].key;
        node.highKey = m_records[bp[j]].key;
        node.low = bp[i];
        node.high = bp[j];
        node.lastKey = m_records[bp[j] - 1].key;
        if (j - i == 1) return;
        std::size_t const m = i + (j - i) / 2;
        std::size_t const left = at + 1, right = left + 2 * (m - i) - 1;
        node.right = static_cast<std::uint32_t>(right);
        buildNode(left, bp, i, m);
        buildNode(right, bp, m, j);
    }

    // Two records per element, its minimum's first, and the two sentinels, ordered by key with equal keys in
    // element order: a counting sort.
    // The elements are shared out in consecutive parts, each counting its keys and then writing its records from
    // where the parts before it end on each key, so that equal keys stay in element order.
    void sortRecords(std::span<std::uint32_t const> elements, KeyHistogram const& h, Arena& arena,
                     BuildScratch& scratch)
    {
        m_records = arena.allocate<Record>(2 * elements.size() + 2);
        m_records.front() = {kLowSentinel, Record::kNone};
        m_records.back() = {kHighSentinel, Record::kNone};
        std::size_t const n = elements.size(), keys = scratch.count.size();
        int const parts = n > 65536 ? std::max(omp_get_max_threads(), 1) : 1;
        auto const range = [&](int p) {
            return std::pair{n * static_cast<std::size_t>(p) / static_cast<std::size_t>(parts),
                             n * static_cast<std::size_t>(p + 1) / static_cast<std::size_t>(parts)};
        };
        ScratchVector<KeyInterval> const& local = scratch.keys;
        ScratchVector<std::uint32_t>& cursor = scratch.cursor;  // per part and key
        if (parts == 1) {
            cursor.assign(scratch.count.begin(), scratch.count.end());
        } else {
            cursor.assign(static_cast<std::size_t>(parts) * keys, 0u);
#pragma omp parallel for schedule(static) num_threads(parts) if (Ky::Parallel::Worth(n, 65537))
            for (int p = 0; p < parts; ++p) {
                auto const [from, to] = range(p);
                std::uint32_t* const count = cursor.data() + static_cast<std::size_t>(p) * keys;
                for (std::size_t k = from; k < to; ++k) {
                    ++count[h.at(local[k].min)];
                    ++count[h.at(local[k].max)];
                }
            }
        }
        std::uint32_t at = 1;  // after the low sentinel
        for (std::size_t key = 0; key < keys; ++key)
            for (std::size_t p = 0; p < static_cast<std::size_t>(parts); ++p) {
                std::uint32_t& c = cursor[p * keys + key];
                std::uint32_t const count = c;
                c = at;
                at += count;
            }
#pragma omp parallel for schedule(static) num_threads(parts) if (parts > 1 && Ky::Parallel::Worth(n, 65537))
        for (int p = 0; p < parts; ++p) {
            auto const [from, to] = range(p);
            std::uint32_t* const next = cursor.data() + static_cast<std::size_t>(p) * keys;
            for (std::size_t k = from; k < to; ++k) {
                std::uint32_t const e = elements[k];
                m_records[next[h.at(local[k].min)]++] = {local[k].min, e};
                m_records[next[h.at(local[k].max)]++] = {local[k].max, e | Record::kMaxBit};
            }
        }
    }

    // Two descents per element: the first counts each node's canonical elements, the second lays them out, each
    // node's stretch in element order.
    // The elements are shared out in consecutive parts, each finding its elements' nodes and counting them per
    // node; a node's stretch then holds the parts one after the other, so it stays in element order.
    void insertCanonical(std::span<std::uint32_t const> elements, KeyHistogram const& h, Arena& arena,
                         BuildScratch& scratch)
    {
        h.layOutShape(scratch);
        std::size_t const n = elements.size(), nodes = m_nodes.size();
        int const parts = n > 65536 ? std::max(omp_get_max_threads(), 1) : 1;
        scratch.canonicalCounts.resize(n);
        std::vector<ScratchVector<std::uint32_t>> found(static_cast<std::size_t>(parts));
        LargeVector<std::uint32_t> at(static_cast<std::size_t>(parts) * nodes, 0u);  // per part and node
        auto const range = [&](int p) {
            return std::pair{n * static_cast<std::size_t>(p) / static_cast<std::size_t>(parts),
                             n * static_cast<std::size_t>(p + 1) / static_cast<std::size_t>(parts)};
        };
#pragma omp parallel for schedule(static) num_threads(parts) if (parts > 1 && Ky::Parallel::Worth(n, 65537))
        for (int p = 0; p < parts; ++p) {
            auto const [from, to] = range(p);
            ScratchVector<std::uint32_t>& list = found[static_cast<std::size_t>(p)];
            list.reserve(2 * (to - from));  // growing would unmap old buffers while the other parts run
            h.findCanonical(scratch, from, to, list);
            std::uint32_t* const count = at.data() + static_cast<std::size_t>(p) * nodes;
            for (std::uint32_t node : list) ++count[node];
        }
        std::uint32_t total = 0;
        for (std::size_t node = 0; node < nodes; ++node) {
            m_nodes[node].canonicalBegin = total;
            for (std::size_t p = 0; p < static_cast<std::size_t>(parts); ++p) {
                std::uint32_t const c = at[p * nodes + node];
                at[p * nodes + node] = total;
                total += c;
            }
        }
        m_canonical = arena.allocate<std::uint32_t>(total);
        std::uint32_t* const canonical = m_canonical.data();
#pragma omp parallel for schedule(static) num_threads(parts) if (parts > 1 && Ky::Parallel::Worth(n, 65537))
        for (int p = 0; p < parts; ++p) {
            auto const [from, to] = range(p);
            std::uint32_t* const next = at.data() + static_cast<std::size_t>(p) * nodes;
            std::uint32_t const* node = found[static_cast<std::size_t>(p)].data();
            for (std::size_t k = from; k < to; ++k)
                for (std::uint8_t c = scratch.canonicalCounts[k]; c; --c) canonical[next[*node++]++] = elements[k];
        }
    }

    // A node's elements are handed on to its sub-tree on x.
    template <class T>
    static bool askSubTree(SubTree<Traits, 0> const* sub, std::uint32_t minCode, std::uint32_t maxCode, T& t)
    {
        if (!sub) return true;
        t.enterSubTree();
        bool const go = sub->queryAs(minCode, maxCode, t.m_bCoveringQueries, t.m_bEndpointQueries, t);
        t.leaveSubTree();
        return go;
    }

    template <class T>
    bool coverQuery(NodeT const& node, int centre, std::uint32_t minCode, std::uint32_t maxCode, T& t) const
    {
        if (!t.acceptsNode(node.lowKey, node.highKey, 1)) return true;
        if (!askSubTree(node.coveringSubTree, minCode, maxCode, t)) return false;
        if (node.right != kNoNode) {
            NodeT const& left = *(&node + 1);
            if (centre <= left.highKey && !coverQuery(left, centre, minCode, maxCode, t)) return false;
            NodeT const& right = m_nodes[node.right];
            if (centre >= right.lowKey && !coverQuery(right, centre, minCode, maxCode, t)) return false;
        }
        return true;
    }

    template <class T>
    bool endpointQuery(NodeT const& node, int wmin, int wmax, std::uint32_t minCode, std::uint32_t maxCode, T& t) const
    {
        int const lo = node.lowKey, last = node.lastKey;
        if (!t.acceptsNode(lo, last, 1)) return true;
        if (wmin <= lo && wmax >= last) return askSubTree(node.endpointSubTree, minCode, maxCode, t);
        if (node.right != kNoNode) {
            NodeT const& left = *(&node + 1);
            if (wmin <= left.lastKey && !endpointQuery(left, wmin, wmax, minCode, maxCode, t)) return false;
            NodeT const& right = m_nodes[node.right];
            if (wmax >= right.lowKey && !endpointQuery(right, wmin, wmax, minCode, maxCode, t)) return false;
        }
        return true;
    }

    std::span<Record> m_records;
    std::span<std::uint32_t> m_canonical;
};

// Node numbers and places up to this count fit 16 bits.
inline constexpr std::size_t kShortLimit = std::size_t(1) << 16;

// Runs of ascending 32-bit values in 16-bit words: each value is its step from the run's previous one, or, at the
// run's start and for steps of kEscape or more, kEscape followed by the value's low and high halves. A run is read
// from its start without knowing where it ends, so a stretch of several runs is read straight through.
struct DeltaRuns {
    static constexpr std::uint16_t kEscape = 0xFFFF;
    static constexpr std::uint32_t kNoValue = ~std::uint32_t(0);
    // Appends to runs: counting their words only, or writing them.
    template <bool writing>
    struct Appender {
        std::uint32_t* last;  // per run, its previous value or kNoValue
        std::uint32_t* at;    // per run, its words so far while counting, else where its next word goes
        std::uint16_t* out;   // while writing

        void append(std::size_t run, std::uint32_t v)
        {
            std::uint32_t const previous = last[run];
            last[run] = v;
            std::uint32_t& a = at[run];
            // A value below the previous one steps by nearly 2^32: it is written whole.
            if (previous != kNoValue && v - previous < kEscape) {
                if constexpr (writing) out[a] = static_cast<std::uint16_t>(v - previous);
                a += 1;
                return;
            }
            if constexpr (writing) {
                out[a] = kEscape;
                out[a + 1] = static_cast<std::uint16_t>(v);
                out[a + 2] = static_cast<std::uint16_t>(v >> 16);
            }
            a += 3;
        }
    };

    // Calls f(value) for the values of the words from begin to end; false from f stops.
    template <class F>
    static bool each(std::uint16_t const* words, std::uint32_t begin, std::uint32_t end, F const& f)
    {
        std::uint32_t v = 0;
        for (std::uint32_t k = begin; k < end;) {
            std::uint16_t const w = words[k];
            if (w == kEscape) {
                v = std::uint32_t(words[k + 1]) | std::uint32_t(words[k + 2]) << 16;
                k += 3;
            } else {
                v += w;
                k += 1;
            }
            if (!f(v)) return false;
        }
        return true;
    }
};

// A second-level tree, on x, in one block: where each key's records start, the nodes' canonical stretches, the
// breakpoint keys and the entries of the records (by key, equal keys in the order of the tree's elements) and of
// the canonical lists. Nodes are implicit: a node's span and children follow from its place in pre-order. An entry
// is an element's place in a list of element positions that outlives the tree: 16 bits when there are at most
// 65,536 places, else in 16-bit delta runs.
template <class Traits>
class Tree<Traits, 0> : public TypedQueries<Traits, 0, Tree<Traits, 0>> {
public:
    // Where entries find their elements: a list of element positions that outlives the tree (the stretch of the
    // first level's canonical list, or the node's records, that the tree was gathered from), read as 32-bit words at
    // base + place * stride with mask applied, and each element's place in it (none: the element's own position in
    // the tree's order).
    struct Places {
        std::byte const* base = nullptr;
        std::uint32_t stride = sizeof(std::uint32_t);
        std::uint32_t mask = ~std::uint32_t(0);
        std::uint32_t const* of = nullptr;
        std::size_t count = 0;  // the places there are
    };

    // Builds over the elements whose intervals on x scratch.keys holds, in that order, found through places.
    void build(Arena& arena, BuildScratch& scratch, Places const& places)
    {
        KeyHistogram h;
        h.count(scratch);
        bool const shortNodes = 2 * (h.breakpoints - 1) - 1 <= kShortLimit;
        std::size_t const n = scratch.keys.size();
        if (places.count > kShortLimit) {
            if (shortNodes)
                buildDeltas<std::uint16_t>(n, h, arena, scratch, places);
            else
                buildDeltas<std::uint32_t>(n, h, arena, scratch, places);
        } else {
            if (shortNodes)
                buildShort<std::uint16_t>(n, h, arena, scratch, places);
            else
                buildShort<std::uint32_t>(n, h, arena, scratch, places);
        }
    }

private:
    // The build with 16-bit places, with node numbers of the width Index in its scratch lists.
    template <class Index>
    void buildShort(std::size_t n, KeyHistogram const& h, Arena& arena, BuildScratch& scratch, Places const& places)
    {
        using Entry = std::uint16_t;
        std::size_t const b = h.breakpoints, nodes = 2 * (b - 1) - 1, records = 2 * n;
        h.findCanonical<Index>(scratch);
        std::uint32_t const total = KeyHistogram::countCanonical<Index>(scratch, nodes);
        // Record starts per breakpoint and canonical starts per node, each with its end; 16-bit where they fit.
        bool const shortOffsets = records <= 0xFFFF && total <= 0xFFFF;
        std::size_t const offsets = (b + 1) + (nodes + 1);
        std::size_t const offsetWords = shortOffsets ? (offsets + 1) / 2 : offsets, keyWords = (b + 1) / 2;
        std::span<std::byte> const block = arena.allocate<std::byte>((offsetWords + keyWords) * sizeof(std::uint32_t) +
                                                                     (records + total) * sizeof(Entry));
        std::uint32_t* const offsetArea = reinterpret_cast<std::uint32_t*>(block.data());
        std::int16_t* const bpKeys = reinterpret_cast<std::int16_t*>(offsetArea + offsetWords);
        Entry* const rec = reinterpret_cast<Entry*>(offsetArea + offsetWords + keyWords);
        Entry* const canonical = rec + records;
        auto const setOffset = [shortOffsets, offsetArea](std::size_t i, std::uint32_t v) {
            if (shortOffsets)
                reinterpret_cast<std::uint16_t*>(offsetArea)[i] = static_cast<std::uint16_t>(v);
            else
                offsetArea[i] = v;
        };
        auto const first = [&setOffset](std::size_t q, std::uint32_t v) { setOffset(q, v); };
        auto const canonicalBegin = [&setOffset, b](std::size_t node, std::uint32_t v) { setOffset(b + 1 + node, v); };
        m_placeBase = places.base;
        m_placeStride = places.stride;
        m_placeMask = places.mask;
        m_recordEntries = reinterpret_cast<std::byte const*>(rec);
        m_canonicalEntries = reinterpret_cast<std::byte const*>(canonical);
        m_deltaEntries = false;
        m_offsets = offsetArea;
        m_shortOffsets = shortOffsets;
        m_breakpointKeys = bpKeys;
        m_breakpoints = static_cast<std::uint32_t>(b);
        m_recordCount = static_cast<std::uint32_t>(records);
        m_canonicalCount = total;

        // Each key's records start where the previous key's end.
        ScratchVector<std::uint32_t>& cursor = scratch.cursor;
        ScratchVector<std::uint32_t> const& count = scratch.count;
        cursor.resize(count.size());
        std::uint32_t at = 0;
        for (std::size_t k = 0; k < count.size(); ++k) cursor[k] = at, at += count[k];
        writeBreakpoints(h, scratch, bpKeys, first, at);
        for (std::size_t node = 0; node < nodes; ++node) canonicalBegin(node, scratch.next[node]);
        canonicalBegin(nodes, total);
        // The entries, entry(k) standing for the element at k.
        auto const fill = [&](auto const& entry) {
            ScratchVector<KeyInterval> const& keys = scratch.keys;
            for (std::size_t k = 0; k < n; ++k) {
                rec[cursor[h.at(keys[k].min)]++] = static_cast<Entry>(entry(k));
                rec[cursor[h.at(keys[k].max)]++] = static_cast<Entry>(entry(k));
            }
            KeyHistogram::layOutCanonical<Index>(
                scratch, n, [&entry](std::size_t k) { return static_cast<Entry>(entry(k)); }, canonical);
        };
        if (places.of)
            fill([of = places.of](std::size_t k) { return of[k]; });
        else
            fill([](std::size_t k) { return static_cast<std::uint32_t>(k); });
    }

    // The breakpoint keys and each one's record start, from each key's start in scratch.cursor; the sentinels hold
    // no records, and end is where the last key's records end.
    template <class First>
    static void writeBreakpoints(KeyHistogram const& h, BuildScratch const& scratch, std::int16_t* bpKeys,
                                 First const& first, std::uint32_t end)
    {
        ScratchVector<std::uint32_t> const& count = scratch.count;
        std::size_t const b = h.breakpoints;
        bpKeys[0] = kLowSentinel;
        first(0, 0);
        for (std::size_t k = 0; k < count.size(); ++k) {
            if (!count[k]) continue;
            std::uint32_t const q = scratch.rank[k];
            bpKeys[q] = static_cast<std::int16_t>(h.lo + static_cast<int>(k));
            first(q, scratch.cursor[k]);
        }
        bpKeys[b - 1] = kHighSentinel;
        first(b - 1, end);
        first(b, end);
    }

    // A tree with more places than 16 bits can name keeps its entries as places in delta runs: each key's records
    // and each node's canonical stretch are one run, ascending as the places follow the tree's element order.
    // Counted first, then written.
    template <class Index>
    void buildDeltas(std::size_t n, KeyHistogram const& h, Arena& arena, BuildScratch& scratch, Places const& places)
    {
        std::size_t const b = h.breakpoints, nodes = 2 * (b - 1) - 1, keys = scratch.count.size();
        h.findCanonical<Index>(scratch);
        // The runs' words are counted below: only the number of canonical entries is needed here.
        std::uint32_t const total = static_cast<std::uint32_t>(scratch.canonicalNodesOf<Index>().size());
        ScratchVector<std::uint32_t>& cursor = scratch.cursor;  // per key's run
        ScratchVector<std::uint32_t>& next = scratch.next;      // per node's run
        ScratchVector<KeyInterval> const& local = scratch.keys;
        auto const placeOf = [of = places.of](std::size_t k) { return of ? of[k] : static_cast<std::uint32_t>(k); };
        auto const encode = [&](auto writing, std::uint16_t* recordWords, std::uint16_t* canonicalWords) {
            using Appender = DeltaRuns::Appender<decltype(writing)::value>;
            scratch.lastOfRun.assign(keys + nodes, DeltaRuns::kNoValue);
            Appender records{scratch.lastOfRun.data(), cursor.data(), recordWords};
            Appender canonical{scratch.lastOfRun.data() + keys, next.data(), canonicalWords};
            Index const* node = scratch.canonicalNodesOf<Index>().data();
            for (std::size_t k = 0; k < n; ++k) {
                std::uint32_t const v = placeOf(k);
                records.append(h.at(local[k].min), v);
                records.append(h.at(local[k].max), v);
                for (std::uint8_t c = scratch.canonicalCounts[k]; c; --c) canonical.append(*node++, v);
            }
        };
        // The words of each run, then each run's first word.
        cursor.assign(keys, 0u);
        next.assign(nodes, 0u);
        encode(std::false_type(), nullptr, nullptr);
        std::uint32_t const recordWords = KeyHistogram::countsToStarts(cursor),
                            canonicalWords = KeyHistogram::countsToStarts(next);
        std::size_t const offsets = (b + 1) + (nodes + 1), keyWords = (b + 1) / 2;
        std::span<std::byte> const block =
            arena.allocate<std::byte>((offsets + keyWords) * sizeof(std::uint32_t) +
                                      (std::size_t(recordWords) + canonicalWords) * sizeof(std::uint16_t));
        std::uint32_t* const offsetArea = reinterpret_cast<std::uint32_t*>(block.data());
        std::int16_t* const bpKeys = reinterpret_cast<std::int16_t*>(offsetArea + offsets);
        std::uint16_t* const words = reinterpret_cast<std::uint16_t*>(offsetArea + offsets + keyWords);
        writeBreakpoints(
            h, scratch, bpKeys, [offsetArea](std::size_t q, std::uint32_t v) { offsetArea[q] = v; }, recordWords);
        for (std::size_t node = 0; node < nodes; ++node) offsetArea[b + 1 + node] = next[node];
        offsetArea[b + 1 + nodes] = canonicalWords;
        encode(std::true_type(), words, words + recordWords);

        m_placeBase = places.base;
        m_placeStride = places.stride;
        m_placeMask = places.mask;
        m_recordEntries = reinterpret_cast<std::byte const*>(words);
        m_canonicalEntries = reinterpret_cast<std::byte const*>(words + recordWords);
        m_deltaEntries = true;
        m_offsets = offsetArea;
        m_shortOffsets = false;
        m_breakpointKeys = bpKeys;
        m_breakpoints = static_cast<std::uint32_t>(b);
        m_recordCount = static_cast<std::uint32_t>(2 * n);
        m_canonicalCount = total;
    }

public:
    // The queries for a traverser of a known type; the endpoint query is a binary search over the records.
    template <class T>
    bool endpointQueryAs(std::uint32_t minCode, std::uint32_t maxCode, T& t) const
    {
        return queryAs(minCode, maxCode, false, true, t);
    }
    template <class T>
    bool coverQueryAs(std::uint32_t minCode, std::uint32_t maxCode, T& t) const
    {
        return queryAs(minCode, maxCode, true, false, t);
    }

    // The covering elements, then the endpoint elements, as a first-level node asks its sub-tree. The centre's and
    // the window's breakpoint positions are found once: a short scan from the window's low end finds the others,
    // as windows are mostly narrow, and the cover descent then compares positions instead of loading keys.
    template <class T>
    bool queryAs(std::uint32_t minCode, std::uint32_t maxCode, bool covering, bool endpoints, T& t) const
    {
        if (!m_breakpoints) return true;
        int const wmin = Traits::key(minCode, 0), wmax = Traits::key(maxCode, 0);
        int const centre = this->centreKey(minCode, maxCode);
        std::uint32_t const from = lowerBound(0, wmin);
        return withLayout([&](auto const* recordBegin, auto const* canonicalBegin, auto const& read) {
            if (covering) {
                // Breakpoint keys are distinct: the centre's upper bound is at most one past its lower bound.
                std::uint32_t const below = centre >= wmin ? lowerBound(from, centre) : lowerBound(0, centre);
                std::uint32_t const upTo = below + (below < m_breakpoints && m_breakpointKeys[below] == centre);
                if (!coverQuery(canonicalBegin, read, below, upTo, t)) return false;
            }
            if (!endpoints) return true;
            // The records from the window's low key up to its high one (none when the window is upside down).
            std::uint32_t const to = lowerBound(from, wmax + 1);
            return report(read, m_recordEntries, recordBegin[from], recordBegin[to], t);
        });
    }

    // Endpoint records with the two sentinels, as a sorted record list holds them.
    std::size_t recordCount() const { return m_recordCount + 2; }
    std::size_t canonicalCount() const { return m_canonicalCount; }

protected:
    // The first breakpoint position at or after start whose key is at least k: a few steps of scan, then a binary
    // search without branches over the rest.
    std::uint32_t lowerBound(std::uint32_t start, int k) const
    {
        std::int16_t const* const keys = m_breakpointKeys;
        std::uint32_t const scanned = std::min(start + 8, m_breakpoints);
        for (std::uint32_t i = start; i < scanned; ++i)
            if (keys[i] >= k) return i;
        std::uint32_t n = m_breakpoints - scanned;
        if (!n) return m_breakpoints;
        std::int16_t const* base = keys + scanned;
        while (n > 1) {
            std::uint32_t const half = n / 2;
            base = base[half - 1] < k ? base + half : base;
            n -= half;
        }
        return static_cast<std::uint32_t>(base - keys) + (*base < k);
    }

private:
    // Reads the element position of entry k through its 16-bit place.
    struct PlaceReader {
        std::byte const* base;
        std::size_t stride;
        std::uint32_t mask;
        std::uint32_t operator()(std::byte const* entries, std::uint32_t k) const
        {
            std::uint16_t place;
            std::memcpy(&place, entries + std::size_t(k) * sizeof place, sizeof place);
            return at(place);
        }
        std::uint32_t at(std::uint32_t place) const
        {
            std::uint32_t e;
            std::memcpy(&e, base + std::size_t(place) * stride, sizeof e);
            return e & mask;
        }
    };
    // The same through delta runs of places.
    struct DeltaPlaceReader {
        PlaceReader element;
    };

    // Calls f(record starts, canonical starts, entry reader) with the widths this tree holds, so that a query's
    // loops are made for them.
    template <class F>
    bool withLayout(F const& f) const
    {
        PlaceReader const read{m_placeBase, m_placeStride, m_placeMask};
        if (m_deltaEntries)
            return f(recordStarts<std::uint32_t>(), canonicalStarts<std::uint32_t>(), DeltaPlaceReader{read});
        if (m_shortOffsets) return f(recordStarts<std::uint16_t>(), canonicalStarts<std::uint16_t>(), read);
        return f(recordStarts<std::uint32_t>(), canonicalStarts<std::uint32_t>(), read);
    }

    // Reports the elements of the entries from begin to end.
    template <class Reader, class T>
    static bool report(Reader const& read, std::byte const* entries, std::uint32_t begin, std::uint32_t end, T& t)
    {
        for (std::uint32_t k = begin; k != end; ++k)
            if (!Traverser<Traits>::reportTo(t, read(entries, k))) return false;
        return true;
    }
    template <class T>
    static bool report(DeltaPlaceReader const& read, std::byte const* entries, std::uint32_t begin, std::uint32_t end,
                       T& t)
    {
        return DeltaRuns::each(reinterpret_cast<std::uint16_t const*>(entries), begin, end, [&](std::uint32_t place) {
            return Traverser<Traits>::reportTo(t, read.element.at(place));
        });
    }

    // Per breakpoint, and the end.
    template <class Offset>
    Offset const* recordStarts() const
    {
        return static_cast<Offset const*>(m_offsets);
    }
    // Per node, and the end.
    template <class Offset>
    Offset const* canonicalStarts() const
    {
        return recordStarts<Offset>() + m_breakpoints + 1;
    }

    // The nodes whose span holds the centre, in pre-order, each reporting its canonical stretch. The centre lies at
    // or before a split m when its lower bound does (below <= m), at or after it when its upper bound lies past it
    // (m < upTo); both hold at one split at most, where the right path waits for the left one.
    template <class Offset, class Reader, class T>
    bool coverQuery(Offset const* canonicalBegin, Reader const& read, std::uint32_t below, std::uint32_t upTo,
                    T& t) const
    {
        std::uint32_t node = 0, i = 0, j = m_breakpoints - 1;
        std::uint32_t waiting = 0, waitingI = 0, waitingJ = 0;  // the right child left for later, or none (node 0)
        for (;;) {
            if (t.acceptsNode(m_breakpointKeys[i], m_breakpointKeys[j], 0)) {
                if (!report(read, m_canonicalEntries, canonicalBegin[node], canonicalBegin[node + 1], t)) return false;
                if (j - i > 1) {
                    std::uint32_t const m = i + (j - i) / 2;
                    bool const left = below <= m, right = m < upTo;
                    if (left) {
                        if (right) waiting = node + 2 * (m - i), waitingI = m, waitingJ = j;
                        node += 1, j = m;
                    } else {
                        node += 2 * (m - i), i = m;
                    }
                    continue;
                }
            }
            if (!waiting) return true;
            node = waiting, i = waitingI, j = waitingJ;
            waiting = 0;
        }
    }

    void const* m_offsets = nullptr;  // record starts, then canonical starts
    bool m_shortOffsets = false;
    std::byte const* m_recordEntries = nullptr;
    std::byte const* m_canonicalEntries = nullptr;
    bool m_deltaEntries = false;
    // Where the element position at each place is read.
    std::byte const* m_placeBase = nullptr;
    std::uint32_t m_placeStride = sizeof(std::uint32_t);
    std::uint32_t m_placeMask = ~std::uint32_t(0);
    std::int16_t const* m_breakpointKeys = nullptr;
    std::uint32_t m_breakpoints = 0;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_canonicalCount = 0;
};

// A second-level tree: endpoint queries are binary searches over its sorted records.
template <class Traits, int axis>
class SubTree : public Tree<Traits, axis> {
public:
    bool pointEndpointQuery(std::uint32_t code, Traverser<Traits>& t) const override
    {
        return windowEndpointQuery(code, code, t);
    }
    bool windowEndpointQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const override
    {
        return this->endpointQueryAs(minCode, maxCode, t);
    }
};

// What one build thread owns: its sub-trees and its scratch buffers.
template <class Traits>
struct BuildWorker {
    std::deque<SubTree<Traits, 0>> subTrees;
    BuildScratch scratch;
};

}  // namespace Imple

template <class Traits>
class RootTree : public Imple::Tree<Traits, 1> {
    using Base = Imple::Tree<Traits, 1>;
    using FirstNode = Imple::FirstLevelNode<Traits>;
    using SubTreeT = Imple::SubTree<Traits, 0>;
    using Worker = Imple::BuildWorker<Traits>;

public:
    using Element = typename Traits::Element;
    using Slot = Element const*;

    // Builds over a copy of the elements; returns when every worker has been joined.
    void build(std::span<Element const> elements, int threadCount)
    {
        buildFrom(Imple::LargeVector<Element>(elements.begin(), elements.end()), threadCount);
    }

    // The same over elements handed over, which then need no copy.
    void buildFrom(Imple::LargeVector<Element>&& elements, int threadCount)
    {
        m_elements = std::move(elements);
        int const workers = std::max(threadCount, 1);
        m_workers.clear();
        for (int w = 0; w < workers; ++w) m_workers.push_back(std::make_unique<Worker>());
        m_memory = std::make_unique<Imple::Arena>();
        m_keys.resize(m_elements.size());
        {
            Imple::LargeVector<std::uint32_t> all(m_elements.size());
            // Each element's keys come from its own object, far apart in memory: worth sharing out.
            std::int64_t const n = static_cast<std::int64_t>(all.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), 65537))
            for (std::int64_t k = 0; k < n; ++k) {
                std::size_t const i = static_cast<std::size_t>(k);
                all[i] = static_cast<std::uint32_t>(i);
                std::uint32_t const lo = Traits::minCode(m_elements[i]), hi = Traits::maxCode(m_elements[i]);
                m_keys[i] = {{Traits::key(lo, 0), Traits::key(hi, 0)}, {Traits::key(lo, 1), Traits::key(hi, 1)}};
            }
            this->buildLevel(m_keys.data(), all, *m_memory, m_workers[0]->scratch);
        }
        // What the first level alone needed goes now (the element list above, the first worker's scratch), while
        // the request keeps freed blocks: the sub-trees' arena then grows into them.
        m_workers[0]->scratch = Imple::BuildScratch();
        buildSubTrees(threadCount);
        for (auto& w : m_workers) w->scratch = Imple::BuildScratch();
        // Assigning {} would keep the buffers: they are swapped out.
        decltype(m_spanRecords)().swap(m_spanRecords);
        decltype(m_xKeys)().swap(m_xKeys);
    }

    using Base::windowCoverQuery;
    using Base::windowEndpointQuery;
    template <class Window>
    bool windowCoverQuery(Window const& w, Traverser<Traits>& t) const
    {
        return Base::windowCoverQuery(Traits::minCode(&w), Traits::maxCode(&w), t);
    }
    template <class Window>
    bool windowEndpointQuery(Window const& w, Traverser<Traits>& t) const
    {
        return Base::windowEndpointQuery(Traits::minCode(&w), Traits::maxCode(&w), t);
    }

    // One window query as the hiding pass runs it: covering elements first, then endpoint elements. T is the
    // traverser's type (derived from Traverser<Traits>): when it is final, its visits are direct calls.
    template <class Window, class T>
    bool windowQuery(Window const& w, T& t) const
    {
        static_assert(std::is_base_of_v<Traverser<Traits>, T>);
        t.beginQuery(m_elements.size(), m_elements.data());
        std::uint32_t const minCode = Traits::minCode(&w), maxCode = Traits::maxCode(&w);
        bool go = !t.m_bCoveringQueries || this->coverQueryAs(minCode, maxCode, t);
        if (go && t.m_bEndpointQueries) go = this->endpointQueryAs(minCode, maxCode, t);
        t.endQuery();
        return go;
    }

    std::size_t elementCount() const
    {
        return m_elements.size();
    }

    // Bytes held by the tree: elements, keys while it is built, and the records, nodes and canonical lists of both
    // levels.
    std::size_t memoryUsage() const
    {
        std::size_t bytes = m_elements.capacity() * sizeof(Element) + m_keys.capacity() * sizeof(Imple::ElementKeys) +
                            m_xKeys.capacity() * sizeof(Imple::KeyInterval);
        if (m_memory) bytes += m_memory->used();
        for (auto const& w : m_workers) bytes += w->subTrees.size() * sizeof(SubTreeT);
        return bytes;
    }
    // Bytes of the buffers only the build needs that are still held: none once it has returned.
    std::size_t buildBytesHeld() const
    {
        return m_keys.capacity() * sizeof(Imple::ElementKeys) + m_xKeys.capacity() * sizeof(Imple::KeyInterval) +
               m_spanRecords.capacity() * sizeof(SpanRecord);
    }
    // Endpoint records of both levels.
    std::size_t recordCount() const
    {
        std::size_t n = this->records().size();
        for (auto const& w : m_workers)
            for (SubTreeT const& s : w->subTrees) n += s.recordCount();
        return n;
    }

private:
    // One second-level tree to make: the endpoint or the covering sub-tree of a first-level node.
    struct Job {
        std::uint32_t node;
        bool covering;
        std::size_t size;
    };

    // Beside each first-level record, what an endpoint sub-tree's build reads of its element: read in record order
    // by every node on the record's path, so the element's keys are fetched from afar only once.
    struct SpanRecord {
        Imple::KeyInterval x;
        std::int16_t minY;
    };

    void gatherSpanRecords()
    {
        auto const records = this->records();
        m_spanRecords.resize(records.size());
        std::int64_t const n = static_cast<std::int64_t>(records.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), 65537))
        for (std::int64_t k = 0; k < n; ++k) {
            auto const& record = records[static_cast<std::size_t>(k)];
            SpanRecord& s = m_spanRecords[static_cast<std::size_t>(k)];
            if (record.isSentinel()) {
                s = {};  // read, and left out, by the gathers
                continue;
            }
            Imple::ElementKeys const& keys = m_keys[record.index()];
            s.x = keys.x;
            s.minY = keys.y.min;
        }
    }

    // Once the span records hold what the endpoint sub-trees read, the covering ones need only the elements'
    // intervals on x: the keys give way to half their size.
    void keepOnlyXKeys()
    {
        m_xKeys.resize(m_keys.size());
        std::int64_t const n = static_cast<std::int64_t>(m_keys.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), 65537))
        for (std::int64_t k = 0; k < n; ++k)
            m_xKeys[static_cast<std::size_t>(k)] = m_keys[static_cast<std::size_t>(k)].x;
        decltype(m_keys)().swap(m_keys);
    }

    // Every sub-tree depends only on the finished first level, so they are built by a fixed set of workers that
    // take them one by one, largest first; each is written by the worker that takes it.
    void buildSubTrees(int threadCount)
    {
        gatherSpanRecords();
        keepOnlyXKeys();
        std::vector<Job> jobs;
        for (std::uint32_t n = 0; n < this->m_nodes.size(); ++n) {
            FirstNode const& node = this->m_nodes[n];
            jobs.push_back({n, false, node.high - node.low});
            std::size_t const covering = this->canonicalEnd(node) - node.canonicalBegin;
            if (covering) jobs.push_back({n, true, covering});
        }
        // Largest first, but of the small jobs at the end the endpoint ones come before the covering ones, so that the
        // span records have gone while the covering sub-trees, a good part of the arena, are still to be made.
        auto const stage = [](Job const& j) { return j.size < kSmallJob ? 1 + int(j.covering) : 0; };
        std::stable_sort(jobs.begin(), jobs.end(), [&stage](Job const& a, Job const& b) {
            return stage(a) != stage(b) ? stage(a) < stage(b) : a.size > b.size;
        });
        // What the jobs gather from goes as soon as its last job has gathered, and a worker's scratch once it has
        // no job left, while the request keeps freed blocks: the sub-trees made after that grow the arena into them.
        Gathering gathering;
        for (Job const& job : jobs) gathering.left[job.covering].fetch_add(1, std::memory_order_relaxed);
        std::atomic<std::size_t> next{0};
        Imple::ThreadManager threads(threadCount);
        threads.runTeam(static_cast<int>(m_workers.size()) - 1, [&](int w) {
            Worker& worker = *m_workers[static_cast<std::size_t>(w)];
            for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();)
                buildJob(jobs[k], worker, gathering);
            worker.scratch = Imple::BuildScratch();
        });
    }

    static constexpr std::size_t kSmallJob = 4096;

    // How many jobs of each kind (endpoint, covering) have still to gather their elements' intervals.
    struct Gathering {
        std::atomic<std::size_t> left[2] = {0, 0};
    };

    void gathered(bool covering, Gathering& gathering)
    {
        if (gathering.left[covering].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        if (covering)
            decltype(m_xKeys)().swap(m_xKeys);
        else
            decltype(m_spanRecords)().swap(m_spanRecords);
    }

    void buildJob(Job const& job, Worker& worker, Gathering& gathering)
    {
        // A worker's jobs come largest first: its first one sizes its scratch, and once they have become half as
        // large the scratch is given back and sized afresh. Every worker begins on one of the largest jobs, and
        // scratch kept for those stood beside the arena as it filled.
        if (worker.scratch.keys.capacity() > 2 * job.size &&
            worker.scratch.keys.capacity() * sizeof(Imple::KeyInterval) >= Imple::kMappedScratchBytes)
            worker.scratch = Imple::BuildScratch();
        worker.scratch.reserve(job.size);
        FirstNode& node = this->m_nodes[job.node];
        if (job.covering) {
            std::span<std::uint32_t const> const covering(this->canonical().data() + node.canonicalBegin,
                                                          this->canonical().data() + this->canonicalEnd(node));
            Imple::KeyHistogram::gather(worker.scratch.keys, m_xKeys.data(), covering,
                                        [](Imple::KeyInterval const& x) { return x; });
            gathered(true, gathering);
            typename SubTreeT::Places places;
            places.base = reinterpret_cast<std::byte const*>(covering.data());
            places.count = covering.size();
            node.coveringSubTree = makeSubTree(worker, places);
            return;
        }
        // Each element once, at its first record in the span: a maximum whose minimum lies in the span too is
        // left out. Its interval on x is taken along.
        Imple::ScratchVector<std::uint32_t>& at = worker.scratch.places;
        Imple::ScratchVector<Imple::KeyInterval>& x = worker.scratch.keys;
        std::size_t const span = node.high - node.low;
        // A sub-tree reads its elements from the node's records, through 16-bit places when they are few enough,
        // else through delta runs of places.
        at.resize(span);
        x.resize(span);
        std::size_t count = 0;
        using Record = typename Base::Record;
        Record const* const records = this->records().data();
        // Every record is written and only the kept ones counted: whether a maximum's minimum lies in the span
        // is as good as random, and a branch on it is mispredicted often.
        for (std::uint32_t r = node.low; r != node.high; ++r) {
            std::uint32_t const element = records[r].element;
            SpanRecord const& keys = m_spanRecords[r];
            at[count] = r - node.low;
            x[count] = keys.x;
            bool const minimumInSpan = keys.minY >= node.lowKey;
            count += (element != Record::kNone) & !((element & Record::kMaxBit) && minimumInSpan);
        }
        gathered(false, gathering);
        at.resize(count);
        x.resize(count);
        if (!count) return;
        typename SubTreeT::Places places;
        places.base = reinterpret_cast<std::byte const*>(this->records().data() + node.low) + offsetof(Record, element);
        places.stride = sizeof(Record);
        places.mask = ~Record::kMaxBit;
        places.of = at.data();
        places.count = span;
        node.endpointSubTree = makeSubTree(worker, places);
    }

    SubTreeT* makeSubTree(Worker& worker, typename SubTreeT::Places const& places)
    {
        SubTreeT* sub = &worker.subTrees.emplace_back();
        sub->build(*m_memory, worker.scratch, places);
        return sub;
    }

    Imple::LargeVector<Element> m_elements;
    // Shared by the build's workers (under its lock): one arena leaves one partly filled large page, not one a worker.
    std::unique_ptr<Imple::Arena> m_memory;
    // During the build only, and mapped apart, so that what they held is handed back when they are freed.
    Imple::ScratchVector<Imple::ElementKeys> m_keys;
    Imple::ScratchVector<Imple::KeyInterval> m_xKeys;
    Imple::ScratchVector<SpanRecord> m_spanRecords;
    std::vector<std::unique_ptr<Worker>> m_workers;
};

}  // namespace WindowQuery

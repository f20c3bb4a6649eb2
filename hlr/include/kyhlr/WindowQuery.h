#pragma once
// A two-level tree over the cell coordinates of coded 2D boxes: a first level on y whose nodes hold second-level
// trees on x. Built once (partly on worker threads), then queried read-only by any number of traversers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

#include "kyhlr/WindowQueryThreads.h"

namespace WindowQuery {

template <class Traits>
class Traverser {
public:
    using Slot = typename Traits::Element const*;

    virtual ~Traverser() = default;
    virtual void beginQuery(std::size_t elementCount, Slot elementBase)
    {
        ++m_queryStamp;
        m_elementBase = elementBase;
        m_stamps.resize(elementCount, 0u);
    }
    virtual void endQuery() {}
    virtual void enterSubTree() {}
    virtual void leaveSubTree() {}
    virtual bool acceptsNode(int /*low*/, int /*high*/, int /*axis*/) { return true; }
    virtual bool visit(Slot element) = 0;

    // Visits an element once per query; false stops the query.
    bool report(Slot element) { return reportAt(static_cast<std::size_t>(element - m_elementBase)); }
    bool reportAt(std::size_t index)
    {
        std::uint32_t& stamp = m_stamps[index];
        if (stamp == m_queryStamp) return true;
        stamp = m_queryStamp;
        return visit(m_elementBase + index);
    }

    bool m_bEndpointQueries = true;
    bool m_bCoveringQueries = true;

protected:
    std::uint32_t m_queryStamp = 0;
    Slot m_elementBase = nullptr;
    std::vector<std::uint32_t> m_stamps;
};

namespace Imple {

// An element's position among the tree's elements, with the top bit set on the record of its maximum.
// Packed: records are most of a tree's memory, and six bytes instead of eight mean fewer new pages to touch.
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


// Objects made during a build, released together with the root tree.
// Buffers of one build step, lent out and given back so that large ones are not mapped afresh by every thread.
struct BuildScratch {
    std::vector<std::uint32_t> breakpoints, start, next, endpoints;
    std::vector<std::int16_t> breakpointKeys;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
};

// The memory of one tree's build: records, nodes and canonical lists carved from large blocks and released with
// the tree, and the scratch buffers its build steps borrow.
class Arena {
public:
    template <class T>
    std::span<T> allocate(std::size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= alignof(std::max_align_t));
        std::size_t const bytes = (count * sizeof(T) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (bytes > m_left) {
            std::size_t const size = std::max(bytes, kBlockBytes);
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            m_next = m_blocks.back().get();
            m_left = size;
        }
        T* const at = reinterpret_cast<T*>(m_next);
        m_next += bytes;
        m_left -= bytes;
        m_used += count * sizeof(T);
        return {at, count};
    }
    // Bytes handed out.
    std::size_t used() const { return m_used; }

    class Lease {
    public:
        explicit Lease(Arena& arena) : m_arena(arena), m_scratch(arena.borrow()) {}
        Lease(Lease const&) = delete;
        Lease& operator=(Lease const&) = delete;
        ~Lease() { m_arena.giveBack(std::move(m_scratch)); }
        BuildScratch& operator*() const { return *m_scratch; }
        BuildScratch* operator->() const { return m_scratch.get(); }

    private:
        Arena& m_arena;
        std::unique_ptr<BuildScratch> m_scratch;
    };

private:
    std::unique_ptr<BuildScratch> borrow()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_idle.empty()) return std::make_unique<BuildScratch>();
        std::unique_ptr<BuildScratch> s = std::move(m_idle.back());
        m_idle.pop_back();
        return s;
    }
    void giveBack(std::unique_ptr<BuildScratch> s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_idle.push_back(std::move(s));
    }

    static constexpr std::size_t kBlockBytes = std::size_t(4) << 20;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::vector<std::unique_ptr<BuildScratch>> m_idle;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_used = 0;
};

template <class T>
class Pool {
public:
    T* make()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return &m_items.emplace_back();
    }
    std::deque<T> const& items() const { return m_items; }

private:
    std::mutex m_mutex;
    std::deque<T> m_items;
};

template <class Traits, int axis>
class SubTree;

inline constexpr std::uint32_t kNoNode = ~std::uint32_t(0);

// A node spans the endpoint records from its low breakpoint up to its high one; its canonical elements (those
// whose interval covers the node's span) are a stretch of its tree's canonical list. Nodes lie in pre-order, so an
// inner node's left child follows it and its stretch ends where the next node's begins.
template <class Traits, int axis>
struct NodeBase {
    std::uint32_t right = kNoNode;  // none for a leaf
    std::uint32_t canonicalBegin = 0;
    // The keys at the low and high breakpoints, kept here so that a descent reads no records.
    std::int16_t lowKey = 0;
    std::int16_t highKey = 0;
};

// Second-level nodes need no more: their endpoint queries search the records.
template <class Traits, int axis>
struct Node : NodeBase<Traits, axis> {};

template <class Traits>
struct Node<Traits, 1> : NodeBase<Traits, 1> {
    // The node's records, from its low breakpoint up to its high one, and the key of the last of them.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::int16_t lastKey = 0;
    SubTree<Traits, 0>* endpointSubTree = nullptr;
    SubTree<Traits, 0>* coveringSubTree = nullptr;
};

// Below this many endpoint records a split is built on the calling thread: a new thread would cost more.
inline constexpr std::size_t kMinRecordsPerWorker = 4096;

template <class Traits, int axis>
class TreeBase {
public:
    using Slot = typename Traits::Element const*;
    using Record = EndpointRecord<Traits>;
    using NodeT = Node<Traits, axis>;
    static constexpr std::int16_t kLowSentinel = -32767;
    static constexpr std::int16_t kHighSentinel = 32767;

    TreeBase() = default;
    TreeBase(TreeBase const&) = delete;
    TreeBase& operator=(TreeBase const&) = delete;
    virtual ~TreeBase() = default;

    // Builds over the elements at the given positions; keys holds every element's interval on this axis.
    virtual void build(KeyInterval const* keys, std::span<std::uint32_t const> elements, Arena& arena,
                       ThreadManager& threads)
    {
        m_keys = keys;
        m_arena = &arena;
        Arena::Lease scratch(arena);
        sortRecords(elements, *scratch);
        std::vector<std::uint32_t>& breakpoints = scratch->breakpoints;
        breakpoints.clear();
        for (std::uint32_t k = 0; k < m_records.size(); ++k)
            if (breakpoints.empty() || m_records[k].key != m_records[breakpoints.back()].key) breakpoints.push_back(k);
        // A tree over b breakpoints has b - 1 leaves; every node's place follows from its span, so halves built on
        // different threads never touch the same element.
        m_nodes = arena.allocate<NodeT>(2 * (breakpoints.size() - 1) - 1);
        std::uninitialized_fill(m_nodes.begin(), m_nodes.end(), NodeT());
        buildNode(0, breakpoints, 0, breakpoints.size() - 1, threads);
        insertCanonical(elements, breakpoints, *scratch);
    }

    // Elements whose interval on this axis has an endpoint in the window.
    virtual bool pointEndpointQuery(std::uint32_t code, Traverser<Traits>& t) const { return windowEndpointQuery(code, code, t); }
    virtual bool windowEndpointQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        if (m_nodes.empty()) return true;
        if constexpr (axis == 1)
            return endpointQuery(m_nodes[0], Traits::key(minCode, axis), Traits::key(maxCode, axis), minCode, maxCode, t);
        else
            return searchEndpoints(minCode, maxCode, t);
    }
    // Elements whose interval on this axis covers the window's centre.
    virtual bool pointCoverQuery(std::uint32_t code, Traverser<Traits>& t) const { return windowCoverQuery(code, code, t); }
    virtual bool windowCoverQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        if (m_nodes.empty()) return true;
        int const sum = Traits::key(minCode, axis) + Traits::key(maxCode, axis);
        int const centre = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
        return coverQuery(m_nodes[0], centre, minCode, maxCode, t);
    }

    std::span<NodeT const> nodes() const { return m_nodes; }
    std::span<Record const> records() const { return m_records; }
    std::span<std::uint32_t const> canonical() const { return m_canonical; }
    std::size_t memoryUsage() const
    {
        return m_records.size() * sizeof(Record) + m_nodes.size() * sizeof(NodeT) +
               m_canonical.size() * sizeof(std::uint32_t);
    }

protected:
    std::uint32_t canonicalEnd(NodeT const& node) const
    {
        std::size_t const next = static_cast<std::size_t>(&node - m_nodes.data()) + 1;
        return next < m_nodes.size() ? m_nodes[next].canonicalBegin : static_cast<std::uint32_t>(m_canonical.size());
    }

    std::int16_t minKey(std::uint32_t e) const { return m_keys[e].min; }
    std::int16_t maxKey(std::uint32_t e) const { return m_keys[e].max; }

    static std::int16_t lowKey(NodeT const& n) { return n.lowKey; }
    static std::int16_t highKey(NodeT const& n) { return n.highKey; }
    // The key of the last record before the high breakpoint: the node's last endpoint.
    static std::int16_t lastEndpointKey(Node<Traits, 1> const& n) { return n.lastKey; }

    void buildNode(std::size_t at, std::vector<std::uint32_t> const& bp, std::size_t i, std::size_t j, ThreadManager& threads)
    {
        NodeT& node = m_nodes[at];
        node.lowKey = m_records[bp[i]].key;
        node.highKey = m_records[bp[j]].key;
        if constexpr (axis == 1) {
            node.low = bp[i];
            node.high = bp[j];
            node.lastKey = m_records[bp[j] - 1].key;
        }
        if (j - i == 1) return;
        std::size_t const m = i + (j - i) / 2;
        std::size_t const left = at + 1, right = left + 2 * (m - i) - 1;
        node.right = static_cast<std::uint32_t>(right);
        auto const buildLeft = [&] { buildNode(left, bp, i, m, threads); };
        auto const buildRight = [&] { buildNode(right, bp, m, j, threads); };
        if (bp[j] - bp[i] >= kMinRecordsPerWorker) {
            threads.runPair(buildLeft, buildRight);
        } else {
            buildLeft();
            buildRight();
        }
    }

    // Two records per element, its minimum's first, and the two sentinels, ordered by key with equal keys in that
    // order: a counting sort over the keys present when there are many.
    void sortRecords(std::span<std::uint32_t const> elements, BuildScratch& scratch)
    {
        std::size_t const n = elements.size();
        m_records = m_arena->template allocate<Record>(2 * n + 2);
        if (n < 256) {
            std::size_t k = 0;
            for (std::uint32_t e : elements) {
                m_records[k++] = {minKey(e), e};
                m_records[k++] = {maxKey(e), e | Record::kMaxBit};
            }
            m_records[k++] = {kLowSentinel, Record::kNone};
            m_records[k++] = {kHighSentinel, Record::kNone};
            std::stable_sort(m_records.begin(), m_records.end(), [](Record const& a, Record const& b) { return a.key < b.key; });
            return;
        }
        int lo = minKey(elements.front()), hi = lo;
        for (std::uint32_t e : elements) {  // both keys: a malformed box may have its maximum below its minimum
            lo = std::min<int>({lo, minKey(e), maxKey(e)});
            hi = std::max<int>({hi, minKey(e), maxKey(e)});
        }
        // Element keys are cell coordinates, well inside the sentinels.
        std::vector<std::uint32_t>& start = scratch.start;
        start.assign(static_cast<std::size_t>(hi - lo) + 2, 0u);
        for (std::uint32_t e : elements) {
            ++start[static_cast<std::size_t>(minKey(e) - lo) + 1];
            ++start[static_cast<std::size_t>(maxKey(e) - lo) + 1];
        }
        start[0] = 1;  // after the low sentinel
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        m_records.front() = {kLowSentinel, Record::kNone};
        m_records.back() = {kHighSentinel, Record::kNone};
        for (std::uint32_t e : elements) {
            m_records[start[static_cast<std::size_t>(minKey(e) - lo)]++] = {minKey(e), e};
            m_records[start[static_cast<std::size_t>(maxKey(e) - lo)]++] = {maxKey(e), e | Record::kMaxBit};
        }
    }

    // Two descents per element: the first counts each node's canonical elements, the second lays them out, each
    // node's stretch in element order. The descents run on breakpoint positions: a key's position is found once.
    void insertCanonical(std::span<std::uint32_t const> elements, std::vector<std::uint32_t> const& breakpoints,
                         BuildScratch& scratch)
    {
        std::vector<std::int16_t>& bpKeys = scratch.breakpointKeys;
        bpKeys.resize(breakpoints.size());
        for (std::size_t k = 0; k < breakpoints.size(); ++k) bpKeys[k] = m_records[breakpoints[k]].key;
        // Inside the sentinels every breakpoint is an element key. When those keys lie close together a table from
        // key to position replaces the binary search.
        std::size_t const nb = bpKeys.size();
        int const keyLo = nb > 2 ? bpKeys[1] : 0;
        std::size_t const keyRange = nb > 2 ? static_cast<std::size_t>(bpKeys[nb - 2] - keyLo) + 1 : 0;
        bool const table = nb > 2 && keyRange <= 4 * elements.size() + 64;
        std::vector<std::uint32_t>& rank = scratch.start;  // the sort is done with it
        if (table) {
            rank.resize(keyRange);
            for (std::size_t q = 1; q + 1 < nb; ++q) rank[static_cast<std::size_t>(bpKeys[q] - keyLo)] = static_cast<std::uint32_t>(q);
        }
        auto const position = [&](std::int16_t key) {
            if (table) return rank[static_cast<std::size_t>(key - keyLo)];
            return static_cast<std::uint32_t>(std::lower_bound(bpKeys.begin(), bpKeys.end(), key) - bpKeys.begin());
        };
        std::uint32_t const last = static_cast<std::uint32_t>(breakpoints.size() - 1);
        auto& spans = scratch.spans;  // the positions of each element's keys
        spans.clear();
        for (std::uint32_t e : elements) {
            std::int16_t const lo = minKey(e), hi = maxKey(e);
            spans.emplace_back(lo == hi ? 0u : position(lo), lo == hi ? 0u : position(hi));
        }
        std::vector<std::uint32_t>& next = scratch.next;
        next.assign(m_nodes.size(), 0u);
        for (auto const& [a, b] : spans)
            if (a != b) descend(0, 0, last, a, b, [&](std::uint32_t n) { ++next[n]; });
        std::uint32_t total = 0;
        for (std::size_t n = 0; n < m_nodes.size(); ++n) {
            m_nodes[n].canonicalBegin = total;
            total += next[n];
            next[n] = m_nodes[n].canonicalBegin;
        }
        m_canonical = m_arena->template allocate<std::uint32_t>(total);
        for (std::size_t k = 0; k < elements.size(); ++k) {
            auto const [a, b] = spans[k];
            if (a != b) descend(0, 0, last, a, b, [&](std::uint32_t n) { m_canonical[next[n]++] = elements[k]; });
        }
    }

    // The node at `at` spans breakpoints i..j; the element spans positions a..b. Its children split as buildNode does.
    // A loop: one path down to the node where the span splits, then one path along each of its ends.
    template <class Take>
    static void descend(std::uint32_t at, std::uint32_t i, std::uint32_t j, std::uint32_t a, std::uint32_t b,
                        Take const& take)
    {
        auto const rightOf = [](std::uint32_t node, std::uint32_t lo, std::uint32_t mid) { return node + 2 * (mid - lo); };
        std::uint32_t m = 0;
        for (;;) {
            if (a <= i && b >= j) {
                take(at);
                return;
            }
            if (j - i == 1) return;
            m = i + (j - i) / 2;
            if (b <= m) {
                at = at + 1, j = m;
            } else if (a >= m) {
                at = rightOf(at, i, m), i = m;
            } else {
                break;
            }
        }
        // Left end: everything right of a up to m is covered.
        for (std::uint32_t n = at + 1, lo = i, hi = m;;) {
            if (a <= lo) {
                take(n);
                break;
            }
            if (hi - lo == 1) break;
            std::uint32_t const mid = lo + (hi - lo) / 2;
            if (a < mid) {
                take(rightOf(n, lo, mid));
                n = n + 1, hi = mid;
            } else {
                n = rightOf(n, lo, mid), lo = mid;
            }
        }
        // Right end: everything from m up to b is covered.
        for (std::uint32_t n = rightOf(at, i, m), lo = m, hi = j;;) {
            if (b >= hi) {
                take(n);
                break;
            }
            if (hi - lo == 1) break;
            std::uint32_t const mid = lo + (hi - lo) / 2;
            if (b > mid) {
                take(n + 1);
                n = rightOf(n, lo, mid), lo = mid;
            } else {
                n = n + 1, hi = mid;
            }
        }
    }

    // On the first level a node's elements are handed on to its sub-tree on x; on the second they are reported.
    static bool askSubTree(SubTree<Traits, 0> const* sub, std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t)
    {
        if (!sub) return true;
        t.enterSubTree();
        bool go = !t.m_bCoveringQueries || sub->windowCoverQuery(minCode, maxCode, t);
        if (go && t.m_bEndpointQueries) go = sub->windowEndpointQuery(minCode, maxCode, t);
        t.leaveSubTree();
        return go;
    }

    // The records with keys in the window, found by binary search.
    bool searchEndpoints(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        int const wmin = Traits::key(minCode, axis), wmax = Traits::key(maxCode, axis);
        auto const& r = m_records;
        auto const first = std::lower_bound(r.begin(), r.end(), wmin, [](Record const& a, int k) { return a.key < k; });
        auto const last = std::upper_bound(first, r.end(), wmax, [](int k, Record const& a) { return k < a.key; });
        return reportRecords(static_cast<std::size_t>(first - r.begin()), static_cast<std::size_t>(last - r.begin()), t);
    }

    bool reportRecords(std::size_t from, std::size_t to, Traverser<Traits>& t) const
    {
        for (std::size_t r = from; r != to; ++r)
            if (!m_records[r].isSentinel() && !t.reportAt(m_records[r].index())) return false;
        return true;
    }

    bool coverQuery(NodeT const& node, int centre, std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        if (!t.acceptsNode(lowKey(node), highKey(node), axis)) return true;
        if constexpr (axis == 1) {
            if (!askSubTree(node.coveringSubTree, minCode, maxCode, t)) return false;
        } else {
            for (std::uint32_t k = node.canonicalBegin, end = canonicalEnd(node); k != end; ++k)
                if (!t.reportAt(m_canonical[k])) return false;
        }
        if (node.right != kNoNode) {
            NodeT const& left = *(&node + 1);
            if (centre <= highKey(left) && !coverQuery(left, centre, minCode, maxCode, t)) return false;
            NodeT const& right = m_nodes[node.right];
            if (centre >= lowKey(right) && !coverQuery(right, centre, minCode, maxCode, t)) return false;
        }
        return true;
    }

    bool endpointQuery(NodeT const& node, int wmin, int wmax, std::uint32_t minCode, std::uint32_t maxCode,
                       Traverser<Traits>& t) const
    {
        int const lo = lowKey(node), last = lastEndpointKey(node);
        if (!t.acceptsNode(lo, last, axis)) return true;
        if (wmin <= lo && wmax >= last) {
            if constexpr (axis == 1)
                return askSubTree(node.endpointSubTree, minCode, maxCode, t);
            else
                return reportRecords(node.low, node.high, t);
        }
        if (node.right != kNoNode) {
            NodeT const& left = *(&node + 1);
            if (wmin <= lastEndpointKey(left) && !endpointQuery(left, wmin, wmax, minCode, maxCode, t)) return false;
            NodeT const& right = m_nodes[node.right];
            if (wmax >= lowKey(right) && !endpointQuery(right, wmin, wmax, minCode, maxCode, t)) return false;
        }
        return true;
    }

    KeyInterval const* m_keys = nullptr;
    Arena* m_arena = nullptr;
    std::span<NodeT> m_nodes;
    std::span<Record> m_records;
    std::span<std::uint32_t> m_canonical;
};

template <class Traits, int axis>
class Tree : public TreeBase<Traits, axis> {};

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
        return this->searchEndpoints(minCode, maxCode, t);
    }
};

}  // namespace Imple

template <class Traits>
class RootTree : public Imple::Tree<Traits, 1> {
    using Base = Imple::Tree<Traits, 1>;
    using FirstNode = Imple::Node<Traits, 1>;
    using SubTreeT = Imple::SubTree<Traits, 0>;

public:
    using Element = typename Traits::Element;
    using Slot = Element const*;

    // Builds over a copy of the elements; returns when every worker has been joined.
    void build(std::vector<Element> const& elements, int threadCount)
    {
        m_elements = elements;
        std::vector<std::uint32_t> all(m_elements.size());
        for (int axis = 0; axis < 2; ++axis) m_keys[axis].resize(m_elements.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            all[k] = static_cast<std::uint32_t>(k);
            std::uint32_t const lo = Traits::minCode(m_elements[k]), hi = Traits::maxCode(m_elements[k]);
            for (int axis = 0; axis < 2; ++axis) m_keys[axis][k] = {Traits::key(lo, axis), Traits::key(hi, axis)};
        }
        Imple::ThreadManager threads(threadCount);
        Base::build(m_keys[1].data(), all, m_memory, threads);
        buildSubTrees(0, threads);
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

    // One window query as the hiding pass runs it: covering elements first, then endpoint elements.
    template <class Window>
    bool windowQuery(Window const& w, Traverser<Traits>& t) const
    {
        t.beginQuery(m_elements.size(), m_elements.data());
        bool go = !t.m_bCoveringQueries || windowCoverQuery(w, t);
        if (go && t.m_bEndpointQueries) go = windowEndpointQuery(w, t);
        t.endQuery();
        return go;
    }

    std::size_t elementCount() const { return m_elements.size(); }

    // Bytes held by the tree: elements, and the records, nodes and canonical lists of both levels.
    std::size_t memoryUsage() const
    {
        // The arena holds the records, nodes and canonical lists of every tree.
        return m_elements.capacity() * sizeof(Element) + m_memory.used() +
               (m_keys[0].capacity() + m_keys[1].capacity()) * sizeof(Imple::KeyInterval) +
               m_subTrees.items().size() * sizeof(SubTreeT);
    }
    // Endpoint records of both levels.
    std::size_t recordCount() const
    {
        std::size_t n = this->m_records.size();
        for (SubTreeT const& s : m_subTrees.items()) n += s.records().size();
        return n;
    }

private:
    SubTreeT* makeSubTree(std::span<std::uint32_t const> elements, Imple::ThreadManager& threads)
    {
        SubTreeT* sub = m_subTrees.make();
        sub->build(m_keys[0].data(), elements, m_memory, threads);
        return sub;
    }

    void buildSubTrees(std::uint32_t at, Imple::ThreadManager& threads)
    {
        FirstNode& node = this->m_nodes[at];
        {
            // Each element once, at its first record in the span: a maximum whose minimum lies in the span too is
            // left out. The buffer goes back before the children are built.
            Imple::Arena::Lease scratch(m_memory);
            std::vector<std::uint32_t>& endpoints = scratch->endpoints;
            endpoints.clear();
            std::int16_t const spanLow = this->lowKey(node);
            for (std::uint32_t r = node.low; r != node.high; ++r) {
                auto const& record = this->m_records[r];
                if (record.isSentinel()) continue;
                if (record.isMax() && this->minKey(record.index()) >= spanLow) continue;
                endpoints.push_back(record.index());
            }
            std::span<std::uint32_t const> const covering(this->m_canonical.data() + node.canonicalBegin,
                                                          this->m_canonical.data() + this->canonicalEnd(node));
            if (!endpoints.empty()) {
                auto const endpointTree = [&] { node.endpointSubTree = makeSubTree(endpoints, threads); };
                auto const coveringTree = [&] { node.coveringSubTree = makeSubTree(covering, threads); };
                if (covering.empty())
                    endpointTree();
                else if (endpoints.size() + covering.size() >= Imple::kMinRecordsPerWorker)
                    threads.runPair(endpointTree, coveringTree);
                else
                    endpointTree(), coveringTree();
            } else if (!covering.empty()) {
                node.coveringSubTree = makeSubTree(covering, threads);
            }
        }
        // Every inner node has both children, the left one right after it.
        if (node.right != Imple::kNoNode) {
            auto const left = [&] { buildSubTrees(at + 1, threads); };
            auto const right = [&] { buildSubTrees(node.right, threads); };
            if (node.high - node.low >= Imple::kMinRecordsPerWorker)
                threads.runPair(left, right);
            else
                left(), right();
        }
    }

    std::vector<Element> m_elements;
    std::vector<Imple::KeyInterval> m_keys[2];  // by axis
    Imple::Arena m_memory;
    Imple::Pool<SubTreeT> m_subTrees;
};

}  // namespace WindowQuery

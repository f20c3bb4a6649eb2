#pragma once
// A two-level tree over the cell coordinates of coded 2D boxes: a first level on y whose nodes hold second-level
// trees on x. Built once (partly on worker threads), then queried read-only by any number of traversers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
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
    bool report(Slot element)
    {
        std::uint32_t& stamp = m_stamps[static_cast<std::size_t>(element - m_elementBase)];
        if (stamp == m_queryStamp) return true;
        stamp = m_queryStamp;
        return visit(element);
    }

    bool m_bEndpointQueries = true;
    bool m_bCoveringQueries = true;

protected:
    std::uint32_t m_queryStamp = 0;
    Slot m_elementBase = nullptr;
    std::vector<std::uint32_t> m_stamps;
};

namespace Imple {

template <class Traits>
struct EndpointRecord {
    std::int16_t key;
    typename Traits::Element const* slot;
};

// Objects made during a build, released together with the root tree.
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

template <class Traits, int axis>
struct Node;

template <class Traits, int axis>
struct NodeBase {
    using Record = EndpointRecord<Traits>;
    using Slot = typename Traits::Element const*;
    NodeBase() = default;
    NodeBase(NodeBase const&) = delete;
    NodeBase& operator=(NodeBase const&) = delete;
    virtual ~NodeBase() = default;

    std::int16_t lowKey() const { return low->key; }
    std::int16_t highKey() const { return high->key; }
    // The key of the last record before the high breakpoint: the node's last endpoint.
    std::int16_t lastEndpointKey() const { return (high - 1)->key; }

    Record const* low = nullptr;
    Record const* high = nullptr;
    Node<Traits, axis>* left = nullptr;
    Node<Traits, axis>* right = nullptr;
    std::vector<Slot> canonical;
};

template <class Traits, int axis>
struct Node : NodeBase<Traits, axis> {};

template <class Traits>
struct Node<Traits, 1> : NodeBase<Traits, 1> {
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
    using Nodes = Pool<NodeT>;
    static constexpr std::int16_t kLowSentinel = -32767;
    static constexpr std::int16_t kHighSentinel = 32767;

    TreeBase() = default;
    TreeBase(TreeBase const&) = delete;
    TreeBase& operator=(TreeBase const&) = delete;
    virtual ~TreeBase() = default;

    virtual void build(std::vector<Slot> const& slots, Nodes& nodes, ThreadManager& threads)
    {
        m_records.clear();
        m_records.reserve(2 * slots.size() + 2);
        for (Slot s : slots) {
            m_records.push_back({minKey(s), s});
            m_records.push_back({maxKey(s), s});
        }
        m_records.push_back({kLowSentinel, nullptr});
        m_records.push_back({kHighSentinel, nullptr});
        std::sort(m_records.begin(), m_records.end(), [](Record const& a, Record const& b) { return a.key < b.key; });
        std::vector<std::uint32_t> breakpoints;
        for (std::uint32_t k = 0; k < m_records.size(); ++k)
            if (breakpoints.empty() || m_records[k].key != m_records[breakpoints.back()].key) breakpoints.push_back(k);
        m_root = nodes.make();
        buildNode(*m_root, breakpoints, 0, breakpoints.size() - 1, nodes, threads);
        for (Slot s : slots)
            if (minKey(s) != maxKey(s)) insertCanonical(*m_root, s, minKey(s), maxKey(s));
    }

    // Elements whose interval on this axis has an endpoint in the window.
    virtual bool pointEndpointQuery(std::uint32_t code, Traverser<Traits>& t) const { return windowEndpointQuery(code, code, t); }
    virtual bool windowEndpointQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        return m_root ? endpointQuery(*m_root, Traits::key(minCode, axis), Traits::key(maxCode, axis), minCode, maxCode, t)
                      : true;
    }
    // Elements whose interval on this axis covers the window's centre.
    virtual bool pointCoverQuery(std::uint32_t code, Traverser<Traits>& t) const { return windowCoverQuery(code, code, t); }
    virtual bool windowCoverQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        if (!m_root) return true;
        int const sum = Traits::key(minCode, axis) + Traits::key(maxCode, axis);
        int const centre = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
        return coverQuery(*m_root, centre, minCode, maxCode, t);
    }

    NodeT const* root() const { return m_root; }
    std::vector<Record> const& records() const { return m_records; }

protected:
    static std::int16_t minKey(Slot s) { return Traits::key(Traits::minCode(*s), axis); }
    static std::int16_t maxKey(Slot s) { return Traits::key(Traits::maxCode(*s), axis); }

    void buildNode(NodeT& node, std::vector<std::uint32_t> const& bp, std::size_t i, std::size_t j, Nodes& nodes,
                   ThreadManager& threads)
    {
        node.low = &m_records[bp[i]];
        node.high = &m_records[bp[j]];
        if (j - i == 1) return;
        std::size_t const m = i + (j - i) / 2;
        node.left = nodes.make();
        node.right = nodes.make();
        auto const left = [&] { buildNode(*node.left, bp, i, m, nodes, threads); };
        auto const right = [&] { buildNode(*node.right, bp, m, j, nodes, threads); };
        if (bp[j] - bp[i] >= kMinRecordsPerWorker) {
            threads.runPair(left, right);
        } else {
            left();
            right();
        }
    }

    static void insertCanonical(NodeT& node, Slot s, std::int16_t lo, std::int16_t hi)
    {
        if (lo <= node.lowKey() && hi >= node.highKey()) {
            node.canonical.push_back(s);
            return;
        }
        if (node.left && lo < node.left->highKey()) insertCanonical(*node.left, s, lo, hi);
        if (node.right && hi > node.right->lowKey()) insertCanonical(*node.right, s, lo, hi);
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

    static bool reportRecords(Record const* from, Record const* to, Traverser<Traits>& t)
    {
        for (Record const* r = from; r != to; ++r)
            if (r->slot && !t.report(r->slot)) return false;
        return true;
    }

    bool coverQuery(NodeT const& node, int centre, std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const
    {
        if (!t.acceptsNode(node.lowKey(), node.highKey(), axis)) return true;
        if constexpr (axis == 1) {
            if (!askSubTree(node.coveringSubTree, minCode, maxCode, t)) return false;
        } else {
            for (Slot s : node.canonical)
                if (!t.report(s)) return false;
        }
        if (node.left && centre <= node.left->highKey() && !coverQuery(*node.left, centre, minCode, maxCode, t)) return false;
        if (node.right && centre >= node.right->lowKey() && !coverQuery(*node.right, centre, minCode, maxCode, t))
            return false;
        return true;
    }

    bool endpointQuery(NodeT const& node, int wmin, int wmax, std::uint32_t minCode, std::uint32_t maxCode,
                       Traverser<Traits>& t) const
    {
        int const lo = node.lowKey(), last = node.lastEndpointKey();
        if (!t.acceptsNode(lo, last, axis)) return true;
        if (wmin <= lo && wmax >= last) {
            if constexpr (axis == 1)
                return askSubTree(node.endpointSubTree, minCode, maxCode, t);
            else
                return reportRecords(node.low, node.high, t);
        }
        if (node.left && wmin <= node.left->lastEndpointKey() &&
            !endpointQuery(*node.left, wmin, wmax, minCode, maxCode, t))
            return false;
        if (node.right && wmax >= node.right->lowKey() && !endpointQuery(*node.right, wmin, wmax, minCode, maxCode, t))
            return false;
        return true;
    }

    NodeT* m_root = nullptr;
    std::vector<Record> m_records;
};

template <class Traits, int axis>
class Tree : public TreeBase<Traits, axis> {};

// A second-level tree: endpoint queries are binary searches over its sorted records.
template <class Traits, int axis>
class SubTree : public Tree<Traits, axis> {
    using Base = Tree<Traits, axis>;
    using Record = typename Base::Record;

public:
    bool pointEndpointQuery(std::uint32_t code, Traverser<Traits>& t) const override
    {
        return windowEndpointQuery(code, code, t);
    }
    bool windowEndpointQuery(std::uint32_t minCode, std::uint32_t maxCode, Traverser<Traits>& t) const override
    {
        int const wmin = Traits::key(minCode, axis), wmax = Traits::key(maxCode, axis);
        auto const& r = this->m_records;
        auto const first = std::lower_bound(r.begin(), r.end(), wmin, [](Record const& a, int k) { return a.key < k; });
        auto const last = std::upper_bound(first, r.end(), wmax, [](int k, Record const& a) { return k < a.key; });
        return Base::reportRecords(r.data() + (first - r.begin()), r.data() + (last - r.begin()), t);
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
        std::vector<Slot> slots;
        slots.reserve(m_elements.size());
        for (Element const& e : m_elements) slots.push_back(&e);
        Imple::ThreadManager threads(threadCount);
        Base::build(slots, m_firstLevelNodes, threads);
        buildSubTrees(*this->m_root, threads);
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

    // Bytes held by the tree: elements, endpoint records, canonical lists, nodes and sub-trees.
    std::size_t memoryUsage() const
    {
        std::size_t bytes = m_elements.capacity() * sizeof(Element) + this->m_records.capacity() * sizeof(typename Base::Record);
        for (FirstNode const& n : m_firstLevelNodes.items()) bytes += sizeof(FirstNode) + n.canonical.capacity() * sizeof(Slot);
        for (auto const& n : m_secondLevelNodes.items()) bytes += sizeof(n) + n.canonical.capacity() * sizeof(Slot);
        for (SubTreeT const& s : m_subTrees.items()) bytes += sizeof(SubTreeT) + s.records().capacity() * sizeof(typename Base::Record);
        return bytes;
    }
    // Endpoint records of both levels.
    std::size_t recordCount() const
    {
        std::size_t n = this->m_records.size();
        for (SubTreeT const& s : m_subTrees.items()) n += s.records().size();
        return n;
    }

private:
    SubTreeT* makeSubTree(std::vector<Slot> const& slots, Imple::ThreadManager& threads)
    {
        SubTreeT* sub = m_subTrees.make();
        sub->build(slots, m_secondLevelNodes, threads);
        return sub;
    }

    void buildSubTrees(FirstNode& node, Imple::ThreadManager& threads)
    {
        std::vector<Slot> endpoints;
        for (auto const* r = node.low; r != node.high; ++r)
            if (r->slot) endpoints.push_back(r->slot);
        if (!endpoints.empty()) {
            auto const endpointTree = [&] { node.endpointSubTree = makeSubTree(endpoints, threads); };
            auto const coveringTree = [&] { node.coveringSubTree = makeSubTree(node.canonical, threads); };
            if (node.canonical.empty())
                endpointTree();
            else if (endpoints.size() + node.canonical.size() >= Imple::kMinRecordsPerWorker)
                threads.runPair(endpointTree, coveringTree);
            else
                endpointTree(), coveringTree();
        } else if (!node.canonical.empty()) {
            node.coveringSubTree = makeSubTree(node.canonical, threads);
        }
        if (node.left && node.right) {
            auto const left = [&] { buildSubTrees(*node.left, threads); };
            auto const right = [&] { buildSubTrees(*node.right, threads); };
            if (node.high - node.low >= static_cast<std::ptrdiff_t>(Imple::kMinRecordsPerWorker))
                threads.runPair(left, right);
            else
                left(), right();
        } else if (node.left) {
            buildSubTrees(*node.left, threads);
        } else if (node.right) {
            buildSubTrees(*node.right, threads);
        }
    }

    std::vector<Element> m_elements;
    Imple::Pool<FirstNode> m_firstLevelNodes;
    Imple::Pool<Imple::Node<Traits, 0>> m_secondLevelNodes;
    Imple::Pool<SubTreeT> m_subTrees;
};

}  // namespace WindowQuery

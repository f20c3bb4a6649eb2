#pragma once
// A read-only loose octree over a caller's item list, built once with large subtrees in parallel tasks, then
// searched for the nearest item or for the items meeting a box from any number of threads.
//
// An item gives GetBoundingBox() and, for nearest searches, DistanceTo(point, bound). An item type that reaches
// its geometry through a shared source declares `using Source = ...;` and `static Source CurrentSource();`,
// and takes that source as the first argument of DistanceTo: the tree keeps the source it was built with.
#include <boost/pool/object_pool.hpp>
#include <opennurbs.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

namespace Ky {

namespace LooseOctreeDetail {
struct NoSource {};
template <class Item>
struct SourceOf {
    using type = NoSource;
    static type Current() { return {}; }
};
template <class Item>
    requires requires { typename Item::Source; }
struct SourceOf<Item> {
    using type = typename Item::Source;
    static type Current() { return Item::CurrentSource(); }
};
}  // namespace LooseOctreeDetail

template <class Item>
class KyaLooseOctreeLight;

template <class Item>
struct KyaLooseOctreeLightNode {
    std::vector<std::uint32_t> items;
    KyaLooseOctreeLightNode* children[8] = {};
    ON_BoundingBox box;
    KyaLooseOctreeLight<Item>* tree = nullptr;
    // The boxes of `items`, in the same order.
    std::vector<ON_BoundingBox> boxes;
};

template <class Item>
class KyaLooseOctreeLight {
public:
    using Node = KyaLooseOctreeLightNode<Item>;
    using Source = typename LooseOctreeDetail::SourceOf<Item>::type;

    static constexpr std::size_t kLeafSize = 50;
    // Each level shrinks a node to at most 0.55 of its parent; no sound box divides this often.
    static constexpr int kMaxDepth = 64;

    // An empty tree for Build.
    KyaLooseOctreeLight() = default;
    // Builds the whole tree over `items`, whose distances come through the item type's current source.
    KyaLooseOctreeLight(std::vector<Item> const* items, double ratio,
                        unsigned taskLimit = std::thread::hardware_concurrency())
        : KyaLooseOctreeLight(items, ratio, LooseOctreeDetail::SourceOf<Item>::Current(), taskLimit)
    {
    }
    KyaLooseOctreeLight(std::vector<Item> const* items, double ratio, Source source,
                        unsigned taskLimit = std::thread::hardware_concurrency())
    {
        BuildTree(items, ratio, std::move(source), taskLimit);
    }
    KyaLooseOctreeLight(KyaLooseOctreeLight const&) = delete;
    KyaLooseOctreeLight& operator=(KyaLooseOctreeLight const&) = delete;
    virtual ~KyaLooseOctreeLight() = default;

    // Fills an empty tree; tasks run while fewer than taskLimit are alive.
    static void Build(KyaLooseOctreeLight& tree, std::vector<Item> const* items, double factor,
                      unsigned taskLimit = std::thread::hardware_concurrency())
    {
        tree.BuildTree(items, factor, LooseOctreeDetail::SourceOf<Item>::Current(), taskLimit);
    }

    Node* GetRoot() const { return m_root; }
    std::vector<Item> const* GetItems() const { return m_items; }
    Source const& GetSource() const { return m_source; }
    std::uint32_t GetBuilderThreadId() const { return m_builderThread; }

    void BuildNode(Node* node, double threshold, std::vector<std::uint32_t>& list, std::mutex& lock,
                   std::atomic<std::size_t>& running, int depth)
    {
        if (list.size() <= kLeafSize) {
            node->items = std::move(list);
            Seal(node);
            return;
        }
        if (depth > 0) node->box = UnionBox(list);
        const double squared = node->box.Diagonal().LengthSquared();
        // A box without extent would divide into itself for ever.
        if (squared < threshold || !(squared > 0.0) || depth >= kMaxDepth) {
            node->items = std::move(list);
            Seal(node);
            return;
        }
        ON_BoundingBox octants[8];
        OctantBoxes(node->box, octants);
        const ON_3dPoint c = node->box.Center();
        std::vector<std::uint32_t> lists[8];
        for (std::uint32_t i : list) {
            ON_BoundingBox const& b = BoxOf(i);
            const ON_3dPoint ic = b.Center();
            const int k = (c.x > ic.x ? 1 : 0) + (c.y > ic.y ? 2 : 0) + (c.z > ic.z ? 4 : 0);
            if (octants[k].Includes(b, false))
                lists[k].push_back(i);
            else
                node->items.push_back(i);
        }
        std::vector<std::uint32_t>().swap(list);
        Seal(node);

        std::array<std::pair<std::size_t, int>, 8> order;
        for (int k = 0; k < 8; ++k) order[k] = {lists[k].size(), k};
        std::stable_sort(order.begin(), order.end(),
                         [](auto const& a, auto const& b) { return a.first < b.first; });

        std::vector<std::future<void>> tasks;
        std::exception_ptr failure;
        try {
            for (int o = 7; o >= 0 && order[o].first > 0; --o) {
                const int k = order[o].second;
                Node* child = NewNode(lock);
                node->children[k] = child;
                child->box = octants[k];
                std::vector<std::uint32_t>& sub = lists[k];
                if (sub.size() >= kLeafSize) {
                    if (++running < m_taskLimit) {
                        tasks.push_back(std::async(std::launch::async, [this, child, threshold, &sub, &lock,
                                                                        &running, depth] {
                            struct Done {
                                std::atomic<std::size_t>& running;
                                ~Done() { --running; }
                            } done{running};
                            BuildNode(child, threshold, sub, lock, running, depth + 1);
                        }));
                        continue;
                    }
                    --running;
                }
                BuildNode(child, threshold, sub, lock, running, depth + 1);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        for (auto& task : tasks) task.wait();
        for (auto& task : tasks) {
            try {
                task.get();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
    }

    // The nearest item below `node` closer than bestDistance: its position in the item list and distance.
    void FindNearest(Node const* node, ON_3dPoint const& p, std::uint32_t& best, double& bestDistance) const
    {
        double bestSquared = bestDistance * bestDistance;
        Search(node, p, best, bestDistance, bestSquared);
    }

    // Calls test(item) for every item below `node` whose box meets `box`: a node's own items in order, then its
    // children in octant order.
    template <class Test>
    void QueryBox(Node const* node, ON_BoundingBox const& box, Test&& test) const
    {
        if (!node || box.IsDisjoint(node->box)) return;
        std::vector<Item> const& items = *m_items;
        for (std::size_t j = 0; j < node->items.size(); ++j)
            if (!box.IsDisjoint(node->boxes[j])) test(items[node->items[j]]);
        for (Node const* child : node->children)
            if (child) QueryBox(child, box, test);
    }

private:
    // Box distances are compared squared: the order is that of the distances, without a root per box.
    static double SquaredGap(ON_BoundingBox const& box, ON_3dPoint const& p)
    {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double g = p[k] < box.m_min[k] ? box.m_min[k] - p[k] : (p[k] > box.m_max[k] ? p[k] - box.m_max[k] : 0.0);
            sum += g * g;
        }
        return sum;
    }

    void Search(Node const* node, ON_3dPoint const& p, std::uint32_t& best, double& bestDistance,
                double& bestSquared) const
    {
        if (bestDistance == 0.0) return;
        std::pair<double, Node const*> candidates[8];
        int count = 0;
        for (Node const* child : node->children) {
            if (!child) continue;
            const double d = SquaredGap(child->box, p);
            if (d == 0.0)
                Search(child, p, best, bestDistance, bestSquared);
            else if (d < bestSquared)
                candidates[count++] = {d, child};
        }
        SearchItems(node, p, best, bestDistance, bestSquared);
        std::stable_sort(candidates, candidates + count,
                         [](auto const& a, auto const& b) { return a.first < b.first; });
        for (int k = 0; k < count; ++k) {
            if (!(candidates[k].first < bestSquared)) break;
            Search(candidates[k].second, p, best, bestDistance, bestSquared);
        }
    }

    // A node's own items nearest box first. The best after the node, and the winner among equal distances
    // (the first in the node's order), are those of taking the items in the node's order.
    void SearchItems(Node const* node, ON_3dPoint const& p, std::uint32_t& best, double& bestDistance,
                     double& bestSquared) const
    {
        if (node->items.empty()) return;
        thread_local std::vector<std::pair<double, std::uint32_t>> order;
        order.clear();
        for (std::uint32_t j = 0; j < node->items.size(); ++j) {
            const double g = SquaredGap(node->boxes[j], p);
            if (g < bestSquared) order.emplace_back(g, j);
        }
        std::sort(order.begin(), order.end());
        std::vector<Item> const& items = *m_items;
        bool here = false;
        std::uint32_t bestHere = 0;
        for (auto const& [g, j] : order) {
            if (g > bestSquared) break;
            const bool earlier = here && j < bestHere;
            if (g == bestSquared && !earlier) continue;
            const std::uint32_t i = node->items[j];
            const double e = Distance(items[i], p, bestDistance);
            if (e < bestDistance || (earlier && e == bestDistance)) {
                bestDistance = e;
                bestSquared = e * e;
                best = i;
                here = true;
                bestHere = j;
            }
        }
    }

    // The node's item boxes beside its items, so that a search reads them in one run.
    void Seal(Node* node) const
    {
        node->boxes.resize(node->items.size());
        for (std::size_t j = 0; j < node->items.size(); ++j) node->boxes[j] = BoxOf(node->items[j]);
    }

    void BuildTree(std::vector<Item> const* items, double ratio, Source source, unsigned taskLimit)
    {
        m_items = items;
        m_source = std::move(source);
        m_taskLimit = taskLimit;
        m_builderThread = static_cast<std::uint32_t>(std::hash<std::thread::id>()(std::this_thread::get_id()));
        m_root = NewNode(m_lock);
        const std::size_t n = items ? items->size() : 0;
        std::vector<std::uint32_t> list(n);
        std::iota(list.begin(), list.end(), 0u);
        m_root->box = UnionBox(list);
        const double diagonal = m_root->box.Diagonal().Length() * ratio;
        std::atomic<std::size_t> running{0};
        BuildNode(m_root, diagonal * diagonal, list, m_lock, running, 0);
    }

    Node* NewNode(std::mutex& lock)
    {
        std::lock_guard<std::mutex> guard(lock);
        Node* node = m_pool.construct();
        if (!node) throw std::bad_alloc();
        node->tree = this;
        return node;
    }

    ON_BoundingBox const& BoxOf(std::uint32_t i) const { return (*m_items)[i].GetBoundingBox(); }

    ON_BoundingBox UnionBox(std::vector<std::uint32_t> const& list) const
    {
        ON_BoundingBox box;
        for (std::uint32_t i : list) box.Union(BoxOf(i));
        return box;
    }

    static void OctantBoxes(ON_BoundingBox const& box, ON_BoundingBox (&octants)[8])
    {
        const ON_3dPoint c = box.Center();
        const ON_3dVector v = box.Diagonal() / 2.0 * 0.1;
        for (int k = 0; k < 8; ++k)
            for (int axis = 0; axis < 3; ++axis) {
                if (k & (1 << axis)) {
                    octants[k].m_min[axis] = box.m_min[axis];
                    octants[k].m_max[axis] = c[axis] + v[axis];
                } else {
                    octants[k].m_min[axis] = c[axis] - v[axis];
                    octants[k].m_max[axis] = box.m_max[axis];
                }
            }
    }

    double Distance(Item const& item, ON_3dPoint const& p, double bound) const
    {
        if constexpr (std::is_same_v<Source, LooseOctreeDetail::NoSource>)
            return item.DistanceTo(p, bound);
        else
            return item.DistanceTo(m_source, p, bound);
    }

    Node* m_root = nullptr;
    std::mutex m_lock;
    boost::object_pool<Node> m_pool{32};
    std::vector<Item> const* m_items = nullptr;
    std::uint32_t m_builderThread = 0;
    Source m_source{};
    unsigned m_taskLimit = 0;
};

}  // namespace Ky

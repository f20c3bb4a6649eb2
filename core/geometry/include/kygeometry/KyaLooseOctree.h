#pragma once
// A loose octree over the tree's own copy of boxed items: cells 1.2 times their regular octree cell, items
// that fit no child cell kept at the node, removal and re-use of item slots, and a best-first nearest search
// pruned by cached content boxes. Searches refresh those caches: one thread at a time.
//
// An item gives its box (GetBoundingBox() or a `box` member) and DistanceTo(point, bound).
#include <opennurbs.h>
#include <boost/pool/object_pool.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Ky {

// Exact item distances evaluated by every loose octree search of the process.
std::atomic<std::int32_t>& LooseOctreeEvaluationCounter();

template <class Item>
struct KyaLooseOctreeNode {
    std::vector<std::size_t> objects;
    KyaLooseOctreeNode* children[8] = {};
    ON_BoundingBox box;
    ON_BoundingBox content;
    unsigned char dirty = 1;
    KyaLooseOctreeNode* parent = nullptr;
    std::vector<Item> const* items = nullptr;
};

template <class Item>
class KyaLooseOctree {
public:
    using Node = KyaLooseOctreeNode<Item>;

    // Cells halve with every level; below this depth they are no larger than a rounding step of their centre,
    // and items without extent at one place would otherwise divide for ever.
    static constexpr int kMaxDepth = 64;

    KyaLooseOctree() = default;
    KyaLooseOctree(KyaLooseOctree const&) = delete;
    KyaLooseOctree& operator=(KyaLooseOctree const&) = delete;
    virtual ~KyaLooseOctree() = default;

    static ON_BoundingBox const& BoxOf(Item const& item)
    {
        if constexpr (requires { item.GetBoundingBox(); })
            return item.GetBoundingBox();
        else
            return item.box;
    }

    void Build(std::vector<Item> const& items)
    {
        if (m_root) m_pool.destroy(m_root);
        if (&items != &m_items) m_items = items;
        m_nodeOfItem.assign(m_items.size(), nullptr);
        // Slots freed before belong to the old items.
        m_freeSlots.clear();
        m_root = NewNode(nullptr);
        if (!m_items.empty()) {
            ON_BoundingBox u = BoxOf(m_items[0]);
            for (Item const& item : m_items) u.Union(BoxOf(item));
            const ON_3dVector d = u.Diagonal() * 1.2;
            const ON_3dPoint c = u.Center();
            m_root->box = ON_BoundingBox(c - d / 2.0, c + d / 2.0);
        }
        std::vector<std::size_t> list(m_items.size());
        std::iota(list.begin(), list.end(), std::size_t{0});
        BuildNode(m_root, list, 0);
    }

    // The nearest item closer than bestDistance, and its distance; std::runtime_error before any Build.
    void FindNearest(ON_3dPoint const& p, std::size_t& best, double& bestDistance)
    {
        if (!m_root) throw std::runtime_error("Tree is empty");
        FindNearest(m_root, p, best, bestDistance);
    }

    // Places item slot `index` at or below `node`; returns the node that holds it.
    Node* Insert(Node* node, std::size_t index)
    {
        int depth = 0;
        for (Node const* n = node->parent; n; n = n->parent) ++depth;
        ON_BoundingBox const& box = BoxOf(m_items[index]);
        while (!node->objects.empty() && depth < kMaxDepth) {
            const int k = Octant(node->box.Center(), box);
            const ON_BoundingBox cell = ChildCell(node->box, k);
            if (!cell.Includes(box, false)) break;
            if (!node->children[k]) {
                node->children[k] = NewNode(node);
                node->children[k]->box = cell;
            }
            node = node->children[k];
            ++depth;
        }
        node->objects.push_back(index);
        node->dirty = 1;
        FlagDirty(node->parent);
        return node;
    }

    // Adds an item in the slot last freed, or at the end; returns its slot.
    std::size_t Add(Item const& item)
    {
        if (!m_root) throw std::runtime_error("Tree is empty");
        std::size_t slot;
        if (!m_freeSlots.empty()) {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            m_items[slot] = item;
        } else {
            slot = m_items.size();
            m_items.push_back(item);
            m_nodeOfItem.push_back(nullptr);
        }
        m_nodeOfItem[slot] = Insert(m_root, slot);
        return slot;
    }

    void Remove(std::size_t index)
    {
        CheckIndex(index);
        Detach(index);
        m_nodeOfItem[index] = nullptr;
        m_freeSlots.push_back(index);
    }

    // Places items whose content the caller changed (through GetItem) anew; each keeps its slot.
    void Reinsert(std::vector<std::size_t> const& indices)
    {
        for (std::size_t i : indices) CheckIndex(i);
        for (std::size_t i : indices)
            if (m_nodeOfItem[i]) Detach(i);
        for (std::size_t i : indices)
            if (!m_nodeOfItem[i]) m_nodeOfItem[i] = Insert(m_root, i);
    }

    Node* GetRoot() const { return m_root; }
    std::vector<Item> const& GetItems() const { return m_items; }
    Item& GetItem(std::size_t index) { return m_items.at(index); }
    std::vector<Node*> const& GetNodeOfItem() const { return m_nodeOfItem; }
    std::vector<std::size_t> const& GetFreeSlots() const { return m_freeSlots; }

    // The union of the boxes of the items below `node`; false when it holds none.
    bool ContentBounds(Node* node, ON_BoundingBox& out)
    {
        if (!node->dirty) {
            out = node->content;
            return true;
        }
        node->content.Destroy();
        bool found = false;
        auto add = [&](ON_BoundingBox const& b) {
            if (!found)
                node->content = b;
            else
                node->content.Union(b);
            found = true;
        };
        for (Node* child : node->children) {
            ON_BoundingBox b;
            if (child && ContentBounds(child, b)) add(b);
        }
        for (std::size_t i : node->objects) add(BoxOf(m_items[i]));
        node->dirty = found ? 0 : 1;
        out = node->content;
        return found;
    }

private:
    static int Octant(ON_3dPoint const& c, ON_BoundingBox const& box)
    {
        const ON_3dPoint ic = box.Center();
        return (c.x > ic.x ? 1 : 0) + (c.y > ic.y ? 2 : 0) + (c.z > ic.z ? 4 : 0);
    }

    static ON_BoundingBox ChildCell(ON_BoundingBox const& cell, int k)
    {
        const ON_3dPoint c = cell.Center();
        const ON_3dVector q = cell.Diagonal() / 1.2 / 4.0;
        ON_3dPoint centre = c;
        for (int axis = 0; axis < 3; ++axis) centre[axis] += (k & (1 << axis)) ? -q[axis] : q[axis];
        return ON_BoundingBox(centre - 1.2 * q, centre + 1.2 * q);
    }

    Node* NewNode(Node* parent)
    {
        Node* node = m_pool.construct();
        if (!node) throw std::bad_alloc();
        node->parent = parent;
        node->items = &m_items;
        return node;
    }

    void BuildNode(Node* node, std::vector<std::size_t> const& list, int depth)
    {
        if (list.size() < 2 || depth >= kMaxDepth) {
            for (std::size_t i : list) {
                node->objects.push_back(i);
                m_nodeOfItem[i] = node;
            }
            return;
        }
        ON_BoundingBox cells[8];
        for (int k = 0; k < 8; ++k) cells[k] = ChildCell(node->box, k);
        const ON_3dPoint c = node->box.Center();
        std::vector<std::size_t> lists[8];
        for (std::size_t i : list) {
            ON_BoundingBox const& b = BoxOf(m_items[i]);
            const int k = Octant(c, b);
            if (cells[k].Includes(b, false)) {
                lists[k].push_back(i);
            } else {
                node->objects.push_back(i);
                m_nodeOfItem[i] = node;
            }
        }
        for (int k = 0; k < 8; ++k) {
            if (lists[k].empty()) continue;
            Node* child = NewNode(node);
            child->box = cells[k];
            node->children[k] = child;
            BuildNode(child, lists[k], depth + 1);
        }
    }

    static void FlagDirty(Node* node)
    {
        for (; node; node = node->parent) node->dirty = 1;
    }

    void CheckIndex(std::size_t index) const
    {
        if (index >= m_nodeOfItem.size() || !m_nodeOfItem[index]) throw std::runtime_error("Invalid object index");
    }

    // Takes slot `index` out of its node, pruning nodes left empty.
    void Detach(std::size_t index)
    {
        Node* node = m_nodeOfItem[index];
        const auto erased = std::erase(node->objects, index);
        if (erased) {
            node->dirty = 1;
            FlagDirty(node->parent);
            if (node->objects.empty() && node->parent && !HasChildren(node)) Prune(node->parent, node);
        }
        m_nodeOfItem[index] = nullptr;
    }

    static bool HasChildren(Node const* node)
    {
        return std::any_of(std::begin(node->children), std::end(node->children), [](Node* c) { return c; });
    }

    void Prune(Node* parent, Node* child)
    {
        while (true) {
            for (Node*& slot : parent->children)
                if (slot == child) slot = nullptr;
            m_pool.destroy(child);
            if (!parent->parent || !parent->objects.empty() || HasChildren(parent)) return;
            child = parent;
            parent = parent->parent;
        }
    }

    void FindNearest(Node* node, ON_3dPoint const& p, std::size_t& best, double& bestDistance)
    {
        if (bestDistance == 0.0) return;
        std::pair<double, Node*> candidates[8];
        int count = 0;
        for (Node* child : node->children) {
            ON_BoundingBox content;
            if (!child || !ContentBounds(child, content)) continue;
            const double d = content.MinimumDistanceTo(p);
            if (d == 0.0)
                FindNearest(child, p, best, bestDistance);
            else if (bestDistance > d)
                candidates[count++] = {d, child};
        }
        auto& counter = LooseOctreeEvaluationCounter();
        for (std::size_t i : node->objects) {
            Item const& item = m_items[i];
            if (!(bestDistance > BoxOf(item).MinimumDistanceTo(p))) continue;
            counter.fetch_add(1, std::memory_order_relaxed);
            const double e = item.DistanceTo(p, bestDistance);
            if (bestDistance > e) {
                bestDistance = e;
                best = i;
            }
        }
        std::stable_sort(candidates, candidates + count,
                         [](auto const& a, auto const& b) { return a.first < b.first; });
        for (int k = 0; k < count; ++k) {
            if (candidates[k].first >= bestDistance) break;
            FindNearest(candidates[k].second, p, best, bestDistance);
        }
    }

    Node* m_root = nullptr;
    std::vector<Item> m_items;
    std::vector<Node*> m_nodeOfItem;
    std::vector<std::size_t> m_freeSlots;
    boost::object_pool<Node> m_pool{32};
};

}  // namespace Ky

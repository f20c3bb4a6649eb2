#pragma once
// The branch-and-bound nearest-point search shared by curve and surface trees. Tree describes one kind:
//   Node, Param, Finder; SolveLeaf(tolerance, point, leaf, local, distance, bound) -> bool;
//   ToRoot(leaf, local) -> Param; Neighbour(finder, node, param) -> the node to search next.
#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <set>
#include <stdexcept>
#include <vector>

#include "opennurbs.h"

namespace Ky::detail {

// A first-in first-out ring of node pointers that refuses to grow.
template <class Node>
class NodeRing {
public:
    void push(Node const* node)
    {
        if (!m_empty && m_head == m_tail) throw std::runtime_error("full in queue::push");
        m_items[m_tail] = node;
        m_tail = (m_tail + 1) % m_items.size();
        m_empty = false;
    }
    Node const* pop()
    {
        Node const* node = m_items[m_head];
        m_head = (m_head + 1) % m_items.size();
        m_empty = m_head == m_tail;
        return node;
    }
    bool empty() const { return m_empty; }

private:
    std::array<Node const*, 10000> m_items;
    std::size_t m_head = 0, m_tail = 0;
    bool m_empty = true;
};

template <class Node>
class NodeDeque {
public:
    void push(Node const* node) { m_items.push_back(node); }
    Node const* pop()
    {
        Node const* node = m_items.front();
        m_items.pop_front();
        return node;
    }
    bool empty() const { return m_items.empty(); }

private:
    std::deque<Node const*> m_items;
};

// Squared distances from p to the nearest and the farthest point of a box (what ON_BoundingBox's
// ClosestPoint and FarPoint give), without the square roots the walk mostly does not need.
inline double NearSquared(ON_BoundingBox const& box, ON_3dPoint const& p)
{
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = std::max({box.m_min[k] - p[k], p[k] - box.m_max[k], 0.0});
        sum += d * d;
    }
    return sum;
}

inline double FarSquared(ON_BoundingBox const& box, ON_3dPoint const& p)
{
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = std::max(std::abs(p[k] - box.m_min[k]), std::abs(p[k] - box.m_max[k]));
        sum += d * d;
    }
    return sum;
}

template <class Node>
inline void PrefetchBox(Node const* node)
{
    __builtin_prefetch(&node->m_bbox.m_min);
    __builtin_prefetch(&node->m_bbox.m_max.z);
}

template <class Tree>
class TreeNearestPointSearch {
    using Node = typename Tree::Node;
    using Param = typename Tree::Param;

public:
    TreeNearestPointSearch(double tolerance, ON_3dPoint const& point, double maxDistance)
        : m_tolerance(tolerance),
          m_point(point),
          m_bound(maxDistance),
          m_arena(m_buffer, sizeof(m_buffer)),
          m_solved(&m_arena),
          m_candidates(&m_arena)
    {
        m_candidates.reserve(128);
    }

    bool Run(Node const* start, typename Tree::Finder const& finder, Param& param, double& distance)
    {
        bool found = false;
        boost::container::small_vector<Node const*, 32> stack{start};
        while (!stack.empty()) {
            Node const* node = stack.back();
            stack.pop_back();
            if (IsSolved(node)) continue;
            Param local{};
            double d = m_bound;
            const bool solved = SolveNode(node, local, d);
            m_solved.insert(node);
            if (!solved) continue;
            found = true;
            param = local;
            m_bound = d;
            if (d < m_tolerance) break;
            // A point on the node's border may have a nearer one just across it.
            Node const* pick = Tree::Neighbour(finder, node, local);
            if (pick && !IsSolved(pick)) stack.push_back(pick);
        }
        distance = m_bound;
        return found;
    }

private:
    bool IsSolved(Node const* node) const
    {
        for (; node; node = node->m_parent)
            if (m_solved.count(node)) return true;
        return false;
    }

    // A leaf worth solving: its box distance and its place in breadth-first order (depth in the top bits,
    // then the path of child indices), which is the order ties were taken in when the walk went level by level.
    struct Candidate {
        double key;
        std::uint64_t rank;
        Node const* leaf;
        bool operator<(Candidate const& o) const { return key != o.key ? key < o.key : rank < o.rank; }
    };
    static constexpr std::uint64_t MaxDepth = 57;
    static constexpr int DepthShift = 58;

    bool IsSkipped(Node const* node) const { return !m_solved.empty() && m_solved.count(node); }

    // Visits a node of the walk; false when its box lies beyond the bound.
    bool Visit(Node const* node, double nearSquared)
    {
        // Compared squared: the bound's square follows the bound.
        if (nearSquared > m_bound * m_bound) return false;
        const double farSquared = FarSquared(node->m_bbox, m_point);
        if (farSquared < m_bound * m_bound) m_bound = std::sqrt(farSquared);
        return true;
    }

    // The leaves whose boxes come within the bound, the bound lowered to the least far distance of the boxes
    // met and to the distance of the first leaf, which is solved on the way. Depth first, nearer child first,
    // so the bound falls early and few boxes are opened; ties kept in breadth-first order. False when too deep
    // to number the paths.
    bool WalkDepthFirst(Node const* start)
    {
        struct Entry {
            Node const* node;
            double nearSquared;
            std::uint64_t depth, path;
        };
        boost::container::small_vector<Entry, 128> stack{{start, NearSquared(start->m_bbox, m_point), 0, 0}};
        auto expand = [&](Entry const& e) {
            Node const* const* down = e.node->m_down;
            Entry c0{down[0], NearSquared(down[0]->m_bbox, m_point), e.depth + 1, e.path << 1};
            if (!down[1]) {
                stack.push_back(c0);
                return;
            }
            Entry c1{down[1], NearSquared(down[1]->m_bbox, m_point), e.depth + 1, (e.path << 1) | 1};
            // Of two boxes around the point, the tighter first: its leaves lie nearer.
            if (c1.nearSquared < c0.nearSquared ||
                (c1.nearSquared == c0.nearSquared &&
                 FarSquared(down[1]->m_bbox, m_point) < FarSquared(down[0]->m_bbox, m_point)))
                std::swap(c0, c1);
            stack.push_back(c1);
            stack.push_back(c0);
        };
        while (!stack.empty()) {
            // Two nodes opened at a time: the boxes of their children, scattered in memory, are fetched
            // together instead of one after the other.
            Entry open[2];
            int opened = 0;
            while (opened < 2 && !stack.empty()) {
                const Entry e = stack.back();
                stack.pop_back();
                if (IsSkipped(e.node) || !Visit(e.node, e.nearSquared)) continue;
                Node const* const* down = e.node->m_down;
                if (!down[0]) {
                    if (!m_probed) {
                        // The first leaf met lies near the point: its distance bounds the rest of the walk far
                        // tighter than box corners. No leaf beyond that distance can come nearer.
                        m_probed = true;
                        if (Probe(e.node)) return true;
                        continue;
                    }
                    m_candidates.push_back({std::sqrt(e.nearSquared), (e.depth << DepthShift) | e.path, e.node});
                    if constexpr (requires { Tree::PrefetchLeaf(e.node); }) Tree::PrefetchLeaf(e.node);
                    continue;
                }
                if (e.depth >= MaxDepth) return false;
                for (int k = 0; k < 2; ++k)
                    if (Node const* child = down[k]) {
                        PrefetchBox(child);
                        // The child links lie on another cache line than the boxes.
                        __builtin_prefetch(child->m_down);
                    }
                open[opened++] = e;
            }
            // The nearer entry's children end on top of the stack.
            for (int k = opened; k-- > 0;) expand(open[k]);
        }
        return true;
    }

    // Level by level, for trees too deep for WalkDepthFirst; the order of discovery ranks ties.
    template <class Queue>
    void WalkBreadthFirst(Node const* start, Queue& queue)
    {
        queue.push(start);
        while (!queue.empty()) {
            Node const* node = queue.pop();
            if (IsSkipped(node)) continue;
            const double nearSquared = NearSquared(node->m_bbox, m_point);
            if (!Visit(node, nearSquared)) continue;
            if (node->m_down[0]) {
                queue.push(node->m_down[0]);
                if (node->m_down[1]) queue.push(node->m_down[1]);
            } else {
                m_candidates.push_back({std::sqrt(nearSquared), m_candidates.size(), node});
            }
        }
    }

    // Solves the walk's first leaf at once; true when that ends the search (nearer than the tolerance).
    bool Probe(Node const* leaf)
    {
        typename Tree::Local local{};
        double d = m_bound;
        if (!Tree::SolveLeaf(m_tolerance, m_point, leaf, local, d, m_bound) || !(d < m_bound)) return false;
        m_bound = d;
        m_probeDistance = d;
        m_probeParam = Tree::ToRoot(leaf, local);
        m_probeFound = true;
        return d < m_tolerance;
    }

    bool SolveNode(Node const* node, Param& param, double& distance)
    {
        const double bound = m_bound;
        m_candidates.clear();
        m_probed = m_probeFound = false;
        if (!WalkDepthFirst(node)) {
            m_bound = bound;
            m_probed = true;
            m_probeFound = false;
            m_candidates.clear();
            try {
                NodeRing<Node> ring;
                WalkBreadthFirst(node, ring);
            } catch (std::runtime_error const&) {
                // Too wide for the ring: walk again with a queue that grows; bound and candidates carry over.
                NodeDeque<Node> queue;
                WalkBreadthFirst(node, queue);
            }
        }
        distance = m_bound;
        // A box met later may bound the distance below the leaf's: then the leaf's answer does not count.
        bool found = m_probeFound && !(distance < m_probeDistance);
        if (found) {
            param = m_probeParam;
            if (distance < m_tolerance) return true;
        }
        std::erase_if(m_candidates, [&](Candidate const& c) { return c.key > distance; });
        std::sort(m_candidates.begin(), m_candidates.end());
        for (std::size_t k = 0; k < m_candidates.size(); ++k) {
            auto const& [key, rank, leaf] = m_candidates[k];
            // The next leaf's piece while this one is solved.
            if constexpr (requires { Tree::PrefetchPiece(m_candidates[k].leaf); })
                if (k + 1 < m_candidates.size()) Tree::PrefetchPiece(m_candidates[k + 1].leaf);
            if (key > distance) break;
            typename Tree::Local local{};
            double d = distance;
            if (Tree::SolveLeaf(m_tolerance, m_point, leaf, local, d, distance) && d < distance) {
                distance = d;
                param = Tree::ToRoot(leaf, local);
                found = true;
                if (distance < m_tolerance) break;
            }
        }
        return found;
    }

    double m_tolerance;
    ON_3dPoint m_point;
    double m_bound;
    // The search's sets live on the stack while they fit.
    std::byte m_buffer[16384];
    std::pmr::monotonic_buffer_resource m_arena;
    std::pmr::set<Node const*> m_solved;
    std::pmr::vector<Candidate> m_candidates;
    // The walk's first leaf, solved during the walk.
    bool m_probed = false;
    bool m_probeFound = false;
    double m_probeDistance = 0.0;
    Param m_probeParam{};
};

}  // namespace Ky::detail

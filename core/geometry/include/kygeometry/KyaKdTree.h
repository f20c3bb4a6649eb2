#pragma once
// A balanced kd-tree over points: every node holds the median of its range along the node's split axis.
#include <algorithm>
#include <array>
#include <boost/noncopyable.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kyfoundation/ParallelPolicy.h"
#include "opennurbs.h"

namespace Ky {

// A node of the tree; the tree owns all of its nodes, so the links are plain pointers into that storage.
template <class Point, int Dimension>
struct KyaKdTreeNode {
    std::int32_t axis;
    KyaKdTreeNode const* left;
    KyaKdTreeNode const* right;
    std::size_t index;  // into the tree's points
};

template <class Point, int Dimension>
class KyaKdTree : boost::noncopyable {
    static_assert(Dimension >= 1 && Dimension <= 3, "points are tested inside a 3D box");

public:
    using Node = KyaKdTreeNode<Point, Dimension>;

    virtual ~KyaKdTree() = default;

    void Build(std::vector<Point> const& newPoints)
    {
        if (&newPoints != &points) points = newPoints;
        BuildNodes();
    }

    void Build(std::vector<Point>&& newPoints)
    {
        if (&newPoints != &points) points = std::move(newPoints);
        BuildNodes();
    }

    // Appends every stored point inside the closed box; a 2D tree tests its points lifted to z = 0.
    void Search(ON_BoundingBox const& box, std::vector<Point>& found) const
    {
        Visit(box, [&found](Point const& p) {
            found.push_back(p);
            return true;
        });
    }

    // Calls visit(point) in pre-order (a node, its lower subtree, its upper subtree) for every point inside the
    // closed box until it answers false. Coordinates are read at query time, so an element that refers to a point
    // that moved since the build is judged where that point is now.
    template <class Visitor>
    bool Visit(ON_BoundingBox const& box, Visitor&& visit) const
    {
        if (!root) return true;
        Box b;
        for (int a = 0; a < 3; ++a) {
            if (a < Dimension) {
                b.lo[a] = box.m_min[a];
                b.hi[a] = box.m_max[a];
            } else if (!(box.m_min[a] <= 0.0 && 0.0 <= box.m_max[a])) {
                return true;  // the lifted points lie outside the box on this axis
            }
        }
        return VisitRange(0, ordered.size(), 0, b, visit);
    }

    Node const* root = nullptr;
    std::vector<Point> points;

private:
    // A point with its coordinates copied, so that splitting reads each point once.
    struct Entry {
        std::array<double, Dimension> c;
        std::size_t index;
    };
    struct Box {
        double lo[Dimension], hi[Dimension];
        bool contains(Point const& p) const
        {
            for (int a = 0; a < Dimension; ++a) {
                double const c = p[a];
                if (!(lo[a] <= c && c <= hi[a])) return false;
            }
            return true;
        }
    };

    // Below this many points a build stays on the calling thread; below the task size a range is split by its task.
    static constexpr std::size_t ParallelBuildSize = 20000;
    static constexpr std::size_t TaskSize = 4096;

    void BuildNodes()
    {
        root = nullptr;
        nodes.reset();
        ordered.clear();
        std::size_t const n = points.size();
        if (n == 0) return;
        ordered.resize(n);
        // Every node is written by the split of its own range, so the storage needs no initialisation.
        nodes.reset(new Node[n]);
        std::unique_ptr<Entry[]> entries(new Entry[n]);
        auto const count = static_cast<std::ptrdiff_t>(n);
        [[maybe_unused]] bool const parallel = n > ParallelBuildSize;
#ifdef _OPENMP
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(n, ParallelBuildSize + 1))
#endif
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            Entry& e = entries[i];
            for (int a = 0; a < Dimension; ++a) e.c[a] = points[i][a];
            e.index = static_cast<std::size_t>(i);
        }
        // Each range is partitioned on its own, so splitting the halves in parallel gives the same tree.
#ifdef _OPENMP
#pragma omp parallel if (Ky::Parallel::Worth(n, ParallelBuildSize + 1))
#pragma omp single
#endif
        BuildRange(entries.get(), 0, n, 0, 0);
        root = &nodes[n / 2];
    }

    template <int A>
    static void Split(Entry* first, Entry* mid, Entry* last, int axis)
    {
        if constexpr (A < Dimension) {
            if (axis != A) return Split<A + 1>(first, mid, last, axis);
            std::nth_element(first, mid, last, [](Entry const& a, Entry const& b) { return a.c[A] < b.c[A]; });
        }
    }

    // The node of [first, last) sits at its middle position.
    Node const* NodeOf(std::size_t first, std::size_t last) const
    {
        return first == last ? nullptr : &nodes[first + (last - first) / 2];
    }

    void BuildRange(Entry* entries, std::size_t first, std::size_t last, int axis, int depth)
    {
        std::size_t const n = last - first, mid = first + n / 2;
        if (n >= 2) Split<0>(entries + first, entries + mid, entries + last, axis);
        Node& node = nodes[mid];
        node.axis = axis;
        node.index = entries[mid].index;
        ordered[mid] = points[node.index];
        node.left = n >= 2 ? NodeOf(first, mid) : nullptr;
        node.right = n >= 2 ? NodeOf(mid + 1, last) : nullptr;
        if (n < 2) return;
        int const next = (axis + 1) % Dimension;
        [[maybe_unused]] bool const spawn = depth < 8 && n > TaskSize;
#ifdef _OPENMP
#pragma omp task if (spawn)
#endif
        BuildRange(entries, first, mid, next, depth + 1);
        if (mid + 1 != last) BuildRange(entries, mid + 1, last, next, depth + 1);
#ifdef _OPENMP
#pragma omp taskwait
#endif
    }

    // Walks the ranges the nodes stand for, reading only the points in node order: the same pre-order as the nodes.
    template <class Visitor>
    bool VisitRange(std::size_t first, std::size_t last, int axis, Box const& box, Visitor& visit) const
    {
        for (;;) {
            std::size_t const n = last - first, mid = first + n / 2;
            Point const& p = ordered[mid];
            if (box.contains(p) && !visit(p)) return false;
            if (n < 2) return true;
            double const c = p[axis];
            int const next = (axis + 1) % Dimension;
            if (c >= box.lo[axis] && !VisitRange(first, mid, next, box, visit)) return false;
            if (mid + 1 == last || !(box.hi[axis] >= c)) return true;
            first = mid + 1;
            axis = next;
        }
    }

    std::unique_ptr<Node[]> nodes;
    std::vector<Point> ordered;  // the points in node order, so that a query reads them in sequence
};

}  // namespace Ky

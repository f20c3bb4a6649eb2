#pragma once
// A balanced kd-tree over points: every node holds the median of its range along the node's split axis.
#include <boost/noncopyable.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "opennurbs.h"

namespace Ky {

template <class Point, int Dimension>
class KyaKdTreeNode : boost::noncopyable {
public:
    virtual ~KyaKdTreeNode() = default;

    std::int32_t axis = 0;
    std::unique_ptr<KyaKdTreeNode> left;
    std::unique_ptr<KyaKdTreeNode> right;
    std::size_t index = 0;
};

template <class Point, int Dimension>
class KyaKdTree : boost::noncopyable {
public:
    using Node = KyaKdTreeNode<Point, Dimension>;

    virtual ~KyaKdTree() = default;

    void Build(std::vector<Point> const& newPoints)
    {
        root.reset();
        if (&newPoints != &points) points = newPoints;
        if (points.empty()) return;
        std::vector<std::size_t> order(points.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        root = std::make_unique<Node>();
        BuildNode(*root, order.begin(), order.end(), 0);
    }

    // Appends every stored point inside the closed box; a 2D tree tests its points lifted to z = 0.
    void Search(ON_BoundingBox const& box, std::vector<Point>& found) const
    {
        Visit(box, [&found](Point const& p) {
            found.push_back(p);
            return true;
        });
    }

    // Calls visit(point) in pre-order for every point inside the box until it answers false.
    template <class Visitor>
    bool Visit(ON_BoundingBox const& box, Visitor&& visit) const
    {
        return !root || VisitNode(*root, box, visit);
    }

    std::unique_ptr<Node> root;
    std::vector<Point> points;

private:
    using Iterator = std::vector<std::size_t>::iterator;

    void BuildNode(Node& node, Iterator first, Iterator last, int axis)
    {
        node.axis = axis;
        auto const n = last - first;
        if (n < 2) {
            node.index = *first;
            return;
        }
        Iterator const mid = first + n / 2;
        std::nth_element(first, mid, last,
                         [this, axis](std::size_t a, std::size_t b) { return points[a][axis] < points[b][axis]; });
        node.index = *mid;
        int const next = (axis + 1) % Dimension;
        node.left = std::make_unique<Node>();
        BuildNode(*node.left, first, mid, next);
        if (mid + 1 == last) return;
        node.right = std::make_unique<Node>();
        BuildNode(*node.right, mid + 1, last, next);
    }

    template <class Visitor>
    bool VisitNode(Node const& node, ON_BoundingBox const& box, Visitor& visit) const
    {
        Point const& p = points[node.index];
        if (box.IsPointIn(ON_3dPoint(p), false) && !visit(p)) return false;
        double const c = p[node.axis];
        if (node.left && c >= box.Min()[node.axis] && !VisitNode(*node.left, box, visit)) return false;
        if (!node.right) return true;
        if (box.Max()[node.axis] >= c) return VisitNode(*node.right, box, visit);
        return true;
    }
};

}  // namespace Ky

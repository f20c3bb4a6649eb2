#pragma once
// A static octree over a point set, built in one pass, for closed box queries. Plane points live at z = 0.
#include <array>
#include <boost/noncopyable.hpp>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "opennurbs.h"

namespace Ky {

template <class Point, std::size_t LeafCapacity>
struct KyaOctreeNode : boost::noncopyable {
    virtual ~KyaOctreeNode() = default;

    std::vector<std::size_t> indices;  // leaves only
    std::array<std::unique_ptr<KyaOctreeNode>, 8> children;
    ON_BoundingBox box;
    KyaOctreeNode* parent = nullptr;
};

template <class Point, std::size_t LeafCapacity>
class KyaOctree : boost::noncopyable {
public:
    using Node = KyaOctreeNode<Point, LeafCapacity>;
    // The label of a point that has no cluster yet.
    static constexpr std::size_t kUnlabelled = std::numeric_limits<std::size_t>::max();
    // Deeper cells would be below any useful size; NaN coordinates would otherwise never stop splitting.
    static constexpr int kMaxDepth = 100;

    KyaOctree() = default;
    virtual ~KyaOctree() = default;

    void Build(std::vector<Point> const& newPoints)
    {
        root.reset();
        if (&newPoints != &points) points = newPoints;
        root = std::make_unique<Node>();
        for (std::size_t i = 0; i < points.size(); ++i) root->box.Set(To3d(points[i]), i > 0);
        std::vector<std::size_t> list(points.size());
        for (std::size_t i = 0; i < list.size(); ++i) list[i] = i;
        Subdivide(*root, std::move(list), 0);
    }

    // Appends every stored point inside the closed box.
    void Search(ON_BoundingBox const& box, std::vector<ON_3dPoint>& found) const
    {
        Traverse(box, [&](std::size_t i) {
            found.push_back(To3d(points[i]));
            return true;
        });
    }

    // Appends the index of every stored point inside the closed box whose label is still unlabelled.
    void SearchUnlabelled(ON_BoundingBox const& box, std::vector<std::size_t> const& labels,
                          std::vector<std::size_t>& found) const
    {
        Traverse(box, [&](std::size_t i) {
            if (labels[i] == kUnlabelled) found.push_back(i);
            return true;
        });
    }

    std::vector<Point> const& GetPoints() const { return points; }
    Node const* GetRoot() const { return root.get(); }

private:
    static ON_3dPoint To3d(ON_3dPoint const& p) { return p; }
    static ON_3dPoint To3d(ON_2dPoint const& p) { return ON_3dPoint(p.x, p.y, 0.0); }

    static bool Coincident(Point const& a, Point const& b)
    {
        const ON_3dPoint p = To3d(a), q = To3d(b);
        return std::abs(p.x - q.x) < 0.0001 && std::abs(p.y - q.y) < 0.0001 && std::abs(p.z - q.z) < 0.0001;
    }

    void Subdivide(Node& node, std::vector<std::size_t> list, int depth)
    {
        if (list.size() <= LeafCapacity) {
            node.indices = std::move(list);
            return;
        }
        const ON_3dPoint c = node.box.Center();
        std::array<std::vector<std::size_t>, 8> sublists;
        bool coincident = true;
        const Point& first = points[list.front()];
        for (std::size_t i : list) {
            const ON_3dPoint p = To3d(points[i]);
            const int octant = (p.x > c.x ? 1 : 0) | (p.y > c.y ? 2 : 0) | (p.z > c.z ? 4 : 0);
            sublists[octant].push_back(i);
            if (coincident && !Coincident(points[i], first)) coincident = false;
        }
        if (coincident || depth >= kMaxDepth) {
            node.indices = std::move(list);
            return;
        }
        std::array<ON_BoundingBox, 8> cells;
        for (int o = 0; o < 8; ++o) {
            if (sublists[o].empty()) continue;
            cells[o] = node.box;
            for (int axis = 0; axis < 3; ++axis) (o >> axis & 1 ? cells[o].m_min : cells[o].m_max)[axis] = c[axis];
            // A cell that no longer shrinks (NaN, or too far from the origin to halve) ends here.
            if (sublists[o].size() == list.size() && !(cells[o].Diagonal().Length() < node.box.Diagonal().Length())) {
                node.indices = std::move(list);
                return;
            }
        }
        for (int o = 0; o < 8; ++o) {
            if (sublists[o].empty()) continue;
            auto child = std::make_unique<Node>();
            child->parent = &node;
            child->box = cells[o];
            Node& ref = *child;
            node.children[o] = std::move(child);
            Subdivide(ref, std::move(sublists[o]), depth + 1);
        }
    }

    template <class Visitor>
    void Traverse(ON_BoundingBox const& box, Visitor&& visit) const
    {
        if (root) Visit(*root, box, visit);
    }

    template <class Visitor>
    bool Visit(Node const& node, ON_BoundingBox const& box, Visitor& visit) const
    {
        if (box.IsDisjoint(node.box)) return true;
        for (std::size_t i : node.indices)
            if (box.IsPointIn(To3d(points[i]), false) && !visit(i)) return false;
        for (auto const& child : node.children)
            if (child && !Visit(*child, box, visit)) return false;
        return true;
    }

    std::unique_ptr<Node> root;
    std::vector<Point> points;
};

}  // namespace Ky

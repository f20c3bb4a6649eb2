#pragma once
// Faceted B-rep bodies from vertex positions and faces given as vertex cycles: one straight edge per
// pair of neighbouring vertices, a plane surface per face, trimming edges flagged against their edges.
#include <kymodel/KymBody.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace KyBrepTest {

struct Polyhedron {
    boost::intrusive_ptr<Ky::KymBody> body;
    std::vector<boost::intrusive_ptr<Ky::KymVertex>> vertices;
    std::vector<boost::intrusive_ptr<Ky::KymFace>> faces;
    std::map<std::pair<int, int>, boost::intrusive_ptr<Ky::KymEdge>> edges;  // by (lower, higher) index

    boost::intrusive_ptr<Ky::KymEdge> Edge(int a, int b) const { return edges.at({std::min(a, b), std::max(a, b)}); }
};

// Adds the faces to `body` (a new one when null); `cycles` run counter-clockwise seen from outside.
// Vertices and edges are shared between calls through `into`.
inline void AddFaces(Ky::KymModel& model, Polyhedron& into, const std::vector<ON_3dPoint>& points,
                     const std::vector<std::vector<int>>& cycles)
{
    if (!into.body) into.body = model.Create<Ky::KymBody>();
    while (into.vertices.size() < points.size()) {
        into.vertices.push_back(model.Create<Ky::KymVertex>());
        into.vertices.back()->SetPoint(points[into.vertices.size() - 1]);
    }
    for (const auto& cycle : cycles) {
        auto face = model.Create<Ky::KymFace>();
        auto surface = model.Create<Ky::KymSurface>();
        ON_Plane plane(points[cycle[0]], points[cycle[1]], points[cycle[2]]);
        if (!plane.IsValid()) plane = ON_Plane::World_xy;
        auto primitive = std::make_shared<ON_PlaneSurface>(plane);
        primitive->SetExtents(0, ON_Interval(-1.0, 1.0));
        primitive->SetExtents(1, ON_Interval(-1.0, 1.0));
        surface->SetPrimitive(primitive);
        face->SetSurface(surface);
        auto loop = model.Create<Ky::KymLoop>();
        for (size_t k = 0; k < cycle.size(); ++k) {
            const int a = cycle[k], b = cycle[(k + 1) % cycle.size()];
            auto& edge = into.edges[{std::min(a, b), std::max(a, b)}];
            if (!edge) {
                edge = model.Create<Ky::KymEdge>();
                auto curve = model.Create<Ky::KymCurve>();
                curve->SetPrimitive(std::make_shared<ON_LineCurve>(points[a], points[b]));
                edge->SetCurve(curve);
                edge->SetVertex(0, into.vertices[a]);
                edge->SetVertex(1, into.vertices[b]);
            }
            auto tedge = model.Create<Ky::KymTEdge>();
            tedge->SetEdge(edge);
            tedge->SetReverse3D(edge->GetVertex(0) != into.vertices[a]);
            loop->AddTEdge(tedge);
        }
        face->AddLoop(loop);
        into.body->AddShape(face);
        into.faces.push_back(face);
    }
}

// A unit box at `origin`, faces outward, bottom face first.
inline void AddBox(Ky::KymModel& model, Polyhedron& into, ON_3dPoint origin = ON_3dPoint::Origin)
{
    const int base = static_cast<int>(into.vertices.size());
    std::vector<ON_3dPoint> points;
    for (const auto& v : into.vertices) points.push_back(v->GetPoint());
    for (int z = 0; z < 2; ++z)
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
            points.push_back(origin + ON_3dVector(x, y, z));
    std::vector<std::vector<int>> cycles = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                            {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (auto& cycle : cycles)
        for (int& i : cycle) i += base;
    AddFaces(model, into, points, cycles);
}

// The orientation of a face as (edge, reverse flag) pairs, independent of where its loop starts.
inline std::vector<std::pair<Ky::KymEdge*, bool>> Orientation(const Ky::KymFace& face)
{
    std::vector<std::pair<Ky::KymEdge*, bool>> uses;
    for (const auto& loop : face.GetLoops())
        for (const auto& tedge : loop->GetTEdges()) uses.emplace_back(tedge->GetEdge().get(), tedge->IsReverse3D());
    std::sort(uses.begin(), uses.end());
    return uses;
}

inline std::vector<std::pair<Ky::KymEdge*, bool>> Turned(std::vector<std::pair<Ky::KymEdge*, bool>> uses)
{
    for (auto& use : uses) use.second = !use.second;
    std::sort(uses.begin(), uses.end());
    return uses;
}

}  // namespace KyBrepTest

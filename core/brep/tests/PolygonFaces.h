#pragma once
// Plane faces bounded by polygons, and the checks the sweep and boundary tests share.
#include <gtest/gtest.h>

#include <kymodel/KymFace.h>
#include <kymodel/KymModel.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace KyBrepTest {

using boost::intrusive_ptr;

struct PolygonLoop {
    std::vector<ON_3dPoint> points;  // in loop order
    // Per side: its edge runs against the loop (the trimming edge's reverse flag set).
    std::vector<bool> reversed;
    // Sides after which a degenerate trimming edge (no edge) follows.
    std::set<size_t> degenerateAfter;
};

// A face on `plane` (by default the plane through the first loop's first three points), with one line
// edge per side and the vertices shared around each loop; no UV curves.
inline intrusive_ptr<Ky::KymFace> PolygonFace(Ky::KymModel& model, std::vector<PolygonLoop> const& loops,
                                              std::optional<ON_Plane> plane = std::nullopt)
{
    auto face = model.Create<Ky::KymFace>();
    auto surface = model.Create<Ky::KymSurface>();
    auto const& p = loops.front().points;
    surface->SetPrimitive(std::make_shared<ON_PlaneSurface>(plane ? *plane : ON_Plane(p[0], p[1], p[2])));
    face->SetSurface(surface);
    for (PolygonLoop const& polygon : loops) {
        auto loop = model.Create<Ky::KymLoop>();
        face->AddLoop(loop);
        std::vector<intrusive_ptr<Ky::KymVertex>> vertices;
        for (ON_3dPoint const& point : polygon.points) {
            vertices.push_back(model.Create<Ky::KymVertex>());
            vertices.back()->SetPoint(point);
        }
        const size_t n = vertices.size();
        for (size_t i = 0; i < n; ++i) {
            const bool reverse = i < polygon.reversed.size() && polygon.reversed[i];
            auto a = vertices[i], b = vertices[(i + 1) % n];
            if (reverse) std::swap(a, b);
            auto edge = model.Create<Ky::KymEdge>();
            auto curve = model.Create<Ky::KymCurve>();
            curve->SetPrimitive(std::make_shared<ON_LineCurve>(a->GetPoint(), b->GetPoint()));
            edge->SetCurve(curve);
            edge->SetVertex(0, a);
            edge->SetVertex(1, b);
            auto tedge = model.Create<Ky::KymTEdge>();
            tedge->SetEdge(edge);
            tedge->SetReverse3D(reverse);
            loop->AddTEdge(tedge);
            if (polygon.degenerateAfter.count(i)) {
                auto degenerate = model.Create<Ky::KymTEdge>();
                degenerate->SetDegenerate(true);
                loop->AddTEdge(degenerate);
            }
        }
    }
    return face;
}

// The start (end = false) or end vertex of a trimming edge.
inline intrusive_ptr<Ky::KymVertex> TEdgeVertex(Ky::KymTEdge const& tedge, bool end)
{
    return tedge.GetEdge()->GetVertex(tedge.IsReverse3D() != end ? 1 : 0);
}

// The points a loop runs through, one per non-degenerate trimming edge start.
inline std::vector<ON_3dPoint> LoopPoints(Ky::KymLoop const& loop)
{
    std::vector<ON_3dPoint> points;
    for (auto const& tedge : loop.GetTEdges())
        if (!tedge->IsDegenerate()) points.push_back(TEdgeVertex(*tedge, false)->GetPoint());
    return points;
}

// Every non-degenerate trimming edge ends at the vertex object the next one starts at.
inline void ExpectLoopChains(Ky::KymLoop const& loop)
{
    std::vector<intrusive_ptr<Ky::KymTEdge>> chain;
    for (auto const& tedge : loop.GetTEdges())
        if (!tedge->IsDegenerate()) chain.push_back(tedge);
    for (size_t k = 0; k < chain.size(); ++k)
        EXPECT_EQ(TEdgeVertex(*chain[k], true), TEdgeVertex(*chain[(k + 1) % chain.size()], false))
            << "after trimming edge " << k;
}

// The edges of the faces with the trimming edges of those faces that use them.
inline std::map<Ky::KymEdge*, std::vector<Ky::KymTEdge*>> EdgeUses(std::vector<intrusive_ptr<Ky::KymFace>> const& faces)
{
    std::map<Ky::KymEdge*, std::vector<Ky::KymTEdge*>> uses;
    for (auto const& face : faces)
        for (auto const& loop : face->GetLoops())
            for (auto const& tedge : loop->GetTEdges())
                if (auto edge = tedge->GetEdge()) uses[edge.get()].push_back(tedge.get());
    return uses;
}

// A closed shell: every edge has two trimming edges running opposite ways along it.
inline void ExpectClosedShell(std::vector<intrusive_ptr<Ky::KymFace>> const& faces)
{
    for (auto const& [edge, tedges] : EdgeUses(faces)) {
        ASSERT_EQ(tedges.size(), 2u) << "edge from " << edge->GetVertex(0)->GetPoint().x << ","
                                     << edge->GetVertex(0)->GetPoint().y << "," << edge->GetVertex(0)->GetPoint().z;
        EXPECT_NE(tedges[0]->IsReverse3D(), tedges[1]->IsReverse3D());
    }
}

// The normal at the middle of every face's surface points away from `inside` (a shell convex enough
// for that to tell outward).
inline void ExpectNormalsOutward(std::vector<intrusive_ptr<Ky::KymFace>> const& faces, ON_3dPoint const& inside)
{
    for (size_t i = 0; i < faces.size(); ++i) {
        auto surface = faces[i]->GetSurface()->GetPrimitive();
        const double u = surface->Domain(0).Mid(), v = surface->Domain(1).Mid();
        EXPECT_GT(surface->NormalAt(u, v) * (surface->PointAt(u, v) - inside), 0.0) << "face " << i;
    }
}

inline void ExpectPointsNear(std::vector<ON_3dPoint> const& actual, std::vector<ON_3dPoint> const& expected,
                             double tolerance = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_LT(actual[i].DistanceTo(expected[i]), tolerance)
            << "point " << i << ": " << actual[i].x << "," << actual[i].y << "," << actual[i].z;
}

}  // namespace KyBrepTest

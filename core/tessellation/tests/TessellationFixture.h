/*
 * Holds the tolerances, the recording observer and the small walkers over faces and edges that the
 * body tests have in common, and joins them in ExpectSoundSolidMesh. FacesOf sets the face order,
 * EdgesOf builds on it to reach the edges through loops and trims, and MeshArea supplies the
 * figure for the area bounds. A failed ASSERT inside ExpectSoundSolidMesh leaves that function
 * alone, so a caller looping over solids goes on to the next one.
 */
#pragma once
// Checks shared by the body tessellation tests: what every tessellated closed solid must satisfy.
#include <gtest/gtest.h>

#include <kymodel/KymCurve.h>
#include <kymodel/KymEdge.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymLoop.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymTEdge.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kytessellation/KyaMeshBody.h"
#include "kytest/SolidBodies.h"

namespace KyTessellationTest {

constexpr double kCreaseAngle = 0.2617993877991494;
constexpr double kCurveTole = 8.0;

// Records every call the tessellation makes.
struct RecordingObserver : Ky::KyaTessellateObserver {
    std::vector<std::wstring> messages;
    std::vector<std::pair<int, std::int64_t>> progress;
    int finished = 0;
    bool OnTessellated(double, Ky::KymBody*) override
    {
        ++finished;
        return true;
    }
    bool OnProgress(Ky::KymFace*, int index, std::int64_t count) override
    {
        progress.emplace_back(index, count);
        return true;
    }
    void OnMessage(const std::wstring& text) override { messages.push_back(text); }
    // Kept in call order and compared as a whole vector, so a test expecting several failures must
    // list them in that order.
    std::vector<std::pair<int, int>> failures;  // face index, status
    void OnFaceFailed(Ky::KymFace*, int index, int status) override { failures.emplace_back(index, status); }
};

// A trim edge on an edge whose curve is the straight line from a to b.
struct LineEdge {
    boost::intrusive_ptr<Ky::KymTEdge> tedge;
    boost::intrusive_ptr<Ky::KymEdge> edge;
};
// The edge gets the NURBS form of the line as its curve. Both objects are returned in owning
// pointers, and the trim edge belongs to no loop yet.
inline LineEdge MakeLineEdge(Ky::KymModel& model, const ON_3dPoint& a, const ON_3dPoint& b)
{
    LineEdge e{model.Create<Ky::KymTEdge>(), model.Create<Ky::KymEdge>()};
    auto curve = model.Create<Ky::KymCurve>();
    auto nurbs = std::make_shared<ON_NurbsCurve>();
    ON_LineCurve(a, b).GetNurbForm(*nurbs);
    curve->SetPrimitive(nurbs);
    e.edge->SetCurve(curve);
    e.tedge->SetEdge(e.edge);
    return e;
}

// Keeps the order of GetShapes and skips other shapes, so a position in the result can be compared
// with the face index the observer reports. The pointers are not owning: the body must outlive
// them.
inline std::vector<Ky::KymFace*> FacesOf(const Ky::KymBody& body)
{
    std::vector<Ky::KymFace*> faces;
    for (const auto& shape : body.GetShapes())
        if (shape->IsKindOf(RUNTIME_CLASS(Ky::KymFace))) faces.push_back(static_cast<Ky::KymFace*>(shape.get()));
    return faces;
}

// An edge shared by two faces is reached once from each, and the set reduces that to one entry.
// Trims without an edge are passed over.
inline std::set<Ky::KymEdge*> EdgesOf(const Ky::KymBody& body)
{
    std::set<Ky::KymEdge*> edges;
    for (Ky::KymFace* face : FacesOf(body))
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges())
                if (tedge->GetEdge()) edges.insert(tedge->GetEdge().get());
    return edges;
}

// A mesh without an index array has area 0.
inline double MeshArea(const Ky::KyaMeshPrimitive& mesh)
{
    const auto triangles = mesh.GetVertexIndexArray();
    double area = 0.0;
    for (size_t t = 0; triangles && t < triangles->size(); ++t) area += mesh.GetTriangleArea(t);
    return area;
}

// The checks of a closed solid tessellated at 0.0002 x size: a face mesh per face, no free edges, used vertices
// within d of the surface, both faces of an edge drawing it through the same vertices, and the area bounds.
inline void ExpectSoundSolidMesh(const KyTest::SolidBody& solid, const Ky::KyaMeshBody& mesh, double d)
{
    SCOPED_TRACE(solid.name);
    const auto faces = FacesOf(*solid.body);
    for (Ky::KymFace* face : faces) EXPECT_TRUE(mesh.GetTessellatedFace(face)) << "a face without mesh";
    EXPECT_EQ(mesh.GetAllTessellatedFaces().size(), faces.size());
    std::vector<std::pair<size_t, size_t>> freeEdges;
    mesh.GetFreeEdges(freeEdges);
    EXPECT_TRUE(freeEdges.empty()) << freeEdges.size() << " free edges";
    // Consistently facing: every side is run once in each direction.
    std::map<std::pair<size_t, size_t>, int> sides;
    const auto all = mesh.GetVertexIndexArray();
    for (const auto& t : *all)
        for (int k = 0; k < 3; ++k) ++sides[{t.index[k], t.index[(k + 1) % 3]}];
    int unmatched = 0;
    // A count above 1 means two triangles run the side the same way; a missing reverse means no
    // neighbour faces it properly. Triangles (0,1,2) and (0,2,3) match on 2-0 and 0-2, but with
    // the second turned to (0,3,2) the side 2-0 is counted twice.
    for (const auto& [side, count] : sides) unmatched += count != 1 || !sides.count({side.second, side.first});
    EXPECT_EQ(unmatched, 0) << "sides not run once each way";

    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    ASSERT_TRUE(vertices && triangles);
    // Vertices that no triangle refers to are left out of the distance check.
    std::set<size_t> used;
    for (const auto& t : *triangles) used.insert(t.index, t.index + 3);
    double worst = 0.0;
    for (size_t v : used) worst = std::max(worst, solid.distance((*vertices)[v]));
    EXPECT_LE(worst, d * (1 + 1e-6)) << "a vertex off the surface";

    for (Ky::KymEdge* edge : EdgesOf(*solid.body)) {
        std::shared_ptr<const std::vector<size_t>> first;
        for (Ky::KymTEdge* tedge : edge->GetTEdges()) {
            const auto faceMesh = mesh.GetTessellatedFace(tedge->GetLoop()->GetFace());
            ASSERT_TRUE(faceMesh);
            const auto list = faceMesh->GetTessellatedEdge(edge);
            ASSERT_TRUE(list);
            // The first trim's list is the reference for the others. Comparing vectors also
            // compares order, so the faces must agree on the direction along the edge and not just
            // on the set of vertices.
            if (!first)
                first = list;
            else
                EXPECT_EQ(*list, *first) << "the faces of an edge draw it differently";
        }
    }

    const double area = MeshArea(mesh);
    if (solid.areaChecked) {
        // Flat facets on a curved face may fall short of its true area, by a share that grows with
        // d over the radius. With d = 0.0002 and radius 0.5 the allowance is 3 * 0.0002 / 0.5 =
        // 0.12 %. A radius of 0 leaves only the rounding margin.
        const double lower = solid.radius > 0 ? solid.area * (1 - 3 * d / solid.radius) : solid.area;
        EXPECT_GE(area, lower * (1 - 1e-9));
        EXPECT_LE(area, solid.area * (1 + 1e-9));
    }
    // The volume is signed; on a mesh already found closed, a negative value means all triangles
    // face inward.
    EXPECT_GT(mesh.CalcVolume(ON_3dPoint::Origin), 0.0) << "not facing outward";
}

}  // namespace KyTessellationTest

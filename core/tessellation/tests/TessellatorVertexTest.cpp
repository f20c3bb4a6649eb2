#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"

using Ky::Tessellator::Cell;
using Ky::Tessellator::CellOf;
using Ky::Tessellator::Factory;
using Ky::Tessellator::Vertex;

namespace {

struct Mesh {
    std::vector<ON_3dPoint> points;
    std::vector<ON_3dVector> normals;
    // Per vertex (by its index in the workspace): what it is and the indices it answered.
    struct Use {
        int type = 0;
        ON_2dPoint uv;
        int point = -1;
        std::set<int> normals;
        // Normals answered for triangles whose centroid lies at lower and at higher u than the vertex.
        std::set<int> lowSide, highSide;
    };
    std::map<std::size_t, Use> used;
};

// Every leaf as the two triangles (A, C, B) and (D, B, C) of its corners, as the triangulator starts.
void WalkTriangles(ON_SurfaceTreeNode const* node, Factory& factory, Mesh& mesh)
{
    if (!node) return;
    if (!node->IsLeaf()) {
        WalkTriangles(node->m_down[0], factory, mesh);
        WalkTriangles(node->m_down[1], factory, mesh);
        return;
    }
    Cell const* cell = CellOf(node);
    ASSERT_TRUE(cell);
    Vertex* a = cell->m_boundaries[0]->m_start;
    Vertex* b = cell->m_boundaries[0]->m_end;
    Vertex* c = cell->m_boundaries[1]->m_start;
    Vertex* d = cell->m_boundaries[1]->m_end;
    for (auto const& t : {std::array<Vertex*, 3>{a, c, b}, std::array<Vertex*, 3>{d, b, c}})
        for (int k = 0; k < 3; ++k) {
            Vertex* v = t[std::size_t(k)];
            auto& entry = mesh.used[v->m_index];
            entry.type = v->GetType();
            entry.uv = v->m_uv;
            entry.point = v->GetPointIndex(factory);
            Vertex* b = t[std::size_t((k + 1) % 3)];
            Vertex* c = t[std::size_t((k + 2) % 3)];
            const int n = v->GetNormalIndex(factory, b, c);
            entry.normals.insert(n);
            const double centroid = (v->m_uv.x + b->m_uv.x + c->m_uv.x) / 3.0;
            (centroid < v->m_uv.x ? entry.lowSide : entry.highSide).insert(n);
        }
}

Mesh Tessellate(ON_NurbsSurface const& surface, double creaseAngle, double tolerance)
{
    Mesh mesh;
    Factory factory(creaseAngle, surface, &mesh.points, &mesh.normals);
    EXPECT_TRUE(Ky::CreateSurfaceTree(tolerance, surface, &factory));
    WalkTriangles(surface.SurfaceTree()->Root(), factory, mesh);
    // Point indices are stable and the points lie on the surface.
    const double size = surface.BoundingBox().Diagonal().Length();
    for (auto const& [index, entry] : mesh.used) {
        EXPECT_EQ(factory.m_vertices[index]->GetPointIndex(factory), entry.point);
        EXPECT_LT(std::size_t(entry.point), mesh.points.size());
        if (entry.type != 2) {
            EXPECT_LT(mesh.points[std::size_t(entry.point)].DistanceTo(surface.PointAt(entry.uv.x, entry.uv.y)),
                      1e-9 * size);
        }
        for (int n : entry.normals) {
            if (std::size_t(n) >= mesh.normals.size()) {
                ADD_FAILURE() << "normal index " << n;
                continue;
            }
            EXPECT_NEAR(mesh.normals[std::size_t(n)].Length(), 1.0, 1e-12);
            if (entry.type == 0) {
                EXPECT_GT(mesh.normals[std::size_t(n)] * surface.NormalAt(entry.uv.x, entry.uv.y), 1.0 - 1e-9)
                    << entry.uv.x << ", " << entry.uv.y;
            }
        }
        if (entry.type == 0) {
            EXPECT_EQ(entry.normals.size(), 1u);
        }
    }
    // No vertex but a pole's writes its point twice.
    std::set<int> pointIndices;
    for (auto const& [index, entry] : mesh.used)
        if (entry.type != 2) {
            EXPECT_TRUE(pointIndices.insert(entry.point).second);
        }
    return mesh;
}

// How the vertices inside the crease line u = crease share normals: per vertex the number of normals on
// its low side, on its high side, and of those on both sides.
std::set<std::array<std::size_t, 3>> CreaseNormals(Mesh const& mesh, double crease, ON_Interval const& v)
{
    std::set<std::array<std::size_t, 3>> kinds;
    for (auto const& [index, entry] : mesh.used)
        if (entry.uv.x == crease) {
            EXPECT_EQ(entry.type, 1);
            if (entry.uv.y == v[0] || entry.uv.y == v[1]) continue;
            std::size_t both = 0;
            for (int n : entry.lowSide) both += entry.highSide.count(n);
            kinds.insert({entry.lowSide.size(), entry.highSide.size(), both});
        }
    return kinds;
}

ON_NurbsSurface Wave(int uOrder)
{
    ON_NurbsSurface s(3, false, uOrder, 4, uOrder == 2 ? 3 : 4, 4);
    const int nu = s.CVCount(0);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = double(i) / (nu - 1);
            const double z = (uOrder == 2 && i == 1 ? 1.0 : 0.0) + 0.3 * std::sin(3.0 * x + j);
            s.SetCV(i, j, ON_3dPoint(x, j / 3.0, z));
        }
    for (int k = 0; k < s.KnotCount(0); ++k) s.SetKnot(0, k, uOrder == 2 ? 0.5 * k : (k < 3 ? 0.0 : 1.0));
    for (int k = 0; k < 6; ++k) s.SetKnot(1, k, k < 3 ? 0.0 : 1.0);
    return s;
}

}  // namespace

TEST(TessellatorVertex, SphereShareOnePointAndNormalPerPole)
{
    ON_NurbsSurface sphere;
    ASSERT_TRUE(ON_Sphere(ON_3dPoint(1, 2, 3), 2.0).GetNurbForm(sphere));
    Mesh mesh = Tessellate(sphere, 0.2, 1e-3);
    std::map<double, std::set<int>> polePoints, poleNormals;
    for (auto const& [index, entry] : mesh.used)
        if (entry.type == 2) {
            polePoints[entry.uv.y].insert(entry.point);
            poleNormals[entry.uv.y].insert(entry.normals.begin(), entry.normals.end());
        }
    ASSERT_EQ(polePoints.size(), 2u);
    for (auto const& [v, points] : polePoints) {
        ASSERT_EQ(points.size(), 1u) << v;
        ASSERT_EQ(poleNormals[v].size(), 1u) << v;
        const ON_3dPoint pole = mesh.points[std::size_t(*points.begin())];
        EXPECT_LT(pole.DistanceTo(sphere.PointAt(0.0, v)), 1e-12);
        EXPECT_GT(mesh.normals[std::size_t(*poleNormals[v].begin())] * ((pole - ON_3dPoint(1, 2, 3)) / 2.0), 1 - 1e-9);
    }
}

TEST(TessellatorVertex, CreaseNormals)
{
    // A smooth surface with a full-multiplicity knot at u = 0.5: one normal along the crease line, unless
    // the crease angle is 0; a sharp fold at u = 0.5: two.
    ON_NurbsSurface smooth = Wave(4);
    ASSERT_TRUE(smooth.InsertKnot(0, 0.5, 3));
    ON_NurbsSurface fold = Wave(2);
    ASSERT_TRUE(fold.IsValid());
    // Vertices that are corners on both sides of the crease line (others are T-junctions of one side).
    auto twoSided = [](std::set<std::array<std::size_t, 3>> const& kinds) {
        std::set<std::array<std::size_t, 3>> out;
        for (auto const& k : kinds)
            if (k[0] && k[1]) out.insert(k);
        return out;
    };
    using Kinds = std::set<std::array<std::size_t, 3>>;
    ON_NurbsSurface surface(smooth);
    Mesh mesh = Tessellate(surface, 0.2, 1e-3);
    EXPECT_EQ(twoSided(CreaseNormals(mesh, 0.5, surface.Domain(1))), (Kinds{{1, 1, 1}})) << "smooth crease";

    surface = smooth;
    mesh = Tessellate(surface, 0.0, 1e-3);
    const Kinds sharp = twoSided(CreaseNormals(mesh, 0.5, surface.Domain(1)));
    ASSERT_FALSE(sharp.empty());
    for (auto const& k : sharp) EXPECT_EQ(k[2], 0u) << "crease angle 0: nothing shared between the sides";

    surface = fold;
    mesh = Tessellate(surface, 0.2, 1e-3);
    EXPECT_EQ(twoSided(CreaseNormals(mesh, 0.5, surface.Domain(1))), (Kinds{{1, 1, 0}})) << "sharp fold";
}

TEST(TessellatorVertex, IndicesAndCells)
{
    ON_NurbsSurface surface = Wave(4);
    std::vector<ON_3dPoint> points;
    std::vector<ON_3dVector> normals;
    Factory factory(0.2, surface, &points, &normals);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, surface, &factory));
    ON_SurfaceTreeNode const* root = surface.SurfaceTree()->Root();
    ASSERT_FALSE(root->IsLeaf());

    // A grid vertex on the root's split line finds a leaf cell that holds it.
    Vertex* mid = CellOf(root)->m_boundaries[root->m_split_dir ? 0 : 2]->m_children[0]->m_end;
    ASSERT_TRUE(mid->GetCell());
    ON_SurfaceTreeNode const* leaf = mid->GetCell()->m_node;
    EXPECT_TRUE(leaf->IsLeaf());
    EXPECT_TRUE(leaf->m_domain[0].Includes(mid->m_uv.x) && leaf->m_domain[1].Includes(mid->m_uv.y));

    Vertex* v = factory.m_vertices[0];
    const int p = v->GetPointIndex(factory);
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(v->GetPointIndex(factory), p);
    const int n = v->GetNormalIndex(factory, nullptr, nullptr);
    EXPECT_EQ(v->GetNormalIndex(factory, nullptr, nullptr), n);
    EXPECT_EQ(normals.size(), 1u);
    v->SetPoint(factory, ON_3dPoint(7, 7, 7));
    EXPECT_EQ(points[std::size_t(p)], ON_3dPoint(7, 7, 7));
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(v->GetTriangleCell(nullptr, v), nullptr);
    points.clear();
    EXPECT_THROW(v->SetPoint(factory, ON_3dPoint(1, 1, 1)), std::out_of_range);

    // A cusp vertex without a triangle answers 0 and records nothing.
    ON_NurbsSurface creased(surface);
    ASSERT_TRUE(creased.InsertKnot(0, 0.5, 3));
    std::vector<ON_3dVector> creaseNormals;
    Factory cusps(0.2, creased, nullptr, &creaseNormals);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, creased, &cusps));
    Vertex* cusp = cusps.CreateGridVertex(ON_2dPoint(0.5, 0.5));
    ASSERT_EQ(cusp->GetType(), 1);
    EXPECT_EQ(cusp->GetNormalIndex(cusps, nullptr, nullptr), 0);
    EXPECT_TRUE(creaseNormals.empty());
}

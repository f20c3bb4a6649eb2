#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <omp.h>

#include "HLRRepeatedPoints.h"
#include "HLRScenes.h"
#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRModel.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytest/SolidBodies.h"

using namespace KyHLR;

namespace {

Polygon3D quadStrip()
{
    Polygon3D p;
    p.m_vertices = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0), ON_3dPoint(0, 1, 0)};
    p.m_triangles = {{0, 1, 2}, {0, 2, 3}};
    return p;
}

HLRTriangleEdge const* findEdge(HLRTriangleData const& d, int a, int b)
{
    for (HLRTriangleEdge const& e : d.m_edges)
        if ((d.start(e).index == a && d.end(e).index == b) || (d.start(e).index == b && d.end(e).index == a)) return &e;
    return nullptr;
}

}  // namespace

TEST(HLRModel, QuadStripHasFiveEdges)
{
    HLRModel m;
    m.build(quadStrip());
    ASSERT_EQ(m.shells().size(), 1u);
    ASSERT_EQ(m.shells().front().m_faces.size(), 1u);
    HLRTriangleData const& d = m.triangleData().front();
    EXPECT_EQ(d.m_edges.size(), 5u);
    HLRTriangleEdge const* diagonal = findEdge(d, 0, 2);
    ASSERT_NE(diagonal, nullptr);
    // First met as 2 → 0 in triangle 0, then run 0 → 2 by triangle 1.
    EXPECT_EQ(d.start(*diagonal).index, 2);
    EXPECT_EQ(d.leftTriangle(*diagonal)->index, 0);
    EXPECT_EQ(d.rightTriangle(*diagonal)->index, 1);
    int boundaries = 0;
    for (HLRTriangleEdge const& e : d.m_edges) {
        boundaries += d.rightTriangle(e) == nullptr;
        // Start and end are two corners of the left triangle.
        std::uint32_t const* c = d.leftTriangle(e)->m_iVertices;
        EXPECT_TRUE(e.m_iStart == c[0] || e.m_iStart == c[1] || e.m_iStart == c[2]);
        EXPECT_TRUE(e.m_iEnd == c[0] || e.m_iEnd == c[1] || e.m_iEnd == c[2]);
        EXPECT_NE(e.m_iStart, e.m_iEnd);
    }
    EXPECT_EQ(boundaries, 4);
}

TEST(HLRModel, DegenerateTriangleStaysButMakesNoEdges)
{
    Polygon3D p = quadStrip();
    p.m_triangles.push_back({1, 1, 3});
    HLRModel m;
    m.build(p);
    HLRTriangleData const& d = m.triangleData().front();
    EXPECT_EQ(d.m_triangles.size(), 3u);
    EXPECT_EQ(m.shells().front().m_faces.front().m_triangles.size(), 3u);
    EXPECT_EQ(d.m_edges.size(), 5u);
}

TEST(HLRModel, SameDirectionReplacesTheLeftTriangle)
{
    Polygon3D p = quadStrip();
    p.m_triangles = {{0, 1, 2}, {1, 2, 3}};  // both run 1 → 2
    HLRModel m;
    m.build(p);
    HLRTriangleData const& d = m.triangleData().front();
    HLRTriangleEdge const* shared = findEdge(d, 1, 2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(d.leftTriangle(*shared)->index, 1);
    EXPECT_EQ(d.rightTriangle(*shared), nullptr);
}

TEST(HLRModel, IndicesOutsideTheVerticesThrowAndBuildNothing)
{
    for (std::int32_t bad : {4, -1, 1 << 30}) {
        Polygon3D p = quadStrip();
        p.m_triangles.push_back({0, bad, 1});
        HLRModel m;
        try {
            m.build(p);
            FAIL() << bad;
        } catch (HLRError const& e) {
            EXPECT_STREQ(e.what(), "HLRModel::build(): Vertex index out of range.");
        }
        EXPECT_TRUE(m.shells().empty());
        EXPECT_TRUE(m.triangleData().empty());
    }
    HLRModel twice;
    twice.build(quadStrip());
    EXPECT_THROW(twice.build(quadStrip()), HLRError);
}

TEST(HLRModel, ManyVerticesPairEveryEdge)
{
    int const n = 317;  // 100 489 vertices
    Polygon3D const p =
        HLRTest::gridMesh(n, 0.0, n - 1.0, [](double x, double y) { return static_cast<int>(x * y) % 7 * 0.1; });
    HLRModel m;
    m.build(p);
    HLRTriangleData const& d = m.triangleData().front();
    std::size_t const cells = static_cast<std::size_t>(n - 1) * (n - 1);
    EXPECT_EQ(d.m_edges.size(), 3 * cells + 2 * (n - 1));
    std::size_t boundaries = 0;
    for (HLRTriangleEdge const& e : d.m_edges) {
        boundaries += d.rightTriangle(e) == nullptr;
        if (d.rightTriangle(e)) {
            EXPECT_NE(d.rightTriangle(e), d.leftTriangle(e));
        }
    }
    EXPECT_EQ(boundaries, 4u * (n - 1));
    EXPECT_EQ(d.m_triangles.back().index, static_cast<int>(2 * cells - 1));
}

TEST(HLRModel, TangledMeshPairsInOrderOfFirstAppearanceOnAnyNumberOfThreads)
{
    // Random triangles over few vertices: most pairs are met three or more times, in both directions, and some
    // triangles are degenerate; enough triangles for the build to run on several threads.
    Polygon3D p;
    int const vertices = 1500;
    for (int k = 0; k < vertices; ++k) p.m_vertices.emplace_back(k % 37, k / 37, k % 5);
    std::uint32_t seed = 12345;
    auto const next = [&seed] {
        return static_cast<std::int32_t>((seed = seed * 1664525u + 1013904223u) >> 8) % vertices;
    };
    for (int k = 0; k < 40000; ++k) {
        std::int32_t const a = next(), b = k % 97 == 0 ? a : next(), c = next();
        p.m_triangles.push_back({a, b, c});
    }

    // The pairing rule, written out plainly with an ordered map.
    struct Expected {
        int start, end, left, right;
    };
    std::vector<Expected> expected;
    std::map<std::pair<int, int>, std::size_t> found;
    for (std::size_t t = 0; t < p.m_triangles.size(); ++t) {
        auto const& c = p.m_triangles[t];
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
        for (int k = 0; k < 3; ++k) {
            int const a = c[k], b = c[(k + 1) % 3];
            auto const [it, added] = found.try_emplace({std::min(a, b), std::max(a, b)}, expected.size());
            if (added)
                expected.push_back({a, b, static_cast<int>(t), -1});
            else
                (expected[it->second].start == a ? expected[it->second].left : expected[it->second].right) =
                    static_cast<int>(t);
        }
    }

    int const saved = omp_get_max_threads();
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        HLRModel m;
        m.build(p);
        HLRTriangleData const& d = m.triangleData().front();
        ASSERT_EQ(d.m_edges.size(), expected.size()) << threads;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            HLRTriangleEdge const& e = d.m_edges[k];
            Expected const& x = expected[k];
            ASSERT_EQ(d.start(e).index, x.start) << k;
            ASSERT_EQ(d.end(e).index, x.end) << k;
            ASSERT_EQ(d.leftTriangle(e)->index, x.left) << k;
            ASSERT_EQ(d.rightTriangle(e) ? d.rightTriangle(e)->index : -1, x.right) << k;
        }
    }
    omp_set_num_threads(saved);
}

TEST(HLRModel, SetsTheCodingFrameFromItsBox)
{
    Polygon3D p;
    HLRTest::addBox(p, {1, 2, 3}, {4, 6, 8});
    HLRModel m;
    m.build(p);
    EXPECT_EQ(frame3D().box.min().x(), 1.0);
    EXPECT_EQ(frame3D().box.max().z(), 8.0);
    EXPECT_GT(frame3D().scale[0], 0.0);
}

namespace {

std::vector<long> g_percents;
int note(long percent, long)
{
    g_percents.push_back(percent);
    return 1;
}
int cancel(long, long)
{
    return 0;
}

}  // namespace

TEST(HLRModel, DeclaredChildNeedsItsOpenParent)
{
    HLRModel m;
    m.setUpProgressObservation(&note);
    try {
        startProgressSession("HLRModel::buildShells", 1);
        FAIL();
    } catch (HLRError const& e) {
        EXPECT_STREQ(e.what(), "HLRProgressObservableProc::startSession(): Parent not in session.");
    }
}

TEST(HLRModel, ReportsBetweenSeventyAndHundredAndCancels)
{
    g_percents.clear();
    {
        HLRModel m;
        m.setUpProgressObservation(&note);
        m.build(quadStrip());
    }
    EXPECT_EQ(g_percents, (std::vector<long>{100, 100, 100}));
    {
        HLRModel m;
        m.setUpProgressObservation(&cancel);
        EXPECT_THROW(m.build(quadStrip()), HLRCancelException);
        EXPECT_TRUE(progressSessionStack().empty());
    }
    EXPECT_TRUE(progressSessionRegistry().empty());
}

namespace {

// A mesh shape over the given points and triangles.
boost::intrusive_ptr<Ky::KymMesh> meshShape(Ky::KymModel& model, Ky::KyaMeshPrimitive::VertexArray points,
                                            Ky::KyaMeshPrimitive::TriangleArray triangles)
{
    boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh);
    mesh->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(std::move(points)));
    mesh->SetVertexIndexArray(std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(std::move(triangles)));
    boost::intrusive_ptr<Ky::KymMesh> shape = model.Create<Ky::KymMesh>();
    shape->SetPrimitive(mesh);
    return shape;
}

// Two unit squares side by side along x = 1, each two triangles; the second lists an unused point first.
std::vector<boost::intrusive_ptr<Ky::KymMesh>> touchingSquares(Ky::KymModel& model)
{
    return {meshShape(model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}}),
            meshShape(model, {{9, 9, 9}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{{1, 2, 3}}, {{1, 3, 4}}})};
}

}  // namespace

TEST(HLRModel, MeshShapesMakeOneShellEachWithSeparateVertices)
{
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    for (bool perFace : {false, true}) {  // plain meshes are no body meshes: one face either way
        HLRModel m;
        m.build(touchingSquares(*model), perFace);
        ASSERT_EQ(m.shells().size(), 2u);
        ASSERT_EQ(m.triangleData().size(), 1u);
        HLRTriangleData const& d = m.triangleData().front();
        for (HLRShell const& s : m.shells()) {
            EXPECT_EQ(s.m_pTriangleData, &d);
            ASSERT_EQ(s.m_faces.size(), 1u);
            EXPECT_EQ(s.m_faces.front().m_triangles.size(), 2u);
            EXPECT_TRUE(s.m_freeEdges.empty());
        }
        // The unused point is not taken; the shared line has two vertices on each side.
        ASSERT_EQ(d.m_vertices.size(), 8u);
        for (std::size_t k = 0; k < d.m_vertices.size(); ++k) EXPECT_EQ(d.m_vertices[k].index, static_cast<int>(k));
        EXPECT_EQ(d.m_vertices[4].x, 1.0);  // the second shell's first corner
        HLRTriangle const* second = m.shells().back().m_faces.front().m_triangles.front();
        EXPECT_EQ(second->index, 2);
        EXPECT_EQ(&d.vertex(*second, 0), &d.m_vertices[4]);
        ASSERT_EQ(d.m_edges.size(), 10u);
        for (int a : {1, 4}) {  // both sides of x = 1 are boundaries
            HLRTriangleEdge const* e = findEdge(d, a, a == 1 ? 2 : 7);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(d.rightTriangle(*e), nullptr);
        }
        EXPECT_NE(d.rightTriangle(*findEdge(d, 0, 2)), nullptr);
        EXPECT_EQ(frame3D().box.max().x(), 2.0);  // the unused point (9, 9, 9) is not in the box
    }
}

TEST(HLRModel, MeshShapesWithoutMeshesAreSkipped)
{
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    Polygon3D p;
    HLRTest::addBox(p, {-1, -2, -3}, {1, 2, 3});
    HLRModel framed;
    framed.build(p);
    boost::intrusive_ptr<Ky::KymMesh> noArrays = model->Create<Ky::KymMesh>();
    noArrays->SetPrimitive(new Ky::KyaMesh);
    HLRModel m;
    m.build({nullptr, model->Create<Ky::KymMesh>(), noArrays, meshShape(*model, {{5, 5, 5}}, {})}, false);
    // Only the mesh with arrays but no triangles gives a shell; no triangle leaves the coding frame as it was.
    ASSERT_EQ(m.shells().size(), 1u);
    EXPECT_TRUE(m.shells().back().m_faces.front().m_triangles.empty());
    EXPECT_TRUE(m.triangleData().front().m_vertices.empty());
    EXPECT_EQ(frame3D().box.min().z(), -3.0);
}

TEST(HLRModel, MeshIndicesOutsideTheVerticesThrowAndBuildNothing)
{
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    auto shapes = touchingSquares(*model);
    shapes.push_back(meshShape(*model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 3}}}));
    HLRModel m;
    try {
        m.build(shapes, false);
        FAIL();
    } catch (HLRError const& e) {
        EXPECT_STREQ(e.what(), "HLRModel::build(): Vertex index out of range.");
    }
    EXPECT_TRUE(m.shells().empty());
    EXPECT_TRUE(m.triangleData().empty());
}

TEST(HLRModel, BodyMeshesAreKnownByTheirClass)
{
    Ky::KyaMesh const plain;
    EXPECT_FALSE(HLRModel::isBodyMesh(plain));
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KyaMeshBody> const body(new Ky::KyaMeshBody(model->Create<Ky::KymBody>(), 0.1, 0.2, 8.0));
    EXPECT_TRUE(HLRModel::isBodyMesh(*body));
}

TEST(HLRModel, PerFaceSwitchSplitsATessellatedBoxAtItsFaceBorders)
{
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    ON_3dPoint const lo(1, 2, 3), hi(3, 3, 6);
    KyTest::SolidBody const box = KyTest::MakeBoxSolid(*model, lo, hi - lo);
    boost::intrusive_ptr<Ky::KymMesh> const shape =
        box.body->Tessellate(0.0002 * box.size, 0.2617993877991494, 8.0, nullptr);
    ASSERT_TRUE(shape);
    // On a border of the box: two of the three coordinates at a bound.
    auto onBoxEdge = [&](HLRTriangleVertex const& v) {
        double const p[3] = {v.x, v.y, v.z};
        int atBound = 0;
        for (int i = 0; i < 3; ++i) atBound += std::abs(p[i] - lo[i]) < 1e-9 || std::abs(p[i] - hi[i]) < 1e-9;
        return atBound >= 2;
    };
    {
        HLRModel m;
        m.build({shape}, false);
        ASSERT_EQ(m.shells().size(), 1u);
        EXPECT_EQ(m.shells().front().m_faces.size(), 1u);
        HLRTriangleData const& d = m.triangleData().front();
        for (HLRTriangleEdge const& e : d.m_edges) EXPECT_NE(d.rightTriangle(e), nullptr);
    }
    HLRModel m;
    m.build({shape}, true);
    ASSERT_EQ(m.shells().size(), 1u);
    ASSERT_EQ(m.shells().front().m_faces.size(), 6u);
    int boundaries = 0;
    HLRTriangleData const& d = m.triangleData().front();
    for (HLRTriangleEdge const& e : d.m_edges) {
        if (d.rightTriangle(e)) continue;
        ++boundaries;
        EXPECT_TRUE(onBoxEdge(d.start(e)) && onBoxEdge(d.end(e)));
    }
    EXPECT_GE(boundaries, 24);
}

TEST(HLRModel, CompactPartRenumbersInOrderOfFirstUse)
{
    HLRMeshPart face;
    face.vertices = std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(
        Ky::KyaMeshPrimitive::VertexArray{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    face.triangles = std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(
        Ky::KyaMeshPrimitive::TriangleArray{{{4, 2, 3}}, {{3, 2, 0}}});
    HLRMeshPart const c = HLRModel::compactPart(face);
    ASSERT_EQ(c.vertices->size(), 4u);
    EXPECT_EQ((*c.vertices)[0].x, 4.0);
    EXPECT_EQ((*c.vertices)[1].x, 2.0);
    EXPECT_EQ((*c.vertices)[2].x, 3.0);
    EXPECT_EQ((*c.vertices)[3].x, 0.0);
    ASSERT_EQ(c.triangles->size(), 2u);
    EXPECT_EQ((*c.triangles)[0], (Ky::KyaMeshPrimitive::TriangleIndex{{0, 1, 2}}));
    EXPECT_EQ((*c.triangles)[1], (Ky::KyaMeshPrimitive::TriangleIndex{{2, 1, 3}}));
    face.triangles =
        std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(Ky::KyaMeshPrimitive::TriangleArray{{{0, 1, 5}}});
    EXPECT_THROW(HLRModel::compactPart(face), HLRError);
}

TEST(HLRModel, PointsAPartStoresMoreThanOnceAreOneVertex)
{
    struct Case {
        char const* name;
        Polygon3D mesh;
        std::size_t vertices, edges;
    };
    Polygon3D box;
    HLRTest::addBox(box, {1, 2, 3}, {3, 3, 6});
    Case const cases[] = {
        {"a sphere whose pole triangles each have their own pole point", HLRTest::uvSphere({100, 0, 15}, 8, 6, 8),
         2 + 5 * 8, 3 * (2 + 5 * 8) - 6},
        {"a box whose faces store their own corners, the later copies off by noise", HLRTest::facesApart(box, 2, 1e-15),
         8, 18},
    };
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<Ky::KymMesh> const shape = model->Create<Ky::KymMesh>();
        shape->SetPrimitive(HLRTest::meshOf(c.mesh));
        HLRModel m;
        m.build({shape}, false);
        HLRTriangleData const& d = m.triangleData().front();
        EXPECT_EQ(d.m_vertices.size(), c.vertices);
        ASSERT_EQ(d.m_edges.size(), c.edges);
        // Closed: every edge between two triangles, classified by both.
        for (HLRTriangleEdge const& e : d.m_edges) EXPECT_NE(d.rightTriangle(e), nullptr);
        // Vertices in order of first use, each at the position of the first point of its copies.
        std::size_t next = 0;
        std::vector<bool> made(c.mesh.m_vertices.size());
        for (auto const& t : c.mesh.m_triangles)
            for (std::int32_t i : t) {
                ON_3dPoint const& p = c.mesh.m_vertices[static_cast<std::size_t>(i)];
                auto const first = static_cast<std::size_t>(
                    std::find_if(c.mesh.m_vertices.begin(), c.mesh.m_vertices.end(),
                                 [&](ON_3dPoint const& q) { return q.DistanceTo(p) < 1e-12; }) -
                    c.mesh.m_vertices.begin());
                if (made[first]) continue;
                made[first] = true;
                ASSERT_LT(next, d.m_vertices.size());
                HLRTriangleVertex const& v = d.m_vertices[next++];
                EXPECT_EQ(ON_3dPoint(v.x, v.y, v.z), c.mesh.m_vertices[first]);
            }
        EXPECT_EQ(next, c.vertices);
    }
}

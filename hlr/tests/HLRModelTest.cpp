#include <gtest/gtest.h>

#include <vector>

#include "HLRScenes.h"
#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRModel.h"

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
        if ((e.m_pStart->index == a && e.m_pEnd->index == b) || (e.m_pStart->index == b && e.m_pEnd->index == a)) return &e;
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
    EXPECT_EQ(diagonal->m_pStart->index, 2);
    EXPECT_EQ(diagonal->m_pLeftTriangle->index, 0);
    EXPECT_EQ(diagonal->m_pRightTriangle->index, 1);
    int boundaries = 0;
    for (HLRTriangleEdge const& e : d.m_edges) {
        boundaries += e.m_pRightTriangle == nullptr;
        // Start and end are two corners of the left triangle.
        auto const* const* c = e.m_pLeftTriangle->m_pVertices;
        EXPECT_TRUE(e.m_pStart == c[0] || e.m_pStart == c[1] || e.m_pStart == c[2]);
        EXPECT_TRUE(e.m_pEnd == c[0] || e.m_pEnd == c[1] || e.m_pEnd == c[2]);
        EXPECT_NE(e.m_pStart, e.m_pEnd);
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
    HLRTriangleEdge const* shared = findEdge(m.triangleData().front(), 1, 2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_pLeftTriangle->index, 1);
    EXPECT_EQ(shared->m_pRightTriangle, nullptr);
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
    Polygon3D const p = HLRTest::gridMesh(n, 0.0, n - 1.0, [](double x, double y) { return static_cast<int>(x * y) % 7 * 0.1; });
    HLRModel m;
    m.build(p);
    HLRTriangleData const& d = m.triangleData().front();
    std::size_t const cells = static_cast<std::size_t>(n - 1) * (n - 1);
    EXPECT_EQ(d.m_edges.size(), 3 * cells + 2 * (n - 1));
    std::size_t boundaries = 0;
    for (HLRTriangleEdge const& e : d.m_edges) {
        boundaries += e.m_pRightTriangle == nullptr;
        if (e.m_pRightTriangle) {
            EXPECT_NE(e.m_pRightTriangle, e.m_pLeftTriangle);
        }
    }
    EXPECT_EQ(boundaries, 4u * (n - 1));
    EXPECT_EQ(d.m_triangles.back().index, static_cast<int>(2 * cells - 1));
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
int cancel(long, long) { return 0; }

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

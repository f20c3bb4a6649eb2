#include <gtest/gtest.h>

#include "HLRScenes.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRHidingContext.h"

using namespace HLRTest;
using namespace KyHLR;

namespace {

View identityOrtho()
{
    View v{GLMatrix(), ortho(-3, 3, -3, 3, 0.5, 40), 0.5, 40};
    for (int i = 0; i < 4; ++i) v.modelView.at(i, i) = 1;
    return v;
}

}  // namespace

TEST(HLRProjectedModel, FacingOfCollinearAndEdgeOnTriangles)
{
    Polygon3D p;
    p.m_vertices = {ON_3dPoint(0, 0, -2), ON_3dPoint(1, 0, -2), ON_3dPoint(2, 0, -2),  // collinear
                    ON_3dPoint(0, 1, -2), ON_3dPoint(0, 1, -3),                          // with 0: the plane x = 0
                    ON_3dPoint(1, 1, -2)};
    p.m_triangles = {{0, 1, 2}, {0, 3, 4}, {0, 1, 5}, {0, 5, 1}};
    HidingRun const run(p, identityOrtho());
    auto const& tris = run.projected.triangleData().front()->m_triangles;
    ASSERT_EQ(tris.size(), 4u);
    EXPECT_EQ(tris[0].facing(), HLRProjectedTriangle::FACING_DEGENERATE);
    EXPECT_EQ(tris[1].facing(), HLRProjectedTriangle::FACING_BACK);
    EXPECT_EQ(tris[2].facing(), HLRProjectedTriangle::FACING_FRONT);
    EXPECT_EQ(tris[3].facing(), HLRProjectedTriangle::FACING_BACK);
    // Without free edges the edge count is that of the triangle edges.
    EXPECT_EQ(run.projected.edgeCount(), run.model.triangleData().front().m_edges.size());
    EXPECT_TRUE(run.projected.shells().front()->m_freeEdgeData.m_vertices.empty());
}

TEST(HLRProjectedModel, OnlyValidUnhiddenFeatureEdgesAreQueried)
{
    Polygon3D p;
    p.m_vertices = {ON_3dPoint(0, 0, -2), ON_3dPoint(1, 0, -2), ON_3dPoint(1, 1, -2), ON_3dPoint(0, 1, -2)};
    p.m_triangles = {{0, 1, 2}, {0, 2, 3}};
    HidingRun run(p, identityOrtho());
    auto& edges = run.projected.triangleData().front()->m_edges;
    ASSERT_EQ(edges.size(), 5u);
    auto queried = run.projected.edgesToHide();
    EXPECT_EQ(queried.size(), 4u);  // the smooth diagonal is no line
    for (auto* e : queried) EXPECT_TRUE(e->type() & HLRProjectedTriangleEdge::BOUNDARY_EDGE);
    queried[0]->hideAll();
    queried[1]->setValid(false);
    EXPECT_EQ(run.projected.edgesToHide().size(), 2u);
}

TEST(HLRProjectedModel, NearPlaneCutsTheModelInPerspectiveOnly)
{
    Polygon3D p;
    addBox(p, {0, 0, 0}, {1, 1, 1});
    double const eye[3] = {0.5, 0.5, 1.6}, target[3] = {0.5, 0.5, 0}, up[3] = {0, 1, 0};
    View const perspective{lookAt(eye, target, up), frustum(-1, 1, -1, 1, 1, 40), 1.0, 40};
    HidingRun const cut(p, perspective);
    auto const& data = *cut.projected.triangleData().front();
    for (HLRProjectedTriangle const& t : data.m_triangles) {
        double zmax = -1e9;
        for (int k = 0; k < 3; ++k) zmax = std::max(zmax, t.vertex(k)->m_view.z());
        EXPECT_EQ(t.isNearClipped(), zmax > -1.0) << zmax;
    }
    for (HLRProjectedTriangleEdge const& e : data.m_edges) {
        bool const far = e.startVertex()->m_view.z() < -1.1 && e.endVertex()->m_view.z() < -1.1;
        EXPECT_EQ(e.isValid(), far);
    }
    View const flat{perspective.modelView, ortho(-1, 1, -1, 1, 1, 40), 1.0, 40};
    HidingRun const whole(p, flat);
    for (HLRProjectedTriangle const& t : whole.projected.triangleData().front()->m_triangles) EXPECT_FALSE(t.isNearClipped());
    for (HLRProjectedTriangleEdge const& e : whole.projected.triangleData().front()->m_edges) EXPECT_TRUE(e.isValid());
}

TEST(HLRProjectedModel, SingleEdgeHidingAgreesWithThePass)
{
    Polygon3D p;
    addBox(p, {0, 0, 0}, {1, 1, 1});
    addBox(p, {-1.6, -0.9, -0.7}, {-0.5, 0.6, 1.4});
    HidingRun run(p, orthographicView({6.0, 4.5, 3.5}));
    int compared = 0;
    for (HLRProjectedTriangleEdge const& e : run.projected.triangleData().front()->m_edges) {
        if (!e.isFeatureLine()) continue;
        HLRProjectedTriangleEdge fresh(e.startVertex(), e.endVertex(), e.leftTriangle(), e.rightTriangle());
        fresh.setType(135 * M_PI / 180);
        fresh.setBoundingBox2D();
        fresh.setBoundingBox3D();
        run.projected.hideEdge(fresh);
        // The visiting order differs, so compare what is hidden, not how the intervals were merged.
        for (double t = 0.005; t < 1.0; t += 0.01) {
            if (nearAnIntervalEnd(e, t, 0.002) || nearAnIntervalEnd(fresh, t, 0.002)) continue;
            EXPECT_EQ(hiddenAt(fresh, t), hiddenAt(e, t)) << t;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 24);
}

TEST(HLRProjectedModel, HidingObjectsRefuseSingleBoxes)
{
    HLRProjectedTriangle t;
    EXPECT_THROW(t.setBoundingBox2D(), HLRError);
    try {
        t.setBoundingBox3D();
        FAIL();
    } catch (HLRError const& e) {
        EXPECT_STREQ(e.what(), "HLRHidingObject::setBoundingBox3D(): Invalid call");
    }
}

TEST(HLRProjectedModel, ToleranceOfFreeEdgesIsTenThousandTimesLarger)
{
    Polygon3D p;
    addBox(p, {0, 0, 0}, {1, 2, 3});
    HidingRun const run(p, orthographicView({6.0, 4.5, 3.5}));
    HLRHidingContext const& c = hidingContext();
    EXPECT_GT(c.depthTolerance, 0.0);
    EXPECT_DOUBLE_EQ(c.freeEdgeDepthTolerance, 10000 * c.depthTolerance);
    EXPECT_DOUBLE_EQ(c.screenTolerance, 1e-6 * run.projected.box2D().minExtent());
    EXPECT_TRUE(c.orthographic);
}

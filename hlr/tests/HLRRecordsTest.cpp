#include <gtest/gtest.h>

#include <utility>

#include "kyhlr/HLRRecords.h"
#if __has_include("atltypes.h")
#include "kyhlr/HLRViewInfoCriteria.h"
#define KY_HAVE_RECT 1
#endif

using namespace KyHLR;

TEST(HLRRecords, ProjectorCriteriaDefaults)
{
    ProjectorCriteria const c;
    EXPECT_FALSE(c.m_bSilhouette || c.m_bConcaveSharpEdge || c.m_bConvexSharpEdge || c.m_bHiddenLine ||
                 c.m_bPerFaceMesh);
    EXPECT_EQ(c.m_dSharpEdgeAngle, 135.0);
    Polygon3D const p;
    EXPECT_TRUE(p.m_vertices.empty() && p.m_triangles.empty());
}

TEST(HLRRecords, MovingTakesThePointsAndKeepsTheType)
{
    StrokeLine s;
    s.m_points = {ON_2dPoint(1, 2), ON_2dPoint(3, 4)};
    s.m_type = 7;
    StrokeLine const copy = s;
    EXPECT_EQ(s.m_points.size(), 2u);
    StrokeLine const moved = std::move(s);
    EXPECT_TRUE(s.m_points.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_EQ(s.m_type, 7);
    EXPECT_EQ(moved.m_points.size(), 2u);
    EXPECT_EQ(copy.m_type, 7);

    UserPolyline u;
    u.m_points = {ON_3dPoint(1, 2, 3)};
    u.m_type = 3;
    UserPolyline v;
    v = std::move(u);
    EXPECT_TRUE(u.m_points.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_EQ(u.m_type, 3);
    EXPECT_EQ(v.m_points.size(), 1u);
}

TEST(HLRRecords, ViewInfoCriteriaDefaults)
{
#ifdef KY_HAVE_RECT
    ViewInfoCriteria const v;
    EXPECT_TRUE(v.m_modelView.IsIdentity());
    EXPECT_TRUE(v.m_projection.IsIdentity());
    EXPECT_EQ(v.m_dNear, 0.0);
    EXPECT_EQ(v.m_dFar, 0.0);
    EXPECT_EQ(v.m_viewport.left | v.m_viewport.top | v.m_viewport.right | v.m_viewport.bottom, 0);
#else
    GTEST_SKIP() << "RECT is not declared yet";
#endif
}

#include <gtest/gtest.h>

#include "kygeometry/PointRelations2D.h"

using Ky::PointRelation;

TEST(PointRelations2D, IsPointOnLine)
{
    struct Case {
        ON_2dPoint p, a, b;
        bool on;
    };
    const ON_2dPoint a(0, 0), b(1, 0);
    const Case cases[] = {
        {{0.5, 0.09}, a, b, true},    // squared distance 0.0081
        {{0.5, -0.11}, a, b, false},  // 0.0121
        {{0.5, 0.0}, a, b, true},
        {{-0.09, 0.0}, a, b, true},  // before the start, within the tolerance of a
        {{-0.11, 0.0}, a, b, false},
        {{-0.06, 0.06}, a, b, true},   // 0.0072 from a
        {{-0.08, 0.08}, a, b, false},  // along-error 0.0064 passes, 0.0128 from a does not
        {{1.05, 0.05}, a, b, true},    // beyond the end, 0.005 from b
        {{1.2, 0.0}, a, b, false},
        {{0.0, 0.0}, a, b, true},
        {{0.5, 0.5}, {0, 0}, {1, 1}, true},
        {{0.0, 0.0}, {0, 0}, {0, 0}, false},  // a segment without length holds no point
    };
    for (const Case& c : cases) EXPECT_EQ(Ky::IsPointOnLine(0.01, c.p, c.a, c.b), c.on) << c.p.x << "," << c.p.y;
}

TEST(PointRelations2D, PointToTriangle)
{
    const ON_2dPoint ccw[3] = {{0, 0}, {4, 0}, {0, 4}};
    const ON_2dPoint cw[3] = {{0, 0}, {0, 4}, {4, 0}};
    struct Case {
        ON_2dPoint p;
        PointRelation ccw, cw;
    };
    const Case cases[] = {
        {{0, 0}, PointRelation::OnVertex0, PointRelation::OnVertex0},
        {{4, 0}, PointRelation::OnVertex1, PointRelation::OnVertex2},  // found on edge 0 as its end
        {{0, 4}, PointRelation::OnVertex2, PointRelation::OnVertex1},
        {{4.05, 0}, PointRelation::OnVertex1, PointRelation::OnVertex2},
        {{2, 0}, PointRelation::OnEdge01, PointRelation::OnEdge20},
        {{2, 2}, PointRelation::OnEdge12, PointRelation::OnEdge12},
        {{0, 2}, PointRelation::OnEdge20, PointRelation::OnEdge01},
        {{1, 1}, PointRelation::Inside, PointRelation::Inside},
        {{0.5, 3.0}, PointRelation::Inside, PointRelation::Inside},
        {{3, 3}, PointRelation::Outside, PointRelation::Outside},
        {{-1, 1}, PointRelation::Outside, PointRelation::Outside},
        {{-1, 0}, PointRelation::Outside, PointRelation::Outside},  // ray along the bottom edge, through a vertex
        {{-1, 4}, PointRelation::Outside, PointRelation::Outside},  // ray through the top vertex
        {{5, 2}, PointRelation::Outside, PointRelation::Outside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ky::GetRelationOfPointToTriangle(0.01, c.p, ccw), c.ccw) << c.p.x << "," << c.p.y;
        EXPECT_EQ(Ky::GetRelationOfPointToTriangle(0.01, c.p, cw), c.cw) << c.p.x << "," << c.p.y;
    }
}

TEST(PointRelations2D, PointToPolygon)
{
    // An L: the notch [1,2] x [1,2] is outside.
    const std::vector<ON_2dPoint> L = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct Case {
        ON_2dPoint p;
        int relation;
    };
    const Case cases[] = {
        {{0.5, 0.5}, 1}, {{1.5, 0.5}, 1}, {{0.5, 1.5}, 1}, {{1.5, 1.5}, -1}, {{3, 0.5}, -1},
        {{-1, 1}, -1},   {{1, 0}, 0},     {{1.5, 1.0}, 0}, {{0, 2}, 0},      {{0, 1}, 0},  // closing edge
        {{0.5, 1.0}, 1},                                                                   // at the height of a vertex
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ky::GetRelationOfPointToPolygon(1e-9, c.p, L), c.relation) << c.p.x << "," << c.p.y;
    EXPECT_EQ(Ky::GetRelationOfPointToPolygon(0.01, ON_2dPoint(0, 0), {}), -1);
    EXPECT_EQ(Ky::GetRelationOfPointToPolygon(0.01, ON_2dPoint(0, 0), {{0, 0}}), -1);
}

/*
 * Feeds closed polylines of 3D points to KyaUVPolylineLoopCreator and checks the UV positions it
 * writes back into them. The run may also add points at a pole and extend the surface past its
 * seam, so the checks look at both the point list and the surface afterwards. Each table row runs
 * twice on one creator, with a fresh point list for the second run. A surface with a spoilt knot
 * vector is tested apart and must be refused both times.
 */
#include <kybrep/KyaUVPolylineLoopCreator.h>
#include <kygeometry/PeriodicSurfaceExtension.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "SampleSurfaces.h"

namespace {

using namespace KyBrepTest;
using Ky::KyaUVPolylineLoopCreator;
using Point = KyaUVPolylineLoopCreator::Point;

constexpr double kTolerance = 1e-4;

// Sets nothing but the position; the other members keep their defaults until the creator fills
// them.
std::vector<Point> PointsOf(std::vector<ON_3dPoint> const& positions)
{
    std::vector<Point> points(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) points[i].point = positions[i];
    return points;
}

// The angle is in radians around the z axis; angle 0 gives (radius, 0, z), where the seam cases
// below place their points.
ON_3dPoint OnCylinder(double radius, double angle, double z)
{
    return ON_3dPoint(radius * std::cos(angle), radius * std::sin(angle), z);
}

struct PolylineCase {
    const char* name;
    // A factory rather than a surface, because a run may change the surface and a row must not
    // inherit that from another.
    std::function<std::shared_ptr<ON_NurbsSurface>()> surface;
    std::vector<ON_3dPoint> points;
    bool expected;
    // Checks on the result and on the surface after the run.
    std::function<void(std::vector<Point> const&, ON_NurbsSurface const&)> check;
};

// Every UV maps onto its point, and consecutive UVs stay within half a period in an extended direction.
void ExpectMapsAndContinues(std::vector<Point> const& points, ON_NurbsSurface const& surface)
{
    // The base domain is the one before any extension. Where it differs from the present domain,
    // that direction was extended, and only there is the step between neighbours limited.
    const ON_Interval base[2] = {Ky::GetBaseDomain(kTolerance, 0, surface), Ky::GetBaseDomain(kTolerance, 1, surface)};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_LT(surface.PointAt(points[i].uv.x, points[i].uv.y).DistanceTo(points[i].point), 10 * kTolerance) << i;
        // The index wraps, so the step from the last point back to the first is tested as well.
        ON_2dPoint const& next = points[(i + 1) % points.size()].uv;
        for (int d = 0; d < 2; ++d) {
            if (base[d] != surface.Domain(d)) {
                EXPECT_LT(std::abs((d ? next.y : next.x) - (d ? points[i].uv.y : points[i].uv.x)),
                          0.5 * base[d].Length())
                    << i;
            }
        }
    }
}

// Walks from -halfAngle to halfAngle at z = 1 and back at z = 2, which closes without repeating a
// point. With 0.5 and 8 the steps are 0.125 radians and the fifth point, -0.5 + 1.0 * 4 / 8 = 0,
// lies on the seam itself.
std::vector<ON_3dPoint> AroundSeam(double halfAngle, int steps)
{
    std::vector<ON_3dPoint> points;
    for (int k = 0; k <= steps; ++k) points.push_back(OnCylinder(2.0, -halfAngle + 2 * halfAngle * k / steps, 1.0));
    for (int k = 0; k <= steps; ++k) points.push_back(OnCylinder(2.0, halfAngle - 2 * halfAngle * k / steps, 2.0));
    return points;
}

TEST(UVPolylineLoopCreator, EdgeCases)
{
    const double r = 2.0;
    const PolylineCase cases[] = {
        {"two points", [] { return PlaneSurface(10, 10); }, {{1, 1, 0}, {2, 2, 0}}, false, nullptr},
        {"plane",
         [] { return PlaneSurface(10, 10); },
         {{1, 1, 0}, {9, 1, 0}, {9, 8, 0}, {1, 8, 0}},
         true,
         [](std::vector<Point> const& points, ON_NurbsSurface const& surface) {
             ASSERT_EQ(points.size(), 4u);
             ExpectMapsAndContinues(points, surface);
             // The plane's parameters equal its x and y here, so the third point (9, 8, 0) must
             // come back as (9, 8).
             EXPECT_NEAR(points[2].uv.x, 9.0, 1e-6);
             EXPECT_NEAR(points[2].uv.y, 8.0, 1e-6);
             for (auto const& p : points) EXPECT_LT(p.dist, kTolerance);
         }},
        {"cylinder across the seam", [] { return CylinderSurface(2.0, 3.0); }, AroundSeam(0.5, 8), true,
         ExpectMapsAndContinues},
        {"winding loop", [] { return CylinderSurface(2.0, 3.0); },
         [] {
             // One full turn in steps of 15 degrees, rising from z = 1.0 to 1.23. Followed
             // continuously, u ends a whole period away from its start, so the loop cannot close
             // in UV.
             std::vector<ON_3dPoint> points;
             for (int k = 0; k < 24; ++k) points.push_back(OnCylinder(2.0, 2 * ON_PI * k / 24, 1.0 + 0.01 * k));
             return points;
         }(),
         false, nullptr},
        {"sphere over the north pole",
         [r] { return SphereSurface(r); },
         // Counter-clockwise in (u, v): along the equator, up at a quarter turn, over the pole, down at u = 0.
         {{r, 0, 0},
          {r * std::cos(ON_PI / 4), r * std::sin(ON_PI / 4), 0},
          {0, r, 0},
          {0, r * std::cos(0.7), r * std::sin(0.7)},
          {0, 0, r},
          {r * std::cos(0.7), 0, r * std::sin(0.7)}},
         true,
         [](std::vector<Point> const& points, ON_NurbsSurface const& surface) {
             // The pole point became two points at v max, arriving with the u before, leaving with the u after.
             ASSERT_EQ(points.size(), 7u);
             const double vMax = surface.Domain(1).Max();
             EXPECT_EQ(points[4].degenState, 4);
             EXPECT_EQ(points[5].degenState, 4);
             EXPECT_DOUBLE_EQ(points[4].uv.y, vMax);
             EXPECT_DOUBLE_EQ(points[5].uv.y, vMax);
             EXPECT_DOUBLE_EQ(points[4].uv.x, points[3].uv.x);
             EXPECT_DOUBLE_EQ(points[5].uv.x, points[6].uv.x);
             // The walk reaches the pole at a quarter turn and leaves it at u = 0. Input point 5
             // is now at index 6, behind the added pole point.
             EXPECT_NEAR(points[3].uv.x - points[6].uv.x, ON_PI / 2, 1e-3);
             for (size_t i : {0, 1, 2, 3, 6})
                 EXPECT_LT(surface.PointAt(points[i].uv.x, points[i].uv.y).DistanceTo(points[i].point),
                           10 * kTolerance);
         }},
        // Every point within 5 tolerances of the seam: the walk starts at index 0 on a side of the base rectangle.
        {"all points near a seam",
         [] { return CylinderSurface(2.0, 3.0); },
         {OnCylinder(2.0, 1e-5, 0.5), OnCylinder(2.0, 1e-5, 2.5), OnCylinder(2.0, -1e-5, 2.5),
          OnCylinder(2.0, -1e-5, 0.5)},
         true,
         [](std::vector<Point> const& points, ON_NurbsSurface const& surface) {
             // Read from the base domain, since the surface's own domain may reach past the seam
             // after the run.
             const ON_Interval u = Ky::GetBaseDomain(kTolerance, 0, surface);
             // The next point lies up the cylinder: the start takes the side u max.
             EXPECT_DOUBLE_EQ(points[0].uv.x, u.Max());
             // Points at both 1e-5 and -1e-5 must stay beside u max. One placed at u min instead
             // would be a whole period away from its neighbour.
             for (size_t i = 1; i < points.size(); ++i) EXPECT_NEAR(points[i].uv.x, u.Max(), 1e-3) << i;
             ExpectMapsAndContinues(points, surface);
         }},
    };
    for (PolylineCase const& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = c.surface();
        ASSERT_TRUE(surface);
        KyaUVPolylineLoopCreator creator(kTolerance, surface);
        auto points = PointsOf(c.points);
        EXPECT_EQ(creator.Execute(points), c.expected);
        // Runs before the second Execute, so it sees the surface as the first run left it.
        if (c.check) c.check(points, *surface);
        // The creator keeps its analysis: a second run on fresh points gives the same answer.
        auto again = PointsOf(c.points);
        EXPECT_EQ(creator.Execute(again), c.expected);
    }
}

TEST(UVPolylineLoopCreator, SurfaceWithoutTreeFailsCleanly)
{
    auto broken = SphereSurface(1.0);
    // Lifts the first u knot above the last one, so the knots no longer ascend. The singular side
    // must survive this, as the next line makes sure.
    broken->m_knot[0][0] = broken->m_knot[0][broken->KnotCount(0) - 1] + 1.0;
    ASSERT_TRUE(broken->IsSingular(2));
    KyaUVPolylineLoopCreator creator(kTolerance, broken);
    auto points = PointsOf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_FALSE(creator.Execute(points));
    // Asks the same creator again: a failed analysis must give a plain refusal the second time
    // too.
    EXPECT_FALSE(creator.Execute(points));
}

}  // namespace

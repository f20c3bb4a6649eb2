/*
 * Runs Ky::ConvertPolylineCurve on a curve that already is a polyline, on a circle and on empty
 * pointers. The first must come back as the same object, the second as a closed polyline within
 * the tolerance, the last as an empty result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kygeometry/PolylineCurveConversion.h"

TEST(PolylineCurveConversion, PolylinesAreSharedOtherCurvesRefinedNullStaysEmpty)
{
    ON_3dPointArray points;
    points.Append(ON_3dPoint(0, 0, 0)), points.Append(ON_3dPoint(1, 0, 0)), points.Append(ON_3dPoint(1, 1, 0));
    auto polyline = std::make_shared<ON_PolylineCurve>(points);
    std::shared_ptr<ON_Curve> asCurve = polyline;
    // asCurve is already counted here, so `same` must raise the count by exactly one: a shared
    // pointer, not a copy.
    const long owners = polyline.use_count();
    auto same = Ky::ConvertPolylineCurve(asCurve, 0.1);
    EXPECT_EQ(same.get(), polyline.get());
    EXPECT_EQ(polyline.use_count(), owners + 1);
    std::shared_ptr<const ON_Curve> asConst = polyline;
    EXPECT_EQ(Ky::ConvertPolylineCurve(asConst, 0.1).get(), polyline.get());

    const double r = 5.0, tol = 1e-3;
    const ON_Circle circle(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 1)), r);
    std::shared_ptr<const ON_Curve> arc = std::make_shared<ON_ArcCurve>(circle);
    auto converted = Ky::ConvertPolylineCurve(arc, tol);
    ASSERT_TRUE(converted);
    const ON_Polyline& pl = converted->m_pline;
    ASSERT_GT(pl.Count(), 16);
    EXPECT_LT(pl[0].DistanceTo(pl[pl.Count() - 1]), 1e-12);
    // Its points lie on the circle and its segments' middles within the tolerance of it.
    for (int i = 0; i < pl.Count(); ++i) {
        EXPECT_NEAR(pl[i].DistanceTo(circle.Center()), r, 1e-9);
        if (i + 1 < pl.Count()) {
            const ON_3dPoint mid = 0.5 * (pl[i] + pl[i + 1]);
            // The gap between a chord's middle and the circle is its largest; with r = 5 and tol =
            // 0.001 a segment may span about 0.04 radians. The factor leaves room for rounding.
            EXPECT_LE(r - mid.DistanceTo(circle.Center()), tol * 1.0001);
        }
    }

    EXPECT_FALSE(Ky::ConvertPolylineCurve(std::shared_ptr<const ON_Curve>(), tol));
    EXPECT_FALSE(Ky::ConvertPolylineCurve(std::shared_ptr<ON_Curve>(), tol));
}

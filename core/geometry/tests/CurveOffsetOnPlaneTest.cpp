#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "kygeometry/CurveOffsetOnPlane.h"

namespace {

using Style = Ky::CurveOffsetCornerStyle;

std::shared_ptr<const ON_Curve> Polyline(std::vector<ON_3dPoint> points)
{
    ON_3dPointArray array;
    for (auto const& p : points) array.Append(p);
    return std::make_shared<ON_PolylineCurve>(array);
}

std::vector<ON_3dPoint> CurvePoints(const ON_Curve& curve)
{
    auto const* polyline = ON_PolylineCurve::Cast(&curve);
    EXPECT_TRUE(polyline);
    std::vector<ON_3dPoint> points;
    if (polyline)
        for (int i = 0; i < polyline->PointCount(); ++i) points.push_back(polyline->m_pline[i]);
    return points;
}

void ExpectPoints(const std::vector<ON_3dPoint>& got, const std::vector<ON_3dPoint>& expected, const std::string& name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_LE(got[i].DistanceTo(expected[i]), 1e-12) << name << " point " << i;
}

// The pieces of a round offset: 'L' for a line, 'A' for an arc, with their ends.
std::string Pieces(const ON_Curve& curve)
{
    auto const* poly = ON_PolyCurve::Cast(&curve);
    EXPECT_TRUE(poly);
    std::string kinds;
    if (poly)
        for (int i = 0; i < poly->Count(); ++i) kinds += ON_ArcCurve::Cast(poly->SegmentCurve(i)) ? 'A' : 'L';
    return kinds;
}

const std::vector<ON_3dPoint> kL = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};

}  // namespace

TEST(CurveOffsetOnPlane, SharpCornersOfAnLShape)
{
    struct Case {
        double d;
        std::vector<ON_3dPoint> expected;
    };
    for (Case const& c : {Case{1.0, {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}},  // outer miter
                          Case{-1.0, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},     // legs shortened to meet inside
                          Case{0.0, kL}}) {
        auto offset = Ky::OffsetCurveOnPlane(Polyline(kL), ON_Plane::World_xy, c.d, 0.01, Style::Sharp);
        ASSERT_TRUE(offset) << c.d;
        ExpectPoints(CurvePoints(*offset), c.expected, "d " + std::to_string(c.d));
    }
}

TEST(CurveOffsetOnPlane, RoundCornersOfAnLShape)
{
    auto outer = Ky::OffsetCurveOnPlane(Polyline(kL), ON_Plane::World_xy, 1.0, 0.01, Style::Round);
    ASSERT_TRUE(outer);
    ASSERT_EQ(Pieces(*outer), "LAL");
    auto const* poly = ON_PolyCurve::Cast(outer.get());
    EXPECT_LE(poly->PointAtStart().DistanceTo(ON_3dPoint(0, -1, 0)), 1e-12);
    EXPECT_LE(poly->SegmentCurve(0)->PointAtEnd().DistanceTo(ON_3dPoint(10, -1, 0)), 1e-12);
    auto const* arc = ON_ArcCurve::Cast(poly->SegmentCurve(1));
    EXPECT_NEAR(arc->m_arc.Radius(), 1.0, 1e-12);
    EXPECT_LE(arc->m_arc.Center().DistanceTo(ON_3dPoint(10, 0, 0)), 1e-12);
    EXPECT_NEAR(arc->m_arc.AngleRadians(), ON_PI / 2, 1e-12);
    EXPECT_LE(poly->SegmentCurve(2)->PointAtStart().DistanceTo(ON_3dPoint(11, 0, 0)), 1e-12);
    EXPECT_LE(poly->PointAtEnd().DistanceTo(ON_3dPoint(11, 10, 0)), 1e-12);

    auto inner = Ky::OffsetCurveOnPlane(Polyline(kL), ON_Plane::World_xy, -1.0, 0.01, Style::Round);
    ASSERT_TRUE(inner);
    EXPECT_EQ(Pieces(*inner), "LL");
    EXPECT_LE(inner->PointAtStart().DistanceTo(ON_3dPoint(0, 1, 0)), 1e-12);
    EXPECT_LE(ON_PolyCurve::Cast(inner.get())->SegmentCurve(0)->PointAtEnd().DistanceTo(ON_3dPoint(9, 1, 0)), 1e-12);
}

TEST(CurveOffsetOnPlane, SmallTurnsAndZeroDistanceGetNoArc)
{
    const double slope = std::tan(0.5 * ON_PI / 180.0);  // half a degree
    auto small = Ky::OffsetCurveOnPlane(Polyline({{0, 0, 0}, {10, 0, 0}, {20, 10 * slope, 0}}), ON_Plane::World_xy, 1.0,
                                        0.01, Style::Round);
    ASSERT_TRUE(small);
    EXPECT_EQ(Pieces(*small), "LL");

    // With distance 0 neither the left nor the right turn is rounded: the polyline comes back as lines.
    const std::vector<ON_3dPoint> zigzag = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {25, 0, 0}};
    auto zero = Ky::OffsetCurveOnPlane(Polyline(zigzag), ON_Plane::World_xy, 0.0, 0.01, Style::Round);
    ASSERT_TRUE(zero);
    ASSERT_EQ(Pieces(*zero), "LLLL");
    auto const* poly = ON_PolyCurve::Cast(zero.get());
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(poly->SegmentCurve(i)->PointAtStart().DistanceTo(zigzag[std::size_t(i)]), 1e-12) << i;
        EXPECT_LE(poly->SegmentCurve(i)->PointAtEnd().DistanceTo(zigzag[std::size_t(i) + 1]), 1e-12) << i;
    }
}

TEST(CurveOffsetOnPlane, VanishingSegmentIsRemoved)
{
    // East, a short step north, then back west-north-west: the step vanishes under a large inward offset.
    const std::vector<ON_3dPoint> zigzag = {{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 5, 0}};
    const double d = -2.0;
    auto offset = Ky::OffsetCurveOnPlane(Polyline(zigzag), ON_Plane::World_xy, d, 0.01, Style::Sharp);
    ASSERT_TRUE(offset);
    const std::vector<ON_3dPoint> points = CurvePoints(*offset);
    ASSERT_EQ(points.size(), 3u);
    // The corner is where the offset lines of the two neighbours cross.
    ON_2dVector u(-10, 4);
    u.Unitize();
    const ON_2dPoint b0 = ON_2dPoint(10, 1) + ON_2dVector(u.y * d, -u.x * d);
    const double s = (2.0 - b0.y) / u.y;  // the first leg's offset line is y = 2
    const ON_3dPoint corner(b0.x + s * u.x, 2.0, 0.0);
    EXPECT_LE(points[1].DistanceTo(corner), 1e-9);
    EXPECT_LE(points[0].DistanceTo(ON_3dPoint(0, 2, 0)), 1e-12);
    EXPECT_LE(points[2].DistanceTo(ON_3dPoint(ON_3dPoint(0, 5, 0) + ON_3dVector(u.y * d, -u.x * d, 0))), 1e-12);
}

TEST(CurveOffsetOnPlane, CircleInATiltedPlane)
{
    ON_Plane plane(ON_3dPoint(3, -1, 2), ON_3dVector(1, 2, 0.5), ON_3dVector(-2, 1, 3));
    const double R = 5.0, tol = 1e-3;
    auto circle = std::make_shared<ON_ArcCurve>(ON_Circle(plane, R));
    for (Style style : {Style::Sharp, Style::Round})
        for (double d : {0.5, -0.5, 2.0, -2.0}) {
            const std::string name = std::string(style == Style::Sharp ? "sharp " : "round ") + std::to_string(d);
            auto offset = Ky::OffsetCurveOnPlane(circle, plane, d, tol, style);
            ASSERT_TRUE(offset) << name;
            const ON_Interval domain = offset->Domain();
            for (int i = 0; i <= 2000; ++i) {
                const ON_3dPoint p = offset->PointAt(domain.ParameterAt(i / 2000.0));
                EXPECT_NEAR(p.DistanceTo(plane.origin), R + d, 2 * tol) << name << " at " << i;
                EXPECT_NEAR(plane.DistanceTo(p), 0.0, 1e-9) << name;
            }
        }
}

TEST(CurveOffsetOnPlane, StylesAndDegenerateInput)
{
    try {
        Ky::OffsetCurveOnPlane(nullptr, ON_Plane::World_xy, 1.0, 0.01, static_cast<Style>(3));
        ADD_FAILURE() << "style 3 accepted";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "not implemented offset style");
    }
    // Two points that project onto one: nothing to offset.
    EXPECT_FALSE(Ky::OffsetCurveOnPlane(Polyline({{1, 1, 0}, {1, 1, 5}}), ON_Plane::World_xy, 1.0, 0.01, Style::Sharp));
    EXPECT_FALSE(Ky::OffsetCurveOnPlane(Polyline({{1, 1, 0}, {1, 1, 5}}), ON_Plane::World_xy, 1.0, 0.01, Style::Round));
}

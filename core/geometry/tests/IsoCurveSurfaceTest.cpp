/*
 * Checks surfaces lofted through circles or iso-curves against shapes known in advance. Tubes
 * through equal circles on one axis are measured against the exact cylinder, and general lofts
 * must pass through their input curves at the map keys. The helpers place the circles in one
 * tilted frame, with heights measured along its normal. The other tests fix the degree chosen for
 * a given number of curves and the inputs that must yield no surface.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kygeometry/IsoCurveSurface.h"
#include "kygeometry/TubeSurface.h"

namespace {

using IsoCurves = std::map<double, std::shared_ptr<ON_NurbsCurve>>;

// A tilted frame so that no coordinate happens to be exact.
ON_Plane Frame()
{
    // The plane scales its normal to unit length, so a height times zaxis is a true distance along
    // the axis.
    ON_Plane plane(ON_3dPoint(1.5, -2.0, 0.7), ON_3dVector(0.3, -0.4, 1.0));
    return plane;
}

// Largest deviation of sampled surface points from the cylinder of the frame's axis and radius r.
double CylinderDeviation(const ON_NurbsSurface& s, const ON_Plane& axis, double r)
{
    double worst = 0.0;
    // The line counts as infinite when distances are measured, so its unit length does not limit
    // the height of the tube.
    const ON_Line line(axis.origin, axis.origin + axis.zaxis);
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 36; ++j) {
            const ON_3dPoint p = s.PointAt(s.Domain(0).ParameterAt(i / 24.0), s.Domain(1).ParameterAt(j / 36.0));
            worst = std::max(worst, std::fabs(line.DistanceTo(p) - r));
        }
    return worst;
}

std::shared_ptr<ON_NurbsCurve> Circle(const ON_Plane& frame, double height, double r)
{
    ON_Plane plane = frame;
    plane.origin = frame.origin + height * frame.zaxis;
    // The plane stores its equation apart from its origin, so moving the origin requires this
    // update.
    plane.UpdateEquation();
    auto curve = std::make_shared<ON_NurbsCurve>();
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(ON_Circle(plane, r).GetNurbForm(*curve));
    return curve;
}

}  // namespace

TEST(TubeSurface, CirclesStackedAlongTheirNormalMakeTheCylinder)
{
    const ON_Plane frame = Frame();
    const double r = 2.5;
    for (std::vector<double> heights : {std::vector<double>{0, 3}, {0, 1, 4}, {0, 0.5, 2, 2.25, 6}}) {
        std::vector<ON_Circle> circles;
        std::vector<ON_Plane> planes;
        for (double h : heights) {
            ON_Plane plane = frame;
            plane.origin = frame.origin + h * frame.zaxis;
            plane.UpdateEquation();
            circles.emplace_back(plane, r);
            planes.push_back(plane);
        }
        // Both ways of describing the tube must meet the same checks.
        for (auto tube : {Ky::CreateTubeFromCircleArray(circles), Ky::CreateTubeFromCenterNormalArray(planes, r)}) {
            ASSERT_TRUE(tube) << heights.size();
            EXPECT_TRUE(tube->IsValid());
            // Two circles already give degree 3, because the end tangents add the conditions that
            // a cubic needs.
            EXPECT_EQ(tube->Degree(0), 3) << heights.size();
            EXPECT_EQ(tube->Domain(0)[0], 0.0);
            // The parameter along the tube is measured in length: heights 0, 0.5, 2, 2.25, 6 end
            // the domain at 6.
            EXPECT_NEAR(tube->Domain(0)[1], heights.back(), 1e-12) << heights.size();
            EXPECT_LE(CylinderDeviation(*tube, frame, r), 1e-9) << heights.size();
            // It leaves the first and the last circle along the axis.
            for (int end = 0; end < 2; ++end)
                for (double v : {0.1, 1.7, 4.0}) {
                    ON_3dPoint p;
                    ON_3dVector du, dv;
                    ASSERT_TRUE(tube->Ev1Der(tube->Domain(0)[end], tube->Domain(1).ParameterAt(v / 6.3), p, du, dv));
                    // The cross product vanishes for parallel vectors and is compared relative to
                    // the length of du. It would also accept a tangent pointing backwards, which
                    // the next check rules out.
                    EXPECT_LE(ON_CrossProduct(du, frame.zaxis).Length(), 1e-9 * du.Length()) << end << " " << v;
                    EXPECT_GT(du * frame.zaxis, 0.0);
                }
        }
    }
}

TEST(TubeSurface, RepeatedCentresAndTooFewCircles)
{
    const ON_Plane frame = Frame();
    ON_Plane shifted = frame;
    shifted.origin = frame.origin + 2.0 * frame.zaxis;
    shifted.UpdateEquation();
    // The second circle at the first one's centre is dropped; one circle makes no tube.
    EXPECT_FALSE(Ky::CreateTubeFromCircleArray({ON_Circle(frame, 1.0), ON_Circle(frame, 3.0)}));
    EXPECT_FALSE(Ky::CreateTubeFromCircleArray({ON_Circle(frame, 1.0)}));
    EXPECT_FALSE(Ky::CreateTubeFromCenterNormalArray({frame}, 1.0));
    // The two centres differ here, so it is the zero radius that is refused.
    EXPECT_FALSE(Ky::CreateTubeFromCenterNormalArray({frame, shifted}, 0.0));
    // With three, the repeated one is dropped and the radius of the first stays.
    auto tube = Ky::CreateTubeFromCircleArray({ON_Circle(frame, 1.0), ON_Circle(frame, 3.0), ON_Circle(shifted, 1.0)});
    ASSERT_TRUE(tube);
    // Two circles remain after the drop, and the two end tangents add a control point each.
    EXPECT_EQ(tube->CVCount(0), 2 + 2);
    EXPECT_LE(CylinderDeviation(*tube, frame, 1.0), 1e-9);
}

// Without tangents the degree is one less than the number of curves, up to 3: 2 curves give 1, 3
// give 2, and 4 or 6 give 3. With tangents circles give 3 at any count tested, while lines keep
// the plain rule.
TEST(IsoCurveSurface, DegreeAcrossTheCurves)
{
    const ON_Plane frame = Frame();
    // Lines have two control points: too few for the tangent option.
    auto line = [](double h) {
        auto c = std::make_shared<ON_NurbsCurve>();
        EXPECT_TRUE(ON_LineCurve(ON_3dPoint(0, 0, h), ON_3dPoint(1, h * h, h)).GetNurbForm(*c));
        // Lengths differ from line to line, and curves with differing knots give no surface, so
        // all of them are brought to the same domain.
        c->SetDomain(0.0, 1.0);  // a line curve's own domain is its length
        return c;
    };
    struct Case {
        int count;
        bool circles;
        bool tangents;
        int degreeU;
    };
    for (Case c : {Case{2, true, false, 1}, Case{3, true, false, 2}, Case{4, true, false, 3}, Case{6, true, false, 3},
                   Case{2, true, true, 3}, Case{3, true, true, 3}, Case{5, true, true, 3}, Case{2, false, true, 1},
                   Case{3, false, true, 2}}) {
        IsoCurves curves;
        for (int i = 0; i < c.count; ++i) {
            // Uneven keys, 0, 1.3, 3.2 and so on, would expose a surface that spaces its curves
            // evenly.
            const double h = i + 0.3 * i * i;
            curves[h] = c.circles ? Circle(frame, h, 1.0 + 0.2 * i) : line(h);
        }
        auto surface = Ky::CreateNurbsSurfaceFromIsoCurve(curves, c.tangents);
        const std::string name =
            std::to_string(c.count) + (c.circles ? " circles" : " lines") + (c.tangents ? " with tangents" : "");
        ASSERT_TRUE(surface) << name;
        EXPECT_EQ(surface->Degree(0), c.degreeU) << name;
        EXPECT_EQ(surface->Degree(1), curves.begin()->second->Degree()) << name;
        EXPECT_EQ(surface->CVCount(1), curves.begin()->second->CVCount()) << name;
        EXPECT_TRUE(surface->IsRational()) << name;
        // Every iso-curve lies on the surface at its key.
        for (auto const& [key, curve] : curves)
            for (double f : {0.0, 0.3, 0.71, 1.0}) {
                const double v = curve->Domain().ParameterAt(f);
                // The same v goes to surface and curve, so the curves' own parameter must carry
                // over unchanged.
                EXPECT_LE(surface->PointAt(key, v).DistanceTo(curve->PointAt(v)), 1e-9) << name << " at " << key;
            }
    }
}

TEST(IsoCurveSurface, IncompatibleCurvesGiveNoSurface)
{
    const ON_Plane frame = Frame();
    // A call builds new circles, so altering a curve in one case leaves the other cases as they
    // were.
    auto base = [&] {
        IsoCurves curves;
        for (int i = 0; i < 3; ++i) curves[double(i)] = Circle(frame, double(i), 1.0);
        return curves;
    };
    auto knotMoved = base();
    // The change is far below usual tolerances, which shows that knots have to match more closely
    // than 1e-12.
    knotMoved[1.0]->SetKnot(3, knotMoved[1.0]->Knot(3) + 1e-12);
    auto nullCurve = base();
    // The key stays in the map with a null pointer, so the count of entries is still 3.
    nullCurve[2.0].reset();
    auto otherCount = base();
    otherCount[2.0] = std::make_shared<ON_NurbsCurve>();
    ON_LineCurve(ON_3dPoint(0, 0, 2), ON_3dPoint(1, 0, 2)).GetNurbForm(*otherCount[2.0]);
    auto single = base();
    single.erase(1.0);
    single.erase(2.0);
    struct Case {
        const char* name;
        IsoCurves curves;
    };
    for (Case const& c : {Case{"a differing knot", knotMoved}, Case{"a null curve", nullCurve},
                          Case{"another control-point count", otherCount}, Case{"one curve", single}})
        for (bool tangents : {false, true})
            EXPECT_FALSE(Ky::CreateNurbsSurfaceFromIsoCurve(c.curves, tangents)) << c.name << " " << tangents;
    // The unaltered curves do give a surface, so the refusals above come from the single change
    // made in each case.
    EXPECT_TRUE(Ky::CreateNurbsSurfaceFromIsoCurve(base(), false));
}

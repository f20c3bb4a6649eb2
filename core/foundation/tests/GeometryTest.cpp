#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kyfoundation/Box3D.h"
#include "kyfoundation/CylinderCoordinate.h"
#include "kyfoundation/Matrix.h"
#include "kyfoundation/RigidTransform.h"
#include "kyfoundation/XformBuilders.h"

using namespace Ky;
using std::numbers::pi;

namespace {

constexpr double kDeg = pi / 180.0;

void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNear(const ON_Xform& a, const ON_Xform& b, double tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m_xform[r][c], b.m_xform[r][c], tol) << "(" << r << "," << c << ")";
}

// Entry for entry against the float form, relative to the entry's size.
void ExpectMatches(const ON_Xform& d, const matrix44& f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(d.m_xform[r][c], f.at(r, c), 1e-6 * std::max(1.0, std::fabs(d.m_xform[r][c])))
                << "(" << r << "," << c << ")";
}

quaternion AxisAngle(ON_3dVector axis, double angle)
{
    axis.Unitize();
    const double s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

void ExpectSameRotation(const quaternion& a, const quaternion& b)
{
    const double sign = a[3] * b[3] + a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0 ? -1 : 1;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], sign * b[i], 1e-12) << i;
}

}  // namespace

TEST(Box3D, CornersExtendExpandAndMeasures)
{
    Box3D box(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3));
    EXPECT_EQ(box.GetCorner(0), ON_3dPoint(0, 0, 0));
    EXPECT_EQ(box.GetCorner(1), ON_3dPoint(1, 0, 0));
    EXPECT_EQ(box.GetCorner(2), ON_3dPoint(0, 2, 0));
    EXPECT_EQ(box.GetCorner(3), ON_3dPoint(1, 2, 0));
    EXPECT_EQ(box.GetCorner(4), ON_3dPoint(0, 0, 3));
    EXPECT_EQ(box.GetCorner(7), ON_3dPoint(1, 2, 3));
    box.Extend(ON_3dPoint(-1, 1, 5));
    EXPECT_EQ(box.m_min, ON_3dPoint(-1, 0, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 2, 5));
    box.Extend(Box3D(ON_3dPoint(0, -2, 1), ON_3dPoint(4, 0, 1)));
    EXPECT_EQ(box.m_min, ON_3dPoint(-1, -2, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(4, 2, 5));
    EXPECT_DOUBLE_EQ(box.GetWidth(), 5);
    EXPECT_DOUBLE_EQ(box.GetHeight(), 4);
    EXPECT_DOUBLE_EQ(box.GetDepth(), 5);
    EXPECT_EQ(box.GetCenter(), ON_3dPoint(1.5, 0, 2.5));
    box.Expand(1);
    box.Expand(0, 0.5, 0);
    EXPECT_EQ(box.m_min, ON_3dPoint(-2, -3.5, -1));
    EXPECT_EQ(box.m_max, ON_3dPoint(5, 3.5, 6));
    // Kept as given, not reordered.
    const Box3D inverted(ON_3dPoint(1, 1, 1), ON_3dPoint(0, 0, 0));
    EXPECT_DOUBLE_EQ(inverted.GetWidth(), -1);
    const Box3D fromBox(ON_BoundingBox(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6)));
    EXPECT_EQ(fromBox.m_max, ON_3dPoint(4, 5, 6));
}

TEST(Box3D, TransformBox)
{
    const Box3D unit(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    const Box3D turned = TransformBox(RotateRadMatrix('z', 45 * kDeg), unit);
    EXPECT_NEAR(turned.GetWidth(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(turned.GetHeight(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(turned.GetDepth(), 1, 1e-12);
    EXPECT_NEAR(turned.m_min.x, -std::sqrt(0.5), 1e-12);
    const Box3D moved = TransformBox(TranslateMatrix(1, 2, 3), unit);
    EXPECT_EQ(moved.m_min, ON_3dPoint(1, 2, 3));
    EXPECT_EQ(moved.m_max, ON_3dPoint(2, 3, 4));
}

TEST(Line3D, NearestPointsOfCrossingLines)
{
    // Along x through (0, 0, 0) and along y through (3, 0, 2), scaled directions made unit.
    const Line3D a(ON_3dPoint(0, 0, 0), ON_3dVector(2, 0, 0));
    const Line3D b(ON_3dPoint(3, 5, 2), ON_3dVector(0, -4, 0));
    EXPECT_EQ(a.GetDir(), ON_3dVector(1, 0, 0));
    double t = 0, tOther = 0;
    ASSERT_TRUE(a.CalcNearestPoint(b, t, tOther));
    EXPECT_NEAR(t, 3, 1e-6);
    EXPECT_NEAR(tOther, 5, 1e-6);
    ExpectNear(b.ParameterToPoint(tOther), ON_3dPoint(3, 0, 2), 1e-6);
    Line3D perpendicular;
    ASSERT_TRUE(a.CreateBothPrpLine(b, perpendicular));
    ExpectNear(perpendicular.GetOrigin(), ON_3dPoint(3, 0, 0), 1e-6);
    EXPECT_EQ(perpendicular.GetDir(), ON_3dVector(0, 0, -1));  // x × (-y)

    double foot = 0;
    EXPECT_TRUE(a.CalcNearestPoint(ON_3dPoint(-2, 7, 1), foot));
    EXPECT_DOUBLE_EQ(foot, -2);
}

TEST(Line3D, ParallelWithinATenthOfADegree)
{
    const Line3D a(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0));
    const auto tilted = [](double degrees) {
        return Line3D(ON_3dPoint(0, 1, 0), ON_3dVector(std::cos(degrees * kDeg), std::sin(degrees * kDeg), 0));
    };
    double t = 42, tOther = 43;
    Line3D out(ON_3dPoint(9, 9, 9), ON_3dVector(0, 0, 1));
    for (double degrees : {0.05, 180.05, 0.0}) {
        EXPECT_TRUE(a.IsParallel(tilted(degrees))) << degrees;
        EXPECT_FALSE(a.CalcNearestPoint(tilted(degrees), t, tOther));
        EXPECT_FALSE(a.CreateBothPrpLine(tilted(degrees), out));
    }
    EXPECT_EQ(t, 42);
    EXPECT_EQ(tOther, 43);
    EXPECT_EQ(out.GetOrigin(), ON_3dPoint(9, 9, 9));
    EXPECT_FALSE(a.IsParallel(tilted(0.2)));
    EXPECT_TRUE(a.CalcNearestPoint(tilted(0.2), t, tOther));
    EXPECT_TRUE(a.CreateBothPrpLine(tilted(0.2), out));
}

TEST(CylinderCoordinate, RoundTrip)
{
    const Line3D axis(ON_3dPoint(1, 2, 3), ON_3dVector(0, 0, 2));
    // The reference keeps only its part perpendicular to the axis.
    const CylinderCoordinate cyl(axis, ON_3dVector(3, 0, 5));
    CylinderCoordinate::Coord c{};
    cyl.Convert(ON_3dPoint(1, 4, 7), c);
    EXPECT_NEAR(c.dHeight, 4, 1e-12);
    EXPECT_NEAR(c.dRadius, 2, 1e-12);
    EXPECT_NEAR(c.dAngle, pi / 2, 1e-12);  // y is 90 degrees counter-clockwise from x about +z
    for (const CylinderCoordinate::Coord in : {CylinderCoordinate::Coord{-1.5, 0.7, 3.0}, {2, 5, -2.5}, {0, 1, pi}}) {
        ON_3dPoint p;
        cyl.Convert(in, p);
        CylinderCoordinate::Coord back{};
        cyl.Convert(p, back);
        EXPECT_NEAR(back.dHeight, in.dHeight, 1e-12);
        EXPECT_NEAR(back.dRadius, in.dRadius, 1e-12);
        EXPECT_NEAR(back.dAngle, in.dAngle, 1e-12);
    }
    // A point on the axis.
    cyl.Convert(ON_3dPoint(1, 2, -4), c);
    EXPECT_EQ(c.dRadius, 0);
    EXPECT_EQ(c.dAngle, 0);
    EXPECT_NEAR(c.dHeight, -7, 1e-12);
}

TEST(CylinderCoordinate, ReferenceAlongTheAxisGivesAngleZero)
{
    const CylinderCoordinate cyl(Line3D(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), ON_3dVector(0, 0, -3));
    CylinderCoordinate::Coord c{};
    cyl.Convert(ON_3dPoint(1, 1, 1), c);
    EXPECT_EQ(c.dAngle, 0);
    EXPECT_NEAR(c.dRadius, std::sqrt(2.0), 1e-12);
    ON_3dPoint p;
    cyl.Convert(CylinderCoordinate::Coord{2, 5, 1}, p);
    EXPECT_EQ(p, ON_3dPoint(0, 0, 2));
}

TEST(RigidTransform, ComposeAndDecomposeBothOrders)
{
    const ON_3dVector t(1, -2, 3);
    for (const quaternion& q :
         {AxisAngle(ON_3dVector(1, 2, 3), 0.8), AxisAngle(ON_3dVector(0, 0, 1), pi),
          AxisAngle(ON_3dVector(1, 1, 0), pi), AxisAngle(ON_3dVector(0, 1, 0), 3.0), quaternion()}) {
        SCOPED_TRACE(testing::Message() << q.x() << " " << q.y() << " " << q.z() << " " << q.w());
        ON_Xform m;
        ON_3dVector tBack;
        quaternion qBack;
        ComposeMatrixTranslateAfterRotate(t, q, m);
        ExpectNear(m * ON_3dPoint(0, 0, 0), ON_3dPoint(1, -2, 3));
        DecomposeMatrixTranslateAfterRotate(m, tBack, qBack);
        ExpectNear(ON_3dPoint(tBack), ON_3dPoint(t));
        ExpectSameRotation(qBack, q);

        ComposeMatrixRotateAfterTranslate(t, q, m);
        DecomposeMatrixRotateAfterTranslate(m, tBack, qBack);
        ExpectNear(ON_3dPoint(tBack), ON_3dPoint(t));
        ExpectSameRotation(qBack, q);
        // Translate first: the point -t goes to the origin.
        ExpectNear(m * ON_3dPoint(-1, 2, -3), ON_3dPoint(0, 0, 0));
    }
    // Trace at or above 1: q3 >= 0 straight from the formula.
    ON_Xform m;
    ComposeMatrixTranslateAfterRotate(t, AxisAngle(ON_3dVector(0, 1, 0), 0.5), m);
    ON_3dVector tBack;
    quaternion qBack;
    DecomposeMatrixTranslateAfterRotate(m, tBack, qBack);
    EXPECT_GE(qBack.w(), 0);
}

TEST(RigidTransform, RotationMatchesTheMatrixBuilder)
{
    // The quaternion's matrix is the builder's rotation by the opposite angle (its rows are the
    // builder's columns): both conventions are kept as the stored transforms use them.
    ON_Xform m;
    ComposeMatrixTranslateAfterRotate(ON_3dVector(0, 0, 0), AxisAngle(ON_3dVector(0, 0, 1), 0.3), m);
    ExpectNear(m, RotateRadMatrix(ON_3dVector(0, 0, 1), -0.3), 1e-12);
    // A non-unit quaternion rotates as its normalised form.
    ON_Xform scaled;
    quaternion q = AxisAngle(ON_3dVector(0, 0, 1), 0.3);
    for (int i = 0; i < 4; ++i) q[i] *= 3;
    ComposeMatrixTranslateAfterRotate(ON_3dVector(0, 0, 0), q, scaled);
    ExpectNear(scaled, m, 1e-12);
}

TEST(RigidTransform, InterpolateTransforms)
{
    ON_Xform from, to, mid;
    ComposeMatrixTranslateAfterRotate(ON_3dVector(0, 0, 0), quaternion(), from);
    ComposeMatrixTranslateAfterRotate(ON_3dVector(2, 4, 6), AxisAngle(ON_3dVector(0, 0, 1), pi / 2), to);
    Interpol(0.5, from, to, mid);
    ON_3dVector t;
    quaternion q;
    DecomposeMatrixTranslateAfterRotate(mid, t, q);
    ExpectNear(ON_3dPoint(t), ON_3dPoint(1, 2, 3));
    ExpectSameRotation(q, AxisAngle(ON_3dVector(0, 0, 1), pi / 4));
    Interpol(1, from, to, mid);
    ExpectNear(mid, to, 1e-12);
}

TEST(XformBuilders, MatchTheFloatBuilders)
{
    ExpectMatches(FrustumMatrix(-1, 2, -0.5, 1.5, 0.3, 40), FrustumMatrix44(-1, 2, -0.5f, 1.5f, 0.3f, 40));
    ExpectMatches(OrthoMatrix(-3, 2, -1, 4, -5, 9), OrthoMatrix44(-3, 2, -1, 4, -5, 9));
    ExpectMatches(PerspectiveMatrix(37.5, 1.6, 0.1, 100), PerspectiveMatrix44(37.5f, 1.6f, 0.1f, 100));
    ExpectMatches(LookAtMatrix(ON_3dPoint(3, -4, 5), ON_3dPoint(0.5, 1, -2), ON_3dVector(0.2, 0, 1)),
                  LookAtMatrix44(vector3(3, -4, 5), vector3(0.5f, 1, -2), vector3(0.2f, 0, 1)));
    ExpectMatches(RotateRadMatrix(ON_3dVector(1, -2, 0.5), 1.1), RotateRadMatrix44(vector3(1, -2, 0.5f), 1.1f));
    ExpectMatches(RotateRadMatrix(ON_3dVector(1, 1, 0), ON_3dVector(0, 0, 1), 0.4),
                  RotateRadMatrix44(vector3(1, 1, 0), vector3(0, 0, 1), 0.4f));
    ExpectMatches(TranslateMatrix(1, 2, 3), TranslateMatrix44(1, 2, 3));
    ExpectMatches(OrthoNormalMatrix(ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0), ON_3dVector(0, 0, 1)),
                  OrthoNormalMatrix44(vector3(0, 1, 0), vector3(-1, 0, 0), vector3(0, 0, 1)));
    for (char letter : {'x', 'Y', 'z', 'q'})
        ExpectMatches(RotateRadMatrix(letter, 0.7), RotateRadMatrix44(letter, 0.7f));
}

TEST(XformBuilders, DoublePrecisionEntries)
{
    const ON_Xform f = FrustumMatrix(-1, 2, -0.5, 1.5, 0.3, 40);
    EXPECT_EQ(f.m_xform[0][0], 2 * 0.3 / 3.0);
    EXPECT_EQ(f.m_xform[2][3], -2 * 40 * 0.3 / (40 - 0.3));
    EXPECT_EQ(f.m_xform[3][2], -1);
    EXPECT_EQ(f.m_xform[3][3], 0);
    const ON_Xform p = PerspectiveMatrix(60, 2, 1, 10);
    EXPECT_NEAR(p.m_xform[1][1], std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(p.m_xform[0][0], std::sqrt(3.0) / 2, 1e-15);
}

TEST(VectorFromOpenNurbs, NarrowsToFloat)
{
    const vector3 v(ON_3dPoint(0.1, -2.5, 1e10));
    EXPECT_EQ(v, vector3(0.1f, -2.5f, 1e10f));
}

TEST(VectorFromOpenNurbs, ColorFractions)
{
    ON_Color colour;
    colour.SetFractionalRGBA(1.0, 0.5, 0.0, 0.25);
    const vector4 v(colour);
    EXPECT_NEAR(v.x, colour.FractionRed(), 1e-7);
    EXPECT_NEAR(v.y, colour.FractionGreen(), 1e-7);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_NEAR(v.w, colour.FractionAlpha(), 1e-7);
    EXPECT_NEAR(v.y, 0.5f, 1.0f / 255);
}

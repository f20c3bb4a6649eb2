/*
 * Checks how ON_Plane builds and keeps its frame: an origin, three orthonormal axes and a plane
 * equation that must agree with them. The tests construct planes from a normal, a frame, three
 * points or an equation, then evaluate points, flip and transform them, and finally derive
 * ON_Xform matrices from planes. Most inputs are small integers so that results can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {
using OpenNurbsTest::ExpectNear;

TEST(Plane, DefaultIsWorldXY)
{
    const ON_Plane p;
    EXPECT_EQ(p, ON_Plane::World_xy);
    EXPECT_EQ(p.plane_equation, ON_PlaneEquation(0, 0, 1, 0));
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(ON_Plane::World_zx.xaxis, ON_zaxis);
    EXPECT_EQ(ON_Plane::World_zx.yaxis, ON_xaxis);
    EXPECT_TRUE(ON_Plane::World_yz.IsValid());
}

// The x axis is the vector that PerpendicularTo derives from the normal, and y is z cross x. For
// the normal (0,0,-1) that gives x = (-1,0,0) and y = (0,1,0). The normal (0,0,5) shows that the
// input need not be of unit length.
TEST(Plane, FromNormalUsesPerpendicularToForTheXAxis)
{
    struct Case {
        ON_3dVector normal, x, y;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const ON_Plane p(ON_3dPoint(1, 2, 3), c.normal);
        EXPECT_EQ(p.xaxis, c.x);
        EXPECT_EQ(p.yaxis, c.y);
        EXPECT_EQ(p.zaxis, c.normal.UnitVector());
        EXPECT_TRUE(p.IsValid());
        // The equation must be zero at the origin: with origin (1,2,3) and normal (0,0,5) it is
        // (0,0,1,-3), and 3 - 3 = 0.
        EXPECT_EQ(p.plane_equation.ValueAt(p.origin), 0.0);
    }
    ON_Plane bad;
    EXPECT_FALSE(bad.CreateFromNormal(ON_origin, ON_3dVector(0, 0, 0)));
}

TEST(Plane, FromFramePointsAndEquation)
{
    ON_Plane f;
    // The x direction is only unitized, while y loses its component along x: (1,3,0) becomes
    // (0,3,0) and then the unit y axis.
    EXPECT_TRUE(f.CreateFromFrame(ON_origin, ON_3dVector(2, 0, 0), ON_3dVector(1, 3, 0)));
    EXPECT_EQ(f.xaxis, ON_xaxis);
    EXPECT_EQ(f.yaxis, ON_yaxis);
    EXPECT_EQ(f.zaxis, ON_zaxis);
    // A second direction parallel to the first leaves nothing for y after that step, so creation
    // fails.
    EXPECT_FALSE(f.CreateFromFrame(ON_origin, ON_3dVector(2, 0, 0), ON_3dVector(-4, 0, 0)));

    ON_Plane p;
    EXPECT_TRUE(p.CreateFromPoints(ON_3dPoint(1, 1, 1), ON_3dPoint(2, 1, 1), ON_3dPoint(1, 2, 1)));
    EXPECT_EQ(p.xaxis, ON_xaxis);
    EXPECT_EQ(p.yaxis, ON_yaxis);
    // The last coefficient is minus the dot product of normal and origin, here -1.
    EXPECT_EQ(p.plane_equation, ON_PlaneEquation(0, 0, 1, -1));
    EXPECT_FALSE(p.CreateFromPoints(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2)));

    // This is 2z - 4 = 0. The normal is unitized, and the origin is the plane's point closest to
    // the world origin, (0,0,2).
    const double e[4] = {0, 0, 2, -4};
    const ON_Plane q(e);
    EXPECT_EQ(q.origin, ON_3dPoint(0, 0, 2));
    EXPECT_EQ(q.zaxis, ON_zaxis);
    EXPECT_EQ(q.xaxis, ON_xaxis);
}

TEST(Plane, PointsDistancesAndFlip)
{
    // The local x axis is world y and the local y axis is world -x, so PointAt(2, 1) is (1,2,3) +
    // 2(0,1,0) + (-1,0,0) = (0,4,3).
    ON_Plane p(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0));
    EXPECT_EQ(p.zaxis, ON_zaxis);
    EXPECT_EQ(p.PointAt(2, 1), ON_3dPoint(0, 4, 3));
    EXPECT_EQ(p.PointAt(2, 1, -1), ON_3dPoint(0, 4, 2));
    double s = 0, t = 0;
    ASSERT_TRUE(p.ClosestPointTo(ON_3dPoint(0, 4, 9), &s, &t));
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(p.ClosestPointTo(ON_3dPoint(0, 4, 9)), ON_3dPoint(0, 4, 3));
    // The distance is signed: z = 1 lies 2 below the plane at z = 3, against its normal.
    EXPECT_EQ(p.DistanceTo(ON_3dPoint(0, 4, 1)), -2.0);
    // The first parameter is held at 2 while the second runs from 0 to 1.
    const ON_Line iso = p.IsoLine(0, 2.0);
    EXPECT_EQ(iso.from, p.PointAt(2, 0));
    EXPECT_EQ(iso.to, p.PointAt(2, 1));

    ON_Plane flipped = ON_Plane::World_xy;
    // Swapping x and y alone would make the frame left-handed, so z is negated with it.
    flipped.Flip();
    EXPECT_EQ(flipped.xaxis, ON_yaxis);
    EXPECT_EQ(flipped.yaxis, ON_xaxis);
    EXPECT_EQ(flipped.zaxis, -ON_zaxis);
    EXPECT_TRUE(flipped.IsValid());
}

TEST(Plane, TransformReorthonormalises)
{
    ON_Plane p = ON_Plane::World_xy;
    ASSERT_TRUE(p.Transform(ON_Xform::TranslationTransformation(1, 2, 3)));
    EXPECT_EQ(p.origin, ON_3dPoint(1, 2, 3));
    EXPECT_EQ(p.xaxis, ON_xaxis);
    // The equation must follow the origin: moving to z = 3 changes its last coefficient to -3.
    EXPECT_EQ(p.plane_equation, ON_PlaneEquation(0, 0, 1, -3));
    ASSERT_TRUE(p.Transform(ON_Xform::RotationTransformation(ON_HALFPI, ON_zaxis, ON_origin)));
    EXPECT_EQ(p.origin, ON_3dPoint(-2, 1, 3));
    EXPECT_EQ(p.xaxis, ON_yaxis);
    EXPECT_EQ(p.yaxis, -ON_xaxis);
    // A non-uniform scale keeps the frame orthonormal.
    ON_Plane s(ON_origin, ON_3dVector(1, 1, 0), ON_3dVector(-1, 1, 0));
    // The scaled axes point along (2,1,0) and (-2,1,0), which are no longer perpendicular. The new
    // x axis keeps its direction, and y is rebuilt to be perpendicular to it.
    ASSERT_TRUE(s.Transform(ON_Xform::DiagonalTransformation(2, 1, 1)));
    EXPECT_TRUE(s.IsValid());
    ExpectNear(s.xaxis, ON_3dVector(2, 1, 0).UnitVector(), 1e-15);

    ON_Plane r = ON_Plane::World_xy;
    ASSERT_TRUE(r.Rotate(ON_HALFPI, ON_zaxis));
    EXPECT_EQ(r.xaxis, ON_yaxis);
    EXPECT_EQ(r.zaxis, ON_zaxis);
}

TEST(Plane, ChangeBasisAndRotationBetweenPlanes)
{
    const ON_Plane p(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0));
    ON_Xform to_local, to_world, rot;
    ASSERT_TRUE(to_local.ChangeBasis(ON_Plane::World_xy, p));
    ASSERT_TRUE(to_world.ChangeBasis(p, ON_Plane::World_xy));
    rot.Rotation(ON_Plane::World_xy, p);
    // The offset from p's origin is (0,1,1). Measured along p's axes this is 1, 0 and 1.
    EXPECT_EQ(to_local * ON_3dPoint(1, 3, 4), ON_3dPoint(1, 0, 1));
    EXPECT_EQ(to_world * ON_3dPoint(1, 0, 1), ON_3dPoint(1, 3, 4));
    // Rotating the world frame onto p carries local coordinates with it, so this matches to_world.
    EXPECT_EQ(rot * ON_3dPoint(1, 0, 1), ON_3dPoint(1, 3, 4));
}

TEST(Plane, PlaneBasedTransforms)
{
    ON_Xform proj;
    proj.PlanarProjection(ON_Plane(ON_3dPoint(0, 0, 2), ON_zaxis));
    EXPECT_EQ(proj * ON_3dPoint(1, 2, 7), ON_3dPoint(1, 2, 2));
    // The normal has length 2, so the mirror must allow for its length: z = 3 lies 2 above z = 1
    // and lands at -1.
    const ON_Xform mirror = ON_Xform::MirrorTransformation(ON_PlaneEquation(0, 0, 2, -2));  // z = 1
    EXPECT_EQ(mirror * ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, -1));
    // Factors apply along the plane's axes, measured from its origin: the offset (1,1,1) becomes
    // (2,3,4), giving (3,4,5).
    const ON_Xform scale = ON_Xform::ScaleTransformation(ON_Plane(ON_3dPoint(1, 1, 1), ON_zaxis), 2, 3, 4);
    EXPECT_EQ(scale * ON_3dPoint(2, 2, 2), ON_3dPoint(3, 4, 5));
    const ON_Xform uniform = ON_Xform::ScaleTransformation(ON_Plane(ON_3dPoint(1, 1, 1), ON_zaxis), 2, 2, 2);
    EXPECT_EQ(uniform * ON_3dPoint(2, 2, 2), ON_3dPoint(3, 3, 3));
}
}  // namespace

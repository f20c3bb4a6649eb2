/*
 * Checks a plane that carries a width and a height: its order and equality, which let it serve as
 * a set key, its default size and copying, and how a transformation changes plane and size
 * together. Rect builds the samples.
 */
#include <gtest/gtest.h>

#include <set>

#include "kyrender/KyuLimitPlane.h"

namespace {

using Ky::KyuLimitPlane;

KyuLimitPlane Rect(const ON_Plane& plane, double width, double height)
{
    KyuLimitPlane r(plane);
    r.SetWidth(width);
    r.SetHeight(height);
    return r;
}

TEST(LimitPlane, OrdersByOriginAxesWidthThenHeight)
{
    const ON_Plane shifted(ON_3dPoint(1, 0, 0), ON_3dVector(0, 0, 1));
    // Its x axis is (0, 1, 0) against (1, 0, 0) for the world plane, so it sorts first by the x
    // component, 0 < 1.
    const ON_Plane turned(ON_3dPoint(0, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0));
    struct Case {
        KyuLimitPlane less, more;
        const char* why;
    };
    // Where a later field also differs, it points the other way, as 9 by 9 against 1 by 1, so
    // comparing in a wrong order fails.
    const Case cases[] = {
        {Rect(ON_xy_plane, 9, 9), Rect(shifted, 1, 1), "origin first"},
        {Rect(turned, 9, 9), Rect(ON_xy_plane, 1, 1), "then the x axis"},
        {Rect(ON_xy_plane, 2, 9), Rect(ON_xy_plane, 3, 1), "then the width"},
        {Rect(ON_xy_plane, 2, 4), Rect(ON_xy_plane, 2, 5), "then the height"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.less < c.more) << c.why;
        EXPECT_FALSE(c.more < c.less) << c.why;
        EXPECT_NE(c.less, c.more) << c.why;
    }
    const KyuLimitPlane a = Rect(ON_xy_plane, 2, 5), b = Rect(ON_xy_plane, 2, 5);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    // Neither a < b nor b < a holds, so the set keeps one of them.
    std::set<KyuLimitPlane> keys{a, b, Rect(ON_xy_plane, 2, 4)};
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.begin()->Height(), 4);
}

TEST(LimitPlane, PlaneAloneHasNoSizeAndCopiesKeepIt)
{
    const KyuLimitPlane bare(ON_yz_plane);
    EXPECT_EQ(bare.Width(), 0);
    EXPECT_EQ(bare.Height(), 0);
    EXPECT_EQ(bare.zaxis, ON_yz_plane.zaxis);
    KyuLimitPlane copy;
    copy = Rect(ON_yz_plane, 3, 4);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_EQ(copy.origin, ON_yz_plane.origin);
}

TEST(LimitPlane, TransformScalesBySizesOfTheWorldAxes)
{
    KyuLimitPlane r = Rect(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 0, 1)), 2, 5);
    EXPECT_TRUE(r.Transform(ON_Xform::DiagonalTransformation(2.0, 2.0, 2.0)));
    EXPECT_DOUBLE_EQ(r.Width(), 4);
    EXPECT_DOUBLE_EQ(r.Height(), 10);
    EXPECT_TRUE(r.origin.DistanceTo(ON_3dPoint(2, 4, 6)) < 1e-12);

    KyuLimitPlane s = Rect(ON_xy_plane, 2, 5);
    ON_Xform rotation;
    rotation.Rotation(ON_PI / 3, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    EXPECT_TRUE(s.Transform(rotation));
    EXPECT_NEAR(s.Width(), 2, 1e-12);
    EXPECT_NEAR(s.Height(), 5, 1e-12);
    // cos(60°) = 0.5; the rotation turns the axes but keeps the size.
    EXPECT_NEAR(s.xaxis.x, 0.5, 1e-12);

    // A non-uniform scale takes the world axes' factors, whatever the rectangle's own axes.
    KyuLimitPlane t = Rect(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0)), 1, 1);
    // The rectangle's x axis lies along world y, whose factor is 1, yet the width takes the factor
    // 3 of world x.
    t.Transform(ON_Xform::DiagonalTransformation(3.0, 1.0, 1.0));
    EXPECT_DOUBLE_EQ(t.Width(), 3);
    EXPECT_DOUBLE_EQ(t.Height(), 1);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kygeometry/ModelViewBoxIntersection.h"

namespace {

std::vector<ON_3dPoint> Corners(const ON_BoundingBox& box)
{
    std::vector<ON_3dPoint> corners;
    for (int n = 0; n < 8; ++n) corners.push_back(box.Corner(n >> 2, (n >> 1) & 1, n & 1));
    std::sort(corners.begin(), corners.end());
    return corners;
}

ON_BoundingBox Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return ON_BoundingBox(ON_3dPoint(x0, y0, z0), ON_3dPoint(x1, y1, z1));
}

struct Overlap {
    std::vector<ON_3dPoint> model{{9, 9, 9}}, view{{9, 9, 9}};  // outputs are replaced, not appended to
};

Overlap Calc(const ON_BoundingBox& modelBox, const ON_BoundingBox& viewBox, const ON_Xform& modelToView)
{
    Overlap o;
    Ky::KyaCalcIntersectonModelViewBox(modelBox, viewBox, modelToView, &o.model, &o.view);
    return o;
}

}  // namespace

TEST(ModelViewBoxIntersection, IdenticalBoxesGiveTheirCornersOnce)
{
    const ON_BoundingBox box = Box(-1, 2, 3, 4, 5, 7);
    const Overlap o = Calc(box, box, ON_Xform::IdentityTransformation);
    EXPECT_EQ(o.model, Corners(box));
    EXPECT_EQ(o.view, Corners(box));
}

TEST(ModelViewBoxIntersection, Cases)
{
    ON_Xform shiftScale = ON_Xform::IdentityTransformation;
    for (int i = 0; i < 3; ++i) shiftScale.m_xform[i][i] = 2.0;
    shiftScale.m_xform[0][3] = 10.0;  // view = 2 * model + (10, 0, 0)
    struct Case {
        const char* what;
        ON_BoundingBox model, view;
        ON_Xform xform;
        std::vector<ON_3dPoint> modelPoints, viewPoints;
    };
    const Case cases[] = {
        {"overlapping corners", Box(0, 0, 0, 2, 2, 2), Box(1, 1, 1, 3, 3, 3), ON_Xform::IdentityTransformation,
         Corners(Box(1, 1, 1, 2, 2, 2)), Corners(Box(1, 1, 1, 2, 2, 2))},
        {"view box inside", Box(0, 0, 0, 4, 4, 4), Box(1, 1, 1, 2, 3, 2), ON_Xform::IdentityTransformation,
         Corners(Box(1, 1, 1, 2, 3, 2)), Corners(Box(1, 1, 1, 2, 3, 2))},
        {"scaled and shifted frames", Box(0, 0, 0, 2, 2, 2), Box(12, 2, 2, 16, 6, 6), shiftScale,
         Corners(Box(1, 1, 1, 2, 2, 2)), Corners(Box(12, 2, 2, 14, 4, 4))},
        {"disjoint", Box(0, 0, 0, 1, 1, 1), Box(2, 2, 2, 3, 3, 3), ON_Xform::IdentityTransformation, {}, {}},
        {"disjoint after the transform", Box(0, 0, 0, 2, 2, 2), Box(1, 1, 1, 3, 3, 3), shiftScale, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Overlap o = Calc(c.model, c.view, c.xform);
        EXPECT_EQ(o.model, c.modelPoints);
        EXPECT_EQ(o.view, c.viewPoints);
    }
}

TEST(ModelViewBoxIntersection, EitherOutputMayBeNull)
{
    const ON_BoundingBox box = Box(0, 0, 0, 1, 1, 1);
    std::vector<ON_3dPoint> points;
    Ky::KyaCalcIntersectonModelViewBox(box, box, ON_Xform::IdentityTransformation, &points, nullptr);
    EXPECT_EQ(points, Corners(box));
    Ky::KyaCalcIntersectonModelViewBox(box, box, ON_Xform::IdentityTransformation, nullptr, &points);
    EXPECT_EQ(points, Corners(box));
    Ky::KyaCalcIntersectonModelViewBox(box, box, ON_Xform::IdentityTransformation, nullptr, nullptr);
}

// The rendering context's use: the view box is the normalized-device cube and the transform a perspective
// projection, under which the box edges stay straight.
TEST(ModelViewBoxIntersection, PerspectiveProjection)
{
    const double n = 1.0, f = 10.0;
    ON_Xform projection;  // the zero transformation, filled as a GL frustum with |x|, |y| <= 1 at the near plane
    projection.m_xform[0][0] = n;
    projection.m_xform[1][1] = n;
    projection.m_xform[2][2] = -(f + n) / (f - n);
    projection.m_xform[2][3] = -2.0 * f * n / (f - n);
    projection.m_xform[3][2] = -1.0;
    projection.m_xform[3][3] = 0.0;
    const ON_BoundingBox cube = Box(-1, -1, -1, 1, 1, 1);
    const auto near = [](const ON_3dPoint& p, const std::vector<ON_3dPoint>& points) {
        for (const ON_3dPoint& q : points)
            if (p.DistanceTo(q) < 1e-9) return true;
        return false;
    };

    // Wholly in view: the model box's own corners, in both frames.
    const ON_BoundingBox inside = Box(-0.5, -0.5, -3, 0.5, 0.5, -2);
    Overlap o = Calc(inside, cube, projection);
    ASSERT_EQ(o.view.size(), 8u);
    ASSERT_EQ(o.model.size(), 8u);
    for (const ON_3dPoint& c : Corners(inside)) {
        EXPECT_TRUE(near(c, o.model));
        EXPECT_TRUE(near(projection * c, o.view));
    }

    // Cut by the frustum's side x = -z: every point lies in both boxes, some on the cut.
    const ON_BoundingBox across = Box(1, -0.5, -4, 5, 0.5, -3);
    o = Calc(across, cube, projection);
    ASSERT_GE(o.model.size(), 8u);
    ASSERT_GE(o.view.size(), 8u);
    ON_BoundingBox grownModel = across, grownCube = cube;
    for (ON_BoundingBox* box : {&grownModel, &grownCube}) {
        box->m_min -= ON_3dVector(1e-9, 1e-9, 1e-9);
        box->m_max += ON_3dVector(1e-9, 1e-9, 1e-9);
    }
    bool onCut = false;
    for (const ON_3dPoint& p : o.model) {
        EXPECT_TRUE(grownModel.IsPointIn(p));
        EXPECT_TRUE(grownCube.IsPointIn(projection * p));
        EXPECT_TRUE(near(projection * p, o.view));
        if (std::fabs(p.x + p.z) < 1e-9) onCut = true;
    }
    EXPECT_TRUE(onCut);
}

/*
 * Runs the box intersection on pairs of model and view boxes and compares the resulting points, in
 * model and in view coordinates, with expected corner lists. The comparison is exact and depends
 * on order, so the function has to deliver each corner once and in the dictionary order that
 * Corners produces by sorting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kygeometry/ModelViewBoxIntersection.h"

namespace {

std::vector<ON_3dPoint> Corners(const ON_BoundingBox& box)
{
    std::vector<ON_3dPoint> corners;
    // The bits of n choose the low or high side in x, y and z: n = 5 gives high x, low y, high z.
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
    // With shiftScale the model box covers x 10 to 14 and y, z 0 to 4 in view space. Cut with the
    // view box this leaves (12, 2, 2) to (14, 4, 4), which maps back to (1, 1, 1) to (2, 2, 2) in
    // the model. In the last case the same transform moves the model box past the view's largest
    // x, 3.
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
    // The vector still holds eight corners from the call before; they have to be replaced, or
    // sixteen would be found.
    Ky::KyaCalcIntersectonModelViewBox(box, box, ON_Xform::IdentityTransformation, nullptr, &points);
    EXPECT_EQ(points, Corners(box));
    Ky::KyaCalcIntersectonModelViewBox(box, box, ON_Xform::IdentityTransformation, nullptr, nullptr);
}

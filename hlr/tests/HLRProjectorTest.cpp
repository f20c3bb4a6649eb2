#include <gtest/gtest.h>

#include "ViewMatrices.h"
#include "kyhlr/HLRProjector.h"

using namespace KyHLR;
using HLRTest::GLMatrix;

namespace {

GLMatrix transpose(GLMatrix const& a)
{
    GLMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.m[i][j] = a.m[j][i];
    return t;
}

GLMatrix view()
{
    double const eye[3] = {3, 4, 5}, target[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    return HLRTest::lookAt(eye, target, up);
}

}  // namespace

TEST(HLRProjector, StoresTheMathematicalMatrices)
{
    GLMatrix const mv = view(), pr = HLRTest::frustum(-1, 1, -1, 1, 1, 100);
    HLRProjector p(mv.m, pr.m, 1, 100);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(p.modelViewMatrix().element(r, c), mv.at(r, c));
            EXPECT_EQ(p.projectMatrix().element(r, c), pr.at(r, c));
        }
    EXPECT_FALSE(p.isOrthoGraphic());
    EXPECT_EQ(p.nearPlaneDepth(), 1.0);
    EXPECT_EQ(p.farPlaneDepth(), 100.0);
    // The compatibility test reads rows: the transposes pass, the non-symmetric originals do not.
    EXPECT_TRUE(p.isCompatibleWith(transpose(mv).m, transpose(pr).m));
    EXPECT_FALSE(p.isCompatibleWith(mv.m, pr.m));
}

TEST(HLRProjector, OrthographicOnlyForExactlyOne)
{
    GLMatrix const mv = view();
    GLMatrix pr = HLRTest::ortho(-1, 1, -1, 1, 1, 100);
    EXPECT_TRUE(HLRProjector(mv.m, pr.m, 1, 100).isOrthoGraphic());
    pr.at(3, 3) = 0.999999;
    EXPECT_FALSE(HLRProjector(mv.m, pr.m, 1, 100).isOrthoGraphic());
    pr.at(3, 3) = 0.0;
    EXPECT_FALSE(HLRProjector(mv.m, pr.m, 1, 100).isOrthoGraphic());
}

TEST(HLRProjector, SingularModelViewStillCompletes)
{
    GLMatrix zero;
    GLMatrix const pr = HLRTest::ortho(-1, 1, -1, 1, 1, 100);
    HLRProjector p(zero.m, pr.m, 1, 100);
    EXPECT_EQ(p.modelViewMatrixInverse(), HLRMatrix4x4());
}

TEST(HLRProjector, NearPlaneAndRoundTrip)
{
    GLMatrix const mv = view(), pr = HLRTest::frustum(-1, 1, -1, 1, 2, 100);
    HLRProjector p(mv.m, pr.m, 2, 100);
    HLRVector4D out;
    p.VC2SC(HLRVector4D(0, 0, -2, 1), out);
    EXPECT_EQ(out, HLRVector4D(0, 0, 0, 1));
    p.VC2SC(HLRVector4D(0, 0, -2.001, 1), out);
    EXPECT_EQ(out, p.projectMatrix() * HLRVector4D(0, 0, -2.001, 1));

    HLRVector4D const w(0.3, -0.2, 0.5, 1);
    HLRVector4D sc, back;
    p.WC2SC(w, sc);
    p.SC2WC(sc, back);
    back /= back.w();
    EXPECT_NEAR(back.x(), w.x(), 1e-12);
    EXPECT_NEAR(back.y(), w.y(), 1e-12);
    EXPECT_NEAR(back.z(), w.z(), 1e-12);
    p.WC2VC(w, out);
    p.VC2WC(out, back);
    EXPECT_NEAR(back.x(), w.x(), 1e-12);
    // The output may be the input.
    HLRVector4D same = w;
    p.WC2VC(same, same);
    EXPECT_EQ(same, out);
}

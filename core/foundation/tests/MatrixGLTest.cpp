// The projection and viewing builders against the matrices that OpenGL itself builds.
#include <GL/gl.h>
#include <GL/glu.h>

#include "kyfoundation/Matrix.h"
#include "kytest/GLTest.h"

using namespace Ky;

namespace {

class MatrixGL : public KyTest::GLTest {
protected:
    template <class Build>
    matrix44 FromGL(Build build)
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        build();
        matrix44 m;
        glGetFloatv(GL_MODELVIEW_MATRIX, reinterpret_cast<float*>(&m));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return m;
    }

    static void ExpectMatches(const matrix44& ours, const matrix44& gl)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(ours.at(r, c), gl.at(r, c), 1e-5f * std::max(1.0f, std::fabs(gl.at(r, c))))
                    << "(" << r << "," << c << ")";
    }
};

}  // namespace

TEST_F(MatrixGL, ProjectionsMatchOpenGL)
{
    ExpectMatches(FrustumMatrix44(-1, 2, -0.5f, 1.5f, 0.3f, 40), FromGL([] { glFrustum(-1, 2, -0.5, 1.5, 0.3, 40); }));
    ExpectMatches(OrthoMatrix44(-3, 2, -1, 4, -5, 9), FromGL([] { glOrtho(-3, 2, -1, 4, -5, 9); }));
    ExpectMatches(PerspectiveMatrix44(37.5f, 1.6f, 0.1f, 100), FromGL([] { gluPerspective(37.5, 1.6, 0.1, 100); }));
}

TEST_F(MatrixGL, ViewingAndRotationMatchOpenGL)
{
    ExpectMatches(LookAtMatrix44(vector3(3, -4, 5), vector3(0.5f, 1, -2), vector3(0.2f, 0, 1)),
                  FromGL([] { gluLookAt(3, -4, 5, 0.5, 1, -2, 0.2, 0, 1); }));
    ExpectMatches(RotateRadMatrix44(vector3(1, -2, 0.5f), 1.1f),
                  FromGL([] { glRotatef(1.1f * 180 / 3.14159265358979f, 1, -2, 0.5f); }));
    ExpectMatches(TranslateMatrix44(1, 2, 3) * ScaleMatrix44(2, 3, 4, 1),
                  FromGL([] { glTranslatef(1, 2, 3), glScalef(2, 3, 4); }));
}

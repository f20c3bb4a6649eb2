#include <GL/glew.h>

#include "kytest/GLTest.h"

namespace {

using OffscreenContextTest = KyTest::GLTest;

std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<size_t>(y) * KyTest::GLTest::kWidth + x];
}

TEST_F(OffscreenContextTest, IsCompatibilityProfileWithFixedFunction)
{
    EXPECT_GE(Context().MajorVersion() * 10 + Context().MinorVersion(), 30);
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_FALSE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(OffscreenContextTest, DrawsATriangleAndReadsItBack)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(255, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.f, -1.f);
    glVertex2f(1.f, -1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    glFinish();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto pixels = Context().ReadPixels();
    EXPECT_EQ(PixelAt(pixels, 4, 4), 0xFF0000FFu);    // inside: red, opaque
    EXPECT_EQ(PixelAt(pixels, 60, 60), 0x00000000u);  // outside: the clear colour
}

TEST_F(OffscreenContextTest, SelectionModeReportsTheHitName)
{
    GLuint buffer[64] = {};
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushName(7);
    glBegin(GL_TRIANGLES);
    glVertex3f(-0.5f, -0.5f, 0.f);
    glVertex3f(0.5f, -0.5f, 0.f);
    glVertex3f(0.f, 0.5f, 0.f);
    glEnd();
    glLoadName(8);
    glBegin(GL_TRIANGLES);  // entirely outside the view volume: no hit
    glVertex3f(5.f, 5.f, 0.f);
    glVertex3f(6.f, 5.f, 0.f);
    glVertex3f(5.f, 6.f, 0.f);
    glEnd();
    glPopName();
    const GLint hits = glRenderMode(GL_RENDER);
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buffer[0], 1u);  // one name on the stack
    EXPECT_EQ(buffer[3], 7u);
}

TEST_F(OffscreenContextTest, ResizeKeepsAFullFramebuffer)
{
    ASSERT_TRUE(Context().Resize(17, 9));
    EXPECT_EQ(Context().ReadPixels().size(), 17u * 9u);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

}  // namespace

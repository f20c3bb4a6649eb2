// The video memory query on Mesa's software renderer: unknown, so the caller's value stays.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "XServerProbe.h"
#include "kyrender/VideoMemory.h"
#include "kytest/GLTest.h"

namespace {

bool IsSoftwareRenderer(const std::string& renderer)
{
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

}  // namespace

class VideoMemory : public KyTest::GLTest {};

TEST_F(VideoMemory, ASoftwareRendererLeavesTheCallersValue)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!IsSoftwareRenderer(renderer)) GTEST_SKIP() << "not a software renderer: " << renderer;
    double megabytes = -1.0;
    testing::internal::CaptureStdout();
    const int result = Ky::QueryVideoMemory(&megabytes);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(megabytes, -1.0);
    EXPECT_EQ(out, "\nGL Renderer: " + renderer +
                       "\n\tGetVideoMemoryViaNVX\n\t\tn/a\n\tGetVideoMemoryViaGLXQueryRenderer\n\t\tn/a\n");
}

TEST_F(VideoMemory, WithoutAContextItFails)
{
    Context().DoneCurrent();
    double megabytes = 12.0;
    testing::internal::CaptureStdout();
    const int result = Ky::QueryVideoMemory(&megabytes);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(Context().MakeCurrent());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(megabytes, 12.0);
    EXPECT_EQ(out, "ERROR: No current OpenGL context\n");
}

TEST(VideoMemoryOnX, AGlxSoftwareRendererLeavesTheCallersValue)
{
    KY_RUN_SCREEN_PROBE(r, "glx");
    if (r.output.find("glx 1") == std::string::npos) GTEST_SKIP() << "Qt made no GLX context: " << r.output;
    const std::size_t at = r.output.find("GL Renderer: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string renderer = r.output.substr(at + 13, r.output.find('\n', at) - at - 13);
    if (!IsSoftwareRenderer(renderer)) GTEST_SKIP() << "not a software renderer: " << renderer;
    EXPECT_NE(r.output.find("\tGetVideoMemoryViaGLXQueryRenderer\n\t\tn/a\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("glx 1 result 0 megabytes -1.0"), std::string::npos) << r.output;
}

// Frame buffers and textures of the rendering context, read back from GL.
#include <GL/glew.h>

#include <atlimage.h>

#include <boost/multi_array.hpp>

#include "RenderTestSupport.h"
#include "kygl/Wgl.h"

namespace {

using namespace KyRenderTest;
using FBO = Ky::KyvRenderingContext::FBO;

// Keeps a frame open around each test body, so that raw GL calls and the context's own calls work
// on the same current GL context.
class FboTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(BeginFrame());
    }
    void TearDown() override
    {
        // A test may have ended its frame itself, or failed between two frames, so only an open
        // one is closed.
        if (m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
        RenderTest::TearDown();
    }
};

GLint RenderbufferParameter(GLuint name, GLenum parameter)
{
    // GL leaves the value alone when a query fails, so -1 shows up as a mismatch where 0 could
    // pass for a real answer.
    GLint value = -1;
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, parameter, &value);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return value;
}

GLint TextureLevelParameter(GLuint name, GLenum parameter)
{
    GLint value = -1, old = 0;
    // The context keeps its own record of the bound texture, and these raw binds bypass it.
    // Putting the old binding back keeps GL and that record in step.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old));
    return value;
}

// Saves and restores the binding like TextureLevelParameter, but asks about the texture object as
// a whole instead of its level 0.
GLint TextureParameter(GLuint name, GLenum parameter)
{
    GLint value = -1, old = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old));
    return value;
}

// The first pixel of a frame buffer cleared to (0.25, 0.5, 0.75, 1) in it, as floats.
std::array<float, 4> ClearAndRead(GLuint drawBuffer, GLuint readBuffer, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, drawBuffer);
    // Three different channel values, so that swapped or missing channels can be told apart. In 8
    // bits 0.25 is stored as 64 / 255 = 0.251, which is why callers compare with a tolerance of
    // 0.01.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // glReadPixels cannot read a multisampled buffer, so its samples are first resolved by a blit
    // into readBuffer. Source and target rectangles are equal because a multisample blit may not
    // scale. Callers with a single-sample buffer pass the same name twice and skip this.
    if (readBuffer != drawBuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawBuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readBuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, readBuffer);
    std::array<float, 4> rgba{-1, -1, -1, -1};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, kygl::GetDefaultFramebuffer());
    return rgba;
}

// No name of the record is a live GL object of its kind (textures and renderbuffers have names of their own).
void ExpectAllDeleted(const FBO& fbo)
{
    // Zero means that the record has no such object.
    for (GLuint name : {fbo.frameBuffer, fbo.resolveFrameBuffer})
        if (name) {
            EXPECT_FALSE(glIsFramebuffer(name)) << name;
        }
    // The code is stored unsigned, so the negative codes have to be recovered: 254 is -2 again and
    // counts as single-sample, while 4 or 8 does not.
    const bool singleSample = static_cast<signed char>(fbo.sampleCode) < 2;
    auto expectGone = [](GLuint name, bool texture) {
        if (name) {
            EXPECT_FALSE(texture ? glIsTexture(name) : glIsRenderbuffer(name)) << name;
        }
    };
    // With multisampling the colour buffer is a renderbuffer even if a texture was asked for; the
    // texture is then the resolve target. Asking about the wrong kind would test an unrelated
    // object that happens to share the number.
    expectGone(fbo.color, singleSample && fbo.texture);
    // 255 is the stored form of -1, the code whose depth buffer is a texture.
    expectGone(fbo.depth, fbo.sampleCode == 255);
    expectGone(fbo.resolveColor, fbo.texture);
    expectGone(fbo.resolveDepth, false);
}

TEST_F(FboTest, MultisampleCodeIsClampedToTheDriversMostAndResolvesIntoItsTarget)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // With fewer than 2 samples the clamped code would fall among the single-sample ones, and
    // there would be no resolve buffer to check.
    ASSERT_GE(most, 2) << "the driver offers no multisampling";
    for (bool texture : {false, true}) {
        SCOPED_TRACE(texture);
        FBO fbo;
        m_context->CreateFBO(16, 8, 8, texture, fbo);
        // On a driver that stops at 4 samples, the 8 asked for is stored as 4.
        EXPECT_EQ(fbo.sampleCode, std::min(8, most));
        EXPECT_EQ(fbo.texture, texture);
        EXPECT_EQ(fbo.width, 16);
        EXPECT_EQ(fbo.height, 8);
        // Queried as a renderbuffer in both rounds: the texture flag only changes the kind of
        // resolveColor.
        EXPECT_EQ(RenderbufferParameter(fbo.color, GL_RENDERBUFFER_SAMPLES), fbo.sampleCode);
        EXPECT_EQ(RenderbufferParameter(fbo.depth, GL_RENDERBUFFER_SAMPLES), fbo.sampleCode);
        EXPECT_EQ(RenderbufferParameter(fbo.depth, GL_RENDERBUFFER_DEPTH_SIZE), 24);
        // Fatal, since the checks below blit into this buffer.
        ASSERT_NE(fbo.resolveFrameBuffer, 0u);
        EXPECT_EQ(texture ? glIsTexture(fbo.resolveColor) : glIsRenderbuffer(fbo.resolveColor), GL_TRUE);
        EXPECT_EQ(RenderbufferParameter(fbo.resolveDepth, GL_RENDERBUFFER_SAMPLES), 0);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // CreateFBO has to leave the default frame buffer bound, or later drawing would land in
        // the new one.
        EXPECT_EQ(static_cast<GLuint>(bound), kygl::GetDefaultFramebuffer());
        const auto rgba = ClearAndRead(fbo.frameBuffer, fbo.resolveFrameBuffer, 16, 8);
        EXPECT_NEAR(rgba[0], 0.25f, 0.01f);
        EXPECT_NEAR(rgba[2], 0.75f, 0.01f);
        m_context->DeleteFBO(fbo);
        ExpectAllDeleted(fbo);
    }
    // GL holds an error until it is read, so one check after the loop covers both rounds.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FboTest, SingleSampleCodesBuildTheirColorFormats)
{
    // One code and what it should build. -1 is absent because it makes a depth texture without
    // colour, which has its own test below.
    struct Case {
        char code;
        // The code as an unsigned char: -2 becomes 256 - 2 = 254.
        unsigned char stored;
        GLint internal;
        float green;  // what a clear to 0.5 green reads back as; R formats have none
    };
    const Case cases[] = {{0, 0, GL_RGBA, 0.5f},
                          {1, 1, GL_RGBA, 0.5f},
                          {-2, 254, GL_RGBA32F, 0.5f},
                          {-3, 253, GL_R8, 0.0f},
                          {-4, 252, GL_R32F, 0.0f}};
    for (const Case& c : cases) {
        for (bool texture : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(c.code) << (texture ? " texture" : " renderbuffer"));
            FBO fbo;
            m_context->CreateFBO(8, 4, c.code, texture, fbo);
            EXPECT_EQ(fbo.sampleCode, c.stored);
            // A single-sample buffer can be read directly and needs no resolve step.
            EXPECT_EQ(fbo.resolveFrameBuffer, 0u);
            if (texture) {
                EXPECT_TRUE(glIsTexture(fbo.color));
                EXPECT_EQ(TextureLevelParameter(fbo.color, GL_TEXTURE_INTERNAL_FORMAT), c.internal);
                EXPECT_EQ(TextureParameter(fbo.color, GL_TEXTURE_WRAP_S), GL_REPEAT);
            } else {
                EXPECT_EQ(RenderbufferParameter(fbo.color, GL_RENDERBUFFER_INTERNAL_FORMAT), c.internal);
            }
            EXPECT_EQ(RenderbufferParameter(fbo.depth, GL_RENDERBUFFER_DEPTH_SIZE), 24);
            // The same name for drawing and reading, so no blit takes place.
            const auto rgba = ClearAndRead(fbo.frameBuffer, fbo.frameBuffer, 8, 4);
            EXPECT_NEAR(rgba[0], 0.25f, 0.01f);
            EXPECT_NEAR(rgba[1], c.green, 0.01f);
            m_context->DeleteFBO(fbo);
            ExpectAllDeleted(fbo);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FboTest, DepthOnlyCodeBuildsAComparingDepthTextureDeletedAsATexture)
{
    FBO fbo;
    // The texture flag is false, yet the depth buffer is expected to be a texture: the code alone
    // decides.
    m_context->CreateFBO(8, 8, -1, false, fbo);
    EXPECT_EQ(fbo.sampleCode, 255);
    EXPECT_EQ(fbo.color, 0u);
    ASSERT_TRUE(glIsTexture(fbo.depth));
    // In this mode a shadow lookup yields the result of comparing a reference depth with the
    // stored one, not the depth itself.
    EXPECT_EQ(TextureParameter(fbo.depth, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
    EXPECT_EQ(TextureParameter(fbo.depth, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
    EXPECT_EQ(TextureLevelParameter(fbo.depth, GL_TEXTURE_DEPTH_SIZE), 24);
    // The depth buffer takes a clear: the frame buffer really draws into the texture.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.frameBuffer);
    // Half depth differs from GL's usual clear value of 1, so reading 0.5 back proves that this
    // clear reached the texture.
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    float depth = -1;
    glReadPixels(2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // The clear depth is context state and would otherwise carry over into later clears.
    glClearDepth(1.0);
    glBindFramebuffer(GL_FRAMEBUFFER, kygl::GetDefaultFramebuffer());
    EXPECT_NEAR(depth, 0.5f, 1e-3f);
    // Bound on purpose before the deletion. GL drops a deleted texture from its binding, and the
    // context's record has to follow and go back to 0.
    m_context->BindTexture2D(fbo.depth);
    m_context->DeleteFBO(fbo);
    EXPECT_FALSE(glIsTexture(fbo.depth));
    EXPECT_EQ(m_context->GetCachedGLStatus().boundTexture2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FboTest, IncompleteBuffersAreRefusedAndTheirNamesStillDeleted)
{
    // A size of 0 x 0 makes each kind incomplete. The depth-only code reports the same message as
    // the multisample one.
    const std::pair<char, const char*> cases[] = {
        {0, "cannot create FBO"}, {4, "cannot create MSAA FBO"}, {-1, "cannot create MSAA FBO"}};
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(int(code));
        FBO fbo;
        try {
            m_context->CreateFBO(0, 0, code, true, fbo);
            // ADD_FAILURE does not return as FAIL would, so the clean-up below still runs.
            ADD_FAILURE() << "an empty frame buffer was made";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
        // The names are written to the record before the exception is thrown; without them the
        // caller could not delete the half-built objects.
        EXPECT_NE(fbo.frameBuffer, 0u);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), kygl::GetDefaultFramebuffer());
        m_context->DeleteFBO(fbo);
        ExpectAllDeleted(fbo);
    }
    // Reads and so clears an error flag that the refused sizes may have raised.
    glGetError();
}

TEST(CalcMinPow2, PowersOfTwoAndTheLimit)
{
    // Values below 1 give 1, powers of two stay as they are and others go up: 1025 gives 2048. The
    // last pair has the largest input shown to be accepted; its result, 2^30, is the largest power
    // of two in a 32-bit int.
    const std::pair<int, int> cases[] = {{-5, 1}, {0, 1},       {1, 1},       {2, 2},
                                         {3, 4},  {1024, 1024}, {1025, 2048}, {0x3FFFFFFF, 0x40000000}};
    for (const auto& [n, p] : cases) EXPECT_EQ(Ky::CalcMinPow2(n), p) << n;
    try {
        // Refused although it is itself a power of two: the limit applies to the argument, not to
        // the rounded result.
        Ky::CalcMinPow2(0x40000000);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "n is too large in CalcMinPow2()");
    }
}

using TextureTest = FboTest;

// The texture's level 0 as bytes of the format.
std::vector<unsigned char> TextureBytes(GLuint name, GLenum format, int channels)
{
    const int w = TextureLevelParameter(name, GL_TEXTURE_WIDTH), h = TextureLevelParameter(name, GL_TEXTURE_HEIGHT);
    // A 3 x 2 texture read with 3 channels takes 18 bytes.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h * channels);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, bytes.data());
    // Binds 0 instead of the earlier texture, which agrees with the context's record as
    // CreateTexture leaves it.
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

TEST_F(TextureTest, ImagesAreUprightWithTheBottomRowFirst)
{
    for (int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        CImage image;
        ASSERT_TRUE(image.Create(3, 2, bpp));
        // Top row reds, bottom row blues.
        for (int x = 0; x < 3; ++x) {
            // The channel tells the row and the value tells the column, so a flipped, mirrored or
            // channel-swapped upload is caught.
            image.SetPixelRGB(x, 0, BYTE(100 + x), 0, 0);
            image.SetPixelRGB(x, 1, 0, 0, BYTE(200 + x));
        }
        const GLuint name = m_context->CreateTexture(image, false);
        EXPECT_EQ(m_context->GetCachedGLStatus().boundTexture2D, 0);
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_WIDTH), 3);
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_HEIGHT), 2);
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), bpp == 32 ? GL_RGBA : GL_RGB);
        // Read as RGB for both depths, so the same offsets serve: three texels of 3 bytes put the
        // second row at byte 9.
        const auto rgb = TextureBytes(name, GL_RGB, 3);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(rgb[x * 3 + 2], 200 + x) << "first texture row is the image's bottom row";
            EXPECT_EQ(rgb[x * 3 + 0], 0);
            EXPECT_EQ(rgb[9 + x * 3 + 0], 100 + x);
        }
        // Deleting the bound texture leaves the cache agreeing with GL.
        m_context->BindTexture2D(name);
        m_context->DeleteTexture(name);
        EXPECT_FALSE(glIsTexture(name));
        EXPECT_EQ(m_context->GetCachedGLStatus().boundTexture2D, 0);
    }
}

TEST_F(TextureTest, OtherDepthsArePixelByPixelAndUprightToo)
{
    CImage image;
    ASSERT_TRUE(image.Create(3, 2, 8));
    // RGBQUAD lists blue, green, red, reserved, so entry 0 is blue 200 and entry 1 is red 100.
    const RGBQUAD table[2] = {{200, 0, 0, 0}, {0, 0, 100, 0}};  // blue, red
    image.SetColorTable(0, 2, table);
    for (int x = 0; x < 3; ++x) {
        // The top row takes entry 1, red, and the bottom row entry 0, blue.
        image.SetPixelIndexed(x, 0, 1);
        image.SetPixelIndexed(x, 1, 0);
    }
    const GLuint name = m_context->CreateTexture(image, false);
    EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    const auto rgb = TextureBytes(name, GL_RGB, 3);
    // Fatal, because the checks below index up to byte 11.
    ASSERT_EQ(rgb.size(), 18u);
    EXPECT_EQ(rgb[2], 200) << "first row: the image's bottom row (blue)";
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[9], 100) << "second row: the top row (red)";
    EXPECT_EQ(rgb[11], 0);
    m_context->DeleteTexture(name);
}

TEST_F(TextureTest, IgnoreAlphaGivesRgbAndColorArraysKeepTheirExtents)
{
    CImage image;
    ASSERT_TRUE(image.Create(2, 2, 32));
    // The same depth without the flag gives GL_RGBA, as the upright-image test shows.
    const GLuint rgb = m_context->CreateTexture(image, true);
    EXPECT_EQ(TextureLevelParameter(rgb, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);

    // The first extent is the width and the second the height, 4 x 2 here.
    boost::multi_array<ON_Color, 2> colours(boost::extents[4][2]);
    colours[0][0] = ON_Color(255, 0, 0, 255);
    colours[0][1] = ON_Color(0, 255, 0, 128);
    colours[3][1] = ON_Color(0, 0, 255, 64);
    for (bool ignoreAlpha : {false, true}) {
        SCOPED_TRACE(ignoreAlpha);
        const GLuint name = m_context->CreateTexture(colours, ignoreAlpha);
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_WIDTH), 4);
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_HEIGHT), 2);
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), ignoreAlpha ? GL_RGB : GL_RGBA);
        const auto rgba = TextureBytes(name, GL_RGBA, 4);
        // Memory order: [0][0], [0][1], [1][0], ... fill the rows of width 4.
        EXPECT_EQ(rgba[0], 255);
        EXPECT_EQ(rgba[4 + 1], 255);
        // Element [0][1] is the second in memory, so it is texel 1, bytes 4 to 7, with alpha at
        // byte 7. A texture without alpha reads back as fully opaque, 255.
        EXPECT_EQ(rgba[4 + 3], ignoreAlpha ? 255 : 128);
        // Element [3][1] is number 3 * 2 + 1 = 7, the last texel of the second row; its blue is
        // byte 30.
        EXPECT_EQ(rgba[7 * 4 + 2], 255);
        m_context->DeleteTexture(name);
    }
    m_context->DeleteTexture(rgb);
}

TEST_F(TextureTest, MipmapFlagChoosesTheMinificationFilter)
{
    CImage image;
    ASSERT_TRUE(image.Create(4, 4, 24));
    const GLuint plain = m_context->CreateTexture(image, false);
    // The flag counts at creation: the texture made before it keeps the plain filter.
    m_context->EnableMipmap(true);
    const GLuint mipmapped = m_context->CreateTexture(image, false);
    EXPECT_EQ(TextureParameter(plain, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(mipmapped, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TextureParameter(mipmapped, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(mipmapped, GL_GENERATE_MIPMAP), GL_FALSE) << "mipmap generation is switched off again";
    // Level 1 of a 4 x 4 texture is 2 texels wide; a level that does not exist reports width 0.
    GLint levelOne = 0;
    glBindTexture(GL_TEXTURE_2D, mipmapped);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOne);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(levelOne, 2) << "the mipmaps were generated";
    m_context->DeleteTexture(plain);
    m_context->DeleteTexture(mipmapped);
}

TEST_F(TextureTest, UnusedTextureLivesUntilTheNextFullFrame)
{
    CImage image;
    ASSERT_TRUE(image.Create(2, 2, 24));
    const GLuint name = m_context->CreateTexture(image, false);
    // Hands the name over for later deletion; until then it stays a live texture, even within this
    // frame.
    m_context->SetUnusedTexture(name);
    EXPECT_TRUE(glIsTexture(name));
    EndFrame();
    // The second argument separates the two kinds of frame: true keeps state and spares the
    // texture, false starts a full frame and deletes it. The keep-state frame has to come first,
    // as after a full one there would be nothing left to observe.
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_TRUE(glIsTexture(name)) << "a keep-state frame deletes nothing";
    EndFrame();
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace

// Off-screen frame buffers and 2D textures of the rendering context.
#include <GL/glew.h>

#include "kyrender/KyvRenderingContext.h"

#include <atlimage.h>

#include <boost/multi_array.hpp>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "kygl/Wgl.h"

namespace Ky {

namespace {

// The sample code is one byte read in two ways. As a signed number, 2 and above is a multisample
// count, and anything lower means one sample. As an unsigned number, 252 to 255 select special
// formats. A caller's -1 is therefore stored as 255 and gives a depth texture without colour,
// while -2 is stored as 254 and gives float RGBA.
constexpr unsigned char kDepthOnly = 255;

// The format arguments of glTexImage2D for one kind of colour target; a renderbuffer uses internal
// alone.
struct ColorFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Codes without a case of their own, such as 0 and 1, get RGBA bytes; CreateFBO passes 0 for the
// resolve texture to get just that.
ColorFormat FormatOf(unsigned char code)
{
    switch (code) {
        case 254:
            return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case 253:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case 252:
            return {GL_R32F, GL_RED, GL_FLOAT};
        default:
            return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// kDepthOnly passes this test too, because 255 is -1 as a signed char, so CreateFBO has to check
// for it first.
bool IsSingleSample(unsigned char code)
{
    return static_cast<signed char>(code) < 2;
}

// With samples at 0 the storage is single-sample. The renderbuffer binding is 0 on return, so
// callers attach the buffer by its name.
GLuint NewRenderbuffer(GLint internal, int samples, int width, int height)
{
    GLuint name = 0;
    glGenRenderbuffersEXT(1, &name);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    if (samples > 0)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, internal, width, height);
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internal, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return name;
}

// Checks the frame buffer bound at the time, so it must run after the attachments are made and
// before another one is bound.
void CheckComplete(const char* message)
{
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        // The default frame buffer again, so that the frame goes on drawing where it did.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, kygl::GetDefaultFramebuffer());
        throw std::runtime_error(message);
    }
}

void DeleteRenderbuffer(GLuint name)
{
    if (name != 0) glDeleteRenderbuffersEXT(1, &name);
}

}  // namespace

// Doubles from 1 until n is reached: 5 gives 8, 8 gives 8, and zero or a negative n gives 1. The
// limit keeps the result at or below 0x40000000, which an int can hold; one more doubling would
// overflow.
int CalcMinPow2(int n)
{
    if (n > 0x3FFFFFFF) throw std::runtime_error("n is too large in CalcMinPow2()");
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Each branch writes only the names it creates, and DeleteFBO takes 0 for "not there", so fbo
// should arrive with its names at 0. Names are stored before the completeness checks, so after a
// throw fbo still holds what was created and DeleteFBO can release it.
void KyvRenderingContext::CreateFBO(int width, int height, char sampleCode, bool texture, FBO& fbo)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    fbo.width = width;
    fbo.height = height;
    const int code = static_cast<signed char>(sampleCode);
    // Only counts above the driver's maximum are lowered: 16 becomes 8 where the maximum is 8.
    // Negative codes pass through and wrap to 252 to 255 for -4 to -1.
    fbo.sampleCode = static_cast<unsigned char>(code > most ? most : code);
    fbo.texture = texture;

    // A colour texture of the code's format with the parameters every colour target gets.
    auto colorTexture = [&](unsigned char formatCode) {
        const ColorFormat f = FormatOf(formatCode);
        GLuint name = 0;
        glGenTextures(1, &name);
        BindTexture2D(name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // The null pointer allocates storage without filling it, so the contents are undefined
        // until something is drawn or cleared.
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, nullptr);
        return name;
    };
    auto attachColor = [&](GLuint name) {
        if (texture)
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, name, 0);
        else
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, name);
    };
    auto attachDepth = [](GLuint name) {
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, name);
    };

    if (fbo.sampleCode == kDepthOnly) {
        glGenTextures(1, &fbo.depth);
        BindTexture2D(fbo.depth);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Sampling yields the result of comparing the r coordinate with the stored depth, not the
        // depth itself: 1 where r is less than or equal to it, spread over red, green and blue by
        // the luminance mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glGenFramebuffersEXT(1, &fbo.frameBuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.frameBuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, fbo.depth, 0);
        // With no colour attachment, a draw or read buffer that still named one would make the
        // frame buffer incomplete. The setting belongs to this frame buffer, so others keep
        // theirs.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        CheckComplete("cannot create MSAA FBO");
    } else if (IsSingleSample(fbo.sampleCode)) {
        fbo.color = texture ? colorTexture(fbo.sampleCode)
                            : NewRenderbuffer(FormatOf(fbo.sampleCode).internal, 0, width, height);
        fbo.depth = NewRenderbuffer(GL_DEPTH_COMPONENT24, 0, width, height);
        glGenFramebuffersEXT(1, &fbo.frameBuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.frameBuffer);
        attachColor(fbo.color);
        attachDepth(fbo.depth);
        CheckComplete("cannot create FBO");
    } else {
        // Colour and depth need the same sample count for the frame buffer to be complete. Colour
        // is a renderbuffer here even when texture is set; that flag applies to the resolve colour
        // below.
        fbo.color = NewRenderbuffer(GL_RGBA, fbo.sampleCode, width, height);
        fbo.depth = NewRenderbuffer(GL_DEPTH_COMPONENT24, fbo.sampleCode, width, height);
        glGenFramebuffersEXT(1, &fbo.frameBuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.frameBuffer);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, fbo.color);
        attachDepth(fbo.depth);
        CheckComplete("cannot create MSAA FBO");
        // A multisample renderbuffer cannot be sampled as a texture, so a second, single-sample
        // frame buffer of the same size is made to receive its pixels.
        fbo.resolveColor = texture ? colorTexture(0) : NewRenderbuffer(GL_RGBA, 0, width, height);
        fbo.resolveDepth = NewRenderbuffer(GL_DEPTH_COMPONENT24, 0, width, height);
        glGenFramebuffersEXT(1, &fbo.resolveFrameBuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.resolveFrameBuffer);
        attachColor(fbo.resolveColor);
        attachDepth(fbo.resolveDepth);
        CheckComplete("cannot create FBO");
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, kygl::GetDefaultFramebuffer());
}

// The choice between texture and renderbuffer must mirror CreateFBO, which is why sampleCode and
// texture are kept in fbo. The names in fbo are not cleared, so it must not be deleted twice: GL
// may have given the same names to new objects.
void KyvRenderingContext::DeleteFBO(const FBO& fbo)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, kygl::GetDefaultFramebuffer());
    auto deleteTexture = [this](GLuint name) {
        if (name == 0) return;
        // Unbinding through BindTexture2D first keeps the cached binding in step with GL, which
        // would otherwise drop the binding by itself on deletion.
        if (m_cachedStatus.boundTexture2D != 0) BindTexture2D(0);
        glDeleteTextures(1, &name);
    };
    if (fbo.frameBuffer != 0) glDeleteFramebuffersEXT(1, &fbo.frameBuffer);
    if (fbo.sampleCode == kDepthOnly)
        deleteTexture(fbo.depth);
    else
        DeleteRenderbuffer(fbo.depth);
    // With code 4 and texture set, color is a multisample renderbuffer and only resolveColor is a
    // texture; with code 0 and texture set, color is the texture.
    if (IsSingleSample(fbo.sampleCode) && fbo.texture)
        deleteTexture(fbo.color);
    else
        DeleteRenderbuffer(fbo.color);
    if (fbo.resolveFrameBuffer != 0) glDeleteFramebuffersEXT(1, &fbo.resolveFrameBuffer);
    DeleteRenderbuffer(fbo.resolveDepth);
    if (fbo.texture)
        deleteTexture(fbo.resolveColor);
    else
        DeleteRenderbuffer(fbo.resolveColor);
}

unsigned int KyvRenderingContext::CreateTexture(unsigned int internalFormat, unsigned int pixelFormat,
                                                std::size_t width, std::size_t height, const void* pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    BindTexture2D(name);
    // While this is on, GL rebuilds the smaller levels whenever level 0 changes, so it must be set
    // before the upload below. It is switched off afterwards so that later updates do not rebuild
    // them.
    if (m_mipmap) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    const auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, pixelFormat, GL_UNSIGNED_BYTE, nullptr);
    // Takes one pending error off GL and drops it, so that a later glGetError does not report it.
    if (m_bitmapMode) glGetError();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, pixelFormat, GL_UNSIGNED_BYTE, pixels);
    if (m_bitmapMode) glGetError();
    if (m_mipmap) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    BindTexture2D(0);
    SyncCachedGLStatus(true);
    return name;
}

unsigned int KyvRenderingContext::CreateTexture(const ColorArray& colors, bool ignoreAlpha)
{
    // The array's memory goes to GL as four bytes per pixel, so an ON_Color of another size would
    // be read out of step. Ignoring alpha changes only the internal format, not this layout.
    static_assert(sizeof(ON_Color) == 4);
    return CreateTexture(ignoreAlpha ? GL_RGB : GL_RGBA, GL_RGBA, colors.shape()[0], colors.shape()[1], colors.data());
}

// ignoreAlpha matters only at 32 bits per pixel; the other depths are stored as RGB in either
// case.
unsigned int KyvRenderingContext::CreateTexture(const ATL::CImage& image, bool ignoreAlpha)
{
    const int width = image.GetWidth(), height = image.GetHeight(), bpp = image.GetBPP();
    std::vector<unsigned char> pixels;
    if (bpp == 32 || bpp == 24) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * (bpp / 8);
        pixels.resize(rowBytes * height);
        const auto* top = static_cast<const unsigned char*>(image.GetBits());
        // The pitch is negative for a bottom-up bitmap, so the row offset has to be signed. With a
        // height of 3, the first row copied is row 2, at top + 2 * pitch.
        const int pitch = image.GetPitch();
        // GL's first row is the bottom one.
        for (int r = 0; r < height; ++r)
            std::memcpy(pixels.data() + rowBytes * r, top + static_cast<std::ptrdiff_t>(height - 1 - r) * pitch,
                        rowBytes);
        if (bpp == 32) return CreateTexture(ignoreAlpha ? GL_RGB : GL_RGBA, GL_BGRA, width, height, pixels.data());
        return CreateTexture(GL_RGB, GL_BGR, width, height, pixels.data());
    }
    // Other depths pixel by pixel through the image's DC, flipped like the packed ones.
    pixels.resize(static_cast<std::size_t>(width) * height * 3);
    HDC dc = image.GetDC();
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = ::GetPixel(dc, x, height - 1 - r);
            unsigned char* p = pixels.data() + (static_cast<std::size_t>(r) * width + x) * 3;
            // Blue goes first to match the GL_BGR passed below.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    image.ReleaseDC();
    return CreateTexture(GL_RGB, GL_BGR, width, height, pixels.data());
}

// The result is true even for 0 or an unknown name, which GL ignores silently, so it does not tell
// whether a texture existed.
bool KyvRenderingContext::DeleteTexture(unsigned int name)
{
    glDeleteTextures(1, &name);
    // GL unbinds a deleted texture; the cache follows.
    if (m_cachedStatus.boundTexture2D == static_cast<int>(name)) m_cachedStatus.boundTexture2D = 0;
    return true;
}

}  // namespace Ky

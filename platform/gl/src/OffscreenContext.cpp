#include <GL/glew.h>
// GLEW first: it must precede the GL headers that EGL pulls in.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "kygl/OffscreenContext.h"

namespace kygl {

namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

EGLDisplay SurfacelessDisplay()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless") && getPlatformDisplay)
        return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* error,
                                                           const OffscreenContext* share)
{
    std::unique_ptr<OffscreenContext> self(new OffscreenContext);
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        SetError(error, "EGL: no surfaceless platform");
        return nullptr;
    }
    EGLint eglMajor = 0, eglMinor = 0;
    if (!eglInitialize(display, &eglMajor, &eglMinor)) {
        SetError(error, "EGL: eglInitialize failed");
        return nullptr;
    }
    self->m_display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        SetError(error, "EGL: desktop OpenGL not available");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) config = nullptr;

    // Compatibility profile 4.5 first, then whatever compatibility context the driver gives.
    const EGLint wanted[] = {EGL_CONTEXT_MAJOR_VERSION,
                             4,
                             EGL_CONTEXT_MINOR_VERSION,
                             5,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK,
                             EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                             EGL_NONE};
    const EGLint fallback[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLContext shared = share ? static_cast<EGLContext>(share->m_context) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, shared, wanted);
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, shared, fallback);
    if (context == EGL_NO_CONTEXT) {
        SetError(error, "EGL: cannot create a compatibility-profile context");
        return nullptr;
    }
    self->m_context = context;
    if (!self->MakeCurrent()) {
        SetError(error, "EGL: cannot make the surfaceless context current");
        return nullptr;
    }
    std::string glewError;
    if (!InitGlew(&glewError)) {
        SetError(error, "GLEW: " + glewError);
        return nullptr;
    }
    glGetIntegerv(GL_MAJOR_VERSION, &self->m_major);
    glGetIntegerv(GL_MINOR_VERSION, &self->m_minor);
    if (!self->Resize(width, height)) {
        SetError(error, "GL: frame buffer incomplete");
        return nullptr;
    }
    return self;
}

OffscreenContext::~OffscreenContext()
{
    if (m_context) {
        MakeCurrent();
        DestroyFramebuffer();
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    // The display stays initialised: EGL displays are process-wide and other contexts may use it.
}

bool OffscreenContext::MakeCurrent()
{
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

void OffscreenContext::DoneCurrent()
{
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool OffscreenContext::Resize(int width, int height)
{
    DestroyFramebuffer();
    m_width = width;
    m_height = height;
    return CreateFramebuffer();
}

void OffscreenContext::BindFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
}

bool OffscreenContext::CreateFramebuffer()
{
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_color);
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, m_width, m_height);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void OffscreenContext::DestroyFramebuffer()
{
    if (!m_fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteRenderbuffers(1, &m_color);
    glDeleteRenderbuffers(1, &m_depthStencil);
    m_fbo = m_color = m_depthStencil = 0;
}

std::vector<std::uint32_t> OffscreenContext::ReadPixels()
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace kygl

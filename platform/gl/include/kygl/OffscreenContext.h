#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kygl {

// An OpenGL compatibility-profile context without any window: EGL on Mesa's surfaceless platform,
// drawing into a frame buffer object (colour RGBA8, depth 24, no stencil, as a window's) that stands in
// for framebuffer 0, since reads and GL_SELECT need a complete frame buffer.
class OffscreenContext {
public:
    // Makes the context current on the calling thread with its frame buffer bound.
    // Returns null and fills `error` when no context can be had. With `share`, the new context shares the
    // other's GL objects.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error = nullptr,
                                                    const OffscreenContext* share = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool MakeCurrent();
    void DoneCurrent();
    // Re-creates the frame buffer at a new size and binds it.
    bool Resize(int width, int height);
    // Binds the context's frame buffer (after code that bound another one).
    void BindFramebuffer();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned Framebuffer() const { return m_fbo; }
    // The renderbuffers of the frame buffer (colour, depth).
    unsigned ColorRenderbuffer() const { return m_color; }
    unsigned DepthRenderbuffer() const { return m_depthStencil; }
    // "major.minor" of the context, and whether it is a compatibility profile.
    int MajorVersion() const { return m_major; }
    int MinorVersion() const { return m_minor; }

    // The frame buffer's pixels, bottom row first, as 0xAABBGGRR words (bytes R, G, B, A in memory).
    std::vector<std::uint32_t> ReadPixels();

private:
    OffscreenContext() = default;
    bool CreateFramebuffer();
    void DestroyFramebuffer();

    void* m_display = nullptr;
    void* m_context = nullptr;
    unsigned m_fbo = 0;
    unsigned m_color = 0;
    unsigned m_depthStencil = 0;
    int m_width = 0;
    int m_height = 0;
    int m_major = 0;
    int m_minor = 0;
};

// Loads the GL entry points for the current context. GLEW reports "no GLX display" under EGL even
// though it loaded everything: that counts as success.
bool InitGlew(std::string* error = nullptr);

// The surface format every window context asks for: compatibility profile 4.5 with the deprecated
// functions, RGBA8, depth 24, stencil 0 (the frame cache blits depth between a DEPTH_COMPONENT24 frame buffer
// and the window, which needs equal formats). Must run before the QGuiApplication exists.
void SetDefaultSurfaceFormat();

}  // namespace kygl

// Frames, initialisation, pixel formats and sharing of the rendering context.
#include <GL/glew.h>

#include "kyrender/KyvRenderingContext.h"

#include <afxwin/CreateWindow.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

#include "RenderStrings.h"
#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyfoundation/Strings.h"
#include "kygl/OffscreenContext.h"
#include "kygl/Wgl.h"
#include "kyrender/KyvFontManager.h"
#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvPointSetGridShader.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

namespace {

// Set after the first successful load of the GL functions and shared by all contexts, so later
// contexts skip that step.
std::atomic<bool> s_glewInitialized{false};
// Stays null if the probe fails or the driver lacks the function; OnSetPixelFormat then returns
// false and Initialize turns to the legacy choice.
std::atomic<PFNWGLCHOOSEPIXELFORMATARBPROC> s_choosePixelFormatARB{nullptr};
std::atomic<bool> s_probePending{true};

HDC HandleOf(CDC* dc)
{
    return dc ? dc->GetSafeHdc() : nullptr;
}

// Bitmap contexts ask for GDI access and no double buffer, window contexts for a double buffer.
PIXELFORMATDESCRIPTOR Descriptor(bool bitmapMode)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = bitmapMode ? (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL)
                             : (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// The process's wglChoosePixelFormatARB, read once through a hidden helper window's context.
void ProbeChoosePixelFormatARB(HWND hwnd, HDC hdc)
{
    // wglGetProcAddress works just while a context is current, hence this throwaway one. A
    // window's pixel format can be set a single time, which is why the probe must not use the real
    // window.
    PIXELFORMATDESCRIPTOR pfd = Descriptor(false);
    int format = ChoosePixelFormat(hdc, &pfd);
    // Pixel format numbers start at 1, so 1 is a valid fallback; DescribePixelFormat then refills
    // pfd to match it.
    if (format == 0) format = 1;
    if (!DescribePixelFormat(hdc, format, sizeof(pfd), &pfd)) throw std::runtime_error("error in DescribePixelFormat");
    if (!SetPixelFormat(hdc, format, &pfd)) throw std::runtime_error("error in SetPixelFormat");
    HGLRC rc = wglCreateContext(hdc);
    if (!rc) throw std::runtime_error("error in wglCreateContext");
    if (!wglMakeCurrent(hdc, rc)) {
        wglDeleteContext(rc);
        throw std::runtime_error("error in wglMakeCurrent");
    }
    s_choosePixelFormatARB = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("wglChoosePixelFormatARB")));
    wglMakeCurrent(nullptr, nullptr);
    if (!wglDeleteContext(rc)) throw std::runtime_error("error in wglDeleteContext");
    (void)hwnd;
}

// Text that the conversion rejects is widened character by character instead, and a null string
// becomes empty.
std::wstring GLString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    if (!text) return std::wstring();
    std::wstring wide;
    if (!ConvertMBS2Unicode(text, wide)) wide.assign(text, text + std::strlen(text));
    return wide;
}

// Has to run while the context is current, as the strings come from glGetString. Those the driver
// does not supply are left out together with their label.
void ShowGLVersionMessage()
{
    std::wstring text = LoadResourceString(IDS_KYV_OPENGL21_NOT_SUPPORTED);
    text += L"\n";
    text += std::wstring(59, L'-');
    text += L"\n";
    const std::pair<GLenum, const wchar_t*> lines[] = {{GL_VENDOR, L"Vendor : "},
                                                       {GL_RENDERER, L"Renderer : "},
                                                       {GL_VERSION, L"OpenGL ver : "},
                                                       {GL_SHADING_LANGUAGE_VERSION, L"GLSL ver  : "},
                                                       {GL_EXTENSIONS, L"OpenGL extensions : "}};
    for (const auto& [name, label] : lines) {
        if (!glGetString(name)) continue;
        text += label;
        text += GLString(name);
        text += L"\n";
    }
    KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(text.c_str()));
}

}  // namespace

// Creates no GL object: the context itself is made by Initialize, on the first BeginDraw. Until
// then the matrices are zero and the viewport empty.
KyvRenderingContext::KyvRenderingContext(bool bitmapMode, int samples, KyvView* view)
    : m_bitmapMode(bitmapMode), m_view(view), m_samples(samples), m_defaultLightDir(-1.0, 1.0, 5.0)
{
    // Scaled to length 1: (-1, 1, 5) has length about 5.196 and becomes roughly (-0.19, 0.19,
    // 0.96).
    m_defaultLightDir.Unitize();
    m_lights.fill(-1);
    m_modelView = ON_Xform(0.0);
    m_projection = ON_Xform(0.0);
    m_viewport = CRect(0, 0, 0, 0);
}

KyvRenderingContext::~KyvRenderingContext()
{
    // The grid shader goes before the GLSL manager that made its shaders. The context handle is
    // not deleted here but in Terminate.
    m_pointSetGridShader.reset();
    m_glslManager.reset();
    m_vboManager.reset();
    m_unusedTextures.clear();
    m_fontManagers.clear();
}

bool KyvRenderingContext::CanUseGLEW()
{
    return s_glewInitialized;
}

bool KyvRenderingContext::IsAvailableGLVersion()
{
    return KyvVboManager::IsAvailableGLVersion();
}

bool KyvRenderingContext::IsDrawing() const
{
    // True for any context current on this thread, including that of another object, so EndDraw
    // also compares the handle.
    return wglGetCurrentContext() != nullptr;
}

bool KyvRenderingContext::CheckError()
{
    // glGetError clears the flag it returns, so a second call does not report the same error
    // again.
    return glGetError() == GL_NO_ERROR;
}

// Looks for a whole word in the space-separated list: GL_EXT_texture must not be found inside
// GL_EXT_texture3D. A name with a space could match across two entries, and an empty one would
// match everywhere, so both are refused. Needs a current context.
bool KyvRenderingContext::IsExtensionSupported(const char* extension)
{
    if (!extension || !*extension || std::strchr(extension, ' ')) return false;
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const std::size_t length = std::strlen(extension);
    for (const char* at = std::strstr(all, extension); at; at = std::strstr(at + 1, extension)) {
        // The test for the start of the list comes first, so at[-1] is not read in front of the
        // string.
        const bool starts = at == all || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Returns false when the extended choice is not available or no format is found, which sends
// Initialize to the legacy path.
bool KyvRenderingContext::OnSetPixelFormat(HDC dc, bool bitmapMode, int samples)
{
    PIXELFORMATDESCRIPTOR pfd = Descriptor(bitmapMode);
    // The atomic exchange lets a single caller probe, even with several threads. A failed probe is
    // not repeated.
    if (s_probePending.exchange(false)) {
        HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 1, 1,
                                      nullptr, nullptr, nullptr, nullptr);
        if (!hwnd) return false;
        HDC probeDC = ::GetDC(hwnd);
        try {
            ProbeChoosePixelFormatARB(hwnd, probeDC);
        } catch (...) {
            // A failed probe only means the legacy choice.
        }
        ::ReleaseDC(hwnd, probeDC);
        ::DestroyWindow(hwnd);
    }
    PFNWGLCHOOSEPIXELFORMATARBPROC choose = s_choosePixelFormatARB;
    if (!choose) return false;

    std::vector<int> attributes;
    if (bitmapMode)
        attributes = {WGL_DRAW_TO_WINDOW_ARB, 0, WGL_DRAW_TO_BITMAP_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 0};
    else
        attributes = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 1};
    attributes.insert(attributes.end(),
                      {WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB, WGL_SUPPORT_OPENGL_ARB, 1, WGL_COLOR_BITS_ARB,
                       24, WGL_ALPHA_BITS_ARB, 8, WGL_DEPTH_BITS_ARB, 24, WGL_STENCIL_BITS_ARB, 0});
    if (samples > 0) attributes.insert(attributes.end(), {WGL_SAMPLE_BUFFERS_ARB, 1});
    attributes.insert(attributes.end(), {WGL_SAMPLES_ARB, samples});
    // Remembers where the sample count stands, so that the loop below can lower it in place.
    const std::size_t samplesValue = attributes.size() - 1;
    // A zero in the attribute position ends the list.
    attributes.insert(attributes.end(), {0, 0});
    const FLOAT floatAttributes[] = {0};

    int format = 0;
    UINT found = 0;
    // Halves the sample count until a format is found: 8 tries 8, 4, 2 and 1, then gives up and
    // leaves the choice to ChoosePixelFormat. A count of 0 is tried once.
    for (;;) {
        if (choose(dc, attributes.data(), floatAttributes, 1, &format, &found) && found >= 1) break;
        // Cleared so that the count of a failed call is not taken for a result after the loop.
        found = 0;
        attributes[samplesValue] /= 2;
        if (attributes[samplesValue] <= 0) break;
    }
    if (found < 1) {
        format = ChoosePixelFormat(dc, &pfd);
        if (format == 0) return false;
    }
    DescribePixelFormat(dc, format, sizeof(pfd), &pfd);
    return SetPixelFormat(dc, format, &pfd) != FALSE;
}

// Returns true or throws, in contrast to OnSetPixelFormat, which reports failure as false.
bool KyvRenderingContext::OnSetPixelFormat_legacy(HDC dc, bool bitmapMode)
{
    PIXELFORMATDESCRIPTOR pfd = Descriptor(bitmapMode);
    int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0)
        throw std::runtime_error("Failed to find acceptable pixel format. Error = " + std::to_string(GetLastError()));
    PIXELFORMATDESCRIPTOR described{};
    DescribePixelFormat(dc, format, sizeof(described), &described);
    // A window format without a double buffer gets a second chance with a 16-bit depth request.
    // The second result is taken as it comes, with no further test for double buffering.
    if (!bitmapMode && !(described.dwFlags & PFD_DOUBLEBUFFER)) {
        pfd.cDepthBits = 16;
        format = ChoosePixelFormat(dc, &pfd);
        if (format == 0)
            throw std::runtime_error("Failed to find acceptable pixel format. Error = " +
                                     std::to_string(GetLastError()));
        DescribePixelFormat(dc, format, sizeof(described), &described);
    }
    if (!SetPixelFormat(dc, format, &pfd))
        throw std::runtime_error("Failed to set acceptable pixel format. Error = " + std::to_string(GetLastError()));
    return true;
}

// Runs inside BeginDraw with the frame lock held and leaves no context current; BeginDraw makes it
// current again. On failure m_initialized stays false, so the next BeginDraw starts over.
bool KyvRenderingContext::Initialize(CDC* dc)
{
    const HDC hdc = HandleOf(dc);
    // The pixel format has to be set on the device context before wglCreateContext can use it.
    if (!OnSetPixelFormat(hdc, m_bitmapMode, m_samples) && !OnSetPixelFormat_legacy(hdc, m_bitmapMode)) return false;
    m_hglrc = wglCreateContext(hdc);
    if (!m_hglrc) return false;
    if (!wglMakeCurrent(hdc, m_hglrc)) {
        // The half-made context goes: nothing else holds it.
        wglDeleteContext(m_hglrc);
        m_hglrc = nullptr;
        return false;
    }
    // Rows are packed without padding: three RGB byte pixels take 9 bytes, where the default
    // alignment of 4 would take 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!s_glewInitialized) {
        // The functions are loaded through the current context, so this stands between the two
        // wglMakeCurrent calls.
        if (kygl::InitGlew()) s_glewInitialized = true;
        if (!m_bitmapMode && !IsAvailableGLVersion()) ShowGLVersionMessage();
    }
    if (!wglMakeCurrent(nullptr, nullptr)) return false;
    m_vboManager = std::make_shared<KyvVboManager>();
    m_glslManager = std::make_shared<KyvGLSLManager>();
    m_pointSetGridShader = std::make_shared<KyvPointSetGridShader>(this);
    m_initialized = true;
    return true;
}

// On success the context stays current on this thread and m_frameLock stays locked until EndDraw.
// Another thread that begins a frame on this context waits for that.
bool KyvRenderingContext::BeginDraw(CDC* dc, bool keepState)
{
    // Tested before locking, because a std::mutex must not be locked again by the thread that
    // holds it.
    if (IsDrawing()) {
        KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(L"描画中に再度描画を開始しようとするのはNG"));
        return false;
    }
    const HDC hdc = HandleOf(dc);
    // Unlocked on every way out until the frame is open.
    std::unique_lock<std::mutex> lock(m_frameLock);
    if (!m_initialized && !Initialize(dc)) return false;
    if (!wglMakeCurrent(hdc, m_hglrc)) return false;
    // EndDraw compares this with its own thread, since the context and the lock belong to the
    // thread that opened the frame.
    m_frameThread = std::this_thread::get_id();
    try {
        m_vboManager->OnBeginDraw(this);
        m_glslManager->OnBeginDraw(this);
        // With keepState the GL state and the picture are left alone, and textures waiting for
        // deletion stay queued for the next full frame.
        if (!keepState) {
            InitGLStatus();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (!m_unusedTextures.empty()) {
                glDeleteTextures(static_cast<GLsizei>(m_unusedTextures.size()), m_unusedTextures.data());
                m_unusedTextures.clear();
            }
        }
    } catch (...) {
        // Undoes the opening steps; the unique_lock then unlocks the mutex as the exception passes
        // on.
        m_frameThread = std::thread::id();
        wglMakeCurrent(nullptr, nullptr);
        throw;
    }
    // Gives up ownership without unlocking. The unlock happens in CloseFrame, so a true result has
    // to be followed by EndDraw on the same thread.
    lock.release();
    return true;
}

bool KyvRenderingContext::EndDraw(CDC* dc, bool swap)
{
    if (!IsDrawing()) return false;
    // Only the frame this context opened on this thread is closed here.
    if (m_frameThread != std::this_thread::get_id() || wglGetCurrentContext() != m_hglrc) return false;
    return CloseFrame(HandleOf(dc), swap);
}

bool KyvRenderingContext::CloseFrame(HDC hdc, bool swap)
{
    // Written by the destructor of Close, which is why the block below ends before the value is
    // returned.
    bool released = false;
    // Context and lock go on every way out, also when a manager throws.
    struct Close {
        KyvRenderingContext& self;
        bool& released;
        ~Close()
        {
            // The context is released before the lock. In the reverse order a waiting thread could
            // try to make it current while it still belongs to this one, and would fail.
            released = wglMakeCurrent(nullptr, nullptr) != FALSE;
            self.m_frameThread = std::thread::id();
            self.m_frameLock.unlock();
        }
    };
    {
        Close close{*this, released};
        try {
            // If the buffer manager throws, the GLSL manager still gets its call before the
            // exception goes on.
            m_vboManager->OnEndDraw(this);
        } catch (...) {
            m_glslManager->OnEndDraw(this);
            throw;
        }
        m_glslManager->OnEndDraw(this);
        // Waits until GL has finished drawing, before the buffers are swapped and the context is
        // released.
        glFinish();
        if (swap) SwapBuffers(hdc);
    }
    return released;
}

bool KyvRenderingContext::Terminate(CDC* dc)
{
    // Fonts and grid programs are dropped inside a frame so that the context is current while they
    // go. The frame keeps the state and does not swap, so nothing new is shown.
    if (BeginDraw(dc, true)) {
        ResetFontMan();
        m_pointSetGridShader.reset();
        EndDraw(dc, false);
    }
    // The manager may be shared with other contexts after ShareResource, so it is told which
    // handle is ending.
    if (m_hglrc && m_glslManager) m_glslManager->OnContextTerminated(m_hglrc);
    if (m_hglrc) wglDeleteContext(m_hglrc);
    m_hglrc = nullptr;
    // A later BeginDraw will build a new context.
    m_initialized = false;
    return true;
}

// Both contexts need to exist already. On success the managers of the other context replace this
// one's, so call it before this context's managers hold anything of use. On failure each context
// keeps its own.
void KyvRenderingContext::ShareResource(KyvRenderingContext* other)
{
    if (!other) return;
    if (!wglShareLists(other->m_hglrc, m_hglrc)) {
        // Clears a pending error so that a later check does not report it.
        glGetError();
        return;
    }
    m_vboManager = other->m_vboManager;
    m_glslManager = other->m_glslManager;
    // The grid programs stay this context's own: a program is used only by the context that made it.
}

void KyvRenderingContext::ResetFontMan()
{
    m_fontManagers.clear();
}

// Deletion waits for the next BeginDraw without keepState, so no context has to be current here.
void KyvRenderingContext::SetUnusedTexture(unsigned int texture)
{
    m_unusedTextures.push_back(texture);
}

// Gives each full frame the same starting state, whatever the previous one left behind. Needs the
// context current.
bool KyvRenderingContext::InitGLStatus()
{
    // Comes first because m_cachedStatus is consulted further down.
    SyncCachedGLStatus(true);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    EnableDepthTest();
    // With GL_LEQUAL something drawn later at the same depth replaces what is there.
    glDepthFunc(GL_LEQUAL);
    EnableBlending();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    DisableColorMaterial();
    // Takes effect once the alpha test is switched on: fragments with alpha 0.01 or less are then
    // dropped.
    glAlphaFunc(GL_GREATER, 0.01f);
    m_transparencyTest = m_transparencyTestMode = m_skipDrawing = m_mipmap = false;
    m_clipPlaneCount = 0;
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    // BeginDraw clears right after this function, so this is the colour the frame starts with.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPolygonOffset(m_defaultPolygonOffset[0], m_defaultPolygonOffset[1]);
    // Shifts filled polygons alone; lines and points keep their depth.
    glEnable(GL_POLYGON_OFFSET_FILL);
    DisableTexture2D();
    if (m_cachedStatus.boundTexture2D != 0) BindTexture2D(0);
    DisableAlphaTest();
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
    return true;
}

}  // namespace Ky

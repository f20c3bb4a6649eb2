#include <GL/glew.h>
// GLEW first: Qt's and EGL's headers pull in the GL headers.
#include <EGL/egl.h>

#include "kygl/QtOpenGLContext.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "afxwin.h"
#include "afxwin/CreateWindow.h"
#include "kygl/OffscreenContext.h"
#include "kygl/Wgl.h"
#include "kywin32/WinError.h"

#define ERROR_INVALID_PIXEL_FORMAT 2000L

// The object behind an HGLRC: a Qt context on a hosted window, or an EGL context with its stand-in frame buffer.
struct GLRC {
    QPointer<QWindow> window;
    std::unique_ptr<QOpenGLContext> qt;
    std::unique_ptr<kygl::OffscreenContext> egl;
    HWND hwnd = nullptr;
};

namespace kygl {

namespace {

struct Format {
    DWORD flags;
    int samples;
};

struct WindowState {
    int format = 0;
    QPointer<QWindow> window;  // null: the window draws through an EGL stand-in
};

struct State {
    std::mutex mutex;
    std::set<GLRC*> live;
    std::map<HWND, WindowState> windows;
    std::map<HDC, int> memoryFormats;
    int nullFormat = 0;
    int maxSamples = 4;
    bool maxSamplesKnown = false;
    bool arbAvailable = true;
    std::vector<ChoosePixelFormatCall> calls;
    bool glewReady = false;
};

State& S()
{
    static State state;
    return state;
}

thread_local GLRC* t_current = nullptr;
thread_local HDC t_currentDC = nullptr;

constexpr DWORD kWindowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
constexpr DWORD kBitmapFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;

// The formats on offer, numbered from 1: a double-buffered window format, a bitmap format, then window formats
// with 2, 4, ... samples up to the driver's most.
std::vector<Format> Formats()
{
    std::vector<Format> formats{{kWindowFlags, 0}, {kBitmapFlags, 0}};
    const int most = MaxPixelFormatSamples();
    for (int samples = 2; samples <= most; samples *= 2) formats.push_back({kWindowFlags, samples});
    return formats;
}

void Describe(const Format& f, PIXELFORMATDESCRIPTOR& pfd)
{
    pfd = PIXELFORMATDESCRIPTOR{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = f.flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = 8;
    pfd.cRedShift = 16;
    pfd.cGreenShift = 8;
    pfd.cAlphaBits = 8;
    pfd.cAlphaShift = 24;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 0;
    pfd.iLayerType = PFD_MAIN_PLANE;
}

// Window GL needs a Qt platform that gives windows GL surfaces.
bool QtWindowGL()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

QSurfaceFormat WindowSurfaceFormat(int samples)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setSamples(samples);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

// The DIB selected into a memory DC.
bool BitmapOf(HDC hdc, DIBSECTION& ds)
{
    ds = DIBSECTION{};
    HGDIOBJ bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    return bitmap && GetObjectW(bitmap, sizeof(DIBSECTION), &ds) >= static_cast<int>(sizeof(BITMAP)) &&
           ds.dsBm.bmWidth > 0 && ds.dsBm.bmHeight > 0 && ds.dsBm.bmBits;
}

// The size the stand-in takes for a DC: its bitmap's, its window's client area, else 1 x 1.
void TargetSize(HDC hdc, int& width, int& height)
{
    width = height = 1;
    if (!hdc) return;
    if (HWND hwnd = WindowFromDC(hdc)) {
        RECT rc{};
        if (::GetClientRect(hwnd, &rc) && rc.right > rc.left && rc.bottom > rc.top) {
            width = rc.right - rc.left;
            height = rc.bottom - rc.top;
        }
        return;
    }
    DIBSECTION ds;
    if (BitmapOf(hdc, ds)) {
        width = ds.dsBm.bmWidth;
        height = ds.dsBm.bmHeight;
    }
}

// The stand-in's pixels into the bitmap of a memory DC (32 or 24 bits per pixel), with the bitmap's row order.
void CopyToBitmap(GLRC* rc, HDC hdc)
{
    if (!rc || !rc->egl || !hdc || WindowFromDC(hdc)) return;
    DIBSECTION ds;
    if (!BitmapOf(hdc, ds)) return;
    const int bpp = ds.dsBm.bmBitsPixel;
    if (bpp != 32 && bpp != 24) return;
    const int width = std::min(ds.dsBm.bmWidth, rc->egl->Width());
    const int height = std::min(ds.dsBm.bmHeight, rc->egl->Height());
    const bool topDown = ds.dsBmih.biHeight < 0;
    const int stride = ds.dsBm.bmWidthBytes;
    GLint readFbo = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, rc->egl->Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    auto* bits = static_cast<unsigned char*>(ds.dsBm.bmBits);
    const GLenum format = bpp == 32 ? GL_BGRA : GL_BGR;
    // GL's rows go bottom-up, as a bottom-up DIB's.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = bits + static_cast<std::ptrdiff_t>(topDown ? ds.dsBm.bmHeight - 1 - y : y) * stride;
        glReadPixels(0, y, width, 1, format, GL_UNSIGNED_BYTE, row);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
}

void NoteFirstContext()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.maxSamplesKnown) return;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (most > 0) s.maxSamples = most;
    s.maxSamplesKnown = true;
}

// Makes the context current with the DC's stand-in size; no bookkeeping.
bool MakeCurrentRaw(GLRC* rc, HDC hdc)
{
    if (rc->qt) {
        if (!rc->window || !rc->window->handle()) return false;
        if (!rc->qt->makeCurrent(rc->window)) return false;
        State& s = S();
        if (!s.glewReady) s.glewReady = InitGlew();
        return true;
    }
    if (!rc->egl->MakeCurrent()) return false;
    int width, height;
    TargetSize(hdc, width, height);
    if (width != rc->egl->Width() || height != rc->egl->Height()) return rc->egl->Resize(width, height);
    rc->egl->BindFramebuffer();
    return true;
}

// Ends the thread's current context: the stand-in goes into the bitmap first.
void ReleaseCurrent()
{
    GLRC* rc = t_current;
    if (!rc) return;
    if (rc->qt) {
        rc->qt->doneCurrent();
    } else {
        CopyToBitmap(rc, t_currentDC);
        rc->egl->DoneCurrent();
    }
    t_current = nullptr;
    t_currentDC = nullptr;
}

// The thread's current EGL or Qt context around work that makes another current.
class KeepCurrent {
public:
    KeepCurrent()
        : m_display(eglGetCurrentDisplay()),
          m_draw(eglGetCurrentSurface(EGL_DRAW)),
          m_read(eglGetCurrentSurface(EGL_READ)),
          m_egl(eglGetCurrentContext())
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            m_qt = QOpenGLContext::currentContext();
            if (m_qt) m_surface = m_qt->surface();
        }
    }
    ~KeepCurrent()
    {
        if (m_qt && m_surface) {
            m_qt->makeCurrent(m_surface);
        } else if (m_egl != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_display, m_draw, m_read, m_egl);
        } else {
            EGLDisplay now = eglGetCurrentDisplay();
            if (now != EGL_NO_DISPLAY) eglMakeCurrent(now, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (QOpenGLContext* qt = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                         ? QOpenGLContext::currentContext()
                                         : nullptr)
                qt->doneCurrent();
        }
    }
    KeepCurrent(const KeepCurrent&) = delete;
    KeepCurrent& operator=(const KeepCurrent&) = delete;

private:
    EGLDisplay m_display;
    EGLSurface m_draw;
    EGLSurface m_read;
    EGLContext m_egl;
    QPointer<QOpenGLContext> m_qt;
    QSurface* m_surface = nullptr;
};

bool IsLive(GLRC* rc)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    return rc && s.live.count(rc);
}

// Whether the context holds any GL object of its own among the first names (its stand-in's renderbuffers aside).
bool OwnsGLObjects(GLRC* rc)
{
    constexpr GLuint kProbe = 256;
    for (GLuint name = 1; name <= kProbe; ++name) {
        const bool standIn = rc->egl && (name == rc->egl->ColorRenderbuffer() || name == rc->egl->DepthRenderbuffer());
        if (glIsBuffer(name) || glIsTexture(name) || (!standIn && glIsRenderbuffer(name)) || glIsProgram(name) ||
            glIsShader(name) || glIsList(name))
            return true;
    }
    return false;
}

bool AttributesMatch(const Format& f, const int* attributes)
{
    const bool window = f.flags & PFD_DRAW_TO_WINDOW;
    const bool bitmap = f.flags & PFD_DRAW_TO_BITMAP;
    const bool doubleBuffer = f.flags & PFD_DOUBLEBUFFER;
    for (const int* a = attributes; a && a[0]; a += 2) {
        const int v = a[1];
        switch (a[0]) {
            case WGL_DRAW_TO_WINDOW_ARB:
                if ((v != 0) != window) return false;
                break;
            case WGL_DRAW_TO_BITMAP_ARB:
                if ((v != 0) != bitmap) return false;
                break;
            case WGL_DOUBLE_BUFFER_ARB:
                if ((v != 0) != doubleBuffer) return false;
                break;
            case WGL_SUPPORT_GDI_ARB:
                if ((v != 0) != bitmap) return false;
                break;
            case WGL_SUPPORT_OPENGL_ARB:
                if (v == 0) return false;
                break;
            case WGL_ACCELERATION_ARB:
                if (v != WGL_FULL_ACCELERATION_ARB) return false;
                break;
            case WGL_PIXEL_TYPE_ARB:
                if (v != WGL_TYPE_RGBA_ARB) return false;
                break;
            case WGL_COLOR_BITS_ARB:
                if (v > 24) return false;
                break;
            case WGL_ALPHA_BITS_ARB:
                if (v > 8) return false;
                break;
            case WGL_DEPTH_BITS_ARB:
                if (v > 24) return false;
                break;
            case WGL_STENCIL_BITS_ARB:
                if (v > 0) return false;
                break;
            case WGL_SAMPLE_BUFFERS_ARB:
                if (v > (f.samples > 0 ? 1 : 0)) return false;
                break;
            case WGL_SAMPLES_ARB:
                if (v > f.samples) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

BOOL ChoosePixelFormatARB(HDC, const int* iAttributes, const FLOAT*, UINT maxFormats, int* formats, UINT* found)
{
    if (!found) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<Format> table = Formats();
    UINT n = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!AttributesMatch(table[i], iAttributes)) continue;
        if (formats && n < maxFormats) formats[n] = static_cast<int>(i + 1);
        ++n;
    }
    *found = std::min(n, maxFormats);
    ChoosePixelFormatCall call{};
    int count = 0;
    for (const int* a = iAttributes; a && a[0] && count + 2 <= 62; a += 2) {
        call.attributes[count++] = a[0];
        call.attributes[count++] = a[1];
    }
    call.count = count;
    call.found = static_cast<int>(*found);
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back(call);
    return TRUE;
}

}  // namespace

unsigned GetDefaultFramebuffer()
{
    GLRC* rc = t_current;
    return rc && rc->egl ? rc->egl->Framebuffer() : 0;
}

void SetChoosePixelFormatARBAvailable(bool available)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.arbAvailable = available;
}

const ChoosePixelFormatCall* GetChoosePixelFormatCalls(int* number)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (number) *number = static_cast<int>(s.calls.size());
    return s.calls.data();
}

void ClearChoosePixelFormatCalls()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
}

int MaxPixelFormatSamples()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    return std::min(s.maxSamples, 4);
}

}  // namespace kygl

using namespace kygl;

int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* ppfd)
{
    if (!ppfd || !(ppfd->dwFlags & PFD_SUPPORT_OPENGL)) return 0;
    const DWORD target = ppfd->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP);
    const std::vector<Format> table = Formats();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].samples != 0) continue;
        if (target == PFD_DRAW_TO_BITMAP ? table[i].flags == kBitmapFlags : table[i].flags == kWindowFlags)
            return static_cast<int>(i + 1);
    }
    return 0;
}

int DescribePixelFormat(HDC, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd)
{
    const std::vector<Format> table = Formats();
    if (iPixelFormat < 1 || iPixelFormat > static_cast<int>(table.size())) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (ppfd && nBytes >= sizeof(PIXELFORMATDESCRIPTOR)) Describe(table[iPixelFormat - 1], *ppfd);
    return static_cast<int>(table.size());
}

int GetPixelFormat(HDC hdc)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!hdc) return s.nullFormat;
    if (HWND hwnd = WindowFromDC(hdc)) {
        auto it = s.windows.find(hwnd);
        return it == s.windows.end() ? 0 : it->second.format;
    }
    auto it = s.memoryFormats.find(hdc);
    return it == s.memoryFormats.end() ? 0 : it->second;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*)
{
    const std::vector<Format> table = Formats();
    if (format < 1 || format > static_cast<int>(table.size())) {
        ::SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    State& s = S();
    HWND hwnd = hdc ? WindowFromDC(hdc) : nullptr;
    if (!hwnd) {
        std::lock_guard lock(s.mutex);
        if (hdc)
            s.memoryFormats[hdc] = format;
        else
            s.nullFormat = format;
        return TRUE;
    }
    {
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(hwnd);
        // A window keeps its first format, as in WGL.
        if (it != s.windows.end() && CWnd::FromHandle(hwnd)) {
            if (it->second.format == format) return TRUE;
            ::SetLastError(ERROR_INVALID_PIXEL_FORMAT);
            return FALSE;
        }
    }
    WindowState state;
    state.format = format;
    if (QtWindowGL() && (table[format - 1].flags & PFD_DRAW_TO_WINDOW)) {
        CWnd* wnd = CWnd::FromHandle(hwnd);
        if (!wnd) return FALSE;
        auto* window = new QWindow;
        window->setSurfaceType(QSurface::OpenGLSurface);
        window->setFormat(WindowSurfaceFormat(table[format - 1].samples));
        if (!wnd->KyHostNativeWindow(window)) {
            delete window;
            return FALSE;
        }
        window->create();
        state.window = window;
    }
    std::lock_guard lock(s.mutex);
    s.windows[hwnd] = state;
    return TRUE;
}

HGLRC wglCreateContext(HDC hdc)
{
    if (GetPixelFormat(hdc) == 0) {
        ::SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto rc = std::make_unique<GLRC>();
    State& s = S();
    HWND hwnd = hdc ? WindowFromDC(hdc) : nullptr;
    QPointer<QWindow> window;
    if (hwnd) {
        std::lock_guard lock(s.mutex);
        window = s.windows[hwnd].window;
    }
    rc->hwnd = hwnd;
    if (window) {
        rc->window = window;
        rc->qt = std::make_unique<QOpenGLContext>();
        rc->qt->setFormat(window->requestedFormat());
        if (!rc->qt->create()) return nullptr;
    } else {
        KeepCurrent keep;
        int width, height;
        TargetSize(hdc, width, height);
        rc->egl = OffscreenContext::Create(width, height);
        if (!rc->egl) return nullptr;
    }
    GLRC* handle = rc.release();
    std::lock_guard lock(s.mutex);
    s.live.insert(handle);
    return reinterpret_cast<HGLRC>(handle);
}

BOOL wglMakeCurrent(HDC hdc, HGLRC handle)
{
    GLRC* hglrc = reinterpret_cast<GLRC*>(handle);
    if (hglrc && !IsLive(hglrc)) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ReleaseCurrent();
    if (!hglrc) return TRUE;
    if (!MakeCurrentRaw(hglrc, hdc)) return FALSE;
    t_current = hglrc;
    t_currentDC = hdc;
    NoteFirstContext();
    return TRUE;
}

BOOL wglDeleteContext(HGLRC handle)
{
    GLRC* hglrc = reinterpret_cast<GLRC*>(handle);
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (!hglrc || !s.live.erase(hglrc)) {
            ::SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (t_current == hglrc) ReleaseCurrent();
    GLRC* keep = t_current;
    HDC keepDC = t_currentDC;
    delete hglrc;
    // Destroying an EGL context makes it current for its own clean-up: give the thread its context back.
    if (keep) MakeCurrentRaw(keep, keepDC);
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return reinterpret_cast<HGLRC>(t_current);
}
HDC wglGetCurrentDC()
{
    return t_currentDC;
}

BOOL wglShareLists(HGLRC handle1, HGLRC handle2)
{
    GLRC* hglrc1 = reinterpret_cast<GLRC*>(handle1);
    GLRC* hglrc2 = reinterpret_cast<GLRC*>(handle2);
    if (!IsLive(hglrc1) || !IsLive(hglrc2) || hglrc1 == hglrc2 || (!hglrc1->qt) != (!hglrc2->qt) ||
        t_current == hglrc2) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Qt and EGL share only when a context is made: the second is made anew, which is right only while it owns
    // nothing.
    KeepCurrent keep;
    GLRC* rc = hglrc2;
    if (!MakeCurrentRaw(rc, nullptr) || OwnsGLObjects(rc)) {
        ::SetLastError(ERROR_BUSY);
        return FALSE;
    }
    if (rc->qt) {
        auto fresh = std::make_unique<QOpenGLContext>();
        fresh->setFormat(rc->qt->format());
        fresh->setShareContext(hglrc1->qt.get());
        if (!fresh->create() || !fresh->shareContext()) return FALSE;
        rc->qt->doneCurrent();
        rc->qt = std::move(fresh);
    } else {
        auto fresh = OffscreenContext::Create(rc->egl->Width(), rc->egl->Height(), nullptr, hglrc1->egl.get());
        if (!fresh) return FALSE;
        rc->egl = std::move(fresh);
    }
    return TRUE;
}

BOOL SwapBuffers(HDC hdc)
{
    GLRC* rc = t_current;
    if (!rc) return FALSE;
    if (rc->qt) {
        if (!rc->window) return FALSE;
        rc->qt->swapBuffers(rc->window);
        return TRUE;
    }
    CopyToBitmap(rc, hdc ? hdc : t_currentDC);
    return TRUE;
}

PROC wglGetProcAddress(LPCSTR name)
{
    if (!name) return nullptr;
    if (std::strcmp(name, "wglChoosePixelFormatARB") == 0) {
        State& s = S();
        std::lock_guard lock(s.mutex);
        return s.arbAvailable ? reinterpret_cast<PROC>(reinterpret_cast<void*>(&ChoosePixelFormatARB)) : nullptr;
    }
    return reinterpret_cast<PROC>(reinterpret_cast<void*>(eglGetProcAddress(name)));
}

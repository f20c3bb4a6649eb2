#include <GL/glew.h>

#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstring>
#include <thread>

#include "kygl/OffscreenContext.h"
#include "kygl/Wgl.h"

namespace {

// A memory DC with a bottom-up 32-bit DIB.
struct Dib {
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
    explicit Dib(int size)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(hdc, bitmap);
    }
    ~Dib()
    {
        SelectObject(hdc, old);
        DeleteObject(bitmap);
        DeleteDC(hdc);
    }
    std::uint32_t Rgb(int x, int y, int size) const
    {
        return static_cast<const std::uint32_t*>(bits)[y * size + x] & 0xFFFFFF;
    }
};

PIXELFORMATDESCRIPTOR BitmapDescriptor()
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    return pfd;
}

TEST(Wgl, MemoryDCContextsDrawIntoTheBitmapAndShareOnlyWhileTheSecondOwnsNothing)
{
    Dib dib(8);
    EXPECT_EQ(wglCreateContext(dib.hdc), nullptr) << "no pixel format yet";
    const PIXELFORMATDESCRIPTOR pfd = BitmapDescriptor();
    const int format = ChoosePixelFormat(dib.hdc, &pfd);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(SetPixelFormat(dib.hdc, format, &pfd));
    HGLRC a = wglCreateContext(dib.hdc), b = wglCreateContext(dib.hdc), c = wglCreateContext(dib.hdc);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "creation makes nothing current";

    ASSERT_TRUE(wglMakeCurrent(dib.hdc, c));
    ASSERT_TRUE(kygl::InitGlew());
    GLuint owned = 0;
    glGenBuffers(1, &owned);
    glBindBuffer(GL_ARRAY_BUFFER, owned);
    glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(wglShareLists(a, c)) << "c owns a buffer";
    EXPECT_TRUE(wglShareLists(a, b));

    ASSERT_TRUE(wglMakeCurrent(dib.hdc, a));
    EXPECT_NE(kygl::GetDefaultFramebuffer(), 0u);
    GLuint shared = 0;
    glGenBuffers(1, &shared);
    glBindBuffer(GL_ARRAY_BUFFER, shared);
    glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    HGLRC seenByOther = reinterpret_cast<HGLRC>(1);
    std::thread([&] { seenByOther = wglGetCurrentContext(); }).join();
    EXPECT_EQ(seenByOther, nullptr) << "current per thread";
    ASSERT_TRUE(wglMakeCurrent(dib.hdc, b));
    EXPECT_EQ(dib.Rgb(3, 3, 8), 0x00FF00u) << "the frame reached the bitmap when a was released";
    EXPECT_TRUE(glIsBuffer(shared));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dib.hdc));
    EXPECT_EQ(dib.Rgb(3, 3, 8), 0xFF0000u);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(kygl::GetDefaultFramebuffer(), 0u);
    EXPECT_TRUE(wglDeleteContext(a));
    EXPECT_TRUE(wglDeleteContext(b));
    EXPECT_TRUE(wglDeleteContext(c));
    EXPECT_FALSE(wglDeleteContext(c));
}

TEST(Wgl, PixelFormatsAndTheArbChoice)
{
    PIXELFORMATDESCRIPTOR pfd{};
    const int count = DescribePixelFormat(nullptr, 1, sizeof pfd, &pfd);
    ASSERT_GE(count, 2);
    EXPECT_EQ(pfd.dwFlags, static_cast<DWORD>(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
    EXPECT_EQ(pfd.cDepthBits, 24);
    EXPECT_EQ(pfd.cStencilBits, 0);
    EXPECT_EQ(DescribePixelFormat(nullptr, count + 1, sizeof pfd, &pfd), 0);
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("wglChoosePixelFormatARB")));
    ASSERT_NE(choose, nullptr);
    struct Case {
        int samples;
        UINT found;
    };
    for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{8, 0}}) {
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                                  1,
                                  WGL_DEPTH_BITS_ARB,
                                  24,
                                  WGL_STENCIL_BITS_ARB,
                                  0,
                                  WGL_SAMPLES_ARB,
                                  c.samples,
                                  0,
                                  0};
        int chosen = 0;
        UINT found = 99;
        ASSERT_TRUE(choose(nullptr, attributes, nullptr, 1, &chosen, &found));
        EXPECT_EQ(found, c.found) << c.samples;
    }
    const int stencil[] = {WGL_STENCIL_BITS_ARB, 8, 0, 0};
    int chosen = 0;
    UINT found = 99;
    ASSERT_TRUE(choose(nullptr, stencil, nullptr, 1, &chosen, &found));
    EXPECT_EQ(found, 0u) << "no format has a stencil buffer";
}

}  // namespace

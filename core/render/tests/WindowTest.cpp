// Window contexts under an X server (Xvfb in the test run): each case runs in a child process on Qt's xcb platform.
#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#include "RenderTestSupport.h"
#include "afxwin/CreateWindow.h"
#include "kyrender/KyvVboManager.h"
#include "kytest/QtTest.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvRenderingContext;

// A visible top-level window with its DC.
struct TestWindow {
    HWND hwnd = nullptr;
    CWnd* wnd = nullptr;
    CDC* dc = nullptr;

    // If no window could be made, wnd and dc stay null. The x position keeps two windows apart: at
    // 40 and 140, with a width of 64, they do not overlap.
    explicit TestWindow(int x)
    {
        hwnd = ::CreateWindowExW(0, L"KyTestWindow", L"gl", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 40, 64, 64, nullptr,
                                 nullptr, nullptr, nullptr);
        wnd = CWnd::FromHandle(hwnd);
        if (wnd) dc = wnd->GetDC();
    }
    // The DC belongs to the window, so it is released before the window is destroyed.
    ~TestWindow()
    {
        if (wnd) {
            wnd->ReleaseDC(dc);
            ::DestroyWindow(hwnd);
        }
    }
    // Null without a window. The tests rely on it only after a first BeginDraw has set up the GL
    // window.
    QWindow* Hosted() const { return wnd ? wnd->KyHostedWindow() : nullptr; }
    // Waits until the hosted window is on screen.
    bool Exposed() const
    {
        QElapsedTimer timer;
        timer.start();
        // Gives up after 3 seconds. The expose event arrives through Qt's event queue, so the
        // events have to be processed in the loop, and the hosted window is looked up again on
        // each round.
        while (timer.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (Hosted() && Hosted()->isExposed()) return true;
        }
        return false;
    }
    // The X server's copy of the hosted window's centre.
    QRgb Shown() const
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage image = screen->grabWindow(Hosted()->winId()).toImage();
        // The mask drops the alpha byte, so opaque red reads as 0xFF0000. A failed grab gives 0,
        // which is black and matches none of the colours the tests expect.
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    }
};

// Clears whichever frame buffer is bound for drawing, so it serves both the off-screen buffer and
// the window.
void ClearColorAndDepth(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(WindowChild, ClearedSwappedWindowHasDepth24NoStencilAndTakesADepthBlit)
{
    // In an ordinary run this case is skipped; WindowTest starts it again in a child process with
    // the platform set.
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    KyTest::QtApp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TestWindow window(40);
    ASSERT_NE(window.dc, nullptr);
    KyvRenderingContext context(false, 0, nullptr);
    ASSERT_TRUE(context.BeginDraw(window.dc, false));
    ASSERT_NE(window.Hosted(), nullptr) << "the pixel format hosts a GL window";
    // Both start at values other than the expected ones, so a query that writes nothing fails the
    // test.
    GLint depth = 0, stencil = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 0);
    // The frame cache's blit: colour and depth from a DEPTH_COMPONENT24 frame buffer into the window.
    GLuint fbo = 0, rb[2] = {};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    // GL copies depth only between buffers of the same depth format, which is why the window's 24
    // depth bits and missing stencil are checked first.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 64, 64);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    ClearColorAndDepth(0, 0, 1);
    // Errors from the setup are cleared, so the check after the blit speaks for the blit alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // GL allows no filter but GL_NEAREST when depth is part of the blit.
    glBlitFramebuffer(0, 0, 64, 64, 0, 0, 64, 64, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Binding 0 makes the window the target for both reading and drawing again before the frame
    // ends.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(2, rb);
    ASSERT_TRUE(context.EndDraw(window.dc, true));
    ASSERT_TRUE(window.Exposed());
    // Drawn again once on screen: the first swap may come before the window maps.
    ASSERT_TRUE(context.BeginDraw(window.dc, false));
    // The blit left the window blue, so red on screen can only come from this second frame.
    ClearColorAndDepth(1, 0, 0);
    ASSERT_TRUE(context.EndDraw(window.dc, true));
    EXPECT_EQ(window.Shown(), 0xFF0000u);
    // Terminate takes the window's DC, so it is called while the window still holds it.
    context.Terminate(window.dc);
}

TEST(WindowChild, TwoWindowsSharingResourcesDrawOneBuffer)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    KyTest::QtApp();
    TestWindow first(40), second(140);
    KyvRenderingContext a(false, 0, nullptr), b(false, 0, nullptr);
    // Each context gets an empty frame first. BeginDraw sets up the hosted window, which Exposed
    // waits for below.
    ASSERT_TRUE(a.BeginDraw(first.dc, false));
    ASSERT_TRUE(a.EndDraw(first.dc, false));
    ASSERT_TRUE(b.BeginDraw(second.dc, false));
    ASSERT_TRUE(b.EndDraw(second.dc, false));
    b.ShareResource(&a);
    // After sharing, both contexts return the very same managers, so a buffer name made through
    // one is known to the other.
    ASSERT_EQ(b.GetVboMan(), a.GetVboMan());
    ASSERT_EQ(b.GetGlslMan(), a.GetGlslMan());
    ASSERT_TRUE(first.Exposed());
    ASSERT_TRUE(second.Exposed());

    // Declared outside the block so that the buffer outlives the mesh and the first window's
    // frame, and can be drawn again by b.
    Ky::KyvVboHolder triangle;
    ASSERT_TRUE(a.BeginDraw(first.dc, false));
    {
        // With identity matrices these are clip coordinates. The long side runs from (3, -1) to
        // (-1, 3) through the corner (1, 1), so this one triangle covers the whole view and the
        // centre pixel is sure to be hit.
        const std::vector<ON_3dPoint> points{{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
        boost::intrusive_ptr<Ky::KyaMeshPrimitive> mesh(new Ky::KyaMesh);
        mesh->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(points));
        mesh->SetVertexIndexArray(
            std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(Ky::KyaMeshPrimitive::TriangleArray{{{0, 1, 2}}}));
        a.SetupMatrix(ON_Xform(1.0), ON_Xform(1.0), CRect(0, 0, 64, 64), nullptr);
        a.DisableLighting();
        glColor3f(0, 1, 0);
        // The empty holder is filled by this draw, and its header then counts the three points.
        a.DrawMesh(mesh.get(), boost::none, triangle, boost::none, boost::none);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], 64);
        unsigned char px[4] = {};
        // Read before EndDraw, while the picture is still in the buffer being drawn. Index 1 is
        // the green byte.
        glReadPixels(vp[2] / 2, vp[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[1], 255);
        EXPECT_EQ(triangle.GetHeader().GetElementCount(), 3u);
    }
    ASSERT_TRUE(a.EndDraw(first.dc, true));
    ASSERT_TRUE(triangle.IsValid());
    // The second window draws the first one's buffer.
    ASSERT_TRUE(b.BeginDraw(second.dc, false));
    b.SetupMatrix(ON_Xform(1.0), ON_Xform(1.0), CRect(0, 0, 64, 64), nullptr);
    b.DisableLighting();
    glColor3f(0, 0, 1);
    // No mesh is passed, so the points can come only from the holder. Blue in the second window
    // shows that the shared buffer was drawn.
    b.DrawMesh(nullptr, boost::none, triangle, boost::none, boost::none);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(b.EndDraw(second.dc, true));
    EXPECT_EQ(second.Shown(), 0x0000FFu);
    // The buffer is released before either context is terminated, while the manager they share is
    // still in place.
    triangle.Reset();
    a.Terminate(first.dc);
    b.Terminate(second.dc);
}

// The parameter is the name of a WindowChild test.
class WindowTest : public ::testing::TestWithParam<const char*> {};

// The parent's side of the window tests: it runs the named case in a child process and prints the
// child's output if that fails.
TEST_P(WindowTest, UnderX)
{
    // Keeps a child from starting children of its own.
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    // Qt picks its platform when the application object is created, so xcb has to be in the
    // environment before the child starts.
    EXPECT_TRUE(RunChildTest(std::string("WindowChild.") + GetParam(), {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

// These strings must match the names of the WindowChild tests exactly. A new window case has to be
// listed here too, or it is only ever skipped in an ordinary run.
INSTANTIATE_TEST_SUITE_P(Cases, WindowTest,
                         ::testing::Values("ClearedSwappedWindowHasDepth24NoStencilAndTakesADepthBlit",
                                           "TwoWindowsSharingResourcesDrawOneBuffer"));

}  // namespace

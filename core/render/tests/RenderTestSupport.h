#pragma once
// A rendering context drawing into a 32-bit DIB selected into a memory DC, and the developer messages it shows.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kyrender/KyvRenderingContext.h"
#include "kytest/Process.h"

namespace KyRenderTest {

// Pixel colours as Rgb() reports them.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A bottom-up 32-bit DIB in its own memory DC.
class DibTarget {
public:
    DibTarget(int width, int height);
    ~DibTarget();
    DibTarget(const DibTarget&) = delete;
    DibTarget& operator=(const DibTarget&) = delete;

    CDC* Dc() const { return CDC::FromHandle(m_hdc); }
    HDC Handle() const { return m_hdc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixel at (x, y) counted from the bottom row, as 0xAARRGGBB.
    std::uint32_t Pixel(int x, int y) const;
    // Colour bytes only (alpha dropped), 0xRRGGBB.
    std::uint32_t Rgb(int x, int y) const { return Pixel(x, y) & 0xFFFFFFu; }
    int Count(std::uint32_t rgb) const;

private:
    int m_width;
    int m_height;
    HDC m_hdc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

// The texts that reached MessageBoxW while the recorder lives; developer mode on meanwhile.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    const std::vector<std::wstring>& Texts() const;
};

// Every test runs with the Qt application (offscreen), so the pixel-format probe finds its helper window.
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kSize = 32;
    void SetUp() override;
    void TearDown() override;

    // Opens a full frame with an orthographic view of [-1, 1]^3 over the whole target.
    bool BeginFrame();
    void EndFrame();

    std::unique_ptr<DibTarget> m_target;
    std::unique_ptr<Ky::KyvRenderingContext> m_context;
};

// A frame already open, unlit, drawing in white (RenderTest's tear-down ends it); Show() ends it so that the DIB
// holds it.
class FrameDrawTest : public RenderTest {
protected:
    void SetUp() override;
    void Show();
};

// Gives `other` its GL context (made at its first drawing on `target`) and then `owner`'s objects, as a second
// view of one share group.
::testing::AssertionResult ShareObjectsOf(Ky::KyvRenderingContext& owner, Ky::KyvRenderingContext& other,
                                          DibTarget& target);

// Runs the named test of this binary in a child process with the variables set; the child finds them in its
// environment. True when the child ran that test and it passed.
bool RunChildTest(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                  KyTest::ProcessResult* result = nullptr);
bool IsChild();

// Runs Qt's events and the window messages for at least ms milliseconds.
void Pump(int ms = 30);

// Gives the view's client area width x height through its child frame and then waits up to exposeMs for its
// GL window to be shown on the screen; true when the client area has that size.
bool SizeViewClient(CWnd* view, int width, int height, int exposeMs = 3000);

// The X pointer is one for the whole display, and tests run in parallel on one Xvfb: a test that moves it holds
// this lock (a file lock per display) until its process ends.
void HoldXPointer();

}  // namespace KyRenderTest

/*
 * Gives render tests a 32-bit memory bitmap to draw into, a context to draw with, and helpers for
 * message boxes, event loops, window sizes and child processes. The fixture makes the bitmap first
 * and releases it last, because opening, closing and terminating the context all take the bitmap's
 * DC. A test draws between BeginFrame and EndFrame or Show, then reads pixels from the bitmap's
 * memory. Recorded message texts are kept in one list for the whole process.
 */
#include "RenderTestSupport.h"

#include <GL/glew.h>

#include <afxwin.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kytest/QtTest.h"
#include "kywin32/MessageBox.h"

namespace KyRenderTest {

DibTarget::DibTarget(int width, int height) : m_width(width), m_height(height)
{
    m_hdc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A positive height makes the bitmap bottom-up: row 0 in memory is the lowest one, which
    // matches the upward y of GL window coordinates.
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    m_bitmap = CreateDIBSection(m_hdc, &bmi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_old = SelectObject(m_hdc, m_bitmap);
    // Untouched pixels read 0x7F7F7F, so a test can tell them from a frame cleared to black.
    std::memset(m_bits, 0x7F, static_cast<std::size_t>(width) * height * 4);
}

DibTarget::~DibTarget()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(m_hdc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_hdc);
}

std::uint32_t DibTarget::Pixel(int x, int y) const
{
    return static_cast<const std::uint32_t*>(m_bits)[static_cast<std::size_t>(y) * m_width + x];
}

int DibTarget::Count(std::uint32_t rgb) const
{
    int n = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) n += Rgb(x, y) == rgb;
    return n;
}

namespace {

std::mutex g_messagesMutex;
std::vector<std::wstring> g_messages;

int Record(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    // The lock keeps boxes raised on several threads from corrupting the list.
    std::lock_guard lock(g_messagesMutex);
    g_messages.emplace_back(text ? text : L"");
    return IDOK;
}

}  // namespace

MessageRecorder::MessageRecorder()
{
    g_messages.clear();
    kywin32::SetMessageBoxHook(&Record);
    // Developer mode goes on only after the hook is in place, and the destructor undoes the two in
    // reverse, so no real box can open in between.
    Ky::KyuDeveloperMessageBox::Instance().SetDeveloper(true);
}

MessageRecorder::~MessageRecorder()
{
    Ky::KyuDeveloperMessageBox::Instance().SetDeveloper(false);
    kywin32::SetMessageBoxHook(nullptr);
}

const std::vector<std::wstring>& MessageRecorder::Texts() const
{
    // This refers to the shared list itself, so the next recorder's constructor empties it.
    return g_messages;
}

void RenderTest::SetUp()
{
    KyTest::QtApp();
    m_target = std::make_unique<DibTarget>(kSize, kSize);
    m_context = std::make_unique<Ky::KyvRenderingContext>(true, 0, nullptr);
}

void RenderTest::TearDown()
{
    if (m_context && m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
    if (m_context) m_context->Terminate(m_target->Dc());
    m_context.reset();
    m_target.reset();
}

void FrameDrawTest::SetUp()
{
    RenderTest::SetUp();
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
}

void FrameDrawTest::Show()
{
    m_context->EndDraw(m_target->Dc(), false);
}

bool RenderTest::BeginFrame()
{
    if (!m_context->BeginDraw(m_target->Dc(), false)) return false;
    ON_Xform identity(1.0);
    m_context->SetupMatrix(identity, identity, CRect(0, 0, kSize, kSize), nullptr);
    m_context->DisableBlending();
    return true;
}

void RenderTest::EndFrame()
{
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

bool IsChild()
{
    return std::getenv("KY_RENDER_CHILD") != nullptr;
}

bool SizeViewClient(CWnd* view, int width, int height, int exposeMs)
{
    CFrameWnd* child = view->GetParentFrame();
    CRect outer, client;
    child->GetWindowRect(&outer);
    view->GetClientRect(&client);
    // The frame grows by what the client area lacks: with an outer width of 420, a client width of
    // 400 and 500 wanted, it becomes 420 + 500 - 400 = 520.
    child->SetWindowPos(nullptr, 0, 0, outer.Width() + width - client.Width(),
                        outer.Height() + height - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Pump(60);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < exposeMs) {
        Pump(20);
        QWindow* hosted = view->KyHostedWindow();
        if (hosted && hosted->isExposed()) break;
    }
    view->GetClientRect(&client);
    return client.Width() == width && client.Height() == height;
}

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs at least once, so even Pump(0) handles what is waiting in both the Qt and the
    // Win32 queues.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } while (timer.elapsed() < ms);
}

void HoldXPointer()
{
    // The static descriptor is never closed, so the lock is taken once and lasts until the process
    // exits; other processes on the same display block in flock until then. O_CLOEXEC keeps an
    // executed child from inheriting the descriptor and holding the lock longer.
    static const int fd = [] {
        const char* display = std::getenv("DISPLAY");
        std::string name = "/tmp/ky-xpointer";
        for (const char* c = display ? display : ""; *c; ++c) name += (*c == '/' ? '_' : *c);
        const int f = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (f >= 0) ::flock(f, LOCK_EX);
        return f;
    }();
    (void)fd;
}

::testing::AssertionResult ShareObjectsOf(Ky::KyvRenderingContext& owner, Ky::KyvRenderingContext& other,
                                          DibTarget& target)
{
    if (!other.BeginDraw(target.Dc(), false) || !other.EndDraw(target.Dc(), false))
        return ::testing::AssertionFailure() << "the sharing context could not draw";
    other.ShareResource(&owner);
    return ::testing::AssertionSuccess();
}

bool RunChildTest(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                  KyTest::ProcessResult* result)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    ::setenv("KY_RENDER_CHILD", "1", 1);
    // The child inherits these variables from this process. They are unset afterwards, not
    // restored, so an earlier value of the same name is lost.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    KyTest::ProcessResult r = KyTest::RunProcess({self, "--gtest_filter=" + test});
    ::unsetenv("KY_RENDER_CHILD");
    for (const auto& [name, value] : env) ::unsetenv(name.c_str());
    if (result) *result = r;
    // The exit code is also 0 when the filter matches no test or the test is skipped, so the
    // output must show one passed test and no skip.
    return r.exitCode == 0 && r.output.find("[  PASSED  ] 1 test") != std::string::npos &&
           r.output.find("SKIPPED") == std::string::npos;
}

}  // namespace KyRenderTest

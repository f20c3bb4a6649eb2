#include "ProgressTestApp.h"

#include <QCoreApplication>
#include <QTimer>

#include "kyui/ShowProgressDialog.h"

namespace KyUITest {

namespace {

class CProgressTestApp : public CWinApp {
public:
    CProgressTestApp() : CWinApp(L"KyUIProgressTest") {}
};
CProgressTestApp theApp;

}  // namespace

namespace {
// Drops what earlier tests left in the queue (a closed main window's WM_QUIT among it).
void DrainQueue()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}
}  // namespace

void ProgressTest::SetUp()
{
    KyTest::QtTest::SetUp();
    SetThreadUILanguage(kywin32::kLangEnglish);
    DrainQueue();
}

void ProgressTest::TearDown()
{
    // Not the main window any more when it goes, so that it posts no WM_QUIT.
    theApp.m_pMainWnd = nullptr;
    if (m_pMain && IsWindow(m_pMain->m_hWnd)) m_pMain->DestroyWindow();
    m_pMain = nullptr;
    Pump();
    DrainQueue();
    SetThreadUILanguage(0);
}

void ProgressTest::CreateMainWindow()
{
    m_pMain = new CFrameWnd;
    ASSERT_TRUE(m_pMain->Create(nullptr, L"Progress test", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    theApp.m_pMainWnd = m_pMain;
    m_pMain->ShowWindow(SW_SHOW);
    Pump();
}

void ProgressTest::Pump()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

KyUI::ShowProgressDialog* FindProgressDialog()
{
    // The tests show one dialog at a time.
    return dynamic_cast<KyUI::ShowProgressDialog*>(CWnd::FromHandle(::FindWindowW(L"#32770", nullptr)));
}

struct DialogWatcher::Impl {
    QTimer timer;
};

DialogWatcher::DialogWatcher(std::function<void(KyUI::ShowProgressDialog*)> onDialog) : m_impl(new Impl)
{
    m_impl->timer.setInterval(0);
    QObject::connect(&m_impl->timer, &QTimer::timeout, [onDialog] { onDialog(FindProgressDialog()); });
    m_impl->timer.start();
}

DialogWatcher::~DialogWatcher()
{
    delete m_impl;
}

}  // namespace KyUITest

/*
 * Runs a test case in a fresh process of this same binary and, inside that child, starts, drives
 * and closes the program. RunChild sets KY_APP_CHILD, which IsChild reads back to let the body
 * run. There StartApp comes first, the pump functions deliver Qt events and window messages, and
 * StopApp ends the run; message box texts collect in one log.
 */
#include "AppChild.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <afxwin.h>
#include <kywin32/MessageBox.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kytest/QtTest.h"

namespace {

CTarvikApp theApp;

int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    AppTest::MessageBoxes().texts.push_back(text ? text : L"");
    // The log's initial answer 1 is IDOK, so a test that expects Cancel must set it beforehand.
    return AppTest::MessageBoxes().answer;
}

}  // namespace

namespace AppTest {

CTarvikApp& App()
{
    return theApp;
}

MessageBoxLog& MessageBoxes()
{
    static MessageBoxLog log;
    return log;
}

bool IsChild()
{
    return std::getenv("KY_APP_CHILD") != nullptr;
}

bool HaveDisplay()
{
    return std::getenv("DISPLAY") && *std::getenv("DISPLAY");
}

bool RunChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
              KyTest::ProcessResult* result)
{
    // The variables go through env(1), so the child sees them from its start.
    std::vector<std::string> argv = {"/usr/bin/env", "KY_APP_CHILD=1", "QT_QPA_PLATFORM=xcb"};
    // Later assignments win in env(1), so a DISPLAY given here replaces the inherited one.
    for (const auto& [name, value] : env) argv.push_back(name + "=" + value);
    argv.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    argv.push_back("--gtest_filter=" + test);
    const KyTest::ProcessResult run = KyTest::RunProcess(argv);
    if (result) *result = run;
    // Exit code 0 is not enough: a filter that matches nothing, or a skipped test, also exits with
    // 0 but reports 0 passed.
    const bool ran = run.output.find("[  PASSED  ] 1 test") != std::string::npos;
    if (!ran || run.exitCode != 0) ADD_FAILURE() << run.output << run.errors;
    return ran && run.exitCode == 0;
}

bool StartApp(const std::vector<std::string>& args)
{
    KyTest::QtApp();
    // Set before InitInstance, so that a box raised during start-up is answered too.
    kywin32::SetMessageBoxHook(&RecordBox);
    std::vector<std::string> all = {"merovant"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    theApp.KySetCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!theApp.InitInstance()) return false;
    Pump(100);
    return true;
}

void StopApp()
{
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    Pump(50);
    theApp.ExitInstance();
}

void Pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time check, so Pump(0) still makes one pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Dropped, so a quit message posted on closing cannot end the pumping early.
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    } while (timer.elapsed() < milliseconds);
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Asked once more, since the last Pump may have fulfilled it just at the deadline.
        if (timer.elapsed() >= milliseconds) return done();
        Pump(20);
    }
    return true;
}

struct PopupWatcher::Timer {
    QTimer timer;
};

PopupWatcher::PopupWatcher() : m_timer(std::make_unique<Timer>())
{
    m_timer->timer.setInterval(20);
    QObject::connect(&m_timer->timer, &QTimer::timeout, [this] {
        if (QMenu* menu = KyWin::TrackedPopup(); menu && menu->isVisible()) {
            std::vector<std::wstring> items;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) items.push_back(a->text().toStdWString());
            opened.push_back(items);
            // Once closed, the menu is no longer visible, so the next tick doesn't record it
            // twice.
            menu->close();
        }
    });
    m_timer->timer.start();
}

// Defined here because unique_ptr needs the complete Timer to delete it.
PopupWatcher::~PopupWatcher() = default;

}  // namespace AppTest

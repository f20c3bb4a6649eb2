#include "merovant/TestSwitches.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <kywin32/Utf16.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "merovant/CTarvikView.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/ModelNotes.h"

namespace {

std::atomic<int> g_boxes{0};
// The view's first drawing; a platform that never draws it (no screen) goes on after this.
constexpr int kFirstViewLimitMs = 5000;

int BatchMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    ++g_boxes;
    const std::wstring line = std::wstring(caption ? caption : L"Merovant") + L": " + (text ? text : L"");
    std::fprintf(stderr, "%s\n", QString::fromStdWString(line).toUtf8().constData());
    return kywin32::DefaultMessageBoxButton(type);
}

// Runs `done` once after the widget's next paint, or after the time limit.
void AfterNextPaint(QWidget* widget, int limitMs, std::function<void()> done)
{
    struct Watcher : QObject {
        std::function<void()> done;
        bool fired = false;
        void Fire()
        {
            if (fired) return;
            fired = true;
            // After the paint has reached the window.
            // Gone before the loop ends: the program closes right after.
            QTimer::singleShot(100, [this] {
                done();
                delete this;
            });
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) Fire();
            return false;
        }
    };
    auto* watcher = new Watcher;
    watcher->done = std::move(done);
    if (widget) {
        widget->installEventFilter(watcher);
        widget->update();
    }
    QTimer::singleShot(limitMs, watcher, [watcher] { watcher->Fire(); });
}

}  // namespace

int TestSwitches::MessageBoxesShown()
{
    return g_boxes;
}

const char* TestSwitches::Usage()
{
    return "usage: merovant [/V] [--batch] [--screenshot FILE] [--import FILE.3dm FOLDER] [--open PARTS PLACE]\n"
           "  /V                        viewer mode: no bars, peer programs drive it by message\n"
           "  --batch                   no message box waits (texts go to standard error); \"ready\" on standard\n"
           "                            output once started; with --import or --open and without /V the program\n"
           "                            then ends: exit 0, or 1 when a command failed\n"
           "  --screenshot FILE         batch mode; saves the window once drawn and ends\n"
           "  --import FILE.3dm FOLDER  imports the model into part files in FOLDER and opens them\n"
           "  --open PARTS PLACE        opens the parts list and its placement file\n"
           "  --help                    prints this and ends\n";
}

std::vector<char*> TestSwitches::Take(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--batch") == 0) {
            m_bBatch = true;
        } else if (i > 0 && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            m_bHelp = true;
        } else if (i > 0 && std::strcmp(argv[i], "--screenshot") == 0) {
            if (i + 1 >= argc) {
                m_error = "--screenshot needs a file name";
                break;
            }
            m_screenshot = argv[++i];
            m_bBatch = true;
        } else if (i > 0 && std::strcmp(argv[i], "--import") == 0) {
            if (!TakeValues(argc, argv, i, 2, m_import)) break;
        } else if (i > 0 && std::strcmp(argv[i], "--open") == 0) {
            if (!TakeValues(argc, argv, i, 2, m_open)) break;
        } else if (i > 0 && std::strncmp(argv[i], "--", 2) == 0) {
            m_error = std::string("unknown switch ") + argv[i];
            break;
        } else {
            if (i > 0 && (std::strcmp(argv[i], "/V") == 0 || std::strcmp(argv[i], "/v") == 0 ||
                          std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "-v") == 0))
                m_bViewer = true;
            rest.push_back(argv[i]);
        }
    }
    rest.push_back(nullptr);
    return rest;
}

bool TestSwitches::TakeValues(int argc, char** argv, int& i, int count, std::vector<std::string>& out)
{
    const std::string name = argv[i];
    if (i + count >= argc) {
        m_error = name + " needs " + std::to_string(count) + " values";
        return false;
    }
    out.assign(argv + i + 1, argv + i + 1 + count);
    i += count;
    return true;
}

void TestSwitches::BeforeStart()
{
    if (!m_bBatch) return;
    kywin32::SetMessageBoxHook(&BatchMessageBox);
    // The notes of the status line, which nobody reads in a batch run.
    SetModelNotesEcho(true);
}

void TestSwitches::Schedule()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (m_bBatch && m_bViewer && !(frame && frame->KyReceivesCopyData())) {
        // Started for peers, none of which can reach it: their requests go to the instance that owns the channel.
        std::fputs("merovant: another instance receives the peers' messages; none can reach this one\n", stderr);
        m_bCommandFailed = true;
        if (frame) frame->PostMessage(WM_CLOSE);
        return;
    }
    QTimer::singleShot(0, [this] { RunStartUp(); });
}

void TestSwitches::RunStartUp()
{
    const bool commands = !m_import.empty() || !m_open.empty();
    if (!m_bBatch) {
        // The user's own run: the commands' messages show as usual and the program stays.
        if (commands) RunCommands();
        AfterFirstView([] { EndStartUp(); });
        return;
    }
    if (!RunCommands()) {
        m_bCommandFailed = true;
        std::fflush(stderr);
        // Requests that waited for the load run on the empty document before the close.
        EndStartUp();
        if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
        return;
    }
    AfterFirstView([this, commands] {
        EndStartUp();
        if (!m_screenshot.empty()) TakeScreenshot();
        Finish();
        // A script's headless import or open: done once its commands are; peers ("/V") keep the program.
        if (m_screenshot.empty() && !m_bViewer && commands)
            if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
    });
}

void TestSwitches::AfterFirstView(std::function<void()> done)
{
    Ky::KyvView* view = GetActiveKyvView();
    QWidget* widget = view ? view->KyWidget() : nullptr;
    if (!widget) {
        done();
        return;
    }
    AfterNextPaint(widget, kFirstViewLimitMs, std::move(done));
}

void TestSwitches::EndStartUp()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->KyReleaseCopyData();
}

bool TestSwitches::RunCommands()
{
    // Relative names as the shell meant them: the load changes the current folder.
    const auto absolute = [](const std::string& name) {
        return kywin32::FromFsPath(std::filesystem::absolute(kywin32::ToFsPath(kywin32::PathFromUtf8(name))));
    };
    const int boxesBefore = g_boxes;
    bool ok = true;
    if (!m_import.empty()) {
        Import3DMCommand import(absolute(m_import[0]), absolute(m_import[1]));
        import.DoCommand();
        ok = import.GetError().empty();
    }
    if (ok && !m_open.empty()) {
        LoadSavePartsListCommand open(true, absolute(m_open[0]), absolute(m_open[1]));
        open.DoCommand();
        ok = open.GetError().empty();
    }
    // The readers and the build report by message box.
    return ok && g_boxes == boxesBefore;
}

void TestSwitches::TakeScreenshot()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* window = main ? main->KyWidget() : nullptr;
    QPixmap picture;
    if (window) {
        // What the X server shows, GL view included; platforms without a screen to read give the widgets' own picture.
        if (QScreen* screen = window->screen()) picture = screen->grabWindow(window->winId());
        if (picture.isNull()) picture = window->grab();
    }
    const QString path = QString::fromLocal8Bit(m_screenshot.c_str());
    if (picture.isNull() || !picture.save(path)) {
        m_bShotFailed = true;
        std::fprintf(stderr, "cannot save %s\n", m_screenshot.c_str());
        return;
    }
    std::printf("screenshot: %s\n", m_screenshot.c_str());
}

void TestSwitches::Finish()
{
    std::printf("ready\n");
    std::fflush(stdout);
    if (m_screenshot.empty()) return;
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

int TestSwitches::ExitCode(int code) const
{
    if (m_bCommandFailed) return 1;
    if (m_screenshot.empty()) return code;
    return m_bShotFailed || g_boxes > 0 ? 1 : code;
}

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

#include <atomic>
#include <functional>
#include <cstdio>
#include <cstring>

#include "merovant/CTarvikView.h"

namespace {

std::atomic<int> g_boxes{0};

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

int TestSwitches::MessageBoxesShown() { return g_boxes; }

std::vector<char*> TestSwitches::Take(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--batch") == 0) {
            m_bBatch = true;
        } else if (i > 0 && std::strcmp(argv[i], "--screenshot") == 0) {
            if (i + 1 >= argc) {
                m_error = "--screenshot needs a file name";
                break;
            }
            m_screenshot = argv[++i];
            m_bBatch = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    rest.push_back(nullptr);
    return rest;
}

void TestSwitches::BeforeStart()
{
    if (m_bBatch) kywin32::SetMessageBoxHook(&BatchMessageBox);
}

void TestSwitches::Schedule()
{
    if (!m_bBatch) return;
    QTimer::singleShot(0, [this] {
        if (m_screenshot.empty()) {
            Finish();
            return;
        }
        Ky::KyvView* view = GetActiveKyvView();
        AfterNextPaint(view ? view->KyWidget() : nullptr, 5000, [this] {
            TakeScreenshot();
            Finish();
        });
    });
}

void TestSwitches::TakeScreenshot()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* window = main ? main->KyWidget() : nullptr;
    QPixmap picture;
    if (window) {
        // What the X server shows, GL view included; platforms without a screen to read give the widgets' own picture.
        if (QScreen* screen = window->screen())
            picture = screen->grabWindow(window->winId());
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
    if (m_screenshot.empty()) return code;
    return m_bShotFailed || g_boxes > 0 ? 1 : code;
}

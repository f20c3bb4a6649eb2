#include "SignalCloser.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <afxwin.h>
#include <fcntl.h>
#include <kyinteraction/KywMDIFrameWnd.h>
#include <kywin32/Termination.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

// A normal close (settings and layout saved, documents closed) takes well under a second; a model of thousands
// of parts frees its memory in a second or two more.
constexpr int kGraceSeconds = 5;
constexpr int kCloseRetryMs = 50;

// The handler's only state: the pipe's write end, the signal and the watchdog's semaphore (sem_post may be called
// from a handler). Never destroyed: the watchdog may still wait on them while the program exits.
volatile std::sig_atomic_t g_writeFd = -1;
volatile std::sig_atomic_t g_signal = 0;
sem_t g_watchdog;

void OnTerminate(int signal)
{
    const int saved = errno;
    kywin32::RequestTermination();
    if (!g_signal) {
        g_signal = signal;
        sem_post(&g_watchdog);
    }
    const char byte = 1;
    if (g_writeFd >= 0) (void)!::write(g_writeFd, &byte, 1);
    errno = saved;
}

// Waits for the first signal, then gives the program its grace period to end by itself.
void StartWatchdog()
{
    static bool started = false;
    if (started || sem_init(&g_watchdog, 0, 0) != 0) return;
    started = true;
    std::thread([] {
        while (sem_wait(&g_watchdog) != 0 && errno == EINTR) {
        }
        timespec left{kGraceSeconds, 0};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        std::fputs("merovant: not ended within the grace period after the signal; exiting now\n", stderr);
        std::fflush(stderr);
        // As a program ended by the signal would report.
        ::_exit(128 + g_signal);
    }).detach();
}

}  // namespace

SignalCloser::SignalCloser()
{
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("signal pipe");
        return;
    }
    StartWatchdog();
    m_pNotifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier, &QSocketNotifier::activated, [this] { OnSignal(); });
    g_writeFd = m_fds[1];
    struct sigaction action {};
    action.sa_handler = &OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &m_oldTerm);
    sigaction(SIGINT, &action, &m_oldInt);
}

SignalCloser::~SignalCloser()
{
    if (m_pNotifier) {
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        sigaction(SIGINT, &m_oldInt, nullptr);
        g_writeFd = -1;
        delete m_pNotifier;
    }
    for (int fd : m_fds)
        if (fd >= 0) ::close(fd);
}

namespace {

// A modal window (a dialog, a message box shown before the signal) answers as its close box does, and the command
// that opened it goes on to its end.
void CloseModalWindows()
{
    for (QWidget* modal = QApplication::activeModalWidget(); modal; modal = QApplication::activeModalWidget()) {
        modal->close();
        if (QApplication::activeModalWidget() == modal) break;  // it refused: the watchdog ends the program
    }
}

}  // namespace

void SignalCloser::OnSignal()
{
    char bytes[64];
    while (::read(m_fds[0], bytes, sizeof(bytes)) > 0) {
    }
    CloseWhenIdle();
}

void SignalCloser::CloseWhenIdle()
{
    CloseModalWindows();
    // Not in the middle of a command (its nested message loop may be what runs this): the frame and the document
    // must not go while the command still uses them.
    if (const Ky::KywMDIFrameWnd* frame = Ky::KywMDIFrameWnd::GetMainFrame(); frame && frame->IsCommandRunning()) {
        QTimer::singleShot(kCloseRetryMs, m_pNotifier, [this] { CloseWhenIdle(); });
        return;
    }
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

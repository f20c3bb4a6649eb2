#include "SignalCloser.h"

#include <QSocketNotifier>

#include <afxwin.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The handler's only state: the pipe's write end.
volatile std::sig_atomic_t g_writeFd = -1;

void OnTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    if (g_writeFd >= 0) (void)!::write(g_writeFd, &byte, 1);
    errno = saved;
}

}  // namespace

SignalCloser::SignalCloser()
{
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("signal pipe");
        return;
    }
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

void SignalCloser::OnSignal()
{
    char bytes[64];
    while (::read(m_fds[0], bytes, sizeof(bytes)) > 0) {
    }
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

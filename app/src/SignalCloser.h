#pragma once
// SIGTERM and SIGINT close the main frame on the UI thread, as its close box does: the signal handler writes one
// byte into a pipe that the event loop watches, so a program a script started ends with its settings saved.
#include <csignal>

class QSocketNotifier;

class SignalCloser {
public:
    SignalCloser();
    ~SignalCloser();
    SignalCloser(const SignalCloser&) = delete;
    SignalCloser& operator=(const SignalCloser&) = delete;

    bool IsInstalled() const { return m_pNotifier != nullptr; }

private:
    void OnSignal();

    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_pNotifier = nullptr;
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
};

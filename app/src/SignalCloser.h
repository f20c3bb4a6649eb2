#pragma once
// SIGTERM and SIGINT end the program within a few seconds whatever it is doing. The handler marks the program as
// ending (kywin32/Termination.h: long work stops at its next check, message boxes stop waiting) and writes one byte
// into a pipe that the event loop watches; there the open modal windows are closed and, once no command runs any
// more, the main frame is closed as its close box does, so that the settings are saved. Work that never checks
// (a blocking call, a pass without a check) is ended by a watchdog: the process exits once the grace period after
// the signal is over. Files are written beside their targets and renamed, so neither road leaves one half-written.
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
    // Closes the main frame once no command runs; until then asks again shortly.
    void CloseWhenIdle();

    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_pNotifier = nullptr;
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
};

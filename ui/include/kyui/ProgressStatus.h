/*
 * Carries progress and control between two threads through one shared object. The worker writes
 * steps, status text and its end into the status, directly or through a listener, while the dialog
 * polls them and writes back a stop request. Stopping is cooperative: the request only raises a
 * flag, which the worker has to check and act on.
 */
#pragma once
// KyUI::ProgressStatusBase: what a worker and a progress dialog share (steps, status text, stop and end flags,
// display modes); KyUI::ProgressListenerBase writes a worker's progress into one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace KyUI {

class ProgressStatusBase {
public:
    ProgressStatusBase() = default;
    virtual ~ProgressStatusBase() = default;
    // Both threads must refer to the same object; a copy would split the flags between them.
    ProgressStatusBase(const ProgressStatusBase&) = delete;
    ProgressStatusBase& operator=(const ProgressStatusBase&) = delete;

    void EnableStop(bool enable) { m_bEnableStop = enable; }
    bool IsEnableStop() const { return m_bEnableStop; }
    // No call lowers this flag or the finished one again, so a status object serves a single run.
    void RequestStop() { m_bStopRequest = true; }
    bool IsRequestStop() const { return m_bStopRequest; }
    void SetFinished() { m_bFinished = true; }
    bool IsFinished() const { return m_bFinished; }
    void SetSucceeded(bool succeeded) { m_bSucceeded = succeeded; }
    bool IsSucceeded() const { return m_bSucceeded; }
    void SetCurStep(std::uint64_t step) { m_nCurStep = step; }
    std::uint64_t GetCurStep() const { return m_nCurStep; }
    void SetTotalSteps(std::uint64_t total) { m_nTotalSteps = total; }
    std::uint64_t GetTotalSteps() const { return m_nTotalSteps; }
    void SetSnakeMode(bool snake) { m_bSnakeMode = snake; }
    bool IsSnakeMode() const { return m_bSnakeMode; }
    void SetLogMode(bool log) { m_bLogMode = log; }
    bool IsLogMode() const { return m_bLogMode; }
    // The title is neither atomic nor under the mutex, so set it before another thread can read
    // it.
    void SetDialogTitle(const std::wstring& title) { m_dialogTitle = title; }
    const std::wstring& GetDialogTitle() const { return m_dialogTitle; }

    void SetStatusText(const std::wstring& text);
    // Returns a copy, since a reference would outlive the lock.
    std::wstring GetStatusText() const;
    std::uint64_t GetStatusTextID() const { return m_nStatusTextID; }

private:
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bSucceeded{false};
    std::atomic<std::uint64_t> m_nCurStep{0};
    // Starts above zero, so step 40 with no total set reads as 40 of 100.
    std::atomic<std::uint64_t> m_nTotalSteps{100};
    mutable std::mutex m_mutex;  // guards the status text
    std::wstring m_statusText;
    // Starts at 1, so a reader whose remembered ID is 0 sees a difference at its first check.
    std::atomic<std::uint64_t> m_nStatusTextID{1};
    std::wstring m_dialogTitle;
    std::atomic<bool> m_bEnableStop{true};
    std::atomic<bool> m_bSnakeMode{false};
    std::atomic<bool> m_bLogMode{false};
};

class ProgressListenerBase {
public:
    explicit ProgressListenerBase(ProgressStatusBase& status) : m_status(&status) {}
    virtual ~ProgressListenerBase() = default;
    ProgressListenerBase(const ProgressListenerBase&) = default;
    ProgressListenerBase& operator=(const ProgressListenerBase&) = default;

    // Stores both values as the current and total steps; false once a stop was requested.
    virtual bool OnProgress(int current, int total);

private:
    // Not owned: the status must outlive the listener and its copies, which all write into it.
    ProgressStatusBase* m_status;
};

}  // namespace KyUI

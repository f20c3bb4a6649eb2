#pragma once
// One thread's message queue: posted messages, messages sent from other threads, the quit flag,
// timers and the mark that Qt delivered input, in the order in which GetMessage hands them out.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "afxwin/Messages.h"

class QAbstractEventDispatcher;
class QEventLoop;
class QObject;
class QTimer;

namespace KyWin {

class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, made on first use.
    static MessageQueue& Current();
    // The queue of a live thread, or null.
    static std::shared_ptr<MessageQueue> OfThread(DWORD threadId);
    // Drops the calling thread's queue; a thread ends with it before Qt takes its dispatcher away.
    static void ReleaseCurrent();

    DWORD ThreadId() const { return m_threadId; }

    void Post(const MSG& msg);                                        // any thread
    LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);  // from another thread
    void PostQuit(int exitCode);                                      // owner thread

    BOOL Peek(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg);
    BOOL Get(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax);
    void Wait();

    UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(HWND hWnd, UINT_PTR id);
    void KillWindowTimers(HWND hWnd);

    // Qt delivered an event on this thread; input events make the next message an idle-resetting one.
    void NoteQtEvent(bool input);
    // Runs the messages that other threads sent; also called from Qt's own nested loops.
    void ProcessSent();

    DWORD LastMessageTime() const { return m_lastTime; }

private:
    struct Timer {
        HWND hWnd;
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        std::chrono::steady_clock::time_point due;
    };
    struct Sent {
        MSG msg;
        LRESULT result = 0;
        bool done = false;
    };

    void BindQt();
    void WakeLocked();
    bool Matches(const MSG& m, HWND hWnd, UINT filterMin, UINT filterMax) const;
    bool Take(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax, bool remove);
    void ProcessQtEvents(bool wait);
    std::chrono::steady_clock::time_point NextTimerDue();

    DWORD m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<MSG> m_posted;
    std::list<std::shared_ptr<Sent>> m_sent;
    std::vector<Timer> m_timers;
    bool m_quit = false;
    int m_quitCode = 0;
    int m_qtEvents = 0;
    int m_qtInput = 0;
    DWORD m_lastTime = 0;
    UINT_PTR m_nextTimerId = 1;
    QAbstractEventDispatcher* m_dispatcher = nullptr;
    QEventLoop* m_loop = nullptr;
    QObject* m_waker = nullptr;
    QTimer* m_wakeTimer = nullptr;
};

DWORD TickCount();

}  // namespace KyWin

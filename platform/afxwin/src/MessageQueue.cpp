#include "MessageQueue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>
#include <string>
#include <unordered_map>

namespace KyWin {

namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

std::mutex g_queuesMutex;
std::map<DWORD, std::weak_ptr<MessageQueue>>& Queues()
{
    static auto* queues = new std::map<DWORD, std::weak_ptr<MessageQueue>>;
    return *queues;
}
thread_local std::shared_ptr<MessageQueue> t_queue;

struct WindowEntry {
    KyWindowTarget* target;
    DWORD threadId;
};
std::mutex g_windowsMutex;
std::unordered_map<HWND, WindowEntry>& Windows()
{
    static auto* windows = new std::unordered_map<HWND, WindowEntry>;
    return *windows;
}
std::uintptr_t g_nextHandle = 0x10000;

const QEvent::Type kSentEvent = static_cast<QEvent::Type>(QEvent::User + 0x4B59);

// Runs messages sent from other threads when Qt's own loop (a QDialog's exec) is the one running.
class Waker : public QObject {
public:
    explicit Waker(MessageQueue* queue) : m_queue(queue) {}
    bool event(QEvent* e) override
    {
        if (e->type() == kSentEvent) {
            m_queue->ProcessSent();
            return true;
        }
        return QObject::event(e);
    }

private:
    MessageQueue* m_queue;
};

bool IsInputEvent(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::Drop:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
    }
}

// Sees every event Qt delivers on the GUI thread, so the GUI queue knows that something ran.
class EventWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        MessageQueue* queue = t_queue.get();
        // Widgets and windows are never the queue's own objects: they skip the look-up by name, which costs
        // more than delivering most events.
        if (queue &&
            (watched->isWidgetType() || watched->isWindowType() || !watched->property("kyQueueInternal").toBool()))
            queue->NoteQtEvent(IsInputEvent(event->type()));
        return false;
    }
};

}  // namespace

DWORD TickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

MessageQueue::MessageQueue()
{
    if (t_threadId == 0) t_threadId = g_nextThreadId++;
    m_threadId = t_threadId;
}

MessageQueue::~MessageQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_dispatcher = nullptr;
    }
    delete m_wakeTimer;
    delete m_waker;
    delete m_loop;
}

MessageQueue& MessageQueue::Current()
{
    if (!t_queue) {
        t_queue = std::make_shared<MessageQueue>();
        std::lock_guard lock(g_queuesMutex);
        Queues()[t_queue->m_threadId] = t_queue;
    }
    t_queue->BindQt();
    return *t_queue;
}

void MessageQueue::ReleaseCurrent()
{
    if (!t_queue) return;
    {
        std::lock_guard lock(g_queuesMutex);
        Queues().erase(t_queue->m_threadId);
    }
    t_queue.reset();
}

std::shared_ptr<MessageQueue> MessageQueue::OfThread(DWORD threadId)
{
    std::lock_guard lock(g_queuesMutex);
    auto it = Queues().find(threadId);
    return it == Queues().end() ? nullptr : it->second.lock();
}

// Qt's dispatcher of this thread, once it has one: waits then run Qt's loop instead of a condition variable.
void MessageQueue::BindQt()
{
    if (m_loop) return;
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher || !QCoreApplication::instance()) return;
    m_loop = new QEventLoop;
    m_waker = new Waker(this);
    m_waker->setProperty("kyQueueInternal", true);
    m_wakeTimer = new QTimer;
    m_wakeTimer->setSingleShot(true);
    m_wakeTimer->setProperty("kyQueueInternal", true);
    QObject::connect(
        dispatcher, &QObject::destroyed, dispatcher,
        [this] {
            std::lock_guard lock(m_mutex);
            m_dispatcher = nullptr;
        },
        Qt::DirectConnection);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // One per application object, its child: freed with it, made again for a later one.
        static QPointer<EventWatch> watch;
        if (!watch) {
            watch = new EventWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
    }
    std::lock_guard lock(m_mutex);
    m_dispatcher = dispatcher;
}

void MessageQueue::WakeLocked()
{
    m_changed.notify_all();
    if (m_dispatcher) m_dispatcher->wakeUp();
}

void MessageQueue::Post(const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    m_posted.push_back(msg);
    m_posted.back().time = TickCount();
    WakeLocked();
}

void MessageQueue::PostQuit(int exitCode)
{
    std::lock_guard lock(m_mutex);
    m_quit = true;
    m_quitCode = exitCode;
    WakeLocked();
}

LRESULT MessageQueue::Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto sent = std::make_shared<Sent>();
    sent->msg = MSG{hWnd, msg, wParam, lParam, TickCount(), {0, 0}};
    {
        std::lock_guard lock(m_mutex);
        m_sent.push_back(sent);
        WakeLocked();
        if (m_waker) QCoreApplication::postEvent(m_waker, new QEvent(kSentEvent));
    }
    // Messages sent to the waiting thread are still served meanwhile, so two threads sending to each other do not lock.
    MessageQueue& own = Current();
    std::unique_lock lock(m_mutex);
    while (!sent->done) {
        lock.unlock();
        if (&own != this) own.ProcessSent();
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return sent->done; });
    }
    return sent->result;
}

void MessageQueue::ProcessSent()
{
    for (;;) {
        std::shared_ptr<Sent> sent;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty()) return;
            sent = m_sent.front();
            m_sent.pop_front();
        }
        KyWindowTarget* target = WindowFromHandle(sent->msg.hwnd);
        LRESULT result = target ? target->KyWindowProc(sent->msg.message, sent->msg.wParam, sent->msg.lParam) : 0;
        std::lock_guard lock(m_mutex);
        sent->result = result;
        sent->done = true;
        m_changed.notify_all();
    }
}

void MessageQueue::NoteQtEvent(bool input)
{
    std::lock_guard lock(m_mutex);
    ++m_qtEvents;
    if (input) ++m_qtInput;
}

bool MessageQueue::Matches(const MSG& m, HWND hWnd, UINT filterMin, UINT filterMax) const
{
    if (hWnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (m.hwnd) return false;
    } else if (hWnd && m.hwnd != hWnd) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// Posted messages first, then the quit request, then Qt's input, then due timers: the order of GetMessage.
bool MessageQueue::Take(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax, bool remove)
{
    std::lock_guard lock(m_mutex);
    const DWORD now = TickCount();
    auto hit = [&](const MSG& m) {
        msg = m;
        if (remove) m_lastTime = m.time;
        return true;
    };
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!Matches(*it, hWnd, filterMin, filterMax)) continue;
        MSG m = *it;
        if (remove) m_posted.erase(it);
        return hit(m);
    }
    if (m_quit && Matches(MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}}, nullptr, filterMin, filterMax)) {
        MSG m{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, now, {0, 0}};
        if (remove) m_quit = false;
        return hit(m);
    }
    if (m_qtEvents > 0 && !hWnd && filterMin == 0 && filterMax == 0) {
        // Stands for the Qt events that ran: lParam counts the input among them (see IsIdleMessage).
        MSG m{nullptr, WM_NULL, 0, m_qtInput, now, {0, 0}};
        if (remove) m_qtEvents = m_qtInput = 0;
        return hit(m);
    }
    const auto clock = std::chrono::steady_clock::now();
    Timer* due = nullptr;
    for (Timer& t : m_timers) {
        if (t.due > clock) continue;
        if (!Matches(MSG{t.hWnd, WM_TIMER, 0, 0, 0, {0, 0}}, hWnd, filterMin, filterMax)) continue;
        if (!due || t.due < due->due) due = &t;
    }
    if (due) {
        MSG m{due->hWnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), now, {0, 0}};
        if (remove) due->due = clock + std::chrono::milliseconds(due->elapse);
        return hit(m);
    }
    return false;
}

std::chrono::steady_clock::time_point MessageQueue::NextTimerDue()
{
    std::lock_guard lock(m_mutex);
    auto next = std::chrono::steady_clock::time_point::max();
    for (const Timer& t : m_timers) next = std::min(next, t.due);
    return next;
}

void MessageQueue::ProcessQtEvents(bool wait)
{
    const auto due = NextTimerDue();
    if (m_loop) {
        if (wait && due != std::chrono::steady_clock::time_point::max()) {
            auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count();
            m_wakeTimer->start(static_cast<int>(std::clamp<long long>(ms + 1, 0, 1 << 30)));
        }
        m_loop->processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        m_wakeTimer->stop();
        return;
    }
    if (!wait) return;
    std::unique_lock lock(m_mutex);
    auto ready = [&] { return !m_posted.empty() || !m_sent.empty() || m_quit || m_qtEvents > 0; };
    if (due == std::chrono::steady_clock::time_point::max())
        m_changed.wait(lock, ready);
    else
        m_changed.wait_until(lock, due, ready);
}

BOOL MessageQueue::Peek(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    const bool remove = (removeMsg & PM_REMOVE) != 0;
    ProcessSent();
    if (Take(msg, hWnd, filterMin, filterMax, remove)) return TRUE;
    // PM_NOYIELD: a caller that has just run the toolkit's events looks at the queue alone.
    if (removeMsg & PM_NOYIELD) return FALSE;
    ProcessQtEvents(false);
    ProcessSent();
    return Take(msg, hWnd, filterMin, filterMax, remove) ? TRUE : FALSE;
}

BOOL MessageQueue::Get(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax)
{
    for (;;) {
        ProcessSent();
        if (Take(msg, hWnd, filterMin, filterMax, true)) return msg.message == WM_QUIT ? FALSE : TRUE;
        ProcessQtEvents(true);
    }
}

void MessageQueue::Wait()
{
    ProcessSent();
    MSG msg;
    if (Take(msg, nullptr, 0, 0, false)) return;
    ProcessQtEvents(true);
}

UINT_PTR MessageQueue::SetTimer(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    // As with Windows: at least 10 ms, and a window's timer with the same id is replaced.
    elapse = std::max<UINT>(elapse, 10);
    std::lock_guard lock(m_mutex);
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse);
    if (!hWnd) {
        auto it =
            std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return !t.hWnd && t.id == id && id; });
        if (it != m_timers.end()) {
            *it = Timer{nullptr, id, elapse, proc, due};
        } else {
            id = m_nextTimerId++;
            m_timers.push_back(Timer{nullptr, id, elapse, proc, due});
        }
        WakeLocked();
        return id;
    }
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hWnd == hWnd && t.id == id; });
    if (it != m_timers.end())
        *it = Timer{hWnd, id, elapse, proc, due};
    else
        m_timers.push_back(Timer{hWnd, id, elapse, proc, due});
    WakeLocked();
    return id ? id : 1;
}

BOOL MessageQueue::KillTimer(HWND hWnd, UINT_PTR id)
{
    std::lock_guard lock(m_mutex);
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hWnd == hWnd && t.id == id; });
    if (it == m_timers.end()) return FALSE;
    m_timers.erase(it);
    return TRUE;
}

void MessageQueue::KillWindowTimers(HWND hWnd)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hWnd == hWnd; });
    std::erase_if(m_posted, [&](const MSG& m) { return m.hwnd == hWnd; });
}

HWND RegisterWindow(KyWindowTarget* target)
{
    const DWORD thread = MessageQueue::Current().ThreadId();
    std::lock_guard lock(g_windowsMutex);
    HWND hWnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    Windows()[hWnd] = WindowEntry{target, thread};
    return hWnd;
}

void UnregisterWindow(HWND hWnd)
{
    DWORD thread = 0;
    {
        std::lock_guard lock(g_windowsMutex);
        auto it = Windows().find(hWnd);
        if (it == Windows().end()) return;
        thread = it->second.threadId;
        Windows().erase(it);
    }
    if (auto queue = MessageQueue::OfThread(thread)) queue->KillWindowTimers(hWnd);
}

KyWindowTarget* WindowFromHandle(HWND hWnd)
{
    std::lock_guard lock(g_windowsMutex);
    auto it = Windows().find(hWnd);
    return it == Windows().end() ? nullptr : it->second.target;
}

static DWORD WindowThread(HWND hWnd)
{
    std::lock_guard lock(g_windowsMutex);
    auto it = Windows().find(hWnd);
    return it == Windows().end() ? 0 : it->second.threadId;
}

}  // namespace KyWin

using KyWin::MessageQueue;

DWORD KyCurrentThreadId()
{
    return MessageQueue::Current().ThreadId();
}

BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd) return PostThreadMessageW(KyCurrentThreadId(), msg, wParam, lParam);
    const DWORD thread = KyWin::WindowThread(hWnd);
    auto queue = thread ? MessageQueue::OfThread(thread) : nullptr;
    if (!queue) return FALSE;
    queue->Post(MSG{hWnd, msg, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto queue = MessageQueue::OfThread(idThread);
    if (!queue) return FALSE;
    queue->Post(MSG{nullptr, msg, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const DWORD thread = KyWin::WindowThread(hWnd);
    if (!thread) return 0;
    if (thread == KyCurrentThreadId()) {
        KyWindowTarget* target = KyWin::WindowFromHandle(hWnd);
        return target ? target->KyWindowProc(msg, wParam, lParam) : 0;
    }
    auto queue = MessageQueue::OfThread(thread);
    return queue ? queue->Send(hWnd, msg, wParam, lParam) : 0;
}

BOOL PeekMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    MSG local;
    return MessageQueue::Current().Peek(msg ? *msg : local, hWnd, filterMin, filterMax, removeMsg);
}

BOOL GetMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax)
{
    if (!msg) return -1;
    return MessageQueue::Current().Get(*msg, hWnd, filterMin, filterMax);
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    KyWindowTarget* target = KyWin::WindowFromHandle(msg->hwnd);
    return target ? target->KyWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

// Characters come from Qt's key events already (WM_CHAR is made there), so there is nothing to translate.
BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

void PostQuitMessage(int exitCode)
{
    MessageQueue::Current().PostQuit(exitCode);
}

BOOL WaitMessage()
{
    MessageQueue::Current().Wait();
    return TRUE;
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    // Process-wide numbers in Windows' range for registered messages, equal for equal names (case-insensitive).
    static std::mutex mutex;
    static std::map<std::wstring, UINT> names;
    if (!name || !*name) return 0;
    std::wstring key(name);
    for (auto& c : key) c = static_cast<wchar_t>(std::towlower(c));
    std::lock_guard lock(mutex);
    auto [it, added] = names.emplace(key, static_cast<UINT>(0xC000 + names.size()));
    return it->second;
}

DWORD GetMessageTime()
{
    return MessageQueue::Current().LastMessageTime();
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc)
{
    if (hWnd) {
        auto queue = MessageQueue::OfThread(KyWin::WindowThread(hWnd));
        return queue ? queue->SetTimer(hWnd, idEvent, elapse, timerFunc) : 0;
    }
    return MessageQueue::Current().SetTimer(nullptr, idEvent, elapse, timerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent)
{
    auto queue = hWnd ? MessageQueue::OfThread(KyWin::WindowThread(hWnd)) : MessageQueue::OfThread(KyCurrentThreadId());
    return queue ? queue->KillTimer(hWnd, idEvent) : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
    return KyWin::WindowFromHandle(hWnd) != nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD processId)
{
    if (processId) *processId = static_cast<DWORD>(::getpid());
    return KyWin::WindowThread(hWnd);
}

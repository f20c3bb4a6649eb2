#include "WndEvents.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "GdiPrivate.h"
#include "afxwin/WinThread.h"
#include "afxwin/WndScroll.h"
#include "kywin32/Timing.h"

namespace KyWin {

namespace {

std::unordered_map<const QWidget*, CWnd*>& Bindings()
{
    static auto* map = new std::unordered_map<const QWidget*, CWnd*>;
    return *map;
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

UINT ButtonVk(Qt::MouseButton b)
{
    switch (b) {
        case Qt::LeftButton:
            return VK_LBUTTON;
        case Qt::RightButton:
            return VK_RBUTTON;
        case Qt::MiddleButton:
            return VK_MBUTTON;
        default:
            return 0;
    }
}

UINT ButtonMessage(Qt::MouseButton b, QEvent::Type type)
{
    const int base = b == Qt::LeftButton     ? WM_LBUTTONDOWN
                     : b == Qt::RightButton  ? WM_RBUTTONDOWN
                     : b == Qt::MiddleButton ? WM_MBUTTONDOWN
                                             : 0;
    if (!base) return 0;
    if (type == QEvent::MouseButtonPress) return static_cast<UINT>(base);
    if (type == QEvent::MouseButtonRelease) return static_cast<UINT>(base + 1);
    return static_cast<UINT>(base + 2);
}

// An input event carries the modifier state of its moment; GetKeyState reports it from then on, also when the
// keys went down while a widget without a window had the focus.
void NoteModifiers(Qt::KeyboardModifiers mods, UINT except = 0)
{
    if (except != VK_SHIFT) NoteKey(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
    if (except != VK_CONTROL) NoteKey(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
    if (except != VK_MENU) NoteKey(VK_MENU, (mods & Qt::AltModifier) != 0);
}

// The windows that asked for one WM_MOUSELEAVE (TrackMouseEvent); windows live on the UI thread.
std::unordered_set<HWND>& LeaveTracked()
{
    static auto* set = new std::unordered_set<HWND>;
    return *set;
}

// The pointer left the widget or its hosted window: a tracked window hears of it once, unless the pointer only went
// into a part of the window itself (its hosted surface or a child).
void NoteLeave(CWnd* wnd)
{
    if (!LeaveTracked().count(wnd->m_hWnd)) return;
    RECT r{};
    wnd->GetWindowRect(&r);
    const QPoint p = QCursor::pos();
    if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) return;
    LeaveTracked().erase(wnd->m_hWnd);
    wnd->SendMessage(WM_MOUSELEAVE, 0, 0);
}

struct DropFiles {
    std::vector<std::wstring> files;
};

// Whether `wnd` is still the window of `hWnd`: handles are never reused, so a destroyed window (by DestroyWindow,
// its destructor or its parent's end) is unregistered and its object is not touched again.
bool Alive(HWND hWnd, const CWnd* wnd)
{
    return hWnd && CWnd::FromHandle(hWnd) == wnd;
}

// Offers the message to the thread's PreTranslateMessage (accelerators, dialogs), then to the window.
bool Deliver(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, QPoint global)
{
    MSG msg{wnd->m_hWnd, message, wParam, lParam, GetTickCount(), {global.x(), global.y()}};
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    const MSG saved = state->m_msgCur;
    state->m_msgCur = msg;
    CWinThread* thread = AfxGetThread();
    const HWND hWnd = wnd->m_hWnd;
    bool eaten = thread && thread->PreTranslateMessage(&msg);
    // PreTranslateMessage may have destroyed the window (a dialog's Escape).
    if (!eaten && Alive(hWnd, wnd)) wnd->SendMessage(message, wParam, lParam);
    state->m_msgCur = saved;
    return eaten;
}

class EventRouter : public QObject {
public:
    explicit EventRouter(CWnd* wnd) : m_wnd(wnd), m_hWnd(wnd->m_hWnd) { setProperty("kyQueueInternal", false); }

    void Detach() { m_wnd = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The router outlives its window until Qt deletes it, and stays installed on widgets the window did not
        // own (a tree's viewport): events still queued then pass by the window object, which may be gone.
        if (!m_wnd || !Alive(m_hWnd, m_wnd)) return false;
        CWnd* wnd = m_wnd;
        const bool hosted = watched == wnd->KyHostedWindow();
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return Mouse(wnd, static_cast<QMouseEvent*>(event));
            case QEvent::Wheel: {
                auto* we = static_cast<QWheelEvent*>(event);
                const QPoint g = we->globalPosition().toPoint();
                const UINT flags = MouseFlags(we->buttons(), we->modifiers());
                const short delta = static_cast<short>(we->angleDelta().y());
                NoteModifiers(we->modifiers());
                Deliver(wnd, WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)), MAKELPARAM(g.x(), g.y()), g);
                return true;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                return Key(wnd, static_cast<QKeyEvent*>(event));
            case QEvent::Resize: {
                if (hosted) return false;
                auto* re = static_cast<QResizeEvent*>(event);
                QWidget* w = wnd->KyWidget();
                const WPARAM type = w->isMaximized()   ? SIZE_MAXIMIZED
                                    : w->isMinimized() ? SIZE_MINIMIZED
                                                       : SIZE_RESTORED;
                // The client area: the window's scroll bars stand inside the widget.
                (void)re;
                RECT client;
                wnd->GetClientRect(&client);
                wnd->SendMessage(WM_SIZE, type, MAKELPARAM(client.right - client.left, client.bottom - client.top));
                return false;
            }
            case QEvent::Move: {
                if (hosted) return false;
                const QPoint p = wnd->KyWidget()->pos();
                wnd->SendMessage(WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
                return false;
            }
            case QEvent::Paint: {
                // A hosted native window covers the client area and paints it: one WM_PAINT per invalidation.
                if (hosted || !wnd->KyWantsPaint() || wnd->KyHostedWindow()) return false;
                const QRect r = static_cast<QPaintEvent*>(event)->rect();
                Paint(wnd, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
                return true;
            }
            case QEvent::Expose:
            case QEvent::UpdateRequest: {
                if (!hosted) return false;
                QWindow* window = wnd->KyHostedWindow();
                if (!window->isExposed()) return false;
                // An update whose invalidation was painted at once (UpdateWindow) or validated has nothing left to do.
                if (event->type() == QEvent::UpdateRequest && !wnd->GetUpdateRect(nullptr, FALSE)) return true;
                Paint(wnd, RECT{0, 0, window->width(), window->height()});
                return event->type() == QEvent::UpdateRequest;
            }
            case QEvent::Close: {
                if (hosted) return false;
                event->ignore();
                // The close button is the system menu's close command, as on Windows.
                wnd->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                return true;
            }
            case QEvent::FocusIn:
                wnd->SendMessage(WM_SETFOCUS, 0, 0);
                return false;
            case QEvent::FocusOut:
                wnd->SendMessage(WM_KILLFOCUS, 0, 0);
                return false;
            case QEvent::Show:
            case QEvent::Hide:
                if (hosted) return false;
                wnd->SendMessage(WM_SHOWWINDOW, event->type() == QEvent::Show, 0);
                return false;
            case QEvent::Enter:
                NoteCursorWindow(wnd);
                return false;
            case QEvent::Leave:
                NoteLeave(wnd);
                return false;
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* de = static_cast<QDropEvent*>(event);
                if ((wnd->GetExStyle() & WS_EX_ACCEPTFILES) && de->mimeData()->hasUrls()) {
                    de->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::Drop: {
                auto* de = static_cast<QDropEvent*>(event);
                if (!(wnd->GetExStyle() & WS_EX_ACCEPTFILES) || !de->mimeData()->hasUrls()) return false;
                auto* drop = new DropFiles;
                for (const QUrl& url : de->mimeData()->urls())
                    if (url.isLocalFile()) drop->files.push_back(url.toLocalFile().toStdWString());
                de->acceptProposedAction();
                wnd->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
                return true;
            }
            case QEvent::InputMethod: {
                // Committed text of an input method, for windows that take it themselves (controls keep Qt's own).
                if (hosted || dynamic_cast<KyControl*>(wnd)) return false;
                const std::u32string text = static_cast<QInputMethodEvent*>(event)->commitString().toStdU32String();
                const HWND hWnd = wnd->m_hWnd;
                for (char32_t c : text) {
                    if (!Alive(hWnd, wnd)) break;
                    Deliver(wnd, WM_IME_CHAR, static_cast<WPARAM>(c), 1, QPoint());
                }
                return true;
            }
            case QEvent::ApplicationPaletteChange:
                if (!hosted) wnd->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
                return false;
            case QEvent::ApplicationFontChange:
                if (!hosted) wnd->SendMessage(WM_SETTINGCHANGE, 0, 0);
                return false;
            default:
                return false;
        }
    }

private:
    static void Paint(CWnd* wnd, const RECT& rc)
    {
        wnd->KySetPainting(true, rc);
        const HWND hwnd = wnd->m_hWnd;
        const HDC erase = ::GetDC(hwnd);
        wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(erase), 0);
        ::ReleaseDC(hwnd, erase);
        if (Alive(hwnd, wnd)) wnd->SendMessage(WM_PAINT, 0, 0);
        // Qt's painter on the widget must end with the paint event.
        KyGdi::EndWindowPainting(hwnd);
        if (Alive(hwnd, wnd)) {
            wnd->KySetPainting(false, RECT{0, 0, 0, 0});
            wnd->KyNoteInvalid(false);
        }
    }

    static bool Mouse(CWnd* wnd, QMouseEvent* me)
    {
        const QPoint g = me->globalPosition().toPoint();
        // While a window holds the capture, every mouse message goes to it.
        CWnd* target = wnd;
        if (HWND capture = ::GetCapture(); capture && capture != wnd->m_hWnd) {
            if (CWnd* c = CWnd::FromHandle(capture)) target = c;
        }
        POINT client{g.x(), g.y()};
        target->ScreenToClient(&client);
        if (target == wnd && !wnd->KyHostedWindow()) {
            const QPoint local = me->position().toPoint();
            client = POINT{local.x(), local.y()};
        }
        UINT message;
        if (me->type() == QEvent::MouseMove) {
            message = WM_MOUSEMOVE;
        } else {
            message = ButtonMessage(me->button(), me->type());
            if (!message) return false;
            if (me->type() != QEvent::MouseButtonDblClick)
                NoteKey(ButtonVk(me->button()), me->type() == QEvent::MouseButtonPress);
        }
        NoteModifiers(me->modifiers());
        NoteCursorWindow(target);
        const HWND hTarget = target->m_hWnd;
        if (!::GetCapture())
            target->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hTarget), MAKELPARAM(HTCLIENT, message));
        if (!Alive(hTarget, target)) return true;
        Deliver(target, message, MouseFlags(me->buttons(), me->modifiers()), MAKELPARAM(client.x, client.y), g);
        return true;
    }

    static bool Key(CWnd* wnd, QKeyEvent* ke)
    {
        UINT vk = DigitRowKey(ke->nativeScanCode());
        if (!vk) vk = VirtualKeyFromQt(ke->key(), (ke->modifiers() & Qt::KeypadModifier) != 0);
        const bool down = ke->type() == QEvent::KeyPress;
        if (!vk && !ke->text().isEmpty()) vk = ke->text().toUpper().at(0).unicode();
        if (vk) NoteKey(vk, down);
        NoteModifiers(ke->modifiers(), vk);
        const bool alt = (ke->modifiers() & Qt::AltModifier) || vk == VK_F10;
        LPARAM lParam = 1 | (static_cast<LPARAM>(ke->nativeScanCode() & 0xFF) << 16);
        if (down && ke->isAutoRepeat()) lParam |= 1L << 30;
        if (!down) lParam |= (1L << 30) | (1L << 31);
        if (alt) lParam |= 1L << 29;
        const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        const HWND hWnd = wnd->m_hWnd;
        const bool eaten = vk ? Deliver(wnd, message, vk, lParam, QPoint()) : false;
        if (down && !eaten && Alive(hWnd, wnd) && !alt) {
            const std::u32string text = ke->text().toStdU32String();
            for (char32_t c : text) {
                if (!Alive(hWnd, wnd)) break;
                Deliver(wnd, WM_CHAR, static_cast<WPARAM>(c), lParam, QPoint());
            }
        }
        return true;
    }

    CWnd* m_wnd;
    const HWND m_hWnd;
};

}  // namespace

QObject* MakeEventRouter(CWnd* wnd)
{
    return new EventRouter(wnd);
}

void DetachEventRouter(QObject* router)
{
    if (auto* r = dynamic_cast<EventRouter*>(router)) r->Detach();
}

namespace {

// Installed last, so it sees an event before every other filter and the widget's own handlers.
class Tombstone : public QObject {
public:
    explicit Tombstone(QWidget* widget) : QObject(widget)
    {
        setProperty("kyQueueInternal", true);
        widget->installEventFilter(this);
        for (QObject* o : widget->findChildren<QObject*>())
            if (o != this) o->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete) return false;
        // A timer of the widget's own (a view's delayed layout) would fire for ever, its handler never run.
        if (event->type() == QEvent::Timer)
            if (auto* dispatcher = QAbstractEventDispatcher::instance(watched->thread()))
                dispatcher->unregisterTimer(static_cast<QTimerEvent*>(event)->timerId());
        return true;
    }
};

}  // namespace

void DropEventsUntilDeleted(QWidget* widget)
{
    if (widget) new Tombstone(widget);
}

CWnd* WndFromWidget(const QWidget* widget)
{
    auto it = Bindings().find(widget);
    return it == Bindings().end() ? nullptr : it->second;
}

void BindWidget(QWidget* widget, CWnd* wnd)
{
    Bindings()[widget] = wnd;
}
void UnbindWidget(QWidget* widget)
{
    Bindings().erase(widget);
}

}  // namespace KyWin

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    auto* drop = static_cast<KyWin::DropFiles*>(hDrop);
    if (!drop) return 0;
    if (iFile == 0xFFFFFFFF) return static_cast<UINT>(drop->files.size());
    if (iFile >= drop->files.size()) return 0;
    const std::wstring& f = drop->files[iFile];
    if (!lpszFile) return static_cast<UINT>(f.size());
    if (cch == 0) return 0;
    const size_t n = std::min<size_t>(f.size(), cch - 1);
    f.copy(lpszFile, n);
    lpszFile[n] = 0;
    return static_cast<UINT>(n);
}

void DragFinish(HDROP hDrop)
{
    delete static_cast<KyWin::DropFiles*>(hDrop);
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT) || !::IsWindow(lpEventTrack->hwndTrack)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(lpEventTrack->dwFlags & TME_LEAVE)) return TRUE;
    if (lpEventTrack->dwFlags & TME_CANCEL)
        KyWin::LeaveTracked().erase(lpEventTrack->hwndTrack);
    else
        KyWin::LeaveTracked().insert(lpEventTrack->hwndTrack);
    return TRUE;
}

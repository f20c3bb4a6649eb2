// Window scroll bars on Qt scroll bars placed along the right and bottom edges of the window's widget. The
// window decides where its bars stand: a user's action on a bar only sends WM_HSCROLL or WM_VSCROLL with the
// SB_ code, and the bar moves when the window sets its position, as with Win32's bars.
#include "afxwin/WndScroll.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <cwchar>
#include <unordered_map>

#include "ScrollBars.h"
#include "afxwin/DC.h"

IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)

CString CResourceException::KyMessage() const
{
    return L"A required resource was unavailable.";
}

// The exception is thrown by pointer, as MFC does, so a handler has to catch CResourceException*
// and not a reference.
void AfxThrowResourceException()
{
    throw new CResourceException();
}

namespace {

// One bar's state in Win32 terms, as the window set it. The Qt widget is only a view of it, made
// when the bar is first shown; ApplyToWidget copies the state over.
struct Bar {
    // A child of the window's widget, so Qt may delete it first; the QPointer then reads as null.
    QPointer<QScrollBar> widget;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    // Where the user has dragged the thumb. It can differ from nPos until the window answers; a
    // line, page or end action sets it back to nPos.
    int nTrackPos = 0;
    bool shown = false;
    bool enabled = true;
};

struct Bars {
    // Indexed by SB_HORZ (0) and SB_VERT (1).
    Bar bar[2];
    QObject* filter = nullptr;
};

// The map is never deleted, so a widget destroyed late in program exit can still erase its entry.
// References to an entry survive inserts of others, but not the erasing of that entry.
std::unordered_map<HWND, Bars>& AllBars()
{
    static auto* map = new std::unordered_map<HWND, Bars>;
    return *map;
}

// Falls back to 16 pixels without a QApplication, since there is no style to ask then.
int Extent()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 16;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int MaxPos(const Bar& b)
{
    return std::max(b.nMin, b.nMax - std::max<int>(static_cast<int>(b.nPage) - 1, 0));
}

// When both bars show, each stops short of the corner. In a widget of 200 x 100 with an extent of
// 16, the vertical bar gets x 184 and height 84, the horizontal one y 84 and width 184.
void Layout(CWnd* wnd, Bars& bars)
{
    QWidget* w = wnd->KyWidget();
    if (!w) return;
    const int e = Extent();
    const bool v = bars.bar[SB_VERT].shown, h = bars.bar[SB_HORZ].shown;
    if (QScrollBar* s = bars.bar[SB_VERT].widget) {
        s->setGeometry(w->width() - e, 0, e, std::max(0, w->height() - (h ? e : 0)));
        s->setVisible(v);
        // Other children of the widget may have been made later and would cover the bar.
        if (v) s->raise();
    }
    if (QScrollBar* s = bars.bar[SB_HORZ].widget) {
        s->setGeometry(0, w->height() - e, std::max(0, w->width() - (v ? e : 0)), e);
        s->setVisible(h);
        if (h) s->raise();
    }
}

// Keeps the bars along the edges when the widget is resized.
class BarLayout : public QObject {
public:
    // Keeps the handle, not the CWnd pointer, and looks the window up at each resize, so a window
    // that is gone is simply not found.
    BarLayout(CWnd* wnd, QObject* parent) : QObject(parent), m_hWnd(wnd->m_hWnd) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            CWnd* wnd = CWnd::FromHandle(m_hWnd);
            auto it = AllBars().find(m_hWnd);
            if (wnd && it != AllBars().end()) Layout(wnd, it->second);
        }
        // False lets the widget handle the event as well.
        return false;
    }

private:
    HWND m_hWnd;
};

// The position travels in 16 bits, as in Win32: 70000 arrives as 4464. A window with a larger
// range reads the full drag position through GetScrollInfo with SIF_TRACKPOS, so nTrackPos has to
// be set before this call.
void Send(HWND hWnd, int nBar, int code, int pos)
{
    const UINT msg = nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessageW(hWnd, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

void ApplyToWidget(Bar& b)
{
    QScrollBar* s = b.widget;
    if (!s) return;
    // Listeners hear no valueChanged or rangeChanged for a change that the window itself made.
    const QSignalBlocker block(s);
    // The range goes before the value because setValue clamps to it: under an old range of 0..10,
    // a new position of 50 would end as 10.
    s->setRange(b.nMin, MaxPos(b));
    s->setPageStep(std::max<int>(static_cast<int>(b.nPage), 1));
    s->setSingleStep(1);
    s->setValue(b.nPos);
    s->setEnabled(b.enabled);
}

// Finds the bars of a window, or makes their entry when create is set. Null means no such window,
// no widget yet, or no entry and create false. The pointer holds until the window's widget is
// destroyed.
Bars* BarsOf(HWND hWnd, bool create)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd || !wnd->KyWidget()) return nullptr;
    auto it = AllBars().find(hWnd);
    if (it != AllBars().end()) return &it->second;
    if (!create) return nullptr;
    Bars& bars = AllBars()[hWnd];
    bars.filter = new BarLayout(wnd, wnd->KyWidget());
    wnd->KyWidget()->installEventFilter(bars.filter);
    // The filter is a child of the widget, so the entry goes when the widget does. The lambda
    // keeps only the handle, as the window object may be gone by then.
    QObject::connect(bars.filter, &QObject::destroyed, [hWnd] { AllBars().erase(hWnd); });
    return &bars;
}

// Returns the bar's widget, making it hidden on first use. The window must exist and have a
// widget; BarsOf has checked that for its callers.
QScrollBar* Widget(HWND hWnd, Bars& bars, int nBar)
{
    Bar& b = bars.bar[nBar];
    if (b.widget) return b.widget;
    CWnd* wnd = CWnd::FromHandle(hWnd);
    auto* s = new QScrollBar(nBar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, wnd->KyWidget());
    // A click on a bar must not take the keyboard focus from the window.
    s->setFocusPolicy(Qt::NoFocus);
    s->setVisible(false);
    b.widget = s;
    ApplyToWidget(b);
    // Qt emits actionTriggered after it has moved sliderPosition but before value follows, so the
    // move can still be undone here. The entry is looked up anew each time, because it may have
    // been erased since the connection was made.
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [hWnd, nBar, s](int action) {
        auto it = AllBars().find(hWnd);
        if (it == AllBars().end()) return;
        Bar& bar = it->second.bar[nBar];
        int code = -1;
        switch (action) {
            // The vertical names serve both bars: SB_LINEDOWN equals SB_LINERIGHT, SB_PAGEUP
            // equals SB_PAGELEFT, SB_TOP equals SB_LEFT.
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                code = SB_THUMBTRACK;
                break;
            default:
                return;
        }
        // Read before the slider is put back, or the dragged position would be lost. With nPos 20
        // and a drag to 35, the slider returns to 20 and the window gets SB_THUMBTRACK with 35.
        const int wanted = s->sliderPosition();
        // The bar stays where the window leaves it.
        s->setSliderPosition(bar.nPos);
        bar.nTrackPos = code == SB_THUMBTRACK ? wanted : bar.nPos;
        // Send stays last: the window's handler may change or erase the entry that bar refers to.
        Send(hWnd, nBar, code, code == SB_THUMBTRACK ? wanted : bar.nPos);
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, s, [hWnd, nBar, s] {
        auto it = AllBars().find(hWnd);
        if (it == AllBars().end()) return;
        Bar& bar = it->second.bar[nBar];
        bar.nTrackPos = s->sliderPosition();
        Send(hWnd, nBar, SB_THUMBPOSITION, bar.nTrackPos);
    });
    // SB_ENDSCROLL after Qt has handled the release (a thumb drag ends there first).
    class After : public QObject {
    public:
        After(HWND h, int n, QObject* p) : QObject(p), m_h(h), m_n(n) {}
        bool event(QEvent* e) override
        {
            // Only the posted User event means the end of scrolling; Qt's own events for this
            // object go to the base class.
            if (e->type() != QEvent::User) return QObject::event(e);
            Send(m_h, m_n, SB_ENDSCROLL, 0);
            return true;
        }
        HWND m_h;
        int m_n;
    };
    // Both helpers are children of the scroll bar and die with it, and Qt discards events still
    // posted to a deleted object.
    auto* after = new After(hWnd, nBar, s);
    class Poster : public QObject {
    public:
        Poster(QObject* target, QObject* p) : QObject(p), m_target(target) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            // A filter sees the release before the bar does. Posting delays SB_ENDSCROLL until the
            // event loop runs again, so a drag ends with SB_THUMBPOSITION and then SB_ENDSCROLL.
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                QCoreApplication::postEvent(m_target, new QEvent(QEvent::User));
            return false;
        }
        QObject* m_target;
    };
    s->installEventFilter(new Poster(after, s));
    return s;
}

// A bar that comes or goes leaves the widget's size alone, so no Qt resize event would tell the
// window to lay itself out again; WM_SIZE is sent by hand.
void NoteClientChange(HWND hWnd)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd) return;
    CRect rc;
    wnd->GetClientRect(&rc);
    wnd->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
}

void Show(HWND hWnd, Bars& bars, int nBar, bool show)
{
    Bar& b = bars.bar[nBar];
    if (b.shown == show) return;
    if (show) Widget(hWnd, bars, nBar);
    // Set before WM_SIZE goes out. A WM_SIZE handler often calls SetScrollInfo, which comes back
    // here, finds the state already as asked and returns, ending the recursion.
    b.shown = show;
    Layout(CWnd::FromHandle(hWnd), bars);
    NoteClientChange(hWnd);
}

}  // namespace

namespace KyWin {

// The strips that the shown bars take from the right and bottom edges; both are 0 for a null
// window or one without bars.
void ScrollBarInsets(const CWnd* wnd, int& right, int& bottom)
{
    right = bottom = 0;
    if (!wnd) return;
    auto it = AllBars().find(wnd->m_hWnd);
    if (it == AllBars().end()) return;
    const int e = Extent();
    if (it->second.bar[SB_VERT].shown) right = e;
    if (it->second.bar[SB_HORZ].shown) bottom = e;
}

// Returns -1 for an index it does not handle.
int ScrollMetric(int nIndex)
{
    switch (nIndex) {
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return Extent();
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        default:
            return -1;
    }
}

// The return value says whether the action is handled here, and result carries the API's own BOOL.
// A null pvParam is therefore handled but failed: true with result FALSE.
bool SystemParameter(UINT uiAction, UINT, void* pvParam, BOOL& result)
{
    switch (uiAction) {
        case SPI_GETWHEELSCROLLLINES: {
            result = FALSE;
            if (!pvParam) return true;
            int lines = 3;
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                lines = QGuiApplication::styleHints()->wheelScrollLines();
            *static_cast<UINT*>(pvParam) = static_cast<UINT>(lines);
            result = TRUE;
            return true;
        }
        case SPI_GETNONCLIENTMETRICS: {
            result = FALSE;
            auto* m = static_cast<NONCLIENTMETRICSW*>(pvParam);
            // The caller must fill in cbSize first; any other size counts as a failed call and
            // leaves the struct untouched.
            if (!m || m->cbSize != sizeof(NONCLIENTMETRICSW)) return true;
            const UINT size = m->cbSize;
            *m = NONCLIENTMETRICSW{};
            m->cbSize = size;
            m->iBorderWidth = 1;
            m->iScrollWidth = m->iScrollHeight = Extent();
            m->iCaptionWidth = m->iCaptionHeight = 22;
            m->iSmCaptionWidth = m->iSmCaptionHeight = 17;
            m->iMenuWidth = m->iMenuHeight = 19;
            // The application's font, as a font of pixel height (negative: character height).
            QFont font =
                qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
            LOGFONTW lf{};
            const QFontInfo info(font);
            // A font 13 pixels high gives -13. The minimum of 1 keeps the height from being 0,
            // which would ask for a default size.
            lf.lfHeight = -std::max(1, info.pixelSize());
            lf.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = font.italic() ? 1 : 0;
            lf.lfCharSet = DEFAULT_CHARSET;
            const std::wstring face = info.family().toStdWString();
            // Copies at most LF_FACESIZE - 1 characters; lf was zeroed, so a cut name still ends
            // in a null.
            wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            m->lfCaptionFont = m->lfSmCaptionFont = m->lfMenuFont = m->lfStatusFont = m->lfMessageFont = lf;
            result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace KyWin

// Takes over the masked fields in the order range, page, position, since each is limited by the
// one before, then shows or hides the bar and updates its widget. Returns the position after
// clamping, which may differ from the one asked for.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL)
{
    if (!lpsi || (nBar != SB_HORZ && nBar != SB_VERT)) return 0;
    Bars* bars = BarsOf(hWnd, true);
    if (!bars) return 0;
    Bar& b = bars->bar[nBar];
    if (lpsi->fMask & SIF_RANGE) {
        b.nMin = lpsi->nMin;
        // A reversed range collapses to the single position nMin.
        b.nMax = std::max(lpsi->nMin, lpsi->nMax);
    }
    if (lpsi->fMask & SIF_PAGE) b.nPage = std::min<UINT>(lpsi->nPage, static_cast<UINT>(b.nMax - b.nMin + 1));
    if (lpsi->fMask & SIF_POS) b.nPos = lpsi->nPos;
    // Runs whatever the mask holds, so a new range or page also pulls the position in: position 95
    // becomes 90 once range 0..99 gets page 10.
    b.nPos = std::clamp(b.nPos, b.nMin, MaxPos(b));
    if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
        // A page that covers the whole range leaves nothing to scroll: for 0..9, page 10 fails the
        // test and page 9 passes.
        const bool scrolls = b.nMax > b.nMin && static_cast<int>(b.nPage) <= b.nMax - b.nMin;
        if (scrolls) {
            // A range to scroll shows the bar, as Win32's window bars do.
            b.enabled = true;
            Show(hWnd, *bars, nBar, true);
        } else if (lpsi->fMask & SIF_DISABLENOSCROLL) {
            // The bar keeps its present visibility and is only greyed.
            b.enabled = false;
        } else {
            // A bar with nothing to scroll goes, as Win32's window bars do.
            b.enabled = true;
            Show(hWnd, *bars, nBar, false);
        }
    }
    ApplyToWidget(b);
    return b.nPos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi)
{
    if (!lpsi || (nBar != SB_HORZ && nBar != SB_VERT)) return FALSE;
    Bars* bars = BarsOf(hWnd, false);
    CWnd* wnd = CWnd::FromHandle(hWnd);
    const DWORD style = wnd ? wnd->GetStyle() : 0;
    // A window with the scroll style but no entry yet still succeeds and reads the defaults of
    // Bar, range 0..0 at position 0.
    if (!bars && !(style & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return FALSE;
    const Bar b = bars ? bars->bar[nBar] : Bar{};
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = b.nMin;
        lpsi->nMax = b.nMax;
    }
    if (lpsi->fMask & SIF_PAGE) lpsi->nPage = b.nPage;
    if (lpsi->fMask & SIF_POS) lpsi->nPos = b.nPos;
    if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = b.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // Read before the change, because the API returns the previous position.
    const int old = GetScrollPos(hWnd, nBar);
    si.nPos = nPos;
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

// Without a bar the result is 0, which can't be told from a real position 0.
int GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

// Each bar that changes sends its own WM_SIZE, so SB_BOTH can send two. The choice lasts until a
// SetScrollInfo with a range or page decides again.
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    Bars* bars = BarsOf(hWnd, true);
    if (!bars) return FALSE;
    if (wBar == SB_HORZ || wBar == SB_BOTH) Show(hWnd, *bars, SB_HORZ, bShow != FALSE);
    if (wBar == SB_VERT || wBar == SB_BOTH) Show(hWnd, *bars, SB_VERT, bShow != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
    Bars* bars = BarsOf(hWnd, true);
    if (!bars) return FALSE;
    for (int n : {SB_HORZ, SB_VERT}) {
        if (wSBflags != static_cast<UINT>(n) && wSBflags != SB_BOTH) continue;
        // Only ESB_DISABLE_BOTH greys the bar; a flag for a single arrow leaves all of it enabled.
        bars->bar[n].enabled = wArrows != ESB_DISABLE_BOTH;
        ApplyToWidget(bars->bar[n]);
    }
    return TRUE;
}

// The cursor is not confined; the FALSE tells the caller so.
BOOL ClipCursor(const RECT*)
{
    return FALSE;
}

QScrollBar* KyScrollBarWidget(HWND hWnd, int nBar)
{
    Bars* bars = BarsOf(hWnd, false);
    if (!bars || (nBar != SB_HORZ && nBar != SB_VERT)) return nullptr;
    return bars->bar[nBar].widget;
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    if (!m_hWnd || !lpScrollInfo) return FALSE;
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    if (!lpScrollInfo) return FALSE;
    // The caller's own fMask is overwritten by nMask.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollPos(int nBar) const
{
    return ::GetScrollPos(m_hWnd, nBar);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}

// The same limit as MaxPos, worked out from the public data: 90 for range 0..99 with page 10, and
// 0 without a bar.
int CWnd::GetScrollLimit(int nBar)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, nBar, &si)) return 0;
    return std::max(si.nMin, si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0));
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow);
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    // A window bar: enabling shows it, disabling hides it (MFC's rule for bars without a splitter's).
    ::ShowScrollBar(m_hWnd, nBar, bEnable);
}

// True for a DC of a window that is not painting at the moment; false when the DC belongs to no
// known window.
BOOL KyDrawsUnseen(HDC hDC)
{
    const HWND hWnd = WindowFromDC(hDC);
    CWnd* wnd = hWnd ? CWnd::FromHandle(hWnd) : nullptr;
    return wnd && !wnd->KyIsPainting();
}

namespace {
// An entry outlives its band, whose pointer turns null when the window's widget is deleted, so
// users check both.
std::unordered_map<HWND, QPointer<QWidget>>& Bands()
{
    static auto* map = new std::unordered_map<HWND, QPointer<QWidget>>;
    return *map;
}
}  // namespace

// Shows a black band over the window at lpRect. Null hides it but keeps the widget for the next
// call.
void KySetSizingBand(HWND hWnd, const RECT* lpRect)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd || !wnd->KyWidget()) return;
    QPointer<QWidget>& band = Bands()[hWnd];
    if (!lpRect) {
        if (band) band->hide();
        return;
    }
    if (!band) {
        band = new QWidget(wnd->KyWidget());
        // The mouse goes through the band to the window below, so a drag in progress isn't
        // interrupted.
        band->setAttribute(Qt::WA_TransparentForMouseEvents);
        band->setAutoFillBackground(true);
        QPalette palette = band->palette();
        palette.setColor(QPalette::Window, Qt::black);
        band->setPalette(palette);
    }
    band->setGeometry(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    band->show();
    band->raise();
}

BOOL KyGetSizingBand(HWND hWnd, LPRECT lpRect)
{
    auto it = Bands().find(hWnd);
    if (it == Bands().end() || !it->second || !it->second->isVisible()) return FALSE;
    if (lpRect) {
        // QRect's right() and bottom() name the last pixel inside, RECT's the first one outside. A
        // band at left 10 with width 4 has right() 13, reported as 14.
        const QRect g = it->second->geometry();
        *lpRect = RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    }
    return TRUE;
}

// Qt sends input method events only to widgets with this attribute.
void KyEnableImeChar(HWND hWnd)
{
    if (CWnd* wnd = CWnd::FromHandle(hWnd); wnd && wnd->KyWidget())
        wnd->KyWidget()->setAttribute(Qt::WA_InputMethodEnabled);
}

// Only text is offered, and both text formats get the same answer, since Qt converts between them.
BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT && format != CF_UNICODETEXT) return FALSE;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return FALSE;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

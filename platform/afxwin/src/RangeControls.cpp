/*
 * Implements the trackbar, up-down and progress bar controls over Qt widgets. Each class builds
 * its widget in KyCreateWidget and answers Win32 control messages in KyControlMessage, passing
 * unknown ones to KyControl. User input on sliders and spin buttons reaches the parent as
 * WM_HSCROLL or WM_VSCROLL. Slider and spin messages call the public members, while the progress
 * bar's range and position members go the other way and send messages whose handlers call the Ky
 * helpers. Slider and progress bar keep range and position in the widget; the spin button keeps
 * its own and, with UDS_SETBUDDYINT, reads the position from its buddy's text.
 */
#include <QBoxLayout>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "afxwin/Controls.h"

IMPLEMENT_DYNAMIC(CSliderCtrl, KyControl)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, KyControl)
IMPLEMENT_DYNAMIC(CProgressCtrl, KyControl)

namespace {
QSlider* SliderOf(QWidget* w)
{
    // Null for a null widget as well as for another type, so without a slider the getters below
    // return 0 and the setters do nothing.
    return qobject_cast<QSlider*>(w);
}
QProgressBar* BarOf(QWidget* w)
{
    return qobject_cast<QProgressBar*>(w);
}
QColor ColorOf(COLORREF c)
{
    // COLORREF holds red in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
}  // namespace

// Sliders.

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CSliderCtrl::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* slider = new QSlider((cs.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setRange(0, 100);  // Windows' default range
    slider->setPageStep(20);
    slider->setSingleStep(1);
    if (!(cs.style & TBS_NOTICKS)) {
        // TBS_BOTH is tested first, so it wins when TBS_TOP is set as well.
        slider->setTickPosition((cs.style & TBS_BOTH)  ? QSlider::TicksBothSides
                                : (cs.style & TBS_TOP) ? QSlider::TicksAbove
                                                       : QSlider::TicksBelow);
        slider->setTickInterval(1);
    }
    return slider;
}

void CSliderCtrl::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    QSlider* slider = SliderOf(widget);
    // Adding to the value counts as down and subtracting as up, so a single step from 10 to 11
    // sends TB_LINEDOWN.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, widget, [this](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                KyScroll(TB_LINEDOWN);
                break;
            case QAbstractSlider::SliderSingleStepSub:
                KyScroll(TB_LINEUP);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                KyScroll(TB_PAGEDOWN);
                break;
            case QAbstractSlider::SliderPageStepSub:
                KyScroll(TB_PAGEUP);
                break;
            case QAbstractSlider::SliderToMinimum:
                KyScroll(TB_TOP);
                break;
            case QAbstractSlider::SliderToMaximum:
                KyScroll(TB_BOTTOM);
                break;
            case QAbstractSlider::SliderMove:
                KyScroll(TB_THUMBTRACK);
                // A drag leaves here without TB_ENDTRACK; the sliderReleased handler below sends
                // it when the thumb is let go.
                return;
            default:
                return;
        }
        // A step made while the thumb is not held is complete at once, so it ends the tracking
        // itself.
        if (!SliderOf(m_pWidget)->isSliderDown()) KyScroll(TB_ENDTRACK);
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, widget, [this] {
        KyScroll(TB_THUMBPOSITION);
        KyScroll(TB_ENDTRACK);
    });
}

void CSliderCtrl::KyScroll(UINT code)
{
    // m_bKyInternal covers changes made through SetRange and SetPos, which must not come back to
    // the parent as scrolling by the user.
    if (m_bKyInternal || !m_hWnd) return;
    CWnd* parent = GetParent();
    if (!parent) return;
    const bool vertical = (m_dwStyle & TBS_VERT) != 0;
    // Only the two thumb codes carry a position; for the others the parent has to ask the control.
    // The message has 16 bits for it, so 70000 arrives as 4464, while TBM_GETPOS gives the full
    // value.
    const int pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? GetPos() : 0;
    parent->SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                        reinterpret_cast<LPARAM>(m_hWnd));
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    if (QSlider* s = SliderOf(m_pWidget)) {
        KyInternalChange guard(m_bKyInternal);
        // An inverted range collapses onto its minimum: 10 to 5 becomes 10 to 10.
        s->setRange(nMin, std::max(nMin, nMax));
    }
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    // The maximum stays unless the new minimum passes it: on 0 to 100, a minimum of 150 gives 150
    // to 150.
    SetRange(nMin, GetRangeMax(), bRedraw);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    // A maximum below the minimum is raised to it: on 20 to 100, a maximum of 5 gives 20 to 20.
    SetRange(GetRangeMin(), nMax, bRedraw);
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const
{
    return SliderOf(m_pWidget) ? SliderOf(m_pWidget)->minimum() : 0;
}
int CSliderCtrl::GetRangeMax() const
{
    return SliderOf(m_pWidget) ? SliderOf(m_pWidget)->maximum() : 0;
}
// While the thumb moves, the position is the thumb's (Qt sets the value afterwards).
int CSliderCtrl::GetPos() const
{
    return SliderOf(m_pWidget) ? SliderOf(m_pWidget)->sliderPosition() : 0;
}
void CSliderCtrl::SetPos(int nPos)
{
    if (QSlider* s = SliderOf(m_pWidget)) {
        KyInternalChange guard(m_bKyInternal);
        s->setValue(nPos);  // clamped to the range, as Windows does
        // The thumb takes the clamped value and not nPos: on 0 to 100, a request for 130 puts both
        // value and thumb at 100.
        s->setSliderPosition(s->value());
    }
}
void CSliderCtrl::SetTicFreq(int nFreq)
{
    // Qt takes an interval of 0 as leave to choose the spacing itself, so 1 is the smallest passed
    // on.
    if (QSlider* s = SliderOf(m_pWidget)) s->setTickInterval(std::max(1, nFreq));
}
int CSliderCtrl::SetPageSize(int nSize)
{
    QSlider* s = SliderOf(m_pWidget);
    if (!s) return 0;
    // Read before the new step replaces it, because the caller gets the old one back.
    const int previous = s->pageStep();
    s->setPageStep(nSize);
    return previous;
}
int CSliderCtrl::GetPageSize() const
{
    return SliderOf(m_pWidget) ? SliderOf(m_pWidget)->pageStep() : 0;
}
int CSliderCtrl::SetLineSize(int nSize)
{
    QSlider* s = SliderOf(m_pWidget);
    if (!s) return 0;
    const int previous = s->singleStep();
    s->setSingleStep(nSize);
    return previous;
}
int CSliderCtrl::GetLineSize() const
{
    return SliderOf(m_pWidget) ? SliderOf(m_pWidget)->singleStep() : 0;
}

BOOL CSliderCtrl::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // TRUE tells the caller that the message was handled and result is its answer; messages that
    // have no answer leave this 0.
    result = 0;
    switch (message) {
        case TBM_GETPOS:
            result = GetPos();
            return TRUE;
        case TBM_SETPOS:
            SetPos(static_cast<int>(lParam));
            return TRUE;
        case TBM_GETRANGEMIN:
            result = GetRangeMin();
            return TRUE;
        case TBM_GETRANGEMAX:
            result = GetRangeMax();
            return TRUE;
        case TBM_SETRANGE:
            // Both ends share lParam, the minimum in the low word. The cast through short keeps
            // the sign: 0x0064FFF6 means -10 to 100.
            SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return TRUE;
        case TBM_SETRANGEMIN:
            SetRangeMin(static_cast<int>(lParam));
            return TRUE;
        case TBM_SETRANGEMAX:
            SetRangeMax(static_cast<int>(lParam));
            return TRUE;
        case TBM_SETTICFREQ:
            SetTicFreq(static_cast<int>(wParam));
            return TRUE;
        case TBM_SETPAGESIZE:
            result = SetPageSize(static_cast<int>(lParam));
            return TRUE;
        case TBM_GETPAGESIZE:
            result = GetPageSize();
            return TRUE;
        case TBM_SETLINESIZE:
            result = SetLineSize(static_cast<int>(lParam));
            return TRUE;
        case TBM_GETLINESIZE:
            result = GetLineSize();
            return TRUE;
        default:
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}

// Spin buttons.

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CSpinButtonCtrl::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    const bool horizontal = (cs.style & UDS_HORZ) != 0;
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(widget);
    auto* down = new QToolButton(widget);
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    // A held button with auto-repeat emits clicked again and again, so KyStep runs once for each
    // repeat.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    // KyAttachWidget finds the buttons by these names, so both places have to change together.
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    // The layout fills left to right or top to bottom, so the order of adding puts the up button
    // at the right or at the top.
    if (horizontal) {
        layout->addWidget(down);
        layout->addWidget(up);
    } else {
        layout->addWidget(up);
        layout->addWidget(down);
    }
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return widget;
}

void CSpinButtonCtrl::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    auto* up = widget->findChild<QToolButton*>(QStringLiteral("up"));
    auto* down = widget->findChild<QToolButton*>(QStringLiteral("down"));
    // The widget is the context of both connections, so they end when it is destroyed.
    QObject::connect(up, &QToolButton::clicked, widget, [this] { KyStep(+1); });
    QObject::connect(down, &QToolButton::clicked, widget, [this] { KyStep(-1); });
    // The window made just before is the buddy (auto buddy).
    if ((m_dwStyle & UDS_AUTOBUDDY) && GetParent()) {
        const std::vector<CWnd*> siblings = GetParent()->KyChildren();
        auto it = std::find(siblings.begin(), siblings.end(), this);
        // The first child has no window before it, and m_hBuddy then stays as it was.
        if (it != siblings.end() && it != siblings.begin()) m_hBuddy = (*(it - 1))->m_hWnd;
    }
}

void CSpinButtonCtrl::KyStep(int nDirection)
{
    if (!m_hWnd) return;
    // Up moves toward the upper end of the range, whichever way round the range is.
    const int toward = m_nUpper >= m_nLower ? nDirection : -nDirection;
    // With lower 100 and upper 0, the up button's +1 has become -1, so 5 goes to 4; the limits are
    // still sorted as 0 and 100.
    const int low = std::min(m_nLower, m_nUpper), high = std::max(m_nLower, m_nUpper);
    int current = GetPos32();
    int next = current + toward;
    // Past an end, UDS_WRAP goes on at the other end, and without it the step stops: on 0 to 10,
    // up from 10 gives 0 or stays at 10.
    if (next > high) next = (m_dwStyle & UDS_WRAP) ? low : high;
    if (next < low) next = (m_dwStyle & UDS_WRAP) ? high : low;
    NMUPDOWN nm{};
    nm.iPos = current;
    nm.iDelta = toward;
    // The parent's handlers may destroy this window, so the handle is copied and tested with
    // IsWindow before the members are used again.
    const HWND self = m_hWnd;
    if (KyNotifyParent(this, &nm.hdr, UDN_DELTAPOS) != 0 || !IsWindow(self)) return;  // non-zero refuses the change
    // At an end of the range the parent has still been asked through UDN_DELTAPOS, but with no
    // change no scroll message follows.
    if (next == current) return;
    // Stored and shown before the scroll message, so the parent's handler finds the new position
    // both here and in the buddy.
    m_nPos = next;
    KyShowInBuddy();
    if (CWnd* parent = GetParent())
        parent->SendMessage((m_dwStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                            MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_nPos)), reinterpret_cast<LPARAM>(self));
    // The first message may have closed the window, and m_nPos must not be read after that.
    if (IsWindow(self))
        if (CWnd* parent = GetParent())
            parent->SendMessage((m_dwStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                                MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(m_nPos)), reinterpret_cast<LPARAM>(self));
}

void CSpinButtonCtrl::KyShowInBuddy()
{
    if (!(m_dwStyle & UDS_SETBUDDYINT)) return;
    if (CWnd* buddy = GetBuddy()) {
        // In base 16 a position of 255 is written as 0xFF, a form that GetPos32 can read back;
        // otherwise it is written as 255.
        CString text;
        if (m_nBase == 16)
            text.Format(L"0x%X", m_nPos);
        else
            text.Format(L"%d", m_nPos);
        buddy->SetWindowText(text);
    }
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    // The ends are kept as given, since a lower end above the upper one reverses the buttons in
    // KyStep. Only the clamp needs them sorted: 100 and 0 still limit the position to 0 to 100.
    m_nLower = nLower;
    m_nUpper = nUpper;
    const int low = std::min(nLower, nUpper), high = std::max(nLower, nUpper);
    m_nPos = std::clamp(m_nPos, low, high);
}

int CSpinButtonCtrl::SetPos32(int nPos)
{
    // Taken through GetPos32 before the change, so a valid number typed into an integer buddy
    // counts as the previous position.
    const int previous = GetPos32();
    const int low = std::min(m_nLower, m_nUpper), high = std::max(m_nLower, m_nUpper);
    // Clamped before it is shown: on 0 to 10, a request for 25 is stored and displayed as 10.
    m_nPos = std::clamp(nPos, low, high);
    KyShowInBuddy();
    return previous;
}

int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const
{
    // With an integer buddy the position is read back from its text, as the control does.
    if (lpbError) *lpbError = FALSE;
    if ((m_dwStyle & UDS_SETBUDDYINT) && GetBuddy()) {
        CString text;
        GetBuddy()->GetWindowText(text);
        text.Trim();
        wchar_t* end = nullptr;
        // Base 0 lets wcstol accept the 0x prefix, so 0x1F gives 31. It also reads plain digits as
        // decimal and a leading 0 as octal, so 010 gives 8.
        const long v = std::wcstol(text.GetString(), &end, m_nBase == 16 ? 0 : 10);
        // The whole text has to be a number: 12a stops at the letter and fails, and so does an
        // empty text.
        if (!text.IsEmpty() && end && *end == 0) {
            // A number outside the range is an error and is not clamped: on 0 to 10, a text of 50
            // gives the stored position. The test comes before the cast to int.
            const int low = std::min(m_nLower, m_nUpper), high = std::max(m_nLower, m_nUpper);
            if (v >= low && v <= high) return static_cast<int>(v);
        }
        if (lpbError) *lpbError = TRUE;
    }
    // This is the position when there is no integer buddy, and the last stored one when the
    // buddy's text is unusable; lpbError tells the two cases apart.
    return m_nPos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* previous = GetBuddy();
    // Only the handle changes here; the new buddy's text stays as it is until the next
    // KyShowInBuddy.
    m_hBuddy = KyHwnd(pWndBuddy);
    return previous;
}

int CSpinButtonCtrl::SetBase(int nBase)
{
    // Any other base is refused with 0 and changes nothing.
    if (nBase != 10 && nBase != 16) return 0;
    const int previous = m_nBase;
    m_nBase = nBase;
    return previous;
}

BOOL CSpinButtonCtrl::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
        case UDM_SETRANGE:
            // The words are the other way round from TBM_SETRANGE: the upper end is the low word,
            // so 0x00000064 means lower 0 and upper 100.
            SetRange32(static_cast<short>(HIWORD(lParam)), static_cast<short>(LOWORD(lParam)));
            return TRUE;
        case UDM_GETRANGE:
            result = static_cast<LRESULT>(GetRange());
            return TRUE;
        case UDM_SETRANGE32:
            SetRange32(static_cast<int>(wParam), static_cast<int>(lParam));
            return TRUE;
        case UDM_GETRANGE32:
            // Either pointer may be null, and that end is then left out.
            if (wParam) *reinterpret_cast<int*>(wParam) = m_nLower;
            if (lParam) *reinterpret_cast<int*>(lParam) = m_nUpper;
            return TRUE;
        case UDM_SETPOS:
            result = SetPos32(static_cast<short>(LOWORD(lParam)));
            return TRUE;
        case UDM_SETPOS32:
            result = SetPos32(static_cast<int>(lParam));
            return TRUE;
        case UDM_GETPOS: {
            BOOL error = FALSE;
            const int pos = GetPos32(&error);
            // The high word is 1 when the buddy's text gave no valid position. The low word has
            // room for 16 bits only; UDM_GETPOS32 returns the whole number.
            result = MAKELONG(static_cast<WORD>(pos), error ? 1 : 0);
            return TRUE;
        }
        case UDM_GETPOS32:
            result = GetPos32(reinterpret_cast<LPBOOL>(lParam));
            return TRUE;
        case UDM_SETBUDDY:
            result = reinterpret_cast<LRESULT>(KyHwnd(SetBuddy(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)))));
            return TRUE;
        case UDM_GETBUDDY:
            result = reinterpret_cast<LRESULT>(m_hBuddy);
            return TRUE;
        default:
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}

// Progress bars.

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setOrientation((cs.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    // A range of 0 to 0 puts QProgressBar into its busy animation. It has to come after the
    // default range, which would end that state.
    if (cs.style & PBS_MARQUEE) bar->setRange(0, 0);
    return bar;
}

// As in MFC the members send the control's messages, so that a subclass's handlers see them.
void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    // A negative lower end survives the trip through WPARAM, because the handler casts it back to
    // int.
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    // Zeroed first, so that a subclass's handler that does not fill it gives 0 to 0. The result of
    // the message is not needed, as both ends come back in the structure.
    PBRANGE range{0, 0};
    const_cast<CProgressCtrl*>(this)->SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

int CProgressCtrl::GetPos() const
{
    return static_cast<int>(const_cast<CProgressCtrl*>(this)->SendMessage(PBM_GETPOS));
}
int CProgressCtrl::SetPos(int nPos)
{
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos)));
}
int CProgressCtrl::OffsetPos(int nPos)
{
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos)));
}
int CProgressCtrl::SetStep(int nStep)
{
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep)));
}
int CProgressCtrl::StepIt()
{
    return static_cast<int>(SendMessage(PBM_STEPIT));
}
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar)
{
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(clrBar)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew)
{
    return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(clrNew)));
}

void CProgressCtrl::KySetRange(int nLower, int nUpper)
{
    // A maximum below the minimum is raised to it: 50 to 20 becomes 50 to 50.
    if (QProgressBar* bar = BarOf(m_pWidget)) bar->setRange(nLower, std::max(nLower, nUpper));
}

void CProgressCtrl::KyGetRange(int& nLower, int& nUpper) const
{
    QProgressBar* bar = BarOf(m_pWidget);
    nLower = bar ? bar->minimum() : 0;
    nUpper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::KyGetPos() const
{
    QProgressBar* bar = BarOf(m_pWidget);
    // A reset QProgressBar holds its minimum less one. When 0 to 100 shrinks to 0 to 50 with the
    // bar at 80, Qt resets the value to -1, and this returns 0.
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

int CProgressCtrl::KySetPos(int nPos)
{
    QProgressBar* bar = BarOf(m_pWidget);
    if (!bar) return 0;
    const int previous = KyGetPos();
    // Qt ignores a value outside the range, so it is clamped first: on 0 to 100, a request for 130
    // fills the bar.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return previous;
}

int CProgressCtrl::KyStepIt()
{
    // Stepping past the end starts again from the beginning, as the control does.
    QProgressBar* bar = BarOf(m_pWidget);
    if (!bar) return 0;
    const int previous = KyGetPos();
    int next = previous + m_nStep;
    // The overshoot is carried over: on 0 to 100 with step 10, 95 becomes 105 and then 5. With
    // step -10, 3 becomes -7 and then 93. Landing exactly on an end does not wrap.
    if (next > bar->maximum()) next = bar->minimum() + (next - bar->maximum());
    if (next < bar->minimum()) next = bar->maximum() - (bar->minimum() - next);
    // A step longer than the range can still be outside after wrapping: on 0 to 10, 5 plus 30
    // wraps to 25 and is held at 10.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return previous;
}

namespace {
// A colour of the bar (CLR_DEFAULT: the style's); the previous one.
COLORREF SetBarPaletteColor(QWidget* bar, COLORREF& member, COLORREF clr, QPalette::ColorRole role)
{
    const COLORREF previous = member;
    // Remembered even without a widget, so the next call can return it as the previous colour.
    member = clr;
    if (bar) {
        QPalette p = bar->palette();
        // CLR_DEFAULT stands for no colour of its own, so it is replaced by the style's palette
        // and never split into red, green and blue.
        p.setColor(role, clr == CLR_DEFAULT ? bar->style()->standardPalette().color(role) : ColorOf(clr));
        bar->setPalette(p);
    }
    return previous;
}
}  // namespace

BOOL CProgressCtrl::SetMarquee(BOOL fMarqueeMode, int)
{
    // Marquee mode is the range 0 to 0, and the range before it is not kept: 0 to 40 switched on
    // and off again ends as 0 to 100. Switching off a bar whose maximum is not 0 leaves its range
    // alone.
    if (QProgressBar* bar = BarOf(m_pWidget)) {
        if (fMarqueeMode)
            bar->setRange(0, 0);
        else if (bar->maximum() == 0)
            bar->setRange(0, 100);
    }
    return TRUE;
}

BOOL CProgressCtrl::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
        case PBM_SETRANGE: {
            int lo = 0, hi = 0;
            // The old range has to be read before KySetRange replaces it; it is returned with the
            // minimum in the low word.
            KyGetRange(lo, hi);
            result = MAKELONG(lo, hi);
            KySetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return TRUE;
        }
        case PBM_SETRANGE32:
            KySetRange(static_cast<int>(wParam), static_cast<int>(lParam));
            return TRUE;
        case PBM_GETRANGE: {
            int lo = 0, hi = 0;
            KyGetRange(lo, hi);
            // The structure is optional, since the result alone gives one end: the lower for a
            // non-zero wParam, else the upper.
            if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{lo, hi};
            result = wParam ? lo : hi;
            return TRUE;
        }
        case PBM_SETPOS:
            result = KySetPos(static_cast<int>(wParam));
            return TRUE;
        case PBM_GETPOS:
            result = KyGetPos();
            return TRUE;
        case PBM_DELTAPOS:
            // This stops at the ends where PBM_STEPIT wraps: on 0 to 100, 95 plus 10 gives 100
            // here and 5 there.
            result = KySetPos(KyGetPos() + static_cast<int>(wParam));
            return TRUE;
        case PBM_SETSTEP:
            // The old step is the answer, so it is taken before the member is overwritten.
            result = m_nStep;
            m_nStep = static_cast<int>(wParam);
            return TRUE;
        case PBM_STEPIT:
            result = KyStepIt();
            return TRUE;
        case PBM_SETBARCOLOR:
            result = static_cast<LRESULT>(
                SetBarPaletteColor(m_pWidget, m_clrBar, static_cast<COLORREF>(lParam), QPalette::Highlight));
            return TRUE;
        case PBM_SETBKCOLOR:
            result = static_cast<LRESULT>(
                SetBarPaletteColor(m_pWidget, m_clrBk, static_cast<COLORREF>(lParam), QPalette::Base));
            return TRUE;
        default:
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}

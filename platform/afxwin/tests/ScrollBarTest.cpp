// Window scroll bars on Qt scroll bars, the scroll-bar metrics and system settings, the system-change, input-method
// and dialog-code messages, the resource exception, drawing outside painting and the sizing band.
#include <QApplication>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyleHints>

#include "TestApp.h"

namespace {

// Records the messages of the window's scroll bars and the system messages, and moves its bars as told.
class CScrolled : public CWnd {
public:
    struct Scroll {
        UINT msg;
        UINT code;
        // nTrackPos as it was when the message arrived.
        int track;
    };
    std::vector<Scroll> scrolls;
    std::vector<CSize> sizes;
    int sysColor = 0, setting = 0;
    std::vector<UINT> imeChars;
    // When false the window only records and never sets a position, which shows what the bar does
    // if left alone.
    bool follow = true;
    // The answer given to WM_GETDLGCODE; 0 claims no keys.
    UINT dlgCode = 0;
    std::vector<UINT> keys;

    BOOL CreateScrolled(CWnd* parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        return CreateEx(0, nullptr, L"scrolled", style | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 200, 150), parent, 77);
    }

protected:
    void Handle(UINT msg, UINT code)
    {
        const int bar = msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        // Positions are fetched here rather than taken from the message's own position argument,
        // so the full 32-bit values are seen.
        GetScrollInfo(bar, &si, SIF_ALL);
        scrolls.push_back({msg, code, si.nTrackPos});
        // Recording comes before this test, so messages are noted even when the window does not
        // follow them.
        if (!follow) return;
        int pos = si.nPos;
        switch (code) {
            case SB_LINEDOWN:
                pos += 1;
                break;
            case SB_LINEUP:
                pos -= 1;
                break;
            case SB_PAGEDOWN:
                // nPage is unsigned; the cast keeps the arithmetic signed, which matters when a
                // page is subtracted near the start of the range.
                pos += static_cast<int>(si.nPage);
                break;
            case SB_PAGEUP:
                pos -= static_cast<int>(si.nPage);
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                pos = si.nTrackPos;
                break;
            case SB_TOP:
                pos = si.nMin;
                break;
            case SB_BOTTOM:
                // nMax lies beyond the last reachable position, and SetScrollPos clamps it: with a
                // range up to 50000 and a page of 100 the bar ends at 49901.
                pos = si.nMax;
                break;
            // Codes such as SB_ENDSCROLL are recorded but move nothing.
            default:
                return;
        }
        SetScrollPos(bar, pos);
    }
    afx_msg void OnHScroll(UINT code, UINT, CScrollBar*) { Handle(WM_HSCROLL, code); }
    afx_msg void OnVScroll(UINT code, UINT, CScrollBar*) { Handle(WM_VSCROLL, code); }
    afx_msg void OnSize(UINT, int cx, int cy) { sizes.emplace_back(cx, cy); }
    afx_msg void OnSysColorChange() { ++sysColor; }
    afx_msg void OnSettingChange(UINT, LPCTSTR) { ++setting; }
    afx_msg LRESULT OnImeChar(WPARAM c, LPARAM)
    {
        imeChars.push_back(static_cast<UINT>(c));
        return 0;
    }
    afx_msg UINT OnGetDlgCode() { return dlgCode; }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { keys.push_back(nChar); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrolled, CWnd)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_IME_CHAR, &CScrolled::OnImeChar)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class ScrollBars : public WindowTest {
protected:
    void TearDown() override
    {
        // Not all tests create this window; the dialog test uses a child of its own. Where it
        // exists, it goes before the base class tears down.
        if (wnd.m_hWnd) wnd.DestroyWindow();
        WindowTest::TearDown();
    }
    CScrolled wnd;
};

TEST_F(ScrollBars, InfoIsKeptAndClampedIn32Bits)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    // The fields are size, mask, minimum, maximum, page, position and track position, so this asks
    // for position 500000 in a range of 0 to 99999.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99999, 1000, 500000, 0};
    wnd.SetScrollInfo(SB_VERT, &si);
    // The last position still shows a full page: 99999 - 1000 + 1 = 99000.
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 99999 - 1000 + 1);
    EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 99000);
    // Above 65535, so a position cut to 16 bits anywhere on the way would not come back as 70000.
    wnd.SetScrollPos(SB_VERT, 70000);
    SCROLLINFO out{};
    out.cbSize = sizeof(out);
    ASSERT_TRUE(wnd.GetScrollInfo(SB_VERT, &out, SIF_ALL));
    EXPECT_EQ(out.nMin, 0);
    EXPECT_EQ(out.nMax, 99999);
    EXPECT_EQ(out.nPage, 1000u);
    EXPECT_EQ(out.nPos, 70000);
    QScrollBar* bar = KyScrollBarWidget(wnd.m_hWnd, SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 70000);
    // Nothing to scroll: the bar goes, unless it is to be disabled instead.
    SCROLLINFO none{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    wnd.SetScrollInfo(SB_VERT, &none);
    EXPECT_FALSE(bar->isVisible());
    // The range is still empty, but the bar has to be visible again to show that the next call
    // disables it instead of hiding it.
    wnd.ShowScrollBar(SB_VERT, TRUE);
    none.fMask |= SIF_DISABLENOSCROLL;
    wnd.SetScrollInfo(SB_VERT, &none);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isEnabled());
}

TEST_F(ScrollBars, ShownBarsTakeTheClientAreaAndSendSize)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    CRect rc;
    wnd.GetClientRect(rc);
    // The scroll styles alone take no room: until a bar is shown, the client area is the whole
    // window.
    EXPECT_EQ(rc.Size(), CSize(200, 150));
    // Forgets the sizes reported during creation, so that what follows comes from showing the
    // bars.
    wnd.sizes.clear();
    wnd.ShowScrollBar(SB_BOTH, TRUE);
    wnd.GetClientRect(rc);
    EXPECT_EQ(rc.Width(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(rc.Height(), 150 - GetSystemMetrics(SM_CYHSCROLL));
    ASSERT_FALSE(wnd.sizes.empty());
    EXPECT_EQ(wnd.sizes.back(), rc.Size());
    QScrollBar* v = KyScrollBarWidget(wnd.m_hWnd, SB_VERT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width(), GetSystemMetrics(SM_CXVSCROLL));
    // QRect::right() is the last pixel inside the rectangle, so adding 1 gives the window's edge.
    EXPECT_EQ(v->geometry().right() + 1, 200);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
    // A resize keeps the bars on the edges and reports the client size.
    wnd.MoveWindow(0, 0, 260, 180);
    Pump();
    EXPECT_EQ(v->geometry().right() + 1, 260);
    EXPECT_EQ(wnd.sizes.back(), CSize(260 - GetSystemMetrics(SM_CXVSCROLL), 180 - GetSystemMetrics(SM_CYHSCROLL)));
}

TEST_F(ScrollBars, UserActionsSendEveryCode)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50000, 100, 1000, 0};
    wnd.SetScrollInfo(SB_VERT, &si);
    QScrollBar* bar = KyScrollBarWidget(wnd.m_hWnd, SB_VERT);
    ASSERT_NE(bar, nullptr);
    // The order matters, as each case starts where the last one stopped: 1000 goes to 1001, 1000,
    // 1100, 1000, then 49901 (50000 - 100 + 1) and finally 0.
    struct Case {
        QAbstractSlider::SliderAction action;
        UINT code;
        int pos;
    } cases[] = {{QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN, 1001},
                 {QAbstractSlider::SliderSingleStepSub, SB_LINEUP, 1000},
                 {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN, 1100},
                 {QAbstractSlider::SliderPageStepSub, SB_PAGEUP, 1000},
                 {QAbstractSlider::SliderToMaximum, SB_BOTTOM, 50000 - 99},
                 {QAbstractSlider::SliderToMinimum, SB_TOP, 0}};
    for (const Case& c : cases) {
        wnd.scrolls.clear();
        bar->triggerAction(c.action);
        // Exactly one message: the window sets the position while handling it, and that must not
        // send another.
        ASSERT_EQ(wnd.scrolls.size(), 1u) << c.code;
        EXPECT_EQ(wnd.scrolls[0].msg, static_cast<UINT>(WM_VSCROLL));
        EXPECT_EQ(wnd.scrolls[0].code, c.code);
        EXPECT_EQ(wnd.GetScrollPos(SB_VERT), c.pos) << c.code;
        EXPECT_EQ(bar->value(), c.pos);
    }
    // Dragging the thumb: tracking positions beyond 16 bits, then the final position.
    wnd.scrolls.clear();
    // Pressing, moving and releasing the slider stands for a drag. The move gives the tracking
    // code and the release the final position.
    bar->setSliderDown(true);
    bar->setSliderPosition(40000);
    bar->setSliderDown(false);
    ASSERT_GE(wnd.scrolls.size(), 2u);
    EXPECT_EQ(wnd.scrolls[0].code, static_cast<UINT>(SB_THUMBTRACK));
    EXPECT_EQ(wnd.scrolls[0].track, 40000);
    EXPECT_EQ(wnd.scrolls.back().code, static_cast<UINT>(SB_THUMBPOSITION));
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 40000);
    // A real click on the page area below the thumb, then SB_ENDSCROLL after the release.
    wnd.scrolls.clear();
    // Puts the thumb at the top so that the click lands on the page area below it.
    wnd.SetScrollPos(SB_VERT, 0);
    // Counts up from the bottom by the bar's width, leaving room for an arrow button about as tall
    // as the bar is wide, plus 4 pixels.
    const QPoint at(bar->width() / 2, bar->height() - bar->width() - 4);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    Pump();
    ASSERT_GE(wnd.scrolls.size(), 2u);
    EXPECT_EQ(wnd.scrolls.front().code, static_cast<UINT>(SB_PAGEDOWN));
    EXPECT_EQ(wnd.scrolls.back().code, static_cast<UINT>(SB_ENDSCROLL));
}

TEST_F(ScrollBars, TheBarStaysWhereTheWindowLeavesIt)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    wnd.follow = false;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1000, 100, 300, 0};
    wnd.SetScrollInfo(SB_HORZ, &si);
    QScrollBar* bar = KyScrollBarWidget(wnd.m_hWnd, SB_HORZ);
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(wnd.scrolls.back().msg, static_cast<UINT>(WM_HSCROLL));
    // A page step would take Qt's bar from 300 to 400. As the window sets nothing, the bar has to
    // return to the window's position.
    EXPECT_EQ(bar->value(), 300);
    EXPECT_EQ(wnd.GetScrollPos(SB_HORZ), 300);
}

TEST(SystemSettings, WheelLinesAndMessageFont)
{
    // This test uses no fixture, so it makes sure the Qt application exists before asking for
    // style hints and fonts.
    KyTest::QtApp();
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(static_cast<int>(lines), QGuiApplication::styleHints()->wheelScrollLines());
    NONCLIENTMETRICS ncm{};
    // cbSize is still zero here, and the call must refuse a structure whose size is not filled in.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    EXPECT_EQ(std::wstring(ncm.lfMessageFont.lfFaceName), QFontInfo(QApplication::font()).family().toStdWString());
    // A negative height means the height of the characters rather than of the whole cell.
    EXPECT_LT(ncm.lfMessageFont.lfHeight, 0);
    EXPECT_EQ(ncm.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
    // The older setting still answers.
    BOOL gradient = FALSE;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0));
}

TEST(ResourceException, IsThrownAsAPointer)
{
    try {
        AfxThrowResourceException();
    } catch (CResourceException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CSimpleException)));
        // The exception was thrown as a pointer, so the catcher has to release it, and Delete() is
        // the way MFC provides.
        e->Delete();
        return;
    }
    ADD_FAILURE() << "not thrown";
}

TEST_F(ScrollBars, SystemChangesReachTheWindows)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    // Palette and font belong to the whole application, so both are put back for the tests that
    // follow.
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Window, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    Pump();
    // At least one, because a single change may be announced more than once.
    EXPECT_GE(wnd.sysColor, 1);
    QApplication::setPalette(saved);
    const QFont font = QApplication::font();
    QFont bigger = font;
    bigger.setPointSize(font.pointSize() + 3);
    QApplication::setFont(bigger);
    Pump();
    EXPECT_GE(wnd.setting, 1);
    QApplication::setFont(font);
    Pump();
}

TEST_F(ScrollBars, CommittedInputMethodTextIsImeChar)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    // Input-method characters are delivered as messages only after a window has been enabled for
    // them.
    KyEnableImeChar(wnd.m_hWnd);
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(wnd.KyWidget(), &ime);
    // One message per UTF-16 unit: U+65E5 for the first character and U+672C for the second.
    EXPECT_EQ(wnd.imeChars, (std::vector<UINT>{0x65E5, 0x672C}));
}

TEST_F(ScrollBars, DrawingOutsidePaintIsUnseenAndTheBandIsAnOverlay)
{
    ASSERT_TRUE(wnd.CreateScrolled());
    CDC* dc = wnd.GetDC();
    EXPECT_TRUE(KyDrawsUnseen(dc->m_hDC));
    wnd.ReleaseDC(dc);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    // The counterpart: a memory device context draws into its own bitmap at any time, so it must
    // not be reported.
    EXPECT_FALSE(KyDrawsUnseen(mem.m_hDC));
    EXPECT_FALSE(KyGetSizingBand(wnd.m_hWnd, nullptr));
    const CRect band(40, 0, 42, 100);
    KySetSizingBand(wnd.m_hWnd, band);
    CRect shown;
    ASSERT_TRUE(KyGetSizingBand(wnd.m_hWnd, shown));
    EXPECT_EQ(shown, band);
    const QImage image = wnd.KyWidget()->grab().toImage();
    // The band covers x = 40 and 41, as the right edge 42 is exclusive, so this pixel lies inside
    // it. Grabbing the widget shows that the band is painted over its contents.
    EXPECT_EQ(image.pixelColor(41, 50), QColor(Qt::black));
    KySetSizingBand(wnd.m_hWnd, nullptr);
    EXPECT_FALSE(KyGetSizingBand(wnd.m_hWnd, nullptr));
    EXPECT_FALSE(ClipCursor(band));
}

enum : UINT { IDD_KEYS = 9400 };
KyDialogTemplate KeysTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L"Keys", L"キー"), WS_POPUP | WS_CAPTION,
                            Column({Push(IDOK, Text(L"OK", L"OK")), Push(IDCANCEL, Text(L"Cancel", L"キャンセル"))}));
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KEYS, KeysTemplate);

// Counts OK instead of closing, and ignores Cancel, so the dialog stays open for several key
// presses.
class CKeysDialog : public CDialog {
public:
    int oks = 0;
    void OnOK() override { ++oks; }
    void OnCancel() override {}
};

// A dialog asks its window whether it wants Enter and Escape before treating them as OK and Cancel.
TEST_F(ScrollBars, DialogAsksForTheKeysFirst)
{
    CKeysDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEYS));
    CScrolled child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &dlg, 500));
    child.SetFocus();
    auto enter = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(child.KyWidget(), &press);
        Pump();
    };
    // Asking for arrows and characters does not claim Enter, so the dialog still treats it as OK
    // and the child sees no key.
    child.dlgCode = DLGC_WANTARROWS | DLGC_WANTCHARS;
    enter();
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_TRUE(child.keys.empty());
    child.dlgCode = DLGC_WANTALLKEYS;
    enter();
    // Still 1: with all keys claimed, the press went to the child and not to OnOK.
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_EQ(child.keys, (std::vector<UINT>{VK_RETURN}));
    child.DestroyWindow();
    dlg.DestroyWindow();
}

}  // namespace

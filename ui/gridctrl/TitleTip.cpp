// The title tip of the grid.
#include "kyui/gridctrl/TitleTip.h"

#ifndef CS_SAVEBITS
#define CS_SAVEBITS 0x0800
#endif

namespace KyUI {

BEGIN_MESSAGE_MAP(CTitleTip, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTitleTip::CTitleTip() : m_dwDblClickMsecs(GetDoubleClickTime())
{
    WNDCLASS wndcls;
    const HINSTANCE hInst = AfxGetInstanceHandle();
    if (!::GetClassInfo(hInst, TITLETIP_CLASSNAME, &wndcls)) {
        wndcls = WNDCLASS{};
        wndcls.style = CS_SAVEBITS;
        wndcls.hInstance = hInst;
        wndcls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_INFOBK + 1));
        wndcls.lpszClassName = TITLETIP_CLASSNAME;
        if (!AfxRegisterClass(&wndcls)) AfxThrowResourceException();
    }
}

CTitleTip::~CTitleTip()
{
    if (m_hWnd) CWnd::DestroyWindow();
}

BOOL CTitleTip::Create(CWnd* pParentWnd)
{
    if (m_bCreated) return TRUE;
    m_pParentWnd = pParentWnd;
    // Layered and transparent in addition: the tip lets the pointer through to the cell below.
    const DWORD dwExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT;
    m_bCreated = CreateEx(dwExStyle, TITLETIP_CLASSNAME, nullptr, WS_BORDER | WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr);
    return m_bCreated;
}

BOOL CTitleTip::DestroyWindow()
{
    m_bCreated = FALSE;
    return CWnd::DestroyWindow();
}

void CTitleTip::Show(CRect rectTitle, LPCTSTR lpszTitleText, int xoffset, LPRECT lpHoverRect, const LOGFONT* lpLogFont,
                     COLORREF crTextClr, COLORREF crBackClr)
{
    if (!::IsWindow(GetSafeHwnd()) && !Create(m_pParentWnd)) return;
    if (rectTitle.IsRectEmpty() || !m_pParentWnd) return;
    if (IsWindowVisible()) return;
    m_rectHover = lpHoverRect ? CRect(*lpHoverRect) : rectTitle;
    m_rectHover.right++;
    m_rectHover.bottom++;
    // Tips only in the active application.
    if (::GetFocus() == nullptr) return;
    m_rectTitle.SetRect(-xoffset - 1, -1, rectTitle.Width() - xoffset, rectTitle.Height() + 1);
    m_pParentWnd->ClientToScreen(rectTitle);
    CClientDC dc(this);
    CFont font;
    CFont* pOldFont = nullptr;
    if (lpLogFont) {
        font.CreateFontIndirect(lpLogFont);
        pOldFont = dc.SelectObject(&font);
    } else {
        pOldFont = dc.SelectObject(m_pParentWnd->GetFont());
    }
    CString strTitle = L" ";
    strTitle += lpszTitleText;
    strTitle += L" ";
    CSize size = dc.GetTextExtent(strTitle);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    size.cx += tm.tmOverhang;
    CRect rectDisplay = rectTitle;
    rectDisplay.left += xoffset;
    rectDisplay.right = rectDisplay.left + size.cx + xoffset;
    // Only a text that does not fit in the cell is tipped.
    if (rectDisplay.right > rectTitle.right - xoffset) {
        m_strShown = strTitle;
        m_bOwnFont = lpLogFont != nullptr;
        if (lpLogFont) m_lf = *lpLogFont;
        m_crText = crTextClr;
        m_crBack = crBackClr;
        SetWindowPos(&wndTop, rectDisplay.left, rectDisplay.top, rectDisplay.Width(), rectDisplay.Height(),
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
        Invalidate();
    }
    dc.SelectObject(pOldFont);
}

void CTitleTip::Hide()
{
    if (!::IsWindow(GetSafeHwnd())) return;
    if (GetCapture() == this) ReleaseCapture();
    ShowWindow(SW_HIDE);
}

void CTitleTip::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(rc);
    CBrush back(m_crBack != CLR_DEFAULT ? m_crBack : ::GetSysColor(COLOR_INFOBK));
    dc.FillRect(rc, &back);
    CBrush frame(::GetSysColor(COLOR_WINDOWFRAME));
    dc.FrameRect(rc, &frame);
    CFont font;
    CFont* pOldFont = nullptr;
    if (m_bOwnFont && font.CreateFontIndirect(&m_lf))
        pOldFont = dc.SelectObject(&font);
    else if (m_pParentWnd)
        pOldFont = dc.SelectObject(m_pParentWnd->GetFont());
    dc.SetTextColor(m_crText != CLR_DEFAULT ? m_crText : ::GetSysColor(COLOR_INFOTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(0, 0, m_strShown);
    if (pOldFont) dc.SelectObject(pOldFont);
}

void CTitleTip::OnParentMouseMove(UINT, CPoint point)
{
    if (IsShown() && !m_rectHover.PtInRect(point)) Hide();
}

// The tip takes no pointer input; a move that reaches it anyway is the parent's.
void CTitleTip::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pParentWnd) return;
    ClientToScreen(&point);
    m_pParentWnd->ScreenToClient(&point);
    OnParentMouseMove(nFlags, point);
}

BOOL CTitleTip::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Hide();
            if (m_pParentWnd) m_pParentWnd->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
            return TRUE;
        default:
            break;
    }
    if (::GetFocus() == nullptr) {
        Hide();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

}  // namespace KyUI

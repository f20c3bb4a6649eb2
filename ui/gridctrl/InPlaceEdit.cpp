// The in-place edit of a grid cell.
#include "kyui/gridctrl/InPlaceEdit.h"

#include "kyui/gridctrl/GridCtrl.h"

#ifndef WM_SYSCHAR
#define WM_SYSCHAR 0x0106
#endif

namespace KyUI {

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_CREATE()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                           CString sInitText, UINT nFirstChar)
    : m_nRow(nRow), m_nColumn(nColumn), m_sInitText(sInitText), m_bExitOnArrows(nFirstChar != VK_LBUTTON), m_Rect(rect)
{
    const DWORD dwEditStyle = WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | dwStyle;
    if (!Create(dwEditStyle, rect, pParent, nID)) return;
    SetFont(pParent->GetFont());
    SetWindowText(sInitText);
    SetFocus();
    switch (nFirstChar) {
        case VK_LBUTTON:
        case VK_RETURN:
            SetSel(sInitText.GetLength(), -1);
            return;
        case VK_BACK:
            SetSel(sInitText.GetLength(), -1);
            PostMessage(WM_CHAR, nFirstChar);
            return;
        case VK_TAB:
        case VK_SPACE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            SetSel(0, -1);
            return;
        default:
            break;
    }
    SetSel(0, -1);
    // A character beyond ASCII arrives whole, as an input-method character.
    PostMessage(nFirstChar < 0x80 ? WM_CHAR : WM_IME_CHAR, nFirstChar);
}

CInPlaceEdit::~CInPlaceEdit() = default;

int CInPlaceEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CEdit::OnCreate(lpCreateStruct);
}

UINT CInPlaceEdit::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* pMsg)
{
    // No dialog mnemonic while the edit is open.
    if (pMsg->message == WM_SYSCHAR) return TRUE;
    return CEdit::PreTranslateMessage(pMsg);
}

void CInPlaceEdit::PostNcDestroy()
{
    CEdit::PostNcDestroy();
    delete this;
}

void CInPlaceEdit::LeaveWith(UINT nChar)
{
    m_nLastChar = nChar;
    const HWND hWnd = m_hWnd;
    if (CWnd* pParent = GetParent()) pParent->SetFocus();
    // Where the focus did not move (the window is not active), the edit ends here.
    if (CWnd::FromHandle(hWnd) == this) EndEdit();
}

void CInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool arrow = nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_DOWN || nChar == VK_UP ||
                       nChar == VK_RIGHT || nChar == VK_LEFT;
    if (arrow && (m_bExitOnArrows || GetKeyState(VK_CONTROL) < 0)) {
        LeaveWith(nChar);
        return;
    }
    // Tab, Enter and Escape are characters to the edit (OnChar); the widget must not take them for focus moves.
    if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) return;
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_TAB || nChar == VK_RETURN) {
        LeaveWith(nChar);
        return;
    }
    if (nChar == VK_ESCAPE) {
        SetWindowText(m_sInitText);
        LeaveWith(nChar);
        return;
    }
    CEdit::OnChar(nChar, nRepCnt, nFlags);
    // Grows to the right to hold the text and two spaces, up to the parent's client edge; never shrinks.
    CString str;
    GetWindowText(str);
    str += L"  ";
    CWindowDC dc(this);
    CFont* pFontDC = dc.SelectObject(GetFont());
    const CSize size = dc.GetTextExtent(str);
    dc.SelectObject(pFontDC);
    if (size.cx > m_Rect.Width()) {
        CRect ParentRect;
        GetParent()->GetClientRect(&ParentRect);
        m_Rect.right = std::min<LONG>(m_Rect.left + size.cx, ParentRect.right);
        MoveWindow(&m_Rect);
    }
}

void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    static BOOL bAlreadyEnding = FALSE;
    if (bAlreadyEnding) return;
    bAlreadyEnding = TRUE;
    CString str;
    GetWindowText(str);
    GV_DISPINFO dispinfo;
    dispinfo.hdr.hwndFrom = GetSafeHwnd();
    dispinfo.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    dispinfo.hdr.code = LVN_ENDLABELEDITW;
    dispinfo.item.mask = GV_MASK_TEXT | GV_MASK_PARAM;
    dispinfo.item.row = m_nRow;
    dispinfo.item.col = m_nColumn;
    dispinfo.item.strText = str;
    dispinfo.item.lParam = static_cast<LPARAM>(m_nLastChar);
    const HWND hWnd = m_hWnd;
    CWnd* pOwner = GetOwner();
    if (pOwner)
        pOwner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&dispinfo));
    if (::IsWindow(hWnd) && CWnd::FromHandle(hWnd) == this) SendMessage(WM_CLOSE, 0, 0);
    bAlreadyEnding = FALSE;
}

}  // namespace KyUI

// The ordinary grid cell.
#include "kyui/gridctrl/GridCell.h"

#include <cstring>
#include <new>

#include "kyui/gridctrl/GridCtrl.h"
#include "kyui/gridctrl/InPlaceEdit.h"

namespace KyUI {

IMPLEMENT_DYNCREATE(CGridCell, CGridCellBase)

CGridCell::CGridCell()
{
    CGridCell::Reset();
}

CGridCell::~CGridCell()
{
    delete m_plfFont;
}

void CGridCell::Reset()
{
    CGridCellBase::Reset();
    m_strText.Empty();
    m_nImage = -1;
    m_lParam = 0;
    m_pGrid = nullptr;
    m_bEditing = FALSE;
    m_pEditWnd = nullptr;
    m_nFormat = 0xFFFFFFFF;
    m_crBkClr = CLR_DEFAULT;
    m_crFgClr = CLR_DEFAULT;
    m_nMargin = 0xFFFFFFFF;
    delete m_plfFont;
    m_plfFont = nullptr;
}

void CGridCell::SetFont(const LOGFONT* plf)
{
    if (!plf) {
        delete m_plfFont;
        m_plfFont = nullptr;
        return;
    }
    if (!m_plfFont) m_plfFont = new (std::nothrow) LOGFONT;
    if (m_plfFont) *m_plfFont = *plf;
}

LOGFONT* CGridCell::GetFont() const
{
    if (m_plfFont) return m_plfFont;
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFont() : nullptr;
}

CFont* CGridCell::GetFontObject() const
{
    if (!m_plfFont) {
        CGridCellBase* pDefault = GetDefaultCell();
        return pDefault ? pDefault->GetFontObject() : nullptr;
    }
    // One font object for every cell with its own font, valid at least until the next call; it is made anew only
    // when the font asked for differs from the last one.
    static CFont shared;
    static LOGFONT last{};
    if (!shared.GetSafeHandle() || memcmp(&last, m_plfFont, sizeof(LOGFONT)) != 0) {
        shared.DeleteObject();
        shared.CreateFontIndirect(m_plfFont);
        last = *m_plfFont;
    }
    return &shared;
}

DWORD CGridCell::GetFormat() const
{
    if (m_nFormat != 0xFFFFFFFF) return m_nFormat;
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFormat() : 0;
}

UINT CGridCell::GetMargin() const
{
    if (m_nMargin != 0xFFFFFFFF) return m_nMargin;
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetMargin() : 0;
}

CWnd* CGridCell::GetEditWnd() const
{
    return m_pEditWnd;
}

// Opens an in-place edit over the cell, aligned as the cell's text; a cell already being edited passes the
// character on to its edit.
BOOL CGridCell::Edit(int nRow, int nCol, CRect rect, CPoint, UINT nID, UINT nChar)
{
    if (m_bEditing) {
        // Posted, behind the first character that the new edit posted to itself: typing keeps its order.
        if (m_pEditWnd) m_pEditWnd->PostMessage(nChar < 0x80 ? WM_CHAR : WM_IME_CHAR, nChar);
        return TRUE;
    }
    DWORD dwStyle = ES_LEFT;
    if (GetFormat() & DT_RIGHT)
        dwStyle = ES_RIGHT;
    else if (GetFormat() & DT_CENTER)
        dwStyle = ES_CENTER;
    m_bEditing = TRUE;
    m_pEditWnd = new CInPlaceEdit(GetGrid(), rect, dwStyle, nID, nRow, nCol, GetText(), nChar);
    return TRUE;
}

void CGridCell::EndEdit()
{
    if (m_pEditWnd) static_cast<CInPlaceEdit*>(m_pEditWnd)->EndEdit();
}

void CGridCell::OnEndEdit()
{
    m_bEditing = FALSE;
    m_pEditWnd = nullptr;
}

}  // namespace KyUI

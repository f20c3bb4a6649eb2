// The default cells: sizes, margin and font that ordinary cells fall back to.
#include "kyui/gridctrl/GridCell.h"

namespace KyUI {

// Supplies the format, colours, margin, size and font that other cells fall back to, starting from
// the system's message font.
IMPLEMENT_DYNCREATE(CGridDefaultCell, CGridCell)

CGridDefaultCell::CGridDefaultCell()
{
    m_nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    m_crFgClr = CLR_DEFAULT;
    m_crBkClr = CLR_DEFAULT;
    // Stays in force if the system metrics cannot be read; otherwise SetFont replaces it.
    m_Size = CSize(30, 10);
    m_dwStyle = 0;
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof(NONCLIENTMETRICS);
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICS), &ncm, 0)) SetFont(&ncm.lfMessageFont);
}

CGridDefaultCell::~CGridDefaultCell()
{
    m_Font.DeleteObject();
}

void CGridDefaultCell::SetFont(const LOGFONT* plf)
{
    if (!plf) return;
    // The old font must be released before the same object can hold a new one.
    m_Font.DeleteObject();
    m_Font.CreateFontIndirect(plf);
    CGridCell::SetFont(plf);
    if (HDC hdc = ::GetDC(nullptr)) {
        CDC* pDC = CDC::FromHandle(hdc);
        CFont* pOld = pDC->SelectObject(&m_Font);
        SetMargin(static_cast<UINT>(pDC->GetTextExtent(CString(L" ")).cx));
        m_Size = pDC->GetTextExtent(CString(L" XXXXXXXXXXXX "));
        // Half the text height is added as room: a line of 16 gives a row of 24.
        m_Size.cy = (m_Size.cy * 3) / 2;
        // The old font goes back in before the device context is released, so m_Font is not left
        // selected in it.
        pDC->SelectObject(pOld);
        ::ReleaseDC(nullptr, hdc);
    } else {
        SetMargin(3);
        m_Size = CSize(40, 16);
    }
}

CFont* CGridDefaultCell::GetFontObject() const
{
    // Null tells the caller that no font could be created.
    if (!m_Font.GetSafeHandle()) return nullptr;
    return const_cast<CFont*>(&m_Font);
}

}  // namespace KyUI

// The abstract grid cell: copying, default-cell lookup, drawing, measuring and printing.
#include "kyui/gridctrl/GridCellBase.h"

#include <vector>

#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

IMPLEMENT_DYNAMIC(CGridCellBase, CObject)

CGridCellBase::CGridCellBase() = default;
CGridCellBase::~CGridCellBase() = default;

// Copies through the getters, so a cell that falls back to its default cell, as CGridCell does for
// format and margin, hands over the resolved value and not its "unset" mark. The grid pointer is
// copied too, which ties the target to the source's grid.
void CGridCellBase::operator=(const CGridCellBase& cell)
{
    if (this == &cell) return;
    SetGrid(cell.GetGrid());
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    SetFormat(cell.GetFormat());
    SetTextClr(cell.GetTextClr());
    SetBackClr(cell.GetBackClr());
    // A default font is passed on as null, so the copy goes on following its default cell;
    // otherwise the inherited font would become the copy's own.
    SetFont(cell.IsDefaultFont() ? nullptr : cell.GetFont());
    SetMargin(cell.GetMargin());
}

// The grid keeps defaults by whether the cell lies in a fixed row or a fixed column. Without a
// grid the result is null, which callers have to test for.
CGridCellBase* CGridCellBase::GetDefaultCell() const
{
    if (!GetGrid()) return nullptr;
    return GetGrid()->GetDefaultCell(IsFixedRow(), IsFixedCol());
}

namespace {

// False for no grid, no image list, a negative index (-1 is a cell without an image) or a failed
// lookup; info may be read only after true.
bool ImageInfo(CGridCtrl* grid, int image, IMAGEINFO& info)
{
    CImageList* list = grid ? grid->GetImageList() : nullptr;
    return list && image >= 0 && list->GetImageInfo(image, &info);
}

// One-pixel lines of a raised fixed-cell edge, in the rectangle's inclusive coordinates.
void RaisedEdge(CDC* pDC, const CRect& rect)
{
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
    CPen dark(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    CPen* old = pDC->SelectObject(&light);
    pDC->MoveTo(rect.right, rect.top);
    pDC->LineTo(rect.left, rect.top);
    pDC->LineTo(rect.left, rect.bottom);
    // LineTo leaves out its end point. The dark pass starts again at the top right, so that corner
    // pixel, first drawn light, ends up dark.
    pDC->SelectObject(&dark);
    pDC->MoveTo(rect.right, rect.top);
    pDC->LineTo(rect.right, rect.bottom);
    pDC->LineTo(rect.left, rect.bottom);
    // The old pen goes back before light and dark are destroyed, as GDI does not delete a pen that
    // is still selected.
    pDC->SelectObject(old);
}

// Cell rectangles count right and bottom as the last pixels inside, while FillRect, FrameRect and
// DrawEdge stop one short of them. A cell from 0 to 9 is ten pixels wide and has to be passed as 0
// to 10.
void Grow(CRect& r)
{
    r.right++, r.bottom++;
}
void Shrink(CRect& r)
{
    r.right--, r.bottom--;
}

// The cell's background by its state (plain, selected, or focused and drop-highlighted) and the text colour that
// goes with it; a focused cell gets a frame in the text colour.
void FillCellBackground(CDC* pDC, CRect& rect, const CGridCellBase& cell, const CGridCellBase& def, CGridCtrl& grid,
                        BOOL bEraseBkgnd)
{
    COLORREF textClr = cell.GetTextClr() == CLR_DEFAULT ? def.GetTextClr() : cell.GetTextClr();
    COLORREF backClr;
    if (cell.GetBackClr() == CLR_DEFAULT) {
        backClr = def.GetBackClr();
    } else {
        backClr = cell.GetBackClr();
        // A cell with its own background is painted even when the caller asked for no erase, or
        // its colour would not show.
        bEraseBkgnd = TRUE;
    }
    // Focus and drop highlight share one look and are tested before plain selection, so a cell
    // that is both focused and selected takes the last branch.
    const BOOL focusLike = (cell.GetState() & (GV_STATE_FOCUSED | GV_STATE_DROPHILITED)) != 0;
    if (!focusLike && !(cell.GetState() & GV_STATE_SELECTED)) {
        if (bEraseBkgnd) {
            Grow(rect);
            CBrush brush;
            if (brush.CreateSolidBrush(backClr)) pDC->FillRect(rect, &brush);
            Shrink(rect);
        }
        pDC->SetTextColor(textClr);
    } else if (!focusLike) {
        Grow(rect);
        CBrush brush;
        const BOOL made = cell.IsHalfSelected() ? brush.CreateHatchBrush(HS_DIAGCROSS, GetSysColor(COLOR_HIGHLIGHT))
                                                : brush.CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        if (made) pDC->FillRect(rect, &brush);
        Shrink(rect);
        // The hatch of a half-selected cell lets the background through, so the text keeps its
        // normal colour instead of the highlight text colour.
        pDC->SetTextColor(cell.IsHalfSelected() ? textClr : GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        // Both colours switch together: the frame below is drawn in textClr and has to stand out
        // from the highlight.
        if (cell.GetState() & GV_STATE_SELECTED) {
            backClr = GetSysColor(COLOR_HIGHLIGHT);
            textClr = GetSysColor(COLOR_HIGHLIGHTTEXT);
            bEraseBkgnd = TRUE;
        }
        Grow(rect);
        if (bEraseBkgnd) {
            CBrush brush;
            if (brush.CreateSolidBrush(backClr)) pDC->FillRect(rect, &brush);
        }
        // With grid lines the frame is drawn in the shrunk rectangle, leaving the line's pixels
        // alone: for right = 9 its last column is 8, without lines it is 9. Both ways shrink once,
        // so the caller gets its rectangle back unchanged.
        const BOOL lines = grid.GetGridLines() != GV_LINES_NONE;
        if (lines) Shrink(rect);
        if (grid.GetFrameFocusCell()) {
            CBrush frame;
            if (frame.CreateSolidBrush(textClr)) pDC->FrameRect(rect, &frame);
        }
        pDC->SetTextColor(textClr);
        if (!lines) Shrink(rect);
    }
}

// A fixed cell's edge: sunken in the focus cell's row and column while the grid tracks the focus, raised otherwise.
void DrawFixedCellEdge(CDC* pDC, CRect& rect, CGridCtrl& grid, int nRow, int nCol)
{
    const CCellID focus = grid.GetFocusCell();
    if (grid.GetTrackFocusCell() && grid.IsValid(focus) && (focus.row == nRow || focus.col == nCol)) {
        // DrawEdge needs the exclusive rectangle, and this branch keeps it grown: right = 9
        // becomes 10 and leaves the function as 9, while a raised edge leaves it as 8.
        Grow(rect);
        pDC->DrawEdge(rect, BDR_SUNKENINNER, BF_RECT);
    } else {
        RaisedEdge(pDC, rect);
    }
    rect.DeflateRect(1, 1);
}

// The sort arrow of a header cell at the right (centred for vertical text), up for ascending; the text keeps
// to its left. s: the arrow's side.
void DrawSortArrow(CDC* pDC, CRect& rect, int s, bool ascending, bool vertical)
{
    // With right = 90, bottom = 20 and s = 10 the arrow spans x = 80 to 90, its apex at 85,
    // between top = 8 and b2 = 18. The light outline is the same triangle moved one pixel right
    // and down, drawn first so that the shadow lies over it.
    const int x = vertical ? (rect.right + rect.left - s) / 2 : rect.right - s;
    const int top = rect.bottom - s - 2, b1 = rect.bottom - 1, b2 = rect.bottom - 2, apex = x + s / 2;
    CPen shadow(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    CPen light(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* old = pDC->SelectObject(&light);
    if (ascending) {
        pDC->MoveTo(x + 1, b1);
        pDC->LineTo(apex + 1, top + 1);
        pDC->LineTo(x + s + 1, b1);
        pDC->LineTo(x + 1, b1);
        pDC->SelectObject(&shadow);
        pDC->MoveTo(x, b2);
        pDC->LineTo(apex, top);
        pDC->LineTo(x + s, b2);
        pDC->LineTo(x, b2);
    } else {
        pDC->MoveTo(x + 1, top + 1);
        pDC->LineTo(apex + 1, b1);
        pDC->LineTo(x + s + 1, top + 1);
        pDC->LineTo(x + 1, top + 1);
        pDC->SelectObject(&shadow);
        pDC->MoveTo(x, top);
        pDC->LineTo(apex, b2);
        pDC->LineTo(x + s, top);
        pDC->LineTo(x, top);
    }
    pDC->SelectObject(old);
    // Only horizontal text gives up the arrow's width; vertical text has the arrow centred below
    // and keeps the full width.
    if (!vertical) rect.right -= s;
}

}  // namespace

// Works from back to front: background, fixed edge, image, sort arrow, text. The steps narrow the
// local copy of rect for those after them, so their order also decides the layout. FALSE means
// nothing was drawn: no grid, DC or default cell, or an empty rectangle.
BOOL CGridCellBase::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd)
{
    CGridCtrl* pGrid = GetGrid();
    if (!pGrid || !pDC || rect.Width() <= 0 || rect.Height() <= 0) return FALSE;
    // RestoreDC on each way out undoes the font, colours and background mode set below, so the
    // caller's DC comes back as it was.
    const int nSavedDC = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);

    CGridCellBase* pDefault = GetDefaultCell();
    if (!pDefault) {
        pDC->RestoreDC(nSavedDC);
        return FALSE;
    }
    FillCellBackground(pDC, rect, *this, *pDefault, *pGrid, bEraseBkgnd);
    if ((GetState() & GV_STATE_FIXED) && pGrid->GetGridLines() != GV_LINES_NONE)
        DrawFixedCellEdge(pDC, rect, *pGrid, nRow, nCol);

    // While printing, the font already selected in the DC stays, as the cell's font object is made
    // for the screen.
    CFont* pFont = pDC->IsPrinting() ? nullptr : GetFontObject();
    if (pFont) pDC->SelectObject(pFont);

    const int margin = static_cast<int>(GetMargin());
    rect.DeflateRect(margin, margin);
    Grow(rect);

    IMAGEINFO info;
    if (ImageInfo(pGrid, GetImage(), info)) {
        const int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
        // An image that does not fit whole is left out, though GetTextRect still reserves its
        // width.
        if (rect.left + w <= rect.right && rect.top + h <= rect.bottom)
            pGrid->GetImageList()->Draw(pDC, GetImage(), rect.TopLeft(), ILD_NORMAL);
    }

    if (nRow == 0 && nCol == pGrid->GetSortColumn()) {
        const CSize size = pDC->GetTextExtent(CString(L"M"));
        const int h = size.cy;
        // The side is the text height less 4, bounded by the cell: a text height of 16 gives 12 in
        // a rectangle 18 high, but 10 - 4 = 6 in one 10 high. The arrow is dropped when it would
        // fill the width.
        const int s = h - 4 < rect.Height() ? h - 4 : rect.Height() - 4;
        if (rect.left + s < rect.right) {
            // lfEscapement counts tenths of a degree, so 900 is text turned upright by 90 degrees.
            const LOGFONT* plf = GetFont();
            DrawSortArrow(pDC, rect, s, pGrid->GetSortAscending() != FALSE, plf && plf->lfEscapement == 900);
        }
    }

    GetTextRect(rect);
    Grow(rect);
    // DT_NOPREFIX shows an "&" in the cell text as it is instead of underlining the next
    // character.
    pDC->DrawText(GetText(), -1, rect, GetFormat() | DT_NOPREFIX);
    pDC->RestoreDC(nSavedDC);
    return TRUE;
}

// Moves only the left edge, past the image: 16 pixels wide with a margin of 3 shifts it by 16 + 1
// + 3 = 20. Without an image the rectangle stays as it is.
BOOL CGridCellBase::GetTextRect(LPRECT pRect)
{
    IMAGEINFO info;
    if (ImageInfo(GetGrid(), GetImage(), info))
        pRect->left += (info.rcImage.right - info.rcImage.left + 1) + static_cast<int>(GetMargin());
    return TRUE;
}

// Measures the text with the margin on both sides. A null pDC borrows the grid's DC for the call;
// with no text or no DC to measure with, the default cell's width and height are returned.
CSize CGridCellBase::GetTextExtent(LPCTSTR szText, CDC* pDC)
{
    CGridCtrl* pGrid = GetGrid();
    // The cast holds only while the grid's default cells are CGridDefaultCell objects; a different
    // default cell class would break it.
    auto* pDefault = static_cast<CGridDefaultCell*>(GetDefaultCell());
    const CSize fallback = pDefault ? CSize(pDefault->GetWidth(), pDefault->GetHeight()) : CSize(0, 0);
    bool released = false;
    if (!pDC) {
        if (!szText || !pGrid) return fallback;
        pDC = pGrid->GetDC();
        if (!pDC) return fallback;
        released = true;
    } else if (!szText) {
        return fallback;
    }
    CFont* pOld = nullptr;
    if (CFont* pFont = GetFontObject()) pOld = pDC->SelectObject(pFont);
    CSize size;
    const DWORD format = GetFormat();
    const int margin = static_cast<int>(GetMargin());
    // Wrapped text has no natural width, so the widest line between line feeds sets it, and
    // DrawText with DT_CALCRECT then finds the height at that width. For "ab\nabcd" the width is
    // that of "abcd", plus one pixel.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        const CString text(szText);
        int widest = 0, start = 0;
        for (;;) {
            const int end = text.Find(L'\n', start);
            const CString line = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
            SIZE sz{0, 0};
            ::GetTextExtentPoint32W(pDC->m_hAttribDC, line.GetString(), line.GetLength(), &sz);
            widest = std::max<int>(widest, sz.cx);
            if (end < 0) break;
            start = end + 1;
        }
        CRect rect(0, 0, widest + 1, 0);
        pDC->DrawText(szText, -1, rect, format | DT_CALCRECT);
        size = CSize(rect.Width(), rect.Height());
    } else {
        size = pDC->GetTextExtent(CString(szText));
    }
    size.cx += 2 * margin;
    size.cy += 2 * margin;
    // For text turned either way by 90 degrees the sides swap: 60 by 16, with a margin of 3
    // already in it, becomes 16 wide and 60 + 12 = 72 high.
    if (const LOGFONT* plf = GetFont(); plf && (plf->lfEscapement == 900 || plf->lfEscapement == -900)) {
        const CSize measured = size;
        size.cx = measured.cy;
        size.cy = measured.cx + 4 * margin;
    }
    // The font has to leave the DC before the DC is released; only a DC borrowed here is released.
    if (pOld) pDC->SelectObject(pOld);
    if (released) pGrid->ReleaseDC(pDC);
    return size;
}

// Adds image and edges to the text size. A text of 40 by 20 with a margin of 3 and a 16 by 16
// image gives 40 + 16 + 3 = 59 wide and max(20, 16 + 6) = 22 high, then 60 by 23, or 61 by 24 for
// a fixed cell.
CSize CGridCellBase::GetCellExtent(CDC* pDC)
{
    CSize size = GetTextExtent(GetText(), pDC);
    IMAGEINFO info;
    if (ImageInfo(GetGrid(), GetImage(), info)) {
        const int margin = static_cast<int>(GetMargin());
        size.cx += info.rcImage.right - info.rcImage.left;
        // The margin between image and text is added only when there is some width beyond the two
        // outer margins.
        if (size.cx > 2 * margin) size.cx += margin;
        size.cy = std::max<int>(size.cy, info.rcImage.bottom - info.rcImage.top + 2 * margin);
    }
    size.cx += 1;
    size.cy += 1;
    if (IsFixed()) {
        size.cx += 1;
        size.cy += 1;
    }
    return size;
}

// The base cell cannot be edited; FALSE says that no edit was opened. CGridCell overrides this.
BOOL CGridCellBase::Edit(int, int, CRect, CPoint, UINT, UINT)
{
    return FALSE;
}

// The printed form leaves out selection, focus and the sort arrow. Without shaded printing the
// text is black and no background is filled.
BOOL CGridCellBase::PrintCell(CDC* pDC, int, int, CRect rect)
{
    CGridCtrl* pGrid = GetGrid();
    if (!pGrid || !pDC || rect.IsRectEmpty()) return FALSE;
    const int nSavedDC = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    COLORREF textClr = RGB(0, 0, 0);
    if (pGrid->GetShadedPrintOut()) {
        CGridCellBase* pDefault = GetDefaultCell();
        if (!pDefault) {
            pDC->RestoreDC(nSavedDC);
            return FALSE;
        }
        bool hasBack = false;
        COLORREF back = 0;
        if (IsFixed()) {
            back = GetBackClr() == CLR_DEFAULT ? pDefault->GetBackClr() : GetBackClr();
            // Fixed cells are always shaded; others only when their own colour differs from the
            // default, so ordinary cells leave the paper blank.
            hasBack = true;
        } else if (GetBackClr() != CLR_DEFAULT && GetBackClr() != pDefault->GetBackClr()) {
            back = GetBackClr();
            hasBack = true;
        }
        textClr = GetTextClr() == CLR_DEFAULT ? pDefault->GetTextClr() : GetTextClr();
        // On a two-colour device, text without a shaded background is darkened by scaling each
        // channel: white becomes RGB(76, 150, 28). Text on a shaded cell keeps its colour.
        if (::GetDeviceCaps(pDC->m_hAttribDC, NUMCOLORS) == 2 && !hasBack) {
            textClr = RGB(static_cast<BYTE>(GetRValue(textClr) * 0.30), static_cast<BYTE>(GetGValue(textClr) * 0.59),
                          static_cast<BYTE>(GetBValue(textClr) * 0.11));
        } else if (hasBack) {
            CRect r = rect;
            Grow(r);
            CBrush brush;
            if (brush.CreateSolidBrush(back)) pDC->FillRect(r, &brush);
        }
    }
    pDC->SetTextColor(textClr);
    if (CFont* pFont = GetFontObject()) pDC->SelectObject(pFont);
    if (IsFixed() && pGrid->GetGridLines() != GV_LINES_NONE) {
        RaisedEdge(pDC, rect);
        rect.DeflateRect(1, 1);
    }
    // Only the sides are inset here; Draw insets top and bottom as well.
    rect.DeflateRect(static_cast<int>(GetMargin()), 0);
    IMAGEINFO info;
    if (ImageInfo(pGrid, GetImage(), info)) {
        pGrid->GetImageList()->Draw(pDC, GetImage(), rect.TopLeft(), ILD_NORMAL);
        rect.left += static_cast<int>(GetMargin()) + info.rcImage.right - info.rcImage.left;
    }
    pDC->DrawText(GetText(), -1, rect, GetFormat() | DT_NOPREFIX);
    pDC->RestoreDC(nSavedDC);
    return TRUE;
}

LRESULT CGridCellBase::SendMessageToParent(int nRow, int nCol, int nMessage)
{
    CGridCtrl* pGrid = GetGrid();
    return pGrid ? pGrid->SendMessageToParent(nRow, nCol, nMessage) : 0;
}

BOOL CGridCellBase::OnSetCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

}  // namespace KyUI

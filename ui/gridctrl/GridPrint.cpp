// Printing of the grid: the whole job, and page by page through the MFC printing protocol (header, column
// headings, row headings, the data rows and columns that fit, footer), with WYSIWYG column bands.
#include <algorithm>
#include <optional>

#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

namespace {

// The first non-empty window text walking up from the window.
CString FirstParentTitle(CWnd* pWnd)
{
    // Ends up empty when no window in the chain has a title, or when pWnd is null, so callers test
    // for an empty string.
    CString title;
    for (CWnd* pParentWnd = pWnd; pParentWnd; pParentWnd = pParentWnd->GetParent()) {
        pParentWnd->GetWindowText(title);
        if (!title.IsEmpty()) break;
    }
    return title;
}

// A missing string resource leaves the title empty; Print then falls back to the parent window's
// title, and PrintHeader leaves the right-hand text out.
CString AppTitle()
{
    CString title;
    title.LoadString(AFX_IDS_APP_TITLE);
    return title;
}

// The band (1-based) that holds item `target` of a run of sizes: a band ends before the item that makes its
// total exceed the room, and that item starts the next band (an item larger than the room is a band of its own).
template <class SizeOf>
int BandStart(int first, int end, int room, int targetBand, SizeOf size)
{
    // With sizes 40, 40, 40 and room 100 the totals run 40, 80, 120; the third item breaks the
    // limit, so it starts band 2 and the total restarts at 40. The i > first test keeps an
    // oversized first item in band 1 instead of leaving that band empty.
    int band = 1, total = 0;
    for (int i = first; i < end; i++) {
        total += size(i);
        if (total > room && i > first) {
            total = size(i);
            if (++band == targetBand) return i;
        }
    }
    // A band past the last one yields end, which the printing loops take as nothing to draw.
    return targetBand <= 1 ? first : end;
}

// Must break at the same items as BandStart: this count sets the number of pages, and BandStart
// later finds where each of them begins. An empty run still counts as one band, so a grid without
// data rows gets a page.
template <class SizeOf>
int BandCount(int first, int end, int room, SizeOf size)
{
    int bands = 1, total = 0;
    for (int i = first; i < end; i++) {
        total += size(i);
        if (total > room && i > first) {
            bands++;
            total = size(i);
        }
    }
    return bands;
}

// A printed run of rows or columns stops before the item that makes it exceed the room, the first item aside,
// exactly where the band count above starts the next band.
inline bool Overflows(int lastCoordinate, int room, bool firstOfBand)
{
    // The coordinate is zero-based and inclusive, so + 1 turns it into the total used so far: with
    // room 100, an item ending at 99 fits and one ending at 100 does not.
    return !firstOfBand && lastCoordinate + 1 > room;
}

inline bool HorizontalLines(int mode)
{
    return mode == GV_LINES_BOTH || mode == GV_LINES_HORZ;
}
inline bool VerticalLines(int mode)
{
    return mode == GV_LINES_BOTH || mode == GV_LINES_VERT;
}

// The grid lines of one printed cell, in the DC's current pen. Horizontal modes: the bottom edge from
// left - hOverlap, and a line at y = *topLine the same way. Vertical modes: the right edge from top - vOverlap,
// and a line at x = *leftLine the same way.
void PrintCellLines(CDC* pDC, int mode, const CRect& rect, int hOverlap, std::optional<int> topLine, int vOverlap,
                    std::optional<int> leftLine)
{
    if (HorizontalLines(mode)) {
        // LineTo leaves out its end point, so the overlap closes the gap at the previous cell's
        // corner. Two 10-wide cells end at 9 and 19: the first bottom line stops at 8, and the
        // second starts at 10 - 1 = 9.
        pDC->MoveTo(rect.left - hOverlap, rect.bottom);
        pDC->LineTo(rect.right, rect.bottom);
        if (topLine) {
            pDC->MoveTo(rect.left - hOverlap, *topLine);
            pDC->LineTo(rect.right, *topLine);
        }
    }
    if (VerticalLines(mode)) {
        pDC->MoveTo(rect.right, rect.top - vOverlap);
        pDC->LineTo(rect.right, rect.bottom);
        if (leftLine) {
            pDC->MoveTo(*leftLine, rect.top - vOverlap);
            pDC->LineTo(*leftLine, rect.bottom);
        }
    }
}

}  // namespace

void CGridCtrl::SetPrintMarginInfo(int nHeaderHeight, int nFooterHeight, int nLeftMargin, int nRightMargin,
                                   int nTopMargin, int nBottomMargin, int nGap)
{
    // A negative argument leaves that setting as it is, so a caller can change one value alone.
    // The settings count characters, not pixels: OnBeginPrinting and OnPrint multiply them by the
    // measured character width or height.
    if (nHeaderHeight >= 0) m_nHeaderHeight = nHeaderHeight;
    if (nFooterHeight >= 0) m_nFooterHeight = nFooterHeight;
    if (nLeftMargin >= 0) m_nLeftMargin = nLeftMargin;
    if (nRightMargin >= 0) m_nRightMargin = nRightMargin;
    if (nTopMargin >= 0) m_nTopMargin = nTopMargin;
    if (nBottomMargin >= 0) m_nBottomMargin = nBottomMargin;
    if (nGap >= 0) m_nGap = nGap;
}

void CGridCtrl::GetPrintMarginInfo(int& nHeaderHeight, int& nFooterHeight, int& nLeftMargin, int& nRightMargin,
                                   int& nTopMargin, int& nBottomMargin, int& nGap)
{
    nHeaderHeight = m_nHeaderHeight;
    nFooterHeight = m_nFooterHeight;
    nLeftMargin = m_nLeftMargin;
    nRightMargin = m_nRightMargin;
    nTopMargin = m_nTopMargin;
    nBottomMargin = m_nBottomMargin;
    nGap = m_nGap;
}

// Plays the part of the MFC framework: it calls OnBeginPrinting, OnPrint for each page and
// OnEndPrinting on a printer DC. A dialog passed in is not shown here; it must already be able to
// supply a printer DC.
void CGridCtrl::Print(CPrintDialog* pPrntDialog)
{
    CPrintDialog ownDialog(FALSE,
                           PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    CPrintDialog* pDialog = pPrntDialog;
    if (!pDialog) {
        if (ownDialog.DoModal() != IDOK) return;
        pDialog = &ownDialog;
    }
    CDC dc;
    // Attach refuses a null handle, so without a printer DC the job ends before anything has been
    // set up.
    if (!dc.Attach(pDialog->GetPrinterDC())) return;
    dc.m_bPrinting = TRUE;
    CString strTitle = AppTitle();
    if (strTitle.IsEmpty()) strTitle = FirstParentTitle(GetParent());
    DOCINFO di{};
    di.cbSize = sizeof(DOCINFO);
    di.lpszDocName = strTitle;
    BOOL bPrintingOK = dc.StartDoc(&di) != 0;
    CPrintInfo Info;
    Info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // Has to come before the loop, because it works out the page count and stores it in Info as
    // the maximum page.
    OnBeginPrinting(&dc, &Info);
    for (UINT page = Info.GetMinPage(); page <= Info.GetMaxPage() && bPrintingOK; page++) {
        dc.StartPage();
        Info.m_nCurPage = page;
        OnPrint(&dc, &Info);
        // A page that fails to end stops the loop, and the document is then aborted rather than
        // closed.
        bPrintingOK = dc.EndPage() > 0;
    }
    OnEndPrinting(&dc, &Info);
    if (bPrintingOK)
        dc.EndDoc();
    else
        dc.AbortDoc();
    // Without the detach, the CDC destructor would delete the handle even when it belongs to the
    // caller's dialog.
    const HDC hdc = dc.Detach();
    // The DC of the grid's own dialog goes with the job; a caller's dialog keeps its DC.
    if (pDialog == &ownDialog) ::DeleteDC(hdc);
}

// Measures the printer font and derives from it the logical page size, the room for data cells and
// the number of pages. OnPrint relies on these members and computes none of them itself, so this
// must run first for each job.
void CGridCtrl::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo) return;
    CDC* pCurrentDC = GetDC();
    if (!pCurrentDC) return;
    const CSize PaperPixelsPerInch(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    const CSize ScreenPixelsPerInch(pCurrentDC->GetDeviceCaps(LOGPIXELSX), pCurrentDC->GetDeviceCaps(LOGPIXELSY));
    // CreateFont needs an object with no font attached, and one may be left from an earlier job.
    m_PrinterFont.DeleteObject();
    // A face that is installed here (build.sh installs it) and that the PDF keeps as text. Arial is not: it would be
    // whatever fontconfig puts in its place, and with the URW fonts installed the bold of that was a CJK face whose
    // digits do not read back from the PDF.
    m_PrinterFont.CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                             CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"DejaVu Sans");
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    // The probe's last letter is not measured.
    static const wchar_t kProbe[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
    m_CharSize = pDC->GetTextExtent(kProbe, 52);
    // The width becomes the average of the measured letters, rounded down, while cy stays the line
    // height. Both are used later as logical units of the page.
    m_CharSize.cx /= 52;
    const int nMargins = (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx;
    m_PaperSize = CSize(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    if (m_bWysiwygPrinting) {
        // The paper's size in inches times the screen resolution, cut to three quarters. A printer
        // 4800 dots wide at 600 dpi and a 96 dpi screen give 96 * 4800 / 600 = 768, then 576
        // units. Fewer units across the same paper make the cells print a third larger.
        // Multiplying before dividing keeps the integer rounding small.
        m_LogicalPageSize.cx = ScreenPixelsPerInch.cx * m_PaperSize.cx / PaperPixelsPerInch.cx * 3 / 4;
        m_LogicalPageSize.cy = ScreenPixelsPerInch.cy * m_PaperSize.cy / PaperPixelsPerInch.cy * 3 / 4;
    } else {
        // Outside WYSIWYG mode the page is made as wide as the grid plus its margins, so the
        // columns are scaled to one page width. The height follows the paper's proportions: 1000
        // units wide on 4800 x 6600 dots gives 1375.
        m_LogicalPageSize.cx = static_cast<int>(GetVirtualWidth()) + nMargins;
        m_LogicalPageSize.cy = MulDiv(m_LogicalPageSize.cx, m_PaperSize.cy, m_PaperSize.cx);
    }
    m_nPageHeight =
        m_LogicalPageSize.cy - GetFixedRowHeight() - (m_nHeaderHeight + m_nFooterHeight + 2 * m_nGap) * m_CharSize.cy;
    m_nNumPages =
        BandCount(GetFixedRowCount(), GetRowCount(), m_nPageHeight, [this](int row) { return GetRowHeight(row); });
    m_nPageWidth = m_LogicalPageSize.cx - GetFixedColumnWidth() - nMargins;
    m_nPageMultiplier = 1;
    if (m_bWysiwygPrinting) {
        // Columns that do not fit go to further pages, so the row bands are multiplied by the
        // column bands: 3 row bands and 2 column bands make 6 pages.
        m_nPageMultiplier = BandCount(GetFixedColumnCount(), GetColumnCount(), m_nPageWidth,
                                      [this](int col) { return GetColumnWidth(col); });
        m_nNumPages *= m_nPageMultiplier;
    }
    pInfo->SetMaxPage(static_cast<UINT>(m_nNumPages));
    pInfo->m_nCurPage = 1;
    ReleaseDC(pCurrentDC);
    // The printer font must not stay selected, since OnEndPrinting deletes it.
    pDC->SelectObject(pOldFont);
}

// Prints one page by moving the window origin from part to part, so that each part draws from its
// own (0, 0). What the page shows is worked out from its number alone, so pages need not be asked
// for in sequence.
void CGridCtrl::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo) return;
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    // The extents below have no effect in the default mapping mode, so this must come first.
    // Together they stretch the logical page over the whole printable area.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_LogicalPageSize);
    pDC->SetViewportExt(m_PaperSize);
    // A negative origin moves x = 0 to the right, here by the left margin.
    pDC->SetWindowOrg(-m_nLeftMargin * m_CharSize.cx, 0);
    pInfo->m_rectDraw.SetRect(0, 0, m_LogicalPageSize.cx - (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx,
                              m_nHeaderHeight * m_CharSize.cy);
    PrintHeader(pDC, pInfo);
    // The three shifts take y = 0 below the header, the gap and the heading rows, to the top of
    // the data area, where the row headings start.
    pDC->OffsetWindowOrg(0, -m_nHeaderHeight * m_CharSize.cy);
    pDC->OffsetWindowOrg(0, -m_nGap * m_CharSize.cy);
    pDC->OffsetWindowOrg(0, -GetFixedRowHeight());

    // Page p shows row band ceil(p / m) and column band ((p - 1) mod m) + 1.
    const int page = static_cast<int>(pInfo->m_nCurPage);
    // Keeps the divisions below from dividing by zero.
    const int multiplier = std::max(m_nPageMultiplier, 1);
    // With 2 column bands, page 3 gives (3 + 1) / 2 = row band 2 and (3 - 1) % 2 + 1 = column band
    // 1: the columns of a row band are finished before the next rows begin.
    const int rowBand = (page + multiplier - 1) / multiplier;
    const int colBand = (page - 1) % multiplier + 1;
    m_nCurrPrintRow = BandStart(GetFixedRowCount(), GetRowCount(), m_nPageHeight, rowBand,
                                [this](int row) { return GetRowHeight(row); });
    m_nPrintColumn = BandStart(GetFixedColumnCount(), GetColumnCount(), m_nPageWidth, colBand,
                               [this](int col) { return GetColumnWidth(col); });

    // Must run before the data loop, which advances m_nCurrPrintRow; the row headings start from
    // the same row.
    PrintRowButtons(pDC, pInfo);
    pInfo->m_rectDraw.bottom = GetFixedRowHeight();
    pDC->OffsetWindowOrg(0, GetFixedRowHeight());
    // Heading cells are measured from the left edge of the fixed columns, so their room includes
    // those columns. It is taken off again below, because the data cells and later pages need the
    // narrower value.
    m_nPageWidth += GetFixedColumnWidth();
    if (colBand == 1) {
        // The corner cells and the first band print in one sweep.
        const int nSaved = m_nPrintColumn;
        m_nPrintColumn = 0;
        PrintColumnHeadings(pDC, pInfo);
        m_nPrintColumn = nSaved;
    } else {
        PrintColumnHeadings(pDC, pInfo);
    }
    m_nPageWidth -= GetFixedColumnWidth();
    pDC->OffsetWindowOrg(-GetFixedColumnWidth(), -GetFixedRowHeight());

    // No data row falls on the page when the grid has none or the band lies past the end; the data
    // and the footer are then both skipped.
    if (m_nCurrPrintRow < GetRowCount()) {
        CRect rect;
        // Rectangles are inclusive, so starting at -1 puts the first row at 0: a height of 20
        // covers 0 to 19, and the next row starts at 20. Hidden rows are passed over without
        // moving the rectangle.
        rect.bottom = -1;
        const int firstRow = m_nCurrPrintRow;
        for (; m_nCurrPrintRow < GetRowCount(); m_nCurrPrintRow++) {
            const int row = m_nCurrPrintRow;
            if (GetRowHeight(row) <= 0) continue;
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + GetRowHeight(row) - 1;
            // Stops at the row where BandStart begins the next band. If the two rules differed,
            // rows would be lost or printed twice between pages.
            if (Overflows(rect.bottom, m_nPageHeight, row == firstRow)) break;
            rect.right = -1;
            for (int col = m_nPrintColumn; col < GetColumnCount(); col++) {
                if (GetColumnWidth(col) <= 0) continue;
                rect.left = rect.right + 1;
                rect.right = rect.left + GetColumnWidth(col) - 1;
                if (Overflows(rect.right, m_nPageWidth, col == m_nPrintColumn)) break;
                // A position without a cell object still gets its grid lines.
                if (CGridCellBase* pCell = GetCell(row, col)) pCell->PrintCell(pDC, row, col, rect);
                // The top and left edges are drawn for row 0 and column 0, which come up here when
                // the grid has no fixed rows or columns. Otherwise the headings supply those
                // edges.
                PrintCellLines(pDC, m_nGridLines, rect, col == 0 ? 0 : 1,
                               row == 0 ? std::optional<int>(rect.top) : std::nullopt, row == firstRow ? 0 : 1,
                               col == 0 ? std::optional<int>(rect.left) : std::nullopt);
            }
        }
        pInfo->m_rectDraw.bottom = m_nFooterHeight * m_CharSize.cy;
        // Puts y = 0 one footer height above the bottom of the page, however few rows were
        // printed: with a page of 1375 and a footer of 24, that is 1351.
        pDC->SetWindowOrg(-m_nLeftMargin * m_CharSize.cx, m_nFooterHeight * m_CharSize.cy - m_LogicalPageSize.cy);
        PrintFooter(pDC, pInfo);
    }
    pDC->SetWindowOrg(0, 0);
    pDC->SelectObject(pOldFont);
}

void CGridCtrl::OnEndPrinting(CDC*, CPrintInfo*)
{
    // Ends the life of the font made in OnBeginPrinting; OnPrint has already selected it out of
    // the DC.
    m_PrinterFont.DeleteObject();
}

void CGridCtrl::PrintHeader(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect rc(pInfo->m_rectDraw);
    const CString strHeaderString = FirstParentTitle(GetParent());
    const CString strRightHeader = AppTitle();
    LOGFONT lf;
    m_PrinterFont.GetLogFont(&lf);
    // The bold font copies the printer font and differs in weight alone, so changing the face in
    // OnBeginPrinting changes the header and footer too.
    lf.lfWeight = FW_BOLD;
    CFont BoldFont;
    BoldFont.CreateFontIndirect(&lf);
    CFont* pNormalFont = pDC->SelectObject(&BoldFont);
    const int nPrevBkMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(rc);
    if (!strHeaderString.IsEmpty())
        pDC->DrawText(strHeaderString, &rcText, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    rcText = rc;
    if (!strRightHeader.IsEmpty())
        pDC->DrawText(strRightHeader, &rcText, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    pDC->SetBkMode(nPrevBkMode);
    // BoldFont is local and must be out of the DC before it is deleted.
    pDC->SelectObject(pNormalFont);
    BoldFont.DeleteObject();
    // The previous pen is not put back, so the cells that follow start out with the black pen for
    // their lines.
    pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(rc.left, rc.bottom);
    pDC->LineTo(rc.right, rc.bottom);
}

void CGridCtrl::PrintFooter(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect rc(pInfo->m_rectDraw);
    CString strLeft;
    // In WYSIWYG mode the total counts column bands as well, since it is the maximum set in
    // OnBeginPrinting.
    strLeft.Format(L"Page %d of %d", static_cast<int>(pInfo->m_nCurPage), static_cast<int>(pInfo->GetMaxPage()));
    // Read afresh for each page, so the time can differ between pages of a long job.
    const CString strRight = COleDateTime::GetCurrentTime().Format(L"%c");
    pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(rc.left, rc.top);
    pDC->LineTo(rc.right, rc.top);
    LOGFONT lf;
    m_PrinterFont.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    CFont BoldFont;
    BoldFont.CreateFontIndirect(&lf);
    CFont* pNormalFont = pDC->SelectObject(&BoldFont);
    const int nPrevBkMode = pDC->SetBkMode(TRANSPARENT);
    // Printing the cells may have left another text colour in the DC.
    pDC->SetTextColor(RGB(0, 0, 0));
    CRect rcText(rc);
    if (!strLeft.IsEmpty()) pDC->DrawText(strLeft, &rcText, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    rcText = rc;
    if (!strRight.IsEmpty()) pDC->DrawText(strRight, &rcText, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    pDC->SetBkMode(nPrevBkMode);
    pDC->SelectObject(pNormalFont);
    BoldFont.DeleteObject();
}

void CGridCtrl::PrintColumnHeadings(CDC* pDC, CPrintInfo*)
{
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    CRect rect;
    rect.bottom = -1;
    BOOL bFirst = TRUE;
    for (int row = 0; row < GetFixedRowCount(); row++) {
        if (GetRowHeight(row) <= 0) continue;
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        rect.right = -1;
        // On pages after the first column band the corner cells are printed separately, and rect
        // carries their right edge over, so the band's headings follow directly. On the first band
        // m_nPrintColumn is 0 and the single call below covers both.
        if (m_nPrintColumn >= GetFixedColumnCount()) {
            // The corner run can clear bFirst. Restoring it lets the band's first heading draw its
            // left line too.
            const BOOL bOriginal = bFirst;
            PrintFixedRowCells(0, GetFixedColumnCount(), row, rect, pDC, bFirst);
            bFirst = bOriginal;
        }
        PrintFixedRowCells(m_nPrintColumn, GetColumnCount(), row, rect, pDC, bFirst);
        bFirst = FALSE;
    }
    pDC->SelectObject(pOldFont);
}

// The caller sets the row's top and bottom and the right edge to continue from. Because rect is
// passed by reference, a second call carries on where the first one stopped.
void CGridCtrl::PrintFixedRowCells(int nStartColumn, int nStopColumn, int& row, CRect& rect, CDC* pDC, BOOL& bFirst)
{
    for (int col = nStartColumn; col < nStopColumn; col++) {
        if (GetColumnWidth(col) <= 0) continue;
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(col) - 1;
        // The right edge counts the fixed columns as well, which is why OnPrint widens
        // m_nPageWidth around the heading calls.
        if (Overflows(rect.right, m_nPageWidth, col == m_nPrintColumn && col >= GetFixedColumnCount())) break;
        if (CGridCellBase* pCell = GetCell(row, col)) pCell->PrintCell(pDC, row, col, rect);
        PrintCellLines(pDC, m_nGridLines, rect, col == 0 ? 0 : 1,
                       row == 0 ? std::optional<int>(rect.top) : std::nullopt, row == 0 ? 0 : 1,
                       bFirst ? std::optional<int>(rect.left - 1) : std::nullopt);
        if (VerticalLines(m_nGridLines)) bFirst = FALSE;
    }
}

// Goes down one fixed column at a time, restarting the vertical position for each. It reads
// m_nCurrPrintRow without changing it, so the data loop can still start from the same row.
void CGridCtrl::PrintRowButtons(CDC* pDC, CPrintInfo*)
{
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    CRect rect;
    rect.right = -1;
    BOOL bFirst = TRUE;
    for (int iCol = 0; iCol < GetFixedColumnCount(); iCol++) {
        if (GetColumnWidth(iCol) <= 0) continue;
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(iCol) - 1;
        rect.bottom = -1;
        for (int iRow = m_nCurrPrintRow; iRow < GetRowCount(); iRow++) {
            if (GetRowHeight(iRow) <= 0) continue;
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + GetRowHeight(iRow) - 1;
            // The same stop as in the data loop, so that the headings and the data rows beside
            // them end together.
            if (Overflows(rect.bottom, m_nPageHeight, iRow == m_nCurrPrintRow)) break;
            if (CGridCellBase* pCell = GetCell(iRow, iCol)) pCell->PrintCell(pDC, iRow, iCol, rect);
            PrintCellLines(pDC, m_nGridLines, rect, iCol == 0 ? 0 : 1,
                           bFirst ? std::optional<int>(rect.top - 1) : std::nullopt, iRow == 0 ? 0 : 1,
                           iCol == 0 ? std::optional<int>(rect.left) : std::nullopt);
            if (HorizontalLines(m_nGridLines)) bFirst = FALSE;
        }
    }
    pDC->SelectObject(pOldFont);
}

}  // namespace KyUI

// The grid's data exchange: the selection as tab-separated clipboard text, cut, paste, and drag and drop of the
// selection between grids and programs.
#include <cstring>
#include <string>
#include <vector>

#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

namespace {

// The first call only asks for the size, the second fills the buffer. The length is passed
// explicitly, so the result holds no terminating NUL. Empty input returns early because the API
// fails on a length of zero, and a failed conversion also gives an empty string.
std::string ToThreadCodePage(const std::wstring& wide)
{
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The reverse way, with the same two calls; the bytes need no terminator, as their count is
// passed.
std::wstring FromThreadCodePage(const char* bytes, std::size_t size)
{
    if (size == 0) return {};
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), out.data(), n);
    return out;
}

// The text of a clipboard block: up to its first NUL and at most its size.
template <class Char>
std::basic_string<Char> BlockText(HGLOBAL hMem)
{
    const auto* data = static_cast<const Char*>(GlobalLock(hMem));
    // GlobalSize can exceed what was asked for, so the NUL marks the real end, and the size stops
    // the scan in a block that has none. The division drops an odd last byte of wide text.
    const std::size_t n = GlobalSize(hMem) / sizeof(Char);
    std::size_t len = 0;
    while (data && len < n && data[len] != Char(0)) ++len;
    std::basic_string<Char> text(data ? data : nullptr, data ? len : 0);
    GlobalUnlock(hMem);
    return text;
}

// The pasted text: the wide text when offered (it holds what the code page cannot), else CF_TEXT.
std::wstring PastedText(COleDataObject* pDataObject)
{
    if (pDataObject->IsDataAvailable(CF_UNICODETEXT))
        if (HGLOBAL hMem = pDataObject->GetGlobalData(CF_UNICODETEXT)) {
            std::wstring text = BlockText<wchar_t>(hMem);
            // GetGlobalData hands its block to the caller, so it is freed here, after the text has
            // been copied out. A null handle for the wide text falls through to CF_TEXT.
            GlobalFree(hMem);
            return text;
        }
    HGLOBAL hMem = pDataObject->GetGlobalData(CF_TEXT);
    if (!hMem) return {};
    const std::string bytes = BlockText<char>(hMem);
    GlobalFree(hMem);
    return FromThreadCodePage(bytes.data(), bytes.size());
}

// Strips blanks at both ends and keeps inner ones: " a b \r" gives "a b". Text of blanks alone
// gives an empty string. This also removes the carriage return that splitting at line feeds leaves
// behind.
std::wstring Trimmed(const std::wstring& s)
{
    const wchar_t* ws = L" \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(ws);
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// Copies the bytes into a movable block, the kind the clipboard takes. The caller owns it until it
// passes it on; null when the allocation fails.
HGLOBAL NewGlobal(const void* data, std::size_t size)
{
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!hMem) return nullptr;
    std::memcpy(GlobalLock(hMem), data, size);
    GlobalUnlock(hMem);
    return hMem;
}

}  // namespace

void CGridCtrl::CutSelectedText()
{
    if (!IsEditable()) return;
    // The cell ids are copied first, so the loop does not depend on the selection map staying
    // unchanged while cells are modified.
    std::vector<CCellID> cells;
    cells.reserve(m_SelectedCellMap.size());
    for (const auto& [key, cell] : m_SelectedCellMap) cells.push_back(cell);
    for (const CCellID& cell : cells) ValidateAndModifyCellContents(cell.row, cell.col, L"");
}

// Returns a data source that the caller has to hand to the clipboard or delete, or null when there
// is no valid selection or memory runs out.
COleDataSource* CGridCtrl::CopyTextFromGrid()
{
    const CCellRange Selection = GetSelectedCellRange();
    if (!IsValid(Selection)) return nullptr;
    // In virtual mode the parent is told which range is about to be read; the hint with -1 in all
    // places after the loop ends that.
    if (GetVirtualMode()) SendCacheHintToParent(Selection);
    CSharedFile sf(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4096);
    std::wstring all;
    for (int row = Selection.GetMinRow(); row <= Selection.GetMaxRow(); row++) {
        if (GetRowHeight(row) == 0) continue;
        std::wstring line;
        for (int col = Selection.GetMinCol(); col <= Selection.GetMaxCol(); col++) {
            if (GetColumnWidth(col) == 0) continue;
            CGridCellBase* pCell = GetCell(row, col);
            // An unselected cell inside the range adds no text but keeps its tab, so columns stay
            // aligned: with the middle of three cells unselected the line is "a\t\tc". Hidden rows
            // and columns are skipped entirely.
            if (pCell && (pCell->GetState() & GV_STATE_SELECTED) && pCell->GetText()) line += pCell->GetText();
            if (col != Selection.GetMaxCol()) line += L'\t';
        }
        if (row != Selection.GetMaxRow()) line += L"\r\n";
        const std::string bytes = ToThreadCodePage(line);
        sf.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        all += line;
    }
    // CF_TEXT has to end in a NUL. It is written once after the last row and counts in the length
    // taken below.
    const char terminator = '\0';
    sf.Write(&terminator, 1);
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
    const SIZE_T dwLen = static_cast<SIZE_T>(sf.GetLength());
    HGLOBAL hMem = sf.Detach();
    if (!hMem) return nullptr;
    // The shared file grows in steps of 4096 bytes, so the block is cut to the length really
    // written.
    hMem = ::GlobalReAlloc(hMem, dwLen, GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT);
    if (!hMem) return nullptr;
    // The wide text beside CF_TEXT: the code page loses the characters outside it.
    HGLOBAL hWide = NewGlobal(all.c_str(), (all.size() + 1) * sizeof(wchar_t));
    auto* pSource = new COleDataSource();
    // The data source takes over both blocks, so they are not freed here. Failing to make the wide
    // one still leaves CF_TEXT usable.
    pSource->CacheGlobalData(CF_TEXT, hMem);
    if (hWide) pSource->CacheGlobalData(CF_UNICODETEXT, hWide);
    return pSource;
}

// Writes lines downward and fields rightward from the given cell and drops what falls outside the
// grid. CF_TEXT must be on offer even when the wide text is the one read.
BOOL CGridCtrl::PasteTextToGrid(CCellID cell, COleDataObject* pDataObject, BOOL bSelectPastedCells)
{
    if (!IsValid(cell) || !IsEditable() || (GetItemState(cell.row, cell.col) & GV_STATE_READONLY) || !pDataObject ||
        !pDataObject->IsDataAvailable(CF_TEXT))
        return FALSE;
    const std::wstring text = PastedText(pDataObject);
    CCellRange PasteRange(cell.row, cell.col, -1, -1);
    int nLine = 0;
    std::size_t pos = 0;
    for (bool more = true; more;) {
        const std::size_t lf = text.find(L'\n', pos);
        // Text ending in a line feed yields one last empty line, which has no fields and so
        // changes no cell.
        more = lf != std::wstring::npos;
        const std::wstring line = text.substr(pos, more ? lf - pos : std::wstring::npos);
        pos = more ? lf + 1 : text.size();
        int iRowVis = cell.row + nLine;
        while (iRowVis < GetRowCount() && GetRowHeight(iRowVis) <= 0) {
            // Raising nLine as well keeps later lines below the skipped row: pasting at row 2 with
            // row 3 hidden puts the lines in rows 2, 4 and 5. Columns work the same way.
            nLine++;
            iRowVis++;
        }
        int nColumn = 0;
        for (std::size_t fieldStart = 0; fieldStart < line.size(); nColumn++) {
            // Tabs and commas both separate, so "1,5" fills two cells. An empty field between
            // separators clears its cell, but nothing is written after a separator that ends the
            // line.
            const std::size_t sep = line.find_first_of(L"\t,", fieldStart);
            const std::wstring field =
                line.substr(fieldStart, sep == std::wstring::npos ? std::wstring::npos : sep - fieldStart);
            fieldStart = sep == std::wstring::npos ? line.size() : sep + 1;
            int iColVis = cell.col + nColumn;
            while (iColVis < GetColumnCount() && GetColumnWidth(iColVis) <= 0) {
                nColumn++;
                iColVis++;
            }
            // The loop's nColumn++ still runs on continue, so the rest of the line is consumed.
            if (!IsValid(iRowVis, iColVis)) continue;
            ValidateAndModifyCellContents(iRowVis, iColVis, Trimmed(field).c_str());
            SetItemState(iRowVis, iColVis,
                         GetItemState(iRowVis, iColVis) & ~(GV_STATE_SELECTED | GV_STATE_HALFSELECTED));
            // The range grows only with cells really written, and its far corner is what gets
            // selected below.
            if (iRowVis > PasteRange.GetMaxRow()) PasteRange.SetMaxRow(iRowVis);
            if (iColVis > PasteRange.GetMaxCol()) PasteRange.SetMaxCol(iColVis);
        }
        nLine++;
    }
    if (bSelectPastedCells) {
        SetSelectedRange(cell.row, cell.col, PasteRange.GetMaxRow(), PasteRange.GetMaxCol(), TRUE, TRUE);
    } else {
        ResetSelectedRange();
        Refresh();
    }
    return TRUE;
}

void CGridCtrl::OnEditCut()
{
    if (!IsEditable()) return;
    COleDataSource* pSource = CopyTextFromGrid();
    if (!pSource) return;
    // SetClipboard passes the data source to OLE, so it is not deleted here. Clearing comes after
    // copying, and a failed copy clears nothing.
    pSource->SetClipboard();
    CutSelectedText();
}

void CGridCtrl::OnEditCopy()
{
    if (COleDataSource* pSource = CopyTextFromGrid()) pSource->SetClipboard();
}

void CGridCtrl::OnEditPaste()
{
    if (!IsEditable()) return;
    const CCellRange cellRange = GetSelectedCellRange();
    CCellID cell;
    // The target is the top left of the selection, else the focus cell, else the first non-fixed
    // cell; with none of them valid nothing is pasted.
    if (cellRange.IsValid()) {
        cell = cellRange.GetTopLeft();
    } else {
        cell = GetFocusCell();
        if (!IsValid(cell)) cell = GetTopleftNonFixedCell();
        if (!IsValid(cell)) return;
    }
    // Into an open edit: the edit pastes.
    if (IsItemEditing(cell.row, cell.col)) {
        CGridCellBase* pCell = GetCell(cell.row, cell.col);
        CWnd* pEditWnd = pCell ? pCell->GetEditWnd() : nullptr;
        if (pEditWnd && pEditWnd->IsKindOf(RUNTIME_CLASS(CEdit))) {
            pEditWnd->SendMessage(WM_PASTE, 0, 0);
            return;
        }
    }
    COleDataObject obj;
    if (obj.AttachClipboard()) PasteTextToGrid(cell, &obj, TRUE);
}

void CGridCtrl::OnEditSelectAll()
{
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(LVN_ITEMCHANGING));
    SelectAllCells();
    SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, static_cast<int>(LVN_ITEMCHANGED));
}

void CGridCtrl::OnBeginDrag()
{
    if (!m_bAllowDragAndDrop) return;
    COleDataSource* pSource = CopyTextFromGrid();
    if (!pSource) return;
    const CCellID topLeft = GetSelectedCellRange().GetTopLeft();
    SendMessageToParent(topLeft.row, topLeft.col, static_cast<int>(LVN_BEGINDRAG));
    // Set before DoDragDrop, which returns only when the drag is over: a drop on this same grid
    // runs OnDrop meanwhile, and that resets the mode.
    m_MouseMode = MOUSE_DRAGGING;
    m_bLMouseButtonDown = FALSE;
    const DROPEFFECT dropEffect = pSource->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // The source cells are cleared only when the target reports a move; a copy or a cancelled drag
    // leaves them.
    if (dropEffect & DROPEFFECT_MOVE) CutSelectedText();
    // Unlike with SetClipboard, the data source still belongs to this method after the drag.
    delete pSource;
}

DROPEFFECT CGridCtrl::OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (!m_bAllowDragAndDrop || !pDataObject->IsDataAvailable(CF_TEXT)) return DROPEFFECT_NONE;
    // This member remembers the cell under the drag between the calls; OnDragOver, OnDragLeave and
    // OnDrop use it to clear the highlight and find the target.
    m_LastDragOverCell = GetCellFromPt(point, FALSE);
    if (!IsValid(m_LastDragOverCell) || !IsCellEditable(m_LastDragOverCell)) return DROPEFFECT_NONE;
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) | GV_STATE_DROPHILITED);
    RedrawCell(m_LastDragOverCell);
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CGridCtrl::OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (!m_bAllowDragAndDrop || !IsEditable() || !pDataObject->IsDataAvailable(CF_TEXT)) return DROPEFFECT_NONE;
    CCellID cell = GetCellFromPt(point, FALSE);
    if (!IsValid(cell)) {
        // The highlight is removed first, because OnDragLeave finds the cell through the member
        // that the next line resets.
        OnDragLeave();
        m_LastDragOverCell = CCellID(-1, -1);
        return DROPEFFECT_NONE;
    }
    if (!IsCellEditable(cell)) return DROPEFFECT_NONE;
    // State and drawing change only when the pointer enters another cell, not on each mouse move
    // within one.
    if (cell != m_LastDragOverCell) {
        if (IsValid(m_LastDragOverCell)) {
            SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                         GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GV_STATE_DROPHILITED);
            RedrawCell(m_LastDragOverCell);
        }
        m_LastDragOverCell = cell;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GV_STATE_DROPHILITED);
        RedrawCell(cell);
    }
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CGridCtrl::OnDragLeave()
{
    if (!IsValid(m_LastDragOverCell)) return;
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GV_STATE_DROPHILITED);
    RedrawCell(m_LastDragOverCell);
}

BOOL CGridCtrl::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint)
{
    m_MouseMode = MOUSE_NOTHING;
    if (!m_bAllowDragAndDrop || !IsValid(m_LastDragOverCell) || !IsCellEditable(m_LastDragOverCell)) return FALSE;
    // Clears the highlight but keeps m_LastDragOverCell, which the paste needs. The drop thus
    // lands in the last cell recorded during the drag, not one worked out from the drop point.
    OnDragLeave();
    return PasteTextToGrid(m_LastDragOverCell, pDataObject, FALSE);
}

// Draws the focus cell into a new image list that the caller has to delete; null when the cell has
// no rectangle or the list cannot be made.
CImageList* CGridCtrl::CreateDragImage(CPoint* pHotSpot)
{
    CDC* pDC = GetDC();
    if (!pDC) return nullptr;
    CRect rect;
    const CCellID cell = GetFocusCell();
    if (!GetCellRect(cell.row, cell.col, rect)) {
        ReleaseDC(pDC);
        return nullptr;
    }
    // Moved to the origin, as the bitmap covers just this one cell. The hot spot becomes the
    // cell's bottom right corner.
    rect.OffsetRect(-rect.left, -rect.top);
    if (pHotSpot) {
        pHotSpot->x = rect.Width();
        pHotSpot->y = rect.Height();
    }
    auto* pList = new CImageList;
    if (!pList->Create(rect.Width(), rect.Height(), ILC_MASK, 1, 1)) {
        delete pList;
        ReleaseDC(pDC);
        return nullptr;
    }
    CDC MemDC;
    CBitmap bm;
    MemDC.CreateCompatibleDC(pDC);
    bm.CreateCompatibleBitmap(pDC, rect.Width(), rect.Height());
    CBitmap* pOldBitmap = MemDC.SelectObject(&bm);
    MemDC.SetWindowOrg(0, 0);
    if (CGridCellBase* pCell = GetCell(cell.row, cell.col)) pCell->Draw(&MemDC, cell.row, cell.col, rect, FALSE);
    // The bitmap has to leave the memory DC before Add, which cannot use one that is still
    // selected.
    MemDC.SelectObject(pOldBitmap);
    ReleaseDC(pDC);
    // The plain default background serves as the mask colour, so those pixels are transparent
    // while dragging. Add copies the image, so the bitmap can be deleted afterwards.
    pList->Add(&bm, GetDefaultCell(FALSE, FALSE)->GetBackClr());
    bm.DeleteObject();
    return pList;
}

}  // namespace KyUI

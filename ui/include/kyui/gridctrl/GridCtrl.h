/*
 * Holds the state of the grid window and the operations on it. Cells hang from m_RowData as an
 * array of rows, sizes sit in two arrays with running sums beside them, and the selection lives in
 * maps keyed by row and column. The mouse handlers share one current mode, while a key press
 * travels as a KeyMove record from the routine that picks the target to the ones that select and
 * scroll. Column and row work shares helpers that take an Axis. Looks that a cell leaves open come
 * from four default cells owned by the grid, and the requests to the owner begin with an NMHDR.
 */
#pragma once
// KyUI::CGridCtrl: a grid window of rows and columns whose first rows and columns may be fixed headers, one cell
// object per cell or, in virtual mode, cells asked of the owner; selection, sizing, sorting, mouse and keyboard.
#include <unordered_map>

#include "kyui/gridctrl/GridCell.h"
#include "kyui/gridctrl/GridDropTarget.h"
#include "kyui/gridctrl/GridSizeIndex.h"
#include "kyui/gridctrl/TitleTip.h"

namespace KyUI {

// The item record of SetItem / GetItem and of the display requests of virtual mode.
typedef struct _GV_ITEM {
    int row;
    int col;
    // A combination of GV_MASK bits naming the fields that count. Row and column have no bit of
    // their own.
    UINT mask;
    UINT nState;
    DWORD nFormat;
    int iImage;
    COLORREF crBkClr;
    COLORREF crFgClr;
    LPARAM lParam;
    LOGFONT lfFont;
    UINT nMargin;
    // A real CString, not a caller's buffer as in the list view's item record. The record
    // therefore has to be constructed and copied as an object; clearing it with memset or copying
    // it with memcpy would break the string.
    CString strText;
} GV_ITEM;

typedef struct tagGV_DISPINFO {
    // The header comes first so that a pointer to the record can travel as an NMHDR pointer in a
    // WM_NOTIFY message and be cast back by the receiver. The two records below follow the same
    // rule.
    NMHDR hdr;
    GV_ITEM item;
} GV_DISPINFO;

typedef struct tagNM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
} NM_GRIDVIEW, GV_NOTIFYINFO;

typedef struct tagGV_CACHEHINT {
    NMHDR hdr;
    CCellRange range;
} GV_CACHEHINT, GV_CACHEHINTINFO;

typedef int (*GV_DISPCALLBACK)(GV_DISPINFO*, LPARAM);
// Declared inside KyUI, so within this namespace the unqualified name means this type and not the
// one of the common controls header.
typedef int (*PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// Single bits, to be combined: text and image together are 0x0003.
inline constexpr UINT GV_MASK_TEXT = 0x0001;
inline constexpr UINT GV_MASK_IMAGE = 0x0002;
inline constexpr UINT GV_MASK_PARAM = 0x0004;
inline constexpr UINT GV_MASK_STATE = 0x0008;
inline constexpr UINT GV_MASK_BKCLR = 0x0010;
inline constexpr UINT GV_MASK_FGCLR = 0x0020;
inline constexpr UINT GV_MASK_FORMAT = 0x0040;
inline constexpr UINT GV_MASK_FONT = 0x0080;
inline constexpr UINT GV_MASK_MARGIN = 0x0100;
inline constexpr UINT GV_MASK_ALL = 0xFFFFFFFF;

inline constexpr int GV_LINES_NONE = 0;
inline constexpr int GV_LINES_HORZ = 1;
inline constexpr int GV_LINES_VERT = 2;
// The sum of the two single directions, so a test for GV_LINES_HORZ or GV_LINES_VERT as a bit also
// succeeds for both.
inline constexpr int GV_LINES_BOTH = 3;

inline constexpr int GV_AUTOSIZE_DEFAULT = 0;
inline constexpr int GV_AUTOSIZE_HEADER = 1;
inline constexpr int GV_AUTOSIZE_DATA = 2;
inline constexpr int GV_AUTOSIZE_BOTH = 3;

// The low byte asks for a state and the next one gives directions, so one flag word carries both.
// These are not the GV_STATE bits: fixed is 0x0010 in both sets, but modified is 0x0020 here and
// 0x0080 there, so a cell's state word cannot be passed as search flags.
inline constexpr int GV_NEXT_FOCUSED = 0x0001;
inline constexpr int GV_NEXT_SELECTED = 0x0002;
inline constexpr int GV_NEXT_DROPHILITED = 0x0004;
inline constexpr int GV_NEXT_READONLY = 0x0008;
inline constexpr int GV_NEXT_FIXED = 0x0010;
inline constexpr int GV_NEXT_MODIFIED = 0x0020;
inline constexpr int GV_NEXT_HALFSELECTED = 0x0040;
inline constexpr int GV_NEXT_ABOVE = 0x0100;
inline constexpr int GV_NEXT_BELOW = 0x0200;
inline constexpr int GV_NEXT_TOLEFT = 0x0400;
inline constexpr int GV_NEXT_TORIGHT = 0x0800;
inline constexpr int GV_NEXT_AREA = GV_NEXT_BELOW | GV_NEXT_TORIGHT;
// Comes to 0x0E00: below, to the left and to the right, without GV_NEXT_ABOVE. GV_NEXT_AREA is
// 0x0A00.
inline constexpr int GV_NEXT_ALL = GV_NEXT_BELOW | GV_NEXT_TOLEFT | GV_NEXT_TORIGHT;

#ifndef LVN_ITEMCHANGING
#define LVN_ITEMCHANGING (0U - 100)
#define LVN_ITEMCHANGED (0U - 101)
#endif
#ifndef LVN_BEGINDRAG
#define LVN_BEGINDRAG (0U - 109)
#endif
#ifndef LVN_ODCACHEHINT
#define LVN_ODCACHEHINT (0U - 113)
#endif
#ifndef LVN_BEGINLABELEDITW
#define LVN_BEGINLABELEDITW (0U - 175)
#define LVN_ENDLABELEDITW (0U - 176)
#endif
#ifndef LVN_GETDISPINFOW
#define LVN_GETDISPINFOW (0U - 177)
#endif

#ifndef ID_EDIT_COPY
// One test guards all four ids, so a header that defines ID_EDIT_COPY is expected to define the
// other three too. The values are those of MFC's standard edit commands, which lets ordinary Edit
// menu items reach the grid.
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#endif
#define GRIDCTRL_CLASSNAME L"MFCGridCtrl"
#define IDC_INPLACE_CONTROL 8

// The comparisons of SortItems: the two cells (KyUI::CGridCellBase*) and the caller's data.
int pfnCellTextCompare(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
int pfnCellNumericCompare(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// The run-time class macro needs a constructor callable without arguments, which the all-default
// constructor below provides. Cells reach the grid's protected members through the friend
// declaration.
class CGridCtrl : public CWnd {
    DECLARE_DYNCREATE(CGridCtrl)
    friend class CGridCellBase;

public:
    // One mode holds at a time and says how the next mouse event is to be read. The "over" and
    // "prepare" values are waiting states, kept apart from the sizing, editing or dragging that
    // may follow.
    enum eMouseModes {
        MOUSE_NOTHING,
        MOUSE_SELECT_ALL,
        MOUSE_SELECT_COL,
        MOUSE_SELECT_ROW,
        MOUSE_SELECT_CELLS,
        MOUSE_SCROLLING_CELLS,
        MOUSE_OVER_ROW_DIVIDE,
        MOUSE_SIZING_ROW,
        MOUSE_OVER_COL_DIVIDE,
        MOUSE_SIZING_COL,
        MOUSE_PREPARE_EDIT,
        MOUSE_PREPARE_DRAG,
        MOUSE_DRAGGING
    };
    // Second names for the same modes, typed int as SetMouseMode takes and returns them. Each is
    // defined from its enumerator, so reordering the enum keeps the two sets in step.
    static constexpr int GV_MOUSE_IDLE = MOUSE_NOTHING;
    static constexpr int GV_MOUSE_SELECTALL = MOUSE_SELECT_ALL;
    static constexpr int GV_MOUSE_SELECTCOLUMNS = MOUSE_SELECT_COL;
    static constexpr int GV_MOUSE_SELECTROWS = MOUSE_SELECT_ROW;
    static constexpr int GV_MOUSE_SELECTCELLS = MOUSE_SELECT_CELLS;
    static constexpr int GV_MOUSE_SCROLLCELLS = MOUSE_SCROLLING_CELLS;
    static constexpr int GV_MOUSE_OVERROWDIVIDER = MOUSE_OVER_ROW_DIVIDE;
    static constexpr int GV_MOUSE_SIZINGROW = MOUSE_SIZING_ROW;
    static constexpr int GV_MOUSE_OVERCOLDIVIDER = MOUSE_OVER_COL_DIVIDE;
    static constexpr int GV_MOUSE_SIZINGCOL = MOUSE_SIZING_COL;
    static constexpr int GV_MOUSE_PREPAREEDIT = MOUSE_PREPARE_EDIT;
    static constexpr int GV_MOUSE_PREPAREDRAG = MOUSE_PREPARE_DRAG;
    static constexpr int GV_MOUSE_DRAGGING = MOUSE_DRAGGING;

    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    // Members such as the title tip, the drop target and the cell arrays are gone before the CWnd
    // destructor runs. A window that is still open therefore has to be closed from this
    // destructor's body, or late messages would meet destroyed members.
    ~CGridCtrl() override;
    // Hides CWnd's own Create, whose parameters differ. Callers pass the rectangle first and need
    // no class name.
    BOOL Create(const RECT& rect, CWnd* parent, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

    // Structure.
    int GetRowCount() const { return m_nRows; }
    // Row and column counts include the fixed ones, which come first: with 10 rows of which 2 are
    // fixed, the data rows are 2 to 9.
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    BOOL SetRowCount(int nRows = 10);
    BOOL SetColumnCount(int nCols = 10);
    BOOL SetFixedRowCount(int nFixedRows = 1);
    BOOL SetFixedColumnCount(int nFixedCols = 1);
    int InsertColumn(LPCTSTR strHeading, UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int nColumn = -1);
    int InsertRow(LPCTSTR strHeading, int nRow = -1);
    BOOL DeleteColumn(int nColumn);
    BOOL DeleteRow(int nRow);
    BOOL DeleteNonFixedRows();
    BOOL DeleteAllItems();
    void ClearCells(CCellRange Selection);
    // Either direction suffices, so the corner counts as well. With 1 fixed row and 2 fixed
    // columns, (0, 5) and (7, 1) are fixed and (1, 2) is not. No bounds are tested: a negative
    // index counts as fixed wherever that direction's fixed count is zero or more, so check
    // IsValid first.
    BOOL IsCellFixed(int nRow, int nCol) const { return nRow < m_nFixedRows || nCol < m_nFixedCols; }

    // Sizes (row heights and column widths).
    int GetRowHeight(int nRow) const;
    BOOL SetRowHeight(int row, int height);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    long GetVirtualWidth() const;
    long GetVirtualHeight() const;
    void SetDefCellWidth(int nWidth);
    void SetDefCellHeight(int nHeight);
    void SetDefCellMargin(int nMargin);
    // The three default-size getters read the ordinary default cell. The defaults of the fixed
    // cells are separate objects and may hold other values.
    int GetDefCellWidth() const { return m_cellDefault.GetWidth(); }
    int GetDefCellHeight() const { return m_cellDefault.GetHeight(); }
    int GetDefCellMargin() const { return static_cast<int>(m_cellDefault.GetMargin()); }
    CSize GetTextExtent(int nRow, int nCol, LPCTSTR str);
    // GetItemText returns a temporary string that lives until the whole call has ended, so the
    // pointer taken from it stays good while the text is measured.
    CSize GetCellTextExtent(int nRow, int nCol) { return GetTextExtent(nRow, nCol, GetItemText(nRow, nCol)); }
    BOOL AutoSizeRow(int nRow, BOOL bResetScroll = TRUE);
    BOOL AutoSizeColumn(int nCol, UINT nAutoSizeStyle = GV_AUTOSIZE_DEFAULT, BOOL bResetScroll = TRUE);
    void AutoSizeRows();
    void AutoSizeColumns(UINT nAutoSizeStyle = GV_AUTOSIZE_DEFAULT);
    void AutoSize(UINT nAutoSizeStyle = GV_AUTOSIZE_DEFAULT);
    void ExpandColumnsToFit(BOOL bExpandFixed = TRUE);
    void ExpandLastColumn();
    void ExpandRowsToFit(BOOL bExpandFixed = TRUE);
    void ExpandToFit(BOOL bExpandFixed = TRUE);
    void AutoFill();
    // Only stores the style; no column changes its width until a sizing call is made.
    void SetAutoSizeStyle(int nStyle = GV_AUTOSIZE_BOTH) { m_nAutoSizeColumnStyle = nStyle; }
    int GetAutoSizeStyle() const { return m_nAutoSizeColumnStyle; }

    // Settings.
    void SetGridBkColor(COLORREF clr) { m_crGridBkColor = clr; }
    COLORREF GetGridBkColor() const { return m_crGridBkColor; }
    // Another name for the grid background. The background behind cell text is a different
    // setting, held by the default cell and set with SetTextBkColor.
    void SetBkColor(COLORREF clr) { SetGridBkColor(clr); }
    COLORREF GetBkColor() const { return GetGridBkColor(); }
    // Like most of the inline setters below, this stores a value and asks for no repaint. A change
    // made while the grid is on screen needs a Refresh to be sure of showing.
    void SetGridLineColor(COLORREF clr) { m_crGridLineColor = clr; }
    COLORREF GetGridLineColor() const { return m_crGridLineColor; }
    void SetGridColor(COLORREF clr) { SetGridLineColor(clr); }
    COLORREF GetGridColor() const { return GetGridLineColor(); }
    // Changes the ordinary default cell. A cell with a text colour of its own keeps it, and fixed
    // cells have default cells of their own.
    void SetTextColor(COLORREF clr) { m_cellDefault.SetTextClr(clr); }
    COLORREF GetTextColor() const { return m_cellDefault.GetTextClr(); }
    void SetTextBkColor(COLORREF clr) { m_cellDefault.SetBackClr(clr); }
    COLORREF GetTextBkColor() const { return m_cellDefault.GetBackClr(); }
    void SetFixedTextColor(COLORREF clr);
    // Reads the default of the fixed rows alone. A colour given separately to the fixed-column or
    // corner default cell does not show up here, nor in GetFixedBkColor.
    COLORREF GetFixedTextColor() const { return m_cellFixedRowDef.GetTextClr(); }
    void SetFixedBkColor(COLORREF clr);
    COLORREF GetFixedBkColor() const { return m_cellFixedRowDef.GetBackClr(); }
    void SetTitleTipBackClr(COLORREF clr = CLR_DEFAULT) { m_crTTipBackClr = clr; }
    COLORREF GetTitleTipBackClr() const { return m_crTTipBackClr; }
    void SetTitleTipTextClr(COLORREF clr = CLR_DEFAULT) { m_crTTipTextClr = clr; }
    COLORREF GetTitleTipTextClr() const { return m_crTTipTextClr; }
    // Keeps the pointer, not a copy, so the image list has to stay alive for as long as the grid
    // may draw from it.
    void SetImageList(CImageList* pList) { m_pImageList = pList; }
    CImageList* GetImageList() const { return m_pImageList; }
    void SetGridLines(int nWhichLines = GV_LINES_BOTH);
    int GetGridLines() const { return m_nGridLines; }
    void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetListMode(BOOL bEnableListMode = TRUE);
    BOOL GetListMode() const { return m_bListMode; }
    void SetSingleRowSelection(BOOL bSing = TRUE) { m_bSingleRowSelection = bSing; }
    // The stored flag takes effect in list mode alone. After SetSingleRowSelection(TRUE) this
    // still answers FALSE until m_bListMode is set, and the request is remembered meanwhile. The
    // column counterpart has no such condition.
    BOOL GetSingleRowSelection() const { return m_bSingleRowSelection && m_bListMode; }
    void SetSingleColSelection(BOOL bSing = TRUE) { m_bSingleColSelection = bSing; }
    BOOL GetSingleColSelection() const { return m_bSingleColSelection; }
    void EnableSelection(BOOL bEnable = TRUE);
    BOOL IsSelectable() const { return m_bEnableSelection; }
    void SetFixedColumnSelection(BOOL bSelect) { m_bFixedColumnSelection = bSelect; }
    BOOL GetFixedColumnSelection() const { return m_bFixedColumnSelection; }
    void SetFixedRowSelection(BOOL bSelect) { m_bFixedRowSelection = bSelect; }
    BOOL GetFixedRowSelection() const { return m_bFixedRowSelection; }
    void EnableDragAndDrop(BOOL bAllow = TRUE) { m_bAllowDragAndDrop = bAllow; }
    BOOL GetDragAndDrop() const { return m_bAllowDragAndDrop; }
    void SetRowResize(BOOL bResize = TRUE) { m_bAllowRowResize = bResize; }
    BOOL GetRowResize() const { return m_bAllowRowResize; }
    void SetColumnResize(BOOL bResize = TRUE) { m_bAllowColumnResize = bResize; }
    BOOL GetColumnResize() const { return m_bAllowColumnResize; }
    void SetHeaderSort(BOOL bSortOnClick = TRUE) { m_bSortOnClick = bSortOnClick; }
    BOOL GetHeaderSort() const { return m_bSortOnClick; }
    void SetHandleTabKey(BOOL bHandleTab = TRUE) { m_bHandleTabKey = bHandleTab; }
    BOOL GetHandleTabKey() const { return m_bHandleTabKey; }
    void SetDoubleBuffering(BOOL bBuffer = TRUE) { m_bDoubleBuffer = bBuffer; }
    BOOL GetDoubleBuffering() const { return m_bDoubleBuffer; }
    void EnableTitleTips(BOOL bEnable = TRUE) { m_bTitleTips = bEnable; }
    BOOL GetTitleTips() const { return m_bTitleTips; }
    void SetSortColumn(int nCol);
    int GetSortColumn() const { return m_nSortColumn; }
    // Records the direction without sorting anything; the rows move when one of the sort functions
    // is called.
    void SetSortAscending(BOOL bAscending) { m_bAscending = bAscending; }
    BOOL GetSortAscending() const { return m_bAscending; }
    void SetTrackFocusCell(BOOL bTrack) { m_bTrackFocusCell = bTrack; }
    BOOL GetTrackFocusCell() const { return m_bTrackFocusCell; }
    void SetFrameFocusCell(BOOL bFrame) { m_bFrameFocus = bFrame; }
    BOOL GetFrameFocusCell() const { return m_bFrameFocus; }
    void EnableWysiwygPrinting(BOOL bEnable = TRUE) { m_bWysiwygPrinting = bEnable; }
    BOOL GetWysiwygPrinting() const { return m_bWysiwygPrinting; }
    void SetShadedPrintOut(BOOL bEnable = TRUE) { m_bShadedPrintOut = bEnable; }
    BOOL GetShadedPrintOut() const { return m_bShadedPrintOut; }
    void EnableHiddenColUnhide(BOOL bEnable = TRUE) { m_bHiddenColUnhide = bEnable; }
    BOOL GetHiddenColUnhide() const { return m_bHiddenColUnhide; }
    void EnableHiddenRowUnhide(BOOL bEnable = TRUE) { m_bHiddenRowUnhide = bEnable; }
    BOOL GetHiddenRowUnhide() const { return m_bHiddenRowUnhide; }
    void EnableColumnHide(BOOL bEnable = TRUE) { m_bAllowColHide = bEnable; }
    BOOL GetColumnHide() const { return m_bAllowColHide; }
    void EnableRowHide(BOOL bEnable = TRUE) { m_bAllowRowHide = bEnable; }
    BOOL GetRowHide() const { return m_bAllowRowHide; }

    // Cells.
    CGridCellBase* GetCell(int nRow, int nCol) const;
    // The two flags distinguish the four default cells: ordinary, fixed row, fixed column and the
    // corner where both hold. The cells are members of the grid, so a caller must not delete what
    // it gets here.
    CGridCellBase* GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const;
    // The class has to support dynamic creation, as CGridCell does with DECLARE_DYNCREATE. One
    // that has DECLARE_DYNAMIC alone, such as the abstract base cell, cannot be created from its
    // run-time class.
    BOOL SetCellType(int nRow, int nCol, CRuntimeClass* pRuntimeClass);
    BOOL SetDefaultCellType(CRuntimeClass* pRuntimeClass);

    // Items, virtual mode, notifications and the modified flag.
    void SetVirtualMode(BOOL bVirtual);
    BOOL GetVirtualMode() const { return m_bVirtualMode; }
    // Function and parameter are replaced together, so a new callback is not left paired with the
    // parameter of the old one. Whatever lParam points to must outlive the registration, and a
    // null function takes the callback away.
    void SetCallbackFunc(GV_DISPCALLBACK pCallback, LPARAM lParam)
    {
        m_pfnCallback = pCallback;
        m_lParam = lParam;
    }
    GV_DISPCALLBACK GetCallbackFunc() const { return m_pfnCallback; }
    BOOL SetItem(const GV_ITEM* pItem);
    BOOL GetItem(GV_ITEM* pItem);
    BOOL SetItemText(int nRow, int nCol, LPCTSTR str);
    // Formats into a local string and stores that: (2, 3, L"%d mm", 15) puts "15 mm" into row 2,
    // column 3. CString::Format does not check the arguments against the format, so each must
    // match its specifier; hand strings over as character pointers, not as CString objects.
    template <class... Args>
    BOOL SetItemTextFmt(int nRow, int nCol, LPCTSTR szFmt, const Args&... args)
    {
        CString text;
        text.Format(szFmt, args...);
        return SetItemText(nRow, nCol, text);
    }
    // As above, with the format taken from a string resource. An id without a string leaves the
    // format empty, and the cell then receives an empty text.
    template <class... Args>
    BOOL SetItemTextFmtID(int nRow, int nCol, UINT nID, const Args&... args)
    {
        CString format, text;
        format.LoadString(nID);
        text.Format(format.GetString(), args...);
        return SetItemText(nRow, nCol, text);
    }
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    BOOL SetItemImage(int nRow, int nCol, int iImage);
    int GetItemImage(int nRow, int nCol) const;
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
    UINT GetItemFormat(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    BOOL SetItemFont(int nRow, int nCol, const LOGFONT* lf);
    const LOGFONT* GetItemFont(int nRow, int nCol);
    BOOL IsItemEditing(int nRow, int nCol);
    void SetModified(BOOL bModified = TRUE, int nRow = -1, int nCol = -1);
    BOOL GetModified(int nRow = -1, int nCol = -1);

    // Geometry and scrolling.
    BOOL IsValid(int nRow, int nCol) const { return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols; }
    // The overloads that take a CCellID forward to the (row, column) form, so the bounds are
    // tested in one place.
    BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    BOOL IsValid(const CCellRange& range) const;
    // Ends are inclusive, hence the subtraction: 10 rows by 4 columns give (0, 0) to (9, 3), 40
    // cells. A grid without rows or columns ends at -1, which IsValid rejects and over which a
    // loop from minimum to maximum does nothing.
    CCellRange GetCellRange() const { return CCellRange(0, 0, GetRowCount() - 1, GetColumnCount() - 1); }
    BOOL GetCellOrigin(int nRow, int nCol, LPPOINT p);
    BOOL GetCellOrigin(const CCellID& cell, LPPOINT p) { return GetCellOrigin(cell.row, cell.col, p); }
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect);
    BOOL GetCellRect(const CCellID& cell, LPRECT pRect) { return GetCellRect(cell.row, cell.col, pRect); }
    BOOL GetTextRect(int nRow, int nCol, LPRECT pRect);
    BOOL GetTextRect(const CCellID& cell, LPRECT pRect) { return GetTextRect(cell.row, cell.col, pRect); }
    CCellID GetCellFromPt(CPoint point, BOOL bAllowFixedCellCheck = TRUE);
    BOOL IsCellVisible(int nRow, int nCol);
    BOOL IsCellVisible(CCellID cell) { return IsCellVisible(cell.row, cell.col); }
    void EnsureVisible(int nRow, int nCol);
    void EnsureVisible(CCellID& cell) { EnsureVisible(cell.row, cell.col); }

    // Selection, focus and redraw.
    void SetSelectedRange(const CCellRange& Range, BOOL bForceRepaint = FALSE, BOOL bSelectCells = TRUE);
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE,
                          BOOL bSelectCells = TRUE);
    CCellRange GetSelectedCellRange() const;
    // Counts the entries of the selection map, which holds a cell at most once. This need not
    // equal the size of GetSelectedCellRange, as a selection may have gaps.
    int GetSelectedCount() const { return static_cast<int>(m_SelectedCellMap.size()); }
    BOOL IsCellSelected(int nRow, int nCol) const;
    BOOL IsCellSelected(CCellID& cell) const { return IsCellSelected(cell.row, cell.col); }
    CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int nRow, int nCol) { return SetFocusCell(CCellID(nRow, nCol)); }
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsCellEditable(CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
    void SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars = FALSE);
    BOOL RedrawCell(int nRow, int nCol, CDC* pDC = nullptr);
    BOOL RedrawCell(const CCellID& cell, CDC* pDC = nullptr) { return RedrawCell(cell.row, cell.col, pDC); }
    BOOL RedrawRow(int row);
    BOOL RedrawColumn(int col);
    void Refresh();

    // Searching and sorting.
    CCellID GetNextItem(CCellID& cell, int nFlags) const;
    BOOL SortTextItems(int nCol, BOOL bAscending, LPARAM data = 0);
    BOOL SortItems(int nCol, BOOL bAscending, LPARAM data = 0);
    BOOL SortItems(PFNLVCOMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data = 0);
    // Stored for later sorts; nothing is reordered by setting it. The function receives two cell
    // pointers as LPARAM, in the manner of the two comparisons declared above the class.
    void SetCompareFunction(PFNLVCOMPARE pfnCompare) { m_pfnCompare = pfnCompare; }

    // Clipboard, drag and drop.
    virtual void CutSelectedText();
    virtual COleDataSource* CopyTextFromGrid();
    virtual BOOL PasteTextToGrid(CCellID cell, COleDataObject* pDataObject, BOOL bSelectPastedCells = TRUE);
    virtual void OnBeginDrag();
    virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();

    // Printing and delimited text files.
    void Print(CPrintDialog* pPrntDialog = nullptr);
    // All seven values are plain integers, so a swapped pair compiles without complaint. The order
    // is the same as in GetPrintMarginInfo: header, footer, left, right, top, bottom, gap.
    void SetPrintMarginInfo(int nHeaderHeight, int nFooterHeight, int nLeftMargin, int nRightMargin, int nTopMargin,
                            int nBottomMargin, int nGap);
    void GetPrintMarginInfo(int& nHeaderHeight, int& nFooterHeight, int& nLeftMargin, int& nRightMargin,
                            int& nTopMargin, int& nBottomMargin, int& nGap);
    // Belongs before the first OnPrint, with OnEndPrinting after the last one, since the fonts and
    // page measures kept in the printing members hold between these two calls.
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    BOOL Save(LPCTSTR filename, TCHAR chSeparator = L',');
    BOOL Load(LPCTSTR filename, TCHAR chSeparator = L',');

protected:
    virtual void PrintFixedRowCells(int nStartColumn, int nStopColumn, int& row, CRect& rect, CDC* pDC, BOOL& bFirst);
    virtual void PrintColumnHeadings(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintHeader(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintFooter(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintRowButtons(CDC* pDC, CPrintInfo* pInfo);
    virtual CImageList* CreateDragImage(CPoint* pHotSpot);
    virtual void OnFixedColumnClick(CCellID& cell);
    virtual void OnFixedRowClick(CCellID& cell);
    virtual void OnEditCell(int nRow, int nCol, CPoint point, UINT nChar);
    virtual void OnEndEditCell(int nRow, int nCol, CString str);
    virtual BOOL ValidateEdit(int nRow, int nCol, LPCTSTR str);
    virtual void EndEditing();
    virtual void OnDraw(CDC* pDC);
    // The counterpart of DestroyCell. A subclass that obtains its cells in another way has to
    // override both, so that a cell is released in the manner it was made.
    virtual CGridCellBase* CreateCell(int nRow, int nCol);
    virtual void DestroyCell(int nRow, int nCol);

    // MFC calls this both for a window made by Create and for one attached to a dialog control by
    // subclassing. Set-up placed here therefore serves both ways of making a grid.
    void PreSubclassWindow() override;
    BOOL RegisterWindowClass();
    BOOL Initialise();
    void SetupDefaultCells();
    BOOL SetCell(int nRow, int nCol, CGridCellBase* pCell);
    void StructureChanged();

    // Returns the mode it replaces, so a caller can switch for a moment and put the old mode back.
    int SetMouseMode(int nMode)
    {
        const int old = m_MouseMode;
        m_MouseMode = nMode;
        return old;
    }
    int GetMouseMode() const { return m_MouseMode; }

    LRESULT SendMessageToParent(int nRow, int nCol, int nMessage) const;
    LRESULT SendDisplayRequestToParent(GV_DISPINFO* pDisplayInfo) const;
    LRESULT SendCacheHintToParent(const CCellRange& range) const;

    CCellID GetTopleftNonFixedCell(BOOL bForceRecalculation = FALSE);
    CCellRange GetUnobstructedNonFixedCellRange(BOOL bForceRecalculation = FALSE);
    CCellRange GetVisibleNonFixedCellRange(LPRECT pRect = nullptr, BOOL bForceRecalculation = FALSE);
    BOOL GetCellRangeRect(const CCellRange& cellRange, LPRECT lpRect);
    BOOL MouseOverRowResizeArea(CPoint& point);
    BOOL MouseOverColumnResizeArea(CPoint& point);
    CPoint GetPointClicked(int nRow, int nCol, const CPoint& point);
    void ResetScrollBars();
    void EnableScrollBars(int nBar, BOOL bEnable = TRUE);
    // Bit 1 stands for the horizontal bar and bit 2 for the vertical one; 3 means both. These are
    // not the SB_ constants, where SB_HORZ is 0 and SB_VERT is 1.
    BOOL IsVisibleHScroll() const { return (m_nBarState & 1) != 0; }
    BOOL IsVisibleVScroll() const { return (m_nBarState & 2) != 0; }
    // The position inside a scroll message has 16 bits, so in a tall grid anything above 65535
    // would be cut off. The handlers need a position asked of the bar itself, which is a full int.
    int GetScrollPos32(int nBar, BOOL bGetTrackPos = FALSE);
    BOOL SetScrollPos32(int nBar, int nPos, BOOL bRedraw = TRUE);

    void ResetSelectedRange();
    void SelectAllCells();
    void SelectColumns(CCellID currentCell, BOOL bForceRedraw = FALSE, BOOL bSelectCells = TRUE);
    void SelectRows(CCellID currentCell, BOOL bForceRedraw = FALSE, BOOL bSelectCells = TRUE);
    void SelectCells(CCellID currentCell, BOOL bForceRedraw = FALSE, BOOL bSelectCells = TRUE);
    void OnSelecting(const CCellID& currentCell);
    BOOL InvalidateCellRect(int row, int col);
    BOOL InvalidateCellRect(const CCellID& cell) { return InvalidateCellRect(cell.row, cell.col); }
    BOOL InvalidateCellRect(const CCellRange& cellRange);
    void ValidateAndModifyCellContents(int nRow, int nCol, LPCTSTR strText);
    BOOL SortItems(PFNLVCOMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data, int low, int high);
    void EraseBkgnd(CDC* pDC);
    void ShowTitleTip(const CCellID& cell, CGridCellBase* pCell);

    // Messages.
    afx_msg void OnPaint();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg LRESULT OnSetFont(WPARAM hFont, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM hFont, LPARAM lParam);
    afx_msg LRESULT OnImeChar(WPARAM wCharCode, LPARAM lParam);
    // Adapts the handler to the generic message signature with two unused parameters; the answer
    // is that of OnGetDlgCode.
    afx_msg LRESULT OnGetDlgCodeMsg(WPARAM, LPARAM) { return OnGetDlgCode(); }
    afx_msg LRESULT OnSysColorChangeMsg(WPARAM, LPARAM)
    {
        // The wrapped handler returns nothing, so the 0 that reports the message as handled is
        // supplied here.
        OnSysColorChange();
        return 0;
    }
    // The command handlers call the virtual functions, so a subclass that overrides OnEditCut or
    // its siblings changes the command too, without a message map entry of its own.
    afx_msg void OnEditCutCmd() { OnEditCut(); }
    afx_msg void OnEditCopyCmd() { OnEditCopy(); }
    afx_msg void OnEditPasteCmd() { OnEditPaste(); }
    afx_msg void OnEditSelectAllCmd() { OnEditSelectAll(); }
    afx_msg void OnEndInPlaceEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // The grid's two directions: the columns across, the rows down.
    enum class Axis { Columns, Rows };
    // These helpers pick the member for a direction, so that scrolling, hit testing and sizing can
    // be written once for both. In a grid of 20 rows and 5 columns, Axis::Columns gives 5 and
    // Axis::Rows gives 20.
    int CellCount(Axis axis) const { return axis == Axis::Columns ? GetColumnCount() : GetRowCount(); }
    int FixedCount(Axis axis) const { return axis == Axis::Columns ? m_nFixedCols : m_nFixedRows; }
    int CellSize(Axis axis, int i) const { return axis == Axis::Columns ? GetColumnWidth(i) : GetRowHeight(i); }
    int FixedSize(Axis axis) const { return axis == Axis::Columns ? GetFixedColumnWidth() : GetFixedRowHeight(); }
    // Moving across the columns is horizontal scrolling, so Columns pairs with the horizontal
    // maximum and, below, with SB_HORZ. The two choices have to agree, or one bar's limit would be
    // applied to the other.
    int ScrollMax(Axis axis) const { return axis == Axis::Columns ? m_nHScrollMax : m_nVScrollMax; }
    static int ScrollBarOf(Axis axis) { return axis == Axis::Columns ? SB_HORZ : SB_VERT; }
    // The cell's index in the given direction: for row 7, column 3 it is 3 along the columns and 7
    // along the rows.
    static int Along(Axis axis, const CCellID& cell) { return axis == Axis::Columns ? cell.col : cell.row; }
    int CellAtCoordinate(Axis axis, int p, int firstScrolled, BOOL bAllowFixedCellCheck) const;
    void ScrollAlong(Axis axis, UINT nSBCode);

    // A key's move of the focus cell: where to, whether Tab wrapped to another row, which bars it scrolled.
    struct KeyMove {
        // Starts as (-1, -1), an invalid cell, so a move that was not filled in cannot be taken
        // for the first cell.
        CCellID next;
        // All start FALSE, so a helper sets just the flags its key calls for.
        BOOL changeLine = FALSE, horzScroll = FALSE, vertScroll = FALSE;
    };
    void OnEditShortcut(UINT nChar);
    // False: not a key the grid moves by; it goes on to the window.
    bool MoveByKey(UINT nChar, UINT nRepCnt, UINT nFlags, bool ctrl, bool shift, KeyMove& move);
    // This and the three helpers after it return nothing and leave their outcome in `move`, which
    // the caller owns and passes on. SelectByKey then takes the target alone, and
    // ScrollTowardKeyedCell the whole record.
    void MoveForwardByKey(UINT nChar, UINT nRepCnt, UINT nFlags, KeyMove& move);
    void MoveBackByKey(UINT nChar, UINT nRepCnt, UINT nFlags, KeyMove& move);
    void PageByKey(bool down, KeyMove& move);
    void JumpByKey(bool end, bool ctrl, KeyMove& move);
    void SelectByKey(const CCellID& next, bool restart);
    void ScrollTowardKeyedCell(UINT nChar, bool shift, KeyMove& move);

    BOOL ClickDownOnCell(CPoint point);
    // False: the press is handled.
    bool FocusClickedCell(UINT nFlags, BOOL bInTextArea);
    // False: nothing to size.
    bool StartSizing(Axis axis, CPoint point, const CRect& rect);
    void StartClickSelection(UINT nFlags);

    void RefreshSystemColors();
    // The selected-cell maps are keyed by the whole (row, column) pair.
    static long long SelectionKey(int row, int col)
    {
        // The row fills the upper 32 bits and the column the lower: row 2, column 3 gives
        // 8589934595. The column goes through unsigned int because a negative one would otherwise
        // be widened with ones and overwrite the row part.
        return (static_cast<long long>(row) << 32) | static_cast<unsigned int>(col);
    }
    using CellMap = std::unordered_map<long long, CCellID>;
    using GridRow = CTypedPtrArray<CObArray, CGridCellBase*>;

    COLORREF m_crGridBkColor;
    COLORREF m_crGridLineColor;
    COLORREF m_crWindowText, m_crWindowColor, m_cr3DFace, m_crShadow;
    COLORREF m_crTTipBackClr = CLR_DEFAULT, m_crTTipTextClr = CLR_DEFAULT;
    BOOL m_bVirtualMode = FALSE;
    // The parameter set together with m_pfnCallback by SetCallbackFunc; it is unrelated to the
    // LPARAM data of the cells.
    LPARAM m_lParam = 0;
    GV_DISPCALLBACK m_pfnCallback = nullptr;
    int m_nGridLines = GV_LINES_BOTH;
    BOOL m_bEditable = TRUE;
    BOOL m_bModified = FALSE;
    BOOL m_bAllowDragAndDrop = FALSE;
    BOOL m_bListMode = FALSE;
    BOOL m_bSingleRowSelection = FALSE;
    BOOL m_bSingleColSelection = FALSE;
    BOOL m_bAllowDraw = TRUE;
    BOOL m_bEnableSelection = TRUE;
    BOOL m_bFixedRowSelection = TRUE, m_bFixedColumnSelection = TRUE;
    BOOL m_bSortOnClick = FALSE;
    BOOL m_bHandleTabKey = TRUE;
    BOOL m_bDoubleBuffer = TRUE;
    BOOL m_bTitleTips = TRUE;
    int m_nBarState = 0;
    BOOL m_bWysiwygPrinting = FALSE;
    BOOL m_bHiddenColUnhide = TRUE, m_bHiddenRowUnhide = TRUE;
    BOOL m_bAllowColHide = TRUE, m_bAllowRowHide = TRUE;
    BOOL m_bTrackFocusCell = TRUE, m_bFrameFocus = TRUE;
    int m_nAutoSizeColumnStyle = GV_AUTOSIZE_BOTH;
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    // One entry per row and per column. The entries are unsigned while the size functions trade in
    // int, so a negative size must not get in: -1 would be held as 4294967295 and upset every sum
    // that includes it.
    CUIntArray m_arRowHeights, m_arColWidths;
    // Running sums of the two; every writer of the arrays tells them from where the sizes changed.
    mutable CGridSizeIndex m_rowSizeIndex, m_colSizeIndex;
    int m_nVScrollMax = 0, m_nHScrollMax = 0;
    // Has no initial value here, so the constructor must set it before any cell is created.
    CRuntimeClass* m_pRtcDefault;
    // Held by value, so they live as long as the grid and other cells can refer to them without
    // ownership.
    CGridDefaultCell m_cellDefault, m_cellFixedColDef, m_cellFixedRowDef, m_cellFixedRowColDef;
    CImageList* m_pImageList = nullptr;
    // Reached by row first, then by column. MFC's pointer arrays do not delete what they point to,
    // so dropping a row means destroying its cells, then the row array, and only then removing the
    // entry.
    CTypedPtrArray<CObArray, GridRow*> m_RowData;
    int m_MouseMode = MOUSE_NOTHING;
    BOOL m_bLMouseButtonDown = FALSE, m_bRMouseButtonDown = FALSE;
    CPoint m_LeftClickDownPoint{0, 0}, m_LastMousePoint{0, 0};
    // Both start invalid, which tells "no press yet" apart from a press on cell (0, 0).
    CCellID m_LeftClickDownCell, m_SelectionStartCell;
    CCellID m_idCurrentCell, m_idTopLeftCell;
    // Zero can stand for "no timer", as SetTimer returns a nonzero id when it succeeds.
    INT_PTR m_nTimerID = 0;
    int m_nTimerInterval = 25;
    int m_nResizeCaptureRange = 3;
    BOOL m_bAllowRowResize = TRUE, m_bAllowColumnResize = TRUE;
    int m_nRowsPerWheelNotch = 3;
    // One entry per cell, so the cost grows with the area: selecting 1000 rows by 50 columns would
    // take 50000 entries. Both maps use SelectionKey, which lets an entry of one be looked up in
    // the other.
    CellMap m_SelectedCellMap, m_PrevSelectedCellMap;
    CCellID m_LastDragOverCell;
    BOOL m_bAscending = TRUE;
    // No column is the sort column until one is set; GetSortColumn then gives -1, which is not a
    // usable index.
    int m_nSortColumn = -1;
    PFNLVCOMPARE m_pfnCompare = nullptr;
    BOOL m_bShadedPrintOut = TRUE;
    int m_nHeaderHeight = 2, m_nFooterHeight = 2, m_nLeftMargin = 4, m_nRightMargin = 4, m_nTopMargin = 1,
        m_nBottomMargin = 1, m_nGap = 1;
    // Printing state, from OnBeginPrinting to OnEndPrinting.
    CFont m_PrinterFont;
    CSize m_CharSize{0, 0};
    int m_nPageHeight = 0;
    CSize m_LogicalPageSize{0, 0};
    CSize m_PaperSize{0, 0};
    int m_nPageWidth = 0;
    int m_nPrintColumn = 0;
    int m_nCurrPrintRow = 0;
    int m_nNumPages = 0;
    int m_nPageMultiplier = 1;
    CTitleTip m_TitleTip;
    CGridDropTarget m_DropTarget;
    // The sizing point stays inside this rectangle (client coordinates) while a row or column is sized.
    CRect m_rcSizingBounds;
    // Says whether m_rcSizingBounds applies. The rectangle has no meaning while this is FALSE, so
    // the two have to be set together when sizing starts.
    BOOL m_bSizingBounded = FALSE;
};

}  // namespace KyUI

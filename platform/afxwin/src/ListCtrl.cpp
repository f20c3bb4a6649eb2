/*
 * Implements a report-style list control on Qt: the control classes translate list view calls and
 * window messages into operations on one KyListState, which they share with the Qt view. Ordinary
 * lists store their rows there, while owner-data lists keep just a count, a selected set and a
 * focus index, so many methods branch on OwnerData(). Mouse events from the rows are shifted to
 * client coordinates, sent to the router, and handled by the button, move and key handlers reached
 * through DefWindowProc. Those handlers change selection, focus and mark, then notify the parent;
 * since a notification can destroy the window, they capture its handle first and check Alive
 * before going on. The header object holds the columns and may exist before any window does. The
 * derived class adds sort marks and a comparison hook on top of the same row sorting.
 */
#include "ListState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <set>
#include <vector>

#include "afxwin/Control.h"
#include "afxwin/DialogTemplate.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMFCListCtrl, CListCtrl)

// Dialog templates make list views of this class.
static const bool kyListClassRegistered = [] {
    // The initialiser of the bool runs this registration during static initialisation, so no other
    // code has to call it. The factory returns a new heap object for each control it is asked for.
    KyRegisterControlClass(WC_LISTVIEWW, []() -> CWnd* { return new CListCtrl; });
    return true;
}();

namespace {

// Mouse input of the rows reaches the window's handlers in client coordinates (the header is on top).
class ViewportMouse : public QObject {
public:
    // The filter is parented to the object given as parent, which deletes it; router and widget
    // are only referenced.
    ViewportMouse(QObject* router, QWidget* widget, QObject* parent)
        : QObject(parent), m_router(router), m_widget(widget)
    {
    }
    // Returning true consumes the event, so the view's own mouse handling does not see it; the
    // answer is the router's.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* viewport = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
                // Only the local position is shifted. With the viewport 20 pixels below the
                // widget's top, a press at y 5 in the rows is reported at y 25; scene and global
                // positions already hold for both widgets.
                QMouseEvent moved(me->type(), me->position() + QPointF(viewport->pos()), me->scenePosition(),
                                  me->globalPosition(), me->button(), me->buttons(), me->modifiers());
                // The router is given the outer widget as the watched object, so the event looks
                // like one of the control itself and not of its viewport.
                return m_router && m_router->eventFilter(m_widget, &moved);
            }
            // The wheel event is forwarded as it is, without the shift.
            case QEvent::Wheel:
                return m_router && m_router->eventFilter(m_widget, event);
            default:
                return false;
        }
    }

private:
    // Becomes null when the router is destroyed, after which events fall through to the view.
    QPointer<QObject> m_router;
    QWidget* m_widget;
};

// Fields without a parameter, such as iIndent and cchTextMax, stay zero. The text pointer is
// stored without copying, so it must outlive the use of the item; the const_cast is there because
// LVITEM uses one field for both input and output.
LVITEM MakeItem(UINT mask, int item, int sub, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam)
{
    LVITEM lv{};
    lv.mask = mask;
    lv.iItem = item;
    lv.iSubItem = sub;
    lv.pszText = const_cast<LPWSTR>(text);
    lv.iImage = image;
    lv.state = state;
    lv.stateMask = stateMask;
    lv.lParam = lParam;
    return lv;
}

// Translates the key bits of a mouse message into the ones an item activation notice carries.
UINT KeyFlags(WPARAM mk)
{
    return ((mk & MK_CONTROL) ? LVKF_CONTROL : 0) | ((mk & MK_SHIFT) ? LVKF_SHIFT : 0);
}

}  // namespace

// CListCtrl

CListCtrl::CListCtrl() : m_pKyList(std::make_unique<KyListState>(this)) {}

// The window has to go here, not in the base destructor: the view holds a raw pointer to the
// state, and members of this class are already gone when the base destructor runs. The header
// object is deleted after the window.
CListCtrl::~CListCtrl()
{
    if (m_hWnd) DestroyWindow();
    delete m_pKyList->m_header;
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(dwExStyle, WC_LISTVIEWW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

CHeaderCtrl* CListCtrl::KyMakeHeader()
{
    return new CHeaderCtrl;
}

QWidget* CListCtrl::KyCreateWidget(CREATESTRUCT&, QWidget* parent)
{
    auto* view = new KyListView(m_pKyList.get(), parent);
    m_pKyList->m_view = view;
    // A row is the font height plus 4 pixels, but at least 17: a font height of 11 gives 17, one
    // of 16 gives 20.
    m_pKyList->m_rowHeight = std::max(view->fontMetrics().height() + 4, 17);
    // Clears m_view when Qt deletes the widget, since other methods test it for null. Using
    // m_guard as the context drops the connection if the state goes first, so the lambda cannot
    // run on a freed state.
    QObject::connect(view, &QObject::destroyed, &m_pKyList->m_guard,
                     [list = m_pKyList.get()] { list->m_view = nullptr; });
    return view;
}

void CListCtrl::KyAttachWidget(QWidget* widget)
{
    CWnd::KyAttachWidget(widget);
    auto* view = static_cast<KyListView*>(widget);
    // The filter is a child of the view and is deleted with it.
    view->viewport()->installEventFilter(new ViewportMouse(m_pRouter, widget, view));
    KyListState& l = *m_pKyList;
    // The header may already exist, because any earlier column call makes it through
    // GetHeaderCtrl.
    if (!l.m_header) l.m_header = KyMakeHeader();
    // The header keeps the columns made before the window.
    l.m_header->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0);
    if (m_dwStyle & LVS_NOSORTHEADER) static_cast<QHeaderView*>(l.m_header->KyWidget())->setSectionsClickable(false);
    view->Relayout();
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return m_pKyList->m_exStyle;
}

// The new value replaces the whole style; there is no mask. When check boxes are switched on,
// stored rows without a state image get image 1, the unchecked box, and rows that already have one
// keep it. Owner-data lists have no stored rows to mark.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD previous = m_pKyList->m_exStyle;
    m_pKyList->m_exStyle = dwNewStyle;
    if ((dwNewStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES) && !m_pKyList->OwnerData())
        for (KyListRow& row : m_pKyList->m_rows)
            if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
    m_pKyList->Update();
    return previous;
}

// Makes the header object on first use, without a window, so that columns can be added before the
// control is created. The object stays in the state and is the one KyAttachWidget later creates a
// window for.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    if (!m_pKyList->m_header) m_pKyList->m_header = const_cast<CListCtrl*>(this)->KyMakeHeader();
    return m_pKyList->m_header;
}

// Returns the index at which the header placed the column. A null column or a negative index gives
// -1.
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    if (!pColumn || nCol < 0) return -1;
    KyHeaderColumn c;
    if (pColumn->mask & LVCF_TEXT)
        c.text = pColumn->pszText && pColumn->pszText != LPSTR_TEXTCALLBACKW ? pColumn->pszText : L"";
    if (pColumn->mask & LVCF_FMT) c.fmt = (pColumn->fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    // Without LVCF_WIDTH the column starts with width 0.
    c.width = (pColumn->mask & LVCF_WIDTH) ? pColumn->cx : 0;
    if (pColumn->mask & LVCF_IMAGE) c.image = pColumn->iImage;
    const int at = GetHeaderCtrl()->KyState().Insert(nCol, c);
    // Stored rows keep their sub-item texts with their columns.
    if (at > 0)
        for (KyListRow& row : m_pKyList->m_rows)
            if (static_cast<size_t>(at) <= row.cells.size()) row.cells.insert(row.cells.begin() + at, KyListCell{});
    m_pKyList->Repaint();
    return at;
}

// Here -1 means "not given" for width and sub-item, so the matching mask bit stays off.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

// The header decides whether the index exists; rows are touched only after it has removed the
// column. For columns above 0 each row that reaches that far loses the matching cell, which keeps
// texts and columns aligned.
BOOL CListCtrl::DeleteColumn(int nCol)
{
    if (!GetHeaderCtrl()->KyState().Remove(nCol)) return FALSE;
    for (KyListRow& row : m_pKyList->m_rows)
        if (nCol > 0 && static_cast<size_t>(nCol) < row.cells.size()) row.cells.erase(row.cells.begin() + nCol);
    m_pKyList->Repaint();
    return TRUE;
}

// Fills only the fields named in the mask, and copies text within cchTextMax.
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    KyHeaderState& h = GetHeaderCtrl()->KyState();
    if (!pColumn || nCol < 0 || nCol >= h.Count()) return FALSE;
    const KyHeaderColumn& c = h.m_columns[static_cast<size_t>(nCol)];
    if (pColumn->mask & LVCF_TEXT) KyWin::CopyText(c.text, pColumn->pszText, pColumn->cchTextMax);
    if (pColumn->mask & LVCF_FMT) pColumn->fmt = c.fmt & LVCFMT_JUSTIFYMASK;
    if (pColumn->mask & LVCF_WIDTH) pColumn->cx = h.Width(nCol);
    if (pColumn->mask & LVCF_SUBITEM) pColumn->iSubItem = nCol;
    if (pColumn->mask & LVCF_IMAGE) pColumn->iImage = c.image;
    // The user can drag columns into another order, which only the header view knows; before it
    // exists the order equals the index.
    if (pColumn->mask & LVCF_ORDER) pColumn->iOrder = h.m_view ? h.m_view->visualIndex(nCol) : nCol;
    return TRUE;
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    KyHeaderState& h = GetHeaderCtrl()->KyState();
    if (!pColumn || nCol < 0 || nCol >= h.Count()) return FALSE;
    KyHeaderColumn& c = h.m_columns[static_cast<size_t>(nCol)];
    // LPSTR_TEXTCALLBACKW is a marker value, not a readable string, so it has to be tested before
    // the pointer is used as text.
    if (pColumn->mask & LVCF_TEXT)
        c.text = pColumn->pszText && pColumn->pszText != LPSTR_TEXTCALLBACKW ? pColumn->pszText : L"";
    // Only the justification bits are replaced; the column's other format bits stay.
    if (pColumn->mask & LVCF_FMT) c.fmt = (c.fmt & ~LVCFMT_JUSTIFYMASK) | (pColumn->fmt & LVCFMT_JUSTIFYMASK);
    if (pColumn->mask & LVCF_IMAGE) c.image = pColumn->iImage;
    if (pColumn->mask & LVCF_WIDTH) h.SetWidth(nCol, pColumn->cx);
    h.Changed(nCol);
    m_pKyList->Repaint();
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return GetHeaderCtrl()->KyState().Width(nCol);
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    KyHeaderState& h = GetHeaderCtrl()->KyState();
    if (nCol < 0 || nCol >= h.Count()) return FALSE;
    // The two autosize constants are markers, not widths, and must be turned into a measured width
    // before SetWidth sees them.
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
        cx = m_pKyList->Autosize(nCol, cx == LVSCW_AUTOSIZE_USEHEADER);
    h.SetWidth(nCol, cx);
    m_pKyList->Repaint();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    return m_pKyList->Count();
}

void CListCtrl::SetItemCount(int nItems)
{
    SetItemCountEx(nItems, 0);
}

// For stored rows this is only a memory hint and adds no items. For owner data it sets the real
// count and drops state beyond the end: reducing 10 items to 4 with items 1, 4 and 8 selected
// leaves only 1 selected. A negative count is taken as 0.
BOOL CListCtrl::SetItemCountEx(int iCount, DWORD)
{
    KyListState& l = *m_pKyList;
    iCount = std::max(iCount, 0);
    if (!l.OwnerData()) {
        l.m_rows.reserve(static_cast<size_t>(iCount));
        return TRUE;
    }
    l.m_ownerCount = iCount;
    l.m_selected.erase(l.m_selected.lower_bound(iCount), l.m_selected.end());
    if (l.m_focus >= iCount) l.m_focus = -1;
    if (l.m_mark >= iCount) l.m_mark = -1;
    // The cached hint range may refer to the old contents, so it is reset along with the count.
    l.m_hintFrom = l.m_hintTo = -1;
    l.Repaint();
    return TRUE;
}

// Adds a whole row and returns its final index, which can differ from the requested one.
// Owner-data lists and items with a non-zero sub-item are refused with -1.
int CListCtrl::InsertItem(const LVITEM* pItem)
{
    KyListState& l = *m_pKyList;
    if (!pItem || l.OwnerData() || pItem->iSubItem != 0) return -1;
    KyListRow row;
    // At least one cell is made even when there are no columns, because the item text in cells[0]
    // is accessed without a check below.
    row.cells.resize(static_cast<size_t>(std::max(l.Columns(), 1)));
    if (pItem->mask & LVIF_TEXT) {
        row.cells[0].callback = pItem->pszText == LPSTR_TEXTCALLBACKW;
        if (!row.cells[0].callback && pItem->pszText) row.cells[0].text = pItem->pszText;
    }
    if (pItem->mask & LVIF_IMAGE) row.image = pItem->iImage;
    if (pItem->mask & LVIF_PARAM) row.lParam = pItem->lParam;
    if (pItem->mask & LVIF_INDENT) row.indent = pItem->iIndent;
    if (pItem->mask & LVIF_STATE) row.state = pItem->state & pItem->stateMask;
    // With check boxes on, each row needs a state image; a row that brings none starts unchecked.
    if ((l.m_exStyle & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
    // An index past the end appends: asking for 100 in a list of 3 gives 3.
    int at = std::clamp(pItem->iItem, 0, l.Count());
    const DWORD sort = GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    // A sort style overrides the requested index. The walk stops at the first row that must come
    // after the new one, ignoring case, so inserting b into a, c ascending gives index 1. Equal
    // texts do not stop it, which puts the new row behind its equals.
    if (sort) {
        at = 0;
        while (at < l.Count()) {
            const int cmp = l.m_rows[static_cast<size_t>(at)].cells[0].text.CompareNoCase(row.cells[0].text);
            if (sort & LVS_SORTASCENDING ? cmp > 0 : cmp < 0) break;
            ++at;
        }
    }
    l.m_rows.insert(l.m_rows.begin() + at, std::move(row));
    // The mark is an index, so it moves along when a row is inserted at or before it.
    if (l.m_mark >= at) ++l.m_mark;
    l.RecomputeFocus();
    l.Repaint();
    // Sent last, when the row is in place and the indexes are up to date, so a handler can already
    // query the new item.
    l.NotifyList(LVN_INSERTITEM, at, 0, 0, 0, 0);
    return at;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    const LVITEM item = MakeItem(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
    return InsertItem(&item);
}

// Removes one item and moves the selection, focus and mark indexes that lie after it.
BOOL CListCtrl::DeleteItem(int nItem)
{
    KyListState& l = *m_pKyList;
    if (!l.Valid(nItem)) return FALSE;
    const HWND hWnd = m_hWnd;
    // The notice goes out before the removal so that the parent can still read the item, for
    // instance to release what its data refers to. The handler may destroy the window or remove
    // items itself, hence both are checked again before anything changes.
    l.NotifyList(LVN_DELETEITEM, nItem, 0, 0, 0, 0);
    if (!l.Alive(hWnd) || !l.Valid(nItem)) return FALSE;
    if (l.OwnerData()) {
        // Owner-data selection is a set of indexes, so those after the deleted item move down by
        // one: with 2, 5 and 7 selected, deleting 5 leaves 2 and 6.
        std::set<int> moved;
        for (int s : l.m_selected)
            if (s != nItem) moved.insert(s > nItem ? s - 1 : s);
        l.m_selected = std::move(moved);
        --l.m_ownerCount;
        if (l.m_focus == nItem)
            l.m_focus = -1;
        else if (l.m_focus > nItem)
            --l.m_focus;
    } else {
        // Stored rows carry their own state, so the selection moves with them and only the focus
        // index has to be found again.
        l.m_rows.erase(l.m_rows.begin() + nItem);
        l.RecomputeFocus();
    }
    if (l.m_mark == nItem)
        l.m_mark = -1;
    else if (l.m_mark > nItem)
        --l.m_mark;
    l.Repaint();
    return TRUE;
}

// Asks the parent first, then clears both kinds of storage and every index that pointed into them.
// Owner-data lists send no notices for single items.
BOOL CListCtrl::DeleteAllItems()
{
    KyListState& l = *m_pKyList;
    const HWND hWnd = m_hWnd;
    // Answered TRUE, LVN_DELETEALLITEMS stands for the notices of the single items.
    const LRESULT quiet = l.NotifyList(LVN_DELETEALLITEMS, -1, 0, 0, 0, 0);
    if (!l.Alive(hWnd)) return FALSE;
    if (!quiet && !l.OwnerData())
        for (int i = 0; i < l.Count() && l.Alive(hWnd); ++i) l.NotifyList(LVN_DELETEITEM, i, 0, 0, 0, 0);
    if (!l.Alive(hWnd)) return FALSE;
    l.m_rows.clear();
    l.m_ownerCount = 0;
    l.m_selected.clear();
    l.m_focus = l.m_mark = -1;
    l.m_hintFrom = l.m_hintTo = -1;
    l.Repaint();
    return TRUE;
}

// Fills the fields named in the mask. For owner data only text and state are filled; image,
// parameter and indent are left as the caller set them.
BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    KyListState& l = *m_pKyList;
    if (!pItem || !l.Valid(pItem->iItem)) return FALSE;
    const int i = pItem->iItem;
    if (pItem->mask & LVIF_TEXT) KyWin::CopyText(l.Text(i, pItem->iSubItem), pItem->pszText, pItem->cchTextMax);
    if (pItem->mask & LVIF_STATE) pItem->state = l.State(i) & pItem->stateMask;
    if (!l.OwnerData()) {
        const KyListRow& row = l.m_rows[static_cast<size_t>(i)];
        if (pItem->mask & LVIF_IMAGE) pItem->iImage = row.image;
        if (pItem->mask & LVIF_PARAM) pItem->lParam = row.lParam;
        if (pItem->mask & LVIF_INDENT) pItem->iIndent = row.indent;
    }
    return TRUE;
}

// Stores the masked fields, then applies the state. For owner data only the state has an effect,
// because there is no row to store the rest in.
BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    KyListState& l = *m_pKyList;
    if (!pItem || !l.Valid(pItem->iItem)) return FALSE;
    const int i = pItem->iItem;
    if (!l.OwnerData()) {
        KyListRow& row = l.m_rows[static_cast<size_t>(i)];
        if (pItem->mask & LVIF_TEXT) {
            // The sub-item must name an existing column, though sub-item 0 is accepted even
            // without columns.
            if (pItem->iSubItem < 0 || pItem->iSubItem >= std::max(l.Columns(), 1)) return FALSE;
            // Rows grow on demand: writing sub-item 3 of a row with one cell gives it four.
            if (row.cells.size() <= static_cast<size_t>(pItem->iSubItem))
                row.cells.resize(static_cast<size_t>(pItem->iSubItem) + 1);
            KyListCell& cell = row.cells[static_cast<size_t>(pItem->iSubItem)];
            // A cell holds either the callback flag or its own text; setting one resets the other,
            // and a null pointer stores an empty text.
            cell.callback = pItem->pszText == LPSTR_TEXTCALLBACKW;
            cell.text = cell.callback || !pItem->pszText ? L"" : pItem->pszText;
        }
        if (pItem->mask & LVIF_IMAGE) row.image = pItem->iImage;
        if (pItem->mask & LVIF_PARAM) row.lParam = pItem->lParam;
        if (pItem->mask & LVIF_INDENT) row.indent = pItem->iIndent;
    }
    // State changes go through ChangeState and not straight into the row. If it returns false, so
    // does this method, with the fields above already stored.
    if ((pItem->mask & LVIF_STATE) && !l.ChangeState(i, pItem->state, pItem->stateMask)) return FALSE;
    l.Update();
    return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    const LVITEM item = MakeItem(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    return m_pKyList->Text(nItem, nSubItem);
}

// Returns the number of characters that fit, without the terminator: an 8-character text in a
// buffer of 5 gives 4. A length of 0 or less gives 0.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    const CString text = GetItemText(nItem, nSubItem);
    KyWin::CopyText(text, lpszText, nLen);
    return nLen > 0 ? std::min(text.GetLength(), nLen - 1) : 0;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    return SetItem(nItem, nSubItem, LVIF_TEXT, lpszText, 0, 0, 0, 0);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    return static_cast<DWORD_PTR>(m_pKyList->ParamOf(nItem));
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return m_pKyList->State(nItem) & nMask;
}

// Index -1 addresses all items at once. Only the bits in nMask change.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    if (nItem == -1) return m_pKyList->ChangeAll(nState, nMask);
    return m_pKyList->ChangeState(nItem, nState, nMask);
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    return pItem ? SetItemState(nItem, pItem->state, pItem->stateMask) : FALSE;
}

// The check box is the state image index held in bits 12 to 15: 1 is unchecked, 2 is checked. A
// state of 0x2000 shifted by 12 gives 2, so TRUE; a row without a state image gives FALSE.
BOOL CListCtrl::GetCheck(int nItem) const
{
    return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) >= 2) ? TRUE : FALSE;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Searches from nItem, which is itself excluded, and returns the first index with all wanted
// states, or -1. With no state flags each row matches, so the neighbour is returned.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    const KyListState& l = *m_pKyList;
    // The LVNI state flags have the same bit values as the LVIS states, which lets them be
    // compared directly with State().
    const UINT want = static_cast<UINT>(nFlags) & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
    const int count = l.Count();
    auto matches = [&](int i) { return (l.State(i) & want) == want; };
    // Rows are stacked in a single column, so there is no neighbour to the left or right.
    if (nFlags & (LVNI_TOLEFT | LVNI_TORIGHT)) return -1;
    if (nFlags & LVNI_ABOVE) {
        for (int i = nItem - 1; i >= 0; --i)
            if (matches(i)) return i;
        return -1;
    }
    if (nFlags & LVNI_PREVIOUS) {
        // With -1 a backward search starts at the last item, whereas LVNI_ABOVE finds nothing from
        // there.
        for (int i = (nItem < 0 ? count : nItem) - 1; i >= 0; --i)
            if (matches(i)) return i;
        return -1;
    }
    const int start = nItem < 0 ? 0 : nItem + 1;
    // The selected and focused items of owner data are found without walking every row.
    if (l.OwnerData() && (want & LVNI_FOCUSED)) return l.m_focus >= start && matches(l.m_focus) ? l.m_focus : -1;
    if (l.OwnerData() && (want & LVNI_SELECTED)) {
        // The set is ordered, so this is the first selected item at or after start: with 3 and 7
        // selected, searching from 3 starts at 4 and gives 7.
        auto it = l.m_selected.lower_bound(start);
        return it == l.m_selected.end() ? -1 : *it;
    }
    // At most one item has the focus, so the index answers at once for stored rows too.
    if (!l.OwnerData() && (want & LVNI_FOCUSED)) return l.m_focus >= start && matches(l.m_focus) ? l.m_focus : -1;
    for (int i = start; i < count; ++i)
        if (matches(i)) return i;
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    const KyListState& l = *m_pKyList;
    if (l.OwnerData()) return static_cast<UINT>(l.m_selected.size());
    return static_cast<UINT>(std::count_if(l.m_rows.begin(), l.m_rows.end(),
                                           [](const KyListRow& r) { return (r.state & LVIS_SELECTED) != 0; }));
}

// A POSITION is the item index plus one, which keeps item 0 distinct from the null that ends the
// iteration.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(first) + 1);
}

// Returns the item pos stands for and moves pos on to the next selected one. With 0 and 4
// selected, pos starts as 1; the first call returns 0 and sets 5, the second returns 4 and sets
// null. As pos holds an index, deleting the returned item during the loop shifts the rows under
// it.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int item = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
    const int next = GetNextItem(item, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next) + 1);
    return item;
}

int CListCtrl::GetSelectionMark() const
{
    return m_pKyList->m_mark;
}

// The index is stored unchecked; the mouse and key handlers test Valid(m_mark) before they start a
// range from it.
int CListCtrl::SetSelectionMark(int iIndex)
{
    const int previous = m_pKyList->m_mark;
    m_pKyList->m_mark = iIndex;
    return previous;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return m_pKyList->EnsureVisible(nItem, bPartialOK != FALSE);
}

// The vertical scroll bar counts rows and the horizontal one pixels. With rows of 17 pixels, a cy
// of 40 moves 2 rows, and less than a full row does not move the list.
BOOL CListCtrl::Scroll(CSize size)
{
    KyListState& l = *m_pKyList;
    if (!l.m_view) return FALSE;
    QScrollBar* v = l.m_view->verticalScrollBar();
    v->setValue(v->value() + size.cy / std::max(l.m_rowHeight, 1));
    QScrollBar* h = l.m_view->horizontalScrollBar();
    h->setValue(h->value() + size.cx);
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    return m_pKyList->Count() ? m_pKyList->Top() : 0;
}
int CListCtrl::GetCountPerPage() const
{
    return m_pKyList->PerPage();
}

// The range is not used; the request goes to the list as a whole.
BOOL CListCtrl::RedrawItems(int, int)
{
    m_pKyList->Update();
    return TRUE;
}

BOOL CListCtrl::Update(int)
{
    m_pKyList->Repaint();
    return TRUE;
}

// The default case, which includes LVIR_BOUNDS, gives the full row; the other codes narrow it with
// the rectangles from Parts.
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    const KyListState& l = *m_pKyList;
    if (!lpRect || !l.Valid(nItem)) return FALSE;
    QRect r = l.RowRect(nItem);
    QRect check, icon, label;
    l.Parts(nItem, &check, &icon, &label);
    switch (nCode) {
        case LVIR_ICON:
            // A row without an icon answers with an empty-width rectangle at the left edge of its
            // label.
            r = icon.isValid() ? icon : QRect(label.left(), label.top(), 0, label.height());
            break;
        case LVIR_LABEL:
            r = label;
            break;
        case LVIR_SELECTBOUNDS:
            // With full-row selection the highlight covers the whole row; otherwise it runs from
            // the icon, or the label if there is none, to the end of the label.
            if (!(l.m_exStyle & LVS_EX_FULLROWSELECT))
                r = QRect(icon.isValid() ? icon.topLeft() : label.topLeft(), label.bottomRight());
            break;
        default:
            break;
    }
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    const KyListState& l = *m_pKyList;
    if (!l.Valid(iItem) || iSubItem < 0 || iSubItem >= l.Columns()) return FALSE;
    // Only column 0 has icon and label parts, so those codes are left to GetItemRect. LVIR_BOUNDS
    // is excluded because there it means the whole row, while here it is just the first cell.
    if (iSubItem == 0 && nArea != LVIR_BOUNDS) {
        RECT r{};
        GetItemRect(iItem, &r, static_cast<UINT>(nArea));
        ref = CRect(r);
        return TRUE;
    }
    const QRect cell = l.CellRect(iItem, iSubItem);
    // RECT edges are exclusive but QRect::right() is the last pixel inside, so the edges are built
    // from the width: left 10 and width 50 give 60, where right() would give 59.
    ref = CRect(cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height());
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    return m_pKyList->HitTest(QPoint(pt.x, pt.y), pFlags, nullptr);
}

int CListCtrl::HitTest(LVHITTESTINFO* pInfo) const
{
    if (!pInfo) return -1;
    pInfo->iSubItem = 0;
    pInfo->iItem = m_pKyList->HitTest(QPoint(pInfo->pt.x, pInfo->pt.y), &pInfo->flags, nullptr);
    return pInfo->iItem;
}

// Reports an item only when the point is really on one; otherwise item and sub-item are both -1.
int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo)
{
    if (!pInfo) return -1;
    int sub = -1;
    const int item = m_pKyList->HitTest(QPoint(pInfo->pt.x, pInfo->pt.y), &pInfo->flags, &sub);
    pInfo->iItem = (pInfo->flags & LVHT_ONITEM) ? item : -1;
    pInfo->iSubItem = pInfo->iItem >= 0 ? sub : -1;
    return pInfo->iItem;
}

// Before the view exists the width is measured with the default font, so it can differ from the
// later one.
int CListCtrl::GetStringWidth(LPCTSTR lpsz) const
{
    const QFontMetrics fm(m_pKyList->m_view ? m_pKyList->m_view->font() : QFont());
    return fm.horizontalAdvance(KyWin::ToQt(lpsz));
}

// The callback receives the lParam values of two rows, not their indexes, and must order them
// consistently as std::stable_sort requires. Rows it calls equal keep their order. Selection and
// check state travel with the rows; the focus index is then found again.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    KyListState& l = *m_pKyList;
    if (!pfnCompare || l.OwnerData()) return FALSE;
    std::stable_sort(l.m_rows.begin(), l.m_rows.end(), [&](const KyListRow& a, const KyListRow& b) {
        return pfnCompare(a.lParam, b.lParam, static_cast<LPARAM>(dwData)) < 0;
    });
    l.RecomputeFocus();
    l.Update();
    return TRUE;
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    const KyListState& l = *m_pKyList;
    return nImageList == LVSIL_SMALL ? l.m_smallImages : nImageList == LVSIL_STATE ? l.m_stateImages : l.m_normalImages;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    KyListState& l = *m_pKyList;
    // Any type other than small or state uses the normal list, as in GetImageList. The caller gets
    // the replaced pointer back.
    CImageList*& slot = nImageListType == LVSIL_SMALL   ? l.m_smallImages
                        : nImageListType == LVSIL_STATE ? l.m_stateImages
                                                        : l.m_normalImages;
    CImageList* previous = slot;
    slot = pImageList;
    // Rows grow to fit the small images plus one pixel, so a height of 24 needs 25; this step
    // never shrinks them.
    if (nImageListType == LVSIL_SMALL && pImageList)
        l.m_rowHeight = std::max(l.m_rowHeight, KyWin::ListImageSize(pImageList).height() + 1);
    l.Repaint();
    return previous;
}

// CLR_DEFAULT inside the state means that no colour was set; callers see and pass CLR_NONE for
// that. The text colours work the same way.
COLORREF CListCtrl::GetBkColor() const
{
    return m_pKyList->m_bkColor == CLR_DEFAULT ? CLR_NONE : m_pKyList->m_bkColor;
}

BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    m_pKyList->m_bkColor = cr == CLR_NONE ? CLR_DEFAULT : cr;
    if (m_pKyList->m_view) {
        QWidget* v = m_pKyList->m_view->viewport();
        QPalette pal = v->palette();
        // The viewport has its own palette, so removing the colour means putting the view's Base
        // colour back.
        pal.setColor(QPalette::Window,
                     cr == CLR_NONE ? m_pKyList->m_view->palette().color(QPalette::Base) : KyWin::ToQColor(cr));
        v->setPalette(pal);
    }
    m_pKyList->Update();
    return TRUE;
}

COLORREF CListCtrl::GetTextColor() const
{
    return m_pKyList->m_textColor == CLR_DEFAULT ? CLR_NONE : m_pKyList->m_textColor;
}

BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    m_pKyList->m_textColor = cr == CLR_NONE ? CLR_DEFAULT : cr;
    m_pKyList->Update();
    return TRUE;
}

COLORREF CListCtrl::GetTextBkColor() const
{
    return m_pKyList->m_textBkColor == CLR_DEFAULT ? CLR_NONE : m_pKyList->m_textBkColor;
}

BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    m_pKyList->m_textBkColor = cr == CLR_NONE ? CLR_DEFAULT : cr;
    m_pKyList->Update();
    return TRUE;
}

// A press: on no item it clears the selection, on a check box it toggles it, with Ctrl it toggles the item, with
// Shift it selects the range from the mark, on a selected item it waits for the release, otherwise it selects the
// item alone.
LRESULT KyListState::OnButtonDown(bool left, WPARAM keys, CPoint pt)
{
    // Focus and selection changes can run handlers that destroy the window, so the handle is kept
    // for the Alive checks below.
    const HWND hWnd = m_ctrl->m_hWnd;
    m_ctrl->SetFocus();
    UINT flags = 0;
    int sub = -1;
    int item = HitTest(QPoint(pt.x, pt.y), &flags, &sub);
    // Without full-row selection only column 0 selects, so a press on another column counts as one
    // on empty space.
    if (!(flags & LVHT_ONITEM) || (sub > 0 && !(m_exStyle & LVS_EX_FULLROWSELECT))) item = -1;
    Press press{true, left, item, sub, QPoint(pt.x, pt.y), false};
    // In a single-selection list Ctrl and Shift are ignored, and the press selects its item alone.
    const bool ctrl = (keys & MK_CONTROL) && !SingleSel();
    const bool shift = (keys & MK_SHIFT) && !SingleSel();
    if (item < 0) {
        if (!ctrl && !shift) ChangeAll(0, LVIS_SELECTED);
    } else if (left && (flags & LVHT_ONITEMSTATEICON) && (m_exStyle & LVS_EX_CHECKBOXES)) {
        m_ctrl->SetCheck(item, !m_ctrl->GetCheck(item));
    } else if (left && ctrl) {
        // The XOR flips the selected bit and the focus is set in the same change, so other
        // selected items are not touched.
        ChangeState(item, ((State(item) & LVIS_SELECTED) ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_mark = item;
    } else if (left && shift) {
        // The mark stays put, so repeated Shift presses start from the same item: with the mark at
        // 3, pressing 6 and then 1 selects from 3 each time.
        SelectRange(Valid(m_mark) ? m_mark : item, item);
        if (Alive(hWnd)) ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (State(item) & LVIS_SELECTED) {
        // A press on a selected item keeps the selection for a drag; the release narrows it.
        press.deselectOthers = left;
        // Only the left button asks for narrowing on release; a right press keeps the whole
        // selection for the context menu.
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
        m_mark = item;
    } else {
        SelectOnly(item);
        m_mark = item;
    }
    // The press is recorded last and only for a living window; the move and release handlers take
    // it from here.
    if (Alive(hWnd)) m_press = press;
    return 0;
}

// Sends the drag notice once TakeDrag reports a drag. The item and point are those of the press
// record, not the current position, and a press on empty space starts no drag.
LRESULT KyListState::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    Press press;
    if (!KyWin::TakeDrag(m_press, wParam, KY_LPARAM_POINT(lParam), press)) return 0;
    if (press.item >= 0) NotifyList(press.left ? LVN_BEGINDRAG : LVN_BEGINRDRAG, press.item, 0, 0, 0, 0, press.point);
    return 0;
}

// A release of a press: the selection narrowed to a pressed selected item, the click's notification, and for the
// right button, unless the parent handled the click, the context menu.
LRESULT KyListState::OnButtonUp(bool left, WPARAM keys)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    Press press;
    // A release without a matching recorded press does nothing.
    if (!KyWin::TakeRelease(m_press, left, press)) return 0;
    if (press.deselectOthers) SelectOnly(press.item);
    if (!Alive(hWnd)) return 0;
    // The item is -1 for a click on empty space, while the sub-item is raised to at least 0.
    const LRESULT handled = NotifyActivate(left ? NM_CLICK : NM_RCLICK, press.item, std::max(press.subItem, 0),
                                           press.point, KeyFlags(keys));
    if (!left && !handled && Alive(hWnd)) {
        // WM_CONTEXTMENU expects screen coordinates, and the recorded press point is in client
        // coordinates.
        POINT screen{press.point.x(), press.point.y()};
        m_ctrl->ClientToScreen(&screen);
        m_ctrl->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(screen.x, screen.y));
    }
    return 0;
}

LRESULT KyListState::OnDoubleClick(bool left, WPARAM keys, CPoint pt)
{
    // Discards the recorded press, so that the release that follows has none to complete as
    // another click.
    m_press = Press{};
    UINT flags = 0;
    int sub = -1;
    int item = HitTest(QPoint(pt.x, pt.y), &flags, &sub);
    if (!(flags & LVHT_ONITEM)) item = -1;
    NotifyActivate(left ? NM_DBLCLK : NM_RDBLCLK, item, std::max(sub, 0), QPoint(pt.x, pt.y), KeyFlags(keys));
    return 0;
}

// A key after its LVN_KEYDOWN: the focus moves to the item the key names, selecting it alone, or the range from
// the mark with Shift, or nothing with Ctrl; Space checks the focused item and Ctrl+A selects all.
LRESULT KyListState::OnKeyDown(WPARAM key)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    // A false answer from the notification step ends the key's handling, and an empty list has
    // nothing to move to.
    if (!KyWin::NotifyKeyDown<NMLVKEYDOWN>(m_ctrl, key, LVN_KEYDOWN) || Count() == 0) return 0;
    const int focus = Valid(m_focus) ? m_focus : -1;
    // A page is one row less than what fits, so one row stays in view as context, but at least 1
    // so that the key still moves. With 10 rows per page and the focus at 4, Page Down goes to 13
    // or the last item.
    const int page = std::max(PerPage() - 1, 1);
    int target = -1;
    switch (key) {
        case VK_UP:
            target = focus < 0 ? 0 : std::max(focus - 1, 0);
            break;
        case VK_DOWN:
            target = focus < 0 ? 0 : std::min(focus + 1, Count() - 1);
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = Count() - 1;
            break;
        case VK_PRIOR:
            target = std::max((focus < 0 ? 0 : focus) - page, 0);
            break;
        case VK_NEXT:
            target = std::min((focus < 0 ? 0 : focus) + page, Count() - 1);
            break;
        case VK_SPACE:
            // Space and Ctrl+A return here, since they do not move the focus.
            if ((m_exStyle & LVS_EX_CHECKBOXES) && focus >= 0) m_ctrl->SetCheck(focus, !m_ctrl->GetCheck(focus));
            return 0;
        case 'A':
            if ((GetKeyState(VK_CONTROL) & 0x8000) && !SingleSel()) ChangeAll(LVIS_SELECTED, LVIS_SELECTED);
            return 0;
        default:
            return 0;
    }
    // The high bit of GetKeyState means the key is down. Shift is tested before Ctrl, so it wins
    // when both are held; in a single-selection list Shift is ignored, but Ctrl still moves the
    // focus alone.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) && !SingleSel();
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (shift) {
        SelectRange(Valid(m_mark) ? m_mark : target, target);
        if (Alive(hWnd)) ChangeState(target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (ctrl) {
        ChangeState(target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(target);
        // Only a plain move resets the mark; Shift and Ctrl leave it as the anchor for later
        // ranges.
        m_mark = target;
    }
    if (Alive(hWnd)) EnsureVisible(target, false);
    return 0;
}

// The header's clicks become the list's column clicks.
LRESULT KyListState::OnHeaderNotify(LPARAM lParam)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Notices from any window other than this list's own header are ignored.
    if (!hdr || !m_header || hdr->hwndFrom != m_header->m_hWnd) return 0;
    const int column = reinterpret_cast<NMHEADERW*>(hdr)->iItem;
    if (hdr->code == HDN_ITEMCLICKW) NotifyList(LVN_COLUMNCLICK, -1, column, 0, 0, 0);
    // A double click on a divider fits the column with LVSCW_AUTOSIZE, the mode that does not ask
    // for the header text.
    if (hdr->code == HDN_DIVIDERDBLCLICKW) m_ctrl->SetColumnWidth(column, LVSCW_AUTOSIZE);
    return 0;
}

// Default handling for messages that no handler answered, or that a handler passed on. Mouse, key
// and notify messages end here and do not reach CWnd::DefWindowProc; the rest is first offered to
// the shared scrolling code, then to the base.
LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    KyListState& l = *m_pKyList;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            return l.OnButtonDown(message == WM_LBUTTONDOWN, wParam, KY_LPARAM_POINT(lParam));
        case WM_MOUSEMOVE:
            return l.OnMouseMove(wParam, lParam);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            return l.OnButtonUp(message == WM_LBUTTONUP, wParam);
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            return l.OnDoubleClick(message == WM_LBUTTONDBLCLK, wParam, KY_LPARAM_POINT(lParam));
        case WM_KEYDOWN:
            return l.OnKeyDown(wParam);
        case WM_NOTIFY:
            return l.OnHeaderNotify(lParam);
        default: {
            LRESULT result = 0;
            if (KyWin::ScrollingControlMessage(this, l.m_view, l.m_font, message, wParam, lParam, result))
                return result;
            return CWnd::DefWindowProc(message, wParam, lParam);
        }
    }
}

// CMFCListCtrl

CHeaderCtrl* CMFCListCtrl::KyMakeHeader()
{
    // The sort methods below call the header, so this class needs one that offers them.
    return new CMFCHeaderCtrl;
}

// Records the sort mark in the header and here but does not reorder any rows; Sort does both.
// m_iSortedColumn holds the column set last, even when bAdd keeps others in the header.
void CMFCListCtrl::SetSortColumn(int iColumn, BOOL bAscending, BOOL bAdd)
{
    GetHeaderCtrl().SetSortColumn(iColumn, bAscending, bAdd);
    m_iSortedColumn = iColumn;
    m_bAscending = bAscending;
}

void CMFCListCtrl::RemoveSortColumn(int iColumn)
{
    GetHeaderCtrl().RemoveSortColumn(iColumn);
    // Removing another column's mark leaves the current sort column alone.
    if (m_iSortedColumn == iColumn) m_iSortedColumn = -1;
}

void CMFCListCtrl::EnableMultipleSort(BOOL bEnable)
{
    GetHeaderCtrl().EnableMultipleSort(bEnable);
}

namespace {
// Carries what the plain callback needs to reach the object. It lives on the stack of Sort, which
// is enough because SortItems finishes before returning.
struct SortContext {
    CMFCListCtrl* list;
    int column;
    BOOL ascending;
};
int CompareThunk(LPARAM a, LPARAM b, LPARAM context)
{
    auto* c = reinterpret_cast<SortContext*>(context);
    const int r = c->list->OnCompareItems(a, b, c->column);
    // Descending order only flips the sign, so OnCompareItems is written for ascending order and
    // equal rows stay equal.
    return c->ascending ? r : -r;
}
}  // namespace

// Compares by iColumn alone, even with bAdd. Since the sort is stable, sorting by column 2 and
// then by column 0 leaves rows that are equal in column 0 in their column 2 order.
void CMFCListCtrl::Sort(int iColumn, BOOL bAscending, BOOL bAdd)
{
    SetSortColumn(iColumn, bAscending, bAdd);
    SortContext context{this, iColumn, bAscending};
    SortItems(&CompareThunk, reinterpret_cast<DWORD_PTR>(&context));
}

// Derived classes override this to compare two rows by their lParam values in the given column.
// The default calls all rows equal, so sorting leaves the order unchanged.
int CMFCListCtrl::OnCompareItems(LPARAM, LPARAM, int)
{
    return 0;
}

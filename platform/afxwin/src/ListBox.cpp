/*
 * Implements the list box and check list box controls on top of QListWidget. Strings are held in
 * m_items and shown as widget rows; the two run in parallel, so each insertion or removal must
 * change both at the same index. Methods that change the widget from code hold a KyInternalChange
 * guard on m_bKyInternal, and the signal handlers test that flag so that only user actions notify
 * the parent. LB_ messages are routed to the same methods that C++ callers use, so both ways in
 * behave alike.
 */
#include <QEvent>
#include <QListWidget>

#include "afxwin/Controls.h"

IMPLEMENT_DYNAMIC(CListBox, KyControl)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

namespace {
// A null widget gives null, so methods called before the control exists end in their error value.
QListWidget* ListOf(QWidget* w)
{
    return qobject_cast<QListWidget*>(w);
}
}  // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CListBox::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // The first matching style wins: LBS_NOSEL over LBS_EXTENDEDSEL, and that over
    // LBS_MULTIPLESEL.
    if (cs.style & LBS_NOSEL)
        list->setSelectionMode(QAbstractItemView::NoSelection);
    else if (cs.style & LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (cs.style & LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets Qt lay out long lists without measuring each row, which fits because SetItemHeight
    // gives all rows one height.
    list->setUniformItemSizes(true);
    return list;
}

void CListBox::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    QListWidget* list = ListOf(widget);
    // The widget is the context object, so Qt drops the connection when the widget is destroyed.
    // Selection changes made by code are filtered out through m_bKyInternal.
    QObject::connect(list, &QListWidget::itemSelectionChanged, widget, [this] {
        if (!m_bKyInternal && (m_dwStyle & LBS_NOTIFY)) KyNotify(LBN_SELCHANGE);
    });
    // Needs no m_bKyInternal test, since a double click comes from the user.
    QObject::connect(list, &QListWidget::itemDoubleClicked, widget, [this](QListWidgetItem*) {
        if (m_dwStyle & LBS_NOTIFY) KyNotify(LBN_DBLCLK);
    });
}

void CListBox::KyOnQtEvent(QEvent* event)
{
    KyControl::KyOnQtEvent(event);
    if (!(m_dwStyle & LBS_NOTIFY)) return;
    if (event->type() == QEvent::FocusIn) KyNotify(LBN_SETFOCUS);
    if (event->type() == QEvent::FocusOut) KyNotify(LBN_KILLFOCUS);
}

// The string must already be in m_items at nIndex, as the row's text is read from there. A height
// of 0 means none was set, and the row keeps its natural size.
void CListBox::KyMakeRow(int nIndex)
{
    auto* item =
        new QListWidgetItem(QString::fromWCharArray(m_items.m_items[static_cast<size_t>(nIndex)].text.GetString()));
    if (m_cyItem > 0) item->setSizeHint(QSize(-1, m_cyItem));
    ListOf(m_pWidget)->insertItem(nIndex, item);
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    if (!ListOf(m_pWidget) || !lpszItem) return LB_ERR;
    // Any index outside the list appends: with 3 items, both -1 and 9 become 3.
    if (nIndex < 0 || nIndex > GetCount()) nIndex = GetCount();
    // Adding a row can change the selection and the check state; the guard keeps that from
    // reaching the parent.
    KyInternalChange guard(m_bKyInternal);
    // Comes before KyMakeRow, which reads the text back from m_items.
    m_items.m_items.insert(m_items.m_items.begin() + nIndex, KyStringItems::Item{lpszItem, 0});
    KyMakeRow(nIndex);
    return nIndex;
}

int CListBox::AddString(LPCTSTR lpszItem)
{
    if (!lpszItem) return LB_ERR;
    // Only AddString honours LBS_SORT; InsertString puts the string exactly where it is told.
    return InsertString((m_dwStyle & LBS_SORT) ? m_items.SortedIndex(lpszItem) : GetCount(), lpszItem);
}

int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !m_items.Valid(static_cast<int>(nIndex))) return LB_ERR;
    KyInternalChange guard(m_bKyInternal);
    m_items.m_items.erase(m_items.m_items.begin() + nIndex);
    // takeItem only removes the row from the widget and passes its ownership to us, so it must be
    // deleted here.
    delete list->takeItem(static_cast<int>(nIndex));
    return GetCount();
}

void CListBox::ResetContent()
{
    if (QListWidget* list = ListOf(m_pWidget)) {
        KyInternalChange guard(m_bKyInternal);
        m_items.m_items.clear();
        list->clear();
    }
}

int CListBox::GetCurSel() const
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list) return LB_ERR;
    if (KyMultiple()) return list->currentRow() >= 0 ? list->currentRow() : LB_ERR;  // the caret item
    // The selection is asked rather than the current row, because Qt can have a current row while
    // nothing is selected.
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || KyMultiple()) return LB_ERR;
    KyInternalChange guard(m_bKyInternal);
    // The old selection goes in every case. An index of -1 asks for just that and succeeds; any
    // other invalid index also leaves nothing selected but returns LB_ERR.
    list->clearSelection();
    if (!m_items.Valid(nSelect)) return nSelect == -1 ? LB_OKAY : LB_ERR;
    list->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    return nSelect;
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !m_items.Valid(nIndex)) return LB_ERR;
    return list->item(nIndex)->isSelected() ? 1 : 0;
}

// For multiple-selection lists only; single-selection ones use SetCurSel. The guard means that the
// parent hears nothing of the change.
int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !KyMultiple()) return LB_ERR;
    KyInternalChange guard(m_bKyInternal);
    if (nIndex == -1) {  // all items
        for (int i = 0; i < GetCount(); ++i) list->item(i)->setSelected(bSelect != FALSE);
        return LB_OKAY;
    }
    if (!m_items.Valid(nIndex)) return LB_ERR;
    list->item(nIndex)->setSelected(bSelect != FALSE);
    return LB_OKAY;
}

int CListBox::GetSelCount() const
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !KyMultiple()) return LB_ERR;
    return static_cast<int>(list->selectedItems().size());
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !KyMultiple() || !rgIndex) return LB_ERR;
    int n = 0;
    // Fills in ascending order and stops when the buffer is full: with rows 1, 4 and 6 selected
    // and room for 2, it stores 1 and 4 and returns 2.
    for (int i = 0; i < GetCount() && n < nMaxItems; ++i)
        if (list->item(i)->isSelected()) rgIndex[n++] = i;
    return n;
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    if (!KyMultiple()) return LB_ERR;
    // The range is clipped to the list: -2 to 9 in a list of 5 covers rows 0 to 4. A reversed
    // range changes nothing and still returns LB_OKAY.
    for (int i = std::max(0, nFirstItem); i <= nLastItem && i < GetCount(); ++i) SetSel(i, bSelect);
    return LB_OKAY;
}

int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const
{
    return KyCopyText(nIndex, lpszBuffer);
}
void CListBox::GetText(int nIndex, CString& rString) const
{
    rString = KyText(nIndex);
}
int CListBox::GetTextLen(int nIndex) const
{
    return KyTextLength(nIndex);
}

int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem)
{
    const int i = FindString(nStartAfter, lpszItem);
    if (i < 0) return LB_ERR;
    // With multiple selection the match is added to what is selected; otherwise it replaces the
    // selection. Both return the index found.
    if (KyMultiple()) return SetSel(i) == LB_ERR ? LB_ERR : i;
    return SetCurSel(i);
}

int CListBox::SetItemHeight(int, UINT cyItemHeight)
{
    if (cyItemHeight > 255) return LB_ERR;
    // The item index is ignored, since all rows share one height. It is remembered for rows that
    // KyMakeRow creates later and works even before the widget exists.
    m_cyItem = static_cast<int>(cyItemHeight);
    if (QListWidget* list = ListOf(m_pWidget))
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(-1, m_cyItem));
    return LB_OKAY;
}

int CListBox::GetItemHeight(int) const
{
    if (m_cyItem > 0) return m_cyItem;
    QListWidget* list = ListOf(m_pWidget);
    // With no height set, estimate it from the font plus 2 pixels: a font height of 15 gives 17.
    return list ? list->fontMetrics().height() + 2 : 0;
}

int CListBox::GetTopIndex() const
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || list->count() == 0) return 0;
    // The point is in viewport coordinates, so this is the row at the visible top left corner,
    // wherever the list is scrolled.
    QListWidgetItem* item = list->itemAt(0, 0);
    return item ? list->row(item) : 0;
}

int CListBox::SetTopIndex(int nIndex)
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !m_items.Valid(nIndex)) return LB_ERR;
    // Near the end of the list Qt cannot scroll far enough, so GetTopIndex may then report a
    // smaller index.
    list->scrollToItem(list->item(nIndex), QAbstractItemView::PositionAtTop);
    return LB_OKAY;
}

// Returns TRUE when the message was handled, with the answer in result. The default case tries the
// find, item data and count messages first and then the base class.
BOOL CListBox::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const int i = static_cast<int>(wParam);
    const auto text = reinterpret_cast<LPCWSTR>(lParam);
    switch (message) {
        case LB_ADDSTRING:
            result = AddString(text);
            return TRUE;
        case LB_INSERTSTRING:
            result = InsertString(i, text);
            return TRUE;
        case LB_DELETESTRING:
            result = DeleteString(static_cast<UINT>(wParam));
            return TRUE;
        case LB_RESETCONTENT:
            ResetContent();
            result = 0;
            return TRUE;
        case LB_GETCURSEL:
            result = GetCurSel();
            return TRUE;
        case LB_SETCURSEL:
            result = SetCurSel(i);
            return TRUE;
        case LB_GETSEL:
            result = GetSel(i);
            return TRUE;
        case LB_SETSEL:
            // Here the parameters are the other way round: the index comes in lParam and the
            // select flag in wParam.
            result = SetSel(static_cast<int>(lParam), static_cast<BOOL>(wParam));
            return TRUE;
        case LB_GETSELCOUNT:
            result = GetSelCount();
            return TRUE;
        case LB_GETSELITEMS:
            result = GetSelItems(i, reinterpret_cast<int*>(lParam));
            return TRUE;
        case LB_GETTEXT:
            result = GetText(i, reinterpret_cast<LPWSTR>(lParam));
            return TRUE;
        case LB_GETTEXTLEN:
            result = GetTextLen(i);
            return TRUE;
        case LB_SELECTSTRING:
            result = SelectString(i, text);
            return TRUE;
        case LB_SETITEMHEIGHT:
            result = SetItemHeight(i, static_cast<UINT>(LOWORD(lParam)));
            return TRUE;
        case LB_GETITEMHEIGHT:
            result = GetItemHeight(i);
            return TRUE;
        case LB_GETTOPINDEX:
            result = GetTopIndex();
            return TRUE;
        case LB_SETTOPINDEX:
            result = SetTopIndex(i);
            return TRUE;
        default:
            if (KyItemMessage(message, LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_GETITEMDATA, LB_SETITEMDATA, LB_GETCOUNT,
                              wParam, lParam, result))
                return TRUE;
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}

void CCheckListBox::KyAttachWidget(QWidget* widget)
{
    CListBox::KyAttachWidget(widget);
    // Qt emits itemChanged for any change to a row, including its flags, so changes made by code
    // must run under the guard or they would be reported as user clicks.
    QObject::connect(ListOf(widget), &QListWidget::itemChanged, widget, [this](QListWidgetItem*) {
        if (!m_bKyInternal) KyNotify(CLBN_CHKCHANGE);
    });
}

void CCheckListBox::KyMakeRow(int nIndex)
{
    // The base version has to insert the row first, as the lines below fetch it from the widget.
    CListBox::KyMakeRow(nIndex);
    QListWidgetItem* item = ListOf(m_pWidget)->item(nIndex);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    if (m_nCheckStyle == BS_AUTO3STATE || m_nCheckStyle == BS_3STATE)
        item->setFlags(item->flags() | Qt::ItemIsUserTristate);
    // Qt draws a check box only for items that have a check state, so it must be set even though
    // unchecked is the starting value.
    item->setCheckState(Qt::Unchecked);
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !m_items.Valid(nIndex)) return;
    KyInternalChange guard(m_bKyInternal);
    // 1 checks the box, 2 gives the partial state and any other value clears it; GetCheck maps
    // back to 0, 1 and 2.
    list->item(nIndex)->setCheckState(nCheck == 1 ? Qt::Checked : nCheck == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CCheckListBox::GetCheck(int nIndex) const
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !m_items.Valid(nIndex)) return LB_ERR;
    switch (list->item(nIndex)->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    QListWidget* list = ListOf(m_pWidget);
    if (!list || !m_items.Valid(nIndex)) return;
    KyInternalChange guard(m_bKyInternal);
    QListWidgetItem* item = list->item(nIndex);
    // Only the enabled bit changes, so the row stays checkable and keeps its check state. Changing
    // flags emits itemChanged, hence the guard above.
    item->setFlags(bEnabled ? (item->flags() | Qt::ItemIsEnabled) : (item->flags() & ~Qt::ItemIsEnabled));
}

BOOL CCheckListBox::IsEnabled(int nIndex) const
{
    QListWidget* list = ListOf(m_pWidget);
    // An invalid index, or a control not yet created, counts as disabled.
    return list && m_items.Valid(nIndex) && (list->item(nIndex)->flags() & Qt::ItemIsEnabled) ? TRUE : FALSE;
}

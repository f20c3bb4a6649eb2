/*
 * Implements the Windows tree view on top of a Qt view and model. CTreeCtrl checks handles and
 * forwards to the KyTreeState behind m_pKyTree, which holds the items, caret, colours and edit
 * state and exists without a widget too. Mouse and key messages pass the window's handlers first
 * and reach KyTreeState through DefWindowProc; a press is recorded there and judged when the mouse
 * moves or the button is released. Notifications run the parent's code, which may destroy the
 * window, so the handle is kept and tested afterwards. Operations that reset the view are followed
 * by a new sync of the expansion.
 */
#include "TreeState.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <vector>

#include "afxwin/DialogTemplate.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

// Dialog templates make tree views of this class.
static const bool kyTreeClassRegistered = [] {
    // The flag's initialiser exists to run this at static initialisation, so the class is known
    // before main() can build a dialog.
    KyRegisterControlClass(WC_TREEVIEWW, []() -> CWnd* { return new CTreeCtrl; });
    return true;
}();

// CTreeCtrl

CTreeCtrl::CTreeCtrl() : m_pKyTree(std::make_unique<KyTreeState>(this))
{
    m_pKyTree->m_editTimer.setSingleShot(true);
    // The timer is the connection's context, so the lambda cannot run after the state that owns
    // the timer is gone.
    QObject::connect(&m_pKyTree->m_editTimer, &QTimer::timeout, &m_pKyTree->m_editTimer, [this] {
        _TREEITEM* item = m_pKyTree->m_editPending;
        m_pKyTree->m_editPending = nullptr;
        // If the caret has moved since the click, the edit is dropped. The pending pointer is only
        // compared with the caret here, and it was cleared first so that one click starts one edit
        // at most.
        if (item && item == m_pKyTree->m_caret) EditLabel(item);
    });
}

CTreeCtrl::~CTreeCtrl()
{
    // Done in the destructor's body because m_pKyTree is still alive here; the members are
    // destroyed after it.
    if (m_hWnd) DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(dwExStyle, WC_TREEVIEWW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CTreeCtrl::KyCreateWidget(CREATESTRUCT&, QWidget* parent)
{
    auto* view = new KyTreeView(m_pKyTree.get(), parent);
    m_pKyTree->m_view = view;
    // The row height follows the font unless SetItemHeight has fixed one before the widget
    // existed.
    if (!m_pKyTree->m_itemHeightSet) m_pKyTree->m_itemHeight = view->FontRowHeight();
    // Once the view is gone m_view is null, which is why the members test it before use. With the
    // timer as context, the connection ends with the state, so the captured pointer is not used
    // after it.
    QObject::connect(view, &QObject::destroyed, &m_pKyTree->m_editTimer,
                     [tree = m_pKyTree.get()] { tree->m_view = nullptr; });
    return view;
}

void CTreeCtrl::KyAttachWidget(QWidget* widget)
{
    CWnd::KyAttachWidget(widget);
    auto* view = static_cast<KyTreeView*>(widget);
    view->setRootIsDecorated((m_dwStyle & TVS_LINESATROOT) != 0);
    // As wide as its widest shown item, so a long text scrolls sideways instead of being cut at the edge.
    view->header()->setStretchLastSection(false);
    // A stretched last section would take the viewport's width instead of the text's; fitting the
    // column to its contents needs both calls.
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (m_dwStyle & TVS_NOHSCROLL) view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse input reaches the window's handlers; the control's own behaviour is DefWindowProc's.
    view->viewport()->installEventFilter(m_pRouter);
    // Moves are then reported without a pressed button too, as WM_MOUSEMOVE is on Windows.
    view->viewport()->setMouseTracking(true);
    // Items may have been inserted and expanded before the widget was there; the new view has to
    // be brought in line with them.
    m_pKyTree->SyncAllExpansion(&m_pKyTree->m_root);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
{
    return lpInsertStruct ? m_pKyTree->Insert(*lpInsertStruct) : nullptr;
}

// The shorter overloads end here. The mask says which fields count, so the zeros they pass for
// images, state and data stand for "not given".
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = nMask;
    is.item.pszText = const_cast<LPWSTR>(lpszItem);
    is.item.iImage = nImage;
    is.item.iSelectedImage = nSelectedImage;
    is.item.state = nState;
    is.item.stateMask = nStateMask;
    is.item.lParam = lParam;
    return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

// A null handle means the same as TVI_ROOT: both are replaced by the hidden root, so the whole
// tree is addressed, not a single item.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    m_pKyTree->Delete(!hItem || hItem == TVI_ROOT ? &m_pKyTree->m_root : hItem);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    if (!pItem || !m_pKyTree->IsItem(pItem->hItem)) return FALSE;
    _TREEITEM* item = pItem->hItem;
    if (pItem->mask & TVIF_TEXT) KyWin::CopyText(m_pKyTree->TextOf(item), pItem->pszText, pItem->cchTextMax);
    if (pItem->mask & TVIF_IMAGE) pItem->iImage = item->image;
    if (pItem->mask & TVIF_SELECTEDIMAGE) pItem->iSelectedImage = item->selImage;
    if (pItem->mask & TVIF_PARAM) pItem->lParam = item->lParam;
    // Only the bits named in stateMask are returned, so the caller has to fill it in before the
    // call.
    if (pItem->mask & TVIF_STATE) pItem->state = item->state & pItem->stateMask;
    // Inserted children count first. Without any, a nonzero cChildren still reports 1, which lets
    // a program show an item as expandable before its children exist.
    if (pItem->mask & TVIF_CHILDREN) pItem->cChildren = item->children.empty() ? (item->cChildren ? 1 : 0) : 1;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    if (!pItem || !m_pKyTree->IsItem(pItem->hItem)) return FALSE;
    _TREEITEM* item = pItem->hItem;
    if (pItem->mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACKW is a marker and no readable string, so it is tested before the text
        // is copied. A null text is stored as an empty one.
        item->textCallback = pItem->pszText == LPSTR_TEXTCALLBACKW;
        item->text = item->textCallback || !pItem->pszText ? L"" : pItem->pszText;
    }
    if (pItem->mask & TVIF_IMAGE) item->image = pItem->iImage;
    if (pItem->mask & TVIF_SELECTEDIMAGE) item->selImage = pItem->iSelectedImage;
    if (pItem->mask & TVIF_PARAM) item->lParam = pItem->lParam;
    if (pItem->mask & TVIF_CHILDREN) item->cChildren = pItem->cChildren;
    if (pItem->mask & TVIF_STATE) m_pKyTree->SetState(item, pItem->state, pItem->stateMask);
    m_pKyTree->m_model.Changed(item);
    m_pKyTree->Update();
    return TRUE;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    // The values follow TVITEM's field order. The first literal 0 is cchTextMax, which matters
    // when text is read, and the second is cChildren.
    TVITEMW tv{nMask, hItem, nState, nStateMask, const_cast<LPWSTR>(lpszItem), 0, nImage, nSelectedImage, 0, lParam};
    return SetItem(&tv);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    return m_pKyTree->IsItem(hItem) ? m_pKyTree->TextOf(hItem) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    return m_pKyTree->IsItem(hItem) ? static_cast<DWORD_PTR>(hItem->lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(dwData));
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    return m_pKyTree->IsItem(hItem) ? hItem->state & nStateMask : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    if (!m_pKyTree->IsItem(hItem)) return FALSE;
    nImage = hItem->image;
    nSelectedImage = hItem->selImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    // The state image index sits in bits 12 to 15: 1 is an unchecked box, 2 a checked one. 0x2000
    // gives 2 and so 1 (TRUE), 0x1000 gives 1 and so FALSE, and 0, an item without a box, is FALSE
    // too. Higher indexes return values above 1, so compare with care for more than two states.
    const UINT index = GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12;
    return index >= 2 ? static_cast<BOOL>(index - 1) : FALSE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    return m_pKyTree->IsItem(hItem) && m_pKyTree->HasChildren(hItem) ? TRUE : FALSE;
}

UINT CTreeCtrl::GetCount() const
{
    return m_pKyTree->m_count;
}

UINT CTreeCtrl::GetVisibleCount() const
{
    // Counts whole rows: a viewport 205 high with rows of 20 gives 10. Without a view the height
    // is 0 and so is the count.
    const int h = m_pKyTree->m_view ? m_pKyTree->m_view->viewport()->height() : 0;
    return static_cast<UINT>(std::max(h / std::max(m_pKyTree->m_itemHeight, 1), 0));
}

// The first switch holds the codes that work without a valid item, starting from the root instead
// where one is needed. The second holds those that move relative to hItem, and is reached only
// with an item of this tree.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    KyTreeState& t = *m_pKyTree;
    const bool valid = t.IsItem(hItem);
    _TREEITEM* root = &t.m_root;
    switch (nCode) {
        case TVGN_ROOT:
            return root->children.empty() ? nullptr : root->children.front();
        case TVGN_CARET:
            return t.m_caret;
        case TVGN_DROPHILITE:
            return t.m_drop;
        case TVGN_CHILD: {
            _TREEITEM* p = valid ? hItem : root;
            return p->children.empty() ? nullptr : p->children.front();
        }
        case TVGN_FIRSTVISIBLE: {
            if (root->children.empty()) return nullptr;
            if (!t.m_view) return root->children.front();
            // indexAt depends on the view's row positions, so a pending layout has to be carried
            // out first.
            t.m_view->EnsureLayout();
            const QModelIndex top = t.m_view->indexAt(QPoint(0, 0));
            return top.isValid() ? KyTreeModel::ItemOf(top) : root->children.front();
        }
        case TVGN_LASTVISIBLE:
            return root->children.empty() ? nullptr : t.LastShownIn(root->children.back());
        case TVGN_NEXTSELECTED: {
            // The search starts behind hItem, so passing each result back in walks through the
            // whole selection; a null handle starts with the first item itself.
            for (_TREEITEM* i = valid ? t.NextInTree(hItem)
                                      : (root->children.empty() ? nullptr : root->children.front());
                 i; i = t.NextInTree(i))
                if (i->state & TVIS_SELECTED) return i;
            return nullptr;
        }
        default:
            break;
    }
    if (!valid) return nullptr;
    // row is the item's index in its parent's children. Code that reorders children must renumber
    // them, or the neighbours found here would be wrong.
    const size_t row = static_cast<size_t>(hItem->row);
    switch (nCode) {
        case TVGN_NEXT:
            return row + 1 < hItem->parent->children.size() ? hItem->parent->children[row + 1] : nullptr;
        case TVGN_PREVIOUS:
            return row > 0 ? hItem->parent->children[row - 1] : nullptr;
        case TVGN_PARENT:
            // The root is internal, so a top-level item reports no parent.
            return hItem->parent == root ? nullptr : hItem->parent;
        case TVGN_NEXTVISIBLE:
            return t.NextVisible(hItem);
        case TVGN_PREVIOUSVISIBLE:
            return t.PrevVisible(hItem);
        default:
            return nullptr;
    }
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    KyTreeState& t = *m_pKyTree;
    // A null or unknown handle becomes null, which for the drop highlight means removing it.
    _TREEITEM* item = t.IsItem(hItem) ? hItem : nullptr;
    // The command is in the low byte; flag bits above it are cut off.
    switch (nCode & 0xFF) {
        case TVGN_CARET:
            return t.SelectCaret(item, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // The old item loses its bit before the new one gets it, so one item at most is
            // highlighted, and choosing the same item again leaves it highlighted.
            if (t.m_drop) t.m_drop->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
            t.m_drop = item;
            if (item) item->state |= TVIS_DROPHILITED;
            t.Update();
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!item) return FALSE;
            t.ShowItem(item);
            if (t.m_view) t.m_view->scrollTo(t.m_model.IndexOf(item), QAbstractItemView::PositionAtTop);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    // The last argument tells a call by the program from the user's actions; the mouse and key
    // handlers pass true.
    return m_pKyTree->IsItem(hItem) ? m_pKyTree->DoExpand(hItem, nCode, false) : FALSE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    if (!m_pKyTree->IsItem(hItem)) return FALSE;
    m_pKyTree->ShowItem(hItem);
    return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    KyTreeState& t = *m_pKyTree;
    // A null or unknown handle sorts the top-level items.
    _TREEITEM* parent = t.IsItem(hItem) ? hItem : &t.m_root;
    std::vector<std::pair<CString, _TREEITEM*>> keyed;
    // The texts are fetched once per child ahead of the sort and the model reset, not anew in each
    // comparison.
    for (_TREEITEM* c : parent->children) keyed.emplace_back(t.TextOf(c), c);
    // The sort is stable, so texts that differ only in case keep their present order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    // The order and the row numbers change together inside the reset, so the view never sees one
    // without the other.
    t.m_model.beginResetModel();
    for (size_t i = 0; i < keyed.size(); ++i) parent->children[i] = keyed[i].second;
    KyTreeState::Renumber(parent, 0);
    t.m_model.endResetModel();
    // A model reset makes the view forget which items are open, so the expansion is set again from
    // the items.
    t.SyncAllExpansion(&t.m_root);
    return TRUE;
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort)
{
    if (!pSort || !pSort->lpfnCompare) return FALSE;
    KyTreeState& t = *m_pKyTree;
    _TREEITEM* parent = t.IsItem(pSort->hParent) ? pSort->hParent : &t.m_root;
    t.m_model.beginResetModel();
    // The program's function gets the items' lParam values, not their handles. It runs in the
    // middle of a model reset, so it must not change or query the tree, and its answers must be
    // consistent for the sort to work.
    std::stable_sort(parent->children.begin(), parent->children.end(), [pSort](_TREEITEM* a, _TREEITEM* b) {
        return pSort->lpfnCompare(a->lParam, b->lParam, pSort->lParam) < 0;
    });
    KyTreeState::Renumber(parent, 0);
    t.m_model.endResetModel();
    t.SyncAllExpansion(&t.m_root);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{pt, 0, nullptr};
    HTREEITEM item = HitTest(&info);
    if (pFlags) *pFlags = info.flags;
    return item;
}

// Finds the row by height alone, then compares x with the parts of that row from left to right. A
// point outside the viewport yields direction flags and no item: (-5, -3) gives TVHT_TOLEFT and
// TVHT_ABOVE together.
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pInfo) const
{
    if (!pInfo) return nullptr;
    KyTreeState& t = *m_pKyTree;
    pInfo->hItem = nullptr;
    pInfo->flags = 0;
    if (!t.m_view) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    t.m_view->EnsureLayout();
    const QSize size = t.m_view->viewport()->size();
    const POINT pt = pInfo->pt;
    if (pt.y < 0) pInfo->flags |= TVHT_ABOVE;
    if (pt.y >= size.height()) pInfo->flags |= TVHT_BELOW;
    if (pt.x < 0) pInfo->flags |= TVHT_TOLEFT;
    if (pt.x >= size.width()) pInfo->flags |= TVHT_TORIGHT;
    if (pInfo->flags) return nullptr;
    // x is 0 on purpose: the column is only as wide as its contents, and indexAt finds nothing to
    // the right of it, where TVHT_ONITEMRIGHT must still be reported.
    const QModelIndex index = t.m_view->indexAt(QPoint(0, pt.y));
    if (!index.isValid()) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    _TREEITEM* item = KyTreeModel::ItemOf(index);
    const KyTreeItemLayout l = t.Layout(item);
    // With contentLeft 40 and buttonLeft 20, x 10 is indent and x 25 is the button if the item has
    // one. An image the item lacks has an invalid rectangle and is passed over, so its place falls
    // to the next part.
    if (pt.x < l.contentLeft)
        pInfo->flags = l.hasButton && pt.x >= l.buttonLeft ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (l.stateIcon.isValid() && pt.x <= l.stateIcon.right())
        pInfo->flags = TVHT_ONITEMSTATEICON;
    else if (l.icon.isValid() && pt.x <= l.icon.right())
        pInfo->flags = TVHT_ONITEMICON;
    else if (pt.x <= l.label.right())
        pInfo->flags = TVHT_ONITEMLABEL;
    else
        pInfo->flags = TVHT_ONITEMRIGHT;
    pInfo->hItem = item;
    return item;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // An item inside a collapsed parent has no row, hence no rectangle, and without a view there
    // is no layout to ask.
    if (!lpRect || !m_pKyTree->IsItem(hItem) || !m_pKyTree->IsShown(hItem) || !m_pKyTree->m_view) return FALSE;
    const KyTreeItemLayout l = m_pKyTree->Layout(hItem);
    const QRect r = bTextOnly ? l.label : l.row;
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

UINT CTreeCtrl::GetIndent() const
{
    return static_cast<UINT>(m_pKyTree->m_indent);
}

void CTreeCtrl::SetIndent(UINT nIndent)
{
    // At least 1 pixel, so SetIndent(0) gives 1.
    m_pKyTree->m_indent = std::max(static_cast<int>(nIndent), 1);
    if (m_pKyTree->m_view) m_pKyTree->m_view->setIndentation(m_pKyTree->m_indent);
    m_pKyTree->Update();
}

SHORT CTreeCtrl::GetItemHeight() const
{
    return static_cast<SHORT>(m_pKyTree->m_itemHeight);
}

SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight)
{
    const SHORT previous = GetItemHeight();
    // Zero or a negative height changes nothing and just returns the current one.
    if (cyHeight > 0) {
        m_pKyTree->m_itemHeight = cyHeight;
        // From now on neither the font nor a larger image list changes the height.
        m_pKyTree->m_itemHeightSet = true;
        // The view has to drop the row positions worked out with the old height. A reset also
        // closes the items, so the expansion is restored after it.
        if (m_pKyTree->m_view) m_pKyTree->m_view->reset();
        m_pKyTree->SyncAllExpansion(&m_pKyTree->m_root);
    }
    return previous;
}

COLORREF CTreeCtrl::GetBkColor() const
{
    // Inside, CLR_DEFAULT means that no colour was set; callers see this as CLR_NONE, and
    // SetBkColor translates the other way.
    return m_pKyTree->m_bkColor == CLR_DEFAULT ? CLR_NONE : m_pKyTree->m_bkColor;
}
COLORREF CTreeCtrl::GetTextColor() const
{
    return m_pKyTree->m_textColor == CLR_DEFAULT ? CLR_NONE : m_pKyTree->m_textColor;
}

COLORREF CTreeCtrl::SetBkColor(COLORREF clr)
{
    const COLORREF previous = GetBkColor();
    m_pKyTree->m_bkColor = clr == CLR_NONE ? CLR_DEFAULT : clr;
    if (QWidget* v = m_pKyTree->m_view ? m_pKyTree->m_view->viewport() : nullptr) {
        QPalette pal = v->palette();
        // The colour is set on the viewport alone, so the view's own palette still has the
        // standard one to return to for CLR_NONE.
        pal.setColor(QPalette::Base,
                     clr == CLR_NONE ? m_pKyTree->m_view->palette().color(QPalette::Base) : KyWin::ToQColor(clr));
        v->setPalette(pal);
        v->setAutoFillBackground(true);
    }
    m_pKyTree->Update();
    return previous;
}

COLORREF CTreeCtrl::SetTextColor(COLORREF clr)
{
    const COLORREF previous = GetTextColor();
    m_pKyTree->m_textColor = clr == CLR_NONE ? CLR_DEFAULT : clr;
    m_pKyTree->Update();
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const
{
    return nImageList == TVSIL_STATE ? m_pKyTree->m_stateImages : m_pKyTree->m_normalImages;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageList)
{
    // Any kind other than TVSIL_STATE means the normal list. The reference lets the code below
    // replace whichever pointer was chosen; the earlier list is handed back to the caller and not
    // deleted.
    CImageList*& slot = nImageList == TVSIL_STATE ? m_pKyTree->m_stateImages : m_pKyTree->m_normalImages;
    CImageList* previous = slot;
    slot = pImageList;
    if (pImageList) {
        const int h = KyWin::ListImageSize(pImageList).height();
        // Images can raise the row height but not lower it: a 32 pixel image with rows of 20 makes
        // them 34, while a 16 pixel one needs 18 and changes nothing. A height fixed by
        // SetItemHeight stays.
        if (!m_pKyTree->m_itemHeightSet && h + 2 > m_pKyTree->m_itemHeight) {
            m_pKyTree->m_itemHeight = h + 2;
            if (m_pKyTree->m_view) m_pKyTree->m_view->reset();
            m_pKyTree->SyncAllExpansion(&m_pKyTree->m_root);
        }
    }
    m_pKyTree->Update();
    return previous;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    if (!m_pKyTree->IsItem(hItem)) return nullptr;
    m_pKyTree->BeginEdit(hItem);
    return m_pKyTree->m_editWnd;
}

CEdit* CTreeCtrl::GetEditControl() const
{
    return m_pKyTree->m_editWnd;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL fCancelWithoutSave)
{
    // FALSE tells the caller that no label was being edited.
    if (!m_pKyTree->m_editItem) return FALSE;
    m_pKyTree->EndEdit(fCancelWithoutSave != FALSE);
    return TRUE;
}

// A press: a left press on an item's button toggles it at once; any other waits to become a click or a drag.
LRESULT KyTreeState::OnButtonDown(bool left, CPoint pt)
{
    m_ctrl->SetFocus();
    // A left press elsewhere ends a running label edit and keeps its text. The hit test comes
    // after it, since the new text can change the layout.
    if (left && m_editItem) EndEdit(false);
    UINT flags = 0;
    HTREEITEM item = m_ctrl->HitTest(pt, &flags);
    if (left && item && (flags & TVHT_ONITEMBUTTON)) {
        // With the press cleared, the coming release finds nothing to handle and does not count as
        // a click on the item.
        m_press = Press{};
        DoExpand(item, TVE_TOGGLE, true);
        return 0;
    }
    m_press = Press{true, left, item, flags, QPoint(pt.x, pt.y)};
    return 0;
}

LRESULT KyTreeState::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    Press press;
    if (!KyWin::TakeDrag(m_press, wParam, KY_LPARAM_POINT(lParam), press)) return 0;
    // TVHT_ONITEM covers the icon, the label and the state icon, so a drag from the indent or from
    // the space right of the label starts nothing.
    if (press.item && (press.flags & TVHT_ONITEM) && !(m_ctrl->GetStyle() & TVS_DISABLEDRAGDROP))
        NotifyTree(press.left ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, 0, nullptr, press.item, press.point);
    return 0;
}

// A release of a press: the click's notification, then (unless the parent handled it) the context menu, a
// check box's toggle, or the selection, which on the selected item's label arms the label's editing.
LRESULT KyTreeState::OnButtonUp(bool left)
{
    // The click handler may destroy the control, so the handle is taken first and tested before
    // any member is used again.
    const HWND hWnd = m_ctrl->m_hWnd;
    Press press;
    if (!KyWin::TakeRelease(m_press, left, press)) return 0;
    NMHDR hdr{};
    const LRESULT handled = Notify(&hdr, left ? NM_CLICK : NM_RCLICK);
    // A nonzero answer from the parent cancels the default action for either button.
    if (!Alive(hWnd) || handled) return 0;
    if (!left) {
        POINT screen{press.point.x(), press.point.y()};
        // WM_CONTEXTMENU carries screen coordinates, while the press was recorded in client
        // coordinates.
        m_ctrl->ClientToScreen(&screen);
        m_ctrl->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(screen.x, screen.y));
        return 0;
    }
    // The item was recorded at the press; a handler may have collapsed its parent since then.
    if (!press.item || !IsShown(press.item)) return 0;
    if ((press.flags & TVHT_ONITEMSTATEICON) && (m_ctrl->GetStyle() & TVS_CHECKBOXES)) {
        ToggleCheck(press.item);
    } else if ((press.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ||
               ((m_ctrl->GetStyle() & TVS_FULLROWSELECT) && (press.flags & TVHT_ONITEMRIGHT))) {
        // Has to be read before SelectCaret changes the caret. The first click on an item thus
        // only selects it, and a later one on its label arms the edit.
        const bool wasCaret = press.item == m_caret;
        SelectCaret(press.item, TVC_BYMOUSE);
        // A click on the label of the selected item starts editing unless a double click follows.
        if (Alive(hWnd) && wasCaret && (press.flags & TVHT_ONITEMLABEL) && (m_ctrl->GetStyle() & TVS_EDITLABELS)) {
            m_editPending = press.item;
            // The edit waits for the double-click time; OnDoubleClick stops the timer, so a double
            // click does not open the editor.
            m_editTimer.start(QApplication::doubleClickInterval());
        }
    }
    return 0;
}

// A double click: on a button it toggles the item; otherwise its notification, then a left one on an item's
// icon or label toggles the item too.
LRESULT KyTreeState::OnDoubleClick(bool left, CPoint pt)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    // The first click of the pair may have armed a label edit, which must not open now.
    m_editTimer.stop();
    m_editPending = nullptr;
    // The second release of a double click follows this message; without a recorded press it is
    // not reported as another click.
    m_press = Press{};
    UINT flags = 0;
    HTREEITEM item = m_ctrl->HitTest(pt, &flags);
    // The first press of the pair has already toggled the button in OnButtonDown, so a quick
    // double click toggles twice, as two single clicks would.
    if (left && item && (flags & TVHT_ONITEMBUTTON)) {
        DoExpand(item, TVE_TOGGLE, true);
        return 0;
    }
    NMHDR hdr{};
    const LRESULT handled = Notify(&hdr, left ? NM_DBLCLK : NM_RDBLCLK);
    if (!Alive(hWnd) || handled || !left) return 0;
    if (item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) DoExpand(item, TVE_TOGGLE, true);
    return 0;
}

// A key after its TVN_KEYDOWN: the caret moves to the item the key names, or the key expands, collapses,
// checks or returns.
LRESULT KyTreeState::OnKeyDown(WPARAM key)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    // The parent hears of the key first; a false return ends the handling here.
    if (!KyWin::NotifyKeyDown<NMTVKEYDOWN>(m_ctrl, key, TVN_KEYDOWN)) return 0;
    _TREEITEM* target = KeyTarget(key);
    // The target is null if the key did its work inside KeyTarget, such as expanding, or if there
    // is nowhere to go.
    if (target && Alive(hWnd)) SelectCaret(target, TVC_BYKEYBOARD);
    return 0;
}

// Gives the item the caret should move to, or null. Keys that expand, collapse, check or confirm
// act right here and leave the target null.
_TREEITEM* KyTreeState::KeyTarget(WPARAM key)
{
    _TREEITEM* caret = m_caret;
    _TREEITEM* target = nullptr;
    // One row less than fits, so a row of the old page stays in view: 10 visible rows move the
    // caret by 9. The minimum of 1 keeps the page keys working in a very low control.
    const int page = std::max(static_cast<int>(m_ctrl->GetVisibleCount()) - 1, 1);
    switch (key) {
        case VK_UP:
            target = caret ? PrevVisible(caret) : m_ctrl->GetRootItem();
            break;
        case VK_DOWN:
            target = caret ? NextVisible(caret) : m_ctrl->GetRootItem();
            break;
        case VK_HOME:
            target = m_ctrl->GetRootItem();
            break;
        case VK_END:
            target = m_ctrl->GetLastVisibleItem();
            break;
        case VK_PRIOR:
        case VK_NEXT:
            target = caret ? caret : m_ctrl->GetRootItem();
            // Stops at the first or last visible item if the page is longer than what remains.
            for (int i = 0; target && i < page; ++i) {
                _TREEITEM* next = key == VK_NEXT ? NextVisible(target) : PrevVisible(target);
                if (!next) break;
                target = next;
            }
            break;
        case VK_LEFT:
            // Left closes an open item first and goes to the parent on the next press. A closed
            // top-level item stays where it is, because its parent is the hidden root.
            if (caret && (caret->state & TVIS_EXPANDED) && HasChildren(caret))
                DoExpand(caret, TVE_COLLAPSE, true);
            else if (caret && caret->parent != &m_root)
                target = caret->parent;
            break;
        case VK_RIGHT:
            if (caret && HasChildren(caret)) {
                // Right opens a closed item first; pressed again, it goes to the first child. An
                // open item that only claims to have children, with none inserted, keeps the
                // caret.
                if (!(caret->state & TVIS_EXPANDED))
                    DoExpand(caret, TVE_EXPAND, true);
                else if (!caret->children.empty())
                    target = caret->children.front();
            }
            break;
        case VK_ADD:
            if (caret) DoExpand(caret, TVE_EXPAND, true);
            break;
        case VK_SUBTRACT:
            if (caret) DoExpand(caret, TVE_COLLAPSE, true);
            break;
        case VK_SPACE:
            if (caret && (m_ctrl->GetStyle() & TVS_CHECKBOXES)) ToggleCheck(caret);
            break;
        case VK_RETURN: {
            NMHDR hdr{};
            Notify(&hdr, NM_RETURN);
            break;
        }
        default:
            break;
    }
    return target;
}

namespace {

// The tree view's own messages, answered through the control's members; false: not one of them.
bool TreeViewMessage(CTreeCtrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
        case TVM_INSERTITEMW:
            result = reinterpret_cast<LRESULT>(c.InsertItem(reinterpret_cast<LPTVINSERTSTRUCT>(lParam)));
            break;
        case TVM_DELETEITEM:
            result = c.DeleteItem(reinterpret_cast<HTREEITEM>(lParam));
            break;
        case TVM_EXPAND:
            result = c.Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
            break;
        case TVM_GETITEMRECT: {
            auto* rc = reinterpret_cast<RECT*>(lParam);
            // The caller places the item's handle at the start of the RECT that receives the
            // answer. It is read as an argument, before GetItemRect overwrites that memory.
            result = rc ? c.GetItemRect(*reinterpret_cast<HTREEITEM*>(rc), rc, static_cast<BOOL>(wParam)) : FALSE;
            break;
        }
        case TVM_GETCOUNT:
            result = c.GetCount();
            break;
        case TVM_GETINDENT:
            result = c.GetIndent();
            break;
        case TVM_SETINDENT:
            c.SetIndent(static_cast<UINT>(wParam));
            result = 0;
            break;
        case TVM_GETIMAGELIST:
            result = reinterpret_cast<LRESULT>(c.GetImageList(static_cast<int>(wParam)));
            break;
        case TVM_SETIMAGELIST:
            // Image lists travel as CImageList pointers in these two messages, the same type that
            // GetImageList and SetImageList use.
            result = reinterpret_cast<LRESULT>(
                c.SetImageList(reinterpret_cast<CImageList*>(lParam), static_cast<int>(wParam)));
            break;
        case TVM_GETNEXTITEM:
            result = reinterpret_cast<LRESULT>(
                c.GetNextItem(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
            break;
        case TVM_SELECTITEM:
            result = c.Select(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
            break;
        case TVM_GETVISIBLECOUNT:
            result = c.GetVisibleCount();
            break;
        case TVM_HITTEST:
            result = reinterpret_cast<LRESULT>(c.HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
            break;
        case TVM_SORTCHILDREN:
            result = c.SortChildren(reinterpret_cast<HTREEITEM>(lParam));
            break;
        case TVM_ENSUREVISIBLE:
            result = c.EnsureVisible(reinterpret_cast<HTREEITEM>(lParam));
            break;
        case TVM_ENDEDITLABELNOW:
            result = c.EndEditLabelNow(static_cast<BOOL>(wParam));
            break;
        case TVM_EDITLABELW:
            result = reinterpret_cast<LRESULT>(
                KyHwnd(reinterpret_cast<CWnd*>(c.EditLabel(reinterpret_cast<HTREEITEM>(lParam)))));
            break;
        case TVM_GETEDITCONTROL:
            result = reinterpret_cast<LRESULT>(KyHwnd(reinterpret_cast<CWnd*>(c.GetEditControl())));
            break;
        case TVM_SETITEMHEIGHT:
            result = c.SetItemHeight(static_cast<SHORT>(wParam));
            break;
        case TVM_GETITEMHEIGHT:
            result = c.GetItemHeight();
            break;
        case TVM_SETBKCOLOR:
            result = static_cast<LRESULT>(c.SetBkColor(static_cast<COLORREF>(lParam)));
            break;
        case TVM_SETTEXTCOLOR:
            result = static_cast<LRESULT>(c.SetTextColor(static_cast<COLORREF>(lParam)));
            break;
        case TVM_GETBKCOLOR:
            result = static_cast<LRESULT>(c.GetBkColor());
            break;
        case TVM_GETTEXTCOLOR:
            result = static_cast<LRESULT>(c.GetTextColor());
            break;
        case TVM_GETITEMSTATE:
            // Here the item comes in wParam and the mask in lParam, unlike the other messages that
            // carry an item in lParam.
            result = c.GetItemState(reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
            break;
        case TVM_GETITEMW:
            result = c.GetItem(reinterpret_cast<TVITEM*>(lParam));
            break;
        case TVM_SETITEMW:
            result = c.SetItem(reinterpret_cast<TVITEM*>(lParam));
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

// Reached after the window's own handlers, so a class that handles a mouse or key message without
// passing it on switches off the control's behaviour for it. Input is tried first, then the tree
// view's messages, then those shared by scrolling controls, and what remains goes to CWnd.
LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    KyTreeState& t = *m_pKyTree;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            return t.OnButtonDown(message == WM_LBUTTONDOWN, KY_LPARAM_POINT(lParam));
        case WM_MOUSEMOVE:
            return t.OnMouseMove(wParam, lParam);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            return t.OnButtonUp(message == WM_LBUTTONUP);
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            return t.OnDoubleClick(message == WM_LBUTTONDBLCLK, KY_LPARAM_POINT(lParam));
        case WM_KEYDOWN:
            return t.OnKeyDown(wParam);
        default:
            break;
    }
    LRESULT result = 0;
    if (TreeViewMessage(*this, message, wParam, lParam, result)) return result;
    if (KyWin::ScrollingControlMessage(this, t.m_view, t.m_font, message, wParam, lParam, result)) return result;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

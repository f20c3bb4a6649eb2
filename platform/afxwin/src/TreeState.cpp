// The tree's state: inserting and deleting items, their states, the caret, expansion and label editing.
#include <QHeaderView>
#include <QKeyEvent>

#include "TreeState.h"

// Keeps the item tree and brings the Qt model and view into line with it. The state bits in the
// items are the master copy: methods change them first and then push expansion to the view.
// Structural changes are bracketed by the model's begin and end calls, with rows renumbered in
// between. Owner notifications can destroy the window, so methods save its handle and test Alive
// before touching members again. Label editing runs from BeginEdit to EndEdit, with m_editItem
// marking an edit in progress.
void KyTreeState::Update()
{
    if (m_view) m_view->viewport()->update();
}

// Copies the item's TVIS_EXPANDED bit to the view, never the other way. The root is left out
// because it is not shown as a row.
void KyTreeState::SyncExpansion(_TREEITEM* item)
{
    if (!m_view || item == &m_root) return;
    const QModelIndex index = m_model.IndexOf(item);
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    if (m_view->isExpanded(index) != expanded) m_view->setExpanded(index, expanded);
    Update();
}

// Used for both measuring in LayoutIn and drawing in drawRow, so a bold label gets a rectangle
// wide enough for its bold text.
QFont KyTreeState::FontOf(const _TREEITEM* item) const
{
    QFont font = m_view ? m_view->font() : QFont();
    if (item->state & TVIS_BOLD) font.setBold(true);
    return font;
}

// Takes only the vertical position from visualRect; left edge and width come from the header so
// that the row spans the full content. With a viewport of 200 and a section of 350 scrolled by 50,
// the row starts at -50 and is 350 wide. Without a view the rectangles stay invalid.
KyTreeItemLayout KyTreeState::Layout(_TREEITEM* item) const
{
    if (!m_view) return KyTreeItemLayout{};
    m_view->EnsureLayout();
    const QModelIndex index = m_model.IndexOf(item);
    const QRect visual = m_view->visualRect(index);
    const int left = m_view->header()->sectionViewportPosition(0);
    const int width = std::max(m_view->viewport()->width(), m_view->header()->sectionSize(0));
    return LayoutIn(item, QRect(left, visual.top(), width, m_itemHeight));
}

// Lays out the visible items in a row of zero width at x = 0, so the label's right() + 1 is the
// width the item needs, independent of scrolling and of the current column width.
int KyTreeState::ShownWidth() const
{
    int widest = 0;
    for (const _TREEITEM* item = m_root.children.empty() ? nullptr : m_root.children.front(); item;
         item = NextVisible(item))
        widest =
            std::max(widest, LayoutIn(const_cast<_TREEITEM*>(item), QRect(0, 0, 0, m_itemHeight)).label.right() + 1);
    return widest;
}

// Places the parts from left to right: indent, state image, icon, label. A part that is absent
// keeps an invalid rectangle, which drawRow takes as a sign to skip it, and uses no width.
KyTreeItemLayout KyTreeState::LayoutIn(_TREEITEM* item, const QRect& row) const
{
    KyTreeItemLayout l;
    l.row = row;
    const int left = row.left();
    // A decorated root adds a column for the top-level buttons. With Level 2 and an indent of 19,
    // content starts 3 * 19 = 57 pixels from the row's left and the button column at 38.
    const int level = Level(item) + (m_view->rootIsDecorated() ? 1 : 0);
    l.contentLeft = left + level * m_indent;
    l.buttonLeft = l.contentLeft - m_indent;
    // At level 0 there is no column to the left of the content, hence no button.
    l.hasButton = level > 0 && (Style() & TVS_HASBUTTONS) && HasChildren(item);
    int x = l.contentLeft;
    if (HasStateImages()) {
        const int w = m_stateImages ? KyWin::ListImageSize(m_stateImages).width() : kStateIconWidth;
        l.stateIcon = QRect(x, l.row.top(), w, m_itemHeight);
        x += w;
    }
    if (m_normalImages) {
        const int w = KyWin::ListImageSize(m_normalImages).width();
        l.icon = QRect(x, l.row.top(), w, m_itemHeight);
        x += w;
    }
    const QFontMetrics fm(FontOf(item));
    const int textWidth = fm.horizontalAdvance(KyWin::ToQt(const_cast<KyTreeState*>(this)->TextOf(item).GetString()));
    l.label = QRect(x, l.row.top(), textWidth + 2 * kLabelPad + 2, m_itemHeight);
    return l;
}

HTREEITEM KyTreeState::Insert(const TVINSERTSTRUCTW& is)
{
    // A parent handle that IsItem does not accept puts the new item at the top level.
    _TREEITEM* parent = IsItem(is.hParent) ? is.hParent : &m_root;
    auto item = new _TREEITEM;
    const TVITEMW& tv = is.item;
    item->parent = parent;
    if (tv.mask & TVIF_TEXT) {
        // The callback value is a marker, not a real string, so it must be tested before the
        // pointer is read.
        if (tv.pszText == LPSTR_TEXTCALLBACKW)
            item->textCallback = true;
        else
            item->text = tv.pszText ? tv.pszText : L"";
    }
    if (tv.mask & TVIF_IMAGE) item->image = tv.iImage;
    if (tv.mask & TVIF_SELECTEDIMAGE) item->selImage = tv.iSelectedImage;
    if (tv.mask & TVIF_PARAM) item->lParam = tv.lParam;
    if (tv.mask & TVIF_CHILDREN) item->cChildren = tv.cChildren;
    // Selection is not taken from the caller, since it has to move together with m_caret in
    // SelectCaret.
    if (tv.mask & TVIF_STATE) item->state = tv.state & tv.stateMask & ~static_cast<UINT>(TVIS_SELECTED | TVIS_FOCUSED);
    // Index 1 is the empty check box, so an item without a state image starts unticked.
    if ((Style() & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK)) item->state |= INDEXTOSTATEIMAGEMASK(1);

    // Appending is the default, also when hInsertAfter is an item under a different parent.
    size_t pos = parent->children.size();
    if (is.hInsertAfter == TVI_FIRST) {
        pos = 0;
    } else if (is.hInsertAfter == TVI_SORT) {
        // Stops at the first sibling that sorts after the new text, so the siblings should already
        // be in order. Equal names go after the existing ones: "B" put into "a", "C" lands at 1.
        pos = 0;
        while (pos < parent->children.size() && TextOf(parent->children[pos]).CompareNoCase(item->text) <= 0) ++pos;
    } else if (IsItem(is.hInsertAfter) && is.hInsertAfter->parent == parent) {
        pos = static_cast<size_t>(is.hInsertAfter->row) + 1;
    }
    const QModelIndex parentIndex = m_model.IndexOf(parent);
    // The model must hear of the insertion before the vector changes, and the rows must be
    // renumbered before endInsertRows, when the view may query the new layout.
    m_model.beginInsertRows(parentIndex, static_cast<int>(pos), static_cast<int>(pos));
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(pos), item);
    Renumber(parent, pos);
    m_model.endInsertRows();
    ++m_count;
    // The first child of an item marked expanded shows at once.
    if (parent != &m_root && (parent->state & TVIS_EXPANDED) && parent->children.size() == 1) SyncExpansion(parent);
    if (item->state & TVIS_EXPANDED) SyncExpansion(item);
    Update();
    return item;
}

// Notifies while the subtree is still whole, then drops references into it, and frees it last. For
// the root the children go but the root itself stays.
void KyTreeState::Delete(_TREEITEM* item)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    if (item == &m_root) {
        // Iterates over a copy, so a handler that adds items cannot invalidate the loop.
        for (_TREEITEM* c : std::vector<_TREEITEM*>(m_root.children)) NotifyDeleted(c);
        if (!Alive(hWnd)) return;
        // The edit must end before the items are freed, because EndEdit still reads the edited
        // item for its notification.
        if (m_editItem) EndEdit(true);
        m_model.beginResetModel();
        FreeChildren(&m_root);
        m_model.endResetModel();
        m_caret = m_drop = nullptr;
        m_press = Press{};
        m_editPending = nullptr;
        m_count = 0;
        Update();
        return;
    }
    NotifyDeleted(item);
    if (!Alive(hWnd)) return;
    if (m_editItem && IsInside(m_editItem, item)) EndEdit(true);
    // The caret is simply cleared: no neighbour is selected and no selection notification is sent
    // from here.
    if (m_caret && IsInside(m_caret, item)) m_caret = nullptr;
    if (m_drop && IsInside(m_drop, item)) m_drop = nullptr;
    if (m_press.item && IsInside(m_press.item, item)) m_press = Press{};
    if (m_editPending && IsInside(m_editPending, item)) m_editPending = nullptr;
    // Counts the item itself plus its descendants: two children, one of which has a child, make 4.
    std::function<UINT(_TREEITEM*)> count = [&](_TREEITEM* i) -> UINT {
        UINT n = 1;
        for (_TREEITEM* c : i->children) n += count(c);
        return n;
    };
    m_count -= count(item);
    _TREEITEM* parent = item->parent;
    const int row = item->row;
    m_model.beginRemoveRows(m_model.IndexOf(parent), row, row);
    parent->children.erase(parent->children.begin() + row);
    Renumber(parent, static_cast<size_t>(row));
    m_model.endRemoveRows();
    // Freed only after endRemoveRows, as the view may still hold indexes to these items until
    // then.
    FreeChildren(item);
    delete item;
    Update();
}

// Changes only the bits in mask: 0x1002 with state 0x2000 and mask 0xF000 becomes 0x2002. It does
// not move m_caret, even when TVIS_SELECTED is changed.
void KyTreeState::SetState(_TREEITEM* item, UINT state, UINT mask)
{
    const UINT old = item->state;
    item->state = (item->state & ~mask) | (state & mask);
    if ((old ^ item->state) & TVIS_EXPANDED) SyncExpansion(item);
    if ((mask & TVIS_SELECTED) == 0 && old == item->state) return;
    if (m_view) m_view->viewport()->update();
}

// Opens the item's ancestors without expansion notifications. Setting TVIS_EXPANDEDONCE also means
// that a later expansion from code will not report them.
void KyTreeState::ShowItem(_TREEITEM* item)
{
    bool changed = false;
    for (_TREEITEM* p = item->parent; p && p != &m_root; p = p->parent)
        if (!(p->state & TVIS_EXPANDED)) {
            p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
            changed = true;
        }
    if (changed) SyncAllExpansion(&m_root);
    if (m_view) {
        // Newly opened rows need a current layout before scrollTo can find the item's position.
        m_view->EnsureLayout();
        m_view->scrollTo(m_model.IndexOf(item));
    }
}

// Moves the selection between two notifications: a nonzero answer to the first vetoes the change,
// and the second is sent once the new state is in place. A null item clears the selection.
// Choosing the current caret again just scrolls to it and notifies nobody.
BOOL KyTreeState::SelectCaret(_TREEITEM* item, UINT action)
{
    if (item == m_caret) {
        if (item) ShowItem(item);
        return TRUE;
    }
    const HWND hWnd = m_ctrl->m_hWnd;
    if (NotifyTree(TVN_SELCHANGINGW, action, m_caret, item)) return FALSE;
    if (!Alive(hWnd)) return FALSE;
    _TREEITEM* old = m_caret;
    if (old) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
    m_caret = item;
    if (item) {
        item->state |= TVIS_SELECTED;
        ShowItem(item);
    }
    Update();
    NotifyTree(TVN_SELCHANGEDW, action, old, item);
    return TRUE;
}

BOOL KyTreeState::DoExpand(_TREEITEM* item, UINT code, bool byUser)
{
    UINT action = code & TVE_ACTIONMASK;
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == TVE_EXPAND && !HasChildren(item)) return FALSE;
    const bool expand = action == TVE_EXPAND;
    // Nothing to change: a user action reports FALSE, a call from code TRUE. A collapse with reset
    // goes on even if the item is already closed, since its children still have to be deleted.
    if (expand == expanded && !(code & TVE_COLLAPSERESET)) return byUser ? FALSE : TRUE;
    // Programmatic expansion reports itself only the first time an item opens.
    const bool notify = byUser || (expand && !(item->state & TVIS_EXPANDEDONCE));
    const HWND hWnd = m_ctrl->m_hWnd;
    if (notify) {
        if (NotifyTree(TVN_ITEMEXPANDINGW, action, nullptr, item)) return FALSE;
        if (!Alive(hWnd)) return FALSE;
    }
    if (expand) {
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        item->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        if (code & TVE_COLLAPSERESET) {
            // Clearing this bit makes the next expansion from code notify again, so the owner can
            // refill the item.
            item->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
            // Delete erases from item->children, so the loop needs its own copy.
            for (_TREEITEM* c : std::vector<_TREEITEM*>(item->children)) Delete(c);
            if (!Alive(hWnd)) return FALSE;
        }
    }
    SyncExpansion(item);
    // A caret hidden by the collapse moves to the collapsed item.
    if (!expand && m_caret && m_caret != item && IsInside(m_caret, item)) SelectCaret(item, TVC_UNKNOWN);
    if (notify && Alive(hWnd)) NotifyTree(TVN_ITEMEXPANDEDW, action, nullptr, item);
    return TRUE;
}

void KyTreeState::BeginEdit(_TREEITEM* item)
{
    if (m_editItem) EndEdit(false);
    if (!item || !m_view) return;
    const HWND hWnd = m_ctrl->m_hWnd;
    CString text = TextOf(item);
    std::wstring buffer(text.GetString());
    // Gives the handler at least 260 characters: a text of 10 gets 260, one of 300 gets 301 with
    // its terminator.
    buffer.resize(std::max<size_t>(buffer.size() + 1, 260));
    NMTVDISPINFOW di{};
    di.item = Info(item);
    di.item.mask |= TVIF_TEXT;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size());
    // A nonzero answer refuses the edit.
    if (Notify(&di.hdr, TVN_BEGINLABELEDITW) || !Alive(hWnd)) return;
    // Scrolling and opening parents can move the row, so this must come before the label is
    // measured.
    ShowItem(item);
    const KyTreeItemLayout l = Layout(item);
    // The editor is an edit control, a child window of the tree over the label.
    auto* wnd = new CEdit;
    // Leaves 40 pixels for typing and keeps a minimum of 100: a label 30 wide gets 100, one of 80
    // gets 120.
    const CRect rc(l.label.left(), l.label.top(), l.label.left() + std::max(l.label.width() + 40, 100),
                   l.label.top() + std::max(l.label.height(), 18));
    if (!wnd->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc, m_ctrl, 1) ||
        !qobject_cast<QLineEdit*>(wnd->KyWidget())) {
        delete wnd;
        return;
    }
    wnd->SetWindowText(text);
    auto* edit = static_cast<QLineEdit*>(wnd->KyWidget());
    edit->raise();
    edit->selectAll();
    edit->setFocus();
    m_edit = edit;
    m_editWnd = wnd;
    m_editItem = item;
    // Losing focus accepts the text. The signal also fires on Enter while the edit has focus,
    // which the test ignores.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] {
        if (m_edit && !m_edit->hasFocus()) EndEdit(false);
    });
    // Enter and Esc end the edit before the edit control or a dialog sees them.
    struct EndKeys : QObject {
        KyTreeState* tree;
        explicit EndKeys(KyTreeState* t, QObject* parent) : QObject(parent), tree(t) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::KeyPress) return false;
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
            tree->EndEdit(key == Qt::Key_Escape);
            return true;
        }
    };
    // The edit owns the filter, so both are destroyed together.
    edit->installEventFilter(new EndKeys(this, edit));
}

// Clears the edit fields before anything else, because hiding the edit takes its focus and can
// lead back here; the nested call then finds no m_editItem and returns.
void KyTreeState::EndEdit(bool cancel)
{
    if (!m_editItem) return;
    _TREEITEM* item = m_editItem;
    QPointer<QLineEdit> edit = m_edit;
    CEdit* wnd = m_editWnd;
    m_editItem = nullptr;
    m_edit = nullptr;
    m_editWnd = nullptr;
    const QString text = edit ? edit->text() : QString();
    if (edit) edit->hide();
    // Later: the edit may be in the middle of its own input handling.
    QTimer::singleShot(0, [wnd] { delete wnd; });
    std::wstring buffer = text.toStdWString();
    NMTVDISPINFOW di{};
    di.item = Info(item);
    di.item.mask |= TVIF_TEXT;
    // A null text tells the handler that the edit was cancelled.
    di.item.pszText = cancel ? nullptr : buffer.data();
    di.item.cchTextMax = cancel ? 0 : static_cast<int>(buffer.size() + 1);
    const HWND hWnd = m_ctrl->m_hWnd;
    const LRESULT accept = Notify(&di.hdr, TVN_ENDLABELEDITW);
    if (!Alive(hWnd)) return;
    // The new text is stored only if the handler answers nonzero, and it then replaces a callback
    // text for good.
    if (!cancel && accept) {
        item->text = buffer.c_str();
        item->textCallback = false;
        m_model.Changed(item);
        Update();
    }
    if (m_view) m_view->setFocus();
}

/*
 * Keeps the tree control's data in a tree of _TREEITEM nodes and shows it through Qt's model/view
 * classes. KyTreeState owns the nodes and the model; the model reads the same nodes through raw
 * pointers, and the view asks the state for widths, styles and row height. Selection, editing and
 * double-click expansion are switched off in the Qt view, because caret, expansion and label
 * editing are kept in the state. Expansion therefore exists twice, as TVIS_EXPANDED in the items
 * and inside QTreeView, and the Sync methods carry it to the view. Callback texts and images are
 * fetched from the control's notification handler when needed.
 */
#pragma once
// The tree view's state behind CTreeCtrl: its items, the Qt item model over them, caret, expansion and label
// editing, and the Qt view that shows and paints them.
#include <QAbstractItemModel>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <vector>

#include "ControlNotify.h"
#include "afxwin/Controls.h"
#include "afxwin/TreeCtrl.h"

// An item of the tree; the handle is its address.
struct _TREEITEM {
    _TREEITEM* parent = nullptr;
    // Owned through plain pointers: FreeChildren deletes them, the vector alone does not.
    std::vector<_TREEITEM*> children;
    // Position in parent->children. Model indexes and the neighbour walks rely on it, so Renumber
    // must run after the siblings change.
    int row = 0;
    CString text;
    // When set, TextOf asks the notification handler and ignores the stored text.
    bool textCallback = false;
    int image = 0;
    int selImage = 0;
    UINT state = 0;
    LPARAM lParam = 0;
    int cChildren = 0;  // TVIF_CHILDREN: a button without children (I_CHILDRENCALLBACK counts as one)
};

constexpr int kStateIconWidth = 16;
constexpr int kLabelPad = 2;

// Each index carries its item's address as internal pointer, so going from index to item needs no
// search, but an index must not be used after its item is deleted. The begin/end calls are made
// public so that code outside the model can bracket its changes to the item vectors.
class KyTreeModel : public QAbstractItemModel {
public:
    explicit KyTreeModel(_TREEITEM* root) : m_root(root) {}

    QModelIndex IndexOf(_TREEITEM* item) const
    {
        // The root has no index of its own: Qt's invalid index stands for it, and ItemOrRoot maps
        // that back.
        return !item || item == m_root ? QModelIndex() : createIndex(item->row, 0, item);
    }
    static _TREEITEM* ItemOf(const QModelIndex& index) { return static_cast<_TREEITEM*>(index.internalPointer()); }
    _TREEITEM* ItemOrRoot(const QModelIndex& index) const { return index.isValid() ? ItemOf(index) : m_root; }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        _TREEITEM* p = ItemOrRoot(parent);
        if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size())) return QModelIndex();
        return createIndex(row, 0, p->children[static_cast<size_t>(row)]);
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        return child.isValid() ? IndexOf(ItemOf(child)->parent) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return static_cast<int>(ItemOrRoot(parent)->children.size());
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override
    {
        _TREEITEM* p = ItemOrRoot(parent);
        // An item with cChildren set but no children reports true here while rowCount gives 0, so
        // the view can offer a button before the children are inserted. The root counts only real
        // children.
        return !p->children.empty() || (p != m_root && p->cChildren != 0);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Gives the stored text only; a callback item's text comes from TextOf.
        if (role == Qt::DisplayRole && index.isValid()) return KyWin::ToQt(ItemOf(index)->text.GetString());
        return QVariant();
    }

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    void Changed(_TREEITEM* item)
    {
        const QModelIndex i = IndexOf(item);
        // The root yields an invalid index, so no signal goes out for it.
        if (i.isValid()) emit dataChanged(i, i);
    }

private:
    _TREEITEM* m_root;
};

// Rows of one height, the control's item height.
class KyTreeRowDelegate : public QStyledItemDelegate {
public:
    // Takes the height by address, so a later change is seen without a new delegate. The integer
    // must outlive the delegate.
    explicit KyTreeRowDelegate(const int* height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(1, *m_height); }

private:
    const int* m_height;
};

// Where the parts of one item lie in client coordinates.
struct KyTreeItemLayout {
    QRect row;
    int contentLeft = 0;  // right of the indent and button
    int buttonLeft = 0;
    bool hasButton = false;
    QRect stateIcon;
    QRect icon;
    QRect label;
};

class KyTreeView;

class KyTreeState {
public:
    explicit KyTreeState(CTreeCtrl* ctrl) : m_ctrl(ctrl), m_model(&m_root) {}
    // Frees the items without sending any delete notification.
    ~KyTreeState() { FreeChildren(&m_root); }

    CTreeCtrl* m_ctrl;
    // Never shown itself. Top-level items have it as parent, so every item in the tree has a
    // non-null parent and the walks upward stop here.
    _TREEITEM m_root;
    KyTreeModel m_model;
    KyTreeView* m_view = nullptr;
    _TREEITEM* m_caret = nullptr;
    _TREEITEM* m_drop = nullptr;
    CImageList* m_normalImages = nullptr;
    CImageList* m_stateImages = nullptr;
    int m_itemHeight = 0;          // 0 until the font sets it
    bool m_itemHeightSet = false;  // SetItemHeight fixed it; otherwise it follows the font
    HFONT m_font = nullptr;
    int m_indent = 19;
    COLORREF m_bkColor = CLR_DEFAULT;
    COLORREF m_textColor = CLR_DEFAULT;
    UINT m_count = 0;

    // A press that becomes a click on release or a drag on moving.
    struct Press {
        bool active = false;
        bool left = true;
        _TREEITEM* item = nullptr;
        UINT flags = 0;
        QPoint point;
    } m_press;

    // Turns null by itself when Qt destroys the line edit, so test it before use.
    QPointer<QLineEdit> m_edit;
    CEdit* m_editWnd = nullptr;
    _TREEITEM* m_editItem = nullptr;
    QTimer m_editTimer;
    _TREEITEM* m_editPending = nullptr;

    DWORD Style() const { return m_ctrl->GetStyle(); }
    bool HasStateImages() const { return m_stateImages || (Style() & TVS_CHECKBOXES); }
    // The TVI_ constants are marker values and not addresses; a handle must pass this test before
    // it is dereferenced as an item. It doesn't prove that the item still exists.
    bool IsItem(HTREEITEM h) const { return h && h != TVI_ROOT && h != TVI_FIRST && h != TVI_LAST && h != TVI_SORT; }

    // Deletes everything below the item, deepest first, but not the item itself, which lets it
    // serve the root, a member that was never allocated on its own.
    static void FreeChildren(_TREEITEM* item)
    {
        for (_TREEITEM* c : item->children) {
            FreeChildren(c);
            delete c;
        }
        item->children.clear();
    }
    // Start at the first changed position: after an insertion at 2 among five items, from = 2
    // renumbers rows 2 to 5 and leaves 0 and 1 alone.
    static void Renumber(_TREEITEM* parent, size_t from)
    {
        for (size_t i = from; i < parent->children.size(); ++i) parent->children[i]->row = static_cast<int>(i);
    }
    // Top-level items are level 0, since their parent, the root, has no parent; their children are
    // level 1.
    static int Level(const _TREEITEM* item)
    {
        int level = 0;
        for (const _TREEITEM* p = item->parent; p && p->parent; p = p->parent) ++level;
        return level;
    }
    // True when every ancestor is expanded. The item's own expansion does not matter, nor whether
    // it is scrolled into view.
    bool IsShown(const _TREEITEM* item) const
    {
        for (const _TREEITEM* p = item->parent; p && p != &m_root; p = p->parent)
            if (!(p->state & TVIS_EXPANDED)) return false;
        return true;
    }
    // An item counts as inside itself.
    bool IsInside(const _TREEITEM* item, const _TREEITEM* ancestor) const
    {
        for (const _TREEITEM* p = item; p; p = p->parent)
            if (p == ancestor) return true;
        return false;
    }
    bool HasChildren(const _TREEITEM* item) const { return !item->children.empty() || item->cChildren != 0; }

    // Takes the first child of an expanded item, otherwise the next sibling of the nearest item on
    // the way up that has one. With A expanded over A1 and A2, followed by B: A2 is last in its
    // row, so the walk climbs to A at row 0 and returns B. Null after the last item.
    _TREEITEM* NextVisible(const _TREEITEM* item) const
    {
        if ((item->state & TVIS_EXPANDED) && !item->children.empty()) return item->children.front();
        for (const _TREEITEM* p = item; p && p != &m_root; p = p->parent)
            if (static_cast<size_t>(p->row) + 1 < p->parent->children.size())
                return p->parent->children[static_cast<size_t>(p->row) + 1];
        return nullptr;
    }
    _TREEITEM* LastShownIn(_TREEITEM* item) const
    {
        while ((item->state & TVIS_EXPANDED) && !item->children.empty()) item = item->children.back();
        return item;
    }
    // The reverse of NextVisible: from B it enters the previous sibling A and returns its last
    // shown descendant, A2. From a first child it returns the parent, and from the first top-level
    // item null.
    _TREEITEM* PrevVisible(const _TREEITEM* item) const
    {
        if (item->row > 0) return LastShownIn(item->parent->children[static_cast<size_t>(item->row) - 1]);
        return item->parent == &m_root ? nullptr : item->parent;
    }
    // Every item in drawing order, shown or not.
    _TREEITEM* NextInTree(const _TREEITEM* item) const
    {
        // Unlike NextVisible, goes into collapsed items too.
        if (!item->children.empty()) return item->children.front();
        for (const _TREEITEM* p = item; p && p != &m_root; p = p->parent)
            if (static_cast<size_t>(p->row) + 1 < p->parent->children.size())
                return p->parent->children[static_cast<size_t>(p->row) + 1];
        return nullptr;
    }

    TVITEMW Info(_TREEITEM* item) const
    {
        TVITEMW tv{};
        // No item gives an all-zero structure with mask 0, so notifications can pass null for the
        // old or new side.
        if (!item) return tv;
        tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        tv.hItem = item;
        tv.state = item->state;
        tv.stateMask = 0xFFFF;
        tv.lParam = item->lParam;
        return tv;
    }

    LRESULT Notify(NMHDR* hdr, UINT code) { return KyWin::SendControlNotify(m_ctrl, hdr, code); }
    LRESULT NotifyTree(UINT code, UINT action, _TREEITEM* oldItem, _TREEITEM* newItem, QPoint pt = QPoint())
    {
        NMTREEVIEWW nm{};
        nm.action = action;
        nm.itemOld = Info(oldItem);
        nm.itemNew = Info(newItem);
        nm.ptDrag = POINT{pt.x(), pt.y()};
        return Notify(&nm.hdr, code);
    }
    bool Alive(HWND hWnd) const { return KyWin::ControlAlive(hWnd, m_ctrl); }

    CString TextOf(_TREEITEM* item)
    {
        if (!item->textCallback) return item->text;
        wchar_t buffer[1024] = {0};
        NMTVDISPINFOW di{};
        di.item = Info(item);
        di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
        di.item.pszText = buffer;
        di.item.cchTextMax = 1024;
        Notify(&di.hdr, TVN_GETDISPINFOW);
        // Read from pszText and not from buffer, because a handler may point pszText at its own
        // string instead of filling the buffer. Null or a repeated callback marker becomes empty
        // text. The CString copies the text before the buffer goes out of scope.
        return CString(di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW ? di.item.pszText : L"");
    }
    int ImageOf(_TREEITEM* item, bool selected)
    {
        const int image = selected ? item->selImage : item->image;
        if (image != I_IMAGECALLBACK) return image;
        NMTVDISPINFOW di{};
        di.item = Info(item);
        di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | (selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
        Notify(&di.hdr, TVN_GETDISPINFOW);
        // The answer is not stored in the item, so each call asks again. A handler that sets
        // nothing leaves the zero from Info, which means image 0.
        return selected ? di.item.iSelectedImage : di.item.iImage;
    }

    void Update();
    void SyncExpansion(_TREEITEM* item);
    void SyncAllExpansion(_TREEITEM* item)
    {
        // Parents are synchronised before their children.
        for (_TREEITEM* c : item->children) {
            SyncExpansion(c);
            SyncAllExpansion(c);
        }
    }
    KyTreeItemLayout Layout(_TREEITEM* item) const;
    // The width from a row's left edge to the end of the widest shown item's label: the tree's scrollable width.
    int ShownWidth() const;
    QFont FontOf(const _TREEITEM* item) const;

    HTREEITEM Insert(const TVINSERTSTRUCTW& is);
    void Delete(_TREEITEM* item);
    void NotifyDeleted(_TREEITEM* item)
    {
        // Children are reported before their parent. Nothing is freed here, and the items must
        // still be alive because Info reads them.
        for (_TREEITEM* c : item->children) NotifyDeleted(c);
        NMTREEVIEWW nm{};
        nm.itemOld = Info(item);
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        Notify(&nm.hdr, TVN_DELETEITEMW);
    }
    void SetState(_TREEITEM* item, UINT state, UINT mask);
    BOOL SelectCaret(_TREEITEM* item, UINT action);
    BOOL DoExpand(_TREEITEM* item, UINT code, bool byUser);
    void ToggleCheck(_TREEITEM* item)
    {
        // The state image index sits in bits 12 to 15. Index 0 means the item has no state image
        // and is left alone. With plain check boxes the index alternates between 1 and 2: state
        // 0x2000 gives index 2, which wraps to 1 and is stored as 0x1000.
        UINT index = (item->state & TVIS_STATEIMAGEMASK) >> 12;
        if (index == 0) return;
        const UINT count = m_stateImages ? 15 : 2;
        index = index >= count ? 1 : index + 1;
        SetState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK);
    }
    void ShowItem(_TREEITEM* item);

    // The control's mouse and keyboard messages.
    LRESULT OnButtonDown(bool left, CPoint pt);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonUp(bool left);
    LRESULT OnDoubleClick(bool left, CPoint pt);
    LRESULT OnKeyDown(WPARAM key);
    // The item a key moves the caret to; null when it moves none (the key may have expanded or checked one).
    _TREEITEM* KeyTarget(WPARAM key);

    void BeginEdit(_TREEITEM* item);
    void EndEdit(bool cancel);

private:
    // The parts of an item in the row given.
    KyTreeItemLayout LayoutIn(_TREEITEM* item, const QRect& row) const;
};

class KyTreeView : public QTreeView {
public:
    explicit KyTreeView(KyTreeState* tree, QWidget* parent) : QTreeView(parent), m_tree(tree)
    {
        setFrameShape(QFrame::NoFrame);
        setHeaderHidden(true);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setExpandsOnDoubleClick(false);
        setItemsExpandable(true);
        setFocusPolicy(Qt::StrongFocus);
        setIndentation(tree->m_indent);
        setAllColumnsShowFocus(false);
        // The view is made the delegate's parent so that Qt deletes it with the view;
        // setItemDelegate does not take ownership.
        setItemDelegate(new KyTreeRowDelegate(&tree->m_itemHeight, this));
        setModel(&tree->m_model);
    }
    // The view lays items out lazily: before geometry questions the pending layout runs, except while rows
    // are being drawn.
    void EnsureLayout()
    {
        if (!m_painting) executeDelayedItemsLayout();
    }
    int FontRowHeight() const
    {
        const int images = m_tree->m_normalImages ? KyWin::ListImageSize(m_tree->m_normalImages).height() + 2 : 0;
        // Three pixels around the text, at least 18, and room for the images: a font height of 16
        // with 16-pixel images gives max(19, 18, 18) = 19, while 32-pixel images give 34.
        return std::max({fontMetrics().height() + 3, 18, images});
    }

    // What the column sizes itself to: its items as drawn (the delegate's own hint knows nothing of them).
    int sizeHintForColumn(int) const override { return m_tree->ShownWidth(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void changeEvent(QEvent* e) override
    {
        QTreeView::changeEvent(e);
        if (e->type() == QEvent::FontChange && !m_tree->m_itemHeightSet) {
            // The new height must be in place before reset() makes the view lay out again. The
            // reset also drops QTreeView's own expansion, so it is restored from the items
            // afterwards.
            m_tree->m_itemHeight = FontRowHeight();
            reset();
            m_tree->SyncAllExpansion(&m_tree->m_root);
        }
    }
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        // With neither buttons nor lines in the style, the indent stays empty.
        if (m_tree->Style() & (TVS_HASBUTTONS | TVS_HASLINES)) QTreeView::drawBranches(painter, rect, index);
    }

private:
    KyTreeState* m_tree;
    bool m_painting = false;
    // Mutable so that const overrides such as drawRow can write it.
    mutable DWORD m_prePaint = 0;
};

#include "afxwin/TreeCtrl.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <vector>

#include "ControlNotify.h"
#include "afxwin/Controls.h"
#include "afxwin/DialogTemplate.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

// Dialog templates make tree views of this class.
static const bool kyTreeClassRegistered = [] {
    KyRegisterControlClass(WC_TREEVIEWW, []() -> CWnd* { return new CTreeCtrl; });
    return true;
}();

// An item of the tree; the handle is its address.
struct _TREEITEM {
    _TREEITEM* parent = nullptr;
    std::vector<_TREEITEM*> children;
    int row = 0;
    CString text;
    bool textCallback = false;
    int image = 0;
    int selImage = 0;
    UINT state = 0;
    LPARAM lParam = 0;
    int cChildren = 0;  // TVIF_CHILDREN: a button without children (I_CHILDRENCALLBACK counts as one)
};

namespace {

constexpr int kStateIconWidth = 16;
constexpr int kLabelPad = 2;

class TreeModel : public QAbstractItemModel {
public:
    explicit TreeModel(_TREEITEM* root) : m_root(root) {}

    QModelIndex IndexOf(_TREEITEM* item) const
    {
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
        return !p->children.empty() || (p != m_root && p->cChildren != 0);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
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
        if (i.isValid()) emit dataChanged(i, i);
    }

private:
    _TREEITEM* m_root;
};

// Rows of one height, the control's item height.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(const int* height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(1, *m_height); }

private:
    const int* m_height;
};

}  // namespace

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
    ~KyTreeState() { FreeChildren(&m_root); }

    CTreeCtrl* m_ctrl;
    _TREEITEM m_root;
    TreeModel m_model;
    KyTreeView* m_view = nullptr;
    _TREEITEM* m_caret = nullptr;
    _TREEITEM* m_drop = nullptr;
    CImageList* m_normalImages = nullptr;
    CImageList* m_stateImages = nullptr;
    int m_itemHeight = 0;  // 0 until the font sets it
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

    QPointer<QLineEdit> m_edit;
    CEdit* m_editWnd = nullptr;
    _TREEITEM* m_editItem = nullptr;
    QTimer m_editTimer;
    _TREEITEM* m_editPending = nullptr;

    DWORD Style() const { return m_ctrl->GetStyle(); }
    bool HasStateImages() const { return m_stateImages || (Style() & TVS_CHECKBOXES); }
    bool IsItem(HTREEITEM h) const { return h && h != TVI_ROOT && h != TVI_FIRST && h != TVI_LAST && h != TVI_SORT; }

    static void FreeChildren(_TREEITEM* item)
    {
        for (_TREEITEM* c : item->children) {
            FreeChildren(c);
            delete c;
        }
        item->children.clear();
    }
    static void Renumber(_TREEITEM* parent, size_t from)
    {
        for (size_t i = from; i < parent->children.size(); ++i) parent->children[i]->row = static_cast<int>(i);
    }
    static int Level(const _TREEITEM* item)
    {
        int level = 0;
        for (const _TREEITEM* p = item->parent; p && p->parent; p = p->parent) ++level;
        return level;
    }
    bool IsShown(const _TREEITEM* item) const
    {
        for (const _TREEITEM* p = item->parent; p && p != &m_root; p = p->parent)
            if (!(p->state & TVIS_EXPANDED)) return false;
        return true;
    }
    bool IsInside(const _TREEITEM* item, const _TREEITEM* ancestor) const
    {
        for (const _TREEITEM* p = item; p; p = p->parent)
            if (p == ancestor) return true;
        return false;
    }
    bool HasChildren(const _TREEITEM* item) const { return !item->children.empty() || item->cChildren != 0; }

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
    _TREEITEM* PrevVisible(const _TREEITEM* item) const
    {
        if (item->row > 0) return LastShownIn(item->parent->children[static_cast<size_t>(item->row) - 1]);
        return item->parent == &m_root ? nullptr : item->parent;
    }
    // Every item in drawing order, shown or not.
    _TREEITEM* NextInTree(const _TREEITEM* item) const
    {
        if (!item->children.empty()) return item->children.front();
        for (const _TREEITEM* p = item; p && p != &m_root; p = p->parent)
            if (static_cast<size_t>(p->row) + 1 < p->parent->children.size())
                return p->parent->children[static_cast<size_t>(p->row) + 1];
        return nullptr;
    }

    TVITEMW Info(_TREEITEM* item) const
    {
        TVITEMW tv{};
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
    bool Alive(HWND hWnd) const { return IsWindow(hWnd) && CWnd::FromHandle(hWnd) == m_ctrl; }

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
        return selected ? di.item.iSelectedImage : di.item.iImage;
    }

    void Update();
    void SyncExpansion(_TREEITEM* item);
    void SyncAllExpansion(_TREEITEM* item)
    {
        for (_TREEITEM* c : item->children) {
            SyncExpansion(c);
            SyncAllExpansion(c);
        }
    }
    KyTreeItemLayout Layout(_TREEITEM* item) const;
    QFont FontOf(const _TREEITEM* item) const;

    HTREEITEM Insert(const TVINSERTSTRUCTW& is);
    void Delete(_TREEITEM* item);
    void NotifyDeleted(_TREEITEM* item)
    {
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
        UINT index = (item->state & TVIS_STATEIMAGEMASK) >> 12;
        if (index == 0) return;
        const UINT count = m_stateImages ? 15 : 2;
        index = index >= count ? 1 : index + 1;
        SetState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK);
    }
    void ShowItem(_TREEITEM* item);

    void BeginEdit(_TREEITEM* item);
    void EndEdit(bool cancel);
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
        setItemDelegate(new RowDelegate(&tree->m_itemHeight, this));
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
        return std::max({fontMetrics().height() + 3, 18, images});
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void changeEvent(QEvent* e) override
    {
        QTreeView::changeEvent(e);
        if (e->type() == QEvent::FontChange && !m_tree->m_itemHeightSet) {
            m_tree->m_itemHeight = FontRowHeight();
            reset();
            m_tree->SyncAllExpansion(&m_tree->m_root);
        }
    }
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        if (m_tree->Style() & (TVS_HASBUTTONS | TVS_HASLINES)) QTreeView::drawBranches(painter, rect, index);
    }

private:
    KyTreeState* m_tree;
    bool m_painting = false;
    mutable DWORD m_prePaint = 0;
};

void KyTreeState::Update()
{
    if (m_view) m_view->viewport()->update();
}

void KyTreeState::SyncExpansion(_TREEITEM* item)
{
    if (!m_view || item == &m_root) return;
    const QModelIndex index = m_model.IndexOf(item);
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    if (m_view->isExpanded(index) != expanded) m_view->setExpanded(index, expanded);
    Update();
}

QFont KyTreeState::FontOf(const _TREEITEM* item) const
{
    QFont font = m_view ? m_view->font() : QFont();
    if (item->state & TVIS_BOLD) font.setBold(true);
    return font;
}

KyTreeItemLayout KyTreeState::Layout(_TREEITEM* item) const
{
    KyTreeItemLayout l;
    if (!m_view) return l;
    m_view->EnsureLayout();
    const QModelIndex index = m_model.IndexOf(item);
    const QRect visual = m_view->visualRect(index);
    const int left = m_view->header()->sectionViewportPosition(0);
    const int width = std::max(m_view->viewport()->width(), m_view->header()->sectionSize(0));
    l.row = QRect(left, visual.top(), width, m_itemHeight);
    const int level = Level(item) + (m_view->rootIsDecorated() ? 1 : 0);
    l.contentLeft = left + level * m_indent;
    l.buttonLeft = l.contentLeft - m_indent;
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
    _TREEITEM* parent = IsItem(is.hParent) ? is.hParent : &m_root;
    auto item = new _TREEITEM;
    const TVITEMW& tv = is.item;
    item->parent = parent;
    if (tv.mask & TVIF_TEXT) {
        if (tv.pszText == LPSTR_TEXTCALLBACKW)
            item->textCallback = true;
        else
            item->text = tv.pszText ? tv.pszText : L"";
    }
    if (tv.mask & TVIF_IMAGE) item->image = tv.iImage;
    if (tv.mask & TVIF_SELECTEDIMAGE) item->selImage = tv.iSelectedImage;
    if (tv.mask & TVIF_PARAM) item->lParam = tv.lParam;
    if (tv.mask & TVIF_CHILDREN) item->cChildren = tv.cChildren;
    if (tv.mask & TVIF_STATE) item->state = tv.state & tv.stateMask & ~static_cast<UINT>(TVIS_SELECTED | TVIS_FOCUSED);
    if ((Style() & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK)) item->state |= INDEXTOSTATEIMAGEMASK(1);

    size_t pos = parent->children.size();
    if (is.hInsertAfter == TVI_FIRST) {
        pos = 0;
    } else if (is.hInsertAfter == TVI_SORT) {
        pos = 0;
        while (pos < parent->children.size() &&
               TextOf(parent->children[pos]).CompareNoCase(item->text) <= 0)
            ++pos;
    } else if (IsItem(is.hInsertAfter) && is.hInsertAfter->parent == parent) {
        pos = static_cast<size_t>(is.hInsertAfter->row) + 1;
    }
    const QModelIndex parentIndex = m_model.IndexOf(parent);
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

void KyTreeState::Delete(_TREEITEM* item)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    if (item == &m_root) {
        for (_TREEITEM* c : std::vector<_TREEITEM*>(m_root.children)) NotifyDeleted(c);
        if (!Alive(hWnd)) return;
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
    if (m_caret && IsInside(m_caret, item)) m_caret = nullptr;
    if (m_drop && IsInside(m_drop, item)) m_drop = nullptr;
    if (m_press.item && IsInside(m_press.item, item)) m_press = Press{};
    if (m_editPending && IsInside(m_editPending, item)) m_editPending = nullptr;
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
    FreeChildren(item);
    delete item;
    Update();
}

void KyTreeState::SetState(_TREEITEM* item, UINT state, UINT mask)
{
    const UINT old = item->state;
    item->state = (item->state & ~mask) | (state & mask);
    if ((old ^ item->state) & TVIS_EXPANDED) SyncExpansion(item);
    if ((mask & TVIS_SELECTED) == 0 && old == item->state) return;
    if (m_view) m_view->viewport()->update();
}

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
        m_view->EnsureLayout();
        m_view->scrollTo(m_model.IndexOf(item));
    }
}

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
            item->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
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
    buffer.resize(std::max<size_t>(buffer.size() + 1, 260));
    NMTVDISPINFOW di{};
    di.item = Info(item);
    di.item.mask |= TVIF_TEXT;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size());
    if (Notify(&di.hdr, TVN_BEGINLABELEDITW) || !Alive(hWnd)) return;
    ShowItem(item);
    const KyTreeItemLayout l = Layout(item);
    // The editor is an edit control, a child window of the tree over the label.
    auto* wnd = new CEdit;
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
    edit->installEventFilter(new EndKeys(this, edit));
}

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
    di.item.pszText = cancel ? nullptr : buffer.data();
    di.item.cchTextMax = cancel ? 0 : static_cast<int>(buffer.size() + 1);
    const HWND hWnd = m_ctrl->m_hWnd;
    const LRESULT accept = Notify(&di.hdr, TVN_ENDLABELEDITW);
    if (!Alive(hWnd)) return;
    if (!cancel && accept) {
        item->text = buffer.c_str();
        item->textCallback = false;
        m_model.Changed(item);
        Update();
    }
    if (m_view) m_view->setFocus();
}

void KyTreeView::paintEvent(QPaintEvent* e)
{
    const HWND hWnd = m_tree->m_ctrl->m_hWnd;
    NMTVCUSTOMDRAW cd{};
    {
        QPainter painter(viewport());
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(&painter, viewport()->rect());
        cd.nmcd.rc = RECT{0, 0, viewport()->width(), viewport()->height()};
        m_prePaint = static_cast<DWORD>(m_tree->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW));
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
    }
    if (!m_tree->Alive(hWnd)) return;
    if (!(m_prePaint & CDRF_SKIPDEFAULT)) {
        m_painting = true;
        QTreeView::paintEvent(e);
        m_painting = false;
    }
    if (m_prePaint & CDRF_NOTIFYPOSTPAINT) {
        QPainter painter(viewport());
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(&painter, viewport()->rect());
        m_tree->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
    }
    m_prePaint = 0;
}

void KyTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    _TREEITEM* item = TreeModel::ItemOf(index);
    const KyTreeItemLayout l = m_tree->Layout(item);
    const DWORD dwStyle = m_tree->Style();
    const bool focused = hasFocus() || (m_tree->m_edit && m_tree->m_edit->hasFocus());
    const bool highlighted = (item->state & TVIS_DROPHILITED) ||
                             ((item->state & TVIS_SELECTED) && (focused || (dwStyle & TVS_SHOWSELALWAYS)));
    const QPalette& pal = palette();
    COLORREF text = m_tree->m_textColor == CLR_DEFAULT ? KyWin::FromQColor(pal.color(QPalette::Text)) : m_tree->m_textColor;
    COLORREF back = m_tree->m_bkColor == CLR_DEFAULT ? KyWin::FromQColor(pal.color(QPalette::Base)) : m_tree->m_bkColor;
    if (highlighted) {
        const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
        text = KyWin::FromQColor(pal.color(group, QPalette::HighlightedText));
        back = KyWin::FromQColor(pal.color(group, QPalette::Highlight));
    }
    const COLORREF defaultBack = back;
    DWORD itemResult = CDRF_DODEFAULT;
    NMTVCUSTOMDRAW cd{};
    if (m_prePaint & CDRF_NOTIFYITEMDRAW) {
        const HWND hWnd = m_tree->m_ctrl->m_hWnd;
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(painter, l.row);
        cd.nmcd.rc = RECT{l.row.left(), l.row.top(), l.row.right() + 1, l.row.bottom() + 1};
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
        cd.nmcd.uItemState = ((item->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                             (item == m_tree->m_caret && focused ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = item->lParam;
        cd.clrText = text;
        cd.clrTextBk = back;
        cd.iLevel = KyTreeState::Level(item);
        itemResult = static_cast<DWORD>(m_tree->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW));
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
        if (!m_tree->Alive(hWnd)) return;
        if (itemResult & CDRF_SKIPDEFAULT) return;
        if (itemResult & CDRF_NEWFONT) {
            text = cd.clrText;
            back = cd.clrTextBk;
        }
    }
    painter->save();
    if (l.contentLeft > l.row.left())
        drawBranches(painter, QRect(l.row.left(), l.row.top(), l.contentLeft - l.row.left(), l.row.height()), index);
    if (l.stateIcon.isValid()) {
        const UINT stateIndex = (item->state & TVIS_STATEIMAGEMASK) >> 12;
        if (m_tree->m_stateImages) {
            KyWin::DrawListImage(painter, m_tree->m_stateImages, static_cast<int>(stateIndex), l.stateIcon.topLeft());
        } else if (stateIndex > 0) {
            QStyleOptionButton box;
            box.rect = QRect(l.stateIcon.left() + 1, l.stateIcon.top() + (l.stateIcon.height() - 13) / 2, 13, 13);
            box.state = QStyle::State_Enabled | (stateIndex >= 2 ? QStyle::State_On : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        }
    }
    if (l.icon.isValid()) {
        const int image = m_tree->ImageOf(item, item == m_tree->m_caret);
        const QSize size = KyWin::ListImageSize(m_tree->m_normalImages);
        KyWin::DrawListImage(painter, m_tree->m_normalImages, image,
                             QPoint(l.icon.left(), l.icon.top() + (l.icon.height() - size.height()) / 2));
    }
    QRect label = l.label;
    if (dwStyle & TVS_FULLROWSELECT) label.setRight(l.row.right());
    if (highlighted || back != defaultBack) painter->fillRect(label, KyWin::ToQColor(back));
    painter->setFont(m_tree->FontOf(item));
    painter->setPen(KyWin::ToQColor(text));
    painter->drawText(label.adjusted(kLabelPad, 0, -kLabelPad, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      KyWin::ToQt(m_tree->TextOf(item).GetString()));
    if (item == m_tree->m_caret && focused) {
        QStyleOptionFocusRect focus;
        focus.rect = label;
        focus.state = QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
    if (itemResult & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(painter, l.row);
        m_tree->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
    }
    (void)option;
}

// CTreeCtrl

CTreeCtrl::CTreeCtrl() : m_pKyTree(std::make_unique<KyTreeState>(this))
{
    m_pKyTree->m_editTimer.setSingleShot(true);
    QObject::connect(&m_pKyTree->m_editTimer, &QTimer::timeout, &m_pKyTree->m_editTimer, [this] {
        _TREEITEM* item = m_pKyTree->m_editPending;
        m_pKyTree->m_editPending = nullptr;
        if (item && item == m_pKyTree->m_caret) EditLabel(item);
    });
}

CTreeCtrl::~CTreeCtrl()
{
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
    if (!m_pKyTree->m_itemHeightSet) m_pKyTree->m_itemHeight = view->FontRowHeight();
    QObject::connect(view, &QObject::destroyed, &m_pKyTree->m_editTimer, [tree = m_pKyTree.get()] { tree->m_view = nullptr; });
    return view;
}

void CTreeCtrl::KyAttachWidget(QWidget* widget)
{
    CWnd::KyAttachWidget(widget);
    auto* view = static_cast<KyTreeView*>(widget);
    view->setRootIsDecorated((m_dwStyle & TVS_LINESATROOT) != 0);
    // Mouse input reaches the window's handlers; the control's own behaviour is DefWindowProc's.
    view->viewport()->installEventFilter(m_pRouter);
    view->viewport()->setMouseTracking(true);
    m_pKyTree->SyncAllExpansion(&m_pKyTree->m_root);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
{
    return lpInsertStruct ? m_pKyTree->Insert(*lpInsertStruct) : nullptr;
}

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

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    m_pKyTree->Delete(!hItem || hItem == TVI_ROOT ? &m_pKyTree->m_root : hItem);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    if (!pItem || !m_pKyTree->IsItem(pItem->hItem)) return FALSE;
    _TREEITEM* item = pItem->hItem;
    if (pItem->mask & TVIF_TEXT) KyWin::CopyText(m_pKyTree->TextOf(item), pItem->pszText, pItem->cchTextMax);
    if (pItem->mask & TVIF_IMAGE) pItem->iImage = item->image;
    if (pItem->mask & TVIF_SELECTEDIMAGE) pItem->iSelectedImage = item->selImage;
    if (pItem->mask & TVIF_PARAM) pItem->lParam = item->lParam;
    if (pItem->mask & TVIF_STATE) pItem->state = item->state & pItem->stateMask;
    if (pItem->mask & TVIF_CHILDREN) pItem->cChildren = item->children.empty() ? (item->cChildren ? 1 : 0) : 1;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    if (!pItem || !m_pKyTree->IsItem(pItem->hItem)) return FALSE;
    _TREEITEM* item = pItem->hItem;
    if (pItem->mask & TVIF_TEXT) {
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

UINT CTreeCtrl::GetCount() const { return m_pKyTree->m_count; }

UINT CTreeCtrl::GetVisibleCount() const
{
    const int h = m_pKyTree->m_view ? m_pKyTree->m_view->viewport()->height() : 0;
    return static_cast<UINT>(std::max(h / std::max(m_pKyTree->m_itemHeight, 1), 0));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    KyTreeState& t = *m_pKyTree;
    const bool valid = t.IsItem(hItem);
    _TREEITEM* root = &t.m_root;
    switch (nCode) {
    case TVGN_ROOT: return root->children.empty() ? nullptr : root->children.front();
    case TVGN_CARET: return t.m_caret;
    case TVGN_DROPHILITE: return t.m_drop;
    case TVGN_CHILD: {
        _TREEITEM* p = valid ? hItem : root;
        return p->children.empty() ? nullptr : p->children.front();
    }
    case TVGN_FIRSTVISIBLE: {
        if (root->children.empty()) return nullptr;
        if (!t.m_view) return root->children.front();
        t.m_view->EnsureLayout();
        const QModelIndex top = t.m_view->indexAt(QPoint(0, 0));
        return top.isValid() ? TreeModel::ItemOf(top) : root->children.front();
    }
    case TVGN_LASTVISIBLE: return root->children.empty() ? nullptr : t.LastShownIn(root->children.back());
    case TVGN_NEXTSELECTED: {
        for (_TREEITEM* i = valid ? t.NextInTree(hItem) : (root->children.empty() ? nullptr : root->children.front()); i;
             i = t.NextInTree(i))
            if (i->state & TVIS_SELECTED) return i;
        return nullptr;
    }
    default: break;
    }
    if (!valid) return nullptr;
    const size_t row = static_cast<size_t>(hItem->row);
    switch (nCode) {
    case TVGN_NEXT: return row + 1 < hItem->parent->children.size() ? hItem->parent->children[row + 1] : nullptr;
    case TVGN_PREVIOUS: return row > 0 ? hItem->parent->children[row - 1] : nullptr;
    case TVGN_PARENT: return hItem->parent == root ? nullptr : hItem->parent;
    case TVGN_NEXTVISIBLE: return t.NextVisible(hItem);
    case TVGN_PREVIOUSVISIBLE: return t.PrevVisible(hItem);
    default: return nullptr;
    }
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    KyTreeState& t = *m_pKyTree;
    _TREEITEM* item = t.IsItem(hItem) ? hItem : nullptr;
    switch (nCode & 0xFF) {
    case TVGN_CARET: return t.SelectCaret(item, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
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
    default: return FALSE;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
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
    _TREEITEM* parent = t.IsItem(hItem) ? hItem : &t.m_root;
    std::vector<std::pair<CString, _TREEITEM*>> keyed;
    for (_TREEITEM* c : parent->children) keyed.emplace_back(t.TextOf(c), c);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    t.m_model.beginResetModel();
    for (size_t i = 0; i < keyed.size(); ++i) parent->children[i] = keyed[i].second;
    KyTreeState::Renumber(parent, 0);
    t.m_model.endResetModel();
    t.SyncAllExpansion(&t.m_root);
    return TRUE;
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort)
{
    if (!pSort || !pSort->lpfnCompare) return FALSE;
    KyTreeState& t = *m_pKyTree;
    _TREEITEM* parent = t.IsItem(pSort->hParent) ? pSort->hParent : &t.m_root;
    t.m_model.beginResetModel();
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
    const QModelIndex index = t.m_view->indexAt(QPoint(0, pt.y));
    if (!index.isValid()) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    _TREEITEM* item = TreeModel::ItemOf(index);
    const KyTreeItemLayout l = t.Layout(item);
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
    if (!lpRect || !m_pKyTree->IsItem(hItem) || !m_pKyTree->IsShown(hItem) || !m_pKyTree->m_view) return FALSE;
    const KyTreeItemLayout l = m_pKyTree->Layout(hItem);
    const QRect r = bTextOnly ? l.label : l.row;
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(m_pKyTree->m_indent); }

void CTreeCtrl::SetIndent(UINT nIndent)
{
    m_pKyTree->m_indent = std::max(static_cast<int>(nIndent), 1);
    if (m_pKyTree->m_view) m_pKyTree->m_view->setIndentation(m_pKyTree->m_indent);
    m_pKyTree->Update();
}

SHORT CTreeCtrl::GetItemHeight() const { return static_cast<SHORT>(m_pKyTree->m_itemHeight); }

SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight)
{
    const SHORT previous = GetItemHeight();
    if (cyHeight > 0) {
        m_pKyTree->m_itemHeight = cyHeight;
        m_pKyTree->m_itemHeightSet = true;
        if (m_pKyTree->m_view) m_pKyTree->m_view->reset();
        m_pKyTree->SyncAllExpansion(&m_pKyTree->m_root);
    }
    return previous;
}

COLORREF CTreeCtrl::GetBkColor() const { return m_pKyTree->m_bkColor == CLR_DEFAULT ? CLR_NONE : m_pKyTree->m_bkColor; }
COLORREF CTreeCtrl::GetTextColor() const { return m_pKyTree->m_textColor == CLR_DEFAULT ? CLR_NONE : m_pKyTree->m_textColor; }

COLORREF CTreeCtrl::SetBkColor(COLORREF clr)
{
    const COLORREF previous = GetBkColor();
    m_pKyTree->m_bkColor = clr == CLR_NONE ? CLR_DEFAULT : clr;
    if (QWidget* v = m_pKyTree->m_view ? m_pKyTree->m_view->viewport() : nullptr) {
        QPalette pal = v->palette();
        pal.setColor(QPalette::Base, clr == CLR_NONE ? m_pKyTree->m_view->palette().color(QPalette::Base) : KyWin::ToQColor(clr));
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
    CImageList*& slot = nImageList == TVSIL_STATE ? m_pKyTree->m_stateImages : m_pKyTree->m_normalImages;
    CImageList* previous = slot;
    slot = pImageList;
    if (pImageList) {
        const int h = KyWin::ListImageSize(pImageList).height();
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

CEdit* CTreeCtrl::GetEditControl() const { return m_pKyTree->m_editWnd; }

BOOL CTreeCtrl::EndEditLabelNow(BOOL fCancelWithoutSave)
{
    if (!m_pKyTree->m_editItem) return FALSE;
    m_pKyTree->EndEdit(fCancelWithoutSave != FALSE);
    return TRUE;
}


LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    KyTreeState& t = *m_pKyTree;
    const HWND hWnd = m_hWnd;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        const bool left = message == WM_LBUTTONDOWN;
        const CPoint pt = KY_LPARAM_POINT(lParam);
        SetFocus();
        if (left && t.m_editItem) t.EndEdit(false);
        UINT flags = 0;
        HTREEITEM item = HitTest(pt, &flags);
        if (left && item && (flags & TVHT_ONITEMBUTTON)) {
            t.m_press = KyTreeState::Press{};
            t.DoExpand(item, TVE_TOGGLE, true);
            return 0;
        }
        t.m_press = KyTreeState::Press{true, left, item, flags, QPoint(pt.x, pt.y)};
        return 0;
    }
    case WM_MOUSEMOVE: {
        KyTreeState::Press press;
        if (!KyWin::TakeDrag(t.m_press, wParam, KY_LPARAM_POINT(lParam), press)) return 0;
        if (press.item && (press.flags & TVHT_ONITEM) && !(GetStyle() & TVS_DISABLEDRAGDROP))
            t.NotifyTree(press.left ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, 0, nullptr, press.item, press.point);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        const bool left = message == WM_LBUTTONUP;
        KyTreeState::Press press;
        if (!KyWin::TakeRelease(t.m_press, left, press)) return 0;
        NMHDR hdr{};
        const LRESULT handled = t.Notify(&hdr, left ? NM_CLICK : NM_RCLICK);
        if (!t.Alive(hWnd) || handled) return 0;
        if (!left) {
            POINT screen{press.point.x(), press.point.y()};
            ClientToScreen(&screen);
            SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(screen.x, screen.y));
            return 0;
        }
        if (!press.item || !t.IsShown(press.item)) return 0;
        if ((press.flags & TVHT_ONITEMSTATEICON) && (GetStyle() & TVS_CHECKBOXES)) {
            t.ToggleCheck(press.item);
        } else if ((press.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ||
                   ((GetStyle() & TVS_FULLROWSELECT) && (press.flags & TVHT_ONITEMRIGHT))) {
            const bool wasCaret = press.item == t.m_caret;
            t.SelectCaret(press.item, TVC_BYMOUSE);
            // A click on the label of the selected item starts editing unless a double click follows.
            if (t.Alive(hWnd) && wasCaret && (press.flags & TVHT_ONITEMLABEL) && (GetStyle() & TVS_EDITLABELS)) {
                t.m_editPending = press.item;
                t.m_editTimer.start(QApplication::doubleClickInterval());
            }
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        const bool left = message == WM_LBUTTONDBLCLK;
        t.m_editTimer.stop();
        t.m_editPending = nullptr;
        t.m_press = KyTreeState::Press{};
        UINT flags = 0;
        HTREEITEM item = HitTest(KY_LPARAM_POINT(lParam), &flags);
        if (left && item && (flags & TVHT_ONITEMBUTTON)) {
            t.DoExpand(item, TVE_TOGGLE, true);
            return 0;
        }
        NMHDR hdr{};
        const LRESULT handled = t.Notify(&hdr, left ? NM_DBLCLK : NM_RDBLCLK);
        if (!t.Alive(hWnd) || handled || !left) return 0;
        if (item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) t.DoExpand(item, TVE_TOGGLE, true);
        return 0;
    }
    case WM_KEYDOWN: {
        NMTVKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        t.Notify(&key.hdr, TVN_KEYDOWN);
        if (!t.Alive(hWnd)) return 0;
        _TREEITEM* caret = t.m_caret;
        _TREEITEM* target = nullptr;
        const int page = std::max(static_cast<int>(GetVisibleCount()) - 1, 1);
        switch (wParam) {
        case VK_UP: target = caret ? t.PrevVisible(caret) : GetRootItem(); break;
        case VK_DOWN: target = caret ? t.NextVisible(caret) : GetRootItem(); break;
        case VK_HOME: target = GetRootItem(); break;
        case VK_END: target = GetLastVisibleItem(); break;
        case VK_PRIOR:
        case VK_NEXT:
            target = caret ? caret : GetRootItem();
            for (int i = 0; target && i < page; ++i) {
                _TREEITEM* next = wParam == VK_NEXT ? t.NextVisible(target) : t.PrevVisible(target);
                if (!next) break;
                target = next;
            }
            break;
        case VK_LEFT:
            if (caret && (caret->state & TVIS_EXPANDED) && t.HasChildren(caret))
                t.DoExpand(caret, TVE_COLLAPSE, true);
            else if (caret && caret->parent != &t.m_root)
                target = caret->parent;
            break;
        case VK_RIGHT:
            if (caret && t.HasChildren(caret)) {
                if (!(caret->state & TVIS_EXPANDED))
                    t.DoExpand(caret, TVE_EXPAND, true);
                else if (!caret->children.empty())
                    target = caret->children.front();
            }
            break;
        case VK_ADD:
            if (caret) t.DoExpand(caret, TVE_EXPAND, true);
            break;
        case VK_SUBTRACT:
            if (caret) t.DoExpand(caret, TVE_COLLAPSE, true);
            break;
        case VK_SPACE:
            if (caret && (GetStyle() & TVS_CHECKBOXES)) t.ToggleCheck(caret);
            break;
        case VK_RETURN: {
            NMHDR hdr{};
            t.Notify(&hdr, NM_RETURN);
            break;
        }
        default: break;
        }
        if (target && t.Alive(hWnd)) t.SelectCaret(target, TVC_BYKEYBOARD);
        return 0;
    }
    case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(InsertItem(reinterpret_cast<LPTVINSERTSTRUCT>(lParam)));
    case TVM_DELETEITEM: return DeleteItem(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc) return FALSE;
        return GetItemRect(*reinterpret_cast<HTREEITEM*>(rc), rc, static_cast<BOOL>(wParam));
    }
    case TVM_GETCOUNT: return GetCount();
    case TVM_GETINDENT: return GetIndent();
    case TVM_SETINDENT: SetIndent(static_cast<UINT>(wParam)); return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(GetImageList(static_cast<int>(wParam)));
    case TVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(SetImageList(reinterpret_cast<CImageList*>(lParam), static_cast<int>(wParam)));
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(GetNextItem(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM: return Select(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_GETVISIBLECOUNT: return GetVisibleCount();
    case TVM_HITTEST: return reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_SORTCHILDREN: return SortChildren(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_ENSUREVISIBLE: return EnsureVisible(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_ENDEDITLABELNOW: return EndEditLabelNow(static_cast<BOOL>(wParam));
    case TVM_EDITLABELW: return reinterpret_cast<LRESULT>(KyHwnd(reinterpret_cast<CWnd*>(EditLabel(reinterpret_cast<HTREEITEM>(lParam)))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(KyHwnd(reinterpret_cast<CWnd*>(GetEditControl())));
    case TVM_SETITEMHEIGHT: return SetItemHeight(static_cast<SHORT>(wParam));
    case TVM_GETITEMHEIGHT: return GetItemHeight();
    case TVM_SETBKCOLOR: return SetBkColor(static_cast<COLORREF>(lParam));
    case TVM_SETTEXTCOLOR: return SetTextColor(static_cast<COLORREF>(lParam));
    case TVM_GETBKCOLOR: return GetBkColor();
    case TVM_GETTEXTCOLOR: return GetTextColor();
    case TVM_GETITEMSTATE: return GetItemState(reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
    case TVM_GETITEMW: return GetItem(reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEMW: return SetItem(reinterpret_cast<TVITEM*>(lParam));
    default: {
        LRESULT result = 0;
        if (KyWin::ScrollingControlMessage(this, t.m_view, t.m_font, message, wParam, lParam, result)) return result;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    }
}

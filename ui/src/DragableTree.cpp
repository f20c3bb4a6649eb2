/*
 * Adds drag and drop and a third, grey check state to a tree control. A drag starts in
 * OnTvnBegindrag, which sets m_hDrag and captures the mouse; each mouse move turns the point into
 * a parent and a predecessor through GetDropTarget and shows the result as a line or a highlighted
 * item, and releasing the button works the target out again and hands it to OnDrop. Derived
 * classes decide through OnCanDrag, OnCanDrop and OnDrop what may move and how. The line and the
 * grey ticks are painted over the finished tree.
 */
#include "kyui/DragableTree.h"

#include <algorithm>

#include "ControlImages.h"
#include "ControlResourceIds.h"
#include "kyfoundation/CoreModule.h"
#include "kyui/UIModule.h"

namespace KyUI {

IMPLEMENT_DYNAMIC(DragableTree, CMultiTree)

BEGIN_MESSAGE_MAP(DragableTree, CMultiTree)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, &DragableTree::OnTvnBegindrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &DragableTree::OnCustomDraw)
ON_NOTIFY_REFLECT(TVN_DELETEITEM, &DragableTree::OnTvnDeleteitem)
END_MESSAGE_MAP()

namespace {

// The TVI_ constants are markers, not handles, and must not be passed on to queries such as
// GetNextSiblingItem.
bool IsItem(HTREEITEM h)
{
    return h && h != TVI_ROOT && h != TVI_FIRST && h != TVI_LAST;
}

}  // namespace

DragableTree::DragableTree()
{
    RegisterControlCursors();
}
DragableTree::~DragableTree() = default;

int DragableTree::GetCheck3(HTREEITEM item) const
{
    if (m_grey.count(item)) return 2;
    return CTreeCtrl::GetCheck(item) ? 1 : 0;
}

// Grey exists only in m_grey; the control's own check state is left as it was and is hidden by
// GetCheck3 until another state is set.
void DragableTree::SetCheck3(HTREEITEM item, int check)
{
    if (check == 2) {
        if (!m_grey.insert(item).second) return;
        CRect r;
        if (m_hWnd && GetItemRect(item, &r, FALSE)) InvalidateRect(&r, FALSE);
        return;
    }
    m_grey.erase(item);
    CTreeCtrl::SetCheck(item, check == 1);
}

void DragableTree::ExpandAll(bool expand, const std::set<HTREEITEM>* only)
{
    ExpandSub(GetRootItem(), expand, only);
}

// Children come before their parent. With a null set each item is changed; otherwise items missing
// from the set stay as they are, but their children are still visited.
void DragableTree::ExpandSub(HTREEITEM first, bool expand, const std::set<HTREEITEM>* only)
{
    for (HTREEITEM h = first; h; h = GetNextSiblingItem(h)) {
        ExpandSub(GetChildItem(h), expand, only);
        if (!only || only->count(h)) Expand(h, expand ? TVE_EXPAND : TVE_COLLAPSE);
    }
}

int DragableTree::GetIndentCount(HTREEITEM item) const
{
    int count = 0;
    for (HTREEITEM p = item ? GetParentItem(item) : nullptr; p; p = GetParentItem(p)) ++count;
    return count;
}

// Refuses a drop that would leave the item where it is or put it inside its own subtree, and only
// then asks OnCanDrop. In A B C with B dragged, the place after A is refused because B already
// follows A. Top-level items count as children of TVI_ROOT, so callers must pass that and not
// null.
bool DragableTree::CanDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after) const
{
    if (!drag || !parent || after == drag) return false;
    const HTREEITEM dragParent = GetParentItem(drag) ? GetParentItem(drag) : TVI_ROOT;
    if (parent == dragParent) {
        if (after == TVI_FIRST && !GetPrevSiblingItem(drag)) return false;
        if (after == TVI_LAST && !GetNextSiblingItem(drag)) return false;
        if (IsItem(after) && GetNextSiblingItem(after) == drag) return false;
    }
    if (parent != TVI_ROOT)
        for (HTREEITEM p = parent; p; p = GetParentItem(p))
            if (p == drag) return false;
    return OnCanDrop(drag, parent, after);
}

// Turns a client point into a target for m_hDrag. A null parent means no target, and other results
// may still be forbidden, so callers check them with CanDrop. In line mode the line belongs under
// the given row, at the given indent; otherwise parent itself is the place to highlight.
void DragableTree::GetDropTarget(CPoint point, HTREEITEM& parent, HTREEITEM& after, bool& lineMode, int& row,
                                 int& indent) const
{
    const HTREEITEM drag = m_hDrag;
    CRect client;
    GetClientRect(&client);
    const int x = std::max(client.left, std::min(point.x, client.right - 10));
    const int y = std::max(client.top, std::min(point.y, client.bottom - 1));
    // At least 1, since rows are found by dividing by it.
    const int h = std::max<int>(GetItemHeight(), 1);
    const int w = static_cast<int>(GetIndent());
    auto hit = [&](int yy) { return HitTest(CPoint(x, yy)); };
    // Nothing below counts as depth 1, not 0. The gap under a childless last top-level item
    // therefore means its first child, and a drop under the last branch cannot reach the top
    // level.
    auto depth = [&](HTREEITEM item) { return item ? GetIndentCount(item) : 1; };
    auto parentOf = [&](HTREEITEM item) {
        const HTREEITEM p = GetParentItem(item);
        return p ? p : TVI_ROOT;
    };
    // Not a no-op into t: the drag item is not already t's last child.
    auto notNoOpInto = [&](HTREEITEM t) { return !(parentOf(drag) == t && !GetNextSiblingItem(drag)); };
    auto outside = [&](HTREEITEM t) {
        if (t == TVI_ROOT) return true;
        for (HTREEITEM p = t; p; p = GetParentItem(p))
            if (p == drag) return false;
        return true;
    };
    auto into = [&](HTREEITEM t) { return t && notNoOpInto(t) && outside(t) && OnCanDrop(drag, t, TVI_LAST); };

    parent = nullptr;
    after = TVI_LAST;
    lineMode = false;
    row = y / h;
    indent = 0;
    const HTREEITEM i0 = hit(y);
    HTREEITEM iUp = hit(y - 3), iDown = hit(y + 3);

    // All three probes hit one item, so the mouse is well inside it. If it cannot take the drop,
    // the search goes outwards for the nearer edge, and the gap there is tried instead.
    if (i0 && i0 == iUp && i0 == iDown) {
        parent = i0;
        if (into(i0)) return;
        bool nearerBottom = false;
        for (int k = 4; k <= 4 * h + 8; ++k) {
            if (const HTREEITEM up = hit(y - k); up != i0) {
                iUp = up;
                break;
            }
            if (const HTREEITEM down = hit(y + k); down != i0) {
                iDown = down;
                nearerBottom = true;
                break;
            }
        }
        if (!CanDrop(drag, parentOf(i0), nearerBottom ? i0 : iUp)) return;
    }

    lineMode = true;
    HTREEITEM above = nullptr, below = nullptr;
    // Below the last item: go up a row at a time until one is hit. With 16-pixel rows, three items
    // and y = 70, the steps are 54 and 38, so row is 2.
    if (!i0) {
        int yy = y;
        while (yy >= 1 && !(above = hit(yy))) yy -= h;
        row = yy / h;
    } else if (iUp != i0) {
        above = iUp;
        below = i0;
        row = y / h - 1;
    } else {
        above = i0;
        below = iDown;
        row = y / h;
    }
    if (!above) {
        parent = nullptr;
        return;
    }
    const int dAbove = depth(above), dBelow = depth(below);
    if (dAbove < dBelow) {
        indent = dBelow;
        // NOLINTNEXTLINE(bugprone-branch-clone): the first child of above, asked before below's end; else the fallback
        if (GetChildItem(above) != drag && outside(above) && OnCanDrop(drag, above, TVI_FIRST)) {
            parent = above;
            after = TVI_FIRST;
        } else if (into(below) && iDown == i0) {
            parent = below;
            after = TVI_LAST;
            lineMode = false;
            row = y / h;
        } else {
            parent = above;
            after = TVI_FIRST;
        }
        return;
    }
    if (dAbove > dBelow) {
        after = TVI_LAST;
        // Several branches can end in this gap, and x picks the level. With w = 19, dBelow 0 and
        // dAbove 2, x from 25 gives level 1 and x from 44 level 2.
        int level = dBelow;
        while (level < dAbove && x >= w / 2 + 16 + level * w) ++level;
        indent = level;
        // Finds the parent for a new item at depth k. With dAbove 2, k = 2 climbs one step to
        // above's parent, and k = 0 climbs off the top, which gives TVI_ROOT.
        auto ancestor = [&](int k) {
            HTREEITEM a = above;
            for (int steps = dAbove - k + 1; steps > 0 && a; --steps) a = GetParentItem(a);
            return a ? a : TVI_ROOT;
        };
        for (int k = level; k <= dAbove - 1; ++k)
            if (const HTREEITEM c = ancestor(k); into(c)) {
                parent = c;
                return;
            }
        for (int k = level - 1; k >= dBelow; --k)
            if (const HTREEITEM c = ancestor(k); into(c)) {
                parent = c;
                return;
            }
        parent = ancestor(level);
        return;
    }
    indent = dAbove;
    if (!CanDrop(drag, parentOf(above), above) && into(i0)) {
        parent = i0;
        after = TVI_LAST;
        lineMode = false;
        row = y / h;
        return;
    }
    parent = parentOf(above);
    after = above;
}

void DragableTree::SetDrawLinePoints(int row, int indent)
{
    CRect client;
    GetClientRect(&client);
    const int w = static_cast<int>(GetIndent()), h = GetItemHeight();
    m_x1 = client.left + 16 + indent * w;
    m_y1 = m_y2 = (row + 1) * h;
    m_x2 = client.right;
}

bool DragableTree::DropProcess(CPoint point, bool control, bool shift, HTREEITEM drag)
{
    HTREEITEM parent = nullptr, after = nullptr;
    bool lineMode = false;
    int row = 0, indent = 0;
    // GetDropTarget reads m_hDrag, not the drag parameter, so m_hDrag must still be set here;
    // OnLButtonUp clears it afterwards.
    GetDropTarget(point, parent, after, lineMode, row, indent);
    SelectDropTarget(nullptr);
    if (!parent || !CanDrop(drag, parent, after)) return false;
    if (IsItem(after))
        for (HTREEITEM p = after; p; p = GetParentItem(p))
            if (p == drag) return false;
    // OnDrop takes shift before control, the reverse of this method's order.
    return OnDrop(drag, parent, after, shift, control);
}

void DragableTree::OnTvnBegindrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    m_hDrag = HitTest(CPoint(nm->ptDrag.x, nm->ptDrag.y));
    if (!m_hDrag || !OnCanDrag(m_hDrag)) {
        m_hDrag = nullptr;
        return;
    }
    m_bLineMode = false;
    m_prevX1 = m_prevY1 = m_prevX2 = m_prevY2 = 0;
    m_hPrevParent = nullptr;
    // Capture keeps the moves and the button release coming when the mouse leaves the window.
    SetCapture();
}

void DragableTree::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_hDrag) {
        HTREEITEM parent = nullptr, after = nullptr;
        int row = 0, indent = 0;
        GetDropTarget(point, parent, after, m_bLineMode, row, indent);
        if (m_bLineMode) SetDrawLinePoints(row, indent);
        RegisterControlCursors();  // a tree made before the application object gets them now
        const HINSTANCE ui = GetKyrandelUIInstanceHandle();
        if (CanDrop(m_hDrag, parent, after))
            ::SetCursor((nFlags & MK_CONTROL) ? ::LoadCursorW(ui, MAKEINTRESOURCEW(IDC_KYUI_DRAG_COPY))
                                              : ::LoadCursorW(nullptr, IDC_ARROW));
        else
            ::SetCursor(::LoadCursorW(ui, MAKEINTRESOURCEW(IDC_KYUI_DRAG_NO)));
        if (parent && parent != TVI_ROOT) SelectDropTarget(parent);
        if (m_x1 != m_prevX1 || m_y1 != m_prevY1 || m_x2 != m_prevX2 || m_y2 != m_prevY2 || parent != m_hPrevParent)
            Invalidate();
        m_prevX1 = m_x1;
        m_prevY1 = m_y1;
        m_prevX2 = m_x2;
        m_prevY2 = m_y2;
        m_hPrevParent = parent;
    }
    CMultiTree::OnMouseMove(nFlags, point);
}

void DragableTree::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_hDrag) {
        ReleaseCapture();
        DropProcess(point, (nFlags & MK_CONTROL) != 0, (nFlags & MK_SHIFT) != 0, m_hDrag);
        m_hDrag = nullptr;
        m_bLineMode = false;
        Invalidate();
    }
    CMultiTree::OnLButtonUp(nFlags, point);
}

void DragableTree::OnTvnDeleteitem(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The control may reuse the handle for a later item, which would then start out grey.
    m_grey.erase(reinterpret_cast<const NMTREEVIEW*>(pNMHDR)->itemOld.hItem);
    *pResult = 0;
}

void DragableTree::OnNMCustomdraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* cd = reinterpret_cast<const NMTVCUSTOMDRAW*>(pNMHDR);
    // Asks for a notice after painting, so that the line and the ticks are drawn over the items.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYPOSTPAINT;
        return;
    }
    *pResult = CDRF_DODEFAULT;
    if (cd->nmcd.dwDrawStage != CDDS_POSTPAINT) return;
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    if (m_bLineMode) {
        CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(m_x1, m_y1);
        dc->LineTo(m_x2, m_y2);
        dc->SelectObject(old);
    }
    if (m_b3State && !m_grey.empty()) {
        // With an image list the icon stands between check box and label, so the tick goes further
        // left.
        const bool images = GetImageList(TVSIL_NORMAL) != nullptr;
        CBitmap tick;
        {
            Ky::ResourceHandleSwapper swap(GetKyrandelUIInstanceHandle());
            tick.LoadBitmap(images ? IDB_KYUI_GREY_CHECK_IMAGELIST : IDB_KYUI_GREY_CHECK);
        }
        BITMAP bm{};
        if (tick.GetSafeHandle() && tick.GetBitmap(&bm)) {
            CDC memory;
            memory.CreateCompatibleDC(dc);
            CBitmap* old = memory.SelectObject(&tick);
            for (HTREEITEM h = GetFirstVisibleItem(); h; h = GetNextVisibleItem(h)) {
                CRect label;
                if (!m_grey.count(h) || !GetItemRect(h, &label, TRUE)) continue;
                dc->BitBlt(label.left - (images ? 33 : 14), label.top + (images ? 3 : 2), bm.bmWidth, bm.bmHeight,
                           &memory, 0, 0, SRCCOPY);
            }
            memory.SelectObject(old);
        }
    }
    *pResult = 0;
}

}  // namespace KyUI

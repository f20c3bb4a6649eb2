/*
 * Adds multiple selection to a tree view through Shift and Ctrl clicks, a rubber band and the
 * arrow keys. A press goes through OnButtonDown to DoAction or DoBanding, which wait in the nested
 * loop of Track while WindowProc updates the Tracking object shared through m_pTracking. Selection
 * changes are mostly made by SetItemState, which has to work around the control's single caret and
 * sends notifications of its own. The selection walks see only items whose ancestors are expanded,
 * so OnItemExpanding clears the selection below an item before it collapses. m_hSelect holds the
 * anchor of Shift ranges.
 */
#include "kyui/CMultiTree.h"

#include <cstdlib>

#include "kyui/ItemFinders.h"

namespace KyUI {

IMPLEMENT_DYNAMIC(CMultiTree, CTreeCtrl)

namespace {

constexpr UINT_PTR kBandTimer = 1;
constexpr UINT kBandTimerElapse = 75;

bool Modified(UINT nFlags)
{
    return (nFlags & (MK_SHIFT | MK_CONTROL)) != 0;
}

}  // namespace

// A click or band in progress: the nested loop runs until the input it waits for ends it.
struct CMultiTree::Tracking {
    // DoAction acts on Click and Drag alone; after Lost or Quit the selection made by the press
    // simply stays. A band never ends in Drag, and only a band ends in Escape.
    enum End { Running, Drag, Click, Lost, Escape, Quit };

    bool band = false;
    bool left = true;
    UINT flags = 0;
    CPoint press;
    End end = Running;
    // The band: the message that ended it (dispatched once the loop is over), the frame and the selection before.
    MSG ending{};
    bool hasEnding = false;
    bool started = false;
    // While this is false, last holds no frame, and BandMove passes null as the frame to erase.
    bool drawn = false;
    CRect last;
    CPoint scrollAtPress;
    // Filled only if Shift or Ctrl was down at the press, so a plain band works with an empty
    // list.
    CTypedPtrList<CPtrList, HTREEITEM> pre;
};

BEGIN_MESSAGE_MAP(CMultiTree, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDING, &CMultiTree::OnItemExpanding)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMultiTree::CMultiTree() = default;
CMultiTree::~CMultiTree() = default;

BOOL CMultiTree::SetMultiSelect(BOOL multi)
{
    const BOOL previous = m_bMulti;
    m_bMulti = multi;
    // Single selection leaves room for the caret item only, so the other items lose their selected
    // state, without emulated notifications.
    if (!multi) {
        const HTREEITEM caret = GetSelectedItem();
        for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
            if (h != caret && IsSelected(h)) CTreeCtrl::SetItemState(h, 0, TVIS_SELECTED);
        if (caret && IsSelected(caret)) CTreeCtrl::Select(caret, TVGN_CARET);
    }
    return previous;
}

int CMultiTree::SetBandingHit(int mode)
{
    const int previous = m_nBandingHit;
    m_nBandingHit = mode;
    return previous;
}

UINT CMultiTree::GetSelectedCount() const
{
    // Each call walks the whole visible chain; nothing is cached.
    UINT count = 0;
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (IsSelected(h)) ++count;
    return count;
}

HTREEITEM CMultiTree::GetFirstSelectedItem() const
{
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (IsSelected(h)) return h;
    return nullptr;
}

HTREEITEM CMultiTree::GetNextSelectedItem(HTREEITEM item) const
{
    for (HTREEITEM h = item ? GetNextVisibleItem(item) : nullptr; h; h = GetNextVisibleItem(h))
        if (IsSelected(h)) return h;
    return nullptr;
}

void CMultiTree::GetSelectedList(CTypedPtrList<CPtrList, HTREEITEM>& list) const
{
    list.RemoveAll();
    for (HTREEITEM h = GetFirstSelectedItem(); h; h = GetNextSelectedItem(h)) list.AddTail(h);
}

void CMultiTree::SelectAll(BOOL select)
{
    SelectAllIgnore(select, nullptr);
}

void CMultiTree::SelectAllIgnore(BOOL select, HTREEITEM ignore)
{
    // Items already in the wanted state are skipped, because in multi mode each change sends its
    // own notifications.
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (h != ignore && IsSelected(h) != (select != FALSE))
            SetItemState(h, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

// Selects everything between two items in one walk from the top, whichever of them comes first.
// With A, B, C, D and first = D, last = B, the walk meets B, sets end to D and selects B, C and D;
// with only set, A is deselected. A null end takes the value of the other, and two null ends
// select nothing. Both ends must lie in expanded branches, as the range closes only when the walk
// meets end.
void CMultiTree::SelectRange(HTREEITEM first, HTREEITEM last, BOOL only)
{
    if (!first) first = last;
    if (!last) last = first;
    enum { Before, Inside, After } phase = Before;
    HTREEITEM end = nullptr;
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h)) {
        if (phase == Before && (h == first || h == last)) {
            phase = Inside;
            end = h == first ? last : first;
        }
        if (phase == Inside) {
            if (!IsSelected(h)) SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
            // Tested in the same pass that opened the range, so a range of one item closes at
            // once.
            if (h == end) phase = After;
        } else if (only && IsSelected(h)) {
            SetItemState(h, 0, TVIS_SELECTED);
        }
    }
}

// Returns whether the caret or focus was on a changed level, which OnItemExpanding needs to know.
// The recursion enters expanded children only.
BOOL CMultiTree::SelectChildren(HTREEITEM parent, BOOL select, BOOL recurse)
{
    BOOL hadFocus = FALSE;
    const HTREEITEM caret = GetSelectedItem();
    for (HTREEITEM c = GetChildItem(parent); c; c = GetNextSiblingItem(c)) {
        if (c == caret || (CTreeCtrl::GetItemState(c, TVIS_FOCUSED) & TVIS_FOCUSED)) hadFocus = TRUE;
        if (IsSelected(c) != (select != FALSE)) SetItemState(c, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
        if (recurse && IsExpanded(c) && SelectChildren(c, select, recurse)) hadFocus = TRUE;
    }
    return hadFocus;
}

// In multi mode the focus bit moves the caret, the selected bit is set between two notifications,
// and the bits left in mask go to the control unchanged. A refused selection returns FALSE, but a
// caret move made before it stands.
BOOL CMultiTree::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    if (!m_bMulti) return CTreeCtrl::SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
    const HTREEITEM caret = GetSelectedItem();
    const bool caretSelected = caret && IsSelected(caret);
    const bool wasSelected = IsSelected(item);
    if (mask & TVIS_FOCUSED) {
        mask &= ~static_cast<UINT>(TVIS_FOCUSED);
        if (state & TVIS_FOCUSED) {
            // No other selected item holds the caret here, so a plain Select loses nothing.
            if (item == caret || !caretSelected) {
                CTreeCtrl::Select(item, TVGN_CARET);
            } else {
                // Moving the caret deselects the old caret item; it stays in the selection.
                CTreeCtrl::Select(nullptr, TVGN_CARET);
                CTreeCtrl::SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
                UpdateWindow();
                CTreeCtrl::Select(item, TVGN_CARET);
                CTreeCtrl::SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
            }
            if (mask & TVIS_SELECTED) {
                // Select has already selected the new caret item, so the bit is done. The
                // exception is an unselected item that was the caret all along: selecting it again
                // changes nothing, and the bit must be set below.
                if ((state & TVIS_SELECTED) && !(item == caret && !wasSelected))
                    mask &= ~static_cast<UINT>(TVIS_SELECTED);
            } else if (!wasSelected) {
                // Only the focus was asked for, yet Select has selected the item too. Adding the
                // bit to mask with a cleared state makes the step below take that back.
                mask |= TVIS_SELECTED;
                state &= ~static_cast<UINT>(TVIS_SELECTED);
            }
        } else if (item == caret) {
            CTreeCtrl::Select(nullptr, TVGN_CARET);
            const bool deselect = (mask & TVIS_SELECTED) && !(state & TVIS_SELECTED);
            // Dropping the caret also deselected its item. Unless the caller wants that, the
            // selection is put back.
            if (wasSelected && !deselect) {
                CTreeCtrl::SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
                if (mask & TVIS_SELECTED) mask &= ~static_cast<UINT>(TVIS_SELECTED);
            }
        }
    }
    if (mask & TVIS_SELECTED) {
        const bool select = (state & TVIS_SELECTED) != 0;
        NMTREEVIEW nm{};
        // The notification carries a newly selected item in itemNew and a deselected one in
        // itemOld, so a handler can tell the two apart by which is filled.
        TVITEM& tv = select ? nm.itemNew : nm.itemOld;
        tv.mask = TVIF_HANDLE | TVIF_PARAM;
        tv.hItem = item;
        tv.lParam = static_cast<LPARAM>(GetItemData(item));
        nm.hdr.code = TVN_SELCHANGING;
        // A nonzero answer to TVN_SELCHANGING refuses the change, and the remaining state bits are
        // not applied either.
        if (_SendNotify(&nm.hdr)) return FALSE;
        CTreeCtrl::SetItemState(item, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
        nm.hdr.code = TVN_SELCHANGED;
        _SendNotify(&nm.hdr);
        mask &= ~static_cast<UINT>(TVIS_SELECTED);
    }
    if (!mask) return TRUE;
    return CTreeCtrl::SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}

UINT CMultiTree::GetItemState(HTREEITEM item, UINT mask) const
{
    UINT state = CTreeCtrl::GetItemState(item, mask & ~static_cast<UINT>(TVIS_FOCUSED));
    // The focus bit is answered from the caret, in line with SetItemState, which turns it into a
    // caret move.
    if ((mask & TVIS_FOCUSED) && item && item == GetSelectedItem()) state |= TVIS_FOCUSED;
    return state;
}

BOOL CMultiTree::FocusItem(HTREEITEM item)
{
    // Null takes the caret away while its item stays selected; without a caret the result is
    // FALSE.
    if (item) return SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
    const HTREEITEM caret = GetSelectedItem();
    return caret ? SetItemState(caret, 0, TVIS_FOCUSED) : FALSE;
}

// Visits an item, then its children, then its next siblings. A false next ends the current level
// only: the callers above go on with the answer they got earlier, so a visitor that is finished
// must keep returning false.
void CMultiTree::Traverse(HTREEITEM item, Visitor& visitor) const
{
    for (HTREEITEM h = item; h; h = GetNextSiblingItem(h)) {
        const auto [descend, next] = visitor.Visit(h);
        if (descend)
            if (HTREEITEM child = GetChildItem(h)) Traverse(child, visitor);
        if (!next) return;
    }
}

int CMultiTree::GetItemIndex(HTREEITEM item) const
{
    ItemIndexFinder finder(item);
    Traverse(GetRootItem(), finder);
    return finder.m_found ? finder.m_count : -1;
}

HTREEITEM CMultiTree::GetItemByIndex(int index) const
{
    if (index < 0) return nullptr;
    ItemFinderByIndex finder(index);
    Traverse(GetRootItem(), finder);
    return finder.m_item;
}

LRESULT CMultiTree::_SendNotify(NMHDR* hdr)
{
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    // The old value is kept because a handler may change the selection and so send a notification
    // from within this one.
    const BOOL previous = m_bEmulated;
    m_bEmulated = TRUE;
    LRESULT result = 0;
    const HWND hWnd = m_hWnd;
    if (CWnd* parent = GetParent())
        result = ::SendMessageW(parent->m_hWnd, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
    else
        OnChildNotify(WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr), &result);
    // The handler may have destroyed the window and this object with it, so the member is touched
    // only if the handle still maps to this object.
    if (::IsWindow(hWnd) && CWnd::FromHandle(hWnd) == this) m_bEmulated = previous;
    return result;
}

BOOL CMultiTree::SendItemNotify(UINT code, HTREEITEM item, bool, const CPoint* drag)
{
    NMTREEVIEW nm{};
    nm.hdr.code = code;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemNew.hItem = item;
    nm.itemNew.lParam = static_cast<LPARAM>(GetItemData(item));
    if (drag) nm.ptDrag = *drag;
    return static_cast<BOOL>(_SendNotify(&nm.hdr));
}

void CMultiTree::OnLButtonDown(UINT nFlags, CPoint point)
{
    OnButtonDown(true, nFlags, point);
}

void CMultiTree::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnButtonDown(false, nFlags, point);
}

void CMultiTree::OnButtonDown(bool left, UINT nFlags, CPoint point)
{
    // Default passes the current message to the control's own procedure, which then handles the
    // click as single selection.
    if (!m_bMulti) {
        Default();
        return;
    }
    UINT hit = 0;
    const HTREEITEM item = HitTest(point, &hit);
    // NOLINTNEXTLINE(bugprone-branch-clone): the button and the check box, each the control's own
    if (item && (hit & TVHT_ONITEMBUTTON)) {
        Default();
    } else if (item && (hit & TVHT_ONITEMSTATEICON)) {
        // The control toggles a left-clicked check box itself.
        Default();
    } else if (item && (hit & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) {
        DoPreSelection(item, left, nFlags);
        DoAction(item, left, nFlags, point);
    } else {
        DoBanding(left, nFlags, point);
    }
}

void CMultiTree::DoPreSelection(HTREEITEM item, bool left, UINT nFlags)
{
    const bool shift = (nFlags & MK_SHIFT) != 0, control = (nFlags & MK_CONTROL) != 0;
    if (left && (shift || control)) {
        if (shift) {
            // The first Shift click fixes the anchor at the caret; later ones measure from the
            // same anchor. With Ctrl held as well, items outside the range keep their selection.
            if (!m_hSelect) m_hSelect = GetSelectedItem();
            SelectRange(m_hSelect, item, !control);
            SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
        } else {
            m_hSelect = nullptr;  // the toggle comes with the release
        }
        return;
    }
    if (!left && (shift || control)) {
        // A right click with Ctrl only moves the anchor, and one with Shift changes nothing.
        if (control && !shift) m_hSelect = item;
        return;
    }
    // A press on an already selected item leaves the others selected, so a drag can take them all
    // along. DoAction clears them if the left press turns out to be a click.
    if (!IsSelected(item)) SelectAllIgnore(FALSE, item);
    SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
    if (left) m_hSelect = nullptr;
}

// Returns false if the window or its object went away during the loop; the caller must then leave
// without touching a member.
bool CMultiTree::Track(Tracking& t)
{
    const HWND hWnd = m_hWnd;
    m_pTracking = &t;
    while (t.end == Tracking::Running) {
        MSG msg{};
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // The quit message was taken from the outer loop's queue, so it is posted again before
            // this loop ends.
            t.end = Tracking::Quit;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        // Checked after every dispatched message, before m_pTracking or another member is used.
        if (!::IsWindow(hWnd) || CWnd::FromHandle(hWnd) != this) return false;
    }
    m_pTracking = nullptr;
    return true;
}

LRESULT CMultiTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Tracking* t = m_pTracking;
    // Once end is set, messages take the normal way again, even before Track has cleared
    // m_pTracking.
    if (!t || t->end != Tracking::Running) return CTreeCtrl::WindowProc(message, wParam, lParam);
    auto endWith = [&](Tracking::End end) {
        t->end = end;
        t->ending = MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}};
        // Only a band passes its last message on later; the button release that ends a click is
        // swallowed.
        t->hasEnding = t->band;
        return 0;
    };
    switch (message) {
        case WM_MOUSEMOVE: {
            // Moves never reach the control while tracking. The distance must exceed the system's
            // drag size: with a size of 4, a move of 4 pixels is still a click and 5 start a drag.
            const CPoint pt = KY_LPARAM_POINT(lParam);
            if (t->band) {
                BandMove(*t, pt);
            } else if (std::abs(pt.x - t->press.x) > GetSystemMetrics(SM_CXDRAG) ||
                       std::abs(pt.y - t->press.y) > GetSystemMetrics(SM_CYDRAG)) {
                t->end = Tracking::Drag;
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            return endWith(Tracking::Click);
        case WM_CAPTURECHANGED:
            return endWith(Tracking::Lost);
        case WM_KEYDOWN:
            // Escape clears the whole selection, including items that were selected before the
            // band.
            if (t->band && wParam == VK_ESCAPE) {
                SelectAll(FALSE);
                return endWith(Tracking::Escape);
            }
            break;
        case WM_TIMER:
            // A resting mouse sends no moves, so the timer calls BandMove for a cursor outside the
            // client area and keeps the tree scrolling.
            if (t->band && wParam == kBandTimer) {
                CPoint cursor;
                ::GetCursorPos(&cursor);
                ScreenToClient(&cursor);
                CRect client;
                GetClientRect(&client);
                if (!client.PtInRect(cursor)) {
                    BandMove(*t, cursor);
                    return 0;
                }
            }
            break;
        default:
            break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

void CMultiTree::DoAction(HTREEITEM item, bool left, UINT nFlags, CPoint point)
{
    Tracking t;
    t.left = left;
    t.flags = nFlags;
    t.press = point;
    SetCapture();
    if (!Track(t)) return;
    // Released before the notifications go out, so a parent that starts a drag can take the
    // capture itself.
    if (GetCapture() == this) ReleaseCapture();
    if (t.end == Tracking::Click) {
        if (left && !(nFlags & MK_SHIFT)) {
            if (nFlags & MK_CONTROL) {
                // Ctrl toggles on release. For a selected item the state holds the focus bit
                // alone: the caret moves there, then the item is deselected.
                SetItemState(item, TVIS_FOCUSED | (IsSelected(item) ? 0 : TVIS_SELECTED), TVIS_FOCUSED | TVIS_SELECTED);
            } else {
                SelectAllIgnore(FALSE, item);
                SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
            }
        }
        SetFocus();
        SendItemNotify(left ? NM_CLICK : NM_RCLICK, item, left, nullptr);
    } else if (t.end == Tracking::Drag) {
        // A Ctrl press has not selected its item yet, so a drag makes sure it belongs to the
        // selection.
        SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
        if (!(GetStyle() & TVS_DISABLEDRAGDROP))
            SendItemNotify(left ? TVN_BEGINDRAG : TVN_BEGINRDRAG, item, left, &point);
    }
}

namespace {

// Where the first item's label lies: its movement is the scrolling done since.
CPoint ScrollMark(const CTreeCtrl& tree)
{
    CRect r;
    const HTREEITEM root = tree.GetRootItem();
    if (!root || !tree.GetItemRect(root, &r, TRUE)) return CPoint(0, 0);
    return r.TopLeft();
}

}  // namespace

void CMultiTree::DoBanding(bool left, UINT nFlags, CPoint point)
{
    Tracking t;
    t.band = true;
    t.left = left;
    t.flags = nFlags;
    t.press = point;
    // Taken before any scrolling, as BandMove measures against this position.
    t.scrollAtPress = ScrollMark(*this);
    SetFocus();
    SetCapture();
    if (Modified(nFlags)) GetSelectedList(t.pre);
    SetTimer(kBandTimer, kBandTimerElapse, nullptr);
    if (!Track(t)) return;
    KillTimer(kBandTimer);
    if (GetCapture() == this) ReleaseCapture();
    if (t.drawn) {
        CClientDC dc(this);
        const CRect empty(0, 0, 0, 0);
        // Drawing an empty rectangle with last as the old one erases the frame still on the
        // screen.
        dc.DrawDragRect(&empty, CSize(0, 0), &t.last, CSize(1, 1));
        Invalidate();
    }
    // A plain click on empty space, without a band, clears the selection.
    if (!t.started && !Modified(nFlags)) SelectAll(FALSE);
    NMHDR hdr{};
    hdr.code = left ? NM_CLICK : NM_RCLICK;
    _SendNotify(&hdr);
    // Sent only now that m_pTracking is null, so the message reaches the control instead of being
    // taken for tracking input again.
    if (t.hasEnding && t.end != Tracking::Quit) SendMessage(t.ending.message, t.ending.wParam, t.ending.lParam);
}

void CMultiTree::BandMove(Tracking& t, CPoint point)
{
    if (!t.started) {
        if (std::abs(point.x - t.press.x) <= GetSystemMetrics(SM_CXDRAG) &&
            std::abs(point.y - t.press.y) <= GetSystemMetrics(SM_CYDRAG))
            return;
        t.started = true;
        if (!Modified(t.flags)) SelectAll(FALSE);
    }
    CRect client;
    GetClientRect(&client);
    // Each call scrolls by one line at most per direction, and does so before the band is
    // computed, so that the band fits the new position.
    if (point.y < client.top)
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    else if (point.y >= client.bottom)
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    if (point.x < client.left)
        SendMessage(WM_HSCROLL, SB_LINEUP, 0);
    else if (point.x >= client.right)
        SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    // Keeps the starting corner on the content it was pressed on. If the tree scrolls down by 16
    // pixels, the mark moves by -16 and a press at y = 100 becomes a corner at y = 84.
    const CPoint scrolled = ScrollMark(*this) - t.scrollAtPress;
    CRect band(t.press + scrolled, point);
    band.NormalizeRect();
    {
        CClientDC dc(this);
        dc.DrawDragRect(&band, CSize(1, 1), t.drawn ? &t.last : nullptr, CSize(1, 1));
    }
    t.last = band;
    t.drawn = true;
    UpdateSelectionForRect(band, t.flags, t.pre);
}

// Recomputes each visible item from the band and the earlier selection, so a shrinking band undoes
// what it did. With Ctrl and B selected before, a band over B and C turns B off and C on; when it
// retreats, B comes back and C goes. With Shift, an earlier item that the band touches leaves the
// list, and is then deselected once the band leaves it.
void CMultiTree::UpdateSelectionForRect(const CRect& band, UINT nFlags, CTypedPtrList<CPtrList, HTREEITEM>& list)
{
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h)) {
        CRect r, meet;
        // m_nBandingHit decides what the band must meet: nonzero means the label, zero the whole
        // row.
        GetItemRect(h, &r, m_nBandingHit);
        POSITION pos = list.Find(h);
        if (meet.IntersectRect(&r, &band)) {
            if (!IsSelected(h) && !pos) SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
            if ((nFlags & MK_CONTROL) && pos && IsSelected(h)) SetItemState(h, 0, TVIS_SELECTED);
            if ((nFlags & MK_SHIFT) && pos) list.RemoveAt(pos);
        } else if (IsSelected(h) != (pos != nullptr)) {
            SetItemState(h, pos ? TVIS_SELECTED : 0, TVIS_SELECTED);
        }
    }
    UpdateWindow();
}

void CMultiTree::InvalidateSelected()
{
    // The look of a selected item depends on the focus, so every selected label is repainted, not
    // just that of the caret.
    for (HTREEITEM h = GetFirstSelectedItem(); h; h = GetNextSelectedItem(h)) {
        CRect r;
        if (GetItemRect(h, &r, TRUE)) InvalidateRect(&r);
    }
}

void CMultiTree::OnSetFocus(CWnd* pOldWnd)
{
    CTreeCtrl::OnSetFocus(pOldWnd);
    if (m_bMulti) InvalidateSelected();
}

void CMultiTree::OnKillFocus(CWnd* pNewWnd)
{
    CTreeCtrl::OnKillFocus(pNewWnd);
    if (m_bMulti) InvalidateSelected();
}

BOOL CMultiTree::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_bMulti) return FALSE;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if ((nm->action & TVE_ACTIONMASK) == TVE_COLLAPSE || (nm->action & TVE_COLLAPSERESET)) {
        const HTREEITEM item = nm->itemNew.hItem;
        // A tree view moves the caret from a hidden child to the collapsing item, which would
        // select it. Dropping the caret first prevents that if the item was not selected.
        if (SelectChildren(item, FALSE, TRUE) && !IsSelected(item)) CTreeCtrl::Select(nullptr, TVGN_CARET);
    }
    return FALSE;  // the parent sees it too
}

void CMultiTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_bMulti || (nChar != VK_UP && nChar != VK_DOWN)) {
        CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const bool shift = ::GetKeyState(VK_SHIFT) < 0, control = ::GetKeyState(VK_CONTROL) < 0;
    // Read before the control handles the key, because that moves the caret; target is worked out
    // from this item.
    const HTREEITEM old = GetSelectedItem();
    if (!m_hSelect) m_hSelect = old;
    // A plain arrow drops the anchor and clears the selection, then lets the control move the
    // caret.
    if (!shift && !control) {
        m_hSelect = nullptr;
        SelectAll(FALSE);
    }
    if (control)
        // A tree view scrolls on Ctrl with an arrow and keeps its caret.
        SendMessage(WM_VSCROLL, nChar == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0);
    else
        CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
    if (!shift && !control) return;
    HTREEITEM target = old ? (nChar == VK_UP ? GetPrevVisibleItem(old) : GetNextVisibleItem(old)) : nullptr;
    // At the top or bottom end the target stays on the old caret item.
    if (!target) target = old;
    if (!target) return;
    // With the anchor at B and the caret at C, Shift and Down select B to D, and Shift and Up
    // shrink the range to B. Ctrl alone moves the focus and leaves the selection as it was.
    if (shift)
        SelectRange(m_hSelect, target, TRUE);
    else
        SetItemState(target, TVIS_FOCUSED, TVIS_FOCUSED);
}

}  // namespace KyUI

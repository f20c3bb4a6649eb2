// The list's state: scrolling, item states and selection, hit tests and column sizing.
#include "ListState.h"

#include <algorithm>

int KyListState::Top() const
{
    return m_view ? m_view->verticalScrollBar()->value() : 0;
}
int KyListState::HScroll() const
{
    return m_view ? m_view->horizontalScrollBar()->value() : 0;
}
int KyListState::ViewportWidth() const
{
    return m_view ? m_view->viewport()->width() : 0;
}
int KyListState::PerPage() const
{
    return m_view ? std::max(m_view->viewport()->height() / std::max(m_rowHeight, 1), 0) : 0;
}

void KyListState::Update()
{
    if (m_view) m_view->viewport()->update();
}

void KyListState::UpdateScroll()
{
    if (m_view) m_view->Relayout();
}

BOOL KyListState::ChangeState(int item, UINT state, UINT mask)
{
    if (!Valid(item)) return FALSE;
    const UINT old = State(item);
    const UINT now = (old & ~mask) | (state & mask);
    if (old == now) return TRUE;
    const HWND hWnd = m_ctrl->m_hWnd;
    // The focus leaves its old item first; a single selection drops the other selected item first.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED) && Valid(m_focus) && m_focus != item)
        if (!ChangeState(m_focus, 0, LVIS_FOCUSED) || !Alive(hWnd)) return FALSE;
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && SingleSel()) {
        for (int other = m_ctrl->GetNextItem(-1, LVNI_SELECTED); other >= 0;
             other = m_ctrl->GetNextItem(other, LVNI_SELECTED))
            if (other != item && (!ChangeState(other, 0, LVIS_SELECTED) || !Alive(hWnd))) return FALSE;
    }
    if (!OwnerData() && NotifyList(LVN_ITEMCHANGING, item, 0, now, old, LVIF_STATE)) return FALSE;
    if (!Alive(hWnd) || !Valid(item)) return FALSE;
    PutState(item, now);
    Update();
    NotifyList(LVN_ITEMCHANGED, item, 0, now, old, LVIF_STATE);
    return TRUE;
}

BOOL KyListState::ChangeAll(UINT state, UINT mask)
{
    if (!OwnerData()) {
        BOOL ok = TRUE;
        const HWND hWnd = m_ctrl->m_hWnd;
        for (int i = 0; i < Count() && Alive(hWnd); ++i)
            if (!ChangeState(i, state, mask)) ok = FALSE;
        return ok;
    }
    // Owner data: one notice for all items.
    if (mask & LVIS_SELECTED) {
        if (state & LVIS_SELECTED)
            for (int i = 0; i < m_ownerCount; ++i) m_selected.insert(i);
        else
            m_selected.clear();
    }
    if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED)) m_focus = -1;
    Update();
    NotifyList(LVN_ITEMCHANGED, -1, 0, state & mask, 0, LVIF_STATE);
    return TRUE;
}

void KyListState::SelectOnly(int item)
{
    const HWND hWnd = m_ctrl->m_hWnd;
    for (int other = m_ctrl->GetNextItem(-1, LVNI_SELECTED); other >= 0 && Alive(hWnd);
         other = m_ctrl->GetNextItem(other, LVNI_SELECTED))
        if (other != item) ChangeState(other, 0, LVIS_SELECTED);
    if (Valid(item) && Alive(hWnd)) ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void KyListState::SelectRange(int from, int to)
{
    if (from > to) std::swap(from, to);
    const HWND hWnd = m_ctrl->m_hWnd;
    for (int other = m_ctrl->GetNextItem(-1, LVNI_SELECTED); other >= 0 && Alive(hWnd);
         other = m_ctrl->GetNextItem(other, LVNI_SELECTED))
        if (other < from || other > to) ChangeState(other, 0, LVIS_SELECTED);
    for (int i = from; i <= to && Alive(hWnd); ++i) ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
}

BOOL KyListState::EnsureVisible(int item, bool partial)
{
    if (!Valid(item) || !m_view) return FALSE;
    QScrollBar* bar = m_view->verticalScrollBar();
    const int perPage = std::max(PerPage(), 1);
    const int top = bar->value();
    const bool fullyShown = item >= top && item < top + perPage;
    const bool partlyShown = item >= top && item <= top + perPage;
    if (fullyShown || (partial && partlyShown)) return TRUE;
    bar->setValue(item < top ? item : item - perPage + 1);
    return TRUE;
}

int KyListState::HitTest(QPoint pt, UINT* flags, int* sub) const
{
    UINT f = 0;
    if (sub) *sub = -1;
    const int width = m_view ? m_view->width() : 0;
    const int height = m_view ? m_view->height() : 0;
    if (pt.y() < HeaderHeight()) f |= LVHT_ABOVE;
    if (pt.y() >= height) f |= LVHT_BELOW;
    if (pt.x() < 0) f |= LVHT_TOLEFT;
    if (pt.x() >= width) f |= LVHT_TORIGHT;
    if (f) {
        if (flags) *flags = f;
        return -1;
    }
    const int item = Top() + (pt.y() - HeaderHeight()) / std::max(m_rowHeight, 1);
    if (!Valid(item)) {
        if (flags) *flags = LVHT_NOWHERE;
        return -1;
    }
    int column = -1;
    for (int c = 0; c < Columns(); ++c) {
        const QRect cell = CellRect(item, c);
        if (pt.x() >= cell.left() && pt.x() <= cell.right()) column = c;
    }
    if (sub) *sub = column;
    if (column < 0) {
        if (flags) *flags = LVHT_NOWHERE;
        return sub ? item : -1;
    }
    QRect check, icon, label;
    Parts(item, &check, &icon, &label);
    if (column > 0)
        f = LVHT_ONITEMLABEL;  // NOLINT(bugprone-branch-clone): a sub-item is all label, column 0 in parts
    else if (check.isValid() && pt.x() <= check.right())
        f = LVHT_ONITEMSTATEICON;
    else if (icon.isValid() && pt.x() <= icon.right())
        f = LVHT_ONITEMICON;
    else
        f = LVHT_ONITEMLABEL;
    if (flags) *flags = f;
    // Outside column 0 only a full-row list or a sub-item test finds the item.
    if (column > 0 && !sub && !(m_exStyle & LVS_EX_FULLROWSELECT)) {
        if (flags) *flags = LVHT_NOWHERE;
        return -1;
    }
    return item;
}

int KyListState::Autosize(int col, bool useHeader)
{
    const QFontMetrics fm(m_view ? m_view->font() : QFont());
    int width = 0;
    // The header pads its title less than the cells pad their texts: a column sized to its title also shows the
    // same text whole in its cells, as Windows' header and list pad alike.
    if (useHeader && Header() && col >= 0 && col < Header()->Count())
        width =
            std::max(Header()->ContentWidth(col),
                     fm.horizontalAdvance(KyWin::ToQt(Header()->m_columns[static_cast<size_t>(col)].text.GetString())) +
                         2 * kCellPad);
    // Stored lists measure every row; owner data measures the rows in view.
    int first = 0, last = Count() - 1;
    if (OwnerData()) {
        first = Top();
        last = std::min(Count() - 1, first + PerPage());
    }
    for (int i = first; i <= last; ++i)
        width = std::max(width, fm.horizontalAdvance(KyWin::ToQt(Text(i, col).GetString())) + 2 * kCellPad);
    if (col == 0) {
        QRect label;
        if (Valid(first)) {
            Parts(first, nullptr, nullptr, &label);
            width += label.left() - CellRect(first, 0).left();
        }
    }
    if (useHeader && col == Columns() - 1) width = std::max(width, ViewportWidth() - Header()->Left(col));
    return width;
}

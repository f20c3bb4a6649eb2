// The tree's painting: rows with their buttons, state images, icons and labels, with custom-draw notifications.
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "TreeState.h"

// Paints the tree in stages and lets the owner step in through NM_CUSTOMDRAW. The answer to the
// control-wide pre-paint notification is kept in m_prePaint while the base class paints; drawRow,
// called from that base paint, reads it to decide whether to notify for its row. Geometry comes
// from the state object's Layout, so drawing follows the rectangles computed there. A handler may
// destroy the window, hence the Alive checks after the pre-paint notifications, made with a handle
// saved beforehand.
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
    _TREEITEM* item = KyTreeModel::ItemOf(index);
    const KyTreeItemLayout l = m_tree->Layout(item);
    const DWORD dwStyle = m_tree->Style();
    // The label editor counts as focus, so the row keeps its active colours while its text is
    // being edited.
    const bool focused = hasFocus() || (m_tree->m_edit && m_tree->m_edit->hasFocus());
    // A drop target is highlighted whatever the focus; a selected row needs focus or
    // TVS_SHOWSELALWAYS.
    const bool highlighted = (item->state & TVIS_DROPHILITED) ||
                             ((item->state & TVIS_SELECTED) && (focused || (dwStyle & TVS_SHOWSELALWAYS)));
    const QPalette& pal = palette();
    COLORREF text =
        m_tree->m_textColor == CLR_DEFAULT ? KyWin::FromQColor(pal.color(QPalette::Text)) : m_tree->m_textColor;
    COLORREF back = m_tree->m_bkColor == CLR_DEFAULT ? KyWin::FromQColor(pal.color(QPalette::Base)) : m_tree->m_bkColor;
    if (highlighted) {
        const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
        text = KyWin::FromQColor(pal.color(group, QPalette::HighlightedText));
        back = KyWin::FromQColor(pal.color(group, QPalette::Highlight));
    }
    // Kept to detect a background changed by the handler, because a plain row is not filled
    // further down.
    const COLORREF defaultBack = back;
    DWORD itemResult = CDRF_DODEFAULT;
    NMTVCUSTOMDRAW cd{};
    if (m_prePaint & CDRF_NOTIFYITEMDRAW) {
        const HWND hWnd = m_tree->m_ctrl->m_hWnd;
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(painter, l.row);
        // QRect::right() is the last pixel inside, while RECT ends one past it: a row at 0 with
        // width 200 has right() 199 and gives 200 here.
        cd.nmcd.rc = RECT{l.row.left(), l.row.top(), l.row.right() + 1, l.row.bottom() + 1};
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
        cd.nmcd.uItemState =
            ((item->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) | (item == m_tree->m_caret && focused ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = item->lParam;
        cd.clrText = text;
        cd.clrTextBk = back;
        cd.iLevel = KyTreeState::Level(item);
        itemResult = static_cast<DWORD>(m_tree->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW));
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
        if (!m_tree->Alive(hWnd)) return;
        // Leaving here precedes painter->save(), so the save stack stays balanced, and the item
        // gets no post-paint notification.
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
        // The state image index sits in bits 12 to 15: a state of 0x2000 gives 2, which is drawn
        // as a ticked box below when there is no state image list.
        const UINT stateIndex = (item->state & TVIS_STATEIMAGEMASK) >> 12;
        if (m_tree->m_stateImages) {
            KyWin::DrawListImage(painter, m_tree->m_stateImages, static_cast<int>(stateIndex), l.stateIcon.topLeft());
        } else if (stateIndex > 0) {
            QStyleOptionButton box;
            // Centres a 13 pixel box vertically: a row 19 high leaves (19 - 13) / 2 = 3 pixels
            // above it.
            box.rect = QRect(l.stateIcon.left() + 1, l.stateIcon.top() + (l.stateIcon.height() - 13) / 2, 13, 13);
            box.state = QStyle::State_Enabled | (stateIndex >= 2 ? QStyle::State_On : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        }
    }
    if (l.icon.isValid()) {
        const int image = m_tree->ImageOf(item, item == m_tree->m_caret);
        const QSize size = KyWin::ListImageSize(m_tree->m_normalImages);
        // The icon rectangle is as tall as the row, so the image is centred in it: 20 against 16
        // moves it down by 2.
        KyWin::DrawListImage(painter, m_tree->m_normalImages, image,
                             QPoint(l.icon.left(), l.icon.top() + (l.icon.height() - size.height()) / 2));
    }
    QRect label = l.label;
    // Widening the label here stretches the fill and the focus frame to the row's end, while the
    // text keeps its left edge.
    if (dwStyle & TVS_FULLROWSELECT) label.setRight(l.row.right());
    if (highlighted || back != defaultBack) painter->fillRect(label, KyWin::ToQColor(back));
    painter->setFont(m_tree->FontOf(item));
    painter->setPen(KyWin::ToQColor(text));
    painter->drawText(label.adjusted(kLabelPad, 0, -kLabelPad, 0),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      KyWin::ToQt(m_tree->TextOf(item).GetString()));
    if (item == m_tree->m_caret && focused) {
        QStyleOptionFocusRect focus;
        focus.rect = label;
        focus.state = QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    // Restored before the post-paint notification, so the handler does not inherit the label's
    // font and pen.
    painter->restore();
    // This bit can be set only if the item pre-paint ran, so cd still carries that row's
    // rectangle, item and state.
    if (itemResult & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(painter, l.row);
        m_tree->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
    }
    (void)option;
}

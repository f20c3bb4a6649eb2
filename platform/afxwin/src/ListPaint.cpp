// The list's painting: rows, their cells, images, check boxes and focus, with custom-draw notifications.
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "ListState.h"

void KyListView::paintEvent(QPaintEvent*)
{
    const HWND hWnd = m_list->m_ctrl->m_hWnd;
    QPainter painter(viewport());
    // Client coordinates put the header on top of the rows.
    painter.translate(0, -m_list->HeaderHeight());
    NMLVCUSTOMDRAW cd{};
    const QRect client(0, m_list->HeaderHeight(), viewport()->width(), viewport()->height());
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = KyWin::PainterDC(&painter, client);
    cd.nmcd.rc = RECT{0, client.top(), client.width(), client.top() + client.height()};
    const DWORD pre = static_cast<DWORD>(m_list->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW));
    KyWin::ReleasePainterDC(cd.nmcd.hdc);
    if (!m_list->Alive(hWnd) || (pre & CDRF_SKIPDEFAULT)) return;
    const int first = m_list->Top();
    const int last = std::min(m_list->Count() - 1, first + m_list->PerPage());
    if (m_list->OwnerData() && last >= first && (first != m_list->m_hintFrom || last != m_list->m_hintTo)) {
        m_list->m_hintFrom = first;
        m_list->m_hintTo = last;
        NMLVCACHEHINT hint{};
        hint.iFrom = first;
        hint.iTo = last;
        m_list->Notify(&hint.hdr, LVN_ODCACHEHINT);
        if (!m_list->Alive(hWnd)) return;
    }
    for (int item = first; item <= last; ++item) {
        PaintRow(painter, item, pre);
        if (!m_list->Alive(hWnd)) return;
    }
    if (m_list->m_exStyle & LVS_EX_GRIDLINES) {
        painter.setPen(palette().color(QPalette::Midlight));
        const int top = m_list->HeaderHeight();
        const int bottom = top + viewport()->height();
        for (int c = 0; c < m_list->Columns(); ++c) {
            const int x = m_list->Header()->Left(c) + m_list->Header()->Width(c) - m_list->HScroll() - 1;
            painter.drawLine(x, top, x, bottom);
        }
        for (int y = top + m_list->m_rowHeight - 1; y < bottom; y += m_list->m_rowHeight)
            painter.drawLine(0, y, viewport()->width(), y);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.hdc = KyWin::PainterDC(&painter, client);
        m_list->Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
    }
}

void KyListView::PaintRow(QPainter& painter, int item, DWORD prePaint)
{
    KyListState& l = *m_list;
    const HWND hWnd = l.m_ctrl->m_hWnd;
    const QRect row = l.RowRect(item);
    const UINT state = l.State(item);
    const bool focused = hasFocus();
    const bool highlighted = (state & LVIS_DROPHILITED) ||
                             ((state & LVIS_SELECTED) && (focused || (l.m_ctrl->GetStyle() & LVS_SHOWSELALWAYS)));
    const QPalette& pal = palette();
    const COLORREF defaultText =
        l.m_textColor == CLR_DEFAULT ? KyWin::FromQColor(pal.color(QPalette::Text)) : l.m_textColor;
    const COLORREF defaultBack = l.m_textBkColor;
    COLORREF text = defaultText, back = defaultBack;
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.nmcd.uItemState =
        ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | (item == l.m_focus && focused ? CDIS_FOCUS : 0);
    cd.nmcd.lItemlParam = l.ParamOf(item);
    DWORD itemResult = CDRF_DODEFAULT;
    auto send = [&](DWORD stage, const QRect& rc, int sub) {
        cd.nmcd.dwDrawStage = stage;
        cd.nmcd.rc = RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        cd.iSubItem = sub;
        cd.nmcd.hdc = KyWin::PainterDC(&painter, rc);
        const DWORD r = static_cast<DWORD>(l.Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW));
        KyWin::ReleasePainterDC(cd.nmcd.hdc);
        return r;
    };
    if (prePaint & CDRF_NOTIFYITEMDRAW) {
        cd.clrText = text;
        cd.clrTextBk = back;
        itemResult = send(CDDS_ITEMPREPAINT, row, 0);
        if (!l.Alive(hWnd) || (itemResult & CDRF_SKIPDEFAULT)) return;
        if (itemResult & CDRF_NEWFONT) {
            text = cd.clrText;
            back = cd.clrTextBk;
        }
    }
    const bool fullRow = (l.m_exStyle & LVS_EX_FULLROWSELECT) != 0;
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const std::vector<int> order = l.Header() ? l.Header()->Order() : std::vector<int>{};
    for (int col : order) {
        const QRect cell = l.CellRect(item, col);
        if (cell.right() < 0 || cell.left() > viewport()->width()) continue;
        COLORREF cellText = text, cellBack = back;
        DWORD subResult = CDRF_DODEFAULT;
        if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
            cd.clrText = text;
            cd.clrTextBk = back;
            subResult = send(CDDS_ITEMPREPAINT | CDDS_SUBITEM, cell, col);
            if (!l.Alive(hWnd)) return;
            if (subResult & CDRF_SKIPDEFAULT) continue;
            if (subResult & CDRF_NEWFONT) {
                cellText = cd.clrText;
                cellBack = cd.clrTextBk;
            }
        }
        QRect check, icon, label = cell;
        if (col == 0) l.Parts(item, &check, &icon, &label);
        if (highlighted && (fullRow || col == 0)) {
            cellText = KyWin::FromQColor(pal.color(group, QPalette::HighlightedText));
            cellBack = KyWin::FromQColor(pal.color(group, QPalette::Highlight));
        }
        const QRect fill = col == 0 && !fullRow ? label : cell;
        if (cellBack != CLR_DEFAULT && cellBack != CLR_NONE) painter.fillRect(fill, KyWin::ToQColor(cellBack));
        if (check.isValid()) {
            QStyleOptionButton box;
            box.rect = QRect(check.left() + 2, check.top() + (check.height() - 13) / 2, 13, 13);
            box.state = QStyle::State_Enabled |
                        (((state & LVIS_STATEIMAGEMASK) >> 12) >= 2 ? QStyle::State_On : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
        }
        if (icon.isValid()) {
            const QSize size = KyWin::ListImageSize(l.m_smallImages);
            KyWin::DrawListImage(&painter, l.m_smallImages, l.Image(item),
                                 QPoint(icon.left(), icon.top() + (icon.height() - size.height()) / 2));
        }
        const int justify =
            col == 0 ? LVCFMT_LEFT : l.Header()->m_columns[static_cast<size_t>(col)].fmt & HDF_JUSTIFYMASK;
        const Qt::Alignment align = justify == LVCFMT_RIGHT    ? Qt::AlignRight
                                    : justify == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
        painter.setPen(KyWin::ToQColor(cellText));
        const QString shown = KyWin::ToQt(l.Text(item, col).GetString());
        if (!l.Alive(hWnd)) return;
        const QRect textRect = label.adjusted(kCellPad, 0, -kCellPad, 0);
        painter.drawText(textRect, align | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(shown, Qt::ElideRight, std::max(textRect.width(), 0)));
        if (subResult & CDRF_NOTIFYPOSTPAINT) send(CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, cell, col);
    }
    if (item == l.m_focus && focused) {
        QStyleOptionFocusRect focus;
        focus.rect = row;
        focus.state = QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    if (itemResult & CDRF_NOTIFYPOSTPAINT) send(CDDS_ITEMPOSTPAINT, row, 0);
}

/*
 * Paints the cells of the segment list and answers header clicks, both together with the parent
 * dialog. Drawing asks the dialog which segment a row shows, then looks up the colour by that id
 * and the column. A header click settles the direction, moves the arrow and passes both column and
 * direction to the dialog.
 */
#include "ColorListCtrl.h"

#include "kyui/SegmentDataDialog.h"

namespace KyUI {

namespace {
constexpr COLORREF kCellWhite = 0xFFFFFF;
}

IMPLEMENT_DYNCREATE(CColorListCtrl, CMFCListCtrl)

BEGIN_MESSAGE_MAP(CColorListCtrl, CMFCListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CColorListCtrl::OnNMCustomdraw)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, &CColorListCtrl::OnLvnColumnclick)
END_MESSAGE_MAP()

CColorListCtrl::~CColorListCtrl() = default;

void CColorListCtrl::OnNMCustomdraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (m_bUpdating) return;
    switch (draw->nmcd.dwDrawStage) {
        // Each stage asks for the next finer one; CDRF_NOTIFYSUBITEMDRAW has the same value as
        // CDRF_NOTIFYITEMDRAW, so it also serves for the whole control.
        case CDDS_PREPAINT:
        case CDDS_ITEMPREPAINT:
            *pResult = CDRF_NOTIFYSUBITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            CWnd* parent = GetParent();
            if (!parent || !parent->IsKindOf(RUNTIME_CLASS(SegmentDataDialog))) break;
            const unsigned short id =
                static_cast<SegmentDataDialog*>(parent)->SegmentIdOfRow(static_cast<int>(draw->nmcd.dwItemSpec));
            // Looked up by segment id, not row, so a colour stays with its segment when the rows
            // are reordered.
            const auto found = m_mapCellBkColor.find({id, draw->iSubItem});
            draw->clrTextBk = found != m_mapCellBkColor.end() ? found->second : kCellWhite;
            *pResult = CDRF_NEWFONT;
            break;
        }
        default:
            break;
    }
}

BOOL CColorListCtrl::OnLvnColumnclick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* click = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    SetFocus();
    const int column = click->iSubItem;
    const bool ascending = column != m_iSortedColumn ? true : !m_bAscending;
    SetSortColumn(column, ascending ? TRUE : FALSE, FALSE);
    if (CWnd* parent = GetParent(); parent && parent->IsKindOf(RUNTIME_CLASS(SegmentDataDialog)))
        static_cast<SegmentDataDialog*>(parent)->OnSegmentHeaderClicked(column, ascending);
    *pResult = 0;
    // FALSE lets the parent window handle the notification as well.
    return FALSE;
}

}  // namespace KyUI

#pragma once
// KyUI::CColorListCtrl: the segment list's report list, whose cells take background colours by segment id and
// column, and whose column clicks move the sort arrow and sort the segment list dialog around it.
#include <afxwin.h>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace KyUI {

class CColorListCtrl : public CMFCListCtrl {
    DECLARE_DYNCREATE(CColorListCtrl)
public:
    CColorListCtrl() = default;
    ~CColorListCtrl() override;

    struct CellHash {
        std::size_t operator()(const std::pair<unsigned short, int>& cell) const
        {
            return std::hash<unsigned long long>()((static_cast<unsigned long long>(cell.first) << 32) ^
                                                   static_cast<unsigned int>(cell.second));
        }
    };
    // Background of a cell by (segment id, column); cells without an entry are white.
    std::unordered_map<std::pair<unsigned short, int>, COLORREF, CellHash> m_mapCellBkColor;
    // While the rows are refilled every cell is drawn with the defaults.
    bool m_bUpdating = false;

protected:
    afx_msg void OnNMCustomdraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnLvnColumnclick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

}  // namespace KyUI

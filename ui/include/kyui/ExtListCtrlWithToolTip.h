#pragma once
// A report-view list control with a tool tip per cell; a derived class gives the texts.
#include <afxwin.h>

namespace KyUI {

class CExtListCtrlWithToolTip : public CExtListCtrl {
    DECLARE_DYNAMIC(CExtListCtrlWithToolTip)
public:
    // The tool of the cell under the point: id row × 1000 + column over the whole client area, its text asked for
    // later; -1 outside every cell's label.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

protected:
    // The tip of a cell; empty for none.
    virtual CString GetCellToolTipText(int row, int column) = 0;

    void PreSubclassWindow() override;
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool CellAt(CPoint point, int& row, int& column) const;
};

}  // namespace KyUI

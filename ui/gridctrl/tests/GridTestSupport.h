#pragma once
// A grid in a parent window that records the grid's notifications (code, row, column) and answers them, with the
// parent's display requests filled from a function; real Qt input reaches the grid's widget.
#include <functional>
#include <string>
#include <vector>

#include "../../tests/UITestSupport.h"
#include "kyui/gridctrl/GridCtrl.h"

namespace KyGridTest {

struct GridNotice {
    UINT code;
    int row;
    int col;
};

// Exposes the grid's protected members to the tests.
class TestGrid : public KyUI::CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    using CGridCtrl::GetMouseMode;
    using CGridCtrl::GetScrollPos32;
    using CGridCtrl::GetTopleftNonFixedCell;
    using CGridCtrl::GetUnobstructedNonFixedCellRange;
    using CGridCtrl::GetVisibleNonFixedCellRange;
    using CGridCtrl::IsVisibleHScroll;
    using CGridCtrl::IsVisibleVScroll;
    using CGridCtrl::MouseOverColumnResizeArea;
    using CGridCtrl::MouseOverRowResizeArea;
    using CGridCtrl::OnDraw;
    using CGridCtrl::ResetScrollBars;
    using CGridCtrl::SelectAllCells;
    using CGridCtrl::SetScrollPos32;
    using CGridCtrl::SortItems;
    int VScrollMax() const { return m_nVScrollMax; }
    int HScrollMax() const { return m_nHScrollMax; }
    int RowsPerNotch() const { return m_nRowsPerWheelNotch; }
    std::vector<KyUI::CCellID> edits;

protected:
    void OnEditCell(int nRow, int nCol, CPoint, UINT) override { edits.push_back(KyUI::CCellID(nRow, nCol)); }
};

// Records the WM_COMMAND messages its children post or send.
class GridParent : public KyUITest::NotifyParent {
public:
    std::vector<WPARAM> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(wParam);
        return NotifyParent::OnCommand(wParam, lParam);
    }
};

class GridTest : public KyUITest::WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the grid in a parent whose client area is cx by cy, the grid filling it.
    void MakeGrid(int rows, int cols, int fixedRows, int fixedCols, int cx = 400, int cy = 300, bool create = true);
    QWidget* Widget() const { return grid->KyWidget(); }
    QPoint CellCenter(int row, int col);
    std::vector<UINT> Codes(bool skipDisplay = true) const;

    GridParent parent;
    TestGrid* grid = nullptr;
    std::vector<GridNotice> notices;
    // Fills display requests of a virtual grid without a callback.
    std::function<void(KyUI::GV_DISPINFO*)> display;
    int displayRequests = 0;
};

}  // namespace KyGridTest

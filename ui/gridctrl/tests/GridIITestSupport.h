#pragma once
// A grid with its own editing, tips, clipboard and printing (no test overrides), in a parent that records its
// notifications and can refuse edits.
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "kyui/gridctrl/InPlaceEdit.h"

namespace KyGridTest {

class LiveGrid : public KyUI::CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    using CGridCtrl::OnEditCell;
    using CGridCtrl::SetMouseMode;
    KyUI::CTitleTip& TitleTip() { return m_TitleTip; }
    // The edit window of a cell being edited, or null.
    CEdit* EditOf(int row, int col)
    {
        KyUI::CGridCellBase* cell = GetCell(row, col);
        return cell && cell->IsEditing() ? static_cast<CEdit*>(cell->GetEditWnd()) : nullptr;
    }
};

class LiveGridTest : public KyUITest::WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A grid of rows by cols with one fixed row and column, texts "r,c" in the data cells, in a parent of cx by cy.
    LiveGrid* MakeGrid(int rows, int cols, int cx = 400, int cy = 300, GridParent* owner = nullptr);
    QWidget* Widget(LiveGrid* g = nullptr) const { return (g ? g : grid)->KyWidget(); }
    QPoint CellCenter(int row, int col, LiveGrid* g = nullptr);
    int Count(UINT code) const;
    std::wstring Text(int row, int col, LiveGrid* g = nullptr) const
    {
        return (g ? g : grid)->GetItemText(row, col).GetString();
    }

    GridParent parent, parent2;
    LiveGrid* grid = nullptr;
    LiveGrid* grid2 = nullptr;
    std::vector<GridNotice> notices;
};

// The picture of a widget as the screen shows it (under Xvfb), else as Qt renders it; saved in the build folder.
QImage ShotOf(QWidget* w);
void SaveShot(const QImage& image, const char* name);

}  // namespace KyGridTest

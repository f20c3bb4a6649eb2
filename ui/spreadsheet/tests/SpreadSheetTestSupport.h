#pragma once
// CSV files written for a test, models that record what the grid tells them, and a spreadsheet dialog in a
// parent window with real Qt input.
#include <boost/optional/optional_io.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../tests/UITestSupport.h"
#include "kytest/TempDir.h"
#include "kyui/spreadsheet/SpreadSheetDialog.h"

namespace KySheetTest {

// Writes the bytes to a file of the folder and gives its wide path.
std::wstring WriteCsv(const KyTest::TempDir& dir, const std::string& name, const std::string& bytes);

class RecordingModel : public KyUI::SpreadSheetModel {
public:
    explicit RecordingModel(const std::wstring& path, size_t headerLine = 0) : SpreadSheetModel(path, headerLine) {}
    void OnLDoubleClicked(KyUI::SpreadSheetGrid&, int row, int column) override
    {
        doubleClicks.emplace_back(row, column);
    }
    void OnSelectionChanged(KyUI::SpreadSheetGrid&, const std::vector<int>& rows) override
    {
        selections.push_back(rows);
    }
    void OnKeyDown(KyUI::SpreadSheetGrid& grid, unsigned int key, unsigned int repeat, unsigned int flags) override
    {
        keys.push_back(key);
        SpreadSheetModel::OnKeyDown(grid, key, repeat, flags);
    }
    std::vector<std::pair<int, int>> doubleClicks;
    std::vector<std::vector<int>> selections;
    std::vector<unsigned int> keys;
};

class RecordingVisibleModel : public KyUI::SpreadSheetModelVisibleColumn {
public:
    explicit RecordingVisibleModel(const std::wstring& path, size_t headerLine = 0)
        : SpreadSheetModelVisibleColumn(path, headerLine)
    {
    }
    void OnSelectionChanged(KyUI::SpreadSheetGrid&, const std::vector<int>& rows) override
    {
        selections.push_back(rows);
    }
    std::vector<std::vector<int>> selections;
    std::vector<std::pair<std::vector<int>, bool>> filterings;

protected:
    void OnUpdateVislbeColumnFiltering(KyUI::SpreadSheetGrid&, const std::vector<int>& rows, bool plus) override
    {
        filterings.emplace_back(rows, plus);
    }
};

class DialogTest : public KyUITest::WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the CSV bytes into a recording model shown by the dialog.
    std::shared_ptr<RecordingModel> Show(const std::string& csv);
    void ShowModel(std::shared_ptr<KyUI::SpreadSheetModel> model);
    KyUI::SpreadSheetGrid& Grid() { return dialog->GetGrid(); }
    QWidget* GridWidget() { return Grid().KyWidget(); }
    // The centre of a cell in grid coordinates (row 0 is the header).
    QPoint CellCenter(int gridRow, int col);
    // The centre of a header cell's text, away from its drop button.
    QPoint HeaderTextPoint(int col);
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void DoubleClick(QPoint at);
    // The displayed texts of a column, top to bottom.
    std::vector<std::wstring> Column(int col);
    std::vector<std::wstring> PopupTexts();
    std::vector<int> PopupChecks();
    // Toggles the check of a popup item as the user does, with the space bar on the current item.
    void Toggle(int item);

    KyUITest::NotifyParent parent;
    std::unique_ptr<KyUI::SpreadSheetDialog> dialog;
    KyTest::TempDir tmp;
    int files = 0;
};

}  // namespace KySheetTest

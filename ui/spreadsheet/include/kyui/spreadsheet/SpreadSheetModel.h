#pragma once
// The table of one comma-separated text file: header names and rows of values (texts or numbers), and the hooks
// through which the spreadsheet grid reports clicks, selection changes and keys.
#include <boost/variant.hpp>
#include <string>
#include <vector>

namespace KyUI {

class SpreadSheetGrid;

// Alternative 0 is text, 1 a number: the typed filter lists order texts before numbers by this index.
using SpreadSheetValue = boost::variant<std::wstring, double>;

class SpreadSheetModel {
public:
    using Row = std::vector<SpreadSheetValue>;

    SpreadSheetModel(const SpreadSheetModel& other) = default;
    SpreadSheetModel& operator=(const SpreadSheetModel& other);
    virtual ~SpreadSheetModel();

    // Rows are displayed rows (after sorting and filtering).
    virtual void OnLDoubleClicked(SpreadSheetGrid& grid, int row, int column);
    virtual void OnSelectionChanged(SpreadSheetGrid& grid, const std::vector<int>& rows);
    virtual void OnKeyDown(SpreadSheetGrid& grid, unsigned int key, unsigned int repeatCount, unsigned int flags);

    unsigned int RowCount() const { return static_cast<unsigned int>(m_rows.size()); }
    unsigned int ColumnCount() const { return static_cast<unsigned int>(m_headerNames.size()); }
    const std::vector<std::wstring>& HeaderNames() const { return m_headerNames; }
    // No bounds test: the column must be below the row's own value count.
    const SpreadSheetValue& GetValue(unsigned int row, unsigned int column) const { return m_rows[row][column]; }
    // The number of values the row holds (short and long rows are kept as the file has them).
    std::size_t ValueCount(unsigned int row) const { return m_rows[row].size(); }

protected:
    SpreadSheetModel(const std::wstring& path, size_t headerLine);
    virtual void OnCtrlAKeyDown(SpreadSheetGrid& grid);
    void ParseCSV(const std::wstring& path, size_t headerLine);

    std::vector<std::wstring> m_headerNames;
    std::vector<Row> m_rows;
};

// A model with a last column "Visible" holding "+" or "-", switched for the selected rows by the plus and minus
// keys.
class SpreadSheetModelVisibleColumn : public SpreadSheetModel {
public:
    SpreadSheetModelVisibleColumn(const SpreadSheetModelVisibleColumn& other) = default;
    SpreadSheetModelVisibleColumn(SpreadSheetModelVisibleColumn&& other) = default;
    SpreadSheetModelVisibleColumn& operator=(const SpreadSheetModelVisibleColumn& other) = default;
    SpreadSheetModelVisibleColumn& operator=(SpreadSheetModelVisibleColumn&& other) = default;

protected:
    SpreadSheetModelVisibleColumn(const std::wstring& path, size_t headerLine);
    void OnKeyDown(SpreadSheetGrid& grid, unsigned int key, unsigned int repeatCount, unsigned int flags) override;
    virtual void OnPlusMinusKeyDown(SpreadSheetGrid& grid, bool plus);
    virtual void OnUpdateVislbeColumnFiltering(SpreadSheetGrid& grid, const std::vector<int>& rows, bool plus);

private:
    void AddVisibleColumn();
};

}  // namespace KyUI

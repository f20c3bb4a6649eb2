// Loading a comma-separated file into header names and typed rows, and the model's default hooks.
#include "kyui/spreadsheet/SpreadSheetModel.h"

#include <afxwin.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kyui/spreadsheet/SpreadSheetGrid.h"

namespace KyUI {

namespace {

// Numbers are read in the "C" locale whatever the user's, on any thread.
locale_t CLocale()
{
    // A static local is initialised once even when several threads of the parallel loop in
    // ParseCSV arrive together, so they share one locale object.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Splits a line in place: spaces before a field are skipped, a comma ends a field (an empty one too), and the
// rest of the line is a last field only when it holds more than spaces. Quotes mean nothing.
template <class OnField>
void SplitFields(char* line, OnField onField)
{
    // " a,,b " gives "a", "" and "b ": spaces after a text stay in it. "a,b," gives two fields,
    // since nothing follows the last comma.
    char* p = line;
    for (;;) {
        while (*p == ' ') ++p;
        char* comma = std::strchr(p, ',');
        if (!comma) {
            if (*p) onField(p, std::strlen(p));
            return;
        }
        *comma = '\0';
        // The comma is now a null, so the callback gets a terminated string and a number parse
        // can't run on into the next field.
        onField(p, static_cast<std::size_t>(comma - p));
        p = comma + 1;
    }
}

std::wstring Wide(const char* text, std::size_t length)
{
    std::wstring wide;
    if (length) Ky::ConvertMBS2Unicode(std::string(text, length), wide);
    return wide;
}

// Text is kept only where no number can be read at the start of the field: "abc" stays text, while
// "12abc" becomes 12, "1e3" becomes 1000 and "nan" becomes a NaN number. An empty field is an
// empty text, not 0.
SpreadSheetValue TypedField(const char* field, std::size_t length)
{
    if (length == 0) return std::wstring();
    char* end = nullptr;
    const double value = strtod_l(field, &end, CLocale());
    if (end != field) return value;
    return Wide(field, length);
}

}  // namespace

SpreadSheetModel::SpreadSheetModel(const std::wstring& path, size_t headerLine)
{
    ParseCSV(path, headerLine);
}

SpreadSheetModel& SpreadSheetModel::operator=(const SpreadSheetModel& other)
{
    if (this != &other) {
        m_headerNames = other.m_headerNames;
        m_rows = other.m_rows;
    }
    return *this;
}

SpreadSheetModel::~SpreadSheetModel() = default;

// headerLine counts from 0 and the lines before it are ignored. Each line after it becomes one
// row, with as many values as the line has fields, so rows may be shorter or longer than the
// header. With 5 lines and headerLine 0 there are 4 rows.
void SpreadSheetModel::ParseCSV(const std::wstring& path, size_t headerLine)
{
    std::string mbsPath;
    Ky::ConvertUnicode2MBS(path, mbsPath);
    Ky::KyuTextFileReader reader;
    if (!reader.Read(mbsPath)) throw std::runtime_error("cannot read csv file\n" + mbsPath);
    // This also refuses a file without lines, and it keeps the unsigned subtraction for rowCount
    // from wrapping below zero.
    if (headerLine >= reader.GetLineNum()) throw std::runtime_error("invalid csv file\n" + mbsPath);
    SplitFields(reader.GetModifiableLine(headerLine),
                [this](const char* field, std::size_t length) { m_headerNames.push_back(Wide(field, length)); });
    const std::size_t first = m_rows.size();
    const long long rowCount = static_cast<long long>(reader.GetLineNum() - 1 - headerLine);
    // All rows exist before the loop starts, so no iteration moves the vector's storage. Iteration
    // i touches only its own row and its own line, which is why no lock is needed.
    m_rows.resize(first + static_cast<std::size_t>(rowCount));
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(rowCount), Ky::Parallel::kHeavyUnits))
    for (long long i = 0; i < rowCount; ++i) {
        Row& row = m_rows[first + static_cast<std::size_t>(i)];
        SplitFields(reader.GetModifiableLine(headerLine + 1 + static_cast<std::size_t>(i)),
                    [&row](const char* field, std::size_t length) { row.push_back(TypedField(field, length)); });
    }
}

void SpreadSheetModel::OnLDoubleClicked(SpreadSheetGrid&, int, int) {}

void SpreadSheetModel::OnSelectionChanged(SpreadSheetGrid&, const std::vector<int>&) {}

void SpreadSheetModel::OnKeyDown(SpreadSheetGrid& grid, unsigned int key, unsigned int, unsigned int)
{
    // A negative GetKeyState means the key is down. Shift isn't looked at, so Ctrl+Shift+A selects
    // everything too.
    if (key == 'A' && GetKeyState(VK_CONTROL) < 0) OnCtrlAKeyDown(grid);
}

void SpreadSheetModel::OnCtrlAKeyDown(SpreadSheetGrid& grid)
{
    // Both corners belong to the range: 5 columns and 4 rows give (0, 0) to (4, 3).
    CExtGR2D range;
    range.Add(CRect(0, 0, grid.ColumnCountGet() - 1, grid.RowCountGet() - 1));
    grid.SelectionRangeSet(range, true);
}

SpreadSheetModelVisibleColumn::SpreadSheetModelVisibleColumn(const std::wstring& path, size_t headerLine)
    : SpreadSheetModel(path, headerLine)
{
    // The base constructor has already parsed the file, so the new column lands behind the header
    // names and values read from it.
    AddVisibleColumn();
}

// The "+" goes to the end of each row, whatever its length. Under 4 file headers, a row of 3
// values holds it at index 3, while "Visible" is column 4.
void SpreadSheetModelVisibleColumn::AddVisibleColumn()
{
    m_headerNames.push_back(L"Visible");
    for (Row& row : m_rows) row.push_back(std::wstring(L"+"));
}

void SpreadSheetModelVisibleColumn::OnKeyDown(SpreadSheetGrid& grid, unsigned int key, unsigned int repeatCount,
                                              unsigned int flags)
{
    // The base goes first so that Ctrl+A keeps working in this model.
    SpreadSheetModel::OnKeyDown(grid, key, repeatCount, flags);
    switch (key) {
        case 107:  // numeric keypad plus
        case 187:
            OnPlusMinusKeyDown(grid, true);
            break;  // main keyboard plus
        case 109:   // numeric keypad minus
        case 189:
            OnPlusMinusKeyDown(grid, false);
            break;  // main keyboard minus
        default:
            break;
    }
}

// Selected rows are display positions, which sorting and filtering separate from model rows. The
// cell shown is therefore set by display row, and the stored value through GetOriginalRowIndex.
// back() needs a row that isn't empty, which AddVisibleColumn ensures for the parsed rows.
void SpreadSheetModelVisibleColumn::OnPlusMinusKeyDown(SpreadSheetGrid& grid, bool plus)
{
    const std::wstring text = plus ? L"+" : L"-";
    const std::vector<int> rows = grid.SelectedRows();
    for (const int row : rows) {
        grid.SetDisplayedText(row, static_cast<int>(ColumnCount()) - 1, text);
        if (const boost::optional<int> model = grid.GetOriginalRowIndex(row))
            m_rows[static_cast<std::size_t>(*model)].back() = text;
    }
    grid.Invalidate(TRUE);
    // Called once per key press, after cells and model agree, and also when no row is selected.
    OnUpdateVislbeColumnFiltering(grid, rows, plus);
}

void SpreadSheetModelVisibleColumn::OnUpdateVislbeColumnFiltering(SpreadSheetGrid&, const std::vector<int>&, bool) {}

}  // namespace KyUI

#pragma once
// A data cell of the spreadsheet grid: a text or a number (or no value, for a row shorter than the header),
// shown as text; its data is the index of the model row it shows.
#include <string>

#include "kyui/gridctrl/GridCell.h"
#include "kyui/spreadsheet/SpreadSheetModel.h"

#ifndef VT_R8
#define VT_R8 5
#endif

namespace KyUI {

class CExtGridCellVariant : public CGridCell {
    DECLARE_DYNCREATE(CExtGridCellVariant)
public:
    CExtGridCellVariant();
    ~CExtGridCellVariant() override;
    using CGridCell::operator=;

    // These write the cell object only (the fill runs them on several threads).
    void VariantAssign(const std::wstring& text);
    void VariantAssign(double value, unsigned short vt = VT_R8);
    void VariantClear();
    void LParamSet(LPARAM lParam) { SetData(lParam); }
    LPARAM LParamGet() const { return GetData(); }
    // The value; null when the row has none for this column.
    const SpreadSheetValue* Value() const { return m_bHasValue ? &m_value : nullptr; }

    // A number's text: its integer when it is one that 32 bits hold, else the "%f" form.
    static std::wstring NumberText(double value);
    // The sort order: texts (a missing value is the empty text) before numbers, texts by UTF-16 code unit,
    // numbers by value with NaN last.
    static int Compare(const CExtGridCellVariant& a, const CExtGridCellVariant& b);
    static int CompareValues(const SpreadSheetValue& a, const SpreadSheetValue& b);
    static int CompareTexts(const std::wstring& a, const std::wstring& b);
    static int CompareNumbers(double a, double b);

private:
    SpreadSheetValue m_value;
    bool m_bHasValue = false;
};

}  // namespace KyUI

// The spreadsheet's data cell.
#include "kyui/spreadsheet/GridCellVariant.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace KyUI {

IMPLEMENT_DYNCREATE(CExtGridCellVariant, CGridCell)

namespace {

// The next UTF-16 code unit of a wide (UTF-32) text: characters beyond the basic plane give their surrogates.
struct Utf16Units {
    const std::wstring& text;
    std::size_t index = 0;
    bool low = false;
    bool Next(unsigned& unit)
    {
        if (index >= text.size()) return false;
        const auto c = static_cast<unsigned>(text[index]);
        if (c < 0x10000) {
            unit = c;
            ++index;
        } else if (!low) {
            // The index stays on the character until its low half has been given. For U+1F600 the
            // offset is 0xF600, so the first call gives 0xD83D and the second 0xDE00.
            unit = 0xD800 + ((c - 0x10000) >> 10);
            low = true;
        } else {
            unit = 0xDC00 + ((c - 0x10000) & 0x3FF);
            low = false;
            ++index;
        }
        return true;
    }
};

}  // namespace

int CExtGridCellVariant::CompareTexts(const std::wstring& a, const std::wstring& b)
{
    Utf16Units ua{a}, ub{b};
    for (;;) {
        unsigned x = 0, y = 0;
        const bool hasA = ua.Next(x), hasB = ub.Next(y);
        // When one text ends first it is the smaller one, so "ab" comes before "abc"; two texts
        // ending together are equal.
        if (!hasA || !hasB) return hasA ? 1 : hasB ? -1 : 0;
        if (x != y) return x < y ? -1 : 1;
    }
}

int CExtGridCellVariant::CompareNumbers(double a, double b)
{
    // NaN ranks after all numbers and equals another NaN. With plain < it would seem equal to
    // every number, and the sorts built on this would have no consistent order.
    if (std::isnan(a)) return std::isnan(b) ? 0 : 1;
    if (std::isnan(b)) return -1;
    return a < b ? -1 : a > b ? 1 : 0;
}

namespace {

const SpreadSheetValue& EmptyText()
{
    // One shared empty text, so Compare can bind a reference for a cell without a value instead of
    // building one per call.
    static const SpreadSheetValue empty{std::wstring()};
    return empty;
}

}  // namespace

CExtGridCellVariant::CExtGridCellVariant() = default;

CExtGridCellVariant::~CExtGridCellVariant() = default;

void CExtGridCellVariant::VariantAssign(const std::wstring& text)
{
    m_value = text;
    m_bHasValue = true;
    SetText(text.c_str());
}

void CExtGridCellVariant::VariantAssign(double value, unsigned short)
{
    // The typed value is kept beside its display text, so sorting uses the number itself and not
    // its rounded text.
    m_value = value;
    m_bHasValue = true;
    SetText(NumberText(value).c_str());
}

void CExtGridCellVariant::VariantClear()
{
    m_value = std::wstring();
    m_bHasValue = false;
    SetText(L"");
}

std::wstring CExtGridCellVariant::NumberText(double value)
{
    // Truncation is defined only inside the 32-bit range: test the range first.
    if (value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX)) {
        const int whole = static_cast<int>(value);
        // Whole numbers lose their decimals: 3.0 gives "3", while 2.5 falls through and gives
        // "2.500000". NaN fails the range test above and also falls through.
        if (static_cast<double>(whole) == value) return std::to_wstring(whole);
    }
    // Large enough for any double in this format: at most 309 digits before the point, plus a
    // sign, the point and six decimals.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::wstring(buffer, result.ptr);
}

int CExtGridCellVariant::CompareValues(const SpreadSheetValue& a, const SpreadSheetValue& b)
{
    // Different kinds are decided by the index alone, so the text "9" comes before the number 1.
    if (a.which() != b.which()) return a.which() < b.which() ? -1 : 1;
    if (a.which() == 0) return CompareTexts(boost::get<std::wstring>(a), boost::get<std::wstring>(b));
    return CompareNumbers(boost::get<double>(a), boost::get<double>(b));
}

int CExtGridCellVariant::Compare(const CExtGridCellVariant& a, const CExtGridCellVariant& b)
{
    return CompareValues(a.m_bHasValue ? a.m_value : EmptyText(), b.m_bHasValue ? b.m_value : EmptyText());
}

}  // namespace KyUI

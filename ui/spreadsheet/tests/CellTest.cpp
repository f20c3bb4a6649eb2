// The spreadsheet's cells on their own: number texts, the sort compare, and the header filter's chosen values.
#include <cmath>
#include <limits>

#include "SpreadSheetTestSupport.h"

namespace KySheetTest {
namespace {

using namespace KyUI;

TEST(VariantCell, NumberTextsAreIntegersWhenExactIn32BitsElseSixDecimals)
{
    EXPECT_EQ(CExtGridCellVariant::NumberText(3.0), L"3");
    EXPECT_EQ(CExtGridCellVariant::NumberText(-4.0), L"-4");
    EXPECT_EQ(CExtGridCellVariant::NumberText(0.0), L"0");
    EXPECT_EQ(CExtGridCellVariant::NumberText(2.5), L"2.500000");
    // Both ends of the 32-bit range still count as integers; one step above the upper end switches
    // to decimals.
    EXPECT_EQ(CExtGridCellVariant::NumberText(2147483647.0), L"2147483647");
    EXPECT_EQ(CExtGridCellVariant::NumberText(-2147483648.0), L"-2147483648");
    // Outside 32 bits the range test comes first: no undefined truncation.
    EXPECT_EQ(CExtGridCellVariant::NumberText(2147483648.0), L"2147483648.000000");
    // 1e20 is exactly representable as a double, so its digits are all known.
    EXPECT_EQ(CExtGridCellVariant::NumberText(1e20), L"100000000000000000000.000000");
    EXPECT_EQ(CExtGridCellVariant::NumberText(-3e9), L"-3000000000.000000");
    // Only the start is compared, leaving open what follows "inf".
    EXPECT_EQ(CExtGridCellVariant::NumberText(std::numeric_limits<double>::infinity()).substr(0, 3), L"inf");
    // The spelling of NaN differs between C libraries, so any text will do.
    EXPECT_FALSE(CExtGridCellVariant::NumberText(std::nan("")).empty());
}

TEST(VariantCell, TheCellShowsItsValueAndKeepsItsModelRow)
{
    CExtGridCellVariant cell;
    cell.VariantAssign(10.0);
    EXPECT_STREQ(cell.GetText(), L"10");
    cell.LParamSet(42);
    EXPECT_EQ(cell.LParamGet(), 42);
    cell.VariantAssign(std::wstring(L"abc"));
    EXPECT_STREQ(cell.GetText(), L"abc");
    cell.VariantClear();
    // The value is gone, yet GetText must still return an empty string: EXPECT_STREQ would fail on
    // a null pointer.
    EXPECT_EQ(cell.Value(), nullptr);
    EXPECT_STREQ(cell.GetText(), L"");
}

TEST(VariantCell, CompareOrdersTextsByCodeUnitBeforeNumbersByValueNanLast)
{
    // The parameter types let the plain doubles and strings below convert to SpreadSheetValue.
    const auto cmp = [](const SpreadSheetValue& a, const SpreadSheetValue& b) {
        return CExtGridCellVariant::CompareValues(a, b);
    };
    const double nan = std::nan("");
    EXPECT_LT(cmp(std::wstring(L"zzz"), 1.0), 0);
    // The kind decides before the value: even a hugely negative number comes after the empty text.
    EXPECT_GT(cmp(-1e300, std::wstring(L"")), 0);
    // "B" is 0x42 and "a" is 0x61, so capitals come before small letters.
    EXPECT_LT(cmp(std::wstring(L"B"), std::wstring(L"a")), 0);
    EXPECT_EQ(cmp(std::wstring(L"a"), std::wstring(L"a")), 0);
    // U+1F600 is the surrogate pair D83D DE00 in UTF-16, below U+FFFD there (but above it as a 32-bit wchar_t).
    EXPECT_LT(cmp(std::wstring(L"\U0001F600"), std::wstring(L"\uFFFD")), 0);
    // Compared as texts, "10" would come before "9".
    EXPECT_LT(cmp(9.0, 10.0), 0);
    EXPECT_LT(cmp(10.0, nan), 0);
    EXPECT_GT(cmp(nan, 1e300), 0);
    // NaN has to equal itself here, although == on doubles says otherwise; a sort needs a
    // consistent order.
    EXPECT_EQ(cmp(nan, nan), 0);
    CExtGridCellVariant a, b;
    a.VariantAssign(std::wstring(L"x"));
    b.VariantAssign(2.0);
    EXPECT_LT(CExtGridCellVariant::Compare(a, b), 0);
    // Never assigned, so it holds no value at all, unlike a cell given an empty text.
    CExtGridCellVariant missing;
    EXPECT_LT(CExtGridCellVariant::Compare(missing, a), 0) << "a missing value sorts as the empty text";
}

// Makes IsChosen public so that the test can call it directly.
class FilterCell : public CExtGridCellHeaderFilter {
public:
    using CExtGridCellHeaderFilter::IsChosen;
};

TEST(HeaderFilterCell, StartsWithEveryValueChosenAndFiltersOnlyWhenActive)
{
    FilterCell cell;
    EXPECT_EQ(cell.m_nOptions, CExtGridCellHeaderFilter::kAllChosen);
    // True means the text is filtered out, so false here lets a text pass that was never listed.
    EXPECT_FALSE(cell.OnQueryTextValueFilteredStateVF(L"anything"));
    cell.m_nOptions = CExtGridCellHeaderFilter::kFilterActive;
    cell.m_arrChosen = {L"a", L"c"};
    EXPECT_TRUE(cell.IsChosen(L"c"));
    // With the filter active, the chosen "a" passes and the unlisted "b" is held back.
    EXPECT_FALSE(cell.OnQueryTextValueFilteredStateVF(L"a"));
    EXPECT_TRUE(cell.OnQueryTextValueFilteredStateVF(L"b"));
    // The unique_ptr owns the clone, which must carry the options and the chosen list to filter as
    // the original does.
    std::unique_ptr<CExtGridCellHeaderFilter> copy(cell.Clone());
    EXPECT_EQ(copy->m_nOptions, cell.m_nOptions);
    EXPECT_EQ(copy->m_arrChosen, cell.m_arrChosen);
    EXPECT_TRUE(copy->OnQueryTextValueFilteredStateVF(L"b"));
}

}  // namespace
}  // namespace KySheetTest

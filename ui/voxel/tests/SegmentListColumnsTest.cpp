// The segment list's cells and column orders: the display codes, the id and lock texts, the errors of records
// out of range, and the comparators of each column (names by UTF-16 code units).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "SegmentListColumns.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace segment_list_columns_test {

using KyUI::SegmentCellText;
using KyUI::SegmentComesBefore;
using Segment = KyUI::VoxelDialog::SegmentData;

Segment Make(unsigned short id, int display, int opacityType, int opacity, const wchar_t* name = L"n",
             bool lock = false)
{
    Segment s;
    s.id = id;
    s.display_type = static_cast<unsigned char>(display);
    s.opacity_type = static_cast<unsigned char>(opacityType);
    s.opacity = static_cast<unsigned char>(opacity);
    s.name = name;
    s.lock = lock;
    return s;
}

TEST(SegmentListColumns, CellTexts)
{
    struct Case {
        Segment record;
        int column;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {Make(7, 1, 1, 40), 0, L"00007"},
        {Make(65535, 1, 1, 40), 0, L"65535"},
        {Make(12345, 1, 1, 40), 0, L"12345"},
        {Make(1, 0, 0, 100), 1, L"V"},
        {Make(1, 0, 1, 5), 1, L"V(5)"},
        {Make(1, 1, 0, 100), 1, L"S"},
        {Make(1, 1, 1, 40), 1, L"S(40)"},
        {Make(1, 2, 0, 100), 1, L"X"},
        {Make(1, 2, 7, 100), 1, L"X"},  // hidden whatever the opacity type
        {Make(1, 1, 1, 40), 2, L""},
        {Make(1, 1, 1, 40, L"あいうえお"), 3, L"あいうえお"},
        {Make(1, 1, 1, 40, L"n", true), 4, L"Lock"},
        {Make(1, 1, 1, 40, L"n", false), 4, L"Unlock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.record.id) + " column " + std::to_string(c.column));
        EXPECT_EQ(SegmentCellText(c.record, c.column), c.text);
    }
}

TEST(SegmentListColumns, RecordsOutOfRangeAndUnknownColumnsAreErrors)
{
    struct Case {
        Segment record;
        int column;
        const char* message;
    };
    const std::vector<Case> cases = {
        {Make(1, 1, 1, 40), 5, "invalid type"},         {Make(1, 1, 1, 40), -1, "invalid type"},
        {Make(1, 3, 0, 40), 1, "invalid display type"}, {Make(1, 0, 2, 40), 1, "invalid opacity type"},
        {Make(1, 1, 9, 40), 1, "invalid opacity type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            SegmentCellText(c.record, c.column);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The other columns of such a record still read.
    EXPECT_EQ(SegmentCellText(Make(3, 3, 9, 40), 0), L"00003");
}

TEST(SegmentListColumns, ColumnOrders)
{
    struct Case {
        int column;
        Segment a;
        Segment b;
        bool aFirst;
        bool bFirst;
    };
    const std::vector<Case> cases = {
        {0, Make(3, 1, 1, 1), Make(12, 0, 0, 0), true, false},
        {0, Make(3, 1, 1, 1), Make(3, 0, 0, 0), false, false},
        // Display: type, then opacity type, then opacity.
        {1, Make(1, 0, 1, 90), Make(2, 1, 0, 10), true, false},
        {1, Make(1, 1, 0, 90), Make(2, 1, 1, 10), true, false},
        {1, Make(1, 1, 1, 90), Make(2, 1, 1, 100), true, false},
        {1, Make(1, 1, 1, 100), Make(2, 1, 1, 100), false, false},
        // The colour orders nothing.
        {2, Make(1, 1, 1, 1), Make(2, 2, 2, 2), false, false},
        // Names by code units: upper case before lower, a prefix first, a pair of surrogates before U+E000.
        {3, Make(1, 1, 1, 1, L"B"), Make(2, 1, 1, 1, L"a"), true, false},
        {3, Make(1, 1, 1, 1, L"ab"), Make(2, 1, 1, 1, L"abc"), true, false},
        {3, Make(1, 1, 1, 1, L"\U0001F600"), Make(2, 1, 1, 1, L"\uFF21"), true, false},
        {3, Make(1, 1, 1, 1, L"x"), Make(2, 1, 1, 1, L"x"), false, false},
        {4, Make(1, 1, 1, 1, L"n", false), Make(2, 1, 1, 1, L"n", true), true, false},
        {4, Make(1, 1, 1, 1, L"n", true), Make(2, 1, 1, 1, L"n", true), false, false},
        {7, Make(1, 1, 1, 1), Make(2, 1, 1, 1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " ids " + std::to_string(c.a.id) + ", " +
                     std::to_string(c.b.id));
        EXPECT_EQ(SegmentComesBefore(c.column, c.a, c.b), c.aFirst);
        EXPECT_EQ(SegmentComesBefore(c.column, c.b, c.a), c.bFirst);
    }
}

}  // namespace segment_list_columns_test

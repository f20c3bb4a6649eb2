// Marks of the program's messages filled in one pass.
#include <gtest/gtest.h>

#include "merovant/MessageMarks.h"

TEST(MessageMarks, EachMarkTakesItsValueAndValuesStayAsTheyAre)
{
    struct Case {
        const char* what;
        std::wstring text;
        std::vector<std::wstring> values;
        std::wstring filled;
    };
    const Case cases[] = {
        {"in order", L"%1 faces of %2", {L"2", L"Disc"}, L"2 faces of Disc"},
        {"out of order", L"%2 の %1 面", {L"2", L"Disc"}, L"Disc の 2 面"},
        {"a value holding a mark", L"%2 の %1 面: %3", {L"2", L"A%1", L"%2"}, L"A%1 の 2 面: %2"},
        {"a mark without its value, a lone % and one at the end", L"%1 %4 100% %", {L"x"}, L"x %4 100% %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FillMessageMarks(c.text, c.values), c.filled);
    }
}

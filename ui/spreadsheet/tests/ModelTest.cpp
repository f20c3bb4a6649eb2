// Loading CSV files into the model: field splitting, typing, header lines, line ends, failures, and the visible
// column.
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "SpreadSheetTestSupport.h"
#include "kyfoundation/Strings.h"
#include "kywin32/CodePage.h"

namespace KySheetTest {
namespace {

using namespace KyUI;

// An expected value: text, or a number (NaN for nan).
struct V {
    // Both constructors are left implicit so that an expected row can be written as a plain list,
    // such as {12.0, L"-"}. The argument's type alone decides whether the cell must hold text or a
    // number.
    V(const wchar_t* t) : text(t) {}
    V(double n) : isNumber(true), number(n) {}
    std::wstring text;
    bool isNumber = false;
    double number = 0;
};

// Compares one row cell by cell, in type as well as content. The count is asserted first because
// the loop runs over the expected cells: a longer row would otherwise pass with its extra values
// unread. A failed ASSERT leaves this helper only, so the calling test goes on with its next row.
void ExpectRow(const SpreadSheetModel& model, unsigned int row, const std::vector<V>& expected, const std::string& what)
{
    ASSERT_EQ(model.ValueCount(row), expected.size()) << what << " row " << row;
    for (unsigned int c = 0; c < expected.size(); c++) {
        const SpreadSheetValue& value = model.GetValue(row, c);
        if (expected[c].isNumber) {
            // The variant holds text at index 0 and a double at index 1. The index is asserted
            // before boost::get, which throws when asked for the other type.
            ASSERT_EQ(value.which(), 1) << what << " row " << row << " column " << c;
            const double got = boost::get<double>(value);
            // NaN compares unequal even to itself, so EXPECT_EQ could not accept an expected NaN.
            if (std::isnan(expected[c].number))
                EXPECT_TRUE(std::isnan(got)) << what;
            else
                EXPECT_EQ(got, expected[c].number) << what << " row " << row << " column " << c;
        } else {
            ASSERT_EQ(value.which(), 0) << what << " row " << row << " column " << c;
            EXPECT_EQ(boost::get<std::wstring>(value), expected[c].text) << what << " row " << row << " column " << c;
        }
    }
}

struct ParseCase {
    const char* name;
    std::string bytes;
    // Zero-based index of the line that holds the column names. With 2, the text
    // "x\ny\nA,B\n1,2\n" takes its headers from "A,B"; the lines before it are dropped and the
    // rows start after it.
    size_t headerLine;
    std::vector<std::wstring> headers;
    std::vector<std::vector<V>> rows;
};

class ModelTest : public ::testing::Test {
protected:
    KyTest::TempDir tmp;
};

TEST_F(ModelTest, TheCasesOfTheFieldRules)
{
    // Leading spaces are dropped and trailing ones kept: " b " is read as "b ". An empty field
    // counts between or before commas but not after the last one, so "a,,b" has three values and
    // "a,b," two. A field that starts with a number becomes that number, whatever follows: "12abc"
    // gives 12 and "2024-01-05" gives 2024. A line without fields still makes a row, with no
    // values.
    const std::vector<ParseCase> cases = {
        {"spaces before fields", "h\na, b ,c\n", 0, {L"h"}, {{L"a", L"b ", L"c"}}},
        {"two commas", "h\na,,b\n", 0, {L"h"}, {{L"a", L"", L"b"}}},
        {"trailing comma", "h\na,b,\n", 0, {L"h"}, {{L"a", L"b"}}},
        {"leading comma", "h\n,a\n", 0, {L"h"}, {{L"", L"a"}}},
        {"line of spaces", "h\n   \n", 0, {L"h"}, std::vector<std::vector<V>>(1)},
        {"quotes mean nothing", "h\n\"x,y\"\n", 0, {L"h"}, {{L"\"x", L"y\""}}},
        {"numbers", "h\n12abc,-,+, 7,1e3,2024-01-05,.\n", 0, {L"h"}, {{12.0, L"-", L"+", 7.0, 1000.0, 2024.0, L"."}}},
        {"nan", "h\nnan,abc\n", 0, {L"h"}, {{std::nan(""), L"abc"}}},
        {"header only", "a,b\n", 0, {L"a", L"b"}, {}},
        {"header line 2", "x\ny\nA,B\n1,2\n3,4\n", 2, {L"A", L"B"}, {{1.0, 2.0}, {3.0, 4.0}}},
        {"CR LF", "A,B\r\n1,x\r\n2,y\r\n", 0, {L"A", L"B"}, {{1.0, L"x"}, {2.0, L"y"}}},
        {"LF", "A,B\n1,x\n2,y\n", 0, {L"A", L"B"}, {{1.0, L"x"}, {2.0, L"y"}}},
        {"no final line feed", "A,B\n1,x\n2,y", 0, {L"A", L"B"}, {{1.0, L"x"}, {2.0, L"y"}}},
        {"empty line in the middle", "A\r\n1\r\n\r\n2\r\n", 0, {L"A"}, {{1.0}, {}, {2.0}}},
        {"short and long rows", "A,B,C\n1\n1,2,3,4,5\n", 0, {L"A", L"B", L"C"}, {{1.0}, {1.0, 2.0, 3.0, 4.0, 5.0}}},
        {"Japanese",
         "\xE5\x90\x8D\xE5\x89\x8D,B\n\xE6\x97\xA5\xE6\x9C\xAC,1\n",
         0,
         {L"\u540D\u524D", L"B"},
         {{L"\u65E5\u672C", 1.0}}},
    };
    int n = 0;
    for (const ParseCase& c : cases) {
        // The counter gives each case a file of its own in the shared folder.
        RecordingModel model(WriteCsv(tmp, "case" + std::to_string(n++) + ".csv", c.bytes), c.headerLine);
        EXPECT_EQ(model.HeaderNames(), c.headers) << c.name;
        // Asserted, not just expected, because the loop below indexes the model's rows by the
        // expected count.
        ASSERT_EQ(model.RowCount(), c.rows.size()) << c.name;
        // The column count follows the header and not the longest row: the case with five values
        // under "A,B,C" still has three columns.
        EXPECT_EQ(model.ColumnCount(), c.headers.size()) << c.name;
        for (unsigned int r = 0; r < c.rows.size(); r++) ExpectRow(model, r, c.rows[r], c.name);
    }
}

TEST_F(ModelTest, FailuresNameThePath)
{
    const std::wstring missing = (tmp / "missing.csv").wstring();
    try {
        RecordingModel model(missing);
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot read csv file\n" + (tmp / "missing.csv").string());
    }
    const std::wstring two = WriteCsv(tmp, "two.csv", "a\nb\n");
    try {
        RecordingModel model(two, 2);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "invalid csv file\n" + (tmp / "two.csv").string());
    }
    const std::wstring empty = WriteCsv(tmp, "empty.csv", "");
    EXPECT_THROW(RecordingModel model(empty), std::runtime_error);
}

TEST_F(ModelTest, AJapaneseFileNameOpensInTheShiftJisCodePageToo)
{
    // 部品表.csv, named in UTF-8 on disk.
    const std::filesystem::path file = tmp / std::filesystem::path(u8"\u90E8\u54C1\u8868.csv");
    {
        // The block closes the stream, so the bytes are on disk before a model opens the file.
        std::ofstream out(file, std::ios::binary);
        out << "A,B\n1,x\n";
    }
    std::wstring name;
    ASSERT_TRUE(Ky::ConvertUTF82Unicode(file.string(), name));
    // Code page 65001 is UTF-8 and 932 is Shift-JIS. The catch stands inside the loop so that a
    // failed load under the first neither skips the second nor the reset after the loop.
    for (const UINT codePage : {65001u, 932u}) {
        KySetAnsiCodePage(codePage);
        try {
            RecordingModel model(name);
            EXPECT_EQ(model.RowCount(), 1u) << codePage;
        } catch (const std::exception& e) {
            ADD_FAILURE() << codePage << ": " << e.what();
        }
    }
    // Without this call the last code page tried, 932, would stay set for the tests that run later
    // in the process.
    KySetAnsiCodePage(0);
}

TEST_F(ModelTest, NumbersAreReadInTheCLocale)
{
    // A null locale only queries the current one. The result is copied into a string because the
    // next setlocale call may overwrite the buffer it points to.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // A locale with a decimal comma, when installed; the model reads a point either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The file is parsed while the other locale is active. A parser that followed a decimal comma
    // would stop at the point and give 2 in place of 2.5.
    RecordingModel model(WriteCsv(tmp, "point.csv", "A\n2.5\n"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    ExpectRow(model, 0, {2.5}, "C locale");
}

TEST_F(ModelTest, TheVisibleColumnEndsEveryRowWithPlus)
{
    // The file has three columns; the fourth header and the "+" at the end of each row are
    // supplied by the model.
    RecordingVisibleModel model(WriteCsv(tmp, "three.csv", "A,B,C\n1,2,3\nx,y,z\n"));
    EXPECT_EQ(model.HeaderNames(), (std::vector<std::wstring>{L"A", L"B", L"C", L"Visible"}));
    ExpectRow(model, 0, {1.0, 2.0, 3.0, L"+"}, "visible");
    ExpectRow(model, 1, {L"x", L"y", L"z", L"+"}, "visible");
    RecordingVisibleModel copy(model);
    EXPECT_EQ(copy.RowCount(), 2u);
    RecordingVisibleModel moved(std::move(copy));
    EXPECT_EQ(moved.HeaderNames().size(), 4u);
}

TEST_F(ModelTest, ManyRowsParseInParallelInFileOrder)
{
    std::string bytes = "N,T\n";
    // Row i holds the number i and the text "t" followed by i, so a row that lands in the wrong
    // place shows in both of its columns.
    for (int i = 0; i < 20000; i++) bytes += std::to_string(i) + ",t" + std::to_string(i) + "\n";
    RecordingModel model(WriteCsv(tmp, "many.csv", bytes));
    ASSERT_EQ(model.RowCount(), 20000u);
    // Steps of 997 sample 21 rows, from 0 to 19940, spread over the whole file. V copies the text,
    // whose temporary string lives until the call ends.
    for (unsigned int i = 0; i < 20000; i += 997)
        ExpectRow(model, i, {static_cast<double>(i), (L"t" + std::to_wstring(i)).c_str()}, "many");
}

}  // namespace
}  // namespace KySheetTest

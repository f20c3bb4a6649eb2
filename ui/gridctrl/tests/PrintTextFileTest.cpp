// Printing to a PDF read back with pdftotext (skipped without poppler-utils), and delimited text files written
// and read by Save and Load.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "GridIITestSupport.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace KyGridTest {
namespace {

using namespace KyUI;

// Exit code 0 is the only sign taken as "installed"; on anything else the two tests that read page
// text skip themselves instead of failing.
bool HavePdfToText()
{
    return KyTest::RunProcess({"pdftotext", "-v"}).exitCode == 0;
}

// The text of each page (pdftotext ends every page with a form feed).
std::vector<std::string> PdfPages(const std::filesystem::path& pdf)
{
    // The final "-" makes pdftotext write to standard output, which is read back as result.output,
    // and -layout keeps the cells of one grid row together on a line.
    const KyTest::ProcessResult result = KyTest::RunProcess({"pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> pages;
    std::string page;
    for (char c : result.output) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    // Text after the last form feed counts as a page only if it holds more than white space. A
    // stray line end there would otherwise raise the page count and break the "Page k of n" check.
    // A blank page closed by its own form feed is still kept, so indexes match the PDF's pages.
    if (page.find_first_not_of(" \r\n\t") != std::string::npos) pages.push_back(page);
    return pages;
}

// The words of a text matching a pattern.
std::vector<std::string> Words(const std::string& text, const std::regex& pattern)
{
    // Words are split at white space and must match the pattern as a whole: with \d+,1 the word
    // "12,1" is taken, while "12,10" and "12,11" are not.
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        if (std::regex_match(word, pattern)) words.push_back(word);
    return words;
}

std::string FileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps \r\n as two bytes on every platform, which the comparisons with Save's
    // output depend on. A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class PrintTest : public LiveGridTest {
protected:
    void PrintTo(const std::filesystem::path& pdf)
    {
        // The answer has to be queued before Print, which opens the dialog and returns only after
        // it has closed. The ASSERT inside the lambda leaves just the lambda, not the test.
        KyQueueDialogAnswer([pdf](CDialog& d) {
            auto* dialog = dynamic_cast<CPrintDialog*>(&d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->KyChoose(pdf.wstring().c_str()));
        });
        grid->Print(nullptr);
        // Zero pending answers shows that Print really asked for a dialog and used the queued
        // answer up.
        EXPECT_EQ(KyPendingDialogAnswers(), 0);
    }
    KyTest::TempDir tmp;
};

TEST_F(PrintTest, EveryRowPrintsOnceAndEveryPageHasTitlesAndPageOfPages)
{
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    MakeGrid(200, 12, 600, 400);
    const auto pdf = tmp / "grid.pdf";
    PrintTo(pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Without overwrite_existing, copy_file throws when an earlier run has left a copy in the
    // screenshot folder.
    std::filesystem::copy_file(pdf, KY_SCREENSHOT_DIR "/grid_print_200x12.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GT(pages.size(), 2u);
    const int n = static_cast<int>(pages.size());
    std::map<std::string, int> seen;
    for (int k = 0; k < n; k++) {
        EXPECT_NE(pages[k].find("Grid parent"), std::string::npos) << "page " << k + 1;
        const std::string footer = "Page " + std::to_string(k + 1) + " of " + std::to_string(n);
        EXPECT_NE(pages[k].find(footer), std::string::npos) << "page " << k + 1 << " of " << n << ":\n" << pages[k];
        // Column 1 stands for its whole row: its text is "row,1", so each data row adds one
        // matching word, counted over the whole document. A row repeated at a page break would
        // reach 2, and a lost one stays at 0.
        for (const std::string& word : Words(pages[k], std::regex(R"(\d+,1)"))) seen[word]++;
    }
    for (int r = 1; r < 200; r++) {
        const std::string cell = std::to_string(r) + ",1";
        EXPECT_EQ(seen[cell], 1) << cell;
    }
    // Looking up seen[cell] above adds a missing key with count 0, so the size can't reveal a lost
    // row. It does reveal an extra word, such as one from a row outside 1 to 199.
    EXPECT_EQ(seen.size(), 199u);
}

TEST_F(PrintTest, WysiwygBandsRepeatTheFixedColumnsAndHeadingsOnEveryPageOfARowBand)
{
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    MakeGrid(80, 20, 600, 400);
    grid->SetItemText(0, 0, L"Corner");
    for (int c = 1; c < 20; c++) {
        grid->SetItemText(0, c, (L"Head" + std::to_wstring(c)).c_str());
        // 19 columns of 120 plus the 70 of column 0 make 2350 pixels, meant to be wider than one
        // page so that the columns split into bands.
        grid->SetColumnWidth(c, 120);
    }
    for (int r = 1; r < 80; r++) grid->SetItemText(r, 0, (L"Row" + std::to_wstring(r)).c_str());
    grid->SetColumnWidth(0, 70);
    grid->EnableWysiwygPrinting(TRUE);
    const auto pdf = tmp / "wide.pdf";
    PrintTo(pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::filesystem::copy_file(pdf, KY_SCREENSHOT_DIR "/grid_print_wysiwyg.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GT(pages.size(), 2u);

    // Sets ignore order and repeats, so two pages compare equal when they show the same headings.
    std::vector<std::set<std::string>> rowsOf, headsOf;
    for (const std::string& page : pages) {
        const auto rows = Words(page, std::regex(R"(Row\d+)"));
        const auto heads = Words(page, std::regex(R"(Head\d+)"));
        rowsOf.emplace_back(rows.begin(), rows.end());
        headsOf.emplace_back(heads.begin(), heads.end());
    }
    // The column bands of a row band are consecutive pages with the same row headings.
    int multiplier = 1;
    while (multiplier < static_cast<int>(pages.size()) && rowsOf[multiplier] == rowsOf[0]) multiplier++;
    // The multiplier is the number of leading pages that share page 0's rows, that is, the column
    // bands per row band. With 6 pages whose first 3 show the same rows it is 3.
    ASSERT_GT(multiplier, 1) << "the grid is wider than the page";
    // The index arithmetic below needs whole row bands, so a remainder stops the test here.
    ASSERT_EQ(pages.size() % multiplier, 0u);
    std::set<std::string> allRows, allHeads;
    for (std::size_t p = 0; p < pages.size(); p++) {
        EXPECT_NE(pages[p].find("Corner"), std::string::npos) << "page " << p + 1;
        EXPECT_FALSE(rowsOf[p].empty()) << "page " << p + 1;
        EXPECT_FALSE(headsOf[p].empty()) << "page " << p + 1;
        // p - p % multiplier is the first page of the same row band, and p % multiplier is the
        // page of the same column band in the first row band. With a multiplier of 3, page index 4
        // is compared with 3 for rows and with 1 for headings.
        EXPECT_EQ(rowsOf[p], rowsOf[p - p % multiplier]) << "page " << p + 1;
        EXPECT_EQ(headsOf[p], headsOf[p % multiplier]) << "page " << p + 1;
        allRows.insert(rowsOf[p].begin(), rowsOf[p].end());
        allHeads.insert(headsOf[p].begin(), headsOf[p].end());
    }
    // Row 0 and column 0 hold the headings themselves, leaving 79 of 80 rows and 19 of 20 columns
    // to be found.
    EXPECT_EQ(allRows.size(), 79u);
    EXPECT_EQ(allHeads.size(), 19u);
}

TEST_F(PrintTest, GivenDialogKeepsItsDcAndMarginsReadBack)
{
    MakeGrid(10, 4);
    // Only the left margin gets a real value. The header margin, passed as -1, must read back
    // positive, so -1 is not stored as a size.
    grid->SetPrintMarginInfo(-1, -1, 8, -1, -1, -1, -1);
    int header, footer, left, right, top, bottom, gap;
    grid->GetPrintMarginInfo(header, footer, left, right, top, bottom, gap);
    EXPECT_EQ(left, 8);
    EXPECT_GT(header, 0);
    CPrintDialog dialog(FALSE);
    const auto pdf = tmp / "given.pdf";
    ASSERT_TRUE(dialog.KyChoose(pdf.wstring().c_str()));
    // The DC belongs to the caller: Print must leave it usable, and the test deletes it
    // afterwards.
    const HDC hdc = dialog.GetPrinterDC();
    ASSERT_NE(hdc, nullptr);
    EXPECT_GT(::GetDeviceCaps(hdc, HORZRES), 2000);
    EXPECT_EQ(::GetDeviceCaps(hdc, LOGPIXELSX), 300);
    grid->Print(&dialog);
    EXPECT_NE(::GetDeviceCaps(hdc, HORZRES), 0) << "the caller's DC lives on";
    ::DeleteDC(hdc);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(FileBytes(pdf).rfind("%PDF", 0), 0u);
}

TEST_F(PrintTest, CancelledDialogPrintsNothing)
{
    MakeGrid(10, 4);
    KyQueueDialogAnswer([](CDialog& d) { d.EndDialog(IDCANCEL); });
    grid->Print(nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

class TextFileTest : public LiveGridTest {
protected:
    KyTest::TempDir tmp;
};

TEST_F(TextFileTest, SaveWritesEveryCellSeparatedWithCrLfLineEnds)
{
    MakeGrid(3, 2);
    const wchar_t* texts[3][2] = {{L"H0", L"H1"}, {L"a", L"b"}, {L"c", L""}};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 2; c++) grid->SetItemText(r, c, texts[r][c]);
    const auto file = tmp / "grid.csv";
    ASSERT_TRUE(grid->Save(file.wstring().c_str()));
    // The empty last cell still gets its separator ("c,"), so each line has as many fields as the
    // grid has columns.
    EXPECT_EQ(FileBytes(file), "H0,H1\r\na,b\r\nc,\r\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "grid.csv.saving"));
    // Saving to the same path replaces the earlier content instead of adding to it.
    ASSERT_TRUE(grid->Save(file.wstring().c_str(), L'\t'));
    EXPECT_EQ(FileBytes(file), "H0\tH1\r\na\tb\r\nc\t\r\n");
}

// Save writes cell text without quotes, so a comma inside a cell reads back as a separator. The
// first line becomes "H0,H,1" and gives three columns, and the line "a,b" then leaves its third
// cell empty.
TEST_F(TextFileTest, RoundTripAndTheCommaCaseSplitsIntoCells)
{
    MakeGrid(3, 2);
    grid->SetItemText(0, 0, L"H0");
    grid->SetItemText(0, 1, L"H,1");
    grid->SetItemText(1, 0, L"a");
    grid->SetItemText(1, 1, L"b");
    grid->SetItemText(2, 0, L"x,y");
    grid->SetItemText(2, 1, L"z");
    const auto file = tmp / "comma.csv";
    ASSERT_TRUE(grid->Save(file.wstring().c_str()));
    ASSERT_TRUE(grid->Load(file.wstring().c_str()));
    // The heading with a comma became two columns; the data line "x,y,z" fills all three.
    ASSERT_EQ(grid->GetColumnCount(), 3);
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(0, 0), L"H0");
    EXPECT_EQ(Text(0, 1), L"H");
    EXPECT_EQ(Text(0, 2), L"1");
    EXPECT_EQ(Text(1, 0), L"a");
    EXPECT_EQ(Text(1, 1), L"b");
    EXPECT_EQ(Text(1, 2), L"");
    EXPECT_EQ(Text(2, 0), L"x");
    EXPECT_EQ(Text(2, 1), L"y");
    EXPECT_EQ(Text(2, 2), L"z");
}

// The first line fixes the column count: "A,B" gives 2, so 3 and 4 are lost, and the short line
// "5" leaves its second cell empty. The line end after the last line adds no row.
TEST_F(TextFileTest, ValuesPastTheHeadingsAreDropped)
{
    MakeGrid(2, 2);
    const auto file = tmp / "extra.csv";
    WriteBytes(file, "A,B\r\n1,2,3,4\r\n5\r\n");
    ASSERT_TRUE(grid->Load(file.wstring().c_str()));
    ASSERT_EQ(grid->GetColumnCount(), 2);
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(1, 1), L"2");
    EXPECT_EQ(Text(2, 0), L"5");
    EXPECT_EQ(Text(2, 1), L"");
}

TEST_F(TextFileTest, AFiveThousandCharacterLineIsOneRow)
{
    MakeGrid(2, 2);
    const std::string longText(5000, 'x');
    const auto file = tmp / "long.csv";
    WriteBytes(file, "A,B\r\n" + longText + ",y\r\nlast,z\r\n");
    ASSERT_TRUE(grid->Load(file.wstring().c_str()));
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(1, 0), std::wstring(5000, L'x'));
    EXPECT_EQ(Text(1, 1), L"y");
    EXPECT_EQ(Text(2, 0), L"last");
    // And back out again whole.
    const auto again = tmp / "again.csv";
    ASSERT_TRUE(grid->Save(again.wstring().c_str()));
    // The bytes can match exactly because the input already has the form Save writes: commas, CR
    // LF after every line and no missing fields.
    EXPECT_EQ(FileBytes(again), FileBytes(file));
}

// The file exists and is well formed, so the refusal comes from virtual mode, which has to be set
// before Load is called.
TEST_F(TextFileTest, VirtualModeDoesNotLoad)
{
    MakeGrid(2, 2);
    const auto file = tmp / "v.csv";
    WriteBytes(file, "A,B\r\n");
    grid->SetVirtualMode(TRUE);
    EXPECT_FALSE(grid->Load(file.wstring().c_str()));
}

}  // namespace
}  // namespace KyGridTest

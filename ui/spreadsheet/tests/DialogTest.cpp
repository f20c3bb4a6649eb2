// The spreadsheet dialog on a CSV fixture with real Qt input: what it shows, header sorts that keep the
// selection, the value filter popup, keys, double clicks and clicks on the empty area.
#include <QApplication>

#include <algorithm>

#include "SpreadSheetTestSupport.h"

namespace KySheetTest {
namespace {

using namespace KyUI;
using KyUITest::Key;
using KyUITest::Pump;

// CR LF line ends, a short row, quotes, 12abc, 1e3 and nan; the first row holds a fifth value.
const std::string kFixture =
    "Name,Value,Mixed,Note\r\n"
    "alpha,10,abc,\"q,z\"\r\n"
    "beta,9,12abc\r\n"
    "gamma,abc,1e3,n\r\n"
    "delta,10,nan,m\r\n";

detail::CustomGridCellHeaderFilter* Header(SpreadSheetGrid& grid, int col)
{
    return dynamic_cast<detail::CustomGridCellHeaderFilter*>(grid.GridCellGet(col, 0, 0, -1));
}

using Texts = std::vector<std::wstring>;
using Rows = std::vector<int>;

TEST_F(DialogTest, TheFixtureShowsOneRowPerModelRowWithShortRowsEmptyAndExtraValuesHidden)
{
    auto model = Show(kFixture);
    ASSERT_EQ(Grid().RowCountGet(), 4);
    ASSERT_EQ(Grid().ColumnCountGet(), 4);
    EXPECT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Grid().GetFixedRowCount(), 1);
    EXPECT_EQ(Column(0), (Texts{L"alpha", L"beta", L"gamma", L"delta"}));
    EXPECT_EQ(Column(1), (Texts{L"10", L"9", L"abc", L"10"}));
    EXPECT_EQ(Column(2), (Texts{L"abc", L"12", L"1000", L"nan"}));
    EXPECT_EQ(Column(3), (Texts{L"\"q", L"", L"n", L"m"}));
    for (int c = 0; c < 4; c++) {
        ASSERT_NE(Header(Grid(), c), nullptr);
        EXPECT_EQ(std::wstring(Header(Grid(), c)->GetText()), model->HeaderNames()[static_cast<std::size_t>(c)]);
    }
    EXPECT_TRUE(Header(Grid(), 0)->m_bDefaultFilter);
    EXPECT_FALSE(Header(Grid(), 1)->m_bDefaultFilter);
    EXPECT_FALSE(Header(Grid(), 2)->m_bDefaultFilter);
    EXPECT_TRUE(Header(Grid(), 3)->m_bDefaultFilter);
    EXPECT_FALSE(Grid().IsEditable());
    EXPECT_TRUE(Grid().GetListMode());
    // Best fit: every column is as wide as its widest text (the header's with its drop button).
    CClientDC dc(&Grid());
    for (int c = 0; c < 4; c++) {
        LONG widest = 0;
        for (int r = 0; r < Grid().GetRowCount(); r++)
            widest = std::max(widest, Grid().GetCell(r, c)->GetCellExtent(&dc).cx);
        EXPECT_EQ(Grid().GetColumnWidth(c), widest) << c;
        EXPECT_GE(Grid().GetColumnWidth(c), Header(Grid(), c)->GetCellExtent(&dc).cx) << c;
    }
    for (int r = 0; r < 4; r++) EXPECT_EQ(Grid().GetOriginalRowIndex(r), boost::optional<int>(r));
}

TEST_F(DialogTest, AHeaderSortKeepsTheSelectedModelRowsAndDoesNotReportIt)
{
    auto model = Show(kFixture);
    ASSERT_TRUE(Grid().SetSelectionRange({1, 3}, 4, true));
    ASSERT_EQ(model->selections, (std::vector<Rows>{{1, 3}}));
    model->selections.clear();
    Click(HeaderTextPoint(1));
    EXPECT_EQ(Grid().GetSortColumn(), 1);
    EXPECT_TRUE(Grid().GetSortAscending());
    // Texts before numbers, numbers by value.
    EXPECT_EQ(Column(1), (Texts{L"abc", L"9", L"10", L"10"}));
    EXPECT_EQ(Grid().GetOriginalRowIndex(0), boost::optional<int>(2));
    EXPECT_EQ(Grid().GetCurrentRowIndex(2), boost::optional<int>(0));
    Rows expected{*Grid().GetCurrentRowIndex(1), *Grid().GetCurrentRowIndex(3)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Grid().SelectedRows(), expected);
    EXPECT_TRUE(model->selections.empty());

    Click(HeaderTextPoint(1));
    EXPECT_FALSE(Grid().GetSortAscending());
    EXPECT_EQ(Column(1), (Texts{L"10", L"10", L"9", L"abc"}));
    EXPECT_EQ(Grid().SelectedRows().size(), 2u);
    EXPECT_TRUE(model->selections.empty());

    // NaN sorts after every number.
    Click(HeaderTextPoint(2));
    EXPECT_EQ(Column(2), (Texts{L"abc", L"12", L"1000", L"nan"}));

    // With nothing selected a sort selects nothing.
    Grid().SelectionUnset(false, true);
    model->selections.clear();
    Click(HeaderTextPoint(0));
    EXPECT_EQ(Column(0), (Texts{L"alpha", L"beta", L"delta", L"gamma"}));
    EXPECT_TRUE(Grid().SelectedRows().empty());
    EXPECT_TRUE(model->selections.empty());
}

TEST_F(DialogTest, SortsCompareTextsByUtf16UnitsBeforeNumbersWithNanLastAndKeepTies)
{
    // U+FFFD, U+1F600 (a surrogate pair in UTF-16, so below U+FFFD), a short row, numbers and nan.
    Show(
        "K,V\r\n"
        "a,\xEF\xBF\xBD\r\n"
        "b,\xF0\x9F\x98\x80\r\n"
        "c\r\n"
        "d,nan\r\n"
        "e,2\r\n"
        "f,x\r\n"
        "g,2\r\n");
    Grid().SortByColumn(1, true);
    EXPECT_EQ(Column(0), (Texts{L"c", L"f", L"b", L"a", L"e", L"g", L"d"}));
    Grid().SortByColumn(1, false);
    EXPECT_EQ(Column(0), (Texts{L"d", L"e", L"g", L"a", L"b", L"f", L"c"}));
    for (int r = 0; r < Grid().RowCountGet(); r++)
        EXPECT_EQ(Grid().GetCurrentRowIndex(*Grid().GetOriginalRowIndex(r)), boost::optional<int>(r));
}

TEST_F(DialogTest, TheTypedListTicksAndShowAllDecideWhichRowsPass)
{
    Show(kFixture);
    CRect rc;
    ASSERT_TRUE(Grid().GetCellRect(0, 1, rc));
    const CPoint button = CExtGridCellHeaderFilter::DropButtonRect(rc).CenterPoint();
    Click(QPoint(button.x, button.y));
    ASSERT_NE(Grid().GetFilterPopup(), nullptr) << "the drop button opens the popup";
    EXPECT_EQ(Grid().GetSortColumn(), -1) << "and does not sort";
    EXPECT_EQ(PopupTexts(), (Texts{L"(Show All)", L"abc", L"9", L"10"}));
    EXPECT_EQ(PopupChecks(), (Rows{1, 1, 1, 1}));

    Toggle(2);  // 9 off
    EXPECT_EQ(PopupChecks(), (Rows{0, 1, 0, 1}));
    EXPECT_EQ(Column(0), (Texts{L"alpha", L"gamma", L"delta"}));
    Toggle(2);  // 9 on again: every value, so "(Show All)" too
    EXPECT_EQ(PopupChecks(), (Rows{1, 1, 1, 1}));
    EXPECT_EQ(Grid().RowCountGet(), 4);
    Toggle(0);  // "(Show All)" off: nothing chosen
    EXPECT_EQ(PopupChecks(), (Rows{0, 0, 0, 0}));
    EXPECT_EQ(Grid().RowCountGet(), 0);
    Toggle(0);
    EXPECT_EQ(PopupChecks(), (Rows{1, 1, 1, 1}));
    EXPECT_EQ(Grid().RowCountGet(), 4);

    // A toggle clears the selection and the focus.
    Grid().SetSelectionRange({0}, 4, true);
    Grid().SetFocusCell(1, 0);
    Toggle(3);  // 10 off
    EXPECT_EQ(Column(0), (Texts{L"beta", L"gamma"}));
    EXPECT_TRUE(Grid().SelectedRows().empty());
    EXPECT_FALSE(Grid().IsValid(Grid().GetFocusCell()));
    Toggle(3);

    // Only 9: the row showing 9 passes, the ones showing 10 do not.
    Toggle(0);
    Toggle(2);
    EXPECT_EQ(PopupChecks(), (Rows{0, 0, 1, 0}));
    EXPECT_EQ(Column(0), (Texts{L"beta"}));
    EXPECT_EQ(Column(1), (Texts{L"9"}));
    KyUITest::Key(Grid().GetFilterPopup()->KyWidget(), Qt::Key_Escape);
    Pump();
}

TEST_F(DialogTest, ATextColumnListsItsDistinctTextsInStringOrderAndFiltersThem)
{
    Show(kFixture);
    Grid().SortByColumn(1, true);
    Grid().OpenFilterPopup(3);
    ASSERT_NE(Grid().GetFilterPopup(), nullptr);
    // The short row has no value here and is not listed.
    EXPECT_EQ(PopupTexts(), (Texts{L"(Show All)", L"\"q", L"m", L"n"}));
    Toggle(2);  // m off
    EXPECT_EQ(PopupChecks(), (Rows{0, 1, 0, 1}));
    // Rebuilt in the sort order: gamma (abc) before alpha (10); beta has no value to choose.
    EXPECT_EQ(Column(0), (Texts{L"gamma", L"alpha"}));
    Grid().CloseFilterPopup();
    EXPECT_EQ(Grid().GetFilterPopup(), nullptr);
}

TEST_F(DialogTest, CtrlAAndTheKeypadMinusSwitchTheVisibleColumnOfTheSelectedRows)
{
    auto model = std::make_shared<RecordingVisibleModel>(WriteCsv(tmp, "visible.csv", kFixture));
    ShowModel(model);
    ASSERT_EQ(Grid().ColumnCountGet(), 5);
    // "+" ends every model row, so rows of another length show it elsewhere (the first row's fifth value sits under
    // "Visible", the short row's "+" under "Note"): the header count rules what is shown.
    EXPECT_EQ(Column(4), (Texts{L"z\"", L"", L"+", L"+"}));
    EXPECT_EQ(Column(3), (Texts{L"\"q", L"+", L"n", L"m"}));

    Key(GridWidget(), Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    Pump();
    EXPECT_EQ(Grid().SelectedRows(), (Rows{0, 1, 2, 3}));
    EXPECT_EQ(model->selections, (std::vector<Rows>{{0, 1, 2, 3}})) << "one report";

    Key(GridWidget(), Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-"));
    Pump();
    EXPECT_EQ(Column(4), (Texts{L"-", L"-", L"-", L"-"}));
    ASSERT_EQ(model->filterings.size(), 1u);
    EXPECT_EQ(model->filterings[0], std::make_pair(Rows{0, 1, 2, 3}, false));
    for (unsigned int r = 0; r < model->RowCount(); r++)
        EXPECT_EQ(boost::get<std::wstring>(model->GetValue(r, static_cast<unsigned int>(model->ValueCount(r) - 1))),
                  L"-");

    // A click selects one row (reported once); the main keyboard's plus (=/+ key) switches it back.
    Click(CellCenter(3, 1));
    EXPECT_EQ(Grid().SelectedRows(), (Rows{2}));
    EXPECT_EQ(model->selections.size(), 2u);
    EXPECT_EQ(model->selections.back(), (Rows{2}));
    Key(GridWidget(), Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="));
    Pump();
    EXPECT_EQ(Column(4), (Texts{L"-", L"-", L"+", L"-"}));
    ASSERT_EQ(model->filterings.size(), 2u);
    EXPECT_EQ(model->filterings[1], std::make_pair(Rows{2}, true));
    // The main keyboard's minus too; plain A is no Ctrl+A.
    Key(GridWidget(), Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    Pump();
    EXPECT_EQ(Column(4)[2], L"-");
    EXPECT_EQ(model->filterings.size(), 3u);
    Key(GridWidget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Pump();
    EXPECT_EQ(Grid().SelectedRows(), (Rows{2}));
    // Ctrl+Shift+A selects everything as well.
    Key(GridWidget(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x01"));
    Pump();
    EXPECT_EQ(Grid().SelectedRows(), (Rows{0, 1, 2, 3}));

    // With nothing selected the hook still hears of the key, with no rows.
    Grid().SelectionUnset(false, true);
    Key(GridWidget(), Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    Pump();
    ASSERT_EQ(model->filterings.size(), 4u);
    EXPECT_EQ(model->filterings[3], std::make_pair(Rows{}, true));
}

TEST_F(DialogTest, DoubleClicksOnDataReachTheModelAndOnTheHeaderDoNot)
{
    auto model = Show(kFixture);
    DoubleClick(CellCenter(3, 2));
    EXPECT_EQ(model->doubleClicks, (std::vector<std::pair<int, int>>{{2, 2}}));
    DoubleClick(HeaderTextPoint(2));
    EXPECT_EQ(model->doubleClicks.size(), 1u);
}

TEST_F(DialogTest, AClickBelowTheRowsDeselectsAndAClickOnACellSelectsItsRowOnce)
{
    auto model = Show(kFixture);
    Grid().SetSelectionRange({0, 1}, 4, true);
    model->selections.clear();
    CRect last, client;
    Grid().GetCellRect(4, 0, last);
    Grid().GetClientRect(client);
    ASSERT_LT(last.bottom + 20, client.bottom);
    Click(QPoint(10, (last.bottom + client.bottom) / 2));
    EXPECT_TRUE(Grid().SelectedRows().empty());
    EXPECT_EQ(model->selections, (std::vector<Rows>{{}}));
    Click(CellCenter(2, 0));
    EXPECT_EQ(Grid().SelectedRows(), (Rows{1}));
    EXPECT_EQ(model->selections, (std::vector<Rows>{{}, {1}}));
    // Shift+click extends over whole rows; one report.
    Click(CellCenter(4, 1), Qt::ShiftModifier);
    EXPECT_EQ(Grid().SelectedRows(), (Rows{1, 2, 3}));
    EXPECT_EQ(model->selections.size(), 3u);
    // Keys move the selection, each change reported once.
    Key(GridWidget(), Qt::Key_Up);
    Pump();
    EXPECT_EQ(model->selections.size(), 4u);
    EXPECT_EQ(model->selections.back(), Grid().SelectedRows());
}

TEST_F(DialogTest, TheGridFillsTheDialogAndResetEmptiesIt)
{
    Show(kFixture);
    dialog->MoveWindow(0, 0, 500, 300);
    Pump();
    CRect inner, grid;
    dialog->GetClientRect(inner);
    Grid().GetWindowRect(grid);
    dialog->ScreenToClient(grid);
    EXPECT_EQ(grid, inner);
    dialog->Reset();
    EXPECT_EQ(Grid().GetModel(), nullptr);
    EXPECT_EQ(Grid().GetOriginalRowIndex(0), boost::none);
    EXPECT_EQ(Grid().RowCountGet(), 0);
    EXPECT_TRUE(Grid().SetSelectionRange({}, 4, true));
    EXPECT_TRUE(Grid().SelectedRows().empty());
}

TEST_F(DialogTest, TheDialogIsTemplate174AndADynamicDialog)
{
    EXPECT_EQ(static_cast<int>(SpreadSheetDialog::IDD), 174);
    EXPECT_TRUE(dialog->IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_EQ(dialog->GetStyle() & WS_CHILD, static_cast<DWORD>(WS_CHILD));
}

}  // namespace
}  // namespace KySheetTest

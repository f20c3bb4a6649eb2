// The segment list beside the voxel dialog, both child dialogs of a pane of an MDI frame with three views (two
// sharing a drawer): the columns and their stored widths, the cells and their colours, sorting by real header
// clicks, the keys of the list through the message pump, the border edits, the preset's share; then adding,
// editing, deleting and merging through the editing dialogs, and the listeners.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SegmentDialogRegistry.h"
#include "VoxelDialogFrame.h"
#include "VoxelSegmentMultiDialog.h"
#include "VoxelSegmentSingleDialog.h"
#include "kyfoundation/RegistryUtil.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyui/SegmentDataDialog.h"
#include "kyui/VoxelDialog.h"
#include "kywin32/DebugOutput.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace segment_data_dialog_test {

using KyUI::SegmentDataDialog;
using KyUI::VoxelDialog;
using Segment = VoxelDialog::SegmentData;

// Control ids count only within their own dialog, so the two Delete buttons can share 2045 and
// kName serves both editing dialogs. An id has a meaning only together with the dialog it is
// looked up in.
enum : UINT {
    kList = 2026,
    kWidth = 3208,
    kAlpha = 3209,
    kBorderColor = 3609,
    kSingleId = 2041,
    kSingleDelete = 2045,
    kName = 2028,
    kApplyName = 2037,
    kMultiDelete = 2045,
    kMerge = 2110
};

// The sink gets no context argument, so the text sits in a function-local static that sink and
// tests share. It outlives a test, which is why SetUp clears it.
std::wstring& DebugText()
{
    static std::wstring text;
    return text;
}

// Messages are joined without a separator. Tests therefore clear the text just before the step of
// interest and then search it for a fragment.
void RecordDebug(std::wstring_view text)
{
    DebugText() += text;
}

// The defaults give a record whose Display cell reads "S(100)" and whose Lock cell reads "Unlock".
// The codes are narrowed to unsigned char, so pass values from 0 to 255.
Segment Record(unsigned short id, const wchar_t* name = L"s", COLORREF color = RGB(200, 100, 50), int display = 1,
               int opacityType = 1, int opacity = 100, bool lock = false)
{
    Segment s;
    s.id = id;
    s.name = name;
    s.color = color;
    s.display_type = static_cast<unsigned char>(display);
    s.opacity_type = static_cast<unsigned char>(opacityType);
    s.opacity = static_cast<unsigned char>(opacity);
    s.lock = lock;
    return s;
}

// What the listeners heard, one line per call.
struct Recorder : SegmentDataDialog::EventListener {
    // The name starts each logged line, which tells listeners apart in a shared log. The log
    // pointer has to be set before the first call arrives, as Listen() does; the two hooks may
    // stay empty.
    std::string name;
    std::vector<std::string>* log;
    std::function<void(SegmentDataDialog*)> onBefore;
    std::function<void()> onDelete;
    // Puts a space before each id, so {2, 4} gives "A delete 2 4" and an empty list gives just "A
    // delete", with no trailing space.
    static std::string Ids(const std::vector<unsigned short>& ids)
    {
        std::string text;
        for (unsigned short id : ids) text += " " + std::to_string(id);
        return text;
    }
    void OnBeforeEditSegment(SegmentDataDialog* dialog) override
    {
        // The line is logged before the hook runs, so a hook that changes the listener list cannot
        // alter the order in which the calls were recorded.
        log->push_back(name + " before");
        if (onBefore) onBefore(dialog);
    }
    void OnDeleteSegment(const std::vector<unsigned short>& ids) override
    {
        log->push_back(name + " delete" + Ids(ids));
        if (onDelete) onDelete();
    }
    void OnMergeSegment(const std::vector<unsigned short>& ids) override { log->push_back(name + " merge" + Ids(ids)); }
};

// The frame and its views are built once for the suite, while the dialogs are made by Make() in
// each test that needs them and dropped in TearDown. Until Make() runs, voxel and segments are
// null. Since the views outlive a test, refresh counts are compared with a count read just before
// the action, never with a fixed number.
class SegmentDataDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { frame = new KyVoxelDialogTest::VoxelDialogFrame; }
    static void TearDownTestSuite()
    {
        delete frame;
        frame = nullptr;
    }

    void SetUp() override
    {
        // The refresh counts rest on this arrangement: views 1 and 3 share a drawer, view 2 has
        // its own. A refresh that went through the views instead of the drawers would raise the
        // shared count by two, and the checks for exactly one more would fail.
        ASSERT_EQ(frame->view3->GetModelDrawer(), frame->view1->GetModelDrawer());
        ASSERT_NE(frame->view2->GetModelDrawer(), frame->view1->GetModelDrawer());
        view1 = frame->view1;
        view2 = frame->view2;
        m_previousSink = kywin32::SetDebugSink(&RecordDebug);
        DebugText().clear();
        // Titles and the default name are compared as English text, so the language is set before
        // a dialog is made.
        SetThreadUILanguage(kywin32::kLangEnglish);
        // Stored column widths and the last set id would otherwise carry over from an earlier test
        // and change the first-start widths or the entry preselected in the editing dialog.
        for (const wchar_t* section : {L"SegmentDataDialog", L"VoxelSegmentSingleDialog", L"VoxelSegmentMultiDialog"})
            Ky::RegistryUtil::Clear(section);
    }
    void TearDown() override
    {
        // The dialogs go first, while the language and the debug sink they were used with are
        // still in place.
        Unmake();
        SetThreadUILanguage(0);
        kywin32::SetDebugSink(m_previousSink);
    }

    // Both dialogs in the pane, the segment list below the voxel dialog.
    void Make()
    {
        // The frame keeps hold of both dialogs; the two pointers taken here are only borrowed and
        // are valid until Unmake().
        frame->MakeDialogs();
        voxel = frame->dialog.get();
        segments = frame->segments;
    }
    // Tests also call this in their middle, to make the dialogs anew under another language or
    // other stored widths. The pointers are nulled so that nothing reaches a dropped dialog
    // through them.
    void Unmake()
    {
        frame->DropDialogs();
        voxel = nullptr;
        segments = nullptr;
    }
    std::vector<std::wstring>& Boxes() const { return frame->boxes; }
    // Goes through SetParameter, as a preset does, so it replaces the records and also sets the
    // border: a call without further arguments puts width 2, alpha 128 and RGB(1, 2, 3) back.
    // Needs Make() first.
    void Load(const std::vector<Segment>& records, int width = 2, int alpha = 128, COLORREF color = RGB(1, 2, 3))
    {
        VoxelDialog::PresetData preset;
        preset.segments = records;
        preset.nWidthB = width;
        preset.nAlphaB = alpha;
        preset.colorB = color;
        segments->SetParameter(preset);
    }

    // The dialog hands out its list as const; the cast lets the tests select rows, move the focus
    // and press keys on it.
    CListCtrl& List() const { return const_cast<CListCtrl&>(segments->GetListCtrl()); }
    CWnd& Item(UINT id) const { return *segments->GetDlgItem(static_cast<int>(id)); }
    // Reads the records, not the cells. The two can differ: after a swap with a shorter vector the
    // list still has three rows while this returns one id.
    std::vector<unsigned short> Ids() const
    {
        std::vector<Segment> records;
        segments->GetSegmentItems(records);
        std::vector<unsigned short> ids;
        for (const Segment& s : records) ids.push_back(s.id);
        return ids;
    }
    // Asks the list for the text of every row, so it shows what the user would read, including
    // rows that have no record behind them.
    std::vector<std::wstring> Column(int column) const
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < List().GetItemCount(); ++row)
            texts.emplace_back(List().GetItemText(row, column).GetString());
        return texts;
    }
    void Select(const std::vector<int>& rows) const
    {
        // Item index -1 addresses all rows at once and clears the old selection; without it the
        // new rows would be added to it. An empty argument thus means "select nothing".
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows) List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Maps the selected rows to ids through the records, in row order. A row beyond the last
    // record gives 0, an id no test uses for a record, so such a row shows up in a comparison.
    std::vector<unsigned short> SelectedIds() const
    {
        std::vector<unsigned short> ids;
        const std::vector<unsigned short> all = Ids();
        POSITION pos = List().GetFirstSelectedItemPosition();
        while (pos) {
            const int row = List().GetNextSelectedItem(pos);
            ids.push_back(row < static_cast<int>(all.size()) ? all[static_cast<size_t>(row)] : 0);
        }
        return ids;
    }
    // Covers all five columns, the hidden Lock column included, which then reports 0.
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int c = 0; c < 5; ++c) widths.push_back(List().GetColumnWidth(c));
        return widths;
    }
    // A key pressed on a window as the user does: the Qt event reaches the message pump.
    static void Press(CWnd& window, Qt::Key key, const QString& text = QString())
    {
        // The focus moves first, as it would for a user, so an edit that held it sees the loss
        // before the key arrives. sendEvent returns only after the event was handled, so the
        // caller can check the result at once.
        window.SetFocus();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.KyWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.KyWidget(), &up);
    }
    // A left click on a column's header section.
    void ClickHeader(int column) const
    {
        auto* header = static_cast<QHeaderView*>(const_cast<CListCtrl&>(List()).GetHeaderCtrl()->KyWidget());
        // Aims at the middle of the section, away from its edges, where a press would start
        // resizing the column. A section that starts at 100 and is 60 wide is clicked at 130.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        // A scroll area takes its mouse input on the viewport, so the events go there and not to
        // the header widget itself.
        QWidget* target = header->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The release event carries no pressed buttons, because by then the left button is
            // already up; only its button argument still names it.
            QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    }
    // Gives 1 for an ascending arrow, -1 for a descending one and 0 for a column without an arrow.
    int SortState(int column) const
    {
        return static_cast<CMFCHeaderCtrl*>(const_cast<CListCtrl&>(List()).GetHeaderCtrl())->GetColumnState(column);
    }
    // The colour painted in a cell, with no row selected.
    COLORREF CellColor(int row, int column) const
    {
        CRect cell;
        List().GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        // Samples the widget as it paints itself. The clamp matters for a column that runs past
        // the right edge: with a cell ending at 300 and an image 250 wide the sample is taken at x
        // = 246. The row has to be in view, and unselected, or the highlight is read instead.
        const QImage image = List().KyWidget()->grab().toImage();
        // Near the right end of the cell's part in view, clear of the text and of the grid line.
        const QColor c =
            image.pixelColor(std::min(static_cast<int>(cell.right), image.width()) - 4, cell.CenterPoint().y);
        return RGB(c.red(), c.green(), c.blue());
    }
    // Serves as a refresh counter. It belongs to the drawer's status, so two views on one drawer
    // report the same number.
    static std::uint64_t SegmentTables(Ky::KyvView* v)
    {
        return v->GetModelDrawer()->GetStatus()->GetSegmentColorTableCount();
    }
    // The table is indexed by segment id, not by row, so sorting the list does not move its
    // entries.
    static const Ky::KyvModelDrawer::ColorTable& SegmentTable(Ky::KyvView* v)
    {
        return v->GetModelDrawer()->GetSegmentColorTable();
    }

    // Queues the answer for the next editing dialog of the given class.
    template <class Dialog>
    static void Answer(const std::function<void(Dialog&)>& answer, bool* ran = nullptr)
    {
        // The answer is captured by value, because it runs later, when the dialog opens, after
        // this function has returned. So queue it before the call that opens the dialog, and keep
        // the flag behind ran alive until then. A dialog of another class ends the answer at the
        // ASSERT and leaves the flag false.
        KyQueueDialogAnswer([answer, ran](CDialog& shown) {
            auto* d = dynamic_cast<Dialog*>(&shown);
            ASSERT_NE(d, nullptr);
            if (ran) *ran = true;
            answer(*d);
        });
    }
    static void ClickButton(CWnd& dialog, UINT id)
    {
        // Sends the notification a real button sends its parent: id in the low word, BN_CLICKED in
        // the high word, the button's handle as LPARAM. The control has to exist in this dialog,
        // as its handle is read without a check.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(static_cast<int>(id))->m_hWnd));
    }
    std::shared_ptr<Recorder> Listen(const std::string& name)
    {
        auto recorder = std::make_shared<Recorder>();
        recorder->name = name;
        recorder->log = &log;
        // The dialog keeps its own share of the recorder, so tests that ignore the returned
        // pointer still hear from it. Keep the pointer only to set hooks or to remove the
        // listener.
        segments->AddListener(recorder);
        return recorder;
    }

    static KyVoxelDialogTest::VoxelDialogFrame* frame;
    Ky::KyvView* view1 = nullptr;
    Ky::KyvView* view2 = nullptr;
    KyUI::VoxelDialog* voxel = nullptr;
    SegmentDataDialog* segments = nullptr;
    // One log for all recorders of a test, so the order of calls across listeners can be compared
    // too, not just the calls each one got.
    std::vector<std::string> log;
    kywin32::DebugSink m_previousSink = nullptr;
};

KyVoxelDialogTest::VoxelDialogFrame* SegmentDataDialogTest::frame = nullptr;

TEST_F(SegmentDataDialogTest, ColumnWidthsAtTheFirstStartAndStored)
{
    // First start: every column fits its sample, the Lock column is hidden.
    Make();
    // Nothing is stored yet, so these are the widths the dialog works out by itself. The test
    // compares them with text widths in the list's own font, not with pixel numbers, as those
    // depend on the font.
    const std::vector<int> first = Widths();
    const int digits = List().GetStringWidth(L"88888");
    const int name = List().GetStringWidth(L"あいうえお");
    EXPECT_GT(first[0], digits);
    EXPECT_GT(first[1], List().GetStringWidth(L"Display▲"));
    EXPECT_GT(first[2], List().GetStringWidth(L"Color▲"));
    EXPECT_GT(first[3], name);
    EXPECT_EQ(first[4], 0);
    EXPECT_EQ(Column(0), std::vector<std::wstring>{});
    segments->VisualizeLockColumn(true);
    EXPECT_EQ(List().GetColumnWidth(4), 80);
    // Closing saves all five widths.
    segments->DestroyWindow();
    std::list<int> saved;
    ASSERT_TRUE(Ky::RegistryUtil::Load(L"SegmentDataDialog", L"ColumnWidth", saved));
    // The Lock column is saved at 80 because it was shown when the window closed, although it
    // started at 0.
    EXPECT_EQ(std::vector<int>(saved.begin(), saved.end()),
              (std::vector<int>{first[0], first[1], first[2], first[3], 80}));

    struct Case {
        std::list<int> stored;
        std::vector<int> widths;
    };
    // With only {40, 70} stored, the columns Color and Name fall back to 70 and Lock stays hidden
    // at 0. A short list is thus filled up, not rejected.
    const std::vector<Case> cases = {
        {{40, 70}, {40, 70, 70, 70, 0}},
        {{40, 70, 30, 90, 120}, {40, 70, 30, 90, 0}},  // the Lock column's stored width is never applied
    };
    for (const Case& c : cases) {
        // The old dialog has to go before the widths are stored: closing it saves its own widths
        // and would overwrite the test's list.
        Unmake();
        Ky::RegistryUtil::Save(L"SegmentDataDialog", L"ColumnWidth", c.stored);
        Make();
        EXPECT_EQ(Widths(), c.widths);
    }
}

TEST_F(SegmentDataDialogTest, HeadersCellsAndColorsOfAPreset)
{
    Make();
    Load({Record(7, L"seven", RGB(255, 0, 0), 1, 1, 40), Record(3, L"three", RGB(0, 0, 255), 0, 0, 100, true),
          Record(9, L"nine", RGB(0, 160, 0), 2, 0, 100)});
    std::vector<std::wstring> headers;
    for (int c = 0; c < 5; ++c) {
        wchar_t buffer[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = buffer;
        column.cchTextMax = 64;
        ASSERT_TRUE(List().GetColumn(c, &column));
        headers.emplace_back(buffer);
    }
    EXPECT_EQ(headers, (std::vector<std::wstring>{L"ID", L"Display", L"Color", L"Name", L"Lock"}));
    // Ids are padded to five digits, so 7 reads "00007".
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"00007", L"00003", L"00009"}));
    // The letter stands for the display type: 0 gives V, 1 gives S, 2 gives X. The opacity follows
    // in brackets when the opacity type is 1, so (1, 1, 40) reads "S(40)" while (0, 0, 100) reads
    // just "V".
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"S(40)", L"V", L"X"}));
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"seven", L"three", L"nine"}));
    EXPECT_EQ(Column(4), (std::vector<std::wstring>{L"Unlock", L"Lock", L"Unlock"}));
    // The Color cells take the records' colours; the others stay white.
    Select({});
    KyInteractionTest::Pump(30);
    EXPECT_EQ(CellColor(0, 2), RGB(255, 0, 0));
    EXPECT_EQ(CellColor(1, 2), RGB(0, 0, 255));
    EXPECT_EQ(CellColor(2, 2), RGB(0, 160, 0));
    EXPECT_EQ(CellColor(1, 3), RGB(255, 255, 255));
    // The border and the records are the preset's share; the views got the segment table.
    VoxelDialog::PresetData back;
    segments->GetParameter(back);
    EXPECT_EQ(back.nWidthB, 2);
    EXPECT_EQ(back.nAlphaB, 128);
    EXPECT_EQ(back.colorB, RGB(1, 2, 3));
    ASSERT_EQ(back.segments.size(), 3u);
    EXPECT_EQ(back.segments[1], Record(3, L"three", RGB(0, 0, 255), 0, 0, 100, true));
    for (Ky::KyvView* v : {view1, view2}) {
        // The expected entries are encoded from records without a name, since the name has no part
        // in the encoded colour. Both drawers are checked, as each holds a table of its own.
        EXPECT_EQ(SegmentTable(v)[7], Record(7, L"", RGB(255, 0, 0), 1, 1, 40).EncodeColor());
        EXPECT_EQ(SegmentTable(v)[9], Record(9, L"", RGB(0, 160, 0), 2, 0, 100).EncodeColor());
    }
    // The lock flags are indexed by segment id: entry 3 belongs to the record in row 1.
    EXPECT_TRUE(segments->GetSegmentLockAry()[3]);
    EXPECT_FALSE(segments->GetSegmentLockAry()[7]);
    // Showing the Lock column clears the flags until the records are stored again.
    segments->VisualizeLockColumn(true);
    EXPECT_EQ(List().GetColumnWidth(4), 80);
    // The flags are a separate array beside the records: entry 3 is off here while the cell of the
    // same record still reads "Lock". The L key below stores the lock again and so switches the
    // flag back on.
    EXPECT_FALSE(segments->GetSegmentLockAry()[3]);
    EXPECT_EQ(Column(4), (std::vector<std::wstring>{L"Unlock", L"Lock", L"Unlock"}));
    Select({1});
    Press(List(), Qt::Key_L, "l");
    EXPECT_TRUE(segments->GetSegmentLockAry()[3]);
    segments->VisualizeLockColumn(false);
    EXPECT_EQ(List().GetColumnWidth(4), 0);
    // Japanese titles.
    Unmake();
    // Titles are set while the dialog is made, so the language has to change between dropping the
    // old dialogs and making the new ones.
    SetThreadUILanguage(kywin32::kLangJapanese);
    Make();
    wchar_t buffer[64] = {};
    LVCOLUMN column{};
    column.mask = LVCF_TEXT;
    column.pszText = buffer;
    column.cchTextMax = 64;
    for (const auto& [c, title] : std::vector<std::pair<int, std::wstring>>{{1, L"表示"}, {2, L"色"}, {3, L"名前"}}) {
        ASSERT_TRUE(List().GetColumn(c, &column));
        EXPECT_EQ(std::wstring(buffer), title);
    }
}

TEST_F(SegmentDataDialogTest, SortingByHeaderClicks)
{
    Make();
    Load({Record(5, L"a", RGB(1, 1, 1), 1, 1, 100), Record(2, L"B", RGB(2, 2, 2), 1, 1, 100),
          Record(9, L"ab", RGB(3, 3, 3), 0, 0, 100), Record(4, L"abc", RGB(4, 4, 4), 1, 1, 100),
          Record(1, L"B", RGB(5, 5, 5), 2, 0, 100)});
    // The selection has to follow the segments, not the row numbers. After the first click ids 4
    // and 5 sit in rows 2 and 3, and these two must be the selected ones.
    Select({0, 3});  // ids 5 and 4
    struct Step {
        int column;
        std::vector<unsigned short> ids;
        int state;  // of the clicked column: 1 ascending, -1 descending
    };
    // The steps build on each other; a row order is the starting point of the next click. For Name
    // the rows come in as 9, 5, 4, 2, 1. "B" lies before "a" in code units, so 2 and 1 lead in
    // that order, then "a" (5), "ab" (9) and "abc" (4). Ignoring case would give 5, 9, 4, 2, 1
    // instead.
    const std::vector<Step> steps = {
        {0, {1, 2, 4, 5, 9}, 1},
        {0, {9, 5, 4, 2, 1}, -1},
        // "Name" after "ID" sorts ascending by code units; equal names keep their order.
        {3, {2, 1, 5, 9, 4}, 1},
        // "Color" takes the arrow and toggles it but leaves the rows.
        {2, {2, 1, 5, 9, 4}, 1},
        {2, {2, 1, 5, 9, 4}, -1},
        // Display: equal codes (1, 1, 100 for 2, 5, 4) keep their previous order in both directions.
        {1, {9, 2, 5, 4, 1}, 1},
        {1, {1, 2, 5, 4, 9}, -1},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        ClickHeader(steps[i].column);
        EXPECT_EQ(Ids(), steps[i].ids);
        EXPECT_EQ(SortState(steps[i].column), steps[i].state);
        std::vector<unsigned short> selected = SelectedIds();
        // SelectedIds() follows the row order, which changes with the sorting, so the ids are put
        // in order before the comparison.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<unsigned short>{4, 5}));
    }
    // The colours follow the ids.
    Select({});
    KyInteractionTest::Pump(30);
    // The last step leaves id 1 in the first row and id 9 in the last, so these are the colours
    // their records were loaded with.
    EXPECT_EQ(CellColor(0, 2), RGB(5, 5, 5));
    EXPECT_EQ(CellColor(4, 2), RGB(3, 3, 3));
}

TEST_F(SegmentDataDialogTest, KeysOfTheListThroughThePump)
{
    Make();
    Load({Record(1), Record(2), Record(3), Record(4)});
    struct Case {
        Qt::Key key;
        const char* text;
        std::vector<int> rows;
        std::vector<std::wstring> display;
        std::vector<std::wstring> lock;
    };
    // The cases run on the same records, so the expected columns are the state built up so far.
    // Row 1 goes from "X" to "V(100)": hiding a segment keeps its opacity, and showing it brings
    // the number back.
    const std::vector<Case> cases = {
        {Qt::Key_X, "x", {0, 1, 3}, {L"X", L"X", L"S(100)", L"X"}, {L"Unlock", L"Unlock", L"Unlock", L"Unlock"}},
        {Qt::Key_V, "v", {1}, {L"X", L"V(100)", L"S(100)", L"X"}, {L"Unlock", L"Unlock", L"Unlock", L"Unlock"}},
        {Qt::Key_S, "s", {0, 1}, {L"S(100)", L"S(100)", L"S(100)", L"X"}, {L"Unlock", L"Unlock", L"Unlock", L"Unlock"}},
        {Qt::Key_L, "l", {2, 3}, {L"S(100)", L"S(100)", L"S(100)", L"X"}, {L"Unlock", L"Unlock", L"Lock", L"Lock"}},
        {Qt::Key_U, "u", {3}, {L"S(100)", L"S(100)", L"S(100)", L"X"}, {L"Unlock", L"Unlock", L"Lock", L"Unlock"}},
        // Nothing selected: no change, but the views are still refreshed once.
        {Qt::Key_X, "x", {}, {L"S(100)", L"S(100)", L"S(100)", L"X"}, {L"Unlock", L"Unlock", L"Lock", L"Unlock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Select(c.rows);
        // The counts are read after the selection is set, so only the key press is measured. One
        // press means one refresh per drawer, whether it changes three rows or none.
        const auto before1 = SegmentTables(view1), before2 = SegmentTables(view2);
        Press(List(), c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(Column(1), c.display);
        EXPECT_EQ(Column(4), c.lock);
        EXPECT_EQ(SegmentTables(view1), before1 + 1);
        EXPECT_EQ(SegmentTables(view2), before2 + 1);
    }
    EXPECT_TRUE(segments->GetSegmentLockAry()[3]);
    EXPECT_FALSE(segments->GetSegmentLockAry()[4]);
    // Row 3 was hidden by the first case, and the later ones only locked and unlocked it, so its
    // table entry is still that of a hidden segment.
    EXPECT_EQ(SegmentTable(view1)[4].Alpha(), 40);  // hidden

    // Arrows and paging keys do nothing: the selection stays and the list does not scroll.
    Select({1});
    // Gives the list a focused row, so that an arrow key would have a place to start from; without
    // one an unchanged selection would prove little.
    List().SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home}) {
        Press(List(), key);
        EXPECT_EQ(SelectedIds(), std::vector<unsigned short>{2}) << key;
        EXPECT_EQ(List().GetTopIndex(), 0);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(SegmentDataDialogTest, TheBorderEditsCommitOnEnterAndFocusLossAndRefuseWidthEleven)
{
    Make();
    Load({Record(1)}, 2, 128, RGB(9, 8, 7));
    struct Case {
        UINT edit;
        const wchar_t* text;
        bool byEnter;
        int width;
        int alpha;
        bool refused;
    };
    // Width and alpha are the stored values after the case and carry over to the next. The limits
    // are met from both sides: width 10 is taken and 11 refused, and alpha 256 is refused. Both
    // ways of leaving an edit, Enter and loss of focus, appear with an accepted and a refused
    // value.
    const std::vector<Case> cases = {
        {kWidth, L"5", true, 5, 128, false},  {kAlpha, L"40", false, 5, 40, false},  {kWidth, L"11", true, 5, 40, true},
        {kAlpha, L"256", false, 5, 40, true}, {kWidth, L"10", false, 10, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.edit) + L" " + c.text);
        // The user clicks into the edit, types, and presses Enter or clicks into the list.
        Item(c.edit).SetFocus();
        // Cleared only after the focus has moved, so a box raised by the edit that just lost it
        // would not count for this case.
        Boxes().clear();
        Item(c.edit).SetWindowText(c.text);
        const double widthBefore = view1->GetModelDrawer()->GetVoxelSegmentBorderWidth();
        if (c.byEnter)
            Press(Item(c.edit), Qt::Key_Return);
        else
            List().SetFocus();
        unsigned long color = 0;
        int alpha = 0, width = 0;
        segments->GetSegmentBorderInfo(color, alpha, width);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(alpha, c.alpha);
        EXPECT_EQ(Boxes().size(), c.refused ? 1u : 0u);
        CString shown;
        Item(c.edit).GetWindowText(shown);
        // The edit is brought back in line with the stored value: after "11" is refused it reads
        // "5" again. For an accepted value the text simply stays.
        EXPECT_EQ(std::wstring(shown.GetString()), std::to_wstring(c.edit == kWidth ? c.width : c.alpha));
        if (c.refused) {
            EXPECT_EQ(view1->GetModelDrawer()->GetVoxelSegmentBorderWidth(), widthBefore);
        } else {
            for (Ky::KyvView* v : {view1, view2}) {
                // An accepted value reaches both drawers at once. The colour check also shows that
                // a new alpha leaves the RGB part from Load() alone, here 9, 8, 7.
                EXPECT_EQ(v->GetModelDrawer()->GetVoxelSegmentBorderWidth(), c.width);
                EXPECT_EQ(v->GetModelDrawer()->GetVoxelSegmentBorderColor(), ON_Color(9, 8, 7, c.alpha));
            }
        }
    }
    // Enter reached no default button: both dialogs are still there and shown.
    EXPECT_TRUE(segments->IsWindowVisible());
    EXPECT_TRUE(voxel->IsWindowVisible());
}

TEST_F(SegmentDataDialogTest, TheBorderColorButton)
{
    Make();
    Load({Record(1)}, 3, 200, RGB(0, 0, 255));
    // Queued before the click, because the colour dialog opens inside click(), which returns only
    // once it is closed.
    KyQueueDialogAnswer([](CDialog& shown) {
        auto* colour = dynamic_cast<CColorDialog*>(&shown);
        ASSERT_NE(colour, nullptr);
        colour->KyChoose(RGB(10, 200, 30));
    });
    static_cast<QAbstractButton*>(Item(kBorderColor).KyWidget())->click();
    unsigned long color = 0;
    int alpha = 0, width = 0;
    segments->GetSegmentBorderInfo(color, alpha, width);
    // Only the RGB part comes from the chosen colour; the alpha of 200 set by Load() stays and is
    // passed on with it to the drawers.
    EXPECT_EQ(color, RGB(10, 200, 30));
    for (Ky::KyvView* v : {view1, view2})
        EXPECT_EQ(v->GetModelDrawer()->GetVoxelSegmentBorderColor(), ON_Color(10, 200, 30, 200));
}

TEST_F(SegmentDataDialogTest, SwapWithAShorterVectorAndBadRecords)
{
    Make();
    Load({Record(1, L"one"), Record(2, L"two"), Record(3, L"three")});
    std::vector<Segment> shorter{Record(8, L"eight", RGB(7, 7, 7))};
    // Despite the name, the caller does not get the three old records back: the vector is empty
    // afterwards.
    segments->SwapSegmentItems(std::move(shorter));
    EXPECT_TRUE(shorter.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    // The swap exchanges the records but not the row count, so rows 1 and 2 now have no record.
    // They have to show empty cells, and a key pressed on them must change nothing.
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"eight", L"", L""}));
    Select({0, 1, 2});
    Press(List(), Qt::Key_X, "x");
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"X", L"", L""}));
    EXPECT_EQ(Ids(), std::vector<unsigned short>{8});
    Select({});
    KyInteractionTest::Pump(30);
    EXPECT_EQ(CellColor(1, 2), RGB(255, 255, 255));

    // A record whose codes are out of range shows an empty cell, and the debugger hears why.
    auto [record, handle] = segments->GetModifiableSegmentData(8);
    ASSERT_NE(record, nullptr);
    // A write through the record pointer is not checked, which is how a code outside 0 to 2 gets
    // into the list here.
    record->display_type = 7;
    DebugText().clear();
    // The text of a cell is made when it is asked for, so reading the column is what produces the
    // debug message, and the log has to be cleared just before.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_NE(DebugText().find(L"invalid display type"), std::wstring::npos) << DebugText();
    // Releasing the handle refreshes the views, which fails on the code: the error is reported, not thrown out of
    // the release.
    DebugText().clear();
    handle.reset();
    EXPECT_NE(DebugText().find(L"invalid segment display type"), std::wstring::npos) << DebugText();
    // Puts a valid code back, so that later refreshes succeed. The handle is a temporary that
    // lives to the end of the statement: the code is written first, and the release then refreshes
    // with it.
    segments->GetModifiableSegmentData(8).first->display_type = 1;
}

TEST_F(SegmentDataDialogTest, NewIdsAndNoFreeId)
{
    Make();
    struct Case {
        std::vector<unsigned short> existing;
        unsigned short expected;
    };
    // The new id is the smallest free one from 1 up, not one past the highest: {1, 2, 4} gives 3
    // and {65535} gives 1.
    for (const Case& c : std::vector<Case>{{{}, 1}, {{1, 2, 4}, 3}, {{2, 3}, 1}, {{65535}, 1}}) {
        std::vector<Segment> records;
        for (unsigned short id : c.existing) records.push_back(Record(id));
        Load(records);
        // OK in the previous round may have left a remembered id, which could be preselected in
        // place of the new one.
        Ky::RegistryUtil::Clear(L"VoxelSegmentSingleDialog");
        bool ran = false;
        Answer<KyUI::VoxelSegmentSingleDialog>(
            [&](KyUI::VoxelSegmentSingleDialog& d) {
                CString text;
                static_cast<CComboBox*>(d.GetDlgItem(kSingleId))
                    ->GetLBText(static_cast<CComboBox*>(d.GetDlgItem(kSingleId))->GetCurSel(), text);
                wchar_t expected[16];
                swprintf(expected, 16, L"%05d(new)", c.expected);
                EXPECT_EQ(std::wstring(text.GetString()), expected);
                ClickButton(d, IDOK);
            },
            &ran);
        unsigned short id = 0;
        // The id is written by the call when createNew is true, so the 0 passed in is no request
        // for a segment 0.
        EXPECT_TRUE(segments->AddSegmentItemFromOutside(id, true, nullptr));
        EXPECT_TRUE(ran);
        EXPECT_EQ(id, c.expected);
        EXPECT_EQ(Ids().back(), c.expected);
        EXPECT_EQ(List().GetItemCount(), static_cast<int>(c.existing.size()) + 1);
    }
    std::vector<Segment> all;
    all.reserve(65535);
    // The counter is wider than an id on purpose: an unsigned short would wrap from 65535 to 0 and
    // the loop would never end.
    for (unsigned int id = 1; id <= 65535; ++id) {
        Segment s;
        s.id = static_cast<unsigned short>(id);
        all.push_back(s);
    }
    Load(all);
    unsigned short id = 0;
    try {
        // No answer is queued, as the call has to throw before it opens a dialog. The try block is
        // used in place of EXPECT_THROW so that the message can be compared as well.
        segments->AddSegmentItemFromOutside(id, true, nullptr);
        ADD_FAILURE() << "a new segment";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot create new segment");
    }
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    EXPECT_EQ(List().GetItemCount(), 65535);
}

TEST_F(SegmentDataDialogTest, AddingForTheHost)
{
    Make();
    Load({Record(5, L"five"), Record(9, L"nine")});
    Listen("A");
    // withDeleted says whether the caller passes a flag for Delete, and this decides who deletes.
    // With the flag the record stays and the host is told; without it the dialog removes the
    // record itself and the listeners hear it.
    struct Case {
        const char* what;
        bool createNew;
        unsigned short id;
        bool withDeleted;
        std::function<void(KyUI::VoxelSegmentSingleDialog&)> answer;
        bool result;
        unsigned short returnedId;
        bool deleted;
        std::vector<unsigned short> ids;
        std::vector<std::wstring> names;
        std::vector<std::string> heard;
    };
    auto pickFive = [](KyUI::VoxelSegmentSingleDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(kSingleId));
        combo->SetCurSel(1);
        // SetCurSel changes the selection without a notification, so CBN_SELCHANGE is sent by
        // hand; otherwise the dialog would not learn that another segment was picked. With 5 and 9
        // loaded the new id is 1, which puts segment 5 at index 1.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kSingleId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
        d.GetDlgItem(kName)->SetWindowText(L"picked");
    };
    // The cases share their records. The second still finds the name "picked" from the first, and
    // the fourth adds 7 to the list from which the third deleted 5. After Cancel not even "before"
    // is heard.
    const std::vector<Case> cases = {
        {"a new id picking segment 5",
         true,
         0,
         true,
         [&](KyUI::VoxelSegmentSingleDialog& d) {
             pickFive(d);
             ClickButton(d, IDOK);
         },
         true,
         5,
         false,
         {5, 9},
         {L"picked", L"nine"},
         {"A before"}},
        {"a new id picking segment 5, then Delete",
         true,
         0,
         true,
         [&](KyUI::VoxelSegmentSingleDialog& d) {
             pickFive(d);
             ClickButton(d, kSingleDelete);
         },
         false,
         0,
         true,
         {5, 9},
         {L"picked", L"nine"},
         {"A before"}},
        {"Delete of a picked segment without the flag deletes it",
         true,
         0,
         false,
         [&](KyUI::VoxelSegmentSingleDialog& d) {
             pickFive(d);
             ClickButton(d, kSingleDelete);
         },
         false,
         0,
         false,
         {9},
         {L"nine"},
         {"A before", "A delete 5"}},
        {"an absent id by the host",
         false,
         7,
         false,
         [](KyUI::VoxelSegmentSingleDialog& d) {
             d.GetDlgItem(kName)->SetWindowText(L"seven");
             ClickButton(d, IDOK);
         },
         true,
         7,
         false,
         {9, 7},
         {L"nine", L"seven"},
         {"A before"}},
        {"Cancel",
         true,
         0,
         true,
         [](KyUI::VoxelSegmentSingleDialog& d) { ClickButton(d, IDCANCEL); },
         false,
         0,
         false,
         {9, 7},
         {L"nine", L"seven"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings back segment 5 under its first name, since the two cases before have renamed it.
        if (std::string(c.what) == "Delete of a picked segment without the flag deletes it")
            Load({Record(5, L"five"), Record(9, L"nine")});
        log.clear();
        Answer<KyUI::VoxelSegmentSingleDialog>(c.answer);
        unsigned short id = c.id;
        bool deleted = false;
        EXPECT_EQ(segments->AddSegmentItemFromOutside(id, c.createNew, c.withDeleted ? &deleted : nullptr), c.result);
        // The returned id is compared only on success; returnedId has no meaning for the cases
        // that expect false.
        if (c.result) {
            EXPECT_EQ(id, c.returnedId);
        }
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(Column(3), c.names);
        EXPECT_EQ(log, c.heard);
    }
}

TEST_F(SegmentDataDialogTest, AnUnmatchedLastSetIdKeepsTheNewSegment)
{
    // Remembered 40 is no candidate of 1, 2 and the new 3: the new entry stays selected, OK adds it, and
    // segment 1 keeps its record.
    Make();
    Load({Record(1, L"one", RGB(1, 1, 1)), Record(2, L"two", RGB(2, 2, 2))});
    KyUI::SaveRegistryInt(L"VoxelSegmentSingleDialog", L"LastSetId", 40);
    Answer<KyUI::VoxelSegmentSingleDialog>([](KyUI::VoxelSegmentSingleDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(kSingleId));
        CString text;
        combo->GetLBText(combo->GetCurSel(), text);
        EXPECT_EQ(std::wstring(text.GetString()), L"00003(new)");
        ClickButton(d, IDOK);
    });
    unsigned short id = 0;
    ASSERT_TRUE(segments->AddSegmentItemFromOutside(id, true, nullptr));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Ids(), (std::vector<unsigned short>{1, 2, 3}));
    // Nobody typed a name, so the third one is the dialog's own English default for a new segment.
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"one", L"two", L"New"}));
    EXPECT_EQ(*segments->GetSegmentData(1), Record(1, L"one", RGB(1, 1, 1)));
}

TEST_F(SegmentDataDialogTest, MergingSevenThreeNine)
{
    Make();
    // Merging is switched on by the host; the answer below relies on it when it expects the Merge
    // button not to be hidden.
    segments->SetEnableMerge(true);
    segments->VisualizeLockColumn(true);
    Load({Record(7, L"seven", RGB(7, 7, 7), 1, 1, 100, true), Record(3, L"three", RGB(3, 3, 3), 1, 1, 100, true),
          Record(9, L"nine", RGB(9, 9, 9), 1, 1, 100, true), Record(4, L"four")});
    Listen("A");
    Select({0, 1, 2});
    bool merge = false;
    Answer<KyUI::VoxelSegmentMultiDialog>(
        [](KyUI::VoxelSegmentMultiDialog& d) {
            EXPECT_FALSE(d.GetDlgItem(kMerge)->KyWidget()->isHidden());
            // CheckDlgButton only sets the check mark and sends no notification, so the click is
            // sent as well to let the dialog react. The name is typed after that.
            d.CheckDlgButton(kApplyName, BST_CHECKED);
            ClickButton(d, kApplyName);
            d.GetDlgItem(kName)->SetWindowText(L"joined");
            ClickButton(d, kMerge);
        },
        &merge);
    Press(List(), Qt::Key_Return);
    EXPECT_TRUE(merge);
    // The merged segment takes the lowest of the selected ids, 3, although 7 comes first in the
    // list. The listeners below get all three ids in row order, the surviving one included.
    EXPECT_EQ(Ids(), (std::vector<unsigned short>{3, 4}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"joined", L"four"}));
    EXPECT_EQ(log, (std::vector<std::string>{"A before", "A merge 7 3 9"}));
    EXPECT_TRUE(segments->GetSegmentLockAry()[3]);
    // The flags of the ids that were merged away are cleared; left on, they would lock a segment
    // that later gets the id 7 or 9.
    EXPECT_FALSE(segments->GetSegmentLockAry()[7]);
    EXPECT_FALSE(segments->GetSegmentLockAry()[9]);
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(SegmentDataDialogTest, EditingByIdForTheHost)
{
    Make();
    Load({Record(5, L"five", RGB(5, 5, 5), 0, 0, 100, true), Record(8, L"eight")});
    Listen("A");
    // 12 is missing: listed after 5, and a new row at the end with the other fields of a default record.
    Answer<KyUI::VoxelSegmentMultiDialog>([](KyUI::VoxelSegmentMultiDialog& d) {
        CListCtrl& list = *static_cast<CListCtrl*>(d.GetDlgItem(2044));
        // The ids were passed as {12, 5}, yet the dialog lists them in ascending order, and
        // segment 8, which was not asked for, does not appear.
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(std::wstring(list.GetItemText(0, 0).GetString()), L"00005");
        EXPECT_EQ(std::wstring(list.GetItemText(1, 0).GetString()), L"00012");
        d.CheckDlgButton(kApplyName, BST_CHECKED);
        ClickButton(d, kApplyName);
        d.GetDlgItem(kName)->SetWindowText(L"named");
        ClickButton(d, IDOK);
    });
    EXPECT_TRUE(segments->EditSegmentItemsFromOutside({12, 5}));
    EXPECT_EQ(Ids(), (std::vector<unsigned short>{5, 8, 12}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"named", L"eight", L"named"}));
    Segment expected;
    expected.id = 12;
    expected.name = L"named";
    EXPECT_EQ(*segments->GetSegmentData(12), expected);
    // Only the Name box was ticked, so the other fields of segment 5 keep their values, here the
    // display type 0.
    EXPECT_EQ(segments->GetSegmentData(5)->display_type, 0);
    EXPECT_EQ(log, std::vector<std::string>{"A before"});

    // Only an absent id, with Delete: nothing is deleted, but the listeners hear both calls.
    log.clear();
    Answer<KyUI::VoxelSegmentMultiDialog>([](KyUI::VoxelSegmentMultiDialog& d) { ClickButton(d, kMultiDelete); });
    EXPECT_FALSE(segments->EditSegmentItemsFromOutside({40}));
    EXPECT_EQ(Ids(), (std::vector<unsigned short>{5, 8, 12}));
    EXPECT_EQ(log, (std::vector<std::string>{"A before", "A delete"}));
    // No ids: no dialog.
    EXPECT_FALSE(segments->EditSegmentItemsFromOutside({}));
}

TEST_F(SegmentDataDialogTest, TheDeleteKeyAndTheListeners)
{
    Make();
    Load({Record(1), Record(2), Record(3), Record(4)});
    // The test keeps its own pointers, so a recorder stays alive after the dialog's list has let
    // go of it. The hooks clear themselves, so the second Delete below changes no listeners.
    auto a = Listen("A");
    auto b = Listen("B");
    // A adds C from inside the guarded OnBeforeEditSegment and removes itself from inside OnDeleteSegment; B adds
    // itself again. Nothing takes effect before the loop ends.
    a->onBefore = [&](SegmentDataDialog* dialog) {
        EXPECT_EQ(dialog, segments);
        auto c = std::make_shared<Recorder>();
        c->name = "C";
        c->log = &log;
        segments->AddListener(c);
        a->onBefore = nullptr;
    };
    a->onDelete = [&] {
        segments->RemoveListener(a.get());
        // Still three: A, B and C, which joined once the first loop was over. The removal of A
        // waits for the end of this loop, so A is counted although it has just been removed.
        EXPECT_EQ(segments->GetListeners().size(), 3u);
        a->onDelete = nullptr;
    };
    b->onDelete = [&] {
        segments->AddListener(b);
        b->onDelete = nullptr;
    };
    Select({1, 3});
    const auto before = SegmentTables(view1);
    Press(List(), Qt::Key_Delete);
    EXPECT_EQ(Ids(), (std::vector<unsigned short>{1, 3}));
    // C was added during the "before" round, so it misses that round but hears the deletion.
    EXPECT_EQ(log, (std::vector<std::string>{"A before", "B before", "A delete 2 4", "B delete 2 4", "C delete 2 4"}));
    EXPECT_GT(SegmentTables(view1), before);
    ASSERT_EQ(segments->GetListeners().size(), 3u);
    // With A gone and B added a second time the order is B, C, B. A listener may be in the list
    // twice and is then called twice, as the next log shows.
    EXPECT_EQ(segments->GetListeners()[0].get(), b.get());
    EXPECT_EQ(segments->GetListeners()[2].get(), b.get());

    // Nothing selected: the listeners still hear both calls, with no ids.
    log.clear();
    Select({});
    Press(List(), Qt::Key_Delete);
    EXPECT_EQ(log, (std::vector<std::string>{"B before", "C before", "B before", "B delete", "C delete", "B delete"}));
    EXPECT_EQ(Ids(), (std::vector<unsigned short>{1, 3}));
}

TEST_F(SegmentDataDialogTest, TheModifiableRecordRefreshesWhenReleased)
{
    Make();
    Load({Record(1, L"one", RGB(10, 10, 10))});
    // Id 77 has no record: the pointer is null, but the handle is still real, and releasing it
    // refreshes the views just the same.
    for (unsigned short id : {1, 77}) {
        SCOPED_TRACE(id);
        const auto before1 = SegmentTables(view1), before2 = SegmentTables(view2);
        {
            auto [record, handle] = segments->GetModifiableSegmentData(id);
            EXPECT_EQ(record != nullptr, id == 1);
            if (record) record->color = RGB(20, 30, 40);
            // The refresh hangs on the last copy of the handle. Resetting the first one does
            // nothing yet; the copy goes at the end of the block, and only then do the counts
            // rise, by exactly one.
            auto copy = handle;
            handle.reset();
            EXPECT_EQ(SegmentTables(view1), before1);  // a copy still holds it
        }
        EXPECT_EQ(SegmentTables(view1), before1 + 1);
        EXPECT_EQ(SegmentTables(view2), before2 + 1);
    }
    EXPECT_EQ(SegmentTable(view1)[1], Record(1, L"", RGB(20, 30, 40)).EncodeColor());
    // The selection flags paint in the picked colour.
    std::array<bool, 65536> flags{};
    // The array is indexed by segment id, with one entry for every unsigned short. These flags are
    // set by the host and do not need a selected row in the list.
    flags[1] = true;
    segments->SetSelectedSegmentAry(flags);
    std::array<bool, 65536> back{};
    segments->GetSegmentSelectedAry(back);
    EXPECT_TRUE(back[1]);
    EXPECT_EQ(SegmentTable(view2)[1].Alpha(), 250);
}

TEST_F(SegmentDataDialogTest, WithoutAVoxelDialogNothingIsRefreshed)
{
    // A host that never set the voxel dialog: the list works and refreshes nothing.
    SegmentDataDialog alone(frame->pane);
    ASSERT_TRUE(alone.Create(SegmentDataDialog::IDD, frame->pane));
    VoxelDialog::PresetData preset;
    preset.segments = {Record(4), Record(6)};
    const auto before = SegmentTables(view1);
    alone.SetParameter(preset);
    CListCtrl& list = const_cast<CListCtrl&>(alone.GetListCtrl());
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Press(list, Qt::Key_X, "x");
    auto [record, handle] = alone.GetModifiableSegmentData(6);
    ASSERT_NE(record, nullptr);
    // Type 2 is what the X key sets: the key works on the record although there are no views to
    // refresh.
    EXPECT_EQ(record->display_type, 2);
    handle.reset();
    EXPECT_EQ(SegmentTables(view1), before);
    // Closes the window while the object still exists; the local dialog goes out of scope right
    // after.
    alone.DestroyWindow();
}

}  // namespace segment_data_dialog_test

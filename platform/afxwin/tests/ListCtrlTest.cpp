/*
 * Drives a report-style list control through its methods, through mouse and key input and through
 * painting, and compares its state with the notices its parent receives. Make builds the parent,
 * the list and its rows and then empties the parent's log, so a test sees just the notices it
 * causes. The parent can also answer: through its results table, for instance to refuse a change,
 * or through a handler that supplies texts and draw colours. The owner-data tests replace stored
 * rows with such a handler, and the sorting tests use a list subclass that handles header clicks
 * itself.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

#include <cwchar>
#include <set>

#include "ControlTestSupport.h"

namespace {

// Holds the parent that records notices, and the helpers that turn rows into mouse positions and
// back into selected indices.
class ListCtrlTest : public WindowTest {
protected:
    CNotifyParent parent;

    void TearDown() override
    {
        parent.DestroyWindow();
        WindowTest::TearDown();
    }
    // Row i gets the text "row" plus i, the number i in column 1, nothing in column 2 and item
    // data 100 + i. An owner-data list stores no rows, so the rows argument has no effect there. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void Make(CListCtrl& list, DWORD style, int rows = 5)
    {
        // The list is a child window, so its parent has to exist first.
        ASSERT_TRUE(parent.CreateParent());
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | style, CRect(0, 0, 300, 200),
                                &parent, 1135));
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80);
        list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60);
        list.InsertColumn(2, L"Kind", LVCFMT_LEFT, 60);
        if (!(style & LVS_OWNERDATA))
            for (int i = 0; i < rows; ++i) {
                const CString n(std::to_wstring(i).c_str());
                list.InsertItem(i, CString(L"row") + n);
                list.SetItemText(i, 1, n);
                list.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
            }
        // Pending events are handled before the log is cleared, so notices they cause don't turn
        // up in a test's own list.
        Pump();
        parent.log.clear();
    }
    // Gives a point 8 pixels into the label and halfway down the row, in client coordinates that
    // include the header.
    static QPoint RowPoint(CListCtrl& list, int item, int sub = 0)
    {
        CRect r;
        list.GetSubItemRect(item, sub, LVIR_LABEL, r);
        return QPoint(r.left + 8, (r.top + r.bottom) / 2);
    }
    // The row area receives mouse input in client coordinates less the header.
    static void ClickRow(CListCtrl& list, QPoint client, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The rows are a widget of their own below the header, so its position is subtracted from
        // the client point.
        QWidget* rows = ClientOf(list);
        const QPoint local = client - rows->pos();
        SendMouse(rows, QEvent::MouseButtonPress, local, button, mods);
        SendMouse(rows, QEvent::MouseButtonRelease, local, button, mods);
    }
    static CPoint Pt(QPoint p) { return CPoint(p.x(), p.y()); }
    static std::vector<int> Selected(CListCtrl& list)
    {
        std::vector<int> items;
        // GetNextSelectedItem returns the current item and moves pos on; pos turns null after the
        // last one, which ends the loop.
        for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) items.push_back(list.GetNextSelectedItem(pos));
        return items;
    }
};

TEST_F(ListCtrlTest, ColumnsItemsTextsAndData)
{
    CListCtrl list;
    Make(list, 0, 3);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 0), CString(L"row1"));
    EXPECT_EQ(list.GetItemText(2, 1), CString(L"2"));
    EXPECT_EQ(list.GetItemText(2, 2), CString());
    EXPECT_EQ(list.GetItemData(2), 102u);
    wchar_t buffer[3];
    // A buffer of three holds two characters and the terminator, so "row0" is cut to "ro" and the
    // length returned is 2.
    EXPECT_EQ(list.GetItemText(0, 0, buffer, 3), 2);
    EXPECT_STREQ(buffer, L"ro");
    // A column inserted before sub-item 1 moves the texts with their columns.
    list.InsertColumn(1, L"New", LVCFMT_LEFT, 40);
    EXPECT_EQ(list.GetItemText(2, 2), CString(L"2"));
    // Removing the new column moves the texts back to their former index.
    list.DeleteColumn(1);
    EXPECT_EQ(list.GetItemText(2, 1), CString(L"2"));
    LVCOLUMN column{};
    wchar_t title[32];
    // The mask names the fields to be filled in; the title also needs a buffer and its length.
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = title;
    column.cchTextMax = 32;
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_STREQ(title, L"Size");
    EXPECT_EQ(column.cx, 60);
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    // Inserting at 1 pushes the former row 1 to index 2, and its item data of 101 goes with it.
    EXPECT_EQ(list.InsertItem(1, L"between"), 1);
    EXPECT_EQ(list.GetItemData(2), 101u);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"between"));
    // The log holds one insertion and one deletion: the column changes above sent no notices.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{LVN_INSERTITEM, LVN_DELETEITEM}));
    // Autosize with the header fits the header's title and the widest text.
    list.SetItemText(0, 2, L"a rather long kind of text");
    list.SetColumnWidth(2, LVSCW_AUTOSIZE);
    // Strictly greater, since the column needs some margin around the text as well.
    EXPECT_GT(list.GetColumnWidth(2), list.GetStringWidth(L"a rather long kind of text"));
    list.SetItemText(0, 2, L"");
    list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_GE(list.GetColumnWidth(0), list.GetStringWidth(L"between"));
}

TEST_F(ListCtrlTest, SortedInsertionAndDeletingEverything)
{
    CListCtrl list;
    Make(list, LVS_SORTASCENDING, 0);
    // Index 0 is asked for each time, yet the sort style decides the place.
    for (const wchar_t* name : {L"pear", L"Apple", L"fig"}) list.InsertItem(0, name);
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"Apple"));
    EXPECT_EQ(list.GetItemText(1, 0), CString(L"fig"));
    EXPECT_EQ(list.GetItemText(2, 0), CString(L"pear"));
    // Answered FALSE, the notice of all items is followed by one per item; TRUE spares them.
    parent.log.clear();
    parent.results[LVN_DELETEALLITEMS] = TRUE;
    EXPECT_TRUE(list.DeleteAllItems());
    // TRUE as the answer means a single notice, however many items go.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{LVN_DELETEALLITEMS}));
    for (int i = 0; i < 2; ++i) list.InsertItem(i, L"x");
    parent.log.clear();
    parent.results[LVN_DELETEALLITEMS] = FALSE;
    list.DeleteAllItems();
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, StateChangesAreReportedAndMayBeRefused)
{
    CListCtrl list;
    Make(list, 0);
    // The second argument holds the new state and the third the bits it may change, here the same
    // two.
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
    const NMLISTVIEW& changed = parent.Find(LVN_ITEMCHANGED)->list;
    EXPECT_EQ(changed.iItem, 1);
    EXPECT_EQ(changed.uOldState, 0u);
    EXPECT_EQ(changed.uNewState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(changed.uChanged, static_cast<UINT>(LVIF_STATE));
    // The notice carries the item data, which is 100 + 1 for this row.
    EXPECT_EQ(changed.lParam, 101);
    // Moving the focus takes it from its old item first.
    parent.log.clear();
    list.SetItemState(3, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    std::vector<std::pair<int, UINT>> changes;
    for (const NotifyRecord& r : parent.log)
        if (r.code == LVN_ITEMCHANGED) changes.emplace_back(r.list.iItem, r.list.uNewState);
    // Item 1 loses the focus but stays selected, so its new state is just LVIS_SELECTED; item 3
    // then gains both.
    EXPECT_EQ(changes, (std::vector<std::pair<int, UINT>>{{1, LVIS_SELECTED}, {3, LVIS_SELECTED | LVIS_FOCUSED}}));

    parent.log.clear();
    // A nonzero answer to LVN_ITEMCHANGING vetoes the change, so no LVN_ITEMCHANGED follows and
    // the state stays 0.
    parent.results[LVN_ITEMCHANGING] = TRUE;
    EXPECT_FALSE(list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{LVN_ITEMCHANGING}));
    EXPECT_EQ(list.GetItemState(4, LVIS_SELECTED), 0u);
    // Without this the veto would also block the state change at the end of the test.
    parent.results.clear();

    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // Items 1 and 3 are selected and 3 has the focus. The search leaves out the starting item, so
    // from 3 no further selected item is found, and -1 starts before the first row. LVNI_ABOVE and
    // LVNI_PREVIOUS search upwards: from 4 they find 3. In report view nothing lies to the right
    // of an item.
    struct Case {
        int from;
        int flags;
        int expected;
    } cases[] = {
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},
        {3, LVNI_FOCUSED, -1},
        {-1, LVNI_ALL, 0},
        {2, LVNI_ALL, 3},
        {4, LVNI_ABOVE | LVNI_SELECTED, 3},
        {3, LVNI_ABOVE | LVNI_SELECTED, 1},
        {0, LVNI_BELOW | LVNI_SELECTED, 1},
        {4, LVNI_PREVIOUS | LVNI_SELECTED, 3},
        {2, LVNI_TORIGHT, -1},
    };
    for (const Case& k : cases) EXPECT_EQ(list.GetNextItem(k.from, k.flags), k.expected) << k.from << " " << k.flags;
    // Index -1 applies the change to every item.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
}

TEST_F(ListCtrlTest, SingleSelectionDropsTheOldItemFirst)
{
    CListCtrl list;
    Make(list, LVS_SINGLESEL);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    parent.log.clear();
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<std::pair<int, UINT>> changes;
    for (const NotifyRecord& r : parent.log)
        if (r.code == LVN_ITEMCHANGED) changes.emplace_back(r.list.iItem, r.list.uNewState);
    // The old item reports its deselection, with a new state of 0, before the new one reports its
    // selection, so at no time are two items selected.
    EXPECT_EQ(changes, (std::vector<std::pair<int, UINT>>{{0, 0}, {2, LVIS_SELECTED}}));
    EXPECT_EQ(Selected(list), (std::vector<int>{2}));
}

TEST_F(ListCtrlTest, MouseSelectsOnPressAndReportsTheClickOnRelease)
{
    CListCtrl list;
    Make(list, 0);
    // Full-row select is what lets the click on column 1 below select the row.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    ClickRow(list, RowPoint(list, 2, 1));
    std::vector<UINT> codes = parent.Codes();
    ASSERT_FALSE(codes.empty());
    // The press has already changed selection and focus, so the click notice, sent on release,
    // comes last.
    EXPECT_EQ(codes.back(), NM_CLICK);
    EXPECT_EQ(parent.Find(NM_CLICK)->from, list.m_hWnd);
    EXPECT_EQ(Selected(list), (std::vector<int>{2}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);

    // Shift extends from the mark set by the first click, row 2, up to row 4; the Ctrl click after
    // it takes out just row 3.
    ClickRow(list, RowPoint(list, 4), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 3, 4}));
    ClickRow(list, RowPoint(list, 3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 4}));
    // A press on a selected item keeps the others until the release.
    QWidget* rows = ClientOf(list);
    // Press and release are sent separately here to look at the selection in between; the
    // subtraction is the one ClickRow makes.
    const QPoint at = RowPoint(list, 4) - rows->pos();
    SendMouse(rows, QEvent::MouseButtonPress, at);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 4}));
    SendMouse(rows, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(Selected(list), (std::vector<int>{4}));
    // Empty space clears the selection.
    CRect last;
    // The bottom edge of the last row plus 30 pixels is a place below the five rows.
    list.GetSubItemRect(4, 0, LVIR_BOUNDS, last);
    ClickRow(list, QPoint(10, last.bottom + 30));
    EXPECT_TRUE(Selected(list).empty());

    parent.log.clear();
    SendMouse(rows, QEvent::MouseButtonDblClick, RowPoint(list, 1) - rows->pos());
    const NotifyRecord* dbl = parent.Find(NM_DBLCLK);
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->list.iItem, 1);

    parent.log.clear();
    const QPoint start = RowPoint(list, 0) - rows->pos();
    SendMouse(rows, QEvent::MouseButtonPress, start);
    // Moving 12 pixels with the button held turns the press into a drag of the item pressed, and
    // the release must then not count as a click.
    SendMouse(rows, QEvent::MouseMove, start + QPoint(0, 12));
    SendMouse(rows, QEvent::MouseButtonRelease, start + QPoint(0, 12));
    const NotifyRecord* drag = parent.Find(LVN_BEGINDRAG);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->list.iItem, 0);
    EXPECT_EQ(parent.Find(NM_CLICK), nullptr);
}

// Each key from a focused, selected item: where the focus goes and what stays selected, with Shift extending from
// the mark and Ctrl moving the focus alone.
TEST_F(ListCtrlTest, KeysMoveTheFocusAndTheSelection)
{
    CListCtrl list;
    Make(list, 0, 20);
    // The check boxes are for the Space key at the end of the test.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    const int perPage = list.GetCountPerPage();
    // The table's page steps rest on this value. A page moves the focus by nine rows, from 2 to 11
    // or from 12 to 3, and stops at the ends: from 15 to 19 and from 3 to 0.
    ASSERT_EQ(perPage, 10);
    struct Case {
        int from;  // -1: nothing focused or selected
        UINT key;
        bool shift, ctrl;
        int focus;
        std::vector<int> selected;
    } cases[] = {
        {3, VK_DOWN, false, false, 4, {4}},   {3, VK_UP, false, false, 2, {2}},
        {0, VK_UP, false, false, 0, {0}},     {19, VK_DOWN, false, false, 19, {19}},
        {5, VK_HOME, false, false, 0, {0}},   {5, VK_END, false, false, 19, {19}},
        {2, VK_NEXT, false, false, 11, {11}}, {15, VK_NEXT, false, false, 19, {19}},
        {12, VK_PRIOR, false, false, 3, {3}}, {3, VK_PRIOR, false, false, 0, {0}},
        {-1, VK_DOWN, false, false, 0, {0}},  {-1, VK_UP, false, false, 0, {0}},
        {3, VK_DOWN, true, false, 4, {3, 4}}, {3, VK_HOME, true, false, 0, {0, 1, 2, 3}},
        {3, VK_DOWN, false, true, 4, {3}},    {3, 'A', false, true, 3, {}},
        {3, VK_LEFT, false, false, 3, {3}},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left behind, so a case doesn't depend on its place in the
        // table.
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (c.from >= 0) {
            list.SetItemState(c.from, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            // Shift extends from the mark and not from the focus: with the mark at 3, Shift+Home
            // selects 0 to 3.
            list.SetSelectionMark(c.from);
        }
        // WM_KEYDOWN carries just the key, so the modifiers are set as key state before it is sent
        // and reset right after, before the next case.
        KySetKeyState(VK_SHIFT, c.shift);
        KySetKeyState(VK_CONTROL, c.ctrl);
        list.SendMessage(WM_KEYDOWN, c.key, 0);
        KyResetKeyState();
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.focus) << "from " << c.from << " key " << c.key;
        // Ctrl+A selects all twenty rows, so the count is compared and the table's empty list goes
        // unused.
        if (c.key == 'A')
            EXPECT_EQ(list.GetSelectedCount(), 20u);
        else
            EXPECT_EQ(Selected(list), c.selected) << "from " << c.from << " key " << c.key;
        const int top = list.GetTopIndex();
        // The visible rows are top to top + 9, and the focus must have been scrolled among them.
        EXPECT_TRUE(top <= c.focus && c.focus < top + perPage) << "the focus in view, from " << c.from;
    }
    // Space checks the focused item and unchecks it again.
    list.SetItemState(6, LVIS_FOCUSED, LVIS_FOCUSED);
    // Only the focus was given to row 6; Space acts on the focused item, selected or not.
    EXPECT_FALSE(list.GetCheck(6));
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(list.GetCheck(6));
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(list.GetCheck(6));
}

TEST_F(ListCtrlTest, HitTestFindsItemsAndSubItems)
{
    CListCtrl list;
    Make(list, 0);
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(Pt(RowPoint(list, 3)), &flags), 3);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMLABEL));
    // Without full-row select only column 0 is the item.
    EXPECT_EQ(list.HitTest(Pt(RowPoint(list, 3, 2)), &flags), -1);
    LVHITTESTINFO info{};
    const QPoint p = RowPoint(list, 3, 2);
    info.pt = POINT{p.x(), p.y()};
    // SubItemHitTest finds the row and its column even without full-row select, where HitTest gave
    // -1 at the same point.
    EXPECT_EQ(list.SubItemHitTest(&info), 3);
    EXPECT_EQ(info.iSubItem, 2);
    // Two pixels from the top is inside the header, which counts as above the rows.
    EXPECT_EQ(list.HitTest(CPoint(10, 2), &flags), -1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_ABOVE));
    CRect last;
    list.GetSubItemRect(4, 0, LVIR_BOUNDS, last);
    EXPECT_EQ(list.HitTest(CPoint(10, last.bottom + 5), &flags), -1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_NOWHERE));
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    CRect label;
    // The label's place is read after the check boxes are switched on, since they take up room to
    // its left.
    list.GetItemRect(1, &label, LVIR_LABEL);
    EXPECT_EQ(list.HitTest(CPoint(label.left - 8, label.CenterPoint().y), &flags), 1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
    EXPECT_FALSE(list.GetCheck(1));
    // A click on the box checks the item, just as Space does for the focused one.
    ClickRow(list, QPoint(label.left - 8, label.CenterPoint().y));
    EXPECT_TRUE(list.GetCheck(1));
}

// An owner-data list: texts come from LVN_GETDISPINFO, asked only for what is painted.
class OwnerDataTest : public ListCtrlTest {
protected:
    // Being an ordered set, it gives the lowest and highest row asked for through begin and
    // rbegin.
    std::set<int> asked;
    std::vector<std::pair<int, int>> hints;

    // Installs the parent's handler. It notes each row whose data is wanted, writes a text made of
    // row and column, such as "r12c2", and collects the cache hints. Called after Make, so it does
    // not see the notices from creating the list.
    void Answer()
    {
        parent.handler = [this](NMHDR* hdr, NotifyRecord&) -> LRESULT {
            if (hdr->code == LVN_GETDISPINFOW) {
                LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
                asked.insert(item.iItem);
                // The control says by the mask what it wants, and the buffer is its own, with room
                // for cchTextMax characters.
                if (item.mask & LVIF_TEXT) {
                    const std::wstring text =
                        L"r" + std::to_wstring(item.iItem) + L"c" + std::to_wstring(item.iSubItem);
                    wcsncpy(item.pszText, text.c_str(), static_cast<size_t>(item.cchTextMax));
                }
            }
            if (hdr->code == LVN_ODCACHEHINT) {
                auto* hint = reinterpret_cast<NMLVCACHEHINT*>(hdr);
                hints.emplace_back(hint->iFrom, hint->iTo);
            }
            return 0;
        };
    }
};

TEST_F(OwnerDataTest, AMillionRowsCostNothingUntilShown)
{
    CListCtrl list;
    Make(list, LVS_OWNERDATA);
    Answer();
    QElapsedTimer timer;
    timer.start();
    list.SetItemCountEx(10'000'000, LVSICF_NOINVALIDATEALL);
    // Far too short a time to visit ten million rows, so setting the count must not depend on its
    // size.
    EXPECT_LT(timer.elapsed(), 100);
    EXPECT_EQ(list.GetItemCount(), 10'000'000);
    EXPECT_TRUE(asked.empty());

    // Painting into a pixmap happens within the call, so the notices have arrived when it returns.
    list.KyWidget()->grab();
    const int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 3);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(*asked.begin(), 0);
    // Rows 0 to perPage - 1 fit whole; row perPage may show in part, so it may be asked for, and
    // the cache hint includes it.
    EXPECT_LE(*asked.rbegin(), perPage);
    EXPECT_EQ(hints, (std::vector<std::pair<int, int>>{{0, perPage}}));

    asked.clear();
    hints.clear();
    list.EnsureVisible(5'000'000, FALSE);
    // Scrolls just far enough to make the row the last whole one. With ten rows to a page the top
    // would be 4,999,991.
    EXPECT_EQ(list.GetTopIndex(), 5'000'000 - perPage + 1);
    list.KyWidget()->grab();
    ASSERT_FALSE(asked.empty());
    EXPECT_GE(*asked.begin(), 5'000'000 - perPage + 1);
    EXPECT_LE(*asked.rbegin(), 5'000'001);
    EXPECT_EQ(hints.size(), 1u);
    // No text is stored, so reading a row far out of view goes to the handler as well.
    EXPECT_EQ(list.GetItemText(9'999'999, 2), CString(L"r9999999c2"));

    // Selection of owner data is the control's; GetNextItem finds it without walking the rows.
    list.SetItemState(7'000'000, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(9'000'000, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    timer.restart();
    EXPECT_EQ(Selected(list), (std::vector<int>{7'000'000, 9'000'000}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 9'000'000);
    // The bound is low enough to rule out a search that looks at all ten million rows.
    EXPECT_LT(timer.elapsed(), 50);
    // Owner data reports changes without asking first.
    EXPECT_EQ(parent.Find(LVN_ITEMCHANGING), nullptr);
    EXPECT_NE(parent.Find(LVN_ITEMCHANGED), nullptr);
    list.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(list.GetTopIndex(), 0);
    // A page moves by the full perPage here, unlike the Page Down key, which moves the focus by
    // one row less.
    list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(list.GetTopIndex(), perPage);
    list.SendMessage(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(list.GetTopIndex(), perPage - 1);
    // Shrinking the count drops the selection and focus of row 9,000,000, now out of range, and
    // leaves row 7,000,000 selected.
    list.SetItemCount(8'000'000);
    EXPECT_EQ(Selected(list), (std::vector<int>{7'000'000}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
    list.DestroyWindow();
}

TEST_F(OwnerDataTest, CustomDrawStagesReachEverySubItem)
{
    CListCtrl list;
    Make(list, LVS_OWNERDATA);
    Answer();
    list.SetItemCount(2);
    std::vector<std::pair<DWORD, std::pair<int, int>>> stages;
    // Copied before the handler is replaced, so the new one can still pass on the notices that ask
    // for texts.
    auto answer = parent.handler;
    parent.handler = [&](NMHDR* hdr, NotifyRecord& r) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW) return answer(hdr, r);
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        const DWORD stage = cd->nmcd.dwDrawStage;
        stages.push_back({stage, {static_cast<int>(cd->nmcd.dwItemSpec), cd->iSubItem}});
        // Each answer asks for the next finer stage: without this one no item notices would come,
        // and without the next no sub-item notices.
        if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
        if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
            if (cd->iSubItem == 2) {
                cd->clrText = RGB(255, 255, 255);
                cd->clrTextBk = RGB(0, 128, 0);
            }
            // Tells the control that drawing attributes were changed, so the colours set above are
            // used for this sub-item.
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    };
    const QImage image = list.KyWidget()->grab().toImage();
    const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    // One notice for the whole list, then for both rows one for the item and three for its
    // columns: 1 + 2 * 4 = 9. The exact comparison also shows that the list was painted once.
    const std::vector<std::pair<DWORD, std::pair<int, int>>> expected = {
        {CDDS_PREPAINT, {0, 0}}, {CDDS_ITEMPREPAINT, {0, 0}}, {sub, {0, 0}}, {sub, {0, 1}},
        {sub, {0, 2}},           {CDDS_ITEMPREPAINT, {1, 0}}, {sub, {1, 0}}, {sub, {1, 1}},
        {sub, {1, 2}},
    };
    EXPECT_EQ(stages, expected);
    CRect cell;
    list.GetSubItemRect(1, 2, LVIR_BOUNDS, cell);
    // Two pixels in from the cell's corner is background, clear of the text; the neighbouring cell
    // must not have taken on the colour.
    EXPECT_EQ(image.pixelColor(cell.left + 2, cell.top + 2), QColor(0, 128, 0));
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
    EXPECT_NE(image.pixelColor(cell.left + 2, cell.top + 2), QColor(0, 128, 0));
    // The handler refers to locals of this test, which end before the list does, so the window
    // goes first and can send nothing more.
    list.DestroyWindow();
}

// A list that sorts by item data and handles its own header clicks; the counters let the test see
// that the reflected notice arrived.
class SortingList : public CMFCListCtrl {
public:
    int clicks = 0;
    int lastColumn = -1;
    // Gets the list's own notice before the parent does. Returning FALSE lets it travel on to the
    // parent, which the test relies on.
    afx_msg BOOL OnColumnClick(NMHDR* hdr, LRESULT* result)
    {
        ++clicks;
        const int c = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
        // A click on the sorted column reverses the order, and a click on another column starts
        // ascending.
        const BOOL ascending = c == m_iSortedColumn ? !m_bAscending : TRUE;
        SetSortColumn(c, ascending);
        lastColumn = c;
        *result = 0;
        return FALSE;
    }
    // Compares the item data, not the texts, and gives the same order for whichever column is
    // sorted.
    int OnCompareItems(LPARAM a, LPARAM b, int) override { return a < b ? -1 : a > b ? 1 : 0; }
    DECLARE_MESSAGE_MAP()
};

// The EX form of the reflecting entry is the one whose handler decides by its return value whether
// the parent is notified too.
BEGIN_MESSAGE_MAP(SortingList, CMFCListCtrl)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, &SortingList::OnColumnClick)
END_MESSAGE_MAP()

TEST_F(ListCtrlTest, HeaderClicksSetTheSortArrowsAndReachTheParentToo)
{
    SortingList list;
    Make(list, 0);
    CHeaderCtrl* headerCtrl = &list.GetHeaderCtrl();
    auto* header = static_cast<QHeaderView*>(headerCtrl->KyWidget());
    // Clicks the middle of a section, away from the edges where a header is dragged to resize
    // columns.
    auto clickHeader = [&](int section) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        Click(header->viewport(), at);
    };
    // Returns just the two arrow bits, so 0 means that the column shows no arrow.
    auto format = [&](int column) {
        HDITEM item{};
        item.mask = HDI_FORMAT;
        headerCtrl->GetItem(column, &item);
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    };
    clickHeader(1);
    EXPECT_EQ(list.clicks, 1);
    ASSERT_NE(parent.Find(LVN_COLUMNCLICK), nullptr);
    EXPECT_EQ(parent.Find(LVN_COLUMNCLICK)->list.iSubItem, 1);
    // A header click concerns a column and no row, so iItem is -1.
    EXPECT_EQ(parent.Find(LVN_COLUMNCLICK)->list.iItem, -1);
    EXPECT_EQ(format(1), HDF_SORTUP);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(1);
    EXPECT_EQ(format(1), HDF_SORTDOWN);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(list.GetHeaderCtrl().IsAscending());
    clickHeader(2);
    // Only one column carries an arrow at a time: sorting by 2 takes it from 1.
    EXPECT_EQ(format(1), 0);
    EXPECT_EQ(format(2), HDF_SORTUP);
    EXPECT_EQ(list.GetHeaderCtrl().GetSortColumn(), 2);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    // A plain header item format shows the arrow too; clearing it hides it.
    HDITEM item{};
    item.mask = HDI_FORMAT;
    item.fmt = HDF_STRING;
    headerCtrl->SetItem(2, &item);
    EXPECT_FALSE(header->isSortIndicatorShown());
    item.fmt = HDF_STRING | HDF_SORTDOWN;
    // The arrow moves to column 0 although the list itself was not told to sort by it.
    headerCtrl->SetItem(0, &item);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Sorting stored rows goes through OnCompareItems; the selection moves with its row.
    list.SetItemData(0, 999);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // The data are now 999, 101, 102, 103 and 104, so row0 comes last in ascending order, where
    // its text alone would have put it first. Descending order brings it back to the top.
    list.Sort(0, TRUE);
    EXPECT_EQ(list.GetItemText(4, 0), CString(L"row0"));
    EXPECT_EQ(Selected(list), (std::vector<int>{4}));
    list.Sort(0, FALSE);
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"row0"));
    list.DestroyWindow();
}

TEST_F(ListCtrlTest, AColumnSizedToItsTitleShowsItWholeInItsCellsAndBesideTheSortArrow)
{
    SortingList list;
    Make(list, 0, 1);
    auto* header = static_cast<QHeaderView*>(list.GetHeaderCtrl().KyWidget());
    // The cast is needed because pszText isn't const, although SetColumn only reads the title
    // here.
    auto setTitle = [&](const wchar_t* title) {
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<LPWSTR>(title);
        list.SetColumn(1, &column);
    };
    for (const wchar_t* text :
         {L"ID", L"88888", L"Display\u25B2", L"\u3042\u3044\u3046\u3048\u304A", L"a rather long title"}) {
        SCOPED_TRACE(QString::fromWCharArray(text).toStdString());
        list.SetItemText(0, 1, text);
        // Cell and title are measured one at a time: with the title empty, the width comes from
        // the cell's text, and further down the cell is emptied so that it comes from the title.
        setTitle(L"");
        list.SetColumnWidth(1, LVSCW_AUTOSIZE);
        const int cells = list.GetColumnWidth(1);
        list.SetItemText(0, 1, L"");
        setTitle(text);
        list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        const int titled = list.GetColumnWidth(1);
        // The same text is used for both, so a column sized to its title must be at least as wide
        // as one sized to its cell.
        EXPECT_GE(titled, cells);
        // Sized before any sort, the title keeps its room once the arrow shows beside it: the style's place for
        // the title (where the header draws it, elided when too narrow) holds it.
        ASSERT_FALSE(header->isSortIndicatorShown());
        // The width isn't set again after this, so the arrow has to fit into the room chosen
        // before.
        list.SetSortColumn(1, TRUE);
        ASSERT_TRUE(header->isSortIndicatorShown());
        QStyleOptionHeader option;
        option.initFrom(header);
        option.state |= QStyle::State_Horizontal;
        option.rect = QRect(0, 0, header->sectionSize(1), header->height());
        option.sortIndicator = QStyleOptionHeader::SortUp;
        // The style lays out the header with the arrow in place and returns what is left for the
        // title; that must hold the full width of the text.
        const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        EXPECT_GE(label.width(), header->fontMetrics().horizontalAdvance(QString::fromWCharArray(text)));
        HDITEM plain{};
        plain.mask = HDI_FORMAT;
        plain.fmt = HDF_STRING;
        // Takes the arrow away again, since the next text must also be measured with no arrow
        // showing.
        list.GetHeaderCtrl().SetItem(1, &plain);
    }
    list.DestroyWindow();
}

}  // namespace

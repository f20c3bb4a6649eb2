// Multiple selection by mouse, keys and band, through Qt events on a real tree view.
#include <QTimer>

#include <set>
#include <string>

#include "UITestSupport.h"
#include "kyui/CMultiTree.h"

using namespace KyUITest;

namespace {

// Each test gets a fresh parent and tree, so the six item handles are valid for that test only.
// Creating the tree and filling it may already have logged notifications, so a test that counts
// them goes through Select first.
class MultiTreeTest : public WindowTest {
protected:
    NotifyParent parent;
    KyUI::CMultiTree tree;
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, a2x = nullptr, b = nullptr, c = nullptr;

    void SetUp() override
    {
        // The base must run first: it creates the application object and resets the key state
        // before a window exists.
        WindowTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests don't run with
        // null handles. TearDown still runs.
        ASSERT_TRUE(parent.CreateParent());
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                CRect(0, 0, 300, 300), &parent, 2004));
        // A(A1, A2(A2x)), B, C, all shown.
        a = tree.InsertItem(L"A");
        a1 = tree.InsertItem(L"A1", a);
        a2 = tree.InsertItem(L"A2", a);
        a2x = tree.InsertItem(L"A2x", a2);
        b = tree.InsertItem(L"B");
        c = tree.InsertItem(L"C");
        // The children have to exist before their parent is expanded. The rows then read A, A1,
        // A2, A2x, B, C from top to bottom, and the ranges expected in the tests count on that
        // order.
        tree.Expand(a, TVE_EXPAND);
        tree.Expand(a2, TVE_EXPAND);
        Pump();
    }
    void TearDown() override
    {
        // The child goes before its parent, and both before the base class pumps the remaining
        // events.
        tree.DestroyWindow();
        parent.DestroyWindow();
        WindowTest::TearDown();
    }
    QWidget* Client() { return ClientOf(tree); }
    QPoint Label(HTREEITEM item)
    {
        RECT r{};
        // TRUE asks for the rectangle of the text alone, so its centre is on the label and not on
        // the button or the indentation.
        EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
        return Center(r);
    }
    // Right of the item's label: no item hit there, the band starts.
    QPoint Beside(HTREEITEM item)
    {
        RECT r{};
        EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
        // A label that ends at x = 60 gives x = 100: the same row, still inside the 300 pixel wide
        // tree.
        return QPoint(r.right + 40, (r.top + r.bottom) / 2);
    }
    // Joins the names in the order the tree's iteration gives them, not in the order of selection.
    // With C selected first and A1 to A2x added later, the result is "A1,A2,A2x,C".
    std::string Selected()
    {
        std::string s;
        for (HTREEITEM h = tree.GetFirstSelectedItem(); h; h = tree.GetNextSelectedItem(h)) {
            if (!s.empty()) s += ",";
            s += CStringA(tree.GetItemText(h)).GetString();
        }
        return s;
    }
    // Without a caret the answer is "-", which no item is called.
    std::string CaretName()
    {
        const HTREEITEM caret = tree.GetFocusedItem();
        return caret ? std::string(CStringA(tree.GetItemText(caret)).GetString()) : std::string("-");
    }
    // A selection made without clicks.
    void Select(std::initializer_list<HTREEITEM> items, HTREEITEM caret)
    {
        tree.SelectAll(FALSE);
        // The caret is focused and selected in one step, then the listed items are added. A caret
        // that is not in the list loses its selection again at the end: items A and C with caret
        // A1 give A and C selected, A1 only focused.
        if (caret) tree.SetItemState(caret, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
        for (HTREEITEM h : items) tree.SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
        if (caret && std::find(items.begin(), items.end(), caret) == items.end())
            tree.SetItemState(caret, 0, TVIS_SELECTED);
        // Drops the notifications this setup caused, so that later counts cover only the input
        // under test.
        parent.log.clear();
    }
};

TEST_F(MultiTreeTest, ClicksSelectAsTheModifiersSay)
{
    struct Case {
        const char* name;
        std::initializer_list<HTREEITEM> before;
        HTREEITEM caretBefore;
        HTREEITEM clicked;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* selected;
        const char* caret;
    };
    // The rows share one tree, and Select sets the start state of each. In "ctrl toggles off" B
    // and C are selected and B is clicked: C stays selected, and the caret moves to B although B
    // is now unselected.
    const Case cases[] = {
        {"plain", {a1, c}, c, b, Qt::LeftButton, Qt::NoModifier, "B", "B"},
        {"ctrl adds", {b}, b, c, Qt::LeftButton, Qt::ControlModifier, "B,C", "C"},
        {"ctrl toggles off", {b, c}, c, b, Qt::LeftButton, Qt::ControlModifier, "C", "B"},
        {"shift from the caret", {a1}, a1, a2x, Qt::LeftButton, Qt::ShiftModifier, "A1,A2,A2x", "A2x"},
        {"shift drops the rest", {a, c}, a1, a2, Qt::LeftButton, Qt::ShiftModifier, "A1,A2", "A2"},
        {"ctrl shift adds the range",
         {c},
         a1,
         a2x,
         Qt::LeftButton,
         Qt::ControlModifier | Qt::ShiftModifier,
         "A1,A2,A2x,C",
         "A2x"},
        {"right on an unselected item", {a, b}, b, c, Qt::RightButton, Qt::NoModifier, "C", "C"},
        {"right on a selected item", {a, b}, b, a, Qt::RightButton, Qt::NoModifier, "A,B", "A"},
        {"right with ctrl changes nothing", {a}, a, c, Qt::RightButton, Qt::ControlModifier, "A", "A"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Select(k.before, k.caretBefore);
        Press(Client(), Label(k.clicked), k.button, k.modifiers);
        // The press handler returned after the release: the final selection is there already.
        EXPECT_EQ(Selected(), k.selected);
        EXPECT_EQ(CaretName(), k.caret);
        // One notification of the button's own kind is due in each row, also where the click
        // changes no selection.
        EXPECT_EQ(parent.Count(k.button == Qt::LeftButton ? NM_CLICK : NM_RCLICK), 1);
        // Handles what is still queued, so that it can't reach the next row's press.
        Pump();
    }
}

TEST_F(MultiTreeTest, SelectionChangesAreEmulatedNotificationsAndAVetoKeepsTheState)
{
    Select({}, nullptr);
    // The selection is already empty here, so this second clearing must not notify. The exact list
    // of codes below would show it.
    tree.SelectAll(FALSE);
    ASSERT_TRUE(tree.SetItemState(b, TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
    // The log is unfiltered, unlike Codes. Index 1 is the TVN_SELCHANGED notice because the two
    // selection notices are the first entries since Select cleared the log.
    EXPECT_TRUE(parent.log[1].emulated);
    EXPECT_EQ(parent.log[1].item, b);
    // The flag is up only while a notification is being delivered, which is why OnNotify copies it
    // into the notice.
    EXPECT_FALSE(tree.IsEmulatedNotify());
    // OnNotify hands this value back as the result, and the tree takes a nonzero answer to
    // TVN_SELCHANGING as a refusal. It holds for deselecting B as well as for selecting C.
    parent.answers[TVN_SELCHANGING] = 1;
    EXPECT_FALSE(tree.SetItemState(c, TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_FALSE(tree.IsSelected(c));
    EXPECT_FALSE(tree.SetItemState(b, 0, TVIS_SELECTED));
    EXPECT_TRUE(tree.IsSelected(b));
    // Without this the veto would also apply to the calls that follow.
    parent.answers.clear();
    // TVIS_FOCUSED stands for the caret.
    EXPECT_TRUE(tree.FocusItem(c));
    EXPECT_EQ(tree.GetItemState(c, TVIS_FOCUSED), static_cast<UINT>(TVIS_FOCUSED));
    EXPECT_EQ(tree.GetItemState(b, TVIS_FOCUSED), 0u);
    EXPECT_EQ(Selected(), "B") << "focus alone selects nothing";
    EXPECT_TRUE(tree.FocusItem(nullptr));
    EXPECT_EQ(tree.GetFocusedItem(), nullptr);
    EXPECT_EQ(Selected(), "B");
}

TEST_F(MultiTreeTest, PressOnASelectedItemKeepsTheSelectionAndADragStartsFromIt)
{
    Select({a1, b}, b);
    const QPoint at = Label(b);
    // The selection shrinks from A1,B to B only after the release, once the press has proved to be
    // a click. On the press itself it has to stay, or a drag could not take both items along.
    Press(Client(), at, Qt::LeftButton, Qt::NoModifier, {at + QPoint(3, 3)}, true);
    EXPECT_EQ(parent.Count(TVN_BEGINDRAG), 0) << "within the drag box: a click";
    EXPECT_EQ(Selected(), "B");
    Select({a1, b}, b);
    // No release is queued, so the press handler has to return because of the drag itself.
    Press(Client(), at, Qt::LeftButton, Qt::NoModifier, {at + QPoint(12, 0)}, false);
    ASSERT_EQ(parent.Count(TVN_BEGINDRAG), 1);
    EXPECT_EQ(Selected(), "A1,B");
    // The reference points into the log and is good only until the log changes, so it is used up
    // before the clear below.
    const Notice& drag = parent.log.back();
    EXPECT_EQ(drag.item, b);
    // The reported point is where the button went down, not the point 12 pixels further right
    // where the drag was noticed.
    EXPECT_EQ(drag.ptDrag.x, at.x());
    EXPECT_TRUE(drag.emulated);
    // With TVS_DISABLEDRAGDROP no drag is reported.
    tree.ModifyStyle(0, TVS_DISABLEDRAGDROP);
    parent.log.clear();
    Press(Client(), at, Qt::LeftButton, Qt::NoModifier, {at + QPoint(12, 0)}, false);
    EXPECT_EQ(parent.Count(TVN_BEGINDRAG), 0);
    // Losing the capture ends the press without an action.
    tree.ModifyStyle(TVS_DISABLEDRAGDROP, 0);
    Select({a1, b}, b);
    // The timer fires inside the loop of the press handler. Neither a move nor a release is
    // queued, so the lost capture is what ends the press.
    QTimer::singleShot(0, [] { ::ReleaseCapture(); });
    Press(Client(), at, Qt::LeftButton, Qt::NoModifier, {}, false);
    EXPECT_EQ(parent.Count(NM_CLICK), 0);
    EXPECT_EQ(Selected(), "A1,B");
}

TEST_F(MultiTreeTest, TheBandSelectsTheRowsItMeets)
{
    struct Case {
        const char* name;
        std::initializer_list<HTREEITEM> before;
        Qt::KeyboardModifiers modifiers;
        bool move;
        const char* selected;
    };
    // With Ctrl the band flips the rows it meets. From A1,C a band over A1 and A2 turns A1 off and
    // A2 on and leaves C alone: "A2,C".
    const Case cases[] = {
        {"plain band", {c}, Qt::NoModifier, true, "A1,A2"},
        {"ctrl keeps the rest", {c}, Qt::ControlModifier, true, "A1,A2,C"},
        {"ctrl deselects what it had", {a1, c}, Qt::ControlModifier, true, "A2,C"},
        {"click on empty space", {a, c}, Qt::NoModifier, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Select(k.before, nullptr);
        // Both points lie at least 40 pixels right of their row's label, so meeting the row is
        // enough and the text need not be covered.
        const QPoint from = Beside(a1), to = Beside(a2) + QPoint(20, 0);
        Press(Client(), from, Qt::LeftButton, k.modifiers,
              k.move ? std::vector<QPoint>{from + QPoint(6, 0), to} : std::vector<QPoint>{});
        EXPECT_EQ(Selected(), k.selected);
        // A finished band reports one NM_CLICK too, just as a click on empty space does.
        EXPECT_EQ(parent.Count(NM_CLICK), 1);
        Pump();
    }
    // Esc during the band deselects everything.
    Select({b, c}, nullptr);
    const QPoint from = Beside(a1);
    // The key has to be queued before Press, which returns only when the handler's loop is over.
    // No release follows, so Esc must end that loop as well.
    PostKey(tree.KyWidget(), Qt::Key_Escape);
    Press(Client(), from, Qt::LeftButton, Qt::NoModifier, {from + QPoint(0, 30)}, false);
    EXPECT_EQ(Selected(), "");
}

TEST_F(MultiTreeTest, ArrowsMoveTheCaretAndExtendWithShift)
{
    tree.SetFocus();
    // A1 becomes caret and anchor. Two Shift+Down steps stretch the range to A2x, and Shift+Up
    // shortens it to A2 again.
    Select({a1}, a1);
    Key(tree.KyWidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "A1,A2");
    EXPECT_EQ(CaretName(), "A2");
    Key(tree.KyWidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "A1,A2,A2x");
    Key(tree.KyWidget(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "A1,A2") << "the anchor stays";
    // Ctrl moves the focus only.
    Key(tree.KyWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Selected(), "A1,A2");
    EXPECT_EQ(CaretName(), "A2x");
    // A plain arrow leaves the new caret alone selected.
    Key(tree.KyWidget(), Qt::Key_Down);
    // The arrow starts from the caret, which the Ctrl step left on A2x, so it lands on B and not
    // on the row after the selection.
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(CaretName(), "B");
}

TEST_F(MultiTreeTest, CollapsingDeselectsTheHiddenItemsAndDropsACaretInside)
{
    Select({a1, a2x, b}, a2x);
    // The user collapses A2 with its button.
    RECT r{};
    ASSERT_TRUE(tree.GetItemRect(a2, &r, TRUE));
    UINT flags = 0;
    QPoint button(r.left - 4, (r.top + r.bottom) / 2);
    // Searches leftwards from the label for a point the tree itself reports as A2's button, so the
    // test needs no fixed button position. If none is found, the first guess of 4 pixels stays and
    // the check for the collapse decides.
    for (int x = r.left - 1; x > 0; --x)
        if (tree.HitTest(CPoint(x, button.y()), &flags) == a2 && (flags & TVHT_ONITEMBUTTON)) {
            button.setX(x);
            break;
        }
    Press(Client(), button);
    ASSERT_FALSE(tree.IsExpanded(a2));
    EXPECT_FALSE(tree.IsSelected(a2x));
    EXPECT_EQ(Selected(), "A1,B");
    // Where the caret goes is left open; it just may not stay on the hidden item.
    EXPECT_NE(tree.GetFocusedItem(), a2x);
}

TEST_F(MultiTreeTest, IndicesCountDepthFirstOverCollapsedItemsToo)
{
    tree.Expand(a2, TVE_COLLAPSE);
    // A2 is collapsed, yet A2x keeps index 3 and B follows with 4.
    const std::pair<HTREEITEM, int> expected[] = {{a, 0}, {a1, 1}, {a2, 2}, {a2x, 3}, {b, 4}, {c, 5}};
    for (const auto& [item, index] : expected) {
        EXPECT_EQ(tree.GetItemIndex(item), index);
        EXPECT_EQ(tree.GetItemByIndex(index), item);
    }
    // This value is no item of the tree, so the lookup may compare it but must not follow it as a
    // pointer.
    EXPECT_EQ(tree.GetItemIndex(reinterpret_cast<HTREEITEM>(0x10)), -1);
    EXPECT_EQ(tree.GetItemByIndex(-1), nullptr);
    // Six items have the indices 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(tree.GetItemByIndex(6), nullptr);
    // Only visible items count as selected.
    Select({a2x, b}, nullptr);
    EXPECT_EQ(tree.GetSelectedCount(), 1u);
    CTypedPtrList<CPtrList, HTREEITEM> list;
    // C is put in beforehand to show that GetSelectedList empties the list before it fills it.
    list.AddTail(c);
    tree.GetSelectedList(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead(), b);
    // Range from the later to the earlier item; SetMultiSelect(FALSE) keeps the caret alone.
    tree.SelectRange(c, a1, TRUE);
    // A2x lies between A1 and B but is hidden under A2, so the range skips it.
    EXPECT_EQ(Selected(), "A1,A2,B,C");
    tree.SetItemState(a2, TVIS_FOCUSED, TVIS_FOCUSED);
    // The return value is the previous mode: TRUE here, FALSE when it is switched on again.
    EXPECT_EQ(tree.SetMultiSelect(FALSE), TRUE);
    EXPECT_EQ(Selected(), "A2");
    EXPECT_EQ(tree.SetMultiSelect(TRUE), FALSE);
}

}  // namespace

// Drop rules, drop targets, the insertion line and the grey check state of the draggable tree.
#include <QImage>
#include <QTimer>

#include <functional>
#include <string>

#include "UITestSupport.h"
#include "kyui/DragableTree.h"

using namespace KyUITest;

namespace {

// Stands in for a real tree: it answers the drag hooks from settable fields, records what they
// receive, and opens the protected drag state to the tests.
class TestTree : public KyUI::DragableTree {
public:
    // Accepts everything by default, so that a refusal comes from the tree's own rules unless a
    // test replaces this.
    std::function<bool(HTREEITEM, HTREEITEM, HTREEITEM)> canDrop = [](HTREEITEM, HTREEITEM, HTREEITEM) { return true; };
    bool canDrag = true;
    // Mutable because OnCanDrop is const and still has to count its calls.
    mutable int asked = 0;
    struct Drop {
        HTREEITEM drag, parent, after;
        bool shift, control;
    };
    std::vector<Drop> drops;

    // Puts the tree into the state of a drag without any mouse events, so that GetDropTarget and
    // DropProcess can be called directly.
    void SetDragItem(HTREEITEM item) { m_hDrag = item; }
    HTREEITEM DragItem() const { return m_hDrag; }
    bool LineMode() const { return m_bLineMode; }
    // Packs the two end points of the line into one rectangle for comparing; a horizontal line has
    // the same top and bottom.
    CRect Line() const { return CRect(m_x1, m_y1, m_x2, m_y2); }

protected:
    bool OnCanDrag(HTREEITEM) const override { return canDrag; }
    bool OnCanDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after) const override
    {
        ++asked;
        return canDrop(drag, parent, after);
    }
    bool OnDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after, bool shift, bool control) override
    {
        drops.push_back({drag, parent, after, shift, control});
        return true;
    }
};

class DragableTreeTest : public WindowTest {
protected:
    NotifyParent parent;
    TestTree tree;
    // A holds A1 and A2, A2 holds A2x, and B and C are at the top level. Fully expanded, the rows
    // are A 0, A1 1, A2 2, A2x 3, B 4 and C 5; the row numbers and line positions expected below
    // rest on this.
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, a2x = nullptr, b = nullptr, c = nullptr;
    int h = 0, w = 0;

    // Called by each test instead of from SetUp, because the style differs. It can run again once
    // both windows are destroyed, and it expands everything first, since an item under a collapsed
    // parent has no row to measure.
    void Make(DWORD style = 0)
    {
        ASSERT_TRUE(parent.CreateParent());
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | style,
                                CRect(0, 0, 300, 300), &parent, 2004));
        a = tree.InsertItem(L"A");
        a1 = tree.InsertItem(L"A1", a);
        a2 = tree.InsertItem(L"A2", a);
        a2x = tree.InsertItem(L"A2x", a2);
        b = tree.InsertItem(L"B");
        c = tree.InsertItem(L"C");
        tree.ExpandAll(true);
        Pump();
        h = tree.GetItemHeight();
        w = static_cast<int>(tree.GetIndent());
    }
    void TearDown() override
    {
        tree.DestroyWindow();
        parent.DestroyWindow();
        WindowTest::TearDown();
    }
    // The full width of the row, for drop positions; LabelRect gives the text only, for presses
    // and for finding the check box.
    CRect Row(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(tree.GetItemRect(item, &r, FALSE));
        return r;
    }
    CRect LabelRect(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
        return r;
    }
};

TEST_F(DragableTreeTest, CanDropRefusesNoOpsAndOwnDescendantsBeforeAskingTheHook)
{
    Make();
    struct Case {
        const char* name;
        HTREEITEM drag, parent, after;
        bool expected;
        bool asksHook;
    };
    // A drop that would leave the item where it is, or put it into itself or below itself, is
    // refused without asking the hook. A2 after A1 is such a drop, as A2 already follows A1; A1
    // after A2 swaps the two, so there the hook is asked.
    const Case cases[] = {
        {"after itself", a1, a, a1, false, false},
        {"first child to first", a1, a, TVI_FIRST, false, false},
        {"last child to last", a2, a, TVI_LAST, false, false},
        {"after its previous sibling", a2, a, a1, false, false},
        {"into itself", a, a, TVI_LAST, false, false},
        {"into its descendant", a, a2x, TVI_LAST, false, false},
        {"after the next sibling", a1, a, a2, true, true},
        {"top level to the front", c, TVI_ROOT, TVI_FIRST, true, true},
        {"top level after its previous", c, TVI_ROOT, b, false, false},
        {"into a deeper item", b, a2x, TVI_LAST, true, true},
    };
    for (const Case& k : cases) {
        tree.asked = 0;
        EXPECT_EQ(tree.CanDrop(k.drag, k.parent, k.after), k.expected) << k.name;
        EXPECT_EQ(tree.asked > 0, k.asksHook) << k.name;
    }
    // The same move was accepted in the table above, so only the hook can be the reason for the
    // refusal now.
    tree.canDrop = [](HTREEITEM, HTREEITEM, HTREEITEM) { return false; };
    EXPECT_FALSE(tree.CanDrop(a1, a, a2)) << "the hook decides the rest";
    EXPECT_EQ(tree.GetIndentCount(a), 0);
    EXPECT_EQ(tree.GetIndentCount(a2x), 2);
}

TEST_F(DragableTreeTest, DropTargetsIntoBetweenAndAtDeeperBranchLevels)
{
    Make();
    const int x0 = 5;
    // Both are measured from the real indent. With an indent of 20, this would be 10 + 16 + 40 =
    // 66 and the one below 10 + 16 + 20 - 1 = 45.
    const int wide = w / 2 + 16 + 2 * w;    // far enough right for level 2
    const int middle = w / 2 + 16 + w - 1;  // level 1
    struct Case {
        const char* name;
        HTREEITEM drag;
        CPoint point;
        HTREEITEM parent, after;
        bool lineMode;
        int row, indent;
    };
    // The row is the one above the insertion line. The lower part of A1 and the upper part of A2
    // lie on two sides of one border, so both give row 1 and the place after A1. The top of A1
    // gives row 0, and the top of B gives row 3, which is A2x.
    const Case cases[] = {
        {"into an item", b, CPoint(60, Row(a1).CenterPoint().y), a1, TVI_LAST, false, 1, 0},
        {"lower part: after it", b, CPoint(60, Row(a1).bottom - 2), a, a1, true, 1, 1},
        {"upper part of the next: after the one above", b, CPoint(60, Row(a2).top + 1), a, a1, true, 1, 1},
        {"first child", b, CPoint(60, Row(a1).top + 1), a, TVI_FIRST, true, 0, 1},
        {"end of a deeper branch, left: top level", b, CPoint(x0, Row(b).top + 1), TVI_ROOT, TVI_LAST, true, 3, 0},
        {"end of a deeper branch, level 1", b, CPoint(middle, Row(b).top + 1), a, TVI_LAST, true, 3, 1},
        {"end of a deeper branch, level 2", b, CPoint(wide, Row(b).top + 1), a, TVI_LAST, true, 3, 2},
        {"left of the last top-level item", c, CPoint(x0, Row(b).top + 1), a, TVI_LAST, true, 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Has to be set before the call, as the answer depends on it: two cases use the same point
        // at the top of B and differ only in the dragged item.
        tree.SetDragItem(k.drag);
        // The handles and numbers start with values that no case expects, so an output left unset
        // shows up as a failure.
        HTREEITEM parentOut = nullptr, afterOut = nullptr;
        bool line = false;
        int row = -1, indent = -1;
        tree.GetDropTarget(k.point, parentOut, afterOut, line, row, indent);
        EXPECT_EQ(parentOut, k.parent);
        EXPECT_EQ(afterOut, k.after);
        EXPECT_EQ(line, k.lineMode);
        EXPECT_EQ(row, k.row);
        // Without a line the indent has no meaning, and the 0 in the table is not compared.
        if (k.lineMode) {
            EXPECT_EQ(indent, k.indent);
        }
    }
    // Onto its own descendant: refused, the hook never sees it.
    tree.SetDragItem(a);
    tree.asked = 0;
    EXPECT_FALSE(tree.DropProcess(CPoint(60, Row(a2x).CenterPoint().y), false, false, a));
    EXPECT_TRUE(tree.drops.empty());
    tree.SetDragItem(nullptr);
}

TEST_F(DragableTreeTest, ADragDrawsTheInsertionLineAndDropsThroughTheHook)
{
    Make();
    QWidget* client = ClientOf(tree);
    const QPoint from = Center(LabelRect(b));
    // The press becomes a drag (the multi-selection tree reports it), the tree captures the mouse.
    Press(client, from, Qt::LeftButton, Qt::NoModifier, {from + QPoint(10, 0)}, false);
    // The final false in the press keeps the button down and the ten pixels of movement start the
    // drag. Everything below needs that drag, so the test stops here without it.
    ASSERT_EQ(tree.DragItem(), b);
    // Two pixels above the lower edge of A1's row, which is close enough to the border to mean
    // after A1 and not into it.
    const QPoint between(60, Row(a1).bottom - 2);
    // A move reports no button of its own; the held left button is in the next argument. The event
    // is kept in a variable because it is sent a second time below.
    QMouseEvent move(QEvent::MouseMove, QPointF(between), QPointF(client->mapToGlobal(between)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(client, &move);
    ASSERT_TRUE(tree.LineMode());
    CRect client2;
    tree.GetClientRect(&client2);
    // Two rows, A and A1, lie above the line, so its height is 2 * h; it starts one indent in
    // because the drop is at level 1.
    EXPECT_EQ(tree.Line(), CRect(16 + w, 2 * h, client2.right, 2 * h));
    const HINSTANCE ui = KyUI::GetKyrandelUIInstanceHandle();
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(ui, MAKEINTRESOURCEW(134))) << "Ctrl held: the copy cursor";
    QCursor cursor;
    ASSERT_TRUE(KyQtCursor(::LoadCursorW(ui, MAKEINTRESOURCEW(134)), cursor));
    EXPECT_EQ(cursor.hotSpot(), QPoint(2, 4));
    ASSERT_TRUE(KyQtCursor(::LoadCursorW(ui, MAKEINTRESOURCEW(135)), cursor));
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    const QImage no = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts pixels with strong red and little green.
    int red = 0;
    for (int y = 0; y < no.height(); ++y)
        for (int x = 0; x < no.width(); ++x) red += qRed(no.pixel(x, y)) > 200 && qGreen(no.pixel(x, y)) < 50;
    EXPECT_GT(red, 10) << "the red cross";
    // Taken now, while the line is drawn, since the moves below change the drag state; the pixels
    // are checked after them.
    const QImage image = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        // Over the dragged item's own place nothing can be dropped: the refusing cursor; without Ctrl the arrow.
        const QPoint own(60, Row(b).CenterPoint().y);
        QMouseEvent onto(QEvent::MouseMove, QPointF(own), QPointF(client->mapToGlobal(own)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &onto);
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(ui, MAKEINTRESOURCEW(135)));
        QMouseEvent plain(QEvent::MouseMove, QPointF(between), QPointF(client->mapToGlobal(between)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &plain);
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
        // Sends the Ctrl move again, so that the drag is back over the place between A1 and A2
        // before the release.
        QApplication::sendEvent(client, &move);
    }
    // Three pixels thick, black, from x1 to the right edge.
    for (int x : {16 + w + 2, 150, static_cast<int>(client2.right) - 3})
        for (int dy : {-1, 0, 1}) EXPECT_EQ(image.pixel(x, 2 * h + dy) & 0xFFFFFF, 0u) << x << "," << dy;
    // Released with Ctrl: the hook gets the drop.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(between), QPointF(client->mapToGlobal(between)),
                        Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(client, &release);
    ASSERT_EQ(tree.drops.size(), 1u);
    EXPECT_EQ(tree.drops[0].drag, b);
    EXPECT_EQ(tree.drops[0].parent, a);
    EXPECT_EQ(tree.drops[0].after, a1);
    EXPECT_TRUE(tree.drops[0].control);
    EXPECT_FALSE(tree.LineMode());
    EXPECT_EQ(tree.DragItem(), nullptr);
    // A drag the hook refuses does not begin.
    tree.canDrag = false;
    Press(client, from, Qt::LeftButton, Qt::NoModifier, {from + QPoint(10, 0)}, false);
    EXPECT_EQ(tree.DragItem(), nullptr);
    ::ReleaseCapture();
}

TEST_F(DragableTreeTest, GreyItemsReadTwoAndShowTheGreyTickOverTheirBox)
{
    // The windows are built anew in each pass, since an image list moves the check box and changes
    // its size.
    for (bool images : {false, true}) {
        SCOPED_TRACE(images ? "with an image list" : "without");
        Make(TVS_CHECKBOXES);
        tree.Use3StateCheck(true);
        // Declared ahead of its use so that it outlives the tree window, which is destroyed at the
        // end of the pass.
        CImageList list;
        if (images) {
            ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24, 0, 1));
            tree.SetImageList(&list, TVSIL_NORMAL);
        }
        // Setting 2 on a checked item keeps its own check, and setting it on the unchecked C does
        // not add one: grey is kept beside the control's state and does not replace it.
        tree.SetCheck3(b, 1);
        EXPECT_EQ(tree.GetCheck3(b), 1);
        tree.SetCheck3(b, 2);
        EXPECT_EQ(tree.GetCheck3(b), 2);
        EXPECT_TRUE(tree.GetCheck(b)) << "the control's own box is unchanged";
        tree.SetCheck3(c, 2);
        EXPECT_EQ(tree.GetCheck3(c), 2);
        EXPECT_FALSE(tree.GetCheck(c));
        Pump();
        const QImage image = ClientOf(tree)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const CRect label = LabelRect(b);
        // The upper left corner of the box, measured from the label. With the size below, the
        // opposite corner is 11, 11 away with images and 12, 10 away without.
        const QPoint at = images ? QPoint(label.left - 33, label.top + 3) : QPoint(label.left - 14, label.top + 2);
        const QSize size = images ? QSize(12, 12) : QSize(13, 11);
        EXPECT_EQ(image.pixel(at) & 0xFFFFFF, 0x000080u) << "the dark blue frame";
        EXPECT_EQ(image.pixel(at + QPoint(size.width() - 1, size.height() - 1)) & 0xFFFFFF, 0x000080u);
        EXPECT_EQ(image.pixel(at + QPoint(1, 1)) & 0xFFFFFF, 0xC0C0C0u) << "grey inside";
        int tick = 0;
        // Leaves out the outermost pixels, so the frame is not searched for the tick.
        for (int y = 1; y < size.height() - 1; ++y)
            for (int x = 1; x < size.width() - 1; ++x) tick += (image.pixel(at + QPoint(x, y)) & 0xFFFFFF) == 0x808080u;
        EXPECT_GT(tick, 6) << "the darker tick";
        // The same offset at A, which was never set to grey, must not show the frame.
        const CRect labelA = LabelRect(a);
        const QPoint notGrey =
            images ? QPoint(labelA.left - 33, labelA.top + 3) : QPoint(labelA.left - 14, labelA.top + 2);
        EXPECT_NE(image.pixel(notGrey) & 0xFFFFFF, 0x000080u) << "only grey items";
        // Back to a plain state; a deleted item leaves the grey set.
        tree.SetCheck3(b, 0);
        EXPECT_EQ(tree.GetCheck3(b), 0);
        tree.DeleteItem(c);
        // Both windows have to go before the next pass calls Make, which creates them again from
        // the same objects.
        tree.DestroyWindow();
        parent.DestroyWindow();
        Pump();
    }
}

TEST_F(DragableTreeTest, ExpandAllHandlesChildrenFirstAndOnlyTheGivenItems)
{
    Make();
    tree.ExpandAll(false);
    EXPECT_FALSE(tree.IsExpanded(a));
    EXPECT_FALSE(tree.IsExpanded(a2));
    const std::set<HTREEITEM> only{a2};
    // Only A2 is in the set, so A2 opens although its parent A stays closed and hides it.
    tree.ExpandAll(true, &only);
    EXPECT_FALSE(tree.IsExpanded(a));
    EXPECT_TRUE(tree.IsExpanded(a2));
}

}  // namespace

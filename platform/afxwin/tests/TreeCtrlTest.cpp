#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeView>

#include <cstring>
#include <cwchar>

#include "ControlTestSupport.h"
#include "afxwin/ImageList.h"

namespace {

class TreeCtrlTest : public WindowTest {
protected:
    CNotifyParent parent;
    CTreeCtrl tree;
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, a2x = nullptr, b = nullptr, c = nullptr;

    void Make(DWORD style)
    {
        ASSERT_TRUE(parent.CreateParent());
        parent.tree = &tree;
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 300), &parent, 2004));
        // A(A1, A2(A2x)), B, C
        a = tree.InsertItem(L"A");
        a1 = tree.InsertItem(L"A1", a);
        a2 = tree.InsertItem(L"A2", a);
        a2x = tree.InsertItem(L"A2x", a2);
        b = tree.InsertItem(L"B");
        c = tree.InsertItem(L"C");
        Pump();
    }
    void TearDown() override
    {
        tree.DestroyWindow();
        parent.DestroyWindow();
        WindowTest::TearDown();
    }
    QWidget* Client() { return ClientOf(tree); }
    RECT Rect(HTREEITEM item, BOOL textOnly)
    {
        RECT r{};
        EXPECT_TRUE(tree.GetItemRect(item, &r, textOnly));
        return r;
    }
    void Key(int qtKey)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(tree.KyWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QApplication::sendEvent(tree.KyWidget(), &release);
    }
};

TEST_F(TreeCtrlTest, NextItemDirectionsFollowExpansion)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    tree.Expand(a, TVE_EXPAND);
    struct Case {
        HTREEITEM from;
        UINT code;
        HTREEITEM expected;
    } cases[] = {
        {nullptr, TVGN_ROOT, a},         {a, TVGN_NEXT, b},
        {c, TVGN_NEXT, nullptr},         {b, TVGN_PREVIOUS, a},
        {a, TVGN_PREVIOUS, nullptr},     {a2x, TVGN_PARENT, a2},
        {a, TVGN_PARENT, nullptr},       {a, TVGN_CHILD, a1},
        {b, TVGN_CHILD, nullptr},        {nullptr, TVGN_CHILD, a},
        {a, TVGN_NEXTVISIBLE, a1},       {a2, TVGN_NEXTVISIBLE, b},
        {b, TVGN_PREVIOUSVISIBLE, a2},   {a1, TVGN_PREVIOUSVISIBLE, a},
        {nullptr, TVGN_FIRSTVISIBLE, a}, {nullptr, TVGN_LASTVISIBLE, c},
        {nullptr, TVGN_CARET, nullptr},  {nullptr, TVGN_DROPHILITE, nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tree.GetNextItem(k.from, k.code), k.expected)
            << "code " << k.code << " from " << tree.GetItemText(k.from).GetString();
    tree.Expand(a2, TVE_EXPAND);
    EXPECT_EQ(tree.GetNextItem(a2, TVGN_NEXTVISIBLE), a2x);
    EXPECT_EQ(tree.GetNextItem(b, TVGN_PREVIOUSVISIBLE), a2x);
    tree.Expand(a, TVE_COLLAPSE);
    EXPECT_EQ(tree.GetNextItem(a, TVGN_NEXTVISIBLE), b);
    EXPECT_EQ(tree.GetNextItem(b, TVGN_PREVIOUSVISIBLE), a);
    // Messages reach the same answers.
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(a))),
              a1);
    EXPECT_EQ(tree.GetCount(), 6u);
    tree.SelectDropTarget(b);
    EXPECT_EQ(tree.GetDropHilightItem(), b);
    EXPECT_EQ(tree.GetItemState(b, TVIS_DROPHILITED), static_cast<UINT>(TVIS_DROPHILITED));
    tree.SelectDropTarget(nullptr);
    EXPECT_EQ(tree.GetItemState(b, TVIS_DROPHILITED), 0u);
}

TEST_F(TreeCtrlTest, ScrollMessagesMoveTheFirstVisibleItem)
{
    Make(0);
    std::vector<HTREEITEM> items{a, b, c};
    for (int i = 0; i < 60; ++i) items.push_back(tree.InsertItem(L"more"));
    Pump();
    EXPECT_EQ(tree.GetFirstVisibleItem(), a);
    tree.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(tree.GetFirstVisibleItem(), b);
    tree.SendMessage(WM_VSCROLL, SB_BOTTOM);
    RECT last{};
    ASSERT_TRUE(tree.GetItemRect(items.back(), &last, FALSE));
    RECT client{};
    tree.GetClientRect(&client);
    EXPECT_LE(last.bottom, client.bottom);
    tree.SelectSetFirstVisible(c);
    EXPECT_EQ(tree.GetFirstVisibleItem(), c);
    tree.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(tree.GetFirstVisibleItem(), a);
}

TEST_F(TreeCtrlTest, ALongItemScrollsSidewaysUnlessTheStyleForbidsIt)
{
    for (const DWORD style : {DWORD(0), DWORD(TVS_NOHSCROLL)}) {
        SCOPED_TRACE(style);
        Make(style);
        tree.InsertItem(std::wstring(120, L'W').c_str(), a);
        tree.Expand(a, TVE_EXPAND);
        Pump();
        auto* view = qobject_cast<QTreeView*>(tree.KyWidget());
        ASSERT_NE(view, nullptr);
        const QScrollBar* bar = view->horizontalScrollBar();
        if (style & TVS_NOHSCROLL) {
            EXPECT_FALSE(bar->isVisible());
        } else {
            // The whole text can be scrolled into view.
            EXPECT_TRUE(bar->isVisible());
            EXPECT_GE(bar->maximum() + view->viewport()->width(),
                      view->fontMetrics().horizontalAdvance(QString(120, u'W')));
        }
        tree.DestroyWindow();
        parent.DestroyWindow();
    }
}

TEST_F(TreeCtrlTest, InsertPositionsAndItemData)
{
    Make(0);
    HTREEITEM first = tree.InsertItem(L"first", TVI_ROOT, TVI_FIRST);
    HTREEITEM afterA = tree.InsertItem(L"afterA", TVI_ROOT, a);
    EXPECT_EQ(tree.GetRootItem(), first);
    EXPECT_EQ(tree.GetNextSiblingItem(a), afterA);
    EXPECT_EQ(tree.GetNextSiblingItem(afterA), b);
    HTREEITEM sorted = tree.InsertItem(L"a15", a, TVI_SORT);
    EXPECT_EQ(tree.GetPrevSiblingItem(sorted), a1);
    EXPECT_EQ(tree.GetNextSiblingItem(sorted), a2);
    EXPECT_TRUE(tree.SetItemData(b, 42));
    EXPECT_EQ(tree.GetItemData(b), 42u);
    EXPECT_TRUE(tree.SetItemImage(b, 3, 4));
    int image = 0, selected = 0;
    EXPECT_TRUE(tree.GetItemImage(b, image, selected));
    EXPECT_EQ(image, 3);
    EXPECT_EQ(selected, 4);
    tree.SetItemState(b, TVIS_BOLD, TVIS_BOLD);
    EXPECT_EQ(tree.GetItemState(b, 0xFFFF), static_cast<UINT>(TVIS_BOLD));
    tree.SetItemText(b, L"beta");
    EXPECT_EQ(tree.GetItemText(b), CString(L"beta"));
    EXPECT_TRUE(tree.ItemHasChildren(a));
    EXPECT_FALSE(tree.ItemHasChildren(b));
}

TEST_F(TreeCtrlTest, ClickSendsClickThenSelectionChangeAndAVetoKeepsTheSelection)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    tree.SelectItem(a);
    parent.log.clear();
    Click(Client(), Center(Rect(b, TRUE)));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    // The click is reported while the old item is still selected.
    EXPECT_EQ(parent.Find(NM_CLICK)->caretAtNotify, a);
    const NotifyRecord* changed = parent.Find(TVN_SELCHANGEDW);
    EXPECT_EQ(changed->tree.action, static_cast<UINT>(TVC_BYMOUSE));
    EXPECT_EQ(changed->tree.itemOld.hItem, a);
    EXPECT_EQ(changed->tree.itemNew.hItem, b);
    EXPECT_EQ(changed->tree.itemNew.state & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_EQ(tree.GetItemState(a, TVIS_SELECTED), 0u);

    parent.log.clear();
    parent.results[TVN_SELCHANGINGW] = TRUE;
    Click(Client(), Center(Rect(c, TRUE)));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGINGW}));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_FALSE(tree.SelectItem(c));

    // A handled click does no default processing.
    parent.results.clear();
    parent.results[NM_CLICK] = TRUE;
    parent.log.clear();
    Click(Client(), Center(Rect(c, TRUE)));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_CLICK}));
    EXPECT_EQ(tree.GetSelectedItem(), b);
}

TEST_F(TreeCtrlTest, ButtonClickExpandsWithNotificationsThatMayVeto)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    UINT flags = 0;
    const RECT row = Rect(a, FALSE);
    const RECT label = Rect(a, TRUE);
    const CPoint button(label.left - static_cast<int>(tree.GetIndent()) / 2, (row.top + row.bottom) / 2);
    ASSERT_EQ(tree.HitTest(button, &flags), a);
    ASSERT_EQ(flags, static_cast<UINT>(TVHT_ONITEMBUTTON));

    parent.results[TVN_ITEMEXPANDINGW] = TRUE;
    Click(Client(), QPoint(button.x, button.y));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW}));
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), 0u);

    parent.results.clear();
    parent.log.clear();
    Click(Client(), QPoint(button.x, button.y));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(parent.Find(TVN_ITEMEXPANDINGW)->tree.action, static_cast<UINT>(TVE_EXPAND));
    EXPECT_EQ(parent.Find(TVN_ITEMEXPANDINGW)->tree.itemNew.hItem, a);
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
    Rect(a1, FALSE);

    parent.log.clear();
    Click(Client(), QPoint(button.x, button.y));
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(parent.Find(TVN_ITEMEXPANDINGW)->tree.action, static_cast<UINT>(TVE_COLLAPSE));
    RECT hidden{};
    EXPECT_FALSE(tree.GetItemRect(a1, &hidden, FALSE));
}

TEST_F(TreeCtrlTest, ExpandMemberReportsOnlyTheFirstOpening)
{
    Make(TVS_HASBUTTONS);
    EXPECT_TRUE(tree.Expand(a2, TVE_EXPAND));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(tree.GetItemState(a2, TVIS_EXPANDEDONCE), static_cast<UINT>(TVIS_EXPANDEDONCE));
    parent.log.clear();
    tree.Expand(a2, TVE_COLLAPSE);
    tree.Expand(a2, TVE_TOGGLE);
    EXPECT_TRUE(parent.Codes().empty());
    EXPECT_EQ(tree.GetItemState(a2, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
    // Collapsing with reset removes the children, and the next opening reports again.
    tree.Expand(a2, TVE_COLLAPSE | TVE_COLLAPSERESET);
    EXPECT_EQ(tree.GetChildItem(a2), nullptr);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_DELETEITEMW}));
    // Leaves do not open.
    EXPECT_FALSE(tree.Expand(b, TVE_EXPAND));
}

TEST_F(TreeCtrlTest, HitTestFlagsCoverEveryPartOfARow)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    tree.Expand(a, TVE_EXPAND);
    Pump();
    const RECT label = Rect(a1, TRUE);
    const RECT row = Rect(a1, FALSE);
    const int y = (row.top + row.bottom) / 2;
    const int indent = static_cast<int>(tree.GetIndent());
    RECT client{};
    tree.GetClientRect(&client);
    const RECT last = Rect(c, FALSE);
    struct Case {
        CPoint pt;
        UINT flags;
        HTREEITEM item;
    } cases[] = {
        {CPoint(label.left + 2, y), TVHT_ONITEMLABEL, a1},
        {CPoint(label.left - 8, y), TVHT_ONITEMSTATEICON, a1},
        {CPoint(label.right + 10, y), TVHT_ONITEMRIGHT, a1},
        // A1 has no children: its button column is indent; so is the column of its parent level.
        {CPoint(label.left - 16 - indent / 2, y), TVHT_ONITEMINDENT, a1},
        {CPoint(2, y), TVHT_ONITEMINDENT, a1},
        {CPoint(10, last.bottom + 20), TVHT_NOWHERE, nullptr},
        {CPoint(10, -5), TVHT_ABOVE, nullptr},
        {CPoint(10, client.bottom + 5), TVHT_BELOW, nullptr},
        {CPoint(-3, y), TVHT_TOLEFT, nullptr},
        {CPoint(client.right + 3, y), TVHT_TORIGHT, nullptr},
        {CPoint(-3, -3), TVHT_TOLEFT | TVHT_ABOVE, nullptr},
    };
    for (const Case& k : cases) {
        UINT flags = 0;
        EXPECT_EQ(tree.HitTest(k.pt, &flags), k.item) << k.pt.x << "," << k.pt.y;
        EXPECT_EQ(flags, k.flags) << k.pt.x << "," << k.pt.y;
    }
    TVHITTESTINFO info{{label.left + 2, y}, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))), a1);
    EXPECT_EQ(info.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    EXPECT_EQ(tree.SendMessage(TVM_GETITEMHEIGHT), row.bottom - row.top);
}

TEST_F(TreeCtrlTest, CheckBoxesToggleAfterTheClickNotificationAndWithSpace)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    EXPECT_EQ(tree.GetItemState(b, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_FALSE(tree.GetCheck(b));
    EXPECT_TRUE(tree.SetCheck(b, TRUE));
    EXPECT_TRUE(tree.GetCheck(b));
    tree.SetCheck(b, FALSE);

    const RECT label = Rect(b, TRUE);
    const QPoint box(label.left - 8, (label.top + label.bottom) / 2);
    UINT flags = 0;
    ASSERT_EQ(tree.HitTest(CPoint(box.x(), box.y()), &flags), b);
    ASSERT_EQ(flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));
    parent.handler = [this](NMHDR* hdr, NotifyRecord& r) -> LRESULT {
        if (hdr->code == NM_CLICK) r.checkAtNotify = tree.GetCheck(b);
        return 0;
    };
    Click(Client(), box);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_CLICK}));
    EXPECT_EQ(parent.Find(NM_CLICK)->checkAtNotify, FALSE);
    EXPECT_TRUE(tree.GetCheck(b));
    // The check box click does not select.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    Click(Client(), box);
    EXPECT_FALSE(tree.GetCheck(b));

    tree.SelectItem(c);
    tree.SetFocus();
    Key(Qt::Key_Space);
    EXPECT_TRUE(tree.GetCheck(c));
    Key(Qt::Key_Space);
    EXPECT_FALSE(tree.GetCheck(c));
}

TEST_F(TreeCtrlTest, KeysMoveTheCaretThroughShownItems)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    tree.SelectItem(a);
    tree.SetFocus();
    parent.log.clear();
    Key(Qt::Key_Right);  // opens A
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
    Key(Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    const NotifyRecord* changed = parent.Find(TVN_SELCHANGEDW);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->tree.action, static_cast<UINT>(TVC_BYKEYBOARD));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedItem(), b);
    Key(Qt::Key_Up);
    Key(Qt::Key_Left);  // to the parent of A2
    EXPECT_EQ(tree.GetSelectedItem(), a);
    Key(Qt::Key_Left);  // closes A
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), 0u);
    Key(Qt::Key_End);
    EXPECT_EQ(tree.GetSelectedItem(), c);
}

TEST_F(TreeCtrlTest, CollapsingMovesAHiddenCaretToTheCollapsedItem)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    tree.Expand(a, TVE_EXPAND);
    tree.Expand(a2, TVE_EXPAND);
    tree.SelectItem(a2x);
    parent.log.clear();
    tree.Expand(a, TVE_COLLAPSE);
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    // Selecting an item under a collapsed parent opens the way to it.
    tree.SelectItem(a2x);
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
}

TEST_F(TreeCtrlTest, DragBeginsPastTheDragDistanceUnlessDisabled)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    const QPoint start = Center(Rect(b, TRUE));
    SendMouse(Client(), QEvent::MouseButtonPress, start);
    SendMouse(Client(), QEvent::MouseMove, start + QPoint(2, 1));
    EXPECT_TRUE(parent.Codes().empty());
    SendMouse(Client(), QEvent::MouseMove, start + QPoint(12, 6));
    SendMouse(Client(), QEvent::MouseButtonRelease, start + QPoint(12, 6));
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TVN_BEGINDRAGW}));
    const NotifyRecord& drag = *parent.Find(TVN_BEGINDRAGW);
    EXPECT_EQ(drag.tree.itemNew.hItem, b);
    EXPECT_EQ(drag.tree.ptDrag.x, start.x());
    EXPECT_EQ(drag.tree.ptDrag.y, start.y());
    // No click and no selection after a drag.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);

    tree.ModifyStyle(0, TVS_DISABLEDRAGDROP);
    parent.log.clear();
    SendMouse(Client(), QEvent::MouseButtonPress, start, Qt::RightButton);
    SendMouse(Client(), QEvent::MouseMove, start + QPoint(12, 6), Qt::RightButton);
    SendMouse(Client(), QEvent::MouseButtonRelease, start + QPoint(12, 6), Qt::RightButton);
    EXPECT_TRUE(parent.Codes().empty());
}

TEST_F(TreeCtrlTest, FocusAndFontReachTheControl)
{
    Make(0);
    parent.log.clear();
    tree.SendMessage(WM_SETFOCUS);
    tree.SendMessage(WM_KILLFOCUS);
    std::vector<UINT> focus;
    for (UINT code : parent.Codes(true))
        if (code != NM_CUSTOMDRAW) focus.push_back(code);
    EXPECT_EQ(focus, (std::vector<UINT>{NM_SETFOCUS, NM_KILLFOCUS}));
    LOGFONTW lf{};
    lf.lfHeight = -40;
    wcscpy(lf.lfFaceName, L"Arial");
    CFont big;
    ASSERT_TRUE(big.CreateFontIndirect(&lf));
    const SHORT before = tree.GetItemHeight();
    tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(big.GetSafeHandle()), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(tree.SendMessage(WM_GETFONT)), static_cast<HFONT>(big.GetSafeHandle()));
    EXPECT_GT(tree.GetItemHeight(), before + 10);
    RECT r = Rect(b, FALSE);
    EXPECT_EQ(r.bottom - r.top, tree.GetItemHeight());
    // A height of one's own stays.
    tree.SetItemHeight(20);
    tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    EXPECT_EQ(tree.GetItemHeight(), 20);
}

TEST_F(TreeCtrlTest, RightClickAndDoubleClick)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    const QPoint at = Center(Rect(a, TRUE));
    Click(Client(), at, Qt::RightButton);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_RCLICK}));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    parent.log.clear();
    SendMouse(Client(), QEvent::MouseButtonDblClick, at);
    SendMouse(Client(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_DBLCLK, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
    parent.results[NM_DBLCLK] = TRUE;
    SendMouse(Client(), QEvent::MouseButtonDblClick, at);
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
}

TEST_F(TreeCtrlTest, LabelEditingMayBeRefusedAndItsEndDecidesTheText)
{
    Make(TVS_EDITLABELS);
    parent.results[TVN_BEGINLABELEDITW] = TRUE;
    EXPECT_EQ(tree.EditLabel(b), nullptr);
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TVN_BEGINLABELEDITW}));
    EXPECT_EQ(parent.Find(TVN_BEGINLABELEDITW)->text, L"B");
    EXPECT_EQ(parent.Find(TVN_BEGINLABELEDITW)->tree.itemNew.hItem, b);

    struct Case {
        LRESULT answer;
        bool cancel;
        const wchar_t* expected;
        bool textNull;
    } cases[] = {{FALSE, false, L"B", false}, {TRUE, false, L"Bee", false}, {TRUE, true, L"Bee", true}};
    for (const Case& k : cases) {
        parent.results.clear();
        parent.results[TVN_ENDLABELEDITW] = k.answer;
        parent.log.clear();
        parent.log.clear();
        CEdit* edit = tree.EditLabel(b);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(tree.GetEditControl(), edit);
        CString shown;
        edit->GetWindowText(shown);
        EXPECT_EQ(shown, tree.GetItemText(b));
        edit->SetWindowText(L"Bee");
        EXPECT_TRUE(tree.EndEditLabelNow(k.cancel));
        EXPECT_EQ(tree.GetEditControl(), nullptr);
        ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TVN_BEGINLABELEDITW, TVN_ENDLABELEDITW}));
        EXPECT_EQ(parent.Find(TVN_ENDLABELEDITW)->textNull, k.textNull);
        if (!k.textNull) {
            EXPECT_EQ(parent.Find(TVN_ENDLABELEDITW)->text, L"Bee");
        }
        EXPECT_EQ(tree.GetItemText(b), CString(k.expected));
    }
    // Enter takes the text, Esc drops it.
    parent.results[TVN_ENDLABELEDITW] = TRUE;
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, L"Sea"}, std::pair{Qt::Key_Escape, L"Sea"}}) {
        CEdit* edit = tree.EditLabel(c);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText(key == Qt::Key_Return ? L"Sea" : L"Ocean");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(edit->KyWidget(), &press);
        EXPECT_EQ(tree.GetEditControl(), nullptr);
        EXPECT_EQ(tree.GetItemText(c), CString(expected));
        Pump();
    }
}

TEST_F(TreeCtrlTest, DeletingReportsEveryItemChildrenFirstWhileItIsStillThere)
{
    Make(0);
    tree.SetItemData(a2x, 7);
    std::vector<std::wstring> seen;
    std::vector<DWORD_PTR> data;
    parent.handler = [&](NMHDR* hdr, NotifyRecord&) -> LRESULT {
        if (hdr->code == TVN_DELETEITEMW) {
            HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(hdr)->itemOld.hItem;
            seen.push_back(tree.GetItemText(item).GetString());
            data.push_back(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemOld.lParam);
        }
        return 0;
    };
    tree.SelectItem(a2);
    EXPECT_TRUE(tree.DeleteItem(a2));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"A2x", L"A2"}));
    EXPECT_EQ(data.front(), 7u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(a1), nullptr);
    seen.clear();
    EXPECT_TRUE(tree.SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"A1", L"A", L"B", L"C"}));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(TreeCtrlTest, CustomDrawStagesAndItemColors)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    tree.SelectItem(c);
    parent.handler = [this](NMHDR* hdr, NotifyRecord& r) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        switch (cd->nmcd.dwDrawStage) {
            case CDDS_PREPAINT:
                return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            case CDDS_ITEMPREPAINT:
                if (reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == b) {
                    cd->clrText = RGB(255, 0, 0);
                    cd->clrTextBk = RGB(0, 0, 255);
                    return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
                }
                if (reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == a) return CDRF_SKIPDEFAULT;
                (void)r;
                return CDRF_DODEFAULT;
            default:
                return CDRF_DODEFAULT;
        }
    };
    parent.log.clear();
    const QImage image = tree.KyWidget()->grab().toImage();
    std::vector<std::pair<DWORD, HTREEITEM>> stages;
    UINT selectedState = 0;
    for (const NotifyRecord& r : parent.log)
        if (r.code == NM_CUSTOMDRAW) {
            stages.emplace_back(r.draw.nmcd.dwDrawStage, reinterpret_cast<HTREEITEM>(r.draw.nmcd.dwItemSpec));
            if (r.draw.nmcd.dwItemSpec == reinterpret_cast<DWORD_PTR>(c)) selectedState = r.draw.nmcd.uItemState;
        }
    const std::vector<std::pair<DWORD, HTREEITEM>> expected = {{CDDS_PREPAINT, nullptr}, {CDDS_ITEMPREPAINT, a},
                                                               {CDDS_ITEMPREPAINT, b},   {CDDS_ITEMPOSTPAINT, b},
                                                               {CDDS_ITEMPREPAINT, c},   {CDDS_POSTPAINT, nullptr}};
    EXPECT_EQ(stages, expected);
    EXPECT_EQ(selectedState & CDIS_SELECTED, static_cast<UINT>(CDIS_SELECTED));
    // B's label is drawn on blue; A (skipped) shows no text at all.
    const RECT lb = Rect(b, TRUE);
    const QColor back = image.pixelColor(lb.left + 1, lb.top + 1);
    EXPECT_EQ(back, QColor(0, 0, 255));
    int red = 0;
    for (int x = lb.left; x < lb.right; ++x)
        for (int y = lb.top; y < lb.bottom; ++y)
            if (image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).blue() < 150) ++red;
    EXPECT_GT(red, 3);
    const RECT la = Rect(a, TRUE);
    const QColor base = image.pixelColor(la.right + 30, la.top + 1);
    for (int x = la.left; x < la.right; ++x)
        for (int y = la.top; y < la.bottom; ++y) ASSERT_EQ(image.pixelColor(x, y), base) << x << "," << y;
}

// Three 16x16 images, each filled with one colour.
void MakeImages(CImageList& list, const COLORREF (&colors)[3])
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&dc, 48, 16));
    CBitmap* old = dc.SelectObject(&strip);
    for (int i = 0; i < 3; ++i) dc.FillSolidRect(16 * i, 0, 16, 16, colors[i]);
    dc.SelectObject(old);
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24, 0, 1));
    ASSERT_EQ(list.Add(&strip, static_cast<CBitmap*>(nullptr)), 0);
}

TEST_F(TreeCtrlTest, ImagesOfTheItemAndOfTheSelectedItemAreDrawnBeforeTheLabel)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    CImageList images;
    const COLORREF colors[3] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255)};
    MakeImages(images, colors);
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);
    tree.SetItemImage(b, 1, 2);
    tree.SelectItem(c);
    tree.SetItemImage(c, 1, 2);
    const QImage image = tree.KyWidget()->grab().toImage();
    UINT flags = 0;
    const RECT lb = Rect(b, TRUE);
    const QPoint iconB(lb.left - 8, (lb.top + lb.bottom) / 2);
    EXPECT_EQ(tree.HitTest(CPoint(iconB.x(), iconB.y()), &flags), b);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMICON));
    EXPECT_EQ(image.pixelColor(iconB), QColor(0, 200, 0));
    const RECT lc = Rect(c, TRUE);
    EXPECT_EQ(image.pixelColor(lc.left - 8, (lc.top + lc.bottom) / 2), QColor(0, 0, 255));
    const RECT la = Rect(a, TRUE);
    EXPECT_EQ(image.pixelColor(la.left - 8, (la.top + la.bottom) / 2), QColor(255, 0, 0));
    tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(TreeCtrlTest, CustomDrawHandlersDrawThroughTheirDeviceContext)
{
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    parent.handler = [this](NMHDR* hdr, NotifyRecord&) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT && reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == b) {
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            dc->FillSolidRect(cd->nmcd.rc.right - 10, cd->nmcd.rc.top, 10, 4, RGB(0, 255, 255));
        }
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYPOSTPAINT;
        if (cd->nmcd.dwDrawStage == CDDS_POSTPAINT) {
            // An insertion line across the client area under A.
            RECT row{};
            std::memcpy(&row, &a, sizeof a);
            tree.SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row));
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
            CPen* old = dc->SelectObject(&pen);
            dc->MoveTo(0, row.bottom);
            dc->LineTo(cd->nmcd.rc.right, row.bottom);
            dc->SelectObject(old);
        }
        return CDRF_DODEFAULT;
    };
    const QImage image = tree.KyWidget()->grab().toImage();
    const RECT rb = Rect(b, FALSE);
    EXPECT_EQ(image.pixelColor(rb.right - 5, rb.top + 3), QColor(0, 255, 255));
    EXPECT_NE(image.pixelColor(rb.right - 15, rb.top + 3), QColor(0, 255, 255));
    const RECT ra = Rect(a, FALSE);
    EXPECT_EQ(image.pixelColor(ra.right - 20, ra.bottom), QColor(0, 0, 0));
    EXPECT_NE(image.pixelColor(ra.right - 20, ra.bottom + 6), QColor(0, 0, 0));
}

class ReflectingTree : public CTreeCtrl {
public:
    int selChanged = 0;
    BOOL passOn = FALSE;
    afx_msg void OnSelChanged(NMHDR*, LRESULT* result)
    {
        ++selChanged;
        *result = 0;
    }
    afx_msg BOOL OnExpanding(NMHDR*, LRESULT* result)
    {
        *result = 0;
        return !passOn;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &ReflectingTree::OnSelChanged)
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDING, &ReflectingTree::OnExpanding)
END_MESSAGE_MAP()

TEST_F(WindowTest, TreeNotificationsReflectToTheControlFirst)
{
    CNotifyParent parent;
    ReflectingTree tree;
    ASSERT_TRUE(parent.CreateParent());
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 7));
    HTREEITEM top = tree.InsertItem(L"top");
    tree.InsertItem(L"child", top);
    tree.SelectItem(top);
    EXPECT_EQ(tree.selChanged, 1);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGINGW}));
    parent.log.clear();
    tree.Expand(top, TVE_EXPAND);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDEDW}));
    tree.passOn = TRUE;
    parent.log.clear();
    tree.Expand(top, TVE_COLLAPSE | TVE_COLLAPSERESET);
    tree.InsertItem(L"child", top);
    tree.Expand(top, TVE_EXPAND);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    tree.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace

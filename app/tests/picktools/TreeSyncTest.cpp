// Clicks in the program's view and the assembly palette's tree mirroring each other, on the gearbox in the running
// program (each case in a child process under X).
#include <QAction>
#include <QMenu>
#include <QTimer>

#include <kymodel/KymBody.h>
#include <kymodel/KymPolyline.h>

#include <algorithm>
#include <set>

#include "ToolView.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/BOMTreeSyncTool.h"

using namespace AppTest;
using namespace ToolFixture;

namespace {

std::vector<Ky::KyvSelectionInfo> Sorted(std::vector<Ky::KyvSelectionInfo> entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What a click on each of the instances selects: every shape with the pick's path, in any order.
std::vector<Ky::KyvSelectionInfo> ShapesOf(const Gearbox& g, std::initializer_list<const BOMInstance*> instances)
{
    std::vector<Ky::KyvSelectionInfo> entries;
    for (const BOMInstance* instance : instances)
        for (const auto& shape : g.ShapesOf(instance))
            entries.push_back(MakeShapeSelection(shape, g.PickPath(instance)));
    return Sorted(entries);
}

std::set<Ky::KymInstance*> TreeSelection()
{
    auto s = SelectedInstances(Tree());
    return {s.begin(), s.end()};
}

void ClearTree()
{
    BOMInstanceTree* tree = Tree();
    tree->m_syncEnabled = false;
    tree->SelectAll(FALSE);
    tree->m_syncEnabled = true;
}

}  // namespace

APP_X_TEST(TreeSync, ClicksSelectWholePartsAndTheTreeFollows)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    // The start-up made the default pick tool current.
    ASSERT_TRUE(dynamic_cast<BOMInstancePickTool*>(o.view->GetCurrentTool().get()));
    Ky::KycPickTool* tool = PickTool(o.view);

    Click(o.view, CentreOf(o.view, g, g.pinion.get()));
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.pinion.get()}));
    EXPECT_EQ(TreeSelection(), std::set<Ky::KymInstance*>{g.pinion.get()});

    // A plain click on a fully selected part changes nothing and tells nobody.
    ClearTree();
    Click(o.view, CentreOf(o.view, g, g.pinion.get()));
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.pinion.get()}));
    EXPECT_TRUE(TreeSelection().empty());

    // Shift adds the clicked placement of the thrice-placed bolt, and the tree shows that one.
    Click(o.view, CentreOf(o.view, g, g.bolts[1].get()), MK_SHIFT);
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.pinion.get(), g.bolts[1].get()}));
    EXPECT_EQ(TreeSelection(), (std::set<Ky::KymInstance*>{g.pinion.get(), g.bolts[1].get()}));

    // Ctrl on an unselected part changes nothing but still mirrors.
    ClearTree();
    Click(o.view, CentreOf(o.view, g, g.bolts[0].get()), MK_CONTROL);
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.pinion.get(), g.bolts[1].get()}));
    EXPECT_EQ(TreeSelection(), (std::set<Ky::KymInstance*>{g.pinion.get(), g.bolts[1].get()}));

    // Ctrl takes the clicked part's shapes out.
    Click(o.view, CentreOf(o.view, g, g.pinion.get()), MK_CONTROL);
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.bolts[1].get()}));
    EXPECT_EQ(TreeSelection(), std::set<Ky::KymInstance*>{g.bolts[1].get()});

    // The part in the shifted holder of the turned unit is picked on its own pixels.
    Click(o.view, CentreOf(o.view, g, g.oilPlug.get()));
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.oilPlug.get()}));

    // A click on nothing empties the selection; the tree keeps its own until the next change.
    Click(o.view, EmptySpot(o.view));
    EXPECT_TRUE(tool->GetSelectedElements().empty());
    EXPECT_EQ(TreeSelection(), std::set<Ky::KymInstance*>{g.oilPlug.get()});
    StopApp();
}

// Every way of adding a part twice leaves each shape selected once, so one Ctrl click deselects it.
APP_X_TEST(TreeSync, AddingTwiceThenOneCtrlClickDeselects)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    Ky::KycPickTool* tool = PickTool(o.view);
    const CPoint pinion = CentreOf(o.view, g, g.pinion.get());
    const struct {
        const char* what;
        std::vector<Ky::KyvSelectionInfo> before;
        std::vector<UINT> clicks;
    } cases[] = {
        {"two Shift clicks", {}, {MK_SHIFT, MK_SHIFT}},
        {"Shift, then Ctrl+Shift", {}, {MK_SHIFT, MK_SHIFT | MK_CONTROL}},
        {"Ctrl+Shift twice", {}, {MK_SHIFT | MK_CONTROL, MK_SHIFT | MK_CONTROL}},
        {"Shift on a partly selected part", {MakeShapeSelection(g.pinionHub, g.PickPath(g.pinion.get()))}, {MK_SHIFT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tool->SetSelectedElements(c.before);
        for (UINT keys : c.clicks) Click(o.view, pinion, keys);
        EXPECT_EQ(tool->GetSelectedElements().size(), 2u);
        EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.pinion.get()}));
        Click(o.view, pinion, MK_CONTROL);
        EXPECT_TRUE(tool->GetSelectedElements().empty());
        EXPECT_TRUE(TreeSelection().empty());
    }
    StopApp();
}

APP_X_TEST(TreeSync, TreeItemsLookupsAndAssemblySelection)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    BOMInstanceTree* tree = Tree();
    ASSERT_NE(tree, nullptr);
    const auto root = g.model->GetRootInstance();

    // A work instance with a move line, and a plain instance placed inside an assembly.
    auto work = g.model->Create<Ky::KymInstance>();
    work->SetName(L"----****work_instance****----");
    auto workBody = g.model->Create<Ky::KymBody>();
    auto line = g.model->Create<Ky::KymPolyline>();
    line->SetPoints({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)});
    workBody->AddShape(line);
    work->SetChildBody(workBody);
    root->GetChildAssembly()->AddChildInstance(work, false);
    auto marker = g.model->Create<Ky::KymInstance>();
    marker->SetName(L"Marker");
    g.gearbox->GetChildAssembly()->AddChildInstance(marker, false);
    tree->Invalidate(true, true);

    // One item per BOMInstance, the root's and the plain instance inside the assembly; no geometry holders.
    std::vector<Ky::KymInstance*> items;
    const auto walk = [&](auto&& self, HTREEITEM item) -> void {
        for (; item; item = tree->GetNextSiblingItem(item)) {
            items.push_back(tree->GetTarget()->TreeItemToInstance(item).get());
            self(self, tree->GetChildItem(item));
        }
    };
    walk(walk, tree->GetRootItem());
    EXPECT_EQ(items.size(), g.All().size() + 2);
    for (Ky::KymInstance* instance : items) {
        SCOPED_TRACE(CStringA(instance->GetName().c_str()).GetString());
        EXPECT_TRUE(instance == root.get() || instance == marker.get() ||
                    instance->IsKindOf(RUNTIME_CLASS(BOMInstance)));
    }
    EXPECT_TRUE(ItemsOf(tree, work.get()).empty());
    EXPECT_EQ(ItemsOf(tree, g.bolts[2].get()).size(), 1u);

    // Paths and items.
    const HTREEITEM top = tree->GetRootItem();
    EXPECT_EQ(tree->ItemOfPath({}), top);
    EXPECT_EQ(tree->ItemOfPath({root}), nullptr);
    EXPECT_EQ(tree->ItemOfPath({g.gearbox, g.pinion}), nullptr);
    const HTREEITEM pinion = tree->ItemOfPath(g.PickPath(g.pinion.get()));
    ASSERT_NE(pinion, nullptr);
    EXPECT_EQ(ItemsOf(tree, g.pinion.get()), std::vector<HTREEITEM>{pinion});
    EXPECT_EQ(tree->PathOfTreeItem(pinion), (BOMInstanceTree::Path{root, g.gearbox, g.inputShaft}));
    EXPECT_TRUE(tree->PathOfTreeItem(top).empty());

    // An assembly item selects the visible shapes below it, with paths from the root instance.
    g.bearings[0]->SetVisible(false);
    ClickItem(tree, ItemsOf(tree, g.inputShaft.get()).at(0));
    Ky::KycPickTool* tool = PickTool(o.view);
    const auto& selected = tool->GetSelectedElements();
    std::multiset<Ky::KymInstance*> owners;
    for (const auto& entry : selected) {
        ASSERT_GE(entry.GetInstancePath().size(), 4u);
        EXPECT_EQ(entry.GetInstancePath().front(), root);
        owners.insert(entry.GetInstancePath().back().get());
    }
    EXPECT_EQ(owners,
              (std::multiset<Ky::KymInstance*>{g.shaft.get(), g.pinion.get(), g.pinion.get(), g.bearings[1].get()}));
    // Mirroring back found no items for those paths, so the tree kept what the user chose.
    EXPECT_EQ(TreeSelection(), std::set<Ky::KymInstance*>{g.inputShaft.get()});

    // A Shift click in the view then: only the picked part finds its item.
    Click(o.view, CentreOf(o.view, g, g.bolts[2].get()), MK_SHIFT);
    EXPECT_EQ(tool->GetSelectedElements().size(), 5u);
    EXPECT_EQ(TreeSelection(), std::set<Ky::KymInstance*>{g.bolts[2].get()});
    StopApp();
}

APP_X_TEST(TreeSync, TreeMenuOnlyForOneSelectedItem)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    BOMInstanceTree* tree = Tree();
    PopupWatcher popups;
    const HTREEITEM pinion = ItemsOf(tree, g.pinion.get()).at(0);
    const HTREEITEM bolt = ItemsOf(tree, g.bolts[0].get()).at(0);

    // An unselected item is selected by the press: one item, the menu of the tree.
    ClickItem(tree, pinion, Qt::RightButton);
    Pump(100);
    ASSERT_EQ(popups.opened.size(), 1u);
    EXPECT_EQ(popups.opened[0], (std::vector<std::wstring>{L"プロパティ(&P)", L"軌跡表示オンオフ切り替え(&O)",
                                                           L"1つ進む(&N)", L"1つ戻る(&B)", L"パーツ移動のリセット(&R)",
                                                           L"移動 数値指定(&M)\tCtrl+Shift+M"}));
    EXPECT_EQ(tree->m_popupInstance, g.pinion);

    // The root item is no BOMInstance: the menu opens, without a part.
    ClickItem(tree, tree->GetRootItem(), Qt::RightButton);
    Pump(100);
    EXPECT_EQ(popups.opened.size(), 2u);
    EXPECT_FALSE(tree->m_popupInstance);

    // Two items selected, or a key held: no menu.
    ClickItem(tree, pinion);
    ClickItem(tree, bolt, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(tree->GetSelectedCount(), 2u);
    ClickItem(tree, pinion, Qt::RightButton);
    Pump(100);
    EXPECT_EQ(popups.opened.size(), 2u);
    EXPECT_FALSE(tree->m_popupInstance);
    ClickItem(tree, pinion);
    ClickItem(tree, pinion, Qt::RightButton, Qt::ShiftModifier);
    Pump(100);
    EXPECT_EQ(popups.opened.size(), 2u);
    StopApp();
}

namespace {

// What the level dialog showed, and the row it was answered with (-1: Cancel).
struct LevelDialog {
    std::wstring caption;
    std::vector<std::wstring> lines;
    int selected = -1;
};

void AnswerLevelDialog(LevelDialog& seen, int row)
{
    KyQueueDialogAnswer([&seen, row](CDialog& dialog) {
        CString caption;
        dialog.GetWindowText(caption);
        seen.caption = caption.GetString();
        auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(1000));
        if (!list) return;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString line;
            list->GetText(i, line);
            seen.lines.push_back(line.GetString());
        }
        seen.selected = list->GetCurSel();
        if (row < 0) {
            dialog.EndDialog(IDCANCEL);
            return;
        }
        list->SetCurSel(row);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
}

}  // namespace

// A tool that asks for the level: the dialog lists the outermost assembly first and the part last.
APP_X_TEST(TreeSync, TheLevelDialogChoosesWhatAClickSelects)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    auto tool = std::make_shared<BOMTreeSyncTool>();
    o.view->SetCurrentTool(tool);
    const CPoint pinion = CentreOf(o.view, g, g.pinion.get());

    LevelDialog seen;
    AnswerLevelDialog(seen, 1);
    Click(o.view, pinion);
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    EXPECT_EQ(seen.caption, L"移動対象を選択してください");
    EXPECT_EQ(seen.lines,
              (std::vector<std::wstring>{L"Gearbox(assy1 - instance1)", L"    └ Input shaft(assy2 - instance2)",
                                         L"        └ Pinion(parts3 - instance5)"}));
    EXPECT_EQ(seen.selected, 2) << "the part is chosen first";
    // The input shaft's shapes, with the paths a pick gives them.
    EXPECT_EQ(Sorted(tool->GetSelectedElements()),
              ShapesOf(g, {g.shaft.get(), g.pinion.get(), g.bearings[0].get(), g.bearings[1].get()}));
    // The tree shows the parts the shapes belong to.
    EXPECT_EQ(TreeSelection(),
              (std::set<Ky::KymInstance*>{g.shaft.get(), g.pinion.get(), g.bearings[0].get(), g.bearings[1].get()}));

    // Cancelled: a Shift click keeps what was selected, a plain click empties the selection.
    LevelDialog cancelled;
    AnswerLevelDialog(cancelled, -1);
    Click(o.view, CentreOf(o.view, g, g.oilPlug.get()), MK_SHIFT);
    EXPECT_EQ(cancelled.lines.size(), 4u);
    EXPECT_EQ(tool->GetSelectedElements().size(), 5u);
    AnswerLevelDialog(cancelled, -1);
    Click(o.view, CentreOf(o.view, g, g.oilPlug.get()));
    EXPECT_TRUE(tool->GetSelectedElements().empty());
    EXPECT_TRUE(TreeSelection().empty());

    // The innermost row: the part alone.
    LevelDialog part;
    AnswerLevelDialog(part, 3);
    Click(o.view, CentreOf(o.view, g, g.oilPlug.get()));
    EXPECT_EQ(part.lines.back(), L"            └ Oil plug(parts9 - instance13)");
    EXPECT_EQ(Sorted(tool->GetSelectedElements()), ShapesOf(g, {g.oilPlug.get()}));
    KyClearDialogAnswers();
    StopApp();
}

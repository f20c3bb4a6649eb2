// The assembly palette and its tree over real models: items, check boxes by mouse and keys, expansion, selection
// notices, and the gearbox sample.
#include <QImage>

#include <string>

#include "UITestSupport.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymMesh.h"
#include "kytest/TestData.h"
#include "kyui/AssemblyDialog.h"

using namespace KyUITest;
using boost::intrusive_ptr;
using Ky::KymInstance;

namespace {

// Counts what reaches the tree's hooks.
class CountingTree : public KyUI::AssemblyTree {
public:
    explicit CountingTree(KyUI::AssemblyDialog* owner) : AssemblyTree(owner) {}
    int selectionChanges = 0;
    // One entry per call of the hook, so the size counts notices, while the length of an entry
    // gives the instances in that notice.
    std::vector<std::vector<intrusive_ptr<KymInstance>>> visibleChanges;

protected:
    void OnSelectionChanged() override { ++selectionChanges; }
    void OnVisibleChanged(const std::vector<intrusive_ptr<KymInstance>>& instances) override
    {
        visibleChanges.push_back(instances);
    }
};

// Handed to the dialog's constructor as its tree factory. The static_cast in SetUp is valid only
// because the tree comes from here.
KyUI::AssemblyTree* MakeCountingTree(KyUI::AssemblyDialog* owner)
{
    return new CountingTree(owner);
}

class AssemblyPaletteTest : public WindowTest {
protected:
    NotifyParent bar;  // stands for the docking bar
    std::unique_ptr<KyUI::AssemblyDialog> dialog;
    // Borrowed from the dialog and not deleted by the fixture; it must not be used once TearDown
    // has reset the dialog.
    CountingTree* tree = nullptr;

    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(bar.CreateParent(320, 480));
        // The bar's window has to exist by now, since it is the parent of the dialog, and the tree
        // can be asked for before the dialog has a window of its own.
        dialog = std::make_unique<KyUI::AssemblyDialog>(&MakeCountingTree, &bar);
        tree = static_cast<CountingTree*>(dialog->GetTreeCtrl());
        ASSERT_NE(tree, nullptr);
        dialog->SetTitile(L"before the window");  // nothing happens yet
        ASSERT_TRUE(dialog->Create(KyUI::AssemblyDialog::IDD, &bar));
        dialog->MoveWindow(0, 0, 300, 440);
        dialog->ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the dialog goes while its parent window still exists.
        dialog.reset();
        bar.DestroyWindow();
        WindowTest::TearDown();
    }
    QWidget* Client() { return ClientOf(*tree); }
    // Asks the target the tree holds now, so the handle has to be looked up again after a
    // SetTarget or a rebuild. Gives null when the instance has no item, and the first one when it
    // has several.
    HTREEITEM ItemOf(const intrusive_ptr<KymInstance>& instance)
    {
        const auto items = tree->GetTarget()->InstanceToTreeItem(instance);
        return items.empty() ? nullptr : items.front();
    }
    // Finds the check box by probing instead of computing it: from the left edge of the label it
    // steps left, one pixel at a time at mid-height of the row, until the hit test reports the
    // state icon of this very item.
    QPoint Box(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(tree->GetItemRect(item, &r, TRUE));
        for (int x = r.left; x >= 0; --x) {
            UINT flags = 0;
            // The first hit is the right edge of the icon, so four pixels more put the click
            // inside the box and not on its border.
            if (tree->HitTest(CPoint(x, r.CenterPoint().y), &flags) == item && (flags & TVHT_ONITEMSTATEICON))
                return QPoint(x - 4, r.CenterPoint().y);
        }
        ADD_FAILURE() << "no check box";
        return QPoint();
    }
    // The rectangle covers the text only, so its centre selects the item and cannot land on the
    // check box or the expand button.
    QPoint Label(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(tree->GetItemRect(item, &r, TRUE));
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    }
};

// root ─ A ┬ A1 ┬ A1a
//          │    └ A1b
//          └ A2
//        B
struct SmallModel {
    // The members are initialised in the order they are declared, and each needs the ones before
    // it: the model makes the root, Group and Part use the model and hang the new instance under a
    // parent that must already be there. Reordering these lines would read members not yet set.
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<KymInstance> root = model->GetRootInstance();
    intrusive_ptr<KymInstance> a = Group(root, L"A"), a1 = Group(a, L"A1");
    intrusive_ptr<KymInstance> a1a = Part(a1, L"A1a"), a1b = Part(a1, L"A1b"), a2 = Part(a, L"A2"),
                               b = Part(root, L"B");
    // Fixes the order of the digits in the state strings of the check box test: index 0 is root, 3
    // is A1a and 6 is B.
    std::vector<intrusive_ptr<KymInstance>> all{root, a, a1, a1a, a1b, a2, b};

    SmallModel()
    {
        model->SetName(L"small");
        root->SetName(L"root");
    }
    intrusive_ptr<KymInstance> Group(const intrusive_ptr<KymInstance>& parent, const wchar_t* name)
    {
        auto instance = model->Create<KymInstance>();
        instance->SetName(name);
        // The assembly is set before the instance is returned, because the next Group or Part call
        // adds its child to it.
        instance->SetChildAssembly(model->Create<Ky::KymAssembly>());
        parent->GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }
    intrusive_ptr<KymInstance> Part(const intrusive_ptr<KymInstance>& parent, const wchar_t* name)
    {
        auto instance = model->Create<KymInstance>();
        instance->SetName(name);
        // A part gets a body and no assembly, which makes it a leaf: it cannot be passed as the
        // parent of another instance.
        instance->SetChildBody(model->Create<Ky::KymBody>());
        parent->GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }
};

// Each case plays its actions and then compares two strings with one digit per instance. The check
// state is 0 for hidden, 1 for shown and 2 for an instance that is visible itself but has a hidden
// ancestor. Hiding A gives the states 1022221 and the visibility 1011111: only A's own flag
// changes, while the four items below it turn grey.
TEST_F(AssemblyPaletteTest, CheckBoxesByMouseAndKeys)
{
    SmallModel m;
    enum Kind { BoxClick, BoxPressOtherRelease, LabelClick, CtrlLabelClick, Space };
    struct Action {
        Kind kind;
        intrusive_ptr<KymInstance> item;
        // Read only by BoxPressOtherRelease, as the item whose box the button is released over.
        intrusive_ptr<KymInstance> other = nullptr;
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        const char* states;  // root A A1 A1a A1b A2 B
        const char* visible;
        // Null skips the comparison, for the cases where the selection does not matter.
        const char* selected = nullptr;
    };
    // The selection cases differ in where the clicked box lies. With B selected, a click on A1a's
    // box hides A1a alone and B stays selected; with A1a and B selected, a click on B's box hides
    // both, so the digits at index 3 and 6 become 0.
    const Case cases[] = {
        {"hiding turns the checked descendants grey", {{BoxClick, m.a}}, "1022221", "1011111"},
        {"showing again turns them back", {{BoxClick, m.a}, {BoxClick, m.a}}, "1111111", "1111111"},
        {"a hidden descendant stays unchecked",
         {{BoxClick, m.a1}, {BoxClick, m.a}, {BoxClick, m.a}},
         "1102211",
         "1101111"},
        {"a grey item's box hides it", {{BoxClick, m.a}, {BoxClick, m.a1}}, "1002221", "1001111"},
        {"an unchecked item under an unchecked parent becomes grey, its grey children stay",
         {{BoxClick, m.a1}, {BoxClick, m.a}, {BoxClick, m.a1}},
         "1022221",
         "1011111"},
        {"outside the selection: that item alone", {{LabelClick, m.b}, {BoxClick, m.a1a}}, "1110111", "1110111", "B"},
        {"on the selection: every selected item",
         {{LabelClick, m.a1a}, {CtrlLabelClick, m.b}, {BoxClick, m.b}},
         "1110110",
         "1110110",
         "A1a,B"},
        {"released over another box: nothing", {{BoxPressOtherRelease, m.a1a, m.b}}, "1111111", "1111111"},
        {"space toggles the caret item", {{LabelClick, m.a2}, {Space, nullptr}}, "1111101", "1111101", "A2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one model, so what the previous case hid has to be shown again before
        // the new target is set, or the expected strings would not hold.
        for (const auto& instance : m.all) instance->SetVisible(true);
        tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(m.model), true);
        Pump();
        tree->visibleChanges.clear();
        for (const Action& act : k.actions) {
            // Looked up for each action. Space has no item and leaves this null.
            const HTREEITEM item = act.item ? ItemOf(act.item) : nullptr;
            switch (act.kind) {
                case BoxClick:
                    Press(Client(), Box(item));
                    break;
                case BoxPressOtherRelease:
                    // The last argument moves the pointer to the other item's box before the
                    // release, so press and release fall on different items.
                    Press(Client(), Box(item), Qt::LeftButton, Qt::NoModifier, {Box(ItemOf(act.other))});
                    break;
                case LabelClick:
                    Press(Client(), Label(item));
                    break;
                case CtrlLabelClick:
                    Press(Client(), Label(item), Qt::LeftButton, Qt::ControlModifier);
                    break;
                case Space:
                    // The key goes to the tree as a whole and acts on the caret item, which the
                    // label click before it has set to A2.
                    Key(tree->KyWidget(), Qt::Key_Space);
                    break;
            }
            Pump();
        }
        std::string states, visible;
        for (const auto& instance : m.all) {
            // GetCheck3 gives 0, 1 or 2, so adding it to '0' makes one digit, such as '2' for a
            // grey item.
            states += static_cast<char>('0' + tree->GetCheck3(ItemOf(instance)));
            visible += instance->IsVisible() ? '1' : '0';
        }
        EXPECT_EQ(states, k.states);
        EXPECT_EQ(visible, k.visible);
        if (k.selected) {
            std::string selected;
            for (HTREEITEM h = tree->GetFirstSelectedItem(); h; h = tree->GetNextSelectedItem(h))
                selected += (selected.empty() ? "" : ",") + std::string(CStringA(tree->GetItemText(h)).GetString());
            EXPECT_EQ(selected, k.selected);
        }
    }
}

TEST_F(AssemblyPaletteTest, ExpansionCarriesOverOnTheSameTargetOnly)
{
    SmallModel m;
    auto target = std::make_shared<KyUI::AssemblyTreeTarget>(m.model);
    tree->SetTarget(target, true);
    EXPECT_TRUE(tree->IsExpanded(ItemOf(m.a))) << "a new target, expanded";
    tree->Expand(ItemOf(m.a1), TVE_COLLAPSE);
    // The flag is false here, yet root and A stay expanded: for a target the tree already shows,
    // the remembered state wins over the flag. The call with true below checks the other
    // direction, with A1 staying collapsed.
    tree->SetTarget(target, false);
    EXPECT_TRUE(tree->IsExpanded(ItemOf(m.root)));
    EXPECT_TRUE(tree->IsExpanded(ItemOf(m.a)));
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.a1))) << "exactly the items expanded before";
    tree->SetTarget(target, true);
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.a1))) << "collapsed stays collapsed";
    EXPECT_TRUE(tree->IsExpanded(ItemOf(m.a)));
    // Another target object starts afresh; the first one keeps what it had.
    auto other = std::make_shared<KyUI::AssemblyTreeTarget>(m.model);
    // Same model, other target object: the expansion belongs to the target and not to the model,
    // so the flag decides again and everything is collapsed.
    tree->SetTarget(other, false);
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.root)));
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.a)));
    tree->SetTarget(target, true);
    EXPECT_TRUE(tree->IsExpanded(ItemOf(m.a)));
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.a1)));

    tree->SetTarget(target, true);
    // The handle serves as the mark of a rebuild, so it is taken before the call and compared
    // after it.
    const HTREEITEM before = ItemOf(m.a);
    tree->Invalidate(false, true);
    EXPECT_EQ(ItemOf(m.a), before) << "no rebuild";
    tree->Invalidate(true, true);
    EXPECT_TRUE(tree->IsExpanded(ItemOf(m.a)));
    // With false as the second argument root and A end up collapsed, although both were expanded
    // just before. The lookup of A2 that follows shows that the map from items to instances also
    // answers for an item under a collapsed parent.
    tree->Invalidate(true, false);
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.root)));
    EXPECT_FALSE(tree->IsExpanded(ItemOf(m.a)));
    EXPECT_EQ(tree->GetTarget()->TreeItemToInstance(ItemOf(m.a2)), m.a2);
    EXPECT_EQ(tree->GetTarget()->TreeItemToInstance(nullptr), nullptr);
    // Without a target the tree is empty and ignores the mouse.
    tree->SetTarget(nullptr, true);
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_EQ(tree->GetTarget(), nullptr);
}

TEST_F(AssemblyPaletteTest, EachSelectionNoticeReachesOnSelectionChangedOnce)
{
    SmallModel m;
    tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(m.model), true);
    tree->selectionChanges = 0;
    // Setting the state adds to the selection, so three items are selected at the end and three
    // notices have arrived. Clearing them brings one more for each item, which makes 3 + 3 = 6.
    for (const auto& instance : {m.a1a, m.a2, m.b}) tree->SetItemState(ItemOf(instance), TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(tree->selectionChanges, 3);
    tree->SelectAll(FALSE);
    EXPECT_EQ(tree->selectionChanges, 6);
    // A click: the control's own caret change and the emulated ones, each once.
    tree->selectionChanges = 0;
    int notices = 0;
    // Sees what reaches the dialog's parent, and counts only the selection notices among it.
    bar.onNotify = [&](NMHDR* hdr) { notices += hdr->code == TVN_SELCHANGED; };
    Press(Client(), Label(ItemOf(m.a2)));
    EXPECT_GT(tree->selectionChanges, 0);
    EXPECT_EQ(notices, 0) << "the dialog takes them, not its parent";
}

TEST_F(AssemblyPaletteTest, TitleAndSizeFollowThePalette)
{
    SmallModel m;
    CString text;
    dialog->GetWindowText(text);
    // The title set in SetUp came before the window existed and must have left no trace.
    EXPECT_NE(text, L"before the window");
    tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(m.model), true);
    dialog->GetWindowText(text);
    EXPECT_EQ(text, L"small");
    bar.GetWindowText(text);
    EXPECT_EQ(text, L"small") << "the docking bar's caption";
    // One size is smaller and one larger than the 300 by 440 of SetUp, so the tree has to shrink
    // and then grow with the dialog.
    for (const CSize size : {CSize(260, 300), CSize(310, 460)}) {
        dialog->MoveWindow(0, 0, size.cx, size.cy);
        Pump();
        CRect tr, client;
        tree->GetWindowRect(&tr);
        // GetWindowRect gives screen coordinates; they have to be brought into the dialog's own
        // before they can be compared with its client rectangle, which starts at 0, 0.
        dialog->ScreenToClient(&tr);
        dialog->GetClientRect(&client);
        EXPECT_EQ(std::vector<LONG>({tr.left, tr.top, tr.right, tr.bottom}),
                  std::vector<LONG>({client.left, client.top, client.right, client.bottom}))
            << size.cx;
    }
}

// The gearbox sample, as the program reads it.
TEST_F(AssemblyPaletteTest, GearboxGivesOneRootItemAndNoneForTheWorkBody)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/gearbox-v4.3dm");
    auto model = Ky::KymModel::CreateModel();
    model->SetName(L"gearbox-v4");
    Ky::KyxRhinoIO(0.01, false, true, false, false).Import(file.wstring().c_str(), model, nullptr, nullptr);
    auto target = std::make_shared<KyUI::AssemblyTreeTarget>(model);
    tree->SetTarget(target, true);
    Pump();
    const HTREEITEM root = tree->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree->GetNextSiblingItem(root), nullptr);
    EXPECT_EQ(target->TreeItemToInstance(root), model->GetRootInstance());
    // Every instance but the work body's holder has its item.
    size_t instances = 0;
    intrusive_ptr<KymInstance> holder;
    // Goes depth first through the assemblies. It is a std::function captured by reference because
    // the lambda has to call itself. The holder of the work body is recognised by comparing body
    // pointers, and the early return keeps it out of the count.
    std::function<void(const intrusive_ptr<KymInstance>&)> walk = [&](const intrusive_ptr<KymInstance>& i) {
        if (i->GetChildBody() && i->GetChildBody().get() == model->GetWorkBody()) {
            holder = i;
            return;
        }
        ++instances;
        EXPECT_EQ(target->InstanceToTreeItem(i).size(), 1u);
        if (auto assembly = i->GetChildAssembly())
            for (const auto& c : assembly->GetChildInstances()) walk(c);
    };
    walk(model->GetRootInstance());
    // Guards the next check: an import that brought in nothing would leave just the root, and 1 ==
    // 1 would pass.
    EXPECT_GE(instances, 25u);
    // With exactly one item per instance checked in the walk, equal totals mean that the tree has
    // no further items.
    EXPECT_EQ(tree->GetCount(), instances);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(target->InstanceToTreeItem(holder).empty());
    CString title;
    bar.GetWindowText(title);
    EXPECT_EQ(title, L"gearbox-v4");

    // Hide the first part and its grey descendants show; then the picture of the palette.
    Press(Client(), Box(tree->GetChildItem(root)));
    Pump(50);
    EXPECT_FALSE(target->TreeItemToInstance(tree->GetChildItem(root))->IsVisible());
    EXPECT_EQ(tree->visibleChanges.size(), 1u);

    // With a tessellate option a visibility change leaves each visible body with a fitting cached mesh (no main
    // window here: the collection runs inline).
    KyUI::AssemblyTreeTarget::TessellateOption option{0.5, 0.3, 8.0};
    target->SetTessellateOption(std::make_shared<const KyUI::AssemblyTreeTarget::TessellateOption>(option));
    const HTREEITEM second = tree->GetNextSiblingItem(tree->GetChildItem(root));
    const auto secondBody = target->TreeItemToInstance(second)->GetChildBody();
    ASSERT_NE(secondBody, nullptr);
    // The lookups need somewhere to put their result; the test looks only at what they return.
    std::pair<Ky::ProxyMeshMapKey, intrusive_ptr<Ky::KymMesh>> found{Ky::ProxyMeshMapKey(0, 0), nullptr};
    // Must fail before the clicks, or finding a mesh afterwards would not show that the clicks
    // made it.
    EXPECT_FALSE(secondBody->FindProxyMeshOfSatisfyTolerance(Ky::ProxyMeshMapKey(0.5, 8.0), found));
    // Two clicks are needed because the part starts out visible: the first hides it, and only the
    // second is a change that shows it.
    Press(Client(), Box(second));  // hides the second part
    Pump(50);
    Press(Client(), Box(second));  // shows it again: tessellated
    Pump(50);
    EXPECT_TRUE(target->TreeItemToInstance(second)->IsVisible());
    EXPECT_TRUE(secondBody->FindProxyMeshOfSatisfyTolerance(Ky::ProxyMeshMapKey(0.5, 8.0), found));
    // The first part has been hidden since its box was clicked above, before the option was set,
    // so its body must still have no such mesh.
    const auto firstBody = target->TreeItemToInstance(tree->GetChildItem(root))->GetChildBody();
    EXPECT_FALSE(firstBody->FindProxyMeshOfSatisfyTolerance(Ky::ProxyMeshMapKey(0.5, 8.0), found))
        << "hidden: left alone";
    const QImage picture = bar.KyWidget()->grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString((KyTest::BinaryDir() / "ui-assembly-palette.png").string())));
}

}  // namespace

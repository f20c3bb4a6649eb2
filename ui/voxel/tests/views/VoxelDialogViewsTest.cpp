// How the voxel dialog reaches the views (one updater per model drawer, pruned when views close, host updaters
// merged) and its listeners (range, pick colours and tables; changes made during a notification wait for its end).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VoxelDialogFrame.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyui/VoxelColorTables.h"
#include "kywin32/StringTable.h"

namespace voxel_dialog_views_test {

using KyUI::VoxelDialog;
using KyVoxelDialogTest::VoxelDialogFrame;
using Preset = VoxelDialog::PresetData;
using Table = std::array<ON_Color, 65536>;

// Notes every call; `then` runs inside the calls that it names.
struct Listener : VoxelDialog::EventListener {
    // The log may be null, in which case Note does nothing; ranges and tables are recorded either
    // way.
    explicit Listener(std::string n, std::vector<std::string>* calls) : name(std::move(n)), log(calls) {}
    void OnChangePickColor(bool hit, COLORREF) override { Note(hit ? "hit" : "picked"); }
    void OnChangeRange(unsigned short min, unsigned short max) override
    {
        // Recorded before onRange runs, so a callback can tell from the size of ranges which
        // notification it is in.
        ranges.emplace_back(min, max);
        Note("range");
        if (onRange) onRange();
    }
    void OnUpdateVolumeColorTable(const Table& table) override
    {
        // Keeps the address and not a copy, so a test can check that the listener was given the
        // drawer's own table.
        tables.push_back(&table);
        Note("table");
        if (onTable) onTable();
    }
    void Note(const char* what)
    {
        if (log) log->push_back(name + ":" + what);
    }
    std::string name;
    std::vector<std::string>* log;
    std::vector<std::pair<unsigned short, unsigned short>> ranges;
    std::vector<const Table*> tables;
    std::function<void()> onRange;
    std::function<void()> onTable;
};

// Counts the volume updates and passes each on to the base, so the drawer is still updated while a
// test can see whether the dialog used this object.
class HostUpdater : public VoxelDialog::ViewUpdater {
public:
    using ViewUpdater::ViewUpdater;
    int volumeCalls = 0;
    bool OnUpdateVolumeColor() override
    {
        ++volumeCalls;
        return ViewUpdater::OnUpdateVolumeColor();
    }
};

class VoxelDialogViewsTest : public KyVoxelDialogTest::DialogSuite {
protected:
    // All listeners of a test write into the one log, which therefore shows the order of calls
    // across them.
    std::shared_ptr<Listener> Make(const char* name)
    {
        auto l = std::make_shared<Listener>(name, &calls);
        return l;
    }
    // An updater keeps its views in pointer order, which differs from run to run, so expected
    // lists are sorted the same way.
    static std::vector<Ky::KyvView*> Sorted(std::vector<Ky::KyvView*> views)
    {
        std::sort(views.begin(), views.end());
        return views;
    }

    std::vector<std::string> calls;
};

TEST_F(VoxelDialogViewsTest, OneUpdaterPerDrawerAndOneTableNotificationPerDrawer)
{
    const auto& updaters = d().GetViewUpdaters();
    ASSERT_EQ(updaters.size(), 2u);
    for (const auto& u : updaters) {
        EXPECT_EQ(u->m_pDialog, &d());
        if (u->m_pDrawer == f().view1->GetModelDrawer())
            EXPECT_EQ(u->m_views, Sorted({f().view1, f().view3}));
        else
            EXPECT_EQ(u->m_views, std::vector<Ky::KyvView*>{f().view2});
    }
    auto a = Make("a");
    d().AddListener(a);
    // The first flag alone asks for the volume colours. The order in which drawers are served is
    // not part of the check, hence the two sorts.
    d().UpdateView(true, false, false);
    ASSERT_EQ(a->tables.size(), 2u);
    std::vector<const Table*> expected = {&f().view1->GetModelDrawer()->GetVolumeColorTable(),
                                          &f().view2->GetModelDrawer()->GetVolumeColorTable()};
    std::vector<const Table*> got = a->tables;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // No volume update, no table notification.
    a->tables.clear();
    d().UpdateView(false, true, true);
    EXPECT_TRUE(a->tables.empty());
    // A failing volume update is not announced: a gradation the colour map refuses (start above end).
    Preset p;
    p.bCheckV = 0;
    p.bCheckG = 1;
    p.nS = 5000;
    p.nE = 1000;
    d().SetParameter(p);
    // Drops what SetParameter may have announced, so the check covers the explicit update alone.
    a->tables.clear();
    d().UpdateView(true, false, false);
    EXPECT_TRUE(a->tables.empty());
}

TEST_F(VoxelDialogViewsTest, ClosedViewsArePrunedAndTheirDrawersDropped)
{
    CDocument* document = nullptr;
    // A new model brings a drawer of its own, so the next update has to find a third one.
    Ky::KyvView* extra = f().fixture->OpenView<KyInteractionTest::TestView>(Ky::KymModel::CreateModel(), &document);
    ASSERT_NE(extra, nullptr);
    d().UpdateView(true, true, true);
    ASSERT_EQ(d().GetViewUpdaters().size(), 3u);
    // Kept for comparing addresses only; it must not be dereferenced once the document is closed.
    Ky::KyvModelDrawer* drawer = extra->GetModelDrawer();
    document->OnCloseDocument();
    KyInteractionTest::Pump(20);
    // Even with all flags off the call brings the list of updaters up to date, which makes it a
    // way to prune without redrawing colours.
    d().UpdateView(false, false, false);
    ASSERT_EQ(d().GetViewUpdaters().size(), 2u);
    for (const auto& u : d().GetViewUpdaters()) EXPECT_NE(u->m_pDrawer, drawer);
    // ClearViewUpdater drops all, the next update brings them back.
    d().ClearViewUpdater(f().view1);
    EXPECT_TRUE(d().GetViewUpdaters().empty());
    d().UpdateView(false, false, false);
    EXPECT_EQ(d().GetViewUpdaters().size(), 2u);
}

TEST_F(VoxelDialogViewsTest, HostUpdatersMergeIntoTheServedOne)
{
    // A shared copy, so the updater can still be examined after SetViewUpdater. The return at the
    // end names its type to match the one in the loop, as a lambda needs one return type.
    const std::shared_ptr<VoxelDialog::ViewUpdater> served = [&] {
        for (const auto& u : d().GetViewUpdaters())
            if (u->m_pDrawer == f().view1->GetModelDrawer()) return u;
        return std::shared_ptr<VoxelDialog::ViewUpdater>();
    }();
    ASSERT_TRUE(served);
    // view3 uses the drawer of view1, which already has an updater. The dialog therefore takes
    // over the host's views and leaves the host's object aside: its dialog pointer stays null and
    // it gets no calls.
    auto host = std::make_shared<HostUpdater>(f().view3);
    host->m_views.push_back(f().view2);  // a view of another drawer, merged all the same
    d().SetViewUpdater(host);
    ASSERT_EQ(d().GetViewUpdaters().size(), 2u);
    EXPECT_EQ(host->m_pDialog, nullptr);
    EXPECT_EQ(served->m_views, Sorted({f().view1, f().view2, f().view3}));
    d().UpdateView(true, false, false);
    EXPECT_EQ(host->volumeCalls, 0);

    // For a drawer nobody serves, the host's updater is kept and used.
    d().ClearViewUpdater(nullptr);
    auto own = std::make_shared<HostUpdater>(f().view2);
    d().SetViewUpdater(own);
    EXPECT_EQ(own->m_pDialog, &d());
    d().UpdateView(true, false, false);
    EXPECT_EQ(own->volumeCalls, 1);
    EXPECT_EQ(d().GetViewUpdaters().size(), 2u);
    // The host's updater came first, into an empty list; the one for the other drawer was added by
    // UpdateView behind it.
    EXPECT_EQ(d().GetViewUpdaters().front(), own);
}

TEST_F(VoxelDialogViewsTest, RangeAndPickColorReachTheListeners)
{
    auto a = Make("a");
    d().AddListener(a);
    int limits[2] = {100, 5000};
    d().SetRangeMinMax(limits);
    d().SetOffset(10);
    Preset p;
    p.range = {300, 400};
    p.nS = 300;
    p.nE = 400;
    p.nV = 350;
    d().SetParameter(p);
    d().Reset();
    // One entry each for the limits, the offset and the preset, then two from Reset. The offset of
    // 10 isn't subtracted: listeners get raw values.
    EXPECT_EQ(a->ranges, (std::vector<std::pair<unsigned short, unsigned short>>{
                             {100, 5000}, {100, 5000}, {300, 400}, {0, 65535}, {0, 65535}}));
    // A range the conversion refuses reaches nobody.
    a->ranges.clear();
    // The range goes out as unsigned short, which can't hold -10. The conversion throws before any
    // listener is called, so nobody sees half a range.
    int below[2] = {-10, 1};
    EXPECT_THROW(d().SetRangeMinMax(below), std::bad_cast);
    EXPECT_TRUE(a->ranges.empty());
}

TEST_F(VoxelDialogViewsTest, ChangesDuringANotificationWaitForItsEnd)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    // a adds c and removes itself; b was added twice.
    a->onRange = [&] {
        // Neither change touches the round in progress: c isn't called in it, and b still gets
        // both its calls after a has removed itself.
        d().AddListener(c);
        d().RemoveListener(a.get());
    };
    d().AddListener(a);
    d().AddListener(b);
    d().AddListener(b);
    int limits[2] = {0, 65535};
    d().SetRangeMinMax(limits);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:range", "b:range", "b:range"}));
    // Once the round is over, a is gone and c stands at the end. Both entries for b remain, as
    // duplicates are allowed.
    EXPECT_EQ(d().GetListeners(), (std::vector<std::shared_ptr<VoxelDialog::EventListener>>{b, b, c}));
    calls.clear();
    a->onRange = nullptr;
    // Takes out one of the two entries, so b is called once in the next round.
    d().RemoveListener(b.get());
    d().SetRangeMinMax(limits);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:range", "c:range"}));
}

TEST_F(VoxelDialogViewsTest, ANestedNotificationKeepsTheOuterOneDeferred)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    auto late = Make("late");
    bool nested = false;
    // a starts another range notification from inside the first; b, in the outer one after the inner has ended,
    // removes a and adds a listener: c must still be called, late not.
    a->onRange = [&] {
        // SetParameter below notifies a again from inside its own callback; without this check
        // that would go on without end.
        if (nested) return;
        nested = true;
        Preset p;
        p.range = {10, 20};
        p.nS = 10;
        p.nE = 20;
        p.nV = 15;
        d().SetParameter(p);
    };
    b->onRange = [&] {
        // The inner round reaches b first, with one range recorded. The second is the outer round,
        // where the changes are to be made.
        if (b->ranges.size() != 2) return;
        d().RemoveListener(a.get());
        d().AddListener(late);
    };
    for (const auto& l : {a, b, c}) d().AddListener(l);
    int limits[2] = {0, 65535};
    d().SetRangeMinMax(limits);
    std::vector<std::string> ranges;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(ranges),
                 [](const std::string& s) { return s.ends_with(":range"); });
    // The outer round calls a, whose callback runs a whole inner round of a, b and c; then the
    // outer one goes on with b and c. If the end of the inner round had lifted the deferral,
    // removing a would have shifted the list under the outer walk.
    EXPECT_EQ(ranges, (std::vector<std::string>{"a:range", "a:range", "b:range", "c:range", "b:range", "c:range"}));
    EXPECT_EQ(d().GetListeners(), (std::vector<std::shared_ptr<VoxelDialog::EventListener>>{b, c, late}));
}

TEST_F(VoxelDialogViewsTest, ListenersMayDropTheUpdatersWhileTablesAreAnnounced)
{
    auto a = Make("a");
    // Runs inside the dialog's walk over its updaters, so the walk can't rely on the list staying
    // as it was.
    a->onTable = [&] { d().ClearViewUpdater(nullptr); };
    d().AddListener(a);
    Preset p;
    p.colorV = RGB(1, 200, 3);
    d().SetParameter(p);
    // The walk went on over both drawers though the first announcement dropped every updater.
    EXPECT_EQ(a->tables.size(), 2u);
    auto expected = std::make_unique<KyUI::VoxelColorTable>();
    Preset shown;
    d().GetParameter(shown);
    ASSERT_TRUE(KyUI::MakeVolumeColorTable(shown, *expected));
    for (Ky::KyvView* v : {f().view1, f().view2}) EXPECT_TRUE(v->GetModelDrawer()->GetVolumeColorTable() == *expected);
}

TEST_F(VoxelDialogViewsTest, OnEditedClearsThePresetSelection)
{
    f().NamePreset(L"p");
    // 3600 is the Register button, and 3601 below is Delete.
    f().Click(3600);
    ASSERT_EQ(f().Combo().GetCurSel(), 0);
    auto a = Make("a");
    d().AddListener(a);
    // Stands for an edit of the volume colours alone: the preset no longer matches what is shown,
    // so its selection goes, and each of the two drawers announces its table once.
    d().OnEdited(true, false, false);
    EXPECT_EQ(f().Combo().GetCurSel(), CB_ERR);
    EXPECT_FALSE(f().Enabled(3601));
    EXPECT_EQ(a->tables.size(), 2u);
}

}  // namespace voxel_dialog_views_test

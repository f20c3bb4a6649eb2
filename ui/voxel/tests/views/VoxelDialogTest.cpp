// The voxel dialog in a pane of an MDI frame with three views over two model drawers: offset and range span,
// edits, spins and sliders, the mode boxes, colours, presets and their files; after each change both drawers hold
// the colour tables of the shown settings.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VoxelDialogFrame.h"
#include "kyfoundation/RegistryUtil.h"
#include "kyrender/KyvModelDrawer.h"
#include "kytest/TempDir.h"
#include "kyui/ColorMapDialog.h"
#include "kyui/VoxelColorTables.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace voxel_dialog_test {

using KyUI::VoxelDialog;
using KyVoxelDialogTest::VoxelDialogFrame;
using Preset = VoxelDialog::PresetData;

// The tests find the dialog's controls by these ids. The enum is unscoped with UINT beneath it, so
// a value goes into a UINT parameter or a case table without a cast, and several tables below
// carry an id as the edit or button to drive.
enum : UINT {
    kPreset = 2078,
    kRangeGroup = 3102,
    kContinuous = 3004,
    kBrightness = 3200,
    kMin = 3201,
    kMax = 3202,
    kThreshold = 3203,
    kStart = 3204,
    kEnd = 3205,
    kAlphaS = 3206,
    kAlphaE = 3207,
    kSpinBrightness = 3210,
    kSpinMin = 3300,
    kSpinMax = 3301,
    kSpinThreshold = 3302,
    kSpinStart = 3303,
    kSpinEnd = 3304,
    kSliderV = 3400,
    kSliderS = 3401,
    kSliderE = 3402,
    kCheckV = 3500,
    kCheckG = 3501,
    kCheckM = 3502,
    kInvert = 3503,
    kRegister = 3600,
    kDelete = 3601,
    kImport = 3602,
    kExport = 3603,
    kColorV = 3604,
    kColorS = 3605,
    kColorE = 3606,
    kColorHit = 3607,
    kColorPicked = 3608,
    kColorMap = 3610,
};

// The helpers are static and reach the frame through f() and the dialog through d(). d() is asked
// anew at each use, which matters because a test can have the dialogs rebuilt halfway.
class VoxelDialogTest : public KyVoxelDialogTest::DialogSuite {
protected:
    // Both drawers hold exactly the tables that the shown settings make.
    static void ExpectDrawersShowTheSettings(const char* when)
    {
        // One test calls this helper after many steps, so the trace names the step whose tables
        // were wrong.
        SCOPED_TRACE(when);
        Preset shown = f().Shown();
        // On the heap because the table holds a colour for each of the 65536 voxel values, which
        // is a lot for a stack frame.
        auto expected = std::make_unique<KyUI::VoxelColorTable>();
        // An ASSERT in a helper leaves just the helper: the calling test goes on after a failure
        // here.
        ASSERT_TRUE(KyUI::MakeVolumeColorTable(shown, *expected));
        // Two views are enough for all three, since view1 and view3 share one drawer.
        for (Ky::KyvView* v : {f().view1, f().view2})
            EXPECT_TRUE(v->GetModelDrawer()->GetVolumeColorTable() == *expected);
    }
    // Builds a preset whose other values lie inside its range, so that setting it gives the dialog
    // nothing to clamp: (100, 200) gives threshold 101, gradation start 100 and end 200. It needs
    // lo < hi.
    static Preset WithRange(int lo, int hi)
    {
        Preset p;
        p.range = {lo, hi};
        p.nV = lo + 1;
        p.nS = lo;
        p.nE = hi;
        return p;
    }

    // gtest makes a new fixture object for each test, so each test writes its preset files into a
    // folder of its own.
    KyTest::TempDir dir;
};

TEST_F(VoxelDialogTest, StartsWithTheDefaultsInEveryDrawer)
{
    const Preset shown = f().Shown();
    const Preset defaults;
    EXPECT_EQ(shown.range, defaults.range);
    // 0x7FFF is 32767, the number expected as text in the threshold edit below; with no offset
    // set, raw and displayed values are the same.
    EXPECT_EQ(shown.nV, 0x7FFF);
    EXPECT_EQ(shown.colorV, defaults.colorV);
    EXPECT_EQ(shown.colorP, defaults.colorP);
    EXPECT_TRUE(f().Ticked(kCheckV));
    EXPECT_FALSE(f().Ticked(kCheckG));
    EXPECT_EQ(f().Text(kRangeGroup), L"Range of voxel's values (0-65535)");
    EXPECT_EQ(f().Text(kColorMap), L"Edit Color Map");
    EXPECT_EQ(f().Text(kThreshold), L"32767");
    // Three views but two updaters: an updater belongs to a drawer, not to a view.
    EXPECT_EQ(d().GetViewUpdaters().size(), 2u);
    ExpectDrawersShowTheSettings("start");
    // Register needs a name, Delete a selected preset and Export at least one preset. None of
    // these exists yet, while Import depends on none of them.
    EXPECT_FALSE(f().Enabled(kRegister));
    EXPECT_FALSE(f().Enabled(kDelete));
    EXPECT_TRUE(f().Enabled(kImport));
    EXPECT_FALSE(f().Enabled(kExport));
    EXPECT_TRUE(f().boxes.empty());
}

TEST_F(VoxelDialogTest, OffsetShowsSignedValuesAndLimitsTheMinimumEdit)
{
    // The offset changes what is displayed and not what is stored: displayed = raw - offset. The
    // raw span 0 to 65535 thus reads 0 - 1024 = -1024 to 65535 - 1024 = 64511.
    d().SetOffset(1024);
    EXPECT_EQ(f().Text(kRangeGroup), L"Range of voxel's values (-1024-64511)");
    EXPECT_EQ(f().Text(kMin), L"-1024");
    EXPECT_EQ(f().Text(kThreshold), std::to_wstring(32767 - 1024));
    struct Case {
        const char* name;
        const wchar_t* typed;
        bool accepted;
        int raw;  // range[0] afterwards
    };
    // The minimum has to stay at least one below the maximum. With the maximum at raw 65535, the
    // highest legal entry is 64510 (raw 65534), and 64511 would be raw 65535, equal to the
    // maximum. The rows build on each other: a refused row expects the raw value that the row
    // before it left.
    const Case cases[] = {
        {"lowest", L"-1024", true, 0},      {"below", L"-1025", false, 0},     {"inside", L"-24", true, 1000},
        {"highest", L"64510", true, 65534}, {"above", L"64511", false, 65534},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that the count below belongs to this entry alone: one box for a
        // refusal, none for an accepted value.
        f().boxes.clear();
        f().Type(kMin, QString::fromWCharArray(c.typed), true);
        EXPECT_EQ(f().boxes.size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(f().Shown().range[0], c.raw);
        // A refused value is put back in the edit.
        EXPECT_EQ(f().Text(kMin), std::to_wstring(c.raw - 1024));
        ExpectDrawersShowTheSettings(c.name);
    }
    // GetThreshold answers in displayed units, with the offset already taken off. Comparing with
    // the shown raw threshold keeps the check right whatever the range edits did to it.
    int threshold = 0;
    ASSERT_TRUE(d().GetThreshold(&threshold));
    EXPECT_EQ(threshold, f().Shown().nV - 1024);
}

TEST_F(VoxelDialogTest, SetOffsetKeepsTheRangeUnlessAnEndSitsAtTheSpan)
{
    struct Case {
        std::array<int, 2> before;
        std::array<int, 2> after;
    };
    // An end is reset when it leaves no room for the other one: a minimum of 65534 goes back to 0,
    // and a maximum of 1 goes up to 65535. One step further inside, as in {1, 65534}, both ends
    // stay.
    const Case cases[] = {
        {{100, 200}, {100, 200}},
        {{65534, 65535}, {0, 65535}},
        {{0, 1}, {0, 65535}},
        {{1, 65534}, {1, 65534}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before[0]);
        d().SetParameter(WithRange(c.before[0], c.before[1]));
        // The expected ranges are raw values, so the 7 appears in none of them.
        d().SetOffset(7);
        EXPECT_EQ(f().Shown().range, c.after);
        EXPECT_EQ(d().GetRangeLimit(), (std::array<int, 2>{0, 65535}));
    }
}

TEST_F(VoxelDialogTest, RangeSpanFitsTheRangeAndTheValues)
{
    struct Case {
        const char* name;
        std::array<int, 2> range;
        int nS, nE, nV;
        std::array<int, 2> limits;
        std::array<int, 2> expectedRange;
        int expectedS, expectedE, expectedV;
    };
    // Limits are 1000 to 2000 in each row. Values outside are clamped first, then a start and end
    // that met are moved one apart: 2500 and 3000 both become 2000, so the start drops to 1999;
    // 100 and 500 both become 1000, so the end rises to 1001. A range minimum of 1999, one below
    // the top, goes back to 1000.
    const Case cases[] = {
        {"clamped", {0, 65535}, 0, 65535, 32767, {1000, 2000}, {1000, 2000}, 1000, 2000, 2000},
        {"minimum near the top", {1999, 3000}, 2000, 2500, 2100, {1000, 2000}, {1000, 2000}, 1999, 2000, 2000},
        {"both at the top", {0, 65535}, 2500, 3000, 10, {1000, 2000}, {1000, 2000}, 1999, 2000, 1000},
        {"both at the bottom", {0, 65535}, 100, 500, 10, {1000, 2000}, {1000, 2000}, 1000, 1001, 1000},
        {"inside", {1200, 1800}, 1300, 1400, 1500, {1000, 2000}, {1200, 1800}, 1300, 1400, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the full span before each row. Otherwise the narrow limits of the row before
        // would still hold while the new preset is set, and the row would not begin from its own
        // values.
        int full[2] = {0, 65535};
        d().SetRangeMinMax(full);
        Preset p = WithRange(c.range[0], c.range[1]);
        // These replace the values that WithRange derived, because the rows need starts, ends and
        // thresholds outside the coming limits.
        p.nS = c.nS;
        p.nE = c.nE;
        p.nV = c.nV;
        d().SetParameter(p);
        int limits[2] = {c.limits[0], c.limits[1]};
        d().SetRangeMinMax(limits);
        const Preset shown = f().Shown();
        EXPECT_EQ(shown.range, c.expectedRange);
        EXPECT_EQ(shown.nS, c.expectedS);
        EXPECT_EQ(shown.nE, c.expectedE);
        EXPECT_EQ(shown.nV, c.expectedV);
        EXPECT_EQ(f().Text(kRangeGroup), L"Range of voxel's values (1000-2000)");
    }
}

TEST_F(VoxelDialogTest, EditsCommitOnEnterFocusLossAndSpinStepsAndRefusedValuesComeBack)
{
    struct Case {
        const char* name;
        bool gradation;  // the alphas take input in the gradation display only
        UINT edit;
        const wchar_t* typed;
        bool enter;
        bool accepted;
        // A pointer to member lets one loop check different settings. It is null for the maximum,
        // which is an element of the range array and not an int member; that row's result is
        // checked after the loop.
        int Preset::*field;
        int expected;
    };
    // The rows run on one dialog and depend on their order. The refused brightness 9 must leave
    // the 3 of the row before, and the refused alpha 300 must leave the 255 that was there.
    const Case cases[] = {
        {"brightness by Enter", false, kBrightness, L"3", true, true, &Preset::brightness, 3},
        {"brightness too high", false, kBrightness, L"9", true, false, &Preset::brightness, 3},
        {"threshold by focus loss", false, kThreshold, L"40000", false, true, &Preset::nV, 40000},
        {"threshold by Enter", false, kThreshold, L"100", true, true, &Preset::nV, 100},
        {"maximum", false, kMax, L"50000", true, true, nullptr, 0},
        {"start alpha", true, kAlphaS, L"12", true, true, &Preset::nAlphaS, 12},
        {"end alpha too high", true, kAlphaE, L"300", true, false, &Preset::nAlphaE, 255},
        {"end alpha by focus loss", true, kAlphaE, L"200", false, true, &Preset::nAlphaE, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click toggles the box, so it is sent only while the box is clear. Clicking a ticked
        // gradation box would switch back to the threshold display and disable the alphas.
        if (c.gradation && !f().Ticked(kCheckG)) f().Click(kCheckG);
        f().boxes.clear();
        // The last argument is a control other than the edit under test. The rows without Enter
        // need that, as an edit loses the focus only when something else takes it.
        f().Type(c.edit, QString::fromWCharArray(c.typed), c.enter, c.edit == kBrightness ? kMin : kBrightness);
        EXPECT_EQ(f().boxes.size(), c.accepted ? 0u : 1u);
        if (c.field) {
            EXPECT_EQ(f().Shown().*(c.field), c.expected);
            EXPECT_EQ(f().Text(c.edit), std::to_wstring(c.expected));
        }
        ExpectDrawersShowTheSettings(c.name);
    }
    // Back to the threshold display, since the alpha rows left the gradation on and the threshold
    // spin is stepped below. The maximum typed several rows earlier must have survived all the
    // later edits and the change of mode.
    f().Click(kCheckV);
    EXPECT_EQ(f().Shown().range[1], 50000);
    // The spins commit through their edits.
    f().Step(kSpinBrightness, true);
    // The spins go on from the values the rows left: brightness 3 + 1 = 4, and then threshold 100
    // + 1 = 101.
    EXPECT_EQ(f().Shown().brightness, 4);
    f().Step(kSpinThreshold, true);
    EXPECT_EQ(f().Shown().nV, 101);
    // False steps down: 50000 - 1 = 49999.
    f().Step(kSpinMax, false);
    EXPECT_EQ(f().Shown().range[1], 49999);
    ExpectDrawersShowTheSettings("spins");
    // Enter in the edits reached no button: the dialog and its presets are as they were.
    EXPECT_TRUE(d().GetPresets().empty());
}

TEST_F(VoxelDialogTest, GradationEndsPushEachOtherByEditAndSlider)
{
    f().Click(kCheckG);
    // Starting from the shown settings keeps the gradation mode just clicked. A default preset
    // would bring the threshold mode back and disable the start and end edits.
    Preset p = f().Shown();
    p.nS = 1000;
    p.nE = 3000;
    d().SetParameter(p);
    // The start typed at or above the end stops one below it.
    f().Type(kStart, QStringLiteral("5000"), true);
    // The edit being typed in gives way, not the other end: with the end at 3000, a start of 5000
    // becomes 3000 - 1 = 2999. No message box is involved, unlike a refused brightness.
    EXPECT_EQ(f().Shown().nS, 2999);
    EXPECT_EQ(f().Text(kStart), L"2999");
    // Brings the start back to 1000, so that the end typed next has a known neighbour: 10 becomes
    // 1000 + 1 = 1001.
    f().Type(kStart, QStringLiteral("1000"), true);
    // The end typed at or below the start stops one above it.
    f().Type(kEnd, QStringLiteral("10"), true);
    EXPECT_EQ(f().Shown().nE, 1001);
    ExpectDrawersShowTheSettings("edits");
    // The end slider dragged below the start stops one above it; the start slider dragged past the end one below it.
    f().Type(kEnd, QStringLiteral("40000"), true);
    // The first two positions are still above the start of 1000; the last one, 0, is the one that
    // has to be stopped.
    f().Drag(kSliderE, {30000, 10000, 0});
    EXPECT_EQ(f().Shown().nE, 1001);
    // The thumb itself must sit at the corrected value. Checking only the preset would miss a
    // slider left at the place where it was dragged.
    EXPECT_EQ(static_cast<CSliderCtrl&>(f().Item(kSliderE)).GetPos(), 1001);
    f().Type(kEnd, QStringLiteral("20000"), true);
    // With the end at 20000, the drag passes it at 30000 already and stays beyond it up to 65535,
    // so the start must end at 19999.
    f().Drag(kSliderS, {10000, 30000, 65535});
    EXPECT_EQ(f().Shown().nS, 19999);
    EXPECT_EQ(f().Text(kStart), L"19999");
    ExpectDrawersShowTheSettings("sliders");
}

TEST_F(VoxelDialogTest, ScreeningIsOnWhileASliderDragsAndOffAtItsEnd)
{
    Ky::KyvModelDrawer* drawers[] = {f().view1->GetModelDrawer(), f().view2->GetModelDrawer()};
    // The false leaves the drag unfinished, with the slider still held, so the state during a drag
    // can be looked at until Release ends it.
    f().Drag(kSliderV, {20000, 30000}, false);
    for (auto* drawer : drawers) EXPECT_TRUE(drawer->IsScreening());
    // The test doesn't demand exactly 30000. It asks that the threshold moved off its default and
    // that preset, slider and edit agree on one value.
    const int dragged = f().Shown().nV;
    EXPECT_NE(dragged, 0x7FFF);
    EXPECT_EQ(dragged, static_cast<CSliderCtrl&>(f().Item(kSliderV)).GetPos());
    EXPECT_EQ(f().Text(kThreshold), std::to_wstring(dragged));
    ExpectDrawersShowTheSettings("dragging");
    f().Release(kSliderV);
    // Screening has to end with the drag in both drawers, not just in that of the first view.
    for (auto* drawer : drawers) EXPECT_FALSE(drawer->IsScreening());
    ExpectDrawersShowTheSettings("released");
}

TEST_F(VoxelDialogTest, ModeBoxesActAsOneChoice)
{
    struct Case {
        const char* name;
        std::array<int, 3> before;  // V, G, M
        UINT click;
        std::array<int, 3> after;
    };
    // The first three rows clear the active box, which must not leave the dialog without a mode:
    // threshold falls to gradation, the other two fall back to threshold. The last three tick an
    // inactive box, which clears the active one.
    const Case cases[] = {
        {"threshold cleared gives gradation", {1, 0, 0}, kCheckV, {0, 1, 0}},
        {"gradation cleared gives threshold", {0, 1, 0}, kCheckG, {1, 0, 0}},
        {"colour map cleared gives threshold", {0, 0, 1}, kCheckM, {1, 0, 0}},
        {"gradation set clears threshold", {1, 0, 0}, kCheckG, {0, 1, 0}},
        {"colour map set clears gradation", {0, 1, 0}, kCheckM, {0, 0, 1}},
        {"threshold set clears colour map", {0, 0, 1}, kCheckV, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preset p;
        p.bCheckV = c.before[0];
        p.bCheckG = c.before[1];
        p.bCheckM = c.before[2];
        // Sets the starting mode directly, so no row depends on the clicks of the one before.
        d().SetParameter(p);
        f().Click(c.click);
        const Preset shown = f().Shown();
        EXPECT_EQ((std::array<int, 3>{shown.bCheckV, shown.bCheckG, shown.bCheckM}), c.after);
        // The controls follow the resulting mode, with one or more checked for each: edit, slider
        // and invert box for the threshold; start, alpha and colour for the gradation; the button
        // for the colour map.
        EXPECT_EQ(f().Enabled(kThreshold), c.after[0] == 1);
        EXPECT_EQ(f().Enabled(kSliderV), c.after[0] == 1);
        EXPECT_EQ(f().Enabled(kInvert), c.after[0] == 1);
        EXPECT_EQ(f().Enabled(kStart), c.after[1] == 1);
        EXPECT_EQ(f().Enabled(kAlphaE), c.after[1] == 1);
        EXPECT_EQ(f().Enabled(kColorE), c.after[1] == 1);
        EXPECT_EQ(f().Enabled(kColorMap), c.after[2] == 1);
        ExpectDrawersShowTheSettings(c.name);
    }
    // The colour-map display made the default map over the range.
    ASSERT_TRUE(f().Shown().pColorMap);
}

TEST_F(VoxelDialogTest, PresetWithTwoModesShowsTheColorMapDisplay)
{
    Preset p;
    // Only the colour-map flag is left clear, yet the colour-map display is the one expected: the
    // dialog treats a preset with two modes as neither of them.
    p.bCheckV = 1;
    p.bCheckG = 1;
    p.range = {1000, 5000};
    p.nV = 2000;
    p.nS = 1500;
    p.nE = 2500;
    d().SetParameter(p);
    const Preset shown = f().Shown();
    // All three flags read back as 0, including the two that were set. The display is then
    // recognised by the map made for it, not by a ticked box.
    EXPECT_EQ((std::array<int, 3>{shown.bCheckV, shown.bCheckG, shown.bCheckM}), (std::array<int, 3>{0, 0, 0}));
    ASSERT_TRUE(shown.pColorMap);
    std::vector<double> values;
    std::vector<ON_Color> colors;
    shown.pColorMap->Get(values, colors);
    // The map made by default has two points, the ends of the preset's range, and not the ends of
    // the whole span.
    EXPECT_EQ(values, (std::vector<double>{1000, 5000}));
    ExpectDrawersShowTheSettings("two modes");
    // Blue with alpha 0 at the bottom of the range, nothing outside it.
    const auto& table = f().view2->GetModelDrawer()->GetVolumeColorTable();
    EXPECT_EQ(table[1000].Blue(), 255);
    EXPECT_EQ(table[999].Alpha(), 0);
    // The maximum itself already counts as outside: entry 5000 is transparent, while entry 1000 at
    // the other end has its colour.
    EXPECT_EQ(table[5000].Alpha(), 0);
    int threshold = 0;
    // The preset's threshold of 2000 is not reported, because the threshold box ended up clear.
    EXPECT_FALSE(d().GetThreshold(&threshold));
}

TEST_F(VoxelDialogTest, GetThresholdOnlyInThresholdMode)
{
    struct Case {
        UINT mode;
        bool has;
    };
    // An offset other than 0 makes a raw threshold distinguishable from a displayed one in the
    // check below.
    d().SetOffset(100);
    // The order matters because a click toggles. The dialog starts in threshold mode, so kCheckV
    // as the first click would clear its box; here each click ticks a box that is clear.
    for (const Case& c : {Case{kCheckG, false}, Case{kCheckM, false}, Case{kCheckV, true}}) {
        SCOPED_TRACE(c.mode);
        f().Click(c.mode);
        // The -5 shows whether the output was written: it must still be there when the call
        // returns false.
        int value = -5;
        EXPECT_EQ(d().GetThreshold(&value), c.has);
        EXPECT_EQ(value, c.has ? f().Shown().nV - 100 : -5);
        // A null pointer is allowed, for callers that just want to know whether there is a
        // threshold.
        EXPECT_EQ(d().GetThreshold(nullptr), c.has);
    }
}

TEST_F(VoxelDialogTest, ColorButtonsDecideByTheFocusedButton)
{
    // Keeps the pick colours in order. The other two notifications may arrive as well and are
    // ignored.
    struct Hearer : VoxelDialog::EventListener {
        std::vector<std::pair<bool, COLORREF>> picks;
        void OnChangePickColor(bool hit, COLORREF colour) override { picks.emplace_back(hit, colour); }
        void OnChangeRange(unsigned short, unsigned short) override {}
        void OnUpdateVolumeColorTable(const std::array<ON_Color, 65536>&) override {}
    };
    auto hearer = std::make_shared<Hearer>();
    d().AddListener(hearer);
    std::array<bool, 65536> selected{};
    // Segment 1 is selected so that the picked colour chosen at the end has something to paint.
    selected[1] = true;
    d().SetSelectedSegmentAry(selected);
    // The field is null for the hit and picked colours, which are not members of their own: they
    // go into colorP and to the listeners, and are checked after the loop.
    struct Case {
        UINT button;
        COLORREF colour;
        unsigned long Preset::*field;
    };
    const Case cases[] = {
        {kColorV, RGB(10, 20, 30), &Preset::colorV}, {kColorS, RGB(40, 50, 60), &Preset::colorS},
        {kColorE, RGB(70, 80, 90), &Preset::colorE}, {kColorHit, RGB(1, 2, 3), nullptr},
        {kColorPicked, RGB(4, 5, 6), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The gradation's buttons take clicks in the gradation display only.
        if (c.button == kColorS && !f().Ticked(kCheckG)) f().Click(kCheckG);
        // Queued before the click, because the colour dialog runs inside it and the answer must be
        // waiting by then. That also makes it valid to capture c by reference. Moving the focus
        // away proves that the dialog noted the button beforehand; asked afterwards, it would find
        // the threshold edit.
        KyQueueDialogAnswer([&](CDialog& dialog) {
            // The colour dialog has the focus meanwhile.
            f().Focus(kThreshold);
            static_cast<CColorDialog&>(dialog).KyChoose(c.colour);
        });
        f().Click(c.button);
        // Nothing left over means that the click did open a dialog.
        EXPECT_EQ(KyPendingDialogAnswers(), 0);
        const Preset shown = f().Shown();
        if (c.field) {
            EXPECT_EQ(shown.*(c.field), c.colour);
        }
        ExpectDrawersShowTheSettings("colour");
    }
    // Five buttons, two notifications: the threshold and gradation colours don't count as pick
    // colours.
    ASSERT_EQ(hearer->picks.size(), 2u);
    EXPECT_TRUE(hearer->picks[0].first);
    EXPECT_EQ(hearer->picks[0].second, static_cast<COLORREF>(RGB(1, 2, 3)));
    EXPECT_FALSE(hearer->picks[1].first);
    EXPECT_EQ(hearer->picks[1].second, static_cast<COLORREF>(RGB(4, 5, 6)));
    // Element 0 is the hit colour and element 1 the picked one.
    EXPECT_EQ(f().Shown().colorP, (std::array<unsigned long, 2>{RGB(1, 2, 3), RGB(4, 5, 6)}));
    // The picked colour paints the selected segment in both drawers (code 250).
    for (Ky::KyvView* v : {f().view1, f().view2})
        EXPECT_EQ(v->GetModelDrawer()->GetSegmentColorTable()[1],
                  Ky::KyvModelDrawer::EncodeSegmentColor(RGB(4, 5, 6), 1, 1, 100));
}

TEST_F(VoxelDialogTest, PresetsRegisterSelectDeleteAndKeepTheirSettings)
{
    auto name = [](const wchar_t* text) { f().NamePreset(text); };
    auto choose = [](int index) { f().ChoosePreset(index); };
    f().Type(kThreshold, QStringLiteral("1234"), true);
    name(L"b");
    EXPECT_TRUE(f().Enabled(kRegister));
    f().Click(kRegister);
    EXPECT_EQ(f().ComboItems(), std::vector<std::wstring>{L"b"});
    EXPECT_EQ(f().Combo().GetCurSel(), 0);
    EXPECT_TRUE(f().Enabled(kDelete));
    EXPECT_TRUE(f().Enabled(kExport));
    // Any edit clears the selection.
    f().Type(kThreshold, QStringLiteral("4321"), true);
    EXPECT_EQ(f().Combo().GetCurSel(), CB_ERR);
    EXPECT_FALSE(f().Enabled(kDelete));
    name(L"A");
    f().Click(kRegister);
    EXPECT_EQ(f().ComboItems(), (std::vector<std::wstring>{L"A", L"b"}));
    // Registering a listed name again keeps one entry.
    name(L"b");
    f().Click(kRegister);
    EXPECT_EQ(f().ComboItems(), (std::vector<std::wstring>{L"A", L"b"}));
    // Registering under a listed name overwrites: "b" held 1234 and now has the 4321 shown at the
    // second registration.
    EXPECT_EQ(d().GetPresets().at(L"b").nV, 4321);
    // Choosing an entry applies its preset.
    f().Type(kThreshold, QStringLiteral("7"), true);
    choose(0);
    // Entry 0 is "A", registered with 4321. The 7 typed just before makes it visible that the
    // choice brought the value back.
    EXPECT_EQ(f().Shown().nV, 4321);
    EXPECT_EQ(f().Text(kThreshold), L"4321");
    ExpectDrawersShowTheSettings("chosen");
    // Delete.
    f().Click(kDelete);
    EXPECT_EQ(f().ComboItems(), std::vector<std::wstring>{L"b"});
    EXPECT_EQ(d().GetPresets().count(L"A"), 0u);
    // Deleting leaves nothing selected, rather than moving on to the next entry, so Delete is
    // disabled until another choice is made.
    EXPECT_EQ(f().Combo().GetCurSel(), CB_ERR);
    EXPECT_FALSE(f().Enabled(kDelete));
    // Reset forgets all.
    d().Reset();
    EXPECT_TRUE(f().ComboItems().empty());
    EXPECT_TRUE(d().GetPresets().empty());
    EXPECT_FALSE(f().Enabled(kExport));
}

TEST_F(VoxelDialogTest, ExportAndImportThroughTheFileDialogRememberTheFolder)
{
    const std::filesystem::path path = dir / "shown.vop";
    // Export is disabled without presets, so one is registered first. It holds the default
    // settings, which lets the import below tell it from the settings edited afterwards.
    f().NamePreset(L"one");
    f().Click(kRegister);
    EXPECT_TRUE(f().Enabled(kExport));
    f().Click(kCheckG);
    f().Type(kStart, QStringLiteral("100"), true);
    f().Type(kEnd, QStringLiteral("900"), true);
    // The edits cleared the selection, so the name is entered again but not registered. The import
    // later finds 100 and 900 under it, which shows that export saves the displayed settings under
    // the current name.
    f().NamePreset(L"one");
    const Preset before = f().Shown();
    KyQueueDialogAnswer([&](CDialog& dialog) {
        auto& file = static_cast<CFileDialog&>(dialog);
        EXPECT_FALSE(file.m_bOpenFileDialog);
        EXPECT_EQ(file.KyQtFilters(),
                  (std::vector<CString>{L"Preset file of voxels (*.vop) (*.vop)", L"All Files (*.*) (*.*)"}));
        EXPECT_EQ(CString(file.m_ofn.lpstrTitle), CString(L"Select a preset file of voxels"));
        EXPECT_TRUE(file.KyChoose(path.wstring().c_str()));
    });
    f().Click(kExport);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::wstring folder;
    ASSERT_TRUE(Ky::RegistryUtil::Load(L"VoxelDialog", L"OldFolder", folder));
    // Compared as paths, so that on Windows either kind of slash will do. The trailing one still
    // counts, because it adds an empty last element to a path.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(path.parent_path().wstring() + L"/"));
    EXPECT_EQ(f().ComboItems(), std::vector<std::wstring>{L"one"});

    // Empties the dialog, so that whatever is found after the import came from the file.
    d().Reset();
    CString seen;
    KyQueueDialogAnswer([&](CDialog& dialog) {
        auto& file = static_cast<CFileDialog&>(dialog);
        EXPECT_TRUE(file.m_bOpenFileDialog);
        // Read while the dialog is open and kept for the check after the click, when the dialog
        // object is gone.
        seen = file.KyInitialFolder();
        EXPECT_TRUE(file.KyChoose(path.wstring().c_str()));
    });
    f().Click(kImport);
    EXPECT_EQ(std::wstring(seen.GetString()), folder);
    EXPECT_EQ(f().ComboItems(), std::vector<std::wstring>{L"one"});
    EXPECT_EQ(f().Combo().GetCurSel(), 0);
    const Preset after = f().Shown();
    EXPECT_EQ(after.nS, 100);
    EXPECT_EQ(after.nE, 900);
    EXPECT_EQ(after.bCheckG, 1);
    EXPECT_EQ(after.bCheckV, before.bCheckV);
    ExpectDrawersShowTheSettings("imported");
    // Cancel imports nothing.
    d().Reset();
    KyQueueDialogAnswer([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    f().Click(kImport);
    EXPECT_TRUE(f().ComboItems().empty());
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
}

TEST_F(VoxelDialogTest, ImportSelectsTheCurrentPresetByItsPlaceInTheCombo)
{
    // The combo sorts without case ("a" before "B"), the file's map with it ("B" before "a").
    VoxelDialog::PresetMap presets;
    for (const wchar_t* key : {L"B", L"a", L"c"}) {
        Preset p;
        p.sName = key;
        // Taken before the insertion, so the size is still 0, 1 and 2: "B" gets 100, "a" 101 and
        // "c" 102. Different thresholds show which preset was applied.
        p.nV = 100 + static_cast<int>(presets.size());
        presets[key] = p;
    }
    const std::filesystem::path path = dir / "three.vop";
    ASSERT_TRUE(KyUI::SaveVoxelPresetFile(path.wstring().c_str(), L"B", presets));
    ASSERT_TRUE(d().ImportPreset(path.wstring().c_str()));
    EXPECT_EQ(f().ComboItems(), (std::vector<std::wstring>{L"a", L"B", L"c"}));
    // "B" is the first in the map but second in the combo. An index taken from the map would
    // select "a" and show 101.
    ASSERT_EQ(f().Combo().GetCurSel(), 1);
    EXPECT_EQ(f().Text(kPreset), L"B");
    EXPECT_EQ(f().Shown().nV, presets[L"B"].nV);
    // A current name that names no preset gets a default one.
    ASSERT_TRUE(KyUI::SaveVoxelPresetFile(path.wstring().c_str(), L"none", presets));
    ASSERT_TRUE(d().ImportPreset(path.wstring().c_str()));
    EXPECT_EQ(f().ComboItems(), (std::vector<std::wstring>{L"a", L"B", L"c", L"none"}));
    EXPECT_EQ(f().Shown().nV, 0x7FFF);
}

TEST_F(VoxelDialogTest, SelectedSegmentsAreAppendedInOrder)
{
    std::array<bool, 65536> flags{};
    for (unsigned short id : {200, 3, 7}) flags[id] = true;
    d().SetSelectedSegmentAry(flags);
    std::vector<unsigned short> ids;
    // Called twice on purpose: the ids are appended in ascending order and the vector isn't
    // cleared, so a caller who wants only the current selection must empty it first.
    d().GetSegmentSelectedAry(ids);
    d().GetSegmentSelectedAry(ids);
    EXPECT_EQ(ids, (std::vector<unsigned short>{3, 7, 200, 3, 7, 200}));
}

TEST_F(VoxelDialogTest, WithoutASegmentListTheSegmentPartIsSkipped)
{
    // Rebuilds the dialogs without a segment list; from here on d() is the new dialog.
    f().MakeDialogs(false);
    Preset p;
    // Marks that GetParameter has to leave alone: without a list it may neither reset the width
    // nor empty the segments.
    p.nWidthB = 7;
    p.segments.resize(2);
    d().GetParameter(p);
    EXPECT_EQ(p.nWidthB, 7);
    EXPECT_EQ(p.segments.size(), 2u);
    unsigned short id = 5;
    EXPECT_FALSE(d().AddSegmentItemFromOutside(id, true, nullptr));
    std::vector<unsigned short> ids{1};
    EXPECT_FALSE(d().EditSegmentItemsFromOutside(ids));
    EXPECT_EQ(d().GetSegmentData(1), nullptr);
    const auto modifiable = d().GetModifiableSegmentData(1);
    EXPECT_EQ(modifiable.first, nullptr);
    EXPECT_EQ(modifiable.second, nullptr);
    EXPECT_FALSE(d().GetSegmentLockAry()[0]);
    // The id put in above has to go, since GetSegmentSelectedAry appends.
    ids.clear();
    d().GetSegmentSelectedAry(ids);
    EXPECT_TRUE(ids.empty());
    d().SetParameter(p);  // no segment list to hand it to
    ExpectDrawersShowTheSettings("alone");
}

TEST_F(VoxelDialogTest, ColorMapButtonMakesTheDefaultMapAndShowsItsPicture)
{
    f().Click(kCheckM);
    // Works in displayed units: with the offset of 50 set below, the range 0 to 65535 arrives as
    // -50 to 65485. The last point is moved to 30000 - 50, which the dialog must turn back into
    // raw 30000. Set has to come before EndDialog for the change to be in the map when OK is
    // handled.
    KyQueueDialogAnswer([](CDialog& dialog) {
        auto& map = dynamic_cast<KyUI::ColorMapDialog&>(dialog);
        std::vector<double> values;
        std::vector<ON_Color> colors;
        map.Get(values, colors);
        EXPECT_EQ(values, (std::vector<double>{-50, 65535 - 50}));
        values.back() = 30000 - 50;
        colors.back() = ON_Color(0, 255, 0, 200);
        map.Set(values, colors);
        dialog.EndDialog(IDOK);
    });
    d().SetOffset(50);
    // This preset has the colour-map mode but no map, so the button must supply the default one.
    d().SetParameter([] {
        Preset p;
        p.bCheckV = 0;
        p.bCheckM = 1;
        return p;
    }());
    f().Click(kColorMap);
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    std::vector<double> values;
    std::vector<ON_Color> colors;
    ASSERT_TRUE(f().Shown().pColorMap);
    f().Shown().pColorMap->Get(values, colors);
    EXPECT_EQ(values, (std::vector<double>{0, 30000}));
    EXPECT_EQ(colors.back(), ON_Color(0, 255, 0, 200));
    ExpectDrawersShowTheSettings("colour map");
    // The caption gives way to a picture of the map, so the text must be empty and the button must
    // have an image.
    EXPECT_EQ(f().Text(kColorMap), L"");
    auto& button = static_cast<CMFCButton&>(f().Item(kColorMap));
    EXPECT_NE(button.KyImage(), nullptr);
}

}  // namespace voxel_dialog_test

// The peer program's highlight request run directly in the program: which shapes each id text selects, hidden
// placements, the tool it needs, and where the selection is drawn.
#include <QColor>

#include <kymodel/KymBody.h>

#include <algorithm>
#include <map>

#include "ToolView.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BalloonTool.h"
#include "merovant/HighlightCommand.h"
#include "merovant/MoveTool.h"

using namespace AppTest;
using namespace ToolFixture;

namespace {

std::vector<Ky::KyvSelectionInfo> Highlight(Ky::KyvView* view, const std::wstring& text, bool byInstanceId)
{
    HighlightCommand command(text, byInstanceId);
    command.DoCommand();
    const Ky::KycPickTool* tool = PickTool(view);
    return tool ? tool->GetSelectedElements() : std::vector<Ky::KyvSelectionInfo>();
}

// How many entries each placement got (the BOMInstance just above the geometry holder).
std::map<Ky::KymInstance*, int> Placements(const std::vector<Ky::KyvSelectionInfo>& entries)
{
    std::map<Ky::KymInstance*, int> count;
    for (const auto& entry : entries) {
        const auto& path = entry.GetInstancePath();
        if (path.size() >= 2) ++count[path[path.size() - 2].get()];
    }
    return count;
}

class OtherTool : public Ky::KycTool {};

}  // namespace

APP_X_TEST(Highlight, IdsSelectTheirVisibleShapesWithRoutesFromTheRoot)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    const Gearbox& g = o.g;
    const auto root = g.model->GetRootInstance();

    // Every placement of the thrice-placed part; each entry's route runs from the root down to the geometry holder.
    const auto bolts = Highlight(o.view, L"parts6", false);
    EXPECT_EQ(Placements(bolts),
              (std::map<Ky::KymInstance*, int>{{g.bolts[0].get(), 1}, {g.bolts[1].get(), 1}, {g.bolts[2].get(), 1}}));
    for (const auto& entry : bolts) {
        const auto& path = entry.GetInstancePath();
        ASSERT_EQ(path.size(), 4u);
        EXPECT_EQ(path[0], root);
        EXPECT_EQ(path[1], g.gearbox);
        EXPECT_EQ(path[3]->GetChildBody().get(), entry.GetElement()->GetParentBody());
    }
    // An instance id names one placement.
    EXPECT_EQ(Placements(Highlight(o.view, L"instance9", true)),
              (std::map<Ky::KymInstance*, int>{{g.bolts[1].get(), 1}}));
    // Several ids, empty pieces dropped; an assembly's id selects all below it.
    EXPECT_EQ(Placements(Highlight(o.view, L",parts3,,instance10,", false)),
              (std::map<Ky::KymInstance*, int>{{g.pinion.get(), 2}}));
    EXPECT_EQ(Placements(Highlight(o.view, L"instance5,,instance10", true)),
              (std::map<Ky::KymInstance*, int>{{g.pinion.get(), 2}, {g.bolts[2].get(), 1}}));
    EXPECT_EQ(Highlight(o.view, L"assy2", false).size(), 5u);

    // Texts that name nothing empty the selection.
    for (const wchar_t* nothing : {L"parts3 ", L"", L",,", L"PARTS3", L" parts3"}) {
        SCOPED_TRACE(CStringA(nothing).GetString());
        ASSERT_FALSE(Highlight(o.view, L"parts6", false).empty());
        EXPECT_TRUE(Highlight(o.view, nothing, false).empty());
        ASSERT_FALSE(Highlight(o.view, L"instance5", true).empty());
        EXPECT_TRUE(Highlight(o.view, nothing, true).empty());
    }
    // Parts-list ids are no instance ids and the other way round.
    EXPECT_TRUE(Highlight(o.view, L"instance5", false).empty());
    EXPECT_TRUE(Highlight(o.view, L"parts3", true).empty());
    StopApp();
}

APP_X_TEST(Highlight, HiddenPlacementsAreSkipped)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    const Gearbox& g = o.g;
    // A hidden placement of a shared part is not reached through the others' geometry.
    g.bolts[1]->SetVisible(false);
    EXPECT_EQ(Placements(Highlight(o.view, L"parts6", false)),
              (std::map<Ky::KymInstance*, int>{{g.bolts[0].get(), 1}, {g.bolts[2].get(), 1}}));
    EXPECT_TRUE(Highlight(o.view, L"instance9", true).empty());
    // A hidden part, named by itself or by the assembly above it.
    g.pinion->SetVisible(false);
    EXPECT_TRUE(Highlight(o.view, L"parts3", false).empty());
    EXPECT_TRUE(Highlight(o.view, L"instance5", true).empty());
    EXPECT_EQ(
        Placements(Highlight(o.view, L"assy2", false)),
        (std::map<Ky::KymInstance*, int>{{g.shaft.get(), 1}, {g.bearings[0].get(), 1}, {g.bearings[1].get(), 1}}));
    // A hidden assembly hides what is below it.
    g.plugHolder->SetVisible(false);
    EXPECT_TRUE(Highlight(o.view, L"assy7", false).empty());
    StopApp();
}

APP_X_TEST(Highlight, OtherToolsGiveWayToAPickTool)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    const auto kept = std::dynamic_pointer_cast<BOMInstancePickTool>(o.view->GetCurrentTool());
    ASSERT_TRUE(kept);
    Highlight(o.view, L"parts3", false);
    EXPECT_EQ(o.view->GetCurrentTool(), kept) << "a pick tool of the viewer is kept";

    const std::vector<std::shared_ptr<Ky::KycTool>> others = {
        std::make_shared<BalloonTool>(), std::make_shared<MoveTool>(1), std::make_shared<OtherTool>(),
        std::make_shared<BOMTreeSyncTool>()};
    for (const auto& other : others) {
        o.view->SetCurrentTool(other);
        EXPECT_EQ(Highlight(o.view, L"parts3", false).size(), 2u);
        EXPECT_TRUE(std::dynamic_pointer_cast<BOMInstancePickTool>(o.view->GetCurrentTool()));
        EXPECT_NE(o.view->GetCurrentTool(), other);
    }
    StopApp();
}

// The part in the shifted holder under the turned unit is drawn selected on its own pixels; where the two
// transforms composed the other way round would put it, nothing changes.
APP_X_TEST(Highlight, SelectionIsDrawnWhereThePartIs)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    const Gearbox& g = o.g;
    const ON_3dPoint centre = g.WorldBox(g.oilPlug.get()).Center();
    // Holder shift and unit turn the wrong way round: the shift would act along X of the model, after the turn.
    const ON_3dPoint wrong = centre + ON_3dVector(30, -30, 0);
    const CPoint at = PixelOf(o.view, centre), elsewhere = PixelOf(o.view, wrong);
    ASSERT_GT(std::abs(at.x - elsewhere.x), 10);
    const CPoint pinion = CentreOf(o.view, g, g.pinion.get()), bolt = CentreOf(o.view, g, g.bolts[2].get());

    const QImage before = Grab(o.view);
    ASSERT_FALSE(before.isNull());
    Highlight(o.view, L"parts9,instance10,instance5", true);
    ASSERT_FALSE(PickTool(o.view)->GetSelectedElements().empty());
    Highlight(o.view, L"parts9,parts3", false);
    ASSERT_EQ(PickToolSelectionSize(o.view), 3u);
    const QImage after = Grab(o.view);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before.pixel(at.x, at.y), after.pixel(at.x, at.y)) << "the plug is drawn in the selection colour";
    EXPECT_EQ(before.pixel(elsewhere.x, elsewhere.y), after.pixel(elsewhere.x, elsewhere.y));
    EXPECT_NE(before.pixel(pinion.x, pinion.y), after.pixel(pinion.x, pinion.y));
    EXPECT_EQ(before.pixel(bolt.x, bolt.y), after.pixel(bolt.x, bolt.y)) << "the bolt is not selected";
    // Red leads in the selection colour.
    const QColor selected(after.pixel(at.x, at.y));
    EXPECT_GT(selected.red(), selected.blue());
    StopApp();
}

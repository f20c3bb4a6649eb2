// The pick tool, the highlight tool, the graphical debugger and the set-focus command away from any view: their
// state, keys of a modal pick, the geometry the highlight tool keeps and the focus point taken from a pick.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <opennurbs.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "SelectionFixtures.h"
#include "kyinteraction/KycHighlightTool.h"
#include "kyinteraction/KycPickTool.h"
#include "kyinteraction/KycSetFocusCommand.h"
#include "kyinteraction/KyuGraphicalDebugger.h"
#include "kyinteraction/KywModalMessagePump.h"
#include "kyrender/KycPickFilter.h"

namespace {

using Ky::KywModalMessagePump;

// Drives the pick tool, the highlight tool, the debugger and the focus command by calling their
// handlers directly instead of running a message loop. A modal pick is simulated by attaching a
// pump with BeginSyncModalPick, sending keys to OnKeyDown and reading the end status off the pump,
// so no test blocks. The debugger and command tests look at the tool those objects hand out,
// because geometry and selection end up there. Small derived classes count notices or make members
// reachable for the tests.
class CountingTool : public Ky::KycPickTool {
public:
    int selectionChanges = 0;
    bool Regional() const { return m_bRegionalPick; }

protected:
    void OnSelectionChange() override { ++selectionChanges; }
};

// Folds a colour into one number, so a single EXPECT_EQ covers all four channels, alpha included.
unsigned Packed(const ON_Color& c)
{
    return static_cast<unsigned>(c);
}

TEST(PickTool, DefaultsAccessorsAndSelectionUpkeep)
{
    CountingTool tool;
    EXPECT_FALSE(tool.IsRunning()) << "no modal pick yet";
    EXPECT_EQ(tool.GetKeyByCancel(), 0u);
    EXPECT_EQ(tool.GetPickRegionSize(), 2);
    EXPECT_EQ(Packed(tool.GetSelectedColor()), Packed(ON_Color(255, 0, 0, 127)));
    EXPECT_EQ(Packed(tool.GetHighlightedColor()), Packed(ON_Color(255, 0, 255, 63)));
    ASSERT_TRUE(tool.GetPickFilter());
    EXPECT_TRUE(tool.GetGuideMessage().empty());
    // A null filter is refused rather than stored. Code that reaches straight through
    // GetPickFilter(), as the focus test below does, relies on that.
    EXPECT_THROW(tool.SetPickFilter(nullptr), std::invalid_argument);
    auto filter = std::make_shared<Ky::KycPickFilter>();
    tool.SetPickFilter(filter);
    EXPECT_EQ(tool.GetPickFilter(), filter);
    tool.SetGuideMessage(L"Pick");
    EXPECT_EQ(tool.GetGuideMessage(), L"Pick");

    auto model = Ky::KymModel::CreateModel();
    auto a = KyTest::AddBoxMesh(*model), b = KyTest::AddBoxMesh(*model);
    // Path and portion stay empty, so the two records differ by their element alone.
    const auto ra = KyTest::Record(a), rb = KyTest::Record(b);
    // Duplicates go, the order is the records' own; one notice.
    tool.SetSelectedElements({rb, ra, rb, ra, rb});
    EXPECT_EQ(tool.selectionChanges, 1);
    std::vector<Ky::KyvSelectionInfo> sorted{ra, rb};
    // Which record is smaller depends on where the meshes were allocated, so the expected order
    // comes from the same operator< instead of assuming ra is first.
    if (rb < ra) std::swap(sorted[0], sorted[1]);
    EXPECT_EQ(tool.GetSelectedElements(), sorted);
    tool.ClearSelectedElements();
    EXPECT_TRUE(tool.GetSelectedElements().empty());
    EXPECT_EQ(tool.selectionChanges, 2) << "ClearSelectedElements announced once";
    tool.SetSelectedElements({ra});
    tool.OnInitializedDocument();
    EXPECT_TRUE(tool.GetSelectedElements().empty());
    // The count goes from 2 to 4: SetSelectedElements({ra}) gives the third notice, and
    // OnInitializedDocument, which empties the selection, gives the fourth.
    EXPECT_EQ(tool.selectionChanges, 4);

    KywModalMessagePump pump;
    // A pump that was never run already reports ABORT. The key test below reads that value as "no
    // key ended the pick".
    EXPECT_EQ(pump.GetEndStatus(), KywModalMessagePump::MESSAGE_PUMP_END_ABORT);
    EXPECT_FALSE(pump.IsRunning());
}

TEST(PickTool, KeysEndAnAttachedPump)
{
    // One key press per row. `extraCancel` is the additional cancel key, 0 for none; `keyByCancel`
    // is what GetKeyByCancel() must return afterwards, 0 when the key did not cancel.
    struct Row {
        const char* what;
        bool multi;
        UINT extraCancel;
        UINT key;
        KywModalMessagePump::MESSAGE_PUMP_END_STATUS status;
        UINT keyByCancel;
    };
    const auto normal = KywModalMessagePump::MESSAGE_PUMP_END_NORMAL,
               cancel = KywModalMessagePump::MESSAGE_PUMP_END_CANCEL,
               untouched = KywModalMessagePump::MESSAGE_PUMP_END_ABORT;
    const Row rows[] = {
        {"Esc", false, 0, VK_ESCAPE, cancel, VK_ESCAPE},
        {"Enter, single pick", false, 0, VK_RETURN, untouched, 0},
        {"Enter, multi pick", true, 0, VK_RETURN, normal, 0},
        {"Space without it as cancel key", true, 0, VK_SPACE, untouched, 0},
        {"Space as cancel key", true, VK_SPACE, VK_SPACE, cancel, VK_SPACE},
        {"Esc besides the cancel key", true, VK_SPACE, VK_ESCAPE, cancel, VK_ESCAPE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Tool and pump are new for each row, since a remembered cancel key or end status would
        // otherwise leak into the next one.
        Ky::KycPickTool tool;
        EXPECT_FALSE(tool.OnKeyDown(row.key, 1, 0)) << "nothing attached";
        tool.EnabledMultiElementPick(row.multi);
        tool.SetAdditionalCancelKey(row.extraCancel);
        auto pump = std::make_shared<KywModalMessagePump>();
        tool.BeginSyncModalPick(pump);
        EXPECT_FALSE(tool.IsRunning()) << "attached, not running";
        EXPECT_FALSE(tool.OnKeyDown(row.key, 1, 0)) << "keys are never consumed";
        EXPECT_EQ(pump->GetEndStatus(), row.status);
        EXPECT_EQ(tool.GetKeyByCancel(), row.keyByCancel);
        // Success means NORMAL only: Enter with multi picking gives true, while a cancelled pump
        // and one that no key touched both give false.
        EXPECT_EQ(tool.EndSyncModalPick(), row.status == normal);
    }
    Ky::KycPickTool tool;
    // Ending a pick that was never begun throws, whereas PickCancel on the same idle tool must
    // simply return.
    EXPECT_THROW(tool.EndSyncModalPick(), std::logic_error);
    tool.PickCancel();
    auto pump = std::make_shared<KywModalMessagePump>();
    tool.BeginSyncModalPick(pump);
    tool.PickCancel();
    EXPECT_EQ(pump->GetEndStatus(), KywModalMessagePump::MESSAGE_PUMP_END_CANCEL);
    // A new modal pick forgets the key of the last one.
    tool.OnKeyDown(VK_ESCAPE, 1, 0);
    // Confirms there is a key to forget; otherwise the 0 expected after the next
    // BeginSyncModalPick would prove nothing.
    EXPECT_EQ(tool.GetKeyByCancel(), static_cast<UINT>(VK_ESCAPE));
    tool.BeginSyncModalPick(std::make_shared<KywModalMessagePump>());
    EXPECT_EQ(tool.GetKeyByCancel(), 0u);

    // The highlight tool ends on Enter whatever the multi-element setting; Esc still cancels.
    Ky::KycHighlightTool highlight;
    auto second = std::make_shared<KywModalMessagePump>();
    highlight.BeginSyncModalPick(second);
    highlight.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(second->GetEndStatus(), KywModalMessagePump::MESSAGE_PUMP_END_NORMAL);
    // Goes to the pump that Enter has already ended. The later request overwrites the earlier
    // status, so NORMAL turns into CANCEL.
    highlight.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(second->GetEndStatus(), KywModalMessagePump::MESSAGE_PUMP_END_CANCEL);
}

// Rectangle in the xy plane from the origin to (10, 20, 0). The `true` passed to SetExtents sets
// the domain along with the extents, so a parameter (u, v) lands on the point (u, v, 0) until a
// test resets the domain.
ON_PlaneSurface Rectangle10x20()
{
    ON_PlaneSurface surface(ON_xy_plane);
    surface.SetExtents(0, ON_Interval(0, 10), true);
    surface.SetExtents(1, ON_Interval(0, 20), true);
    return surface;
}

TEST(HighlightTool, KeepsGeometryAsPolylinesOnTheSurface)
{
    struct Probe : Ky::KycHighlightTool {
        using KycHighlightTool::KycHighlightTool;
        bool Regional() const { return m_bRegionalPick; }
    } tool;
    EXPECT_TRUE(tool.Regional());
    EXPECT_FALSE(tool.Highlight(L"no view")) << "a tool outside a view shows nothing";

    const ON_Color red(255, 0, 0, 255);
    // A default ON_NurbsCurve has no control points and so yields no polyline. Storing an empty
    // entry instead would break callers that take front() or back() of it.
    tool.AddCurve(ON_NurbsCurve(), red);
    EXPECT_TRUE(tool.GetPolylines().empty()) << "a curve the conversion refuses is left out";
    tool.AddCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 0, 0)), red);
    ASSERT_EQ(tool.GetPolylines().size(), 1u);
    // Only the ends are compared, which leaves open how many points the conversion puts between
    // them.
    EXPECT_EQ(tool.GetPolylines()[0].first.front(), ON_3dPoint(0, 0, 0));
    EXPECT_EQ(tool.GetPolylines()[0].first.back(), ON_3dPoint(4, 0, 0));

    // Parameter space (0..1 each way after the domain is reset) mapped onto the 10 x 20 rectangle.
    ON_PlaneSurface surface = Rectangle10x20();
    surface.SetDomain(0, 0, 1);
    surface.SetDomain(1, 0, 1);
    // The end (1, 0.5) maps to x = 1 * 10 and y = 0.5 * 20, hence (10, 10, 0). With the domain
    // still equal to the extents it would land on (1, 0.5, 0).
    tool.AddUVCurve(ON_LineCurve(ON_2dPoint(0, 0), ON_2dPoint(1, 0.5)), surface, red);
    ASSERT_EQ(tool.GetPolylines().size(), 2u);
    const auto& mapped = tool.GetPolylines()[1].first;
    ASSERT_GE(mapped.size(), 2u);
    EXPECT_LT(mapped.front().DistanceTo(ON_3dPoint(0, 0, 0)), 1e-9);
    EXPECT_LT(mapped.back().DistanceTo(ON_3dPoint(10, 10, 0)), 1e-9);
    // Vertices are mapped one by one with nothing added between: (0.5, 0.5) gives (5, 10, 0) and
    // (1, 1) the far corner. These values are exact in binary floating point, so no tolerance is
    // needed.
    tool.AddUVPolyline({ON_2dPoint(0.5, 0.5), ON_2dPoint(1, 1)}, surface, red);
    ASSERT_EQ(tool.GetPolylines().size(), 3u);
    EXPECT_EQ(tool.GetPolylines()[2].first, (std::vector<ON_3dPoint>{ON_3dPoint(5, 10, 0), ON_3dPoint(10, 20, 0)}));
    tool.Clear();
    EXPECT_TRUE(tool.GetPolylines().empty());
}

TEST(GraphicalDebugger, PassesGeometryOnAndMarksTheStartOfAUVCurve)
{
    Ky::KyuGraphicalDebugger debugger;  // no main window: no view
    EXPECT_FALSE(debugger.Display(L"step %d", 1));
    const auto tool = debugger.GetHighlightTool();
    ASSERT_TRUE(tool);
    const ON_PlaneSurface surface = Rectangle10x20();
    const ON_Color green(0, 255, 0, 255);
    debugger.AddUVCurve(ON_LineCurve(ON_2dPoint(2, 3), ON_2dPoint(4, 3)), surface, green);
    // One AddUVCurve call fills two lists, the polylines and the points, which matters for the
    // counts further down.
    ASSERT_EQ(tool->GetPolylines().size(), 1u);
    ASSERT_EQ(tool->GetPoints().size(), 1u);
    // The start as the curve holds it, not evaluated on the surface.
    EXPECT_EQ(tool->GetPoints()[0].first, ON_3dPoint(2, 3, 0));
    EXPECT_EQ(Packed(tool->GetPoints()[0].second), Packed(ON_Color(255, 255, 255, 255)));
    debugger.AddPoint(ON_3dPoint(1, 2, 3), green);
    debugger.AddPolyline({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)}, green);
    Ky::KyuLimitPlane plane(ON_xy_plane);
    debugger.AddPlane(plane, green);
    // Two points are the white start marker plus the AddPoint call; two polylines are the UV curve
    // plus the AddPolyline call.
    EXPECT_EQ(tool->GetPoints().size(), 2u);
    EXPECT_EQ(tool->GetPolylines().size(), 2u);
    EXPECT_EQ(tool->GetPlanes().size(), 1u);
    // A copy shares the tool.
    Ky::KyuGraphicalDebugger copy = debugger;
    EXPECT_EQ(copy.GetHighlightTool(), tool);
    // Clearing through the copy must empty the lists seen through `tool`, which was obtained from
    // the original.
    copy.Clear();
    EXPECT_TRUE(tool->GetPoints().empty());
    EXPECT_TRUE(tool->GetPlanes().empty());
}

TEST(SetFocusCommand, FocusPointIsTheCentreOfThePickedBox)
{
    // The using-declarations make the two hooks callable from here. The command is built on a null
    // argument, so neither hook may depend on it in these cases.
    struct Probe : Ky::KycSetFocusCommand {
        Probe() : KycSetFocusCommand(nullptr) {}
        using KycSetFocusCommand::OnCreatePickTool;
        using KycSetFocusCommand::OnGetPickedFocusPoint;
    } command;
    const auto tool = command.OnCreatePickTool();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetGuideMessage(), L"Pick Focus Point");
    ON_3dPoint point;
    // False means that no focus point was found, so the result has to be tested before `point` is
    // used.
    EXPECT_FALSE(command.OnGetPickedFocusPoint(tool, point)) << "nothing picked";

    auto model = Ky::KymModel::CreateModel();
    auto box = KyTest::AddBoxMesh(*model);  // the unit box
    // A second shape in the same body widens the body's box.
    auto other = model->Create<Ky::KymMesh>();
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 1, 1)));
    other->SetPrimitive(primitive);
    box->GetBodyBelongTo()->AddShape(other);
    tool->SetSelectedElements({KyTest::Record(box)});
    ASSERT_TRUE(command.OnGetPickedFocusPoint(tool, point));
    // The record names one shape, and only that shape's box counts at this stage: 0..1 on each
    // axis has its centre at 0.5.
    EXPECT_EQ(point, ON_3dPoint(0.5, 0.5, 0.5));
    // The same record now stands for the whole body. Its box spans 0..3 in x, which moves the
    // centre to 1.5, while y and z stay at 0.5.
    tool->GetPickFilter()->m_bBody = true;
    ASSERT_TRUE(command.OnGetPickedFocusPoint(tool, point));
    EXPECT_EQ(point, ON_3dPoint(1.5, 0.5, 0.5));
    // A shape in no body under body granularity.
    auto loose = model->Create<Ky::KymMesh>();
    loose->SetPrimitive(primitive);
    tool->SetSelectedElements({KyTest::Record(loose)});
    // The call fails here instead of falling back to the box of the shape itself.
    EXPECT_FALSE(command.OnGetPickedFocusPoint(tool, point));
}

}  // namespace

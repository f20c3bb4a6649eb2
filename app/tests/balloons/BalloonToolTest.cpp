// The balloon tool in the program's view over the gearbox: its start (work plane asked for and recorded), a balloon
// dragged from the Pinion through the target dialog, the anchor of a part under a turned and a shifted assembly,
// moves, deletion and the text edit through the view's own mouse messages, and a camera that stays put.
#include <kyfoundation/Strings.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "RenderTestSupport.h"
#include "ToolView.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BalloonTool.h"
#include "merovant/EditLabelDialog.h"
#include "merovant/PartsAssyCandidate.h"
#include "merovant/Resource.h"
#include "merovant/SelectPartsAssyDialog.h"

using namespace AppTest;
using namespace ToolFixture;

namespace {

BalloonTool* Balloons(Ky::KyvView* view)
{
    return dynamic_cast<BalloonTool*>(view->GetCurrentTool().get());
}

template <class Record>
std::vector<Record*> RecordsOf(const C3DPlaceDataList& records)
{
    std::vector<Record*> out;
    for (const auto& r : records)
        if (auto* typed = dynamic_cast<Record*>(r.get())) out.push_back(typed);
    return out;
}

// Starts the balloon tool as the menu item does, answering the work-plane question with `answer`.
BalloonTool* StartTool(OpenGearbox& o, int answer)
{
    MessageBoxes().texts.clear();
    MessageBoxes().answer = answer;
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_TOOL_BALLOON);
    Paint(o.view);
    MessageBoxes().answer = IDOK;
    return Balloons(o.view);
}

// A drag from `from` to `to` with the target dialog answered by choosing its last line.
void DragBalloon(OpenGearbox& o, CPoint from, CPoint to, std::vector<CString>* lines = nullptr)
{
    KyQueueDialogAnswer([lines](CDialog& d) {
        auto& dialog = static_cast<SelectPartsAssyDialog&>(d);
        if (lines)
            for (int i = 0; i < dialog.m_listBox.GetCount(); ++i) {
                CString line;
                dialog.m_listBox.GetText(i, line);
                lines->push_back(line);
            }
        EXPECT_EQ(dialog.m_listBox.GetCurSel(), dialog.m_listBox.GetCount() - 1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Press(o.view, from);
    MoveTo(o.view, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
    MoveTo(o.view, to);
    Release(o.view, to);
    AppTest::Pump(30);
}

void ExpectNearPixel(CPoint actual, CPoint expected)
{
    EXPECT_LE(std::abs(actual.x - expected.x), 1) << actual.x << " vs " << expected.x;
    EXPECT_LE(std::abs(actual.y - expected.y), 1) << actual.y << " vs " << expected.y;
}

// The leader's end lies on the balloon's circle, on the line from the centre toward `toward`.
void ExpectOnCircle(std::pair<int, int> end, CPoint centre, CPoint toward, double radius)
{
    const double d = std::hypot(end.first - centre.x, end.second - centre.y);
    EXPECT_NEAR(d, radius, 1.5);
    const double ux = toward.x - centre.x, uy = toward.y - centre.y;
    const double cross = (end.first - centre.x) * uy - (end.second - centre.y) * ux;
    EXPECT_LE(std::abs(cross) / std::hypot(ux, uy), 1.5);
}

// The pointer of the X server over a client pixel: the tool reads the cursor when it draws. Tests on the same
// display take turns with the pointer.
void PointAt(Ky::KyvView* view, CPoint client)
{
    KyRenderTest::HoldXPointer();
    CPoint screen = client;
    view->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // The server moves the pointer in its own time.
    for (int i = 0; i < 100; ++i) {
        AppTest::Pump(20);
        CPoint now;
        if (::GetCursorPos(&now) && now == screen) return;
    }
    ADD_FAILURE() << "the pointer did not arrive";
}

enum class Tint { Blue, Red, Black };

// Whether a pixel of the 5 x 5 square around `at` has the tint (the lines are one pixel wide).
bool Shows(const QImage& image, CPoint at, Tint tint)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(at.x + dx, at.y + dy);
            if (!image.rect().contains(p)) continue;
            const QColor c = image.pixelColor(p);
            const bool match = tint == Tint::Blue  ? c.blue() > 180 && c.red() < 90 && c.green() < 90
                               : tint == Tint::Red ? c.red() > 180 && c.blue() < 90 && c.green() < 90
                                                   : c.red() < 40 && c.green() < 40 && c.blue() < 40;
            if (match) return true;
        }
    return false;
}

// The same on fresh grabs of the view, a few times: on a busy machine the frame may show the last mouse move late.
bool ShowsSoon(Ky::KyvView* view, CPoint at, Tint tint)
{
    for (int attempt = 0; attempt < 10; ++attempt)
        if (Shows(Grab(view), at, tint)) return true;
    return false;
}

}  // namespace

APP_X_TEST(Balloon, StartAsksForTheWorkPlaneAndRecordsIt)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const C3DPlaceDataList before = o.doc->GetPlaceData();
    ASSERT_TRUE(RecordsOf<C3DPlaceData_WorkPlane>(before).empty());

    // No: the program's pick tool takes over at once, the records stay as they were.
    EXPECT_EQ(StartTool(o, IDNO), nullptr);
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(MessageBoxes().texts.front(), Ky::LoadResourceString(IDS_BALLOON_START));
    EXPECT_GT(MessageBoxes().texts.front().size(), 100u);
    EXPECT_TRUE(dynamic_cast<BOMInstancePickTool*>(o.view->GetCurrentTool().get()));
    EXPECT_EQ(o.doc->GetPlaceData(), before);

    // Yes: a work plane of the view as it is, handed to the document when the tool ends.
    BalloonTool* tool = StartTool(o, IDYES);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(tool->m_radius, 18.0);
    EXPECT_NE(tool->GetGuideText().find(L"バルーン作成"), std::wstring::npos) << "the main window's language";
    ASSERT_EQ(tool->m_records.size(), before.size() + 1);
    EXPECT_EQ(o.doc->GetPlaceData(), before);
    SetDefaultPickTool(o.view);
    const auto planes = RecordsOf<C3DPlaceData_WorkPlane>(o.doc->GetPlaceData());
    ASSERT_EQ(planes.size(), 1u);
    CRect client;
    o.view->GetClientRect(&client);
    EXPECT_EQ(planes.front()->m_nWidth, client.Width());
    EXPECT_EQ(planes.front()->m_nHeight, client.Height());

    // With a work plane the tool asks nothing and puts the camera back to it.
    const ON_Xform camera = o.view->GetModelViewMatrix();
    o.view->ChangeViewDirection(ON_3dVector(0, 0, -1), ON_3dVector(0, 1, 0));
    EXPECT_FALSE(o.view->GetModelViewMatrix() == camera);
    ASSERT_NE(StartTool(o, IDNO), nullptr);
    EXPECT_TRUE(MessageBoxes().texts.empty());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(o.view->GetModelViewMatrix().m_xform[i][j], camera.m_xform[i][j], 1e-6);
    StopApp();
}

APP_X_TEST(Balloon, DragFromThePinionMakesTheFirstBalloon)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    BalloonTool* tool = StartTool(o, IDYES);
    ASSERT_NE(tool, nullptr);
    const C3DPlaceDataList before = o.doc->GetPlaceData();
    // The document's records and the new work plane.
    const std::size_t held = tool->m_records.size();
    EXPECT_EQ(held, before.size() + 1);
    o.doc->SetModifiedFlag(FALSE);

    const CPoint centre = CentreOf(o.view, g, g.pinion.get());
    const CPoint drop(centre.x + 120, centre.y - 90);
    std::vector<CString> lines;
    DragBalloon(o, centre, drop, &lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], CString(L"Gearbox(assy1 - instance1)"));
    EXPECT_EQ(lines[1], CString(L"    \u2514 Input shaft(assy2 - instance2)"));
    EXPECT_EQ(lines[2], CString(L"        \u2514 Pinion(parts3 - instance5)"));

    const auto balloons = RecordsOf<C3DPlaceData_Balloon>(tool->m_records);
    const auto leaders = RecordsOf<C3DPlaceData_Leader>(tool->m_records);
    ASSERT_EQ(balloons.size(), 1u);
    ASSERT_EQ(leaders.size(), 1u);
    EXPECT_EQ(balloons[0]->m_id, L"balloon_1");
    EXPECT_EQ(balloons[0]->m_text, L"1");
    EXPECT_EQ(balloons[0]->m_list1, std::vector<std::wstring>{L"instance5"});
    EXPECT_EQ(balloons[0]->m_list2, std::vector<std::wstring>{L"leader_1"});
    EXPECT_TRUE(balloons[0]->m_list3.empty());
    EXPECT_EQ(CPoint(balloons[0]->m_x, balloons[0]->m_y), drop);
    EXPECT_EQ(leaders[0]->m_id, L"leader_1");
    ASSERT_EQ(leaders[0]->m_points.size(), 2u);
    // From the projected centre of the Pinion's box (both shapes), not of the face under the cursor.
    const CPoint anchor(leaders[0]->m_points[0].first, leaders[0]->m_points[0].second);
    ExpectNearPixel(anchor, centre);
    EXPECT_EQ(anchor, tool->m_anchorPoint);
    ExpectOnCircle(leaders[0]->m_points[1], drop, anchor, 18.0);
    // The balloon comes before its leader, both after the records there were.
    ASSERT_EQ(tool->m_records.size(), held + 2);
    EXPECT_EQ(tool->m_records[held].get(), balloons[0]);
    EXPECT_EQ(tool->m_records[held + 1].get(), leaders[0]);
    // The chosen line's shapes stay highlighted.
    EXPECT_EQ(tool->m_highlightedElements.size(), 2u);
    EXPECT_TRUE(o.doc->IsModified());
    EXPECT_FALSE(tool->m_bCreating);

    // A second one from the Shaft: the next ids and number.
    DragBalloon(o, CentreOf(o.view, g, g.shaft.get()), CPoint(drop.x, drop.y + 60));
    const auto two = RecordsOf<C3DPlaceData_Balloon>(tool->m_records);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1]->m_id, L"balloon_2");
    EXPECT_EQ(two[1]->m_text, L"2");
    EXPECT_EQ(two[1]->m_list2, std::vector<std::wstring>{L"leader_2"});
    EXPECT_EQ(two[1]->m_list1, std::vector<std::wstring>{L"instance3"});

    // Released where it started, or from empty space: nothing.
    const std::size_t count = tool->m_records.size();
    Press(o.view, centre);
    Release(o.view, centre);
    Press(o.view, EmptySpot(o.view));
    Release(o.view, CPoint(drop.x + 50, drop.y));
    EXPECT_EQ(tool->m_records.size(), count);
    EXPECT_EQ(KyPendingDialogAnswers(), 0);

    // Added records reach the document when the tool ends.
    EXPECT_EQ(o.doc->GetPlaceData(), before);
    SetDefaultPickTool(o.view);
    EXPECT_EQ(RecordsOf<C3DPlaceData_Balloon>(o.doc->GetPlaceData()).size(), 2u);
    EXPECT_EQ(RecordsOf<C3DPlaceData_Leader>(o.doc->GetPlaceData()).size(), 2u);
    StopApp();
}

APP_X_TEST(Balloon, AnchorOfAPartUnderTurnedAndShiftedAssemblies)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    BalloonTool* tool = StartTool(o, IDYES);
    ASSERT_NE(tool, nullptr);
    // The Oil plug sits in the Plug holder, shifted along X inside the Output unit that is turned about Z.
    const CPoint centre = CentreOf(o.view, g, g.oilPlug.get());
    std::vector<CString> lines;
    DragBalloon(o, centre, CPoint(centre.x - 60, centre.y - 100), &lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], CString(L"            \u2514 Oil plug(parts9 - instance13)"));
    const auto leaders = RecordsOf<C3DPlaceData_Leader>(tool->m_records);
    ASSERT_EQ(leaders.size(), 1u);
    ExpectNearPixel(CPoint(leaders[0]->m_points[0].first, leaders[0]->m_points[0].second), centre);
    EXPECT_EQ(RecordsOf<C3DPlaceData_Balloon>(tool->m_records)[0]->m_list1, std::vector<std::wstring>{L"instance13"});
    StopApp();
}

APP_X_TEST(Balloon, EditingThroughTheViewsMouseMessages)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    BalloonTool* tool = StartTool(o, IDYES);
    ASSERT_NE(tool, nullptr);
    const CPoint anchor = CentreOf(o.view, g, g.pinion.get());
    const CPoint drop(anchor.x + 150, anchor.y - 100);
    DragBalloon(o, anchor, drop);
    auto* balloon = RecordsOf<C3DPlaceData_Balloon>(tool->m_records).at(0);
    auto* leader = RecordsOf<C3DPlaceData_Leader>(tool->m_records).at(0);
    const CPoint start(leader->m_points[0].first, leader->m_points[0].second);

    // The balloon dragged by the drag vector; its leader's end follows onto the circle.
    Press(o.view, CPoint(drop.x + 5, drop.y + 5));
    EXPECT_TRUE(tool->m_bEditing);
    MoveTo(o.view, CPoint(drop.x + 25, drop.y + 45));
    Release(o.view, CPoint(drop.x + 45, drop.y + 85));
    EXPECT_FALSE(tool->m_bEditing);
    const CPoint moved(drop.x + 40, drop.y + 80);
    EXPECT_EQ(CPoint(balloon->m_x, balloon->m_y), moved);
    EXPECT_EQ(leader->m_points[0], std::make_pair(start.x, start.y));
    ExpectOnCircle(leader->m_points[1], moved, start, 18.0);

    // The leader's first point dragged: it moves, the end is put back on the circle toward it.
    const CPoint newStart(start.x - 30, start.y + 20);
    Press(o.view, start);
    Release(o.view, newStart);
    EXPECT_EQ(leader->m_points[0], std::make_pair(newStart.x, newStart.y));
    ExpectOnCircle(leader->m_points[1], moved, newStart, 18.0);

    // The balloon dropped onto the leader's anchor: the leader stays finite, its end moved with the balloon.
    const std::pair<int, int> end = leader->m_points[1];
    Press(o.view, moved);
    Release(o.view, newStart);
    EXPECT_EQ(CPoint(balloon->m_x, balloon->m_y), newStart);
    EXPECT_EQ(leader->m_points[1], std::make_pair(end.first + newStart.x - moved.x, end.second + newStart.y - moved.y));
    EXPECT_LT(std::abs(leader->m_points[1].first - newStart.x), 40);
    EXPECT_LT(std::abs(leader->m_points[1].second - newStart.y), 40);
    // And away again: the end comes back onto the circle.
    Press(o.view, newStart);
    Release(o.view, moved);
    ExpectOnCircle(leader->m_points[1], moved, newStart, 18.0);

    // A double click edits the text in the label dialog, under an empty caption; Cancel keeps it.
    CString caption = L"unset", shown;
    KyQueueDialogAnswer([&](CDialog& d) {
        d.GetWindowText(caption);
        d.GetDlgItemText(IDC_LABEL_EDIT, shown);
        d.SetDlgItemText(IDC_LABEL_EDIT, L"A");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    o.view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(moved.x, moved.y));
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    EXPECT_TRUE(caption.IsEmpty());
    EXPECT_EQ(shown, CString(L"1"));
    EXPECT_EQ(balloon->m_text, L"A");
    KyQueueDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_LABEL_EDIT, L"B");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    o.view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(moved.x, moved.y));
    EXPECT_EQ(balloon->m_text, L"A");
    // Text "A" counts as 0: the next balloon is number 1 again, with the next ids.
    EXPECT_EQ(tool->MakeNextBalloonNumber(), L"1");
    EXPECT_EQ(tool->MakeNewBalloonId(), L"balloon_2");

    // Ctrl+click on the balloon: it and its leader go; the document learns it at the tool's end.
    o.doc->SetModifiedFlag(FALSE);
    Click(o.view, moved, MK_CONTROL);
    EXPECT_TRUE(RecordsOf<C3DPlaceData_Balloon>(tool->m_records).empty());
    EXPECT_TRUE(RecordsOf<C3DPlaceData_Leader>(tool->m_records).empty());
    EXPECT_TRUE(o.doc->IsModified());
    SetDefaultPickTool(o.view);
    EXPECT_TRUE(RecordsOf<C3DPlaceData_Balloon>(o.doc->GetPlaceData()).empty());
    EXPECT_EQ(RecordsOf<C3DPlaceData_WorkPlane>(o.doc->GetPlaceData()).size(), 1u);
    StopApp();
}

APP_X_TEST(Balloon, WheelAndOtherButtonsLeaveTheCamera)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    ASSERT_NE(StartTool(o, IDYES), nullptr);
    const ON_Xform camera = o.view->GetModelViewMatrix();
    const double zoom = o.view->GetScale();
    CRect client;
    o.view->GetClientRect(&client);
    const CPoint centre = client.CenterPoint();
    // Right and middle drags over empty space (a right click on a part would open its menu), and the wheel.
    const CPoint empty = EmptySpot(o.view);
    const CPoint far(empty.x + 20, empty.y - 20);
    for (const auto& [down, up, flag] :
         {std::tuple{WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}, std::tuple{WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}}) {
        o.view->SendMessage(down, flag, MAKELPARAM(empty.x, empty.y));
        o.view->SendMessage(WM_MOUSEMOVE, flag, MAKELPARAM(far.x, far.y));
        o.view->SendMessage(WM_MOUSEMOVE, flag, MAKELPARAM(far.x + 30, far.y));
        o.view->SendMessage(up, 0, MAKELPARAM(far.x + 30, far.y));
        AppTest::Pump(30);
    }
    CPoint screen = centre;
    o.view->ClientToScreen(&screen);
    for (short delta : {120, -240})
        o.view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(screen.x, screen.y));
    o.view->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    o.view->SendMessage(WM_KEYUP, VK_LEFT, 0);
    Paint(o.view);
    EXPECT_TRUE(o.view->GetModelViewMatrix() == camera);
    EXPECT_EQ(o.view->GetScale(), zoom);
    StopApp();
}

APP_X_TEST(Balloon, DrawingShowsRecordsHoverAndTheRubberBand)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    BalloonTool* tool = StartTool(o, IDYES);
    ASSERT_NE(tool, nullptr);
    const CPoint anchor = CentreOf(o.view, g, g.pinion.get());
    const CPoint drop(anchor.x + 150, anchor.y - 100);
    DragBalloon(o, anchor, drop);
    const CPoint onCircle(drop.x, drop.y + 18);
    const CPoint midLeader((anchor.x + drop.x) / 2, (anchor.y + drop.y) / 2);

    // Away from every record: balloon and leader in blue, the guide band across the top.
    PointAt(o.view, EmptySpot(o.view));
    QImage image = Grab(o.view);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Shows(image, onCircle, Tint::Blue));
    EXPECT_TRUE(Shows(image, midLeader, Tint::Blue));
    CRect client;
    o.view->GetClientRect(&client);
    const QColor band = image.pixelColor(client.right - 3, 3);
    EXPECT_GT(band.blue(), band.red() + 20) << band.name().toStdString();

    // The cursor over the balloon: it and its leader in red where they are.
    PointAt(o.view, drop);
    image = Grab(o.view);
    EXPECT_TRUE(Shows(image, onCircle, Tint::Red));
    EXPECT_TRUE(Shows(image, midLeader, Tint::Red));
    EXPECT_TRUE(tool->m_selectedRecords.empty());

    // A creation drag: the black rubber band from the anchor to the cursor.
    const CPoint shaft = CentreOf(o.view, g, g.shaft.get());
    const CPoint to(shaft.x + 10, client.top + client.Height() * 3 / 4);
    Press(o.view, shaft);
    ASSERT_TRUE(tool->m_bCreating);
    PointAt(o.view, to);
    MoveTo(o.view, to);
    EXPECT_TRUE(
        ShowsSoon(o.view, CPoint((tool->m_anchorPoint.x + to.x) / 2, (tool->m_anchorPoint.y + to.y) / 2), Tint::Black));
    KyQueueDialogAnswer([](CDialog& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    Release(o.view, to);
    // Cancelled: nothing made.
    EXPECT_EQ(RecordsOf<C3DPlaceData_Balloon>(tool->m_records).size(), 1u);
    StopApp();
}

namespace {

// The target dialog over the Pinion's chain, outermost first, as the balloon tool shows it.
void ShowTargets(const OpenGearbox& o, std::function<void(SelectPartsAssyDialog&)> answer)
{
    Ky::KyvSelectionInfo picked;
    picked.SetInstancePath(o.g.PickPath(o.g.pinion.get()));
    SelectPartsAssyDialog dialog;
    CollectBalloonTargets(*o.doc, picked, dialog.m_targets);
    std::reverse(dialog.m_targets.begin(), dialog.m_targets.end());
    KyQueueDialogAnswer([answer](CDialog& d) { answer(static_cast<SelectPartsAssyDialog&>(d)); });
    dialog.DoModal();
}

void ChooseLine(SelectPartsAssyDialog& d, int line)
{
    d.m_listBox.SetCurSel(line);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PARTS_ASSY_LIST, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(d.m_listBox.GetSafeHwnd()));
}

std::size_t ShapeCount(const Gearbox& g, const BOMInstance* instance)
{
    return g.ShapesOf(instance).size();
}

}  // namespace

APP_X_TEST(Balloon, TargetDialogHighlightsTheLineUnderTheBar)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    const Gearbox& g = o.g;
    // With the pick tool: the line's shapes become its selection; the close box gives the old selection back.
    Ky::KycPickTool* pick = PickTool(o.view);
    ASSERT_NE(pick, nullptr);
    Click(o.view, CentreOf(o.view, g, g.seal.get()));
    const std::vector<Ky::KyvSelectionInfo> before = pick->GetSelectedElements();
    ASSERT_EQ(before.size(), ShapeCount(g, g.seal.get()));
    std::size_t opened = 0, gearbox = 0;
    ShowTargets(o, [&](SelectPartsAssyDialog& d) {
        EXPECT_EQ(d.m_savedSelection, before);
        opened = pick->GetSelectedElements().size();
        ChooseLine(d, 0);
        gearbox = pick->GetSelectedElements().size();
        d.SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(opened, 2u);
    EXPECT_EQ(gearbox, ShapeCount(g, g.gearbox.get()));
    EXPECT_EQ(pick->GetSelectedElements(), before);
    // Closed with Cancel, the last line's shapes stay.
    ShowTargets(o, [&](SelectPartsAssyDialog& d) {
        ChooseLine(d, 1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(pick->GetSelectedElements().size(), ShapeCount(g, g.inputShaft.get()));

    // With the balloon tool: its highlighted shapes; the close box clears them, Cancel keeps them.
    BalloonTool* tool = StartTool(o, IDYES);
    ASSERT_NE(tool, nullptr);
    ShowTargets(o, [&](SelectPartsAssyDialog& d) {
        opened = tool->m_highlightedElements.size();
        d.SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(opened, 2u);
    EXPECT_TRUE(tool->m_highlightedElements.empty());
    ShowTargets(o, [&](SelectPartsAssyDialog& d) {
        ChooseLine(d, 1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(tool->m_highlightedElements.size(), ShapeCount(g, g.inputShaft.get()));
    // The highlight is drawn in the tool's half-transparent red over the Input shaft's parts.
    PointAt(o.view, EmptySpot(o.view));
    const CPoint onShaft = CentreOf(o.view, g, g.shaft.get());
    const QColor lit = Grab(o.view).pixelColor(onShaft.x, onShaft.y);
    const auto kept = tool->m_highlightedElements;
    tool->ClearHighlightedElements();
    const QColor plain = Grab(o.view).pixelColor(onShaft.x, onShaft.y);
    EXPECT_LT(lit.green(), plain.green() - 40) << lit.name().toStdString() << " " << plain.name().toStdString();
    EXPECT_GT(lit.red() - lit.green(), plain.red() - plain.green() + 20);
    tool->m_highlightedElements = kept;
    // A hidden line highlights nothing.
    g.pinion->SetVisible(false);
    ShowTargets(o, [&](SelectPartsAssyDialog&) { opened = tool->m_highlightedElements.size(); });
    EXPECT_EQ(opened, 0u);
    StopApp();
}

// In viewer mode the records come with the peer's message: the tool neither asks nor reads or writes the document.
APP_X_TEST(Balloon, ViewerModeLeavesTheDocumentAlone)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    ASSERT_TRUE(App().IsViewerMode());
    const C3DPlaceDataList before = o.doc->GetPlaceData();
    auto tool = std::make_shared<BalloonTool>();
    auto balloon = MakeBalloonRecord();
    balloon->m_id = L"balloon_4";
    balloon->m_text = L"4";
    balloon->m_x = 100;
    balloon->m_y = 100;
    tool->m_records = {balloon};
    tool->m_radius = 30.0;
    MessageBoxes().texts.clear();
    o.view->SetCurrentTool(tool);
    EXPECT_TRUE(MessageBoxes().texts.empty());
    EXPECT_EQ(tool->m_records.size(), 1u);
    EXPECT_EQ(tool->m_radius, 30.0);
    // Its radius decides the reach: 33 pixels.
    Press(o.view, CPoint(133, 100));
    Release(o.view, CPoint(143, 100));
    EXPECT_EQ(balloon->m_x, 110);
    SetDefaultPickTool(o.view);
    EXPECT_EQ(o.doc->GetPlaceData(), before);
    StopApp();
}

// The request handler and the balloon-data routines in the running program.
#include <afxwin.h>
#include <kyfoundation/Strings.h>

#include <algorithm>

#include "AppChild.h"
#include "FrameMessage.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BalloonTool.h"
#include "merovant/CTarvikView.h"
#include "merovant/CommandResource.h"
#include "merovant/ExternalControl.h"
#include "merovant/SharedMemory.h"

using namespace AppTest;

namespace {

// The received form of a record: its fields separated by TAB.
std::wstring Received(const C3DPlaceData& record)
{
    std::wstring line = record.ToText();
    std::replace(line.begin(), line.end(), L',', L'\t');
    return line;
}

C3DPlaceData_WorkPlane WorkPlane(double scale)
{
    C3DPlaceData_WorkPlane plane;
    plane.m_matrix[0][3] = 5.0;
    plane.m_dScale = scale;
    plane.m_dViewAngle = 30.0;
    plane.m_nWidth = 640;
    plane.m_nHeight = 480;
    return plane;
}

C3DPlaceData_Balloon Balloon(const std::wstring& id)
{
    C3DPlaceData_Balloon balloon;
    balloon.m_id = id;
    balloon.m_text = L"部品 " + id;
    balloon.m_list1 = {L"parts1"};
    balloon.m_x = 10;
    balloon.m_y = 20;
    return balloon;
}

C3DPlaceData_Leader Leader()
{
    C3DPlaceData_Leader leader;
    leader.m_id = L"b1";
    leader.m_points = {{1, 2}, {3, 4}};
    return leader;
}

struct Parsed {
    bool result = false;
    C3DPlaceData_WorkPlane plane;
    double radius = 0, angle = 0;
    std::array<LineAttrs, 6> lines;
    TextAttrs text;
    C3DPlaceDataList records;
};

Parsed Parse(const std::vector<std::wstring>& lines, bool skipFirst = false)
{
    Parsed p;
    p.result = ParseBalloonMessage(lines, skipFirst, p.plane, p.radius, p.angle, p.lines, p.text, p.records);
    return p;
}

}  // namespace

TEST(Control, CopyDataTextTakesWholeCodeUnits)
{
    const unsigned char bytes[] = {'h', 0, 0x65, 0x65, 'i', 0, 0x7F};
    COPYDATASTRUCT data{12345, sizeof bytes, const_cast<unsigned char*>(bytes)};
    std::wstring text;
    CopyDataText(data, text);
    EXPECT_EQ(text, std::wstring(L"h\x6565i"));
    data.cbData = 1;
    CopyDataText(data, text);
    EXPECT_TRUE(text.empty());
}

APP_X_TEST(Control, CodesAreTakenByModeAndRange)
{
    ASSERT_TRUE(StartApp({}));
    MessageBoxes().texts.clear();
    // Outside viewer mode nothing but the drawing is taken; no code outside the range ever is.
    for (ULONG_PTR code : {12345, 12346, 12347, 12349, 12350, 12351, 12352, 12344, 12353})
        EXPECT_FALSE(HandleControlMessage(code, L"1", false)) << code;
    for (ULONG_PTR code : {0, 12344, 12353, 99999}) EXPECT_FALSE(HandleControlMessage(code, L"1", true)) << code;
    EXPECT_TRUE(MessageBoxes().texts.empty());
    EXPECT_TRUE(HandleControlMessage(12345, L"hello", true));
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(MessageBoxes().texts[0], L"hello");
    EXPECT_TRUE(HandleControlMessage(12351, L"6", true));
    StopApp();
}

APP_X_TEST(Control, BalloonDataParse)
{
    ASSERT_TRUE(StartApp({"/V"}));
    AppSetting settings = App().GetSettings();
    settings.m_svg_balloon_radius = 12.5;
    settings.m_svg_sharp_edge_angle = 100.0;
    settings.m_svg_lines_attr6[0].bValid = true;
    settings.m_svg_lines_attr6[0].wsStrokeWidth = L"2";
    settings.m_svg_lines_attr6[1].bValid = false;
    settings.m_svg_lines_attr6[1].wsStrokeWidth = L"3";
    settings.m_svg_lines_attr6[1].wsDisplay = L"none";
    settings.m_svg_balloon_text_attrs.wsFontFamily = L"serif";
    SetAppSetting(settings);
    const std::wstring noWorkPlane = Ky::LoadResourceString(IDS_NO_WORK_PLANE);

    {
        SCOPED_TRACE("a work plane, a balloon, a leader, an instance line and an empty line");
        MessageBoxes().texts.clear();
        C3DPlaceData_Instance instance;
        const Parsed p =
            Parse({Received(Balloon(L"b1")), L"", Received(instance), Received(WorkPlane(2.0)), Received(Leader())});
        EXPECT_TRUE(p.result);
        EXPECT_EQ(p.plane.m_dScale, 2.0);
        EXPECT_EQ(p.plane.m_matrix[0][3], 5.0);
        EXPECT_EQ(p.plane.m_nWidth, 640);
        ASSERT_EQ(p.records.size(), 2u);
        EXPECT_EQ(p.records[0]->GetType(), C3DPlaceData::TYPE_BALLOON);
        EXPECT_EQ(static_cast<C3DPlaceData_Balloon&>(*p.records[0]).m_text, L"部品 b1");
        EXPECT_EQ(p.records[1]->GetType(), C3DPlaceData::TYPE_LEADER);
        EXPECT_EQ(static_cast<C3DPlaceData_Leader&>(*p.records[1]).m_points.size(), 2u);
        EXPECT_EQ(p.radius, 12.5);
        EXPECT_EQ(p.angle, 100.0);
        EXPECT_EQ(p.lines[0].wsStrokeWidth, L"2");
        EXPECT_EQ(p.lines[0].wsStroke, L"black");
        // A style that is not valid keeps only its display.
        EXPECT_TRUE(p.lines[1].wsStroke.empty());
        EXPECT_TRUE(p.lines[1].wsStrokeWidth.empty());
        EXPECT_EQ(p.lines[1].wsDisplay, L"none");
        EXPECT_EQ(p.text.wsFontFamily, L"serif");
        EXPECT_TRUE(MessageBoxes().texts.empty());
    }
    {
        SCOPED_TRACE("balloons without a work plane");
        MessageBoxes().texts.clear();
        const Parsed p = Parse({Received(Balloon(L"b1")), Received(Balloon(L"b2"))});
        EXPECT_FALSE(p.result);
        EXPECT_EQ(p.records.size(), 2u);
        ASSERT_EQ(MessageBoxes().texts.size(), 1u);
        EXPECT_EQ(MessageBoxes().texts[0], noWorkPlane);
    }
    {
        SCOPED_TRACE("nothing at all: no message");
        MessageBoxes().texts.clear();
        const Parsed p = Parse({L"", L"1\t1"});
        EXPECT_FALSE(p.result);
        EXPECT_TRUE(p.records.empty());
        EXPECT_TRUE(MessageBoxes().texts.empty());
    }
    {
        SCOPED_TRACE("a second work plane stops the parse");
        MessageBoxes().texts.clear();
        const Parsed p = Parse(
            {Received(WorkPlane(2.0)), Received(Balloon(L"b1")), Received(WorkPlane(3.0)), Received(Balloon(L"b2"))});
        EXPECT_FALSE(p.result);
        ASSERT_EQ(p.records.size(), 1u);
        EXPECT_EQ(static_cast<C3DPlaceData_Balloon&>(*p.records[0]).m_id, L"b1");
        EXPECT_TRUE(MessageBoxes().texts.empty());
    }
    {
        SCOPED_TRACE("the mode line skipped; broken lines ignored, a negative leader count included");
        MessageBoxes().texts.clear();
        const Parsed p = Parse(
            {Received(WorkPlane(2.0)), L"1", L"2\t1\tx", L"4\t1\tb1\t0\t-3", L"3\t1", Received(WorkPlane(4.0))}, true);
        EXPECT_TRUE(p.result);
        EXPECT_EQ(p.plane.m_dScale, 4.0);
        EXPECT_TRUE(p.records.empty());
    }
    StopApp();
}

namespace {

std::shared_ptr<BalloonTool> CurrentBalloonTool()
{
    Ky::KyvView* view = GetActiveKyvView();
    return view ? std::dynamic_pointer_cast<BalloonTool>(view->GetCurrentTool()) : nullptr;
}

}  // namespace

APP_X_TEST(Control, ToolSwitchEdgeCases)
{
    ASSERT_TRUE(StartApp({"/V"}));
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    const std::wstring noWorkPlane = Ky::LoadResourceString(IDS_NO_WORK_PLANE);
    AppSetting settings = App().GetSettings();
    settings.m_svg_balloon_radius = 25.0;
    SetAppSetting(settings);

    // "1" alone: an empty tool of the constructed radius, the view as it was, the shared memory emptied.
    WriteSharedMemoryText("old");
    const ON_Xform camera = view->GetModelViewMatrix();
    ASSERT_EQ(SendToFrame(12352, L"1"), TRUE);
    auto balloons = CurrentBalloonTool();
    ASSERT_NE(balloons, nullptr);
    EXPECT_TRUE(balloons->m_records.empty());
    EXPECT_EQ(balloons->m_radius, 18.0);
    EXPECT_TRUE(view->GetModelViewMatrix() == camera);
    EXPECT_EQ(GetSharedMemory()->ReadText(), "");

    // Balloons without a work plane: loaded, message 131, the view not turned; the settings' radius.
    MessageBoxes().texts.clear();
    ASSERT_EQ(SendToFrame(12352, L"1\n" + Received(Balloon(L"b1")) + L"\n" + Received(Leader()) + L"\n"), TRUE);
    balloons = CurrentBalloonTool();
    ASSERT_NE(balloons, nullptr);
    EXPECT_EQ(balloons->m_records.size(), 2u);
    EXPECT_EQ(balloons->m_radius, 25.0);
    EXPECT_EQ(MessageBoxes().texts, std::vector<std::wstring>{noWorkPlane});
    EXPECT_TRUE(view->GetModelViewMatrix() == camera);

    // Two work planes: the balloon before the second stays, the view is not turned.
    MessageBoxes().texts.clear();
    ASSERT_EQ(SendToFrame(12352, L"1\n" + Received(WorkPlane(2.0)) + L"\n" + Received(Balloon(L"b1")) + L"\n" +
                                     Received(WorkPlane(3.0)) + L"\n" + Received(Balloon(L"b2"))),
              TRUE);
    balloons = CurrentBalloonTool();
    ASSERT_NE(balloons, nullptr);
    ASSERT_EQ(balloons->m_records.size(), 1u);
    EXPECT_TRUE(view->GetModelViewMatrix() == camera);
    EXPECT_TRUE(MessageBoxes().texts.empty());

    // One work plane: the view takes its camera.
    C3DPlaceData_WorkPlane plane = WorkPlane(2.0);
    plane.m_matrix[2][3] = -50.0;
    ASSERT_EQ(SendToFrame(12352, L"1\n" + Received(plane) + L"\n" + Received(Balloon(L"b1"))), TRUE);
    Pump(600);
    EXPECT_NEAR(view->GetModelViewMatrix().m_xform[2][3], -50.0, 1e-9);
    EXPECT_NEAR(view->GetModelViewMatrix().m_xform[0][3], 5.0, 1e-9);

    // "0" with the balloon tool: its data out, the pick tool in; "0" again keeps the text.
    ASSERT_EQ(SendToFrame(12352, L"0"), TRUE);
    EXPECT_NE(std::dynamic_pointer_cast<BOMInstancePickTool>(view->GetCurrentTool()), nullptr);
    const std::string written = GetSharedMemory()->ReadText();
    EXPECT_EQ(written.rfind("2,1,", 0), 0u);
    EXPECT_NE(written.find("\n3,1,b1,"), std::string::npos) << written;
    const auto pick = view->GetCurrentTool();
    ASSERT_EQ(SendToFrame(12352, L"0"), TRUE);
    EXPECT_EQ(GetSharedMemory()->ReadText(), written);
    EXPECT_NE(view->GetCurrentTool(), pick);
    EXPECT_NE(std::dynamic_pointer_cast<BOMInstancePickTool>(view->GetCurrentTool()), nullptr);

    // Any other mode leaves the view without a tool; nothing at all does nothing.
    ASSERT_EQ(SendToFrame(12352, L"2"), TRUE);
    EXPECT_EQ(view->GetCurrentTool(), nullptr);
    ASSERT_EQ(SendToFrame(12352, L""), TRUE);
    EXPECT_EQ(view->GetCurrentTool(), nullptr);
    StopApp();
}

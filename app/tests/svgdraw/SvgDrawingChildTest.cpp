// The line drawing in the started program (a child process on the test run's X server): the file's strokes against
// the hidden-line removal run directly on world meshes, the work plane's window, the caches left as they were, the
// failures and what the file keeps of outside text.
#include <gtest/gtest.h>

#include <KyaMeshPrimitive.h>
#include <afxwin.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyfoundation/Strings.h>
#include <kyinteraction/KycPickTool.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymPolyline.h>
#include <kyrender/KyvView.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "AppChild.h"
#include "ExpectedDrawing.h"
#include "Fixture3dm.h"
#include "SvgChecks.h"
#include "SvgDrawingFile.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/CalcSilhouetteCommand.h"
#include "merovant/CalcSilhouetteStrings.h"
#include "merovant/CommandResource.h"
#include "merovant/ExternalControl.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/MessageMarks.h"
#include "merovant/MoveLines.h"
#include "merovant/MoveTool.h"
#include "merovant/Resource.h"
#include "merovant/TextFields.h"

using namespace AppTest;
namespace fs = std::filesystem;

namespace {

std::wstring Wide(const fs::path& path)
{
    return path.wstring();
}

// Gives null when the active view's document is of another class; there must be an active view.
CTarvikDoc* Doc()
{
    return dynamic_cast<CTarvikDoc*>(GetActiveKyvView()->GetDocument());
}

// The entry behind --open.
void Open(const fs::path& folder)
{
    LoadSavePartsListCommand command(true, Wide(folder / "PartsList.csv"), Wide(folder / "PlaceInfo.csv"));
    command.DoCommand();
    // The assertion leaves only this helper. The calling test goes on, with the failure recorded.
    ASSERT_EQ(command.GetError(), L"");
    Pump(200);
}

void ImportGearbox(const fs::path& source, const fs::path& folder)
{
    // The import fills the folder, and Open then loads the two lists from it, so the tests work on
    // a model that came through the files.
    Import3DMCommand command(Wide(source), Wide(folder));
    command.DoCommand();
    ASSERT_EQ(command.GetError(), L"");
    Open(folder);
}

// A record line as the peer sends it: fields separated by TAB.
std::wstring PeerLine(const C3DPlaceData& record)
{
    // Each comma is replaced, including one inside a text field, so the records built here must
    // not hold commas in their texts.
    std::wstring line = record.ToText();
    for (wchar_t& c : line)
        if (c == L',') c = L'\t';
    return line;
}

std::wstring Draw(const fs::path& svg, const std::wstring& records)
{
    // Cleared first, so that the result can only be a message of this drawing. An empty result
    // means that no message was shown, and of several messages the first is returned.
    MessageBoxes().texts.clear();
    CalcSilhouetteCommand command(Wide(svg), records);
    command.DoCommand();
    return MessageBoxes().texts.empty() ? std::wstring() : MessageBoxes().texts.front();
}

std::wstring Text(unsigned id)
{
    return Ky::LoadResourceString(id);
}

// The file's groups against the direct result, polyline for polyline, point for point; at least `least` of them.
void ExpectSameStrokes(const SvgDrawing::File& file, const std::map<std::string, ExpectedDrawing::Polylines>& expected,
                       std::size_t least = 11)
{
    // The total guards against a comparison of nothing with nothing: two empty results would agree
    // in every group.
    std::size_t total = 0;
    for (const char* id : {"hidden", "sunken_sharp", "raised_sharp", "silhouette", "move_line"}) {
        SCOPED_TRACE(id);
        const SvgDrawing::Group* group = file.Find(id);
        ASSERT_NE(group, nullptr);
        const auto written = SvgDrawing::Polylines(*group);
        // Strokes leaves out kinds without strokes, so a missing key stands for an empty list,
        // while the file must still hold the group itself.
        const auto it = expected.find(id);
        const ExpectedDrawing::Polylines none;
        const ExpectedDrawing::Polylines& wanted = it == expected.end() ? none : it->second;
        ASSERT_EQ(written.size(), wanted.size());
        // Polylines are paired by position, so the file must keep the order in which the removal
        // gave them. The margin of 0.002 pixels leaves room for rounding in the file's text.
        for (std::size_t i = 0; i < written.size(); ++i) {
            ASSERT_EQ(written[i].size(), wanted[i].size()) << "polyline " << i;
            for (std::size_t k = 0; k < written[i].size(); ++k) {
                EXPECT_NEAR(written[i][k].x, wanted[i][k].x, 0.002) << "polyline " << i << " point " << k;
                EXPECT_NEAR(written[i][k].y, wanted[i][k].y, 0.002) << "polyline " << i << " point " << k;
            }
        }
        total += written.size();
    }
    EXPECT_GE(total, least);
}

// Every cached tessellation of the model: its mesh's and vertex array's addresses, its vertices' and triangles' bytes.
struct CacheImage {
    // Addresses reveal a replaced mesh or array, bytes reveal a change in place, and the counters
    // reveal a change that was announced even if the values came out the same.
    std::vector<const void*> arrays;
    std::vector<std::string> bytes;
    std::vector<std::uint32_t> changes;

    explicit CacheImage(const Ky::KymModel& model)
    {
        Ky::KyaBodyCollectVisitor::Result bodies;
        Ky::KyaBodyCollectVisitor visitor(false, &bodies);
        model.Traverse(visitor);
        std::set<const Ky::KymBody*> seen;
        for (const auto& [body, path] : bodies) {
            // The visitor reports a body once for each path, but its caches are the same each
            // time, so a body is recorded only at its first appearance.
            if (!seen.insert(body.get()).second) continue;
            for (const auto& [key, mesh] : body->GetProxyMeshes()) {
                const auto primitive = mesh->GetPrimitive();
                const auto vertices = primitive->GetVertexArray();
                // A body mesh joins its faces' triangles anew on each call: those are compared by value.
                const auto triangles = primitive->GetVertexIndexArray();
                arrays.push_back(primitive.get());
                arrays.push_back(vertices.get());
                bytes.emplace_back(reinterpret_cast<const char*>(vertices->data()),
                                   vertices->size() * sizeof(ON_3dPoint));
                bytes.emplace_back(reinterpret_cast<const char*>(triangles->data()),
                                   triangles->size() * sizeof(Ky::KyaMeshPrimitive::TriangleIndex));
                changes.push_back(mesh->GetPrimitiveChangedCount());
            }
        }
    }
    // Member-wise comparison of vectors depends on order, so two images match only if the
    // traversal meets the same caches in the same sequence.
    bool operator==(const CacheImage&) const = default;
};

// Binary mode keeps the line ends as they are, so two files are compared byte for byte.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

APP_X_TEST(SvgDrawing, TheGearboxDrawingAgreesWithTheHiddenLineRemovalRunDirectly)
{
    KY_REQUIRE_TESTDATA(source, "3dm/samples/gearbox-v4.3dm");
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    ImportGearbox(source, tmp / "OUT");
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    const auto model = view->GetModel();

    // Move lines: one drawn; an invisible one and one of three points are not.
    ON_BoundingBox box;
    ASSERT_TRUE(model->GetRootInstance()->CalcBoundingBox(box, false, false));
    // From the middle of the model along X by the model's full width, so that the line reaches
    // beyond the box.
    const ON_3dPoint line[2] = {box.Center(), box.Center() + ON_3dVector(box.Diagonal().x, 0, 0)};
    ASSERT_TRUE(CreateMoveLinePolyline(model, line, true));
    ASSERT_TRUE(CreateMoveLinePolyline(model, line, false));
    const auto three = CreateMoveLinePolyline(model, line, true);
    // The third line is created visible with two points; the added corner makes it three, so only
    // its point count can keep it out of the drawing.
    three->GetModifiablePoints().push_back(box.m_max);

    // A work plane of another client size and a turned camera, two balloons and their leaders.
    CRect before;
    view->GetClientRect(&before);
    C3DPlaceData_WorkPlane workPlane;
    workPlane.CaptureFromView(*view);
    // A size different from the present one makes the resize visible: without it, a drawing that
    // ignored the work plane would pass the size checks.
    workPlane.m_nWidth = before.Width() - 120;
    workPlane.m_nHeight = before.Height() - 90;
    ON_Xform turn;
    // Turning about the box's centre keeps the model in place before the camera. The turn stands
    // on the right of the camera matrix, so it acts on world points first.
    turn.Rotation(0.4, ON_3dVector(1, 1, 0), box.Center());
    const ON_Xform camera = ON_Xform(workPlane.m_matrix) * turn;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) workPlane.m_matrix[r][c] = camera.m_xform[r][c];
    C3DPlaceData_Balloon first, second;
    first.m_id = L"balloon1";
    first.m_text = L"1";
    first.m_x = 100;
    first.m_y = 80;
    second.m_id = L"balloon2";
    // The text would close its element and open a script if it were written without escaping.
    second.m_text = L"</text><script>";
    second.m_x = 300;
    second.m_y = 200;
    C3DPlaceData_Leader leader1, leader2;
    leader1.m_id = L"leader1";
    // The leaders start on the circles' edges for a radius of 18: 80 + 18 = 98 below the first
    // centre and 300 - 18 = 282 left of the second.
    leader1.m_points = {{100, 98}, {150, 160}};
    leader2.m_id = L"leader2";
    leader2.m_points = {{282, 200}, {240, 230}, {200, 240}};
    // Balloons and leaders alternate on purpose, so the checks on the group's elements can tell
    // record order from sorting by kind.
    const std::wstring records = PeerLine(workPlane) + L"\n" + PeerLine(first) + L"\n" + PeerLine(leader1) + L"\n" +
                                 PeerLine(second) + L"\n" + PeerLine(leader2) + L"\n";

    const fs::path svg = tmp / "gearbox.svg";
    EXPECT_EQ(Draw(svg, records), L"");
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), workPlane.m_nWidth);
    EXPECT_EQ(client.Height(), workPlane.m_nHeight);
    {
        // The camera as the record's text gives it.
        FieldList fields;
        // The record's text rounds its numbers, so the view is compared exactly with the matrix
        // parsed back from that text, and the parsed matrix only to within 1e-3 of the camera
        // built above.
        SplitFields(PeerLine(workPlane), L'\t', fields);
        C3DPlaceData_WorkPlane sent;
        ASSERT_TRUE(sent.Parse(fields));
        EXPECT_TRUE(view->GetModelViewMatrix() == ON_Xform(sent.m_matrix));
        EXPECT_EQ(view->GetScale(), sent.m_dScale);
        EXPECT_EQ(view->GetViewAngle(), sent.m_dViewAngle);
        double most = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(sent.m_matrix[r][c] - camera.m_xform[r][c]));
        EXPECT_LT(most, 1e-3);
    }
    ASSERT_TRUE(fs::exists(svg));
    if (SvgCheck::HaveTools()) {
        EXPECT_TRUE(SvgCheck::IsWellFormed(svg));
    }

    const SvgDrawing::File file = SvgDrawing::Read(svg);
    ASSERT_TRUE(file.read);
    EXPECT_EQ(file.width, std::to_string(workPlane.m_nWidth) + "px");
    EXPECT_EQ(file.height, std::to_string(workPlane.m_nHeight) + "px");
    // The order matters as well as the names, because SVG paints later groups over earlier ones.
    EXPECT_EQ(file.GroupIds(), (std::vector<std::string>{"hidden", "sunken_sharp", "raised_sharp", "silhouette",
                                                         "move_line", "balloon", "balloon_text"}));

    std::map<std::string, ExpectedDrawing::Polylines> expected;
    // The path runs from the outermost instance inwards, so each transform goes on the right.
    // ComposeRoute meets the same instances in the opposite order and multiplies on the left.
    const auto byPath = [](const Ky::KyaBodyCollectVisitor::InstancePath& path) {
        ON_Xform world(1.0);
        for (const auto& instance : path)
            if (instance->GetTransform()) world = world * *instance->GetTransform();
        return world;
    };
    // The paths' composition is that of every body's routes up to the root.
    {
        Ky::KyaBodyCollectVisitor::Result bodies;
        Ky::KyaBodyCollectVisitor visitor(true, &bodies);
        model->Traverse(visitor);
        // A body placed several times has one entry here for each visible path, collected under
        // its address.
        std::map<const Ky::KymBody*, std::vector<ON_Xform>> fromPaths;
        for (const auto& [body, path] : bodies) fromPaths[body.get()].push_back(byPath(path));
        for (const auto& [body, transforms] : fromPaths) {
            const auto routes = ExpectedDrawing::RoutesOf(*body);
            if (routes.size() != transforms.size()) continue;  // a route through a hidden instance
            for (const ON_Xform& t : transforms) {
                // Paths and routes are not listed in the same order, so each path's transform is
                // searched for among all routes. Every element has to agree within 1e-9.
                bool found = false;
                for (const auto& route : routes) {
                    const ON_Xform r = ExpectedDrawing::ComposeRoute(route);
                    bool same = true;
                    for (int i = 0; i < 4; ++i)
                        for (int j = 0; j < 4; ++j) same = same && std::abs(r.m_xform[i][j] - t.m_xform[i][j]) < 1e-9;
                    found = found || same;
                }
                EXPECT_TRUE(found);
            }
        }
    }
    // This runs after Draw because it reads what the drawing left behind: the work plane's camera
    // and client size, and the tessellations cached under the drawing's key. Run earlier, it would
    // project with another camera.
    ASSERT_TRUE(
        ExpectedDrawing::Strokes(*view, *model, TheTarvikApp().GetSettings().m_svg_sharp_edge_angle, byPath, expected));
    ExpectSameStrokes(file, expected);

    // The visible two-point line at its projected ends.
    const auto moveLines = SvgDrawing::Polylines(*file.Find("move_line"));
    // Of the three lines created above only the first may appear; this also makes the index 0
    // below valid.
    ASSERT_EQ(moveLines.size(), 1u);
    for (int k = 0; k < 2; ++k) {
        const ON_2dPoint end = ExpectedDrawing::Project(*view, line[k]);
        EXPECT_NEAR(moveLines[0][k].x, end.x, 0.002);
        EXPECT_NEAR(moveLines[0][k].y, end.y, 0.002);
    }

    // Default settings: hidden lines present but unstyled, the others black.
    EXPECT_EQ(file.Find("hidden")->attributes,
              (std::vector<std::pair<std::string, std::string>>{{"id", "hidden"}, {"fill", "none"}}));
    // The group being unstyled must not mean that it is empty: the strokes are still in the file.
    EXPECT_FALSE(SvgDrawing::Polylines(*file.Find("hidden")).empty());
    EXPECT_EQ(file.Find("silhouette")->attributes, (std::vector<std::pair<std::string, std::string>>{
                                                       {"id", "silhouette"}, {"fill", "none"}, {"stroke", "black"}}));

    // Balloons: circles at the centres with the radius, leaders in record order; numbers 5.6 below, centred.
    const auto& balloon = file.Find("balloon")->elements;
    // Two circles and two leaders share this group, which is why the indexes below alternate
    // between the two tags.
    ASSERT_EQ(balloon.size(), 4u);
    EXPECT_EQ(balloon[0].tag, "circle");
    EXPECT_EQ(balloon[0].attributes.at("cx"), "100.000");
    EXPECT_EQ(balloon[0].attributes.at("cy"), "80.000");
    EXPECT_EQ(balloon[0].attributes.at("r"), "18.000");
    EXPECT_EQ(balloon[1].tag, "polyline");
    EXPECT_EQ(balloon[1].attributes.at("points"), "100.000 98.000 150.000 160.000");
    EXPECT_EQ(balloon[2].attributes.at("cx"), "300.000");
    EXPECT_EQ(balloon[3].attributes.at("points"), "282.000 200.000 240.000 230.000 200.000 240.000");
    const auto& texts = file.Find("balloon_text")->elements;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "1");
    // The centre's y of 80 plus 5.6 gives the text's base line.
    EXPECT_EQ(texts[0].attributes.at("y"), "85.600");
    EXPECT_EQ(texts[0].attributes.at("text-anchor"), "middle");
    if (SvgCheck::HaveTools()) {
        // The peer's text comes back as text, not markup.
        EXPECT_EQ(SvgCheck::XPathString(svg, "//*[local-name()='g'][@id='balloon_text']/*[2]"), "</text><script>");
        EXPECT_EQ(SvgCheck::XPathCount(svg, "//*[local-name()='script']"), 0);
    }

    // Three drawings leave the caches bit for bit as the first left them, and draw the same.
    const CacheImage cache(*model);
    // Without this, a model with no caches at all would pass every comparison below.
    EXPECT_FALSE(cache.bytes.empty());
    const std::string firstText = Slurp(svg);
    // The same records are sent again, so size and camera stay the same and any difference in the
    // file would come from the drawing itself.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Draw(svg, records), L"");
    const CacheImage after(*model);
    // The same addresses mean that the tessellations were used again and not made anew with equal
    // content.
    EXPECT_EQ(after.arrays, cache.arrays);
    EXPECT_EQ(after.changes, cache.changes);
    EXPECT_TRUE(after.bytes == cache.bytes);
    EXPECT_EQ(Slurp(svg), firstText);
    StopApp();
}

namespace {

// Column by column and without the bottom row, twelve numbers in all, each with a comma before it.
// A shift by (10, 0, 0) ends in ",10.000000,0.000000,0.000000", after the nine numbers of the
// turning part. Six decimals keep these fixtures' values, since the quarter turn consists of zeros
// and ones.
std::string Numbers(const ON_Xform& x)
{
    std::string out;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) out += "," + std::to_string(x.m_xform[row][column]);
    return out;
}

// Placement files: an assembly turned 90 degrees about Z over a sub-assembly shifted along X that holds one cube
// part three times; and where each instance id stands.
std::map<std::wstring, ON_Xform> WriteTurnedFixture(const fs::path& folder)
{
    fs::create_directories(folder);
    PartsTest::Fixture3dm cube;
    cube.Cube(cube.Layer(L"Cube"));
    EXPECT_TRUE(cube.Write(folder / "Cube.3dm"));
    // The last field names the child, so the lines chain assy1 to assy2 to parts1, and only the
    // part names a 3dm file.
    std::ofstream(folder / "PartsList.csv", std::ios::binary)
        << "2\r\nassy1,Top,,assy2\r\nassy2,Sub,,parts1\r\nparts1,Cube,Cube.3dm,\r\n";
    const std::map<std::wstring, ON_Xform> placed = {
        {L"instance1", PartsTest::RotationAboutZ(90)},     {L"instance2", PartsTest::Translation(10, 0, 0)},
        {L"instance3", PartsTest::Translation(0, 0, 0)},   {L"instance4", PartsTest::Translation(0, 3, 0)},
        {L"instance5", PartsTest::Translation(2, 0, 1.5)},
    };
    std::ofstream place(folder / "PlaceInfo.csv", std::ios::binary);
    // The outermost instance has no parent. Its line ends in a comma and Numbers starts with one,
    // which leaves the parent field between them empty; the second line names instance1 there.
    place << "1\r\n1,1,assy1,instance1," << Numbers(placed.at(L"instance1")) << ",1\r\n"
          << "1,1,assy2,instance2,instance1" << Numbers(placed.at(L"instance2")) << ",1\r\n";
    // Narrowing an id character by character works because the ids are plain ASCII.
    for (const std::wstring id : {L"instance3", L"instance4", L"instance5"})
        place << "1,1,parts1," << std::string(id.begin(), id.end()) << ",instance2" << Numbers(placed.at(id))
              << ",1\r\n";
    return placed;
}

}  // namespace

APP_X_TEST(SvgDrawing, ATurnedAssemblyOverAShiftedOneAndAPartPlacedThrice)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    const auto placed = WriteTurnedFixture(tmp / "turned");
    Open(tmp / "turned");
    Ky::KyvView* view = GetActiveKyvView();
    const auto model = view->GetModel();
    // The fit comes before the drawing, and the camera then stays as it is until the comparisons
    // are done, since Strokes and Project read it at the time of the call.
    ASSERT_TRUE(view->Fit(false, 0.1, boost::none));
    Pump(100);

    const fs::path svg = tmp / "turned.svg";
    EXPECT_EQ(Draw(svg, L""), L"");
    const SvgDrawing::File file = SvgDrawing::Read(svg);
    ASSERT_TRUE(file.read);

    // Each path placed by the fixture's own numbers: T(outer) * ... * T(inner) of its instances by id; instances
    // without an id stand where they were made.
    const auto& ids = Doc()->GetIdOfInstance();
    // Collects the ids that were really found on the paths, to be checked against all five below.
    std::set<std::wstring> used;
    const auto byIds = [&](const Ky::KyaBodyCollectVisitor::InstancePath& path) {
        ON_Xform world(1.0);
        for (const auto& instance : path) {
            const auto id = ids.find(instance.get());
            if (id != ids.end() && placed.count(id->second)) {
                world = world * placed.at(id->second);
                used.insert(id->second);
            } else if (instance->GetTransform()) {
                world = world * *instance->GetTransform();
            }
        }
        return world;
    };
    std::map<std::string, ExpectedDrawing::Polylines> expected;
    // The angle of 120.0 has to be the one the drawing itself ran with, or the sharp edges would
    // fall into different groups.
    ASSERT_TRUE(ExpectedDrawing::Strokes(*view, *model, 120.0, byIds, expected));
    // If an id were not found, byIds would fall back on the instance's own transform and the check
    // would lean on the values under test. Five ids used means that each fixture matrix took part.
    EXPECT_EQ(used.size(), 5u);
    ExpectSameStrokes(file, expected);
    // The three cubes: the sub-assembly's x shift turned into y, the parts' own shifts turned with it.
    const auto silhouettes = SvgDrawing::Polylines(*file.Find("silhouette"));
    ON_BoundingBox drawn;
    // The second argument says whether to grow the box. It is false for the first point, which
    // starts the box, and true from then on.
    for (const auto& polyline : silhouettes)
        for (const ON_2dPoint& p : polyline) drawn.Set(ON_3dPoint(p.x, p.y, 0), drawn.IsValid());
    ON_BoundingBox world;
    for (const wchar_t* id : {L"instance3", L"instance4", L"instance5"}) {
        // For instance3 the shift by (10, 0, 0) becomes (0, 10, 0) and the unit cube fills x
        // -1..0, y 10..11. For instance4 the summed shift (10, 3, 0) becomes (-3, 10, 0).
        const ON_Xform x = placed.at(L"instance1") * placed.at(L"instance2") * placed.at(id);
        for (int corner = 0; corner < 8; ++corner) {
            // The three low bits of the counter choose the corner: 5 is binary 101 and gives (1,
            // 0, 1).
            const ON_3dPoint p = x * ON_3dPoint(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
            const ON_2dPoint s = ExpectedDrawing::Project(*view, p);
            world.Set(ON_3dPoint(s.x, s.y, 0), world.IsValid());
        }
    }
    EXPECT_NEAR(drawn.m_min.x, world.m_min.x, 0.01);
    EXPECT_NEAR(drawn.m_max.x, world.m_max.x, 0.01);
    EXPECT_NEAR(drawn.m_min.y, world.m_min.y, 0.01);
    EXPECT_NEAR(drawn.m_max.y, world.m_max.y, 0.01);
    EXPECT_TRUE(SvgDrawing::Polylines(*file.Find("move_line")).empty());

    // A mode-1 move-tool drag of the first cube: its move line is drawn at its projected ends.
    auto tool = std::make_shared<MoveTool>(1);
    view->SetCurrentTool(tool);
    const ON_Xform cube = placed.at(L"instance1") * placed.at(L"instance2") * placed.at(L"instance3");
    // The cube's middle is projected, so that rounding the press to a whole pixel still hits the
    // cube.
    const ON_2dPoint at = ExpectedDrawing::Project(*view, cube * ON_3dPoint(0.5, 0.5, 0.5));
    const CPoint press(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    // The level dialog offers the part last, already chosen.
    KyQueueDialogAnswer([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); });
    // The first click only selects: it brings up the level dialog, which takes the queued answer.
    // The drag needs a second press on the part now chosen.
    view->OnLButtonDown(MK_LBUTTON, press);
    view->OnLButtonUp(0, press);
    Pump(50);
    // No answer left over proves that the dialog did appear.
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    // Clears a leftover answer in the failing case, so that it cannot reach a later dialog.
    KyClearDialogAnswers();
    view->OnLButtonDown(MK_LBUTTON, press);
    ASSERT_TRUE(tool->IsDragging());
    // Four moves of 15 pixels end at 60, the same place as the release, so the release adds no
    // further movement.
    for (int step = 1; step <= 4; ++step) view->OnMouseMove(MK_LBUTTON, press + CPoint(15 * step, 0));
    view->OnLButtonUp(0, press + CPoint(60, 0));
    Pump(100);
    const auto workBody = GetOrCreateChildBody(model, false);
    ASSERT_TRUE(workBody);
    // Overwritten by each visible polyline, so it ends up with the last one in the body.
    std::vector<ON_3dPoint> ends;
    for (const auto& shape : workBody->GetShapes())
        if (const auto* polyline = dynamic_cast<const Ky::KymPolyline*>(shape.get()); polyline && polyline->IsVisible())
            ends = polyline->GetPoints();
    ASSERT_EQ(ends.size(), 2u);
    // A drag that moved nothing would leave a line of no length, and comparing its ends with the
    // file would say little.
    EXPECT_GT(ends[0].DistanceTo(ends[1]), 0.0);
    const fs::path moved = tmp / "moved.svg";
    EXPECT_EQ(Draw(moved, L""), L"");
    const auto lines = SvgDrawing::Polylines(*SvgDrawing::Read(moved).Find("move_line"));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const ON_2dPoint end = ExpectedDrawing::Project(*view, ends[k]);
        EXPECT_NEAR(lines[0][k].x, end.x, 0.002);
        EXPECT_NEAR(lines[0][k].y, end.y, 0.002);
    }

    // From the top the cubes' upright edges are seen end-on: each gives a stroke of one spot, which is not written.
    view->SetAnimateTime(0);
    // The view must have reached its new direction before the drawing, because the strokes are
    // compared later with the projector as it is then.
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));
    Pump(100);
    const fs::path top = tmp / "top.svg";
    EXPECT_EQ(Draw(top, L""), L"");
    const SvgDrawing::File topFile = SvgDrawing::Read(top);
    ASSERT_TRUE(topFile.read);
    std::size_t topStrokes = 0;
    for (const char* id : {"hidden", "sunken_sharp", "raised_sharp", "silhouette"})
        for (const auto& polyline : SvgDrawing::Polylines(*topFile.Find(id))) {
            // Measured along the polyline, because a closed one has a positive length although its
            // ends meet.
            double length = 0;
            for (std::size_t k = 1; k < polyline.size(); ++k) length += polyline[k].DistanceTo(polyline[k - 1]);
            EXPECT_GT(length, 0.0) << id << " polyline of " << polyline.size() << " points";
            ++topStrokes;
        }
    // Keeps the loop above from passing on a drawing without strokes.
    EXPECT_GT(topStrokes, 3u);
    // The drag has moved the first cube: each path by its instances' transforms as they are now.
    const auto asPlaced = [](const Ky::KyaBodyCollectVisitor::InstancePath& path) {
        ON_Xform world(1.0);
        for (const auto& instance : path)
            if (instance->GetTransform()) world = world * *instance->GetTransform();
        return world;
    };
    ASSERT_TRUE(ExpectedDrawing::Strokes(*view, *model, 120.0, asPlaced, expected));
    // The lower minimum of 4 suits this view, where the upright edges drop out.
    ExpectSameStrokes(topFile, expected, 4);
    StopApp();
}

APP_CHILD_TEST(SvgDrawingChild, FailuresAreShownAndLeaveNoFile)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);

    // No visible body: the empty document.
    EXPECT_EQ(Draw(tmp / "empty.svg", L""), Text(IDS_SVG_EMPTY_RESULT));
    // The wording is pinned in Japanese, which holds because the parent test starts this child
    // with LANGUAGE set to ja.
    EXPECT_EQ(Text(IDS_SVG_EMPTY_RESULT), L"出力結果が空です");
    EXPECT_FALSE(fs::exists(tmp / "empty.svg"));

    const auto placed = WriteTurnedFixture(tmp / "turned");
    Open(tmp / "turned");
    ASSERT_TRUE(view->Fit(false, 0.1, boost::none));
    Pump(100);
    auto files = [&] {
        std::vector<fs::path> names;
        for (const auto& entry : fs::recursive_directory_iterator(tmp.Path())) names.push_back(entry.path());
        return names;
    };
    const std::wstring save = Text(IDS_SVG_SAVE_FAILED);
    EXPECT_EQ(save, L"SVGファイルの保存に失敗しました");
    // A folder that bears the drawing's name, so that the path exists but cannot be written as a
    // file.
    fs::create_directories(tmp / "folder.svg");
    fs::create_directories(tmp / "locked");
    ::chmod((tmp / "locked").c_str(), 0500);
    // Taken after the test's own folders are made and before the first failure, so that any
    // partial or temporary file shows up as a difference.
    const auto before = files();
    // A folder's mode does not keep root out; no one may make files in /proc.
    const fs::path locked = ::geteuid() == 0 ? fs::path("/proc/out.svg") : tmp / "locked" / "out.svg";
    const std::pair<const char*, fs::path> unwritable[] = {
        {"a path naming a folder", tmp / "folder.svg"},
        {"a missing folder", tmp / "missing" / "out.svg"},
        {"an unwritable folder", locked},
    };
    // Each failure must give the message, a cause and an unchanged folder tree, whatever the step
    // at which the writing stops.
    for (const auto& [what, path] : unwritable) {
        SCOPED_TRACE(what);
        // The message, then the file and why on the line after it.
        const std::wstring shown = Draw(path, L"");
        const std::wstring head = save + L"\n" + Wide(path) + L": ";
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the message begins with the head.
        EXPECT_EQ(shown.rfind(head, 0), 0u) << CStringA(shown.c_str()).GetString();
        EXPECT_GT(shown.size(), head.size()) << "a cause after the path";
        EXPECT_EQ(files(), before) << "nothing left behind";
    }
    ::chmod((tmp / "locked").c_str(), 0700);

    // Without a line feed the whole text is the path: the view as it is.
    C3DPlaceData_WorkPlane workPlane;
    workPlane.CaptureFromView(*view);
    CRect client;
    view->GetClientRect(&client);
    // Smaller than the view by 50 and 40 pixels, so the file's width tells whether the record was
    // applied.
    workPlane.m_nWidth = client.Width() - 50;
    workPlane.m_nHeight = client.Height() - 40;
    // The control message does not go through Draw, so the collected messages are cleared by hand.
    MessageBoxes().texts.clear();
    const fs::path plain = tmp / "plain.svg";
    ASSERT_TRUE(HandleControlMessage(kCodeDrawSvg, Wide(plain), false));
    EXPECT_TRUE(MessageBoxes().texts.empty());
    EXPECT_TRUE(fs::exists(plain));
    // The width is still the view's own, as this message carries no work plane.
    EXPECT_EQ(SvgDrawing::Read(plain).width, std::to_string(client.Width()) + "px");

    // An empty first line asks for the file, in the folder chosen last.
    Ky::RegistryUtil::Save(L"CalcSilhouetteCommand", L"OldFolder", Wide(tmp.Path()));
    const fs::path chosen = tmp / "chosen" / "picked.svg";
    // The folder has to exist beforehand, since saving into a missing one is a failure.
    fs::create_directories(chosen.parent_path());
    // Copied out while the dialog is open and compared after it has closed, when the dialog object
    // can no longer be asked.
    std::wstring initial;
    KyQueueDialogAnswer([&](CDialog& d) {
        auto& dialog = static_cast<CFileDialog&>(d);
        initial = dialog.KyInitialFolder().GetString();
        // False means a save dialog, which may name a file that does not exist yet.
        EXPECT_FALSE(dialog.m_bOpenFileDialog);
        EXPECT_TRUE(dialog.KyChoose(chosen.wstring().c_str()));
    });
    // The leading line feed makes the first line, the path, empty; what follows it is still read
    // as records.
    ASSERT_TRUE(HandleControlMessage(kCodeDrawSvg, L"\n" + PeerLine(workPlane), false));
    EXPECT_EQ(fs::path(initial).lexically_normal(), tmp.Path().lexically_normal());
    EXPECT_TRUE(fs::exists(chosen));
    std::wstring folder;
    // The chosen file's folder replaces the one saved above, so the next dialog would start there.
    ASSERT_TRUE(Ky::RegistryUtil::Load(L"CalcSilhouetteCommand", L"OldFolder", folder));
    EXPECT_EQ(folder, Wide(chosen.parent_path()));
    // The records are applied after a path chosen in the dialog just as after one that was sent.
    EXPECT_EQ(SvgDrawing::Read(chosen).width, std::to_string(workPlane.m_nWidth) + "px");
    // Cancelled: nothing drawn, nothing said.
    KyQueueDialogAnswer([](CDialog& d) { d.EndDialog(IDCANCEL); });
    MessageBoxes().texts.clear();
    // An empty path asks for the file here too, and the queued answer cancels that dialog.
    CalcSilhouetteCommand cancelled{std::wstring(), std::wstring()};
    cancelled.DoCommand();
    EXPECT_TRUE(MessageBoxes().texts.empty());

    // Two work planes: the parse stops at the second; the balloon before it is drawn, the view left as it is.
    view->GetClientRect(&client);
    C3DPlaceData_Balloon balloon;
    balloon.m_id = L"b";
    balloon.m_text = L"7";
    balloon.m_x = 40;
    balloon.m_y = 50;
    // Its size differs from the view's present one, so applying either of the two work planes
    // would show in the client rectangle.
    C3DPlaceData_WorkPlane other = workPlane;
    other.m_nWidth = client.Width() - 30;
    other.m_nHeight = client.Height() - 30;
    const fs::path twice = tmp / "twice.svg";
    // The balloon stands between the two work planes: it is read before the parse stops, which is
    // why one balloon text is expected.
    EXPECT_EQ(Draw(twice, PeerLine(other) + L"\n" + PeerLine(balloon) + L"\n" + PeerLine(other)), L"");
    CRect after;
    view->GetClientRect(&after);
    EXPECT_EQ(after, client);
    EXPECT_EQ(SvgDrawing::Read(twice).Find("balloon_text")->elements.size(), 1u);

    // Balloons without a work plane: message 131, then drawn in the view as it is.
    const fs::path lone = tmp / "lone.svg";
    // A message does not always mean failure: here it is a notice, and the file is written all the
    // same.
    EXPECT_EQ(Draw(lone, PeerLine(balloon)), Text(IDS_NO_WORK_PLANE));
    EXPECT_EQ(SvgDrawing::Read(lone).Find("balloon")->elements.size(), 1u);

    // A style string with markup comes back exactly; the hidden kind switched on takes its styles.
    AppSetting settings = TheTarvikApp().GetSettings();
    // Entry 0 styles the silhouette and entry 1 the hidden lines. The quotes in this stroke would
    // end the attribute early and add one named x if they were not escaped.
    settings.m_svg_lines_attr6[0].wsStroke = L"red\" x=\"";
    settings.m_svg_lines_attr6[1].bValid = true;
    settings.m_svg_lines_attr6[1].wsStroke = L"gray";
    settings.m_svg_lines_attr6[1].wsStrokeDashArray = L"4 2";
    // The settings must be in place before Draw, which takes the styles from them.
    SetAppSetting(settings);
    const fs::path styled = tmp / "styled.svg";
    EXPECT_EQ(Draw(styled, L""), L"");
    const auto file = SvgDrawing::Read(styled);
    // Position 2 follows id and fill, so the order in which the attributes are written is part of
    // the check.
    EXPECT_EQ(file.Find("silhouette")->attributes.at(2), (std::pair<std::string, std::string>{"stroke", "red\" x=\""}));
    EXPECT_EQ(file.Find("hidden")->attributes,
              (std::vector<std::pair<std::string, std::string>>{
                  {"id", "hidden"}, {"fill", "none"}, {"stroke", "gray"}, {"stroke-dasharray", "4 2"}}));
    if (SvgCheck::HaveTools()) {
        EXPECT_TRUE(SvgCheck::IsWellFormed(styled));
        // A second reader confirms that the markup stayed inside one attribute value.
        EXPECT_EQ(SvgCheck::XPathString(styled, "//*[local-name()='g'][@id='silhouette']/@stroke"), "red\" x=\"");
    }
    StopApp();
}

// The parent half: it starts the child test of the same name in a process of its own, with a fixed
// language so that the Japanese wording can be compared.
TEST(SvgDrawing, FailuresAreShownAndLeaveNoFile)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server";
    RunChild("SvgDrawingChild.FailuresAreShownAndLeaveNoFile", {{"LANGUAGE", "ja"}});
}

APP_CHILD_TEST(SvgDrawingChild, AnEmptyClientAreaIsRefusedBeforeAnyWork)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    WriteTurnedFixture(tmp / "turned");
    Open(tmp / "turned");
    Ky::KyvView* view = GetActiveKyvView();
    auto model = view->GetModel();
    // Taken before any drawing, so equality at the end means that the refused attempt added or
    // changed no cache.
    const CacheImage caches(*model);
    // The child frame squeezed to nothing.
    CWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // The size is set to zero while the position and the stacking order are kept.
    view->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    Pump(200);
    CRect client;
    view->GetClientRect(&client);
    // If some area remains the refusal cannot be provoked, so the case is skipped and not failed.
    if (client.Width() > 0 && client.Height() > 0) GTEST_SKIP() << "the window system kept an area";
    // The message, then why: the area as the view has it.
    const std::wstring area = FillMessageMarks(Text(IDS_SVG_NO_DRAWING_AREA),
                                               {std::to_wstring(client.Width()), std::to_wstring(client.Height())});
    // The first line is the general failure, the second the reason with the width and height
    // filled in as the view reports them.
    EXPECT_EQ(Draw(tmp / "flat.svg", L""), Text(IDS_SVG_HLR_FAILED) + L"\n" + area);
    EXPECT_EQ(Text(IDS_SVG_HLR_FAILED), L"隠線処理に失敗しました");
    EXPECT_FALSE(fs::exists(tmp / "flat.svg"));
    // Before any work: nothing was tessellated.
    EXPECT_TRUE(CacheImage(*model) == caches);
    StopApp();
}

TEST(SvgDrawing, AnEmptyClientAreaIsRefusedBeforeAnyWork)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server";
    RunChild("SvgDrawingChild.AnEmptyClientAreaIsRefusedBeforeAnyWork", {{"LANGUAGE", "ja"}});
}

APP_X_TEST(SvgDrawing, TheMenuCommandIsEnabled)
{
    ASSERT_TRUE(StartApp({}));
    // Stands in for a menu item and records what the update handler asks for.
    struct Probe : CCmdUI {
        // Starts as true because a handler need not call Enable at all, and an item it leaves
        // alone counts as enabled.
        bool enabled = true;
        void Enable(BOOL on) override { enabled = on != FALSE; }
    };
    // The drawing and its settings, enabled also for the empty document.
    for (const UINT id : {ID_FILE_EXPORT_SVG, ID_SVG_SETTING}) {
        Probe probe;
        probe.m_nID = id;
        // The routing result has to be checked as well: with no handler for the id, the probe
        // would keep its initial true.
        EXPECT_TRUE(AfxGetMainWnd()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr)) << id;
        EXPECT_TRUE(probe.enabled) << id;
    }
    StopApp();
}

// The peer's highlight requests on the imported gearbox: the Bolt's parts-list id and its instance id each select the
// shapes of its twelve bodies (six head-and-shank pairs).
APP_X_TEST(SvgDrawing, HighlightRequestsSelectTheImportedBolts)
{
    KY_REQUIRE_TESTDATA(source, "3dm/samples/gearbox-v4.3dm");
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    ImportGearbox(source, tmp / "OUT");
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    const auto& placed = Doc()->GetInstancesByPartsEntry();
    ASSERT_EQ(placed.count(L"parts8"), 1u);
    // The shapes are counted from the model and not written as a number, so the selection is
    // compared with what the import really made.
    std::size_t bodies = 0, shapes = 0;
    for (const auto& instance : placed.at(L"parts8")) {
        // A new result for each instance, so that bodies of an earlier one are not counted twice.
        Ky::KyaBodyCollectVisitor::Result found;
        Ky::KyaBodyCollectVisitor visitor(true, &found);
        instance->Traverse(visitor);
        for (const auto& entry : found) {
            ++bodies;
            shapes += entry.first->GetShapes().size();
        }
    }
    EXPECT_EQ(bodies, 12u);
    // Both requests must lead to the same selection, one by way of the parts-list entry and the
    // other by the placed instance.
    for (const auto& [code, text] :
         {std::pair{kCodeHighlightParts, L"parts8"}, std::pair{kCodeHighlightInstances, L"instance12"}}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(HandleControlMessage(code, text, true));
        // The selection is read from the view's current tool, so the request must leave a pick
        // tool active; the cast gives null for another kind.
        const auto tool = std::dynamic_pointer_cast<Ky::KycPickTool>(view->GetCurrentTool());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetSelectedElements().size(), shapes);
        std::set<Ky::KymBody*> selectedBodies;
        for (const auto& info : tool->GetSelectedElements()) selectedBodies.insert(info.GetElement()->GetParentBody());
        // The number of shapes alone could match by chance. Twelve different parent bodies show
        // that each of the bodies counted above is represented.
        EXPECT_EQ(selectedBodies.size(), 12u);
    }
    StopApp();
}

// The SVG document of a line drawing: groups in painting order, their styles from the settings, balloons, the
// writer's escaping of outside text, and a file that is replaced whole or not at all.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SvgChecks.h"
#include "kytest/TempDir.h"
#include "merovant/SvgLineGroups.h"

namespace fs = std::filesystem;

namespace {

// A plain //g would select nothing, because XPath 1.0 takes an unprefixed name as one in no
// namespace.
const char* const kGroup = "//*[local-name()='g']";

// The id goes between single quotes, so it must not contain one itself.
std::string GroupPath(const std::string& id)
{
    return std::string(kGroup) + "[@id='" + id + "']";
}

// Binary mode keeps the line ends as written, which the checks for "\r\n" need. A file that cannot
// be opened reads as empty.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The type decides the group a stroke lands in: the tests expect 0 in silhouette, 1 in hidden and
// 6 in move_line.
KyHLR::StrokeLine Stroke(int type, std::vector<ON_2dPoint> points)
{
    return KyHLR::StrokeLine{std::move(points), type};
}

std::shared_ptr<C3DPlaceData_Balloon> Balloon(const wchar_t* text, int x, int y)
{
    auto balloon = std::make_shared<C3DPlaceData_Balloon>();
    balloon->m_text = text;
    balloon->m_x = x;
    balloon->m_y = y;
    return balloon;
}

std::shared_ptr<C3DPlaceData_Leader> Leader(std::vector<std::pair<int, int>> points)
{
    auto leader = std::make_shared<C3DPlaceData_Leader>();
    leader->m_points = std::move(points);
    return leader;
}

// One drawing as the line-drawing command hands it over.
struct Drawing {
    // Taken from a fresh AppSetting when the Drawing is made. A test that changes settings of its
    // own has to assign attrs again, and balloonAttrs separately, or the drawing keeps the
    // defaults.
    LineKindAttrs attrs = MakeLineKindAttrs(AppSetting().m_svg_lines_attr6);
    CRect client{0, 0, 320, 200};
    std::vector<KyHLR::StrokeLine> strokes;
    std::vector<std::shared_ptr<Ky::SvgElement>> balloons;
    // Record 5 of the settings is the balloon record. It is not line kind 5, which is "unknown".
    LineAttrs balloonAttrs = AppSetting().m_svg_lines_attr6[5];
    std::vector<std::shared_ptr<Ky::SvgTextElement>> texts;
    TextAttrs textAttrs = AppSetting().m_svg_balloon_text_attrs;

    bool Save(const fs::path& path) const
    {
        return SaveSvgFile(path.wstring(), attrs, client, strokes, balloons, balloonAttrs, texts, textAttrs);
    }
};

class SvgLineGroupsTest : public KyTest::TempDirTest {
protected:
    // Skipping here keeps the test body from running, so a machine without the tools reports a
    // skip and not a row of failed XPath checks.
    void SetUp() override
    {
        if (!SvgCheck::HaveTools()) GTEST_SKIP() << "xmllint or rsvg-convert missing (build.sh installs them)";
    }
    // Saves under the temporary folder and checks the result before handing back its path. The
    // expectations are not fatal, so the path comes back even after a failed save and the caller's
    // own checks still run. A second call with the same name writes over the first file.
    fs::path Written(const Drawing& drawing, const char* name = "drawing.svg")
    {
        const fs::path path = m_tmp / name;
        EXPECT_TRUE(drawing.Save(path));
        EXPECT_TRUE(SvgCheck::IsWellFormed(path));
        return path;
    }
};

TEST_F(SvgLineGroupsTest, GroupsInPaintingOrderWithEveryKindWritten)
{
    Drawing drawing;
    // bValid decides whether a kind gets a group at all. Switching on all seven kinds, face and
    // unknown included, gives nine groups together with balloon and balloon_text.
    for (LineAttrs& record : drawing.attrs) record.bValid = true;
    const fs::path svg = Written(drawing);
    // The ids are joined in document order, so one comparison shows a missing, doubled or
    // misplaced group. XPath positions start at 1, and the parentheses around the path make the
    // index count over the whole document and not within each parent.
    std::string ids;
    const int groups = SvgCheck::XPathCount(svg, kGroup);
    for (int i = 1; i <= groups; ++i)
        ids += SvgCheck::XPathString(svg, "(" + std::string(kGroup) + ")[" + std::to_string(i) + "]/@id") + " ";
    EXPECT_EQ(ids, "hidden sunken_sharp raised_sharp silhouette face unknown move_line balloon balloon_text ");
    // Nine children of the root for nine groups means that none is nested in another and that
    // nothing else stands beside them.
    EXPECT_EQ(SvgCheck::XPathCount(svg, "/*[local-name()='svg']/*"), 9) << "every group at the top level";
}

TEST_F(SvgLineGroupsTest, DrawingOfTheSettingsLeavesOutFaceAndUnknownAndKeepsHiddenUnpainted)
{
    Drawing drawing;
    // One stroke each for silhouette, hidden, unknown and move_line. The unknown one has no group
    // to go to, so three of the four polylines are expected.
    drawing.strokes = {Stroke(0, {{10, 10}, {300, 190}}), Stroke(1, {{1, 2}, {3, 4}}), Stroke(5, {{5, 5}, {6, 6}}),
                       Stroke(6, {{20, 20}, {40, 20}})};
    const fs::path svg = Written(drawing);
    std::string ids;
    for (int i = 1; i <= SvgCheck::XPathCount(svg, kGroup); ++i)
        ids += SvgCheck::XPathString(svg, "(" + std::string(kGroup) + ")[" + std::to_string(i) + "]/@id") + " ";
    EXPECT_EQ(ids, "hidden sunken_sharp raised_sharp silhouette move_line balloon balloon_text ");
    // Hidden lines are off by default: computed and written, but with id and fill only.
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("hidden") + "/@*"), 2);
    // Without a stroke attribute and with fill "none" nothing of the group is painted, while its
    // polyline stays in the document.
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("hidden") + "/@fill"), "none");
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("hidden") + "/*[local-name()='polyline']"), 1);
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("silhouette") + "/@stroke"), "black");
    EXPECT_EQ(SvgCheck::XPathCount(svg, "//*[local-name()='polyline']"), 3) << "type 5 is never written";
    // Coordinates come as x and y pairs with three decimals, all separated by single spaces.
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("move_line") + "/*/@points"), "20.000 20.000 40.000 20.000");
    EXPECT_EQ(SvgCheck::XPathString(svg, "/*/@width"), "320px");
    EXPECT_EQ(SvgCheck::XPathString(svg, "/*/@height"), "200px");
    // Empty groups of kinds without strokes are still there.
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("sunken_sharp") + "/*"), 0);
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("balloon_text") + "/*"), 0);
}

TEST_F(SvgLineGroupsTest, StylesComeFromTheRecordsInAttributeOrder)
{
    // The records are changed before MakeLineKindAttrs builds the kinds from them, and the result
    // then replaces the defaults the Drawing started with.
    AppSetting settings;
    LineAttrs& hidden = settings.m_svg_lines_attr6[1];
    hidden.bValid = true;
    hidden.wsStroke = L"gray";
    hidden.wsStrokeDashArray = L"4 2";
    LineAttrs& silhouette = settings.m_svg_lines_attr6[0];
    silhouette.wsStrokeWidth = L"2";
    silhouette.wsStrokeLineCap = L"round";
    // Blank is not the same as empty: the two spaces must appear in the file as they stand, while
    // the dash array left unset here gives no attribute.
    silhouette.wsStrokeMiterLimit = L"  ";
    settings.m_svg_lines_attr6[2].bValid = false;  // off: its group stays, without stroke
    settings.m_svg_lines_attr6[2].wsStrokeWidth = L"3";
    Drawing drawing;
    drawing.attrs = MakeLineKindAttrs(settings.m_svg_lines_attr6);
    drawing.textAttrs.wsFontFamily = L"ＭＳ ゴシック";
    const fs::path svg = Written(drawing);

    // The four are id, fill, stroke and stroke-dasharray.
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("hidden") + "/@*"), 4);
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("hidden") + "/@stroke"), "gray");
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("hidden") + "/@stroke-dasharray"), "4 2");
    // Only id and fill remain: with the record off, the width of 3 set above is dropped along with
    // the stroke.
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("sunken_sharp") + "/@*"), 2);
    // Attribute order and the exact bytes cannot be seen through XPath, so these checks search the
    // raw text.
    const std::string text = ReadAll(svg);
    EXPECT_NE(
        text.find("<g id=\"silhouette\" fill=\"none\" stroke=\"black\" stroke-width=\"2\" stroke-linecap=\"round\" "
                  "stroke-miterlimit=\"  \">"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "<g id=\"balloon_text\" stroke=\"none\" fill=\"black\" font-family=\"ＭＳ ゴシック\" font-size=\"14\">"),
        std::string::npos)
        << "UTF-8 as it stands";
    // rfind with position 0 matches only at the very start, so nothing, not even a byte order
    // mark, may come before the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
}

TEST_F(SvgLineGroupsTest, BalloonsAndLeadersInRecordOrder)
{
    // The move line in the middle must add nothing to either list: four records give two circles
    // and one polyline, and two texts.
    const C3DPlaceDataList records = {Balloon(L"1", 100, 50), Leader({{100, 68}, {150, 120}, {160, 120}}),
                                      std::make_shared<C3DPlaceData_MoveLine>(), Balloon(L"12", 200, 80)};
    Drawing drawing;
    // Shapes and numbers go into separate lists, which are saved as separate groups. Within each
    // list the order of the records is kept, so the leader's polyline stands between the two
    // circles.
    MakeBalloonElements(records, 22.5, drawing.balloons, drawing.texts);
    const fs::path svg = Written(drawing);
    const std::string balloon = GroupPath("balloon");
    std::string kinds;
    for (int i = 1; i <= SvgCheck::XPathCount(svg, balloon + "/*"); ++i)
        kinds += SvgCheck::XPathString(svg, "local-name(" + balloon + "/*[" + std::to_string(i) + "])") + " ";
    EXPECT_EQ(kinds, "circle polyline circle ");
    EXPECT_EQ(SvgCheck::XPathString(svg, balloon + "/*[1]/@cx"), "100.000");
    EXPECT_EQ(SvgCheck::XPathString(svg, balloon + "/*[1]/@cy"), "50.000");
    EXPECT_EQ(SvgCheck::XPathString(svg, balloon + "/*[1]/@r"), "22.500");
    EXPECT_EQ(SvgCheck::XPathString(svg, balloon + "/*[2]/@points"), "100.000 68.000 150.000 120.000 160.000 120.000");
    EXPECT_EQ(SvgCheck::XPathString(svg, balloon + "/*[3]/@cx"), "200.000");
    EXPECT_EQ(SvgCheck::XPathString(svg, balloon + "/@stroke"), "black");
    const std::string text = GroupPath("balloon_text") + "/*[local-name()='text']";
    ASSERT_EQ(SvgCheck::XPathCount(svg, text), 2);
    EXPECT_EQ(SvgCheck::XPathString(svg, text + "[1]"), "1");
    EXPECT_EQ(SvgCheck::XPathString(svg, text + "[1]/@x"), "100.000");
    // The text's y is its baseline, placed 5.6 below the balloon's centre: 50 + 5.6 = 55.6 here
    // and 80 + 5.6 = 85.6 for the second balloon.
    EXPECT_EQ(SvgCheck::XPathString(svg, text + "[1]/@y"), "55.600");
    EXPECT_EQ(SvgCheck::XPathString(svg, text + "[1]/@text-anchor"), "middle");
    EXPECT_EQ(SvgCheck::XPathString(svg, text + "[2]"), "12");
    EXPECT_EQ(SvgCheck::XPathString(svg, text + "[2]/@y"), "85.600");
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("balloon_text") + "/@font-size"), "14");
}

// For the balloon record, bValid false removes the whole group with its circles, where a line kind
// switched off in the settings only loses its stroke. The number has its own list and attributes
// and stays.
TEST_F(SvgLineGroupsTest, BalloonGroupOffLeavesOnlyTheNumbers)
{
    Drawing drawing;
    drawing.balloonAttrs.bValid = false;
    MakeBalloonElements({Balloon(L"3", 10, 10)}, 18.0, drawing.balloons, drawing.texts);
    const fs::path svg = Written(drawing);
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("balloon")), 0);
    EXPECT_EQ(SvgCheck::XPathCount(svg, "//*[local-name()='circle']"), 0);
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("balloon_text") + "/*"), "3");
}

TEST_F(SvgLineGroupsTest, OutsideTextComesBackExactly)
{
    AppSetting settings;
    // Written without escaping, this value would close the stroke attribute after "red" and begin
    // a second attribute named x.
    settings.m_svg_lines_attr6[0].wsStroke = L"red\" x=\"";
    Drawing drawing;
    drawing.attrs = MakeLineKindAttrs(settings.m_svg_lines_attr6);
    drawing.textAttrs.wsFill = L"a&b<c>";
    drawing.strokes = {Stroke(0, {{0, 0}, {10, 10}})};
    // Unescaped, this number would end its text element and open a script element.
    MakeBalloonElements({Balloon(L"</text><script>", 30, 30)}, 18.0, drawing.balloons, drawing.texts);
    const fs::path svg = Written(drawing);
    // XPath returns values with the escapes resolved, so equality with the input shows that
    // nothing was lost or altered. The counts of 0 below show that no extra attribute or element
    // came of it.
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("silhouette") + "/@stroke"), "red\" x=\"");
    EXPECT_EQ(SvgCheck::XPathCount(svg, GroupPath("silhouette") + "/@x"), 0);
    EXPECT_EQ(SvgCheck::XPathString(svg, "//*[local-name()='text']"), "</text><script>");
    EXPECT_EQ(SvgCheck::XPathCount(svg, "//*[local-name()='script']"), 0);
    EXPECT_EQ(SvgCheck::XPathString(svg, GroupPath("balloon_text") + "/@fill"), "a&b<c>");
}

TEST_F(SvgLineGroupsTest, RendersAtTheClientSizeWithLinesAndCircles)
{
    AppSetting settings;
    // Wide strokes make the sampled pixels fully covered, so edge smoothing cannot decide the
    // result. The line covers y 77 to 83, and the circle's ring covers distances 28 to 32 from its
    // centre.
    settings.m_svg_lines_attr6[0].wsStrokeWidth = L"6";
    settings.m_svg_lines_attr6[5].wsStrokeWidth = L"4";
    Drawing drawing;
    drawing.attrs = MakeLineKindAttrs(settings.m_svg_lines_attr6);
    // Balloon attributes do not pass through MakeLineKindAttrs, so the width of 4 has to be copied
    // over here.
    drawing.balloonAttrs = settings.m_svg_lines_attr6[5];
    drawing.client = CRect(0, 0, 240, 160);
    drawing.strokes = {Stroke(0, {{20, 80}, {120, 80}})};
    MakeBalloonElements({Balloon(L"1", 180, 80)}, 30.0, drawing.balloons, drawing.texts);
    const fs::path svg = Written(drawing);
    int width = 0, height = 0;
    ASSERT_TRUE(SvgCheck::RenderPng(svg, m_tmp / "drawing.png", width, height));
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 160);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((m_tmp / "drawing.png").string())));
    auto dark = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // Alpha has to be tested as well: a fully transparent pixel can have black as its colour,
        // and the empty background would then count as dark.
        return c.alpha() > 200 && c.lightness() < 80;
    };
    EXPECT_TRUE(dark(70, 80)) << "on the silhouette";
    // The centre is at (180, 80) and the radius 30, so the ring passes through (210, 80) and (180,
    // 50).
    EXPECT_TRUE(dark(210, 80)) << "on the circle's right";
    EXPECT_TRUE(dark(180, 50)) << "on the circle's top";
    EXPECT_FALSE(dark(2, 2));
    // Near the far corner of the 240 by 160 image, opposite the point checked before it.
    EXPECT_FALSE(dark(237, 157));
    EXPECT_FALSE(dark(70, 100)) << "beside the line";
}

TEST_F(SvgLineGroupsTest, ReplacesAnExistingFileWholeAndALinkItself)
{
    Drawing drawing;
    const fs::path other = m_tmp / "other.svg";
    std::ofstream(other) << std::string(100000, 'x');
    const fs::path target = m_tmp / "drawing.svg";
    // Much longer than the new document, so writing over the start without truncating would leave
    // a tail of y behind. The temporary stream is closed at the end of the statement, before the
    // drawing is saved.
    std::ofstream(target) << std::string(100000, 'y');
    Written(drawing);
    EXPECT_EQ(ReadAll(target).find("yyyy"), std::string::npos);
    // The closing tag is 6 characters and its line end 2, so it must start 8 before the end of the
    // file.
    EXPECT_EQ(ReadAll(target).rfind("</svg>\r\n"), ReadAll(target).size() - 8);

    const fs::path link = m_tmp / "link.svg";
    fs::create_symlink(other, link);
    Written(drawing, "link.svg");
    // The link itself gives way to a regular file, and the file it pointed to keeps its content.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(SvgCheck::IsWellFormed(link));
    EXPECT_EQ(ReadAll(other), std::string(100000, 'x')) << "never written through the link";
    // The three entries are other.svg, drawing.svg and link.svg.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_tmp.Path()), fs::directory_iterator()), 3) << "no temporary left";
}

TEST_F(SvgLineGroupsTest, FailuresLeaveNothing)
{
    const fs::path folder = m_tmp / "folder.svg";
    fs::create_directory(folder);
    const fs::path locked = m_tmp / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write despite the permission bits, so the folder is asked and the mode is not
    // relied on. Where the lock does not hold, the loop leaves its case out, as the save could
    // succeed.
    const bool lockHolds = ::access(locked.c_str(), W_OK) != 0;  // not for root

    struct Case {
        const char* what;
        fs::path path;
    };
    const Case cases[] = {{"a folder at the name", folder},
                          {"a missing folder", m_tmp / "missing" / "drawing.svg"},
                          {"an unwritable folder", locked / "drawing.svg"},
                          {"a folder nobody writes, root neither", "/proc/self/drawing.svg"},
                          {"an empty path", fs::path()}};
    Drawing drawing;
    drawing.strokes = {Stroke(0, {{0, 0}, {1, 1}})};
    for (const Case& c : cases) {
        if (c.path.parent_path() == locked && !lockHolds) continue;
        EXPECT_FALSE(drawing.Save(c.path)) << c.what;
    }
    // A save that clears the target first could have removed the empty folder and put a file in
    // its place.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_FALSE(fs::exists(m_tmp / "missing"));
    // Only folder.svg and locked remain, so no failed save left a temporary file beside its
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_tmp.Path()), fs::directory_iterator()), 2);
    fs::permissions(locked, fs::perms::owner_all);
}

// Seven line kinds are made from six settings records. Records 0 to 3 keep their index, record 4
// becomes kind 6, and kinds 4 and 5 have no record and stay off. Record 5 belongs to the balloons.
TEST(SvgLineKinds, NamesAndRecordsOfADrawing)
{
    EXPECT_STREQ(LineKindNames[0], L"silhouette");
    EXPECT_STREQ(LineKindNames[5], L"unknown");
    EXPECT_STREQ(LineKindNames[6], L"move_line");
    AppSetting settings;
    settings.m_svg_lines_attr6[4].wsStroke = L"blue";
    settings.m_svg_lines_attr6[4].bValid = false;
    settings.m_svg_lines_attr6[3].wsStroke = L"green";
    const LineKindAttrs kinds = MakeLineKindAttrs(settings.m_svg_lines_attr6);
    // Kinds 1 and 6 are valid although their records are off. A record switched off shows as an
    // empty stroke, which keeps the group in the file, while bValid false would leave the group
    // out.
    for (int kind : {0, 1, 2, 3, 6}) EXPECT_TRUE(kinds[static_cast<std::size_t>(kind)].bValid) << kind;
    EXPECT_FALSE(kinds[4].bValid);
    EXPECT_FALSE(kinds[5].bValid);
    EXPECT_EQ(kinds[3].wsStroke, L"green");
    EXPECT_EQ(kinds[6].wsStroke, L"") << "move lines switched off lose their stroke";
    EXPECT_EQ(kinds[1].wsStroke, L"") << "hidden lines are off by default";
}

}  // namespace

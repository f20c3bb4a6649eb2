// The drawing as the peer asks for it: the gearbox imported with --import, opened by `merovant /V --batch --open`, then
// 12348 with an absolute path, the program's work plane at another size, two balloons and their leaders; the file
// checked with xmllint and rendered with rsvg-convert.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ControlledProgram.h"
#include "SvgChecks.h"
#include "SvgDrawingFile.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "merovant/AppSetting.h"

namespace fs = std::filesystem;

namespace {

// The darkest grey value in the 5x5 pixels around a point.
int DarkestAround(const QImage& image, double x, double y)
{
    // Starting from white means a window wholly outside the image returns 255, which fails the
    // callers' "less than 100" checks. The window also absorbs the truncation to whole pixels and
    // the softened edges of thin lines.
    int darkest = 255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (image.valid(px, py)) darkest = std::min(darkest, qGray(image.pixel(px, py)));
        }
    return darkest;
}

std::string Join(const std::vector<std::string>& fields)
{
    // The separator is left out while the line is still empty, so the first field must not be
    // empty. Empty fields further on are kept as adjacent tabs, which the balloon rows below
    // depend on.
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
    return line;
}

}  // namespace

TEST(SvgPeerRoad, TheGearboxDrawnOnThePeersRequest)
{
    KY_REQUIRE_TESTDATA(source, "3dm/samples/gearbox-v4.3dm");
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (!SvgCheck::HaveTools()) GTEST_SKIP() << "needs xmllint and rsvg-convert";
    KyTest::TempDir tmp;
    // The program's settings: hidden lines on, grey and dashed.
    ::setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // Built and saved after the environment is set and before any process starts, so the temporary
    // configuration is in place by then.
    AppSetting settings;
    // Entry 1 is the one that shows up as the "hidden" group, whose stroke and dash pattern are
    // checked below.
    settings.m_svg_lines_attr6[1].bValid = true;
    settings.m_svg_lines_attr6[1].wsStroke = L"gray";
    settings.m_svg_lines_attr6[1].wsStrokeDashArray = L"4 2";
    ASSERT_TRUE(settings.Save());

    const fs::path out = tmp / "OUT";
    // The import has to finish first: it leaves PartsList.csv and PlaceInfo.csv in OUT, and the
    // program opens both.
    const auto imported = KyTest::RunProcess(
        {KY_MEROVANT_PATH, "--import", source.string(), out.string(), "--screenshot", (tmp / "import.png").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.output << imported.errors;

    ControlledProgram program(
        {"/V", "--batch", "--open", (out / "PartsList.csv").string(), (out / "PlaceInfo.csv").string()});
    ASSERT_TRUE(program.WaitForReady(120)) << program.Errors();
    const fs::path svg = fs::absolute(tmp / "gearbox.svg");
    // The view's work plane as the program hands it out (balloon tool on and off), then with another client size.
    ASSERT_EQ(program.Send(12352, "1"), "1\n");
    ASSERT_EQ(program.Send(12352, "0"), "1\n");
    // Read only after both balloon tool messages have been answered. The first line is
    // comma-separated, while the request sends the same fields joined by tabs.
    const std::string shared = program.SharedMemoryText();
    std::vector<std::string> fields;
    std::stringstream first(shared.substr(0, shared.find('\n')));
    // getline yields no field after a trailing comma, so the count of 22 also requires a last
    // field that isn't empty.
    for (std::string field; std::getline(first, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 22u) << shared;
    ASSERT_EQ(fields[0], "2");
    // The last two fields are the client width and height. Shrinking them makes the size differ
    // from the view's own, so a drawing that ignored the record would fail the size checks below.
    const int width = std::stoi(fields[20]) - 100, height = std::stoi(fields[21]) - 80;
    // Keeps the balloons inside the picture: the second circle, centred at 250,260 with radius 18,
    // reaches 268 across and 278 down.
    ASSERT_GT(width, 300);
    ASSERT_GT(height, 300);
    fields[20] = std::to_string(width);
    fields[21] = std::to_string(height);
    const std::string workPlane = Join(fields);
    // Each leader starts on its circle's edge: l1 at 120,118 is 18 below the first centre, and l2
    // at 232,260 is 18 left of the second.
    const std::string balloons = Join({"3", "1", "b1", "1", "0", "", "", "", "120", "100"}) + "\n" +
                                 Join({"4", "1", "l1", "0", "2", "120", "118", "200", "200"}) + "\n" +
                                 Join({"3", "1", "b2", "2", "0", "", "", "", "250", "260"}) + "\n" +
                                 Join({"4", "1", "l2", "0", "2", "232", "260", "150", "200"});
    // The message is the output path, the work plane record and the balloon rows, separated by
    // newlines.
    EXPECT_EQ(program.Send(12348, svg.string() + "\n" + workPlane + "\n" + balloons), "1\n") << program.Errors();
    ASSERT_TRUE(fs::exists(svg)) << program.Errors();
    EXPECT_TRUE(SvgCheck::IsWellFormed(svg));

    const SvgDrawing::File file = SvgDrawing::Read(svg);
    EXPECT_EQ(file.width, std::to_string(width) + "px");
    EXPECT_EQ(file.height, std::to_string(height) + "px");
    // The order matters as well as the names: SVG paints later groups over earlier ones, so hidden
    // lines lie underneath and balloon text on top.
    EXPECT_EQ(file.GroupIds(), (std::vector<std::string>{"hidden", "sunken_sharp", "raised_sharp", "silhouette",
                                                         "move_line", "balloon", "balloon_text"}));
    // Comparing whole vectors pins the written order and rules out extra attributes; only this
    // group may carry a dash pattern.
    EXPECT_EQ(file.Find("hidden")->attributes,
              (std::vector<std::pair<std::string, std::string>>{
                  {"id", "hidden"}, {"fill", "none"}, {"stroke", "gray"}, {"stroke-dasharray", "4 2"}}));
    for (const char* id : {"sunken_sharp", "raised_sharp", "silhouette", "move_line", "balloon"})
        EXPECT_EQ(file.Find(id)->attributes, (std::vector<std::pair<std::string, std::string>>{
                                                 {"id", id}, {"fill", "none"}, {"stroke", "black"}}));
    EXPECT_EQ(file.Find("balloon_text")->attributes,
              (std::vector<std::pair<std::string, std::string>>{{"id", "balloon_text"},
                                                                {"stroke", "none"},
                                                                {"fill", "black"},
                                                                {"font-family", "arial"},
                                                                {"font-size", "14"}}));
    // Circles and leaders share one group in the order of the request rows, so even indexes are
    // circles and odd ones leaders.
    const auto& balloon = file.Find("balloon")->elements;
    ASSERT_EQ(balloon.size(), 4u);
    EXPECT_EQ(
        balloon[0].attributes.at("cx") + " " + balloon[0].attributes.at("cy") + " " + balloon[0].attributes.at("r"),
        "120.000 100.000 18.000");
    EXPECT_EQ(balloon[1].attributes.at("points"), "120.000 118.000 200.000 200.000");
    EXPECT_EQ(balloon[2].attributes.at("cx") + " " + balloon[2].attributes.at("cy"), "250.000 260.000");
    EXPECT_EQ(balloon[3].attributes.at("points"), "232.000 260.000 150.000 200.000");
    const auto& texts = file.Find("balloon_text")->elements;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "2");
    // The y value is the text baseline, 5.6 below the centre at 260, or 0.4 of the font size 14,
    // which sets the digit about mid-circle.
    EXPECT_EQ(texts[1].attributes.at("x") + " " + texts[1].attributes.at("y"), "250.000 265.600");
    EXPECT_EQ(texts[1].attributes.at("text-anchor"), "middle");

    // Rendered: the record's size, dark on the silhouettes and the circles, light at the corners.
    const fs::path png = tmp / "gearbox.png";
    // Without a white background the untouched pixels would be transparent and read as black, and
    // the corner checks would fail.
    ASSERT_EQ(KyTest::RunProcess({"rsvg-convert", "-b", "white", "-o", png.string(), svg.string()}).exitCode, 0);
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), width);
    EXPECT_EQ(image.height(), height);
    const auto silhouettes = SvgDrawing::Polylines(*file.Find("silhouette"));
    ASSERT_GT(silhouettes.size(), 5u);
    int checked = 0;
    // Samples about twenty polylines when there are many: 100 give a step of 5. With fewer than 20
    // the division gives 0, and the minimum of 1 keeps the loop moving.
    for (std::size_t i = 0; i < silhouettes.size(); i += std::max<std::size_t>(1, silhouettes.size() / 20))
        for (const ON_2dPoint& p : silhouettes[i]) {
            // Points near the border are passed over so the 5x5 window fits in the image; the
            // break below then leaves one tested point per polyline.
            if (p.x < 2 || p.y < 2 || p.x > width - 3 || p.y > height - 3) continue;
            EXPECT_LT(DarkestAround(image, p.x, p.y), 100) << p.x << " " << p.y;
            ++checked;
            break;
        }
    // Guards against a pass in which nearly every sampled polyline lay outside the picture and
    // nothing was compared.
    EXPECT_GT(checked, 3);
    for (const auto& [x, y] : {std::pair{120.0, 100.0}, std::pair{250.0, 260.0}}) {
        // Tests the rightmost and topmost points, 138,100 and 120,82 for the first circle. The
        // leaders touch the bottom of one circle and the left of the other, so they can't supply
        // the dark pixels here.
        EXPECT_LT(DarkestAround(image, x + 18, y), 100);
        EXPECT_LT(DarkestAround(image, x, y - 18), 100);
    }
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1}, std::pair{width - 1, height - 1}})
        EXPECT_GT(qGray(image.pixel(x, y)), 200) << x << " " << y;
    EXPECT_TRUE(program.Terminate(30));
}

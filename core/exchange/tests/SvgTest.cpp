// The SVG writer: its text byte for byte, the setters' attributes, and a whole drawing with markup characters and
// non-ASCII text that xmllint accepts, rsvg-convert renders and an XPath query reads back unchanged.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "atlimage.h"
#include "kyexchange/SvgExporter.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kywin32/Utf16.h"

namespace {

namespace fs = std::filesystem;
using namespace Ky;

// Writes one element on its own, outside an exporter, so the result has no XML declaration,
// indentation or line end and can be compared as a bare tag.
std::string Text(const SvgElement& e)
{
    ostringstream out;
    e.WriteAll(out);
    return out.str();
}

// xmllint ends its answer with a line feed.
std::string XPath(const fs::path& file, const std::string& query)
{
    std::string out = KyTest::RunProcess({"xmllint", "--xpath", query, file.string()}).output;
    // One line feed at most is removed, so a value ending in its own keeps it. The empty check
    // comes first because back() on an empty string is undefined. A failed query isn't reported
    // here; it shows up as a mismatch in the caller.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool HaveTool(const char* name)
{
    // command is built into the shell, hence the sh. The name is pasted into the command unquoted,
    // so it must be a plain word.
    return KyTest::RunProcess({"sh", "-c", std::string("command -v ") + name}).exitCode == 0;
}

TEST(Svg, TheSixLineExample)
{
    std::string text;
    {
        SvgExporter svg;
        auto root = std::make_shared<SvgFileHeaderElement>();
        root->SetSize(CSize(800, 600));
        {
            // Each guard pushes its element now and pops it at the end of the block, in reverse
            // order, so the group closes before the root. The block must end before
            // GetExportedString, or the closing tags would be missing from the text.
            SvgAutoPushPop top(svg, root);
            SvgAutoPushPop group(svg, std::make_shared<SvgGroupElement>());
            auto line = std::make_shared<SvgPolylineElement>();
            line->SetPoints({ON_2dPoint(0, 0), ON_2dPoint(10, 5)});
            // A leaf is opened and closed in one call, which gives the self-closing tag one tab
            // deeper than its group.
            svg.PushPopElement(line);
        }
        text = svg.GetExportedString();
    }
    // Fixes the layout: CR LF after each line, one tab per open element, three decimals for
    // coordinates and whole pixels for the size.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"800px\" height=\"600px\">\r\n"
              "\t<g>\r\n"
              "\t\t<polyline points=\"0.000 0.000 10.000 5.000\"/>\r\n"
              "\t</g>\r\n"
              "</svg>\r\n");
}

TEST(Svg, SettersWriteTheirAttributesInOrder)
{
    {
        SvgExporter svg;
        EXPECT_EQ(svg.GetExportedString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
    }
    SvgGroupElement g;
    // Red sits in the low byte: 86, 52 and 18 are hex 56, 34 and 12, so the packed value 0x123456
    // is written as #563412. The null stroke beside it becomes "none".
    const unsigned long fill = 86 | 52 << 8 | 18 << 16;
    g.SetColor(nullptr, &fill);
    const ON_2dVector t(1.5, -2);
    g.SetTransform(&t, nullptr);
    // Two null pointers write no attribute at all. The next call adds a second transform instead
    // of replacing the first: setters append, as the repeated line width below shows too.
    g.SetTransform(nullptr, nullptr);
    g.SetTransform(&t, &t);
    // A value outside the enumeration is still written, as "inherit".
    g.SetLineCap(static_cast<SvgAttributeElement::CapType>(7));
    g.SetLineJoin(SvgAttributeElement::JoinBevel);
    g.SetLineWidth(0.25);
    g.SetLineWidth(0.25);
    g.SetClipPath("c1");
    EXPECT_EQ(Text(g),
              "<g stroke=\"none\" fill=\"#563412\" transform=\"translate(1.500,-2.000)\" "
              "transform=\"translate(1.500,-2.000) scale(1.500,-2.000)\" stroke-linecap=\"inherit\" "
              "stroke-linejoin=\"bevel\" stroke-width=\"0.250\" stroke-width=\"0.250\" clip-path=\"url(#c1)\"/>");

    SvgFileHeaderElement root;
    // The rectangle holds left, top, right and bottom, while the viewBox wants a size: 110 - 10 =
    // 100 and 70 - 20 = 50.
    root.SetRect(CRect(10, 20, 110, 70));
    EXPECT_EQ(Text(root), "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"10 20 100 50\"/>");
    SvgRectElement rect;
    rect.SetRect(CRect(1, 2, 4, 8));
    EXPECT_EQ(Text(rect), "<rect x=\"1\" y=\"2\" width=\"3\" height=\"6\"/>");
    SvgCircleElement circle;
    circle.SetCenter(ON_2dPoint(1, 2.0005));
    circle.SetRadius(18);
    EXPECT_EQ(Text(circle), "<circle cx=\"1.000\" cy=\"2.001\" r=\"18.000\"/>");
    SvgLineElement line;
    line.SetStartEnd(ON_2dPoint(0, 1), ON_2dPoint(-2, 3));
    EXPECT_EQ(Text(line), "<line x1=\"0.000\" y1=\"1.000\" x2=\"-2.000\" y2=\"3.000\"/>");
    SvgPolygonElement polygon;
    // An empty point list leaves the points attribute out rather than writing it empty.
    polygon.SetPoints({});
    EXPECT_EQ(Text(polygon), "<polygon/>");

    SvgTextElement anchorless;
    // Unlike the line cap, an unknown anchor writes nothing. A text element also keeps its
    // separate closing tag when it has no content.
    anchorless.SetAnchor(static_cast<SvgTextElement::TextAnchor>(5));
    EXPECT_EQ(Text(anchorless), "<text></text>");

    SvgExporter svg;
    svg.PushElement(std::make_shared<SvgGroupElement>());
    auto text = std::make_shared<SvgTextElement>();
    text->SetPoint(ON_2dPoint(3, 4));
    text->SetAnchor(SvgTextElement::AnchorMiddle);
    text->SetText("A1");
    svg.PushPopElement(text);
    // Raw strings bypass the escaping and still get the current indentation and a line end.
    svg.WriteString("<!-- raw -->");
    const std::string before = svg.GetExportedString();
    EXPECT_NE(before.find("\t<text x=\"3.000\" y=\"4.000\" text-anchor=\"middle\">A1</text>\r\n\t<!-- raw -->\r\n"),
              std::string::npos);
    svg.PopElement();
    // The group was the one open element, so the pop above emptied the stack. A refused pop leaves
    // it empty, which lets the block below provoke the same error again and read its message.
    EXPECT_THROW(svg.PopElement(), std::runtime_error);
    try {
        svg.PopElement();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot pop svg element");
    }
}

TEST(Svg, MarkupInValuesAndTextsIsEscaped)
{
    SvgGroupElement g;
    // Tab and line feed become character references because a parser would turn the raw characters
    // into spaces inside an attribute. Byte 1 is dropped, since XML 1.0 can't hold it. The hex
    // escape ends before G, which is no hex digit.
    g.AddAttribute("font-family", "A&B <C> \"D\"\tE\nF\x01G");
    EXPECT_EQ(Text(g), "<g font-family=\"A&amp;B &lt;C&gt; &quot;D&quot;&#9;E&#10;FG\"/>");
    SvgTextElement t;
    // Between tags a double quote needs no escape and stays as it is.
    t.SetText("1 < 2 & \"3\" > 0\x1f");
    EXPECT_EQ(Text(t), "<text>1 &lt; 2 &amp; \"3\" &gt; 0</text>");
}

// A drawing laid out as the application's: one group per line kind, balloons and their numbers.
std::string Drawing(const std::string& family, const std::string& label)
{
    SvgExporter svg;
    auto root = std::make_shared<SvgFileHeaderElement>();
    root->SetSize(CSize(200, 100));
    // The root is pushed by hand, so it needs the matching PopElement before the string is taken.
    svg.PushElement(root);
    for (const char* id : {"hidden", "sunken_sharp", "raised_sharp", "silhouette", "move_line"}) {
        auto g = std::make_shared<SvgGroupElement>();
        g->SetID(id);
        g->AddAttribute("fill", "none");
        if (std::string(id) == "silhouette") {
            g->AddAttribute("stroke", "black");
            g->AddAttribute("stroke-width", "4");
        }
        // The guard lives for one pass of the loop, so the five groups become siblings instead of
        // nesting.
        SvgAutoPushPop open(svg, g);
        if (std::string(id) == "silhouette") {
            auto line = std::make_shared<SvgPolylineElement>();
            line->SetPoints({ON_2dPoint(10, 50), ON_2dPoint(190, 50)});
            svg.PushPopElement(line);
        }
    }
    {
        auto g = std::make_shared<SvgGroupElement>();
        g->SetID("balloon");
        g->AddAttribute("fill", "none");
        g->AddAttribute("stroke", "blue");
        SvgAutoPushPop open(svg, g);
        auto circle = std::make_shared<SvgCircleElement>();
        circle->SetCenter(ON_2dPoint(30, 20));
        circle->SetRadius(9);
        svg.PushPopElement(circle);
    }
    {
        auto g = std::make_shared<SvgGroupElement>();
        g->SetID("balloon_text");
        g->AddAttribute("stroke", "none");
        g->AddAttribute("fill", "black");
        g->AddAttribute("font-family", family.c_str());
        g->AddAttribute("font-size", "14");
        SvgAutoPushPop open(svg, g);
        auto text = std::make_shared<SvgTextElement>();
        text->SetPoint(ON_2dPoint(30, 25));
        text->SetAnchor(SvgTextElement::AnchorMiddle);
        text->SetText(label);
        svg.PushPopElement(text);
    }
    svg.PopElement();
    return svg.GetExportedString();
}

class SvgTools : public KyTest::TempDirTest {};

TEST_F(SvgTools, ADrawingWithMarkupCharactersStaysWellFormedAndReadsBack)
{
    if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    const std::string family = "Noto Sans CJK JP & <\"ゴシック\"> 'x'";
    const std::string label = "A&B < C > \"1\" 番号";
    const fs::path file = m_tmp / "drawing.svg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(file, std::ios::binary) << Drawing(family, label);

    const auto check = KyTest::RunProcess({"xmllint", "--noout", file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.errors;
    EXPECT_EQ(XPath(file, "string(//*[@id='balloon_text']/@font-family)"), family);
    // The root declares a default namespace, so a plain //text would match nothing in XPath;
    // local-name() ignores the namespace.
    EXPECT_EQ(XPath(file, "string(//*[local-name()='text'])"), label);
    EXPECT_EQ(XPath(file, "string(//*[local-name()='polyline']/@points)"), "10.000 50.000 190.000 50.000");

    // Skipping only here keeps the results of the XML checks above.
    if (!HaveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    const fs::path png = m_tmp / "drawing.png";
    const auto render = KyTest::RunProcess({"rsvg-convert", "-b", "white", "-o", png.string(), file.string()});
    ASSERT_EQ(render.exitCode, 0) << render.errors;
    ATL::CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(kywin32::FromFsPath(png).c_str())));
    ASSERT_EQ(image.GetWidth(), 200);
    ASSERT_EQ(image.GetHeight(), 100);
    // The threshold leaves room for antialiasing at the edge of the stroke.
    auto dark = [&](int x, int y) {
        const COLORREF c = image.GetPixel(x, y);
        return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
    };
    // The silhouette runs from x 10 to 190 at y 50 and is 4 wide, so it covers y 48 to 52. The two
    // points tested after the loop lie below it and left of its start.
    for (int x : {20, 100, 180}) EXPECT_TRUE(dark(x, 50)) << x;
    EXPECT_FALSE(dark(100, 80));
    EXPECT_FALSE(dark(5, 50));
}

TEST(Svg, NumbersKeepTheFullStopUnderADecimalCommaLocale)
{
    const char* found = nullptr;
    // A null name only asks for the current locale. The answer is copied because later setlocale
    // calls may overwrite its storage.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    char probe[16];
    // Proves that the chosen locale really prints a comma; without that the test would pass for
    // nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    SvgCircleElement c;
    c.SetCenter(ON_2dPoint(1.25, -0.5));
    const std::string text = Text(c);
    // The locale belongs to the whole process, so it is restored before the checks and before
    // later tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(probe, "0,5") << found;
    EXPECT_EQ(text, "<circle cx=\"1.250\" cy=\"-0.500\"/>");
}

}  // namespace

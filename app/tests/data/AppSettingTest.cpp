// "AppSetting.xml" across class versions and Boost header versions, its bytes, the file kept aside, and
// "AttrTitle.csv" in the user's code page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "FileBytes.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kywin32/Utf16.h"
#include "merovant/AppSetting.h"
#include "windows.h"

namespace {

using DataTest::ReadBytes;
using DataTest::WriteBytes;

std::filesystem::path SettingsFolder()
{
    return kywin32::ToFsPath(GetSettingsFolder());
}

// An archive as the Windows program's Boost writes it, CR LF ended, around the record's own elements.
std::string Archive(int headerVersion, int classVersion, const std::string& body)
{
    // The text is put together with bare LF and turned into CR LF only in the loop below. The body
    // passed in must therefore use LF alone: a body already ended with CR LF would come out as CR
    // CR LF.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"" +
        std::to_string(headerVersion) + "\">\n<app_setting class_id=\"0\" tracking_level=\"0\" version=\"" +
        std::to_string(classVersion) + "\">\n" + body + "</app_setting>\n</boost_serialization>\n\n";
    std::string crlf;
    // The CR goes in ahead of its LF, so "a\nb" becomes "a\r\nb".
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// The fragments from here on are added up by class version: version 0 holds kHead, 1 adds kStep, 2
// adds kTitles and 3 adds Svg(). Their order is the order in the archive. The three escaped bytes
// are U+65E5 in UTF-8, which the test expects back as one character of the path.
const char kHead[] =
    "\t<m_program_mode>developer</m_program_mode>\n\t<m_template_path>/t/\xe6\x97\xa5.xlsm</m_template_path>\n";
// This is 30.0, unlike the default 15.0, so a test can tell a step that was read from one that was
// left alone.
const char kStep[] = "\t<m_dViewRotateStep>3.00000000000000000e+01</m_dViewRotateStep>\n";
const char kTitles[] =
    "\t<m_attr_titles class_id=\"1\" tracking_level=\"0\" version=\"0\">\n\t\t<count>2</count>\n"
    "\t\t<item_version>0</item_version>\n\t\t<item>\xe6\x9d\x90\xe8\xb3\xaa</item>\n\t\t<item>Note</item>\n"
    "\t</m_attr_titles>\n";

// Writes one line style in the order the archive holds the fields. There is no wsDisplay element
// because that field is never stored. The indentation is that of an item inside elems, so the
// result only fits into Svg().
std::string LineItem(int valid, const char* stroke)
{
    return std::string("\t\t\t<item>\n\t\t\t\t<bValid>") + std::to_string(valid) + "</bValid>\n\t\t\t\t<wsStroke>" +
           stroke +
           "</wsStroke>\n\t\t\t\t<wsStrokeWidth>2</wsStrokeWidth>\n\t\t\t\t<wsStrokeDashArray></wsStrokeDashArray>\n"
           "\t\t\t\t<wsStrokeDashOffset></wsStrokeDashOffset>\n\t\t\t\t<wsStrokeLineCap></wsStrokeLineCap>\n"
           "\t\t\t\t<wsStrokeLineJoin></wsStrokeLineJoin>\n\t\t\t\t<wsStrokeMiterLimit></wsStrokeMiterLimit>\n\t\t\t</"
           "item>\n";
}

// The count is a parameter so that a file can hold fewer or more than the six styles of the
// setting. The angle 90, the radius 25 and the balloon text values all differ from the defaults in
// ExpectDefaults().
std::string Svg(int lineCount)
{
    std::string text =
        "\t<m_svg_sharp_edge_angle>9.00000000000000000e+01</m_svg_sharp_edge_angle>\n"
        "\t<m_svg_balloon_radius>2.50000000000000000e+01</m_svg_balloon_radius>\n"
        "\t<m_svg_lines_attr6 class_id=\"2\" tracking_level=\"0\" version=\"0\">\n\t\t<elems>\n\t\t\t<count>" +
        std::to_string(lineCount) + "</count>\n";
    for (int i = 0; i < lineCount; ++i) {
        if (i == 0) {
            // Only the first item carries the class attributes, as Boost writes them where a class
            // first appears in an archive; later items are plain. The 6 in the replace is the
            // length of "<item>". Colour red and bValid 0 both differ from the default of the
            // first style, which is black and valid.
            std::string first = LineItem(0, "red");
            first.replace(first.find("<item>"), 6, "<item class_id=\"3\" tracking_level=\"0\" version=\"0\">");
            text += first;
        } else {
            text += LineItem(0, "red");
        }
    }
    text +=
        "\t\t</elems>\n\t</m_svg_lines_attr6>\n\t<m_svg_balloon_text_attrs class_id=\"4\" tracking_level=\"0\" "
        "version=\"0\">\n"
        "\t\t<wsStroke>blue</wsStroke>\n\t\t<wsFill>white</wsFill>\n\t\t<wsFontFamily>MS Gothic</wsFontFamily>\n"
        "\t</m_svg_balloon_text_attrs>\n";
    return text;
}

// The tests here work on the one real settings folder of the process, not on a folder of their
// own. Cleaning on both sides keeps a file left by an earlier run, or by the previous test, from
// being loaded or from changing the number given to a file kept aside.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        // The name is compared by prefix, so "AppSetting.xml.unread" and "AppSetting.xml.unread.2"
        // go as well. The folder has to exist at this point, because directory_iterator throws on
        // a missing one.
        for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder()))
            if (entry.path().filename().string().rfind("AppSetting.xml", 0) == 0) std::filesystem::remove(entry.path());
    }
    static std::filesystem::path File() { return SettingsFolder() / "AppSetting.xml"; }
};

// Pass fresh as false for a setting that was in use before Reset(): the titles and the stroke
// widths survive a reset, so they are not compared then. Of the six line styles only the one at
// index 1 starts out not valid.
void ExpectDefaults(const AppSetting& s, bool fresh = true)
{
    EXPECT_EQ(s.m_program_mode, L"default");
    EXPECT_EQ(s.m_template_path, L"");
    EXPECT_EQ(s.m_dViewRotateStep, 15.0);
    if (fresh) {
        EXPECT_TRUE(s.m_attr_titles.empty());
    }
    EXPECT_EQ(s.m_svg_sharp_edge_angle, 120.0);
    EXPECT_EQ(s.m_svg_balloon_radius, 18.0);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.m_svg_lines_attr6[i].bValid, i != 1) << i;
        EXPECT_EQ(s.m_svg_lines_attr6[i].wsStroke, L"black") << i;
        if (fresh) {
            EXPECT_EQ(s.m_svg_lines_attr6[i].wsStrokeWidth, L"") << i;
        }
    }
    EXPECT_EQ(s.m_svg_balloon_text_attrs.wsStroke, L"none");
    EXPECT_EQ(s.m_svg_balloon_text_attrs.wsFill, L"black");
    EXPECT_EQ(s.m_svg_balloon_text_attrs.wsFontFamily, L"arial");
}

TEST_F(Settings, FirstStartHasTheDefaultsAndWritesVersionThree)
{
    // getenv() gives null for a variable that is not set, and a std::string must not be made from
    // null, hence the test before the conversion.
    const std::string xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    EXPECT_EQ(GetSettingsFolder(), kywin32::FromUtf8(xdg) + L"/Orvane/Tarvik/");
    AppSetting setting;
    // Load() also returns false when there is no file at all. That is the normal first start: the
    // defaults stay and no ".unread" file appears.
    EXPECT_FALSE(setting.Load());
    ExpectDefaults(setting);
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".unread")) << "no file, nothing kept";
    // A LineAttrs or TextAttrs made alone differs from those inside a new AppSetting: bValid is
    // false here but true for five of the six styles, and the font family is empty here but arial
    // there. The setting puts its own defaults on top.
    LineAttrs line;
    EXPECT_FALSE(line.bValid);
    EXPECT_EQ(line.wsStroke, L"black");
    TextAttrs text;
    EXPECT_EQ(text.wsStroke, L"none");
    EXPECT_EQ(text.wsFontFamily, L"");

    setting.m_attr_titles = {L"\u6750\u8cea", L"a<&>b"};
    // 0.1 has no exact binary form. The file holds it with 17 decimals as 1.00000000000000006e-01,
    // enough digits for the load below to give back the very same double, so that EXPECT_EQ is
    // right here and no tolerance is needed.
    setting.m_dViewRotateStep = 0.1;
    // Set only to show that it gets lost: the name is not in the bytes, and the loaded copy has an
    // empty wsDisplay.
    setting.m_svg_lines_attr6[3].wsDisplay = L"none";
    ASSERT_TRUE(setting.Save());
    const std::string bytes = ReadBytes(File());
    EXPECT_NE(bytes.find("<app_setting class_id=\"0\" tracking_level=\"0\" version=\"3\">\r\n"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("signature=\"serialization::archive\" version=\"18\">\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<m_dViewRotateStep>1.00000000000000006e-01</m_dViewRotateStep>"), std::string::npos);
    EXPECT_NE(bytes.find("<item>\xe6\x9d\x90\xe8\xb3\xaa</item>"), std::string::npos) << "UTF-8";
    EXPECT_NE(bytes.find("<item>a&lt;&amp;&gt;b</item>"), std::string::npos);
    EXPECT_NE(bytes.find("<count>6</count>"), std::string::npos);
    EXPECT_EQ(bytes.find("wsDisplay"), std::string::npos);
    // One LF without a CR before it would already break the byte form, so each one is looked at
    // and not just the header lines.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ASSERT_EQ(bytes[i - 1], '\r') << i;
        }

    AppSetting back;
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.m_attr_titles, setting.m_attr_titles);
    EXPECT_EQ(back.m_dViewRotateStep, 0.1);
    EXPECT_EQ(back.m_svg_lines_attr6[3].wsDisplay, L"") << "never stored";
    // Saving what was just loaded must not change a byte, which also shows that number formatting
    // and escaping are stable over a round.
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(ReadBytes(File()), bytes);
}

TEST_F(Settings, OlderClassVersionsReadWhatTheyHold)
{
    // The fields after ok are what the setting must hold after Load(), also when it fails.
    // redLines is how many styles, from index 0, come from the file; the rest must have their
    // defaults.
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        std::wstring mode;
        double step;
        std::vector<std::wstring> titles;
        double angle;
        int redLines;  // line styles read from the file
    };
    const std::vector<std::wstring> two = {L"\u6750\u8cea", L"Note"};
    // A failing load keeps what it read before the failure. Seven styles are refused before one is
    // taken, yet the angle ahead of them is already 90. Class version 4 is refused before the
    // first field, so all stays default. The cut at 420 bytes falls inside the opening tag of
    // m_attr_titles: mode and step are read, the titles are not. The Boost header version, 18, 20
    // or 21, makes no difference.
    const Case cases[] = {
        {"version 0", Archive(18, 0, kHead), true, L"developer", 15.0, {}, 120.0, 0},
        {"version 1", Archive(18, 1, std::string(kHead) + kStep), true, L"developer", 30.0, {}, 120.0, 0},
        {"version 2", Archive(18, 2, std::string(kHead) + kStep + kTitles), true, L"developer", 30.0, two, 120.0, 0},
        {"version 3", Archive(18, 3, std::string(kHead) + kStep + kTitles + Svg(6)), true, L"developer", 30.0, two,
         90.0, 6},
        {"four line styles", Archive(18, 3, std::string(kHead) + kStep + kTitles + Svg(4)), true, L"developer", 30.0,
         two, 90.0, 4},
        {"header version 20", Archive(20, 3, std::string(kHead) + kStep + kTitles + Svg(6)), true, L"developer", 30.0,
         two, 90.0, 6},
        {"header version 21", Archive(21, 2, std::string(kHead) + kStep + kTitles), true, L"developer", 30.0, two,
         120.0, 0},
        {"seven line styles", Archive(18, 3, std::string(kHead) + kStep + kTitles + Svg(7)), false, L"developer", 30.0,
         two, 90.0, 0},
        {"class version 4",
         Archive(18, 4, std::string(kHead) + kStep + kTitles + Svg(6)),
         false,
         L"default",
         15.0,
         {},
         120.0,
         0},
        {"cut in the titles",
         Archive(18, 2, std::string(kHead) + kStep + kTitles).substr(0, 420),
         false,
         L"developer",
         30.0,
         {},
         120.0,
         0},
    };
    for (const Case& c : cases) {
        // Without this the ".unread" file of one failing case would still be there for the next,
        // whose file would then be numbered.
        Clean();
        WriteBytes(File(), c.file);
        AppSetting s;
        EXPECT_EQ(s.Load(), c.ok) << c.what;
        EXPECT_EQ(s.m_program_mode, c.mode) << c.what;
        EXPECT_EQ(s.m_dViewRotateStep, c.step) << c.what;
        EXPECT_EQ(s.m_attr_titles, c.titles) << c.what;
        EXPECT_EQ(s.m_svg_sharp_edge_angle, c.angle) << c.what;
        if (c.mode == L"developer") {
            EXPECT_EQ(s.m_template_path, L"/t/\u65e5.xlsm") << c.what;
        }
        for (int i = 0; i < 6; ++i) {
            // With four styles in the file, 0 to 3 are red and not valid, while 4 and 5 stay black
            // and valid. Index 1 is not valid either way, so only its colour tells where it came
            // from.
            const bool fromFile = i < c.redLines;
            EXPECT_EQ(s.m_svg_lines_attr6[i].wsStroke, fromFile ? L"red" : L"black") << c.what << " " << i;
            EXPECT_EQ(s.m_svg_lines_attr6[i].bValid, fromFile ? false : i != 1) << c.what << " " << i;
        }
        // The balloon text follows the line styles in the archive, so it is only read when they
        // were.
        if (c.redLines) {
            EXPECT_EQ(s.m_svg_balloon_text_attrs.wsFontFamily, L"MS Gothic") << c.what;
        }
        // A file that failed is moved aside before anything can overwrite it.
        EXPECT_EQ(std::filesystem::exists(File()), c.ok) << c.what;
        EXPECT_EQ(std::filesystem::exists(File().string() + ".unread"), !c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(ReadBytes(File().string() + ".unread"), c.file) << c.what;
        }
    }
}

TEST_F(Settings, AFileThatFailedIsKeptAsideNumberedAndTheSaveGoesOn)
{
    // A class version above the one Save() writes stands for a file that cannot be read but must
    // not be lost.
    const std::string newer = Archive(18, 4, kHead);
    WriteBytes(File(), newer);
    // The plain name is taken beforehand, so the file has to go to ".unread.2" and the earlier one
    // must keep its bytes.
    WriteBytes(File().string() + ".unread", "older damage");
    AppSetting s;
    EXPECT_FALSE(s.Load());
    ExpectDefaults(s);
    EXPECT_EQ(ReadBytes(File().string() + ".unread"), "older damage");
    EXPECT_EQ(ReadBytes(File().string() + ".unread.2"), newer);
    // The failed file has left its place, so the save makes a new one that loads, and the copy
    // kept aside is not touched by it.
    ASSERT_TRUE(s.Save());
    AppSetting again;
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(ReadBytes(File().string() + ".unread.2"), newer);
}

TEST_F(Settings, CopiesCarryEveryFieldAndResetKeepsTheTitles)
{
    AppSetting s;
    s.m_attr_titles = {L"a"};
    s.m_svg_lines_attr6[2].wsStrokeWidth = L"3";
    // wsDisplay is not in the archive, so only a real copy of the object can carry it over.
    s.m_svg_lines_attr6[2].wsDisplay = L"none";
    s.m_svg_balloon_text_attrs.wsDisplay = L"inline";
    s.m_program_mode = L"developer";
    const AppSetting copy = s;
    EXPECT_EQ(copy.m_svg_lines_attr6[2].wsDisplay, L"none");
    EXPECT_EQ(copy.m_svg_balloon_text_attrs.wsDisplay, L"inline");
    s.Reset();
    EXPECT_EQ(s.m_attr_titles, std::vector<std::wstring>{L"a"});
    EXPECT_EQ(s.m_svg_lines_attr6[2].wsStrokeWidth, L"3");
    ExpectDefaults(s, false);
}

TEST(AttrTitleFile, LinesInTheUserCodePage)
{
    KyTest::TempDir tmp;
    AppSetting s;
    const std::wstring path = kywin32::FromFsPath(tmp / "AttrTitle.csv");
    ASSERT_TRUE(WriteAttrTitleFile(s, path));
    // No titles is a success that leaves an empty file, not a failure and not a file with a line
    // end in it.
    EXPECT_EQ(ReadBytes(tmp / "AttrTitle.csv"), "");
    s.m_attr_titles = {L"\u6750\u8cea", L"Note", L"\uff5e"};
    ASSERT_TRUE(WriteAttrTitleFile(s, path));
    EXPECT_EQ(ReadBytes(tmp / "AttrTitle.csv"), "\xe6\x9d\x90\xe8\xb3\xaa\r\nNote\r\n\xef\xbd\x9e\r\n");
    // The writer does not create folders: a missing one makes it return false.
    EXPECT_FALSE(WriteAttrTitleFile(s, kywin32::FromFsPath(tmp / "missing" / "AttrTitle.csv")));
}

// Under a Shift-JIS locale made here, "AttrTitle.csv" is CP932, byte for byte what a Japanese Windows writes.
TEST(AttrTitleFile, Cp932UnderAShiftJisLocale)
{
    // This test runs twice. The outer run builds the locale and starts this same program with the
    // variable set; the inner run comes in here, writes the file under that locale and returns.
    // The locale has to be in the environment when the process starts, hence the second process.
    if (const char* out = std::getenv("KY_ATTR_TITLE_OUT")) {
        AppSetting s;
        s.m_attr_titles = {L"\u6750\u8cea", L"\uff5e", L"\u2460"};
        ASSERT_TRUE(WriteAttrTitleFile(s, kywin32::FromUtf8(out)));
        return;
    }
    KyTest::TempDir tmp;
    const auto locales = tmp / "locales";
    std::filesystem::create_directories(locales);
    const auto made = KyTest::RunProcess(
        {"localedef", "--no-warnings=ascii", "-i", "ja_JP", "-f", "SHIFT_JIS", (locales / "ja_JP.SJIS").string()});
    // The result is judged by the file made and not by the exit code, since localedef can end with
    // a code other than 0 after mere warnings.
    if (!std::filesystem::exists(locales / "ja_JP.SJIS" / "LC_CTYPE"))
        GTEST_SKIP() << "localedef cannot make ja_JP.SJIS here: " << made.errors;
    const auto out = tmp / "AttrTitle.csv";
    // The link is resolved here because, inside the "env" process, /proc/self/exe would name env
    // itself.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    // The filter repeats the name of this test and has to follow when it is renamed. With a name
    // that matches nothing the inner run would write no file.
    const auto run = KyTest::RunProcess({"env", "LOCPATH=" + locales.string(), "LC_ALL=ja_JP.SJIS",
                                         "KY_ATTR_TITLE_OUT=" + out.string(), self.string(),
                                         "--gtest_filter=AttrTitleFile.Cp932UnderAShiftJisLocale"});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    // The last pair, 87 40, is the circled one (U+2460). It belongs to CP932 but not to plain
    // Shift-JIS, so it shows which of the two tables is used.
    EXPECT_EQ(ReadBytes(out), "\x8d\xde\x8e\xbf\r\n\x81\x60\r\n\x87\x40\r\n");
}

}  // namespace

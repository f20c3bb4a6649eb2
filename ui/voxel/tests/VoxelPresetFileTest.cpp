/*
 * Saves presets to a temporary folder, loads them back and compares the fields, then does the same
 * with archives of older class versions. Those archives, and the broken ones, are assembled as
 * text: elements go into a record, the record into a preset file or a bare archive, and the
 * fixture writes the result to disk for LoadPreset. A message box hook collects the shown texts in
 * a global list, so tests can check that a good load stays silent and that a refused one names its
 * error. The last test makes a save fail halfway.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kytest/TempDir.h"
#include "kyui/VoxelDialog.h"
#include "kywin32/MessageBox.h"

namespace {

using KyUI::VoxelDialog;
using Preset = VoxelDialog::PresetData;
using Segment = VoxelDialog::SegmentData;

// Global because the hook is a plain function pointer and has no fixture to store into.
std::vector<std::wstring> g_messages;
// Answers IDOK at once, so an error message never leaves the test waiting for a click.
int RecordMessage(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_messages.emplace_back(text);
    return IDOK;
}

class VoxelPresetFile : public ::testing::Test {
protected:
    // Starts with an empty list, as the global one would otherwise still hold messages of an
    // earlier test, and keeps the former hook for TearDown to put back.
    void SetUp() override
    {
        g_messages.clear();
        previous = kywin32::SetMessageBoxHook(&RecordMessage);
    }
    void TearDown() override { kywin32::SetMessageBoxHook(previous); }

    // Binary mode keeps the line ends as given. The unnamed stream is closed at the end of its
    // statement, so the file is complete when the path is returned; a second call with the same
    // name replaces the content.
    std::filesystem::path Write(const std::string& name, const std::string& text)
    {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns the bytes unchanged, line ends included. A file that cannot be opened gives an empty
    // string, not an error.
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    KyTest::TempDir dir;
    kywin32::MessageBoxHook previous = nullptr;
};

// Sets values that mostly differ from one another, so that a dropped or swapped field shows after
// loading. They must stay within what the reader accepts, for example brightness 3, border width 4
// and a range ending at 50000. The names outside ASCII test the encoding.
Preset FullPreset()
{
    Preset p;
    p.sName = L"骨 bone";
    p.bCheckV = 0;
    p.bCheckG = 1;
    p.bCheckM = 1;
    p.bReverse = 1;
    p.nV = 1234;
    p.nS = 100;
    p.nE = 60000;
    p.nAlphaS = 7;
    p.nAlphaE = 250;
    p.nAlphaB = 128;
    p.colorV = 0x00123456;
    p.colorS = 0x00010203;
    p.colorE = 0x00A0B0C0;
    p.colorP = {0x00111111, 0x00222222};
    p.colorB = 0x00333333;
    p.nWidthB = 4;
    p.range = {10, 50000};
    p.brightness = 3;
    p.pColorMap = std::make_shared<KyUI::ColorMap>();
    p.pColorMap->Set({0.5, 10, 20}, {ON_Color(1, 2, 3, 40), ON_Color(4, 5, 6, 200), ON_Color(7, 8, 9, 255)});
    Segment a;
    a.id = 3;
    a.name = L"肝臓";
    a.display_type = 0;
    a.opacity_type = 1;
    a.opacity = 45;
    a.color = 0x00654321;
    a.lock = false;
    // Takes the largest id an unsigned short can hold and leaves name, colour, opacity and lock at
    // their defaults, so those are written and read too.
    Segment b;
    b.id = 65535;
    b.display_type = 2;
    b.opacity_type = 0;
    p.segments = {a, b};
    return p;
}

void ExpectSamePreset(const Preset& a, const Preset& b)
{
    EXPECT_EQ(a.sName, b.sName);
    EXPECT_EQ(std::tie(a.bCheckV, a.bCheckG, a.bCheckM, a.bReverse, a.nV, a.nS, a.nE, a.nAlphaS, a.nAlphaE, a.nAlphaB),
              std::tie(b.bCheckV, b.bCheckG, b.bCheckM, b.bReverse, b.nV, b.nS, b.nE, b.nAlphaS, b.nAlphaE, b.nAlphaB));
    EXPECT_EQ(std::tie(a.colorV, a.colorS, a.colorE, a.colorP, a.colorB, a.nWidthB, a.range, a.brightness),
              std::tie(b.colorV, b.colorS, b.colorE, b.colorP, b.colorB, b.nWidthB, b.range, b.brightness));
    EXPECT_TRUE(a.segments == b.segments);
    // Both presets must have a map or both lack one. The assertion leaves this helper before the
    // block below could follow a null pointer in b.
    ASSERT_EQ(bool(a.pColorMap), bool(b.pColorMap));
    if (a.pColorMap) {
        std::vector<double> va, vb;
        std::vector<ON_Color> ca, cb;
        // Loading creates a new map object, so the positions and colours are compared, not the
        // pointers.
        a.pColorMap->Get(va, ca);
        b.pColorMap->Get(vb, cb);
        EXPECT_EQ(va, vb);
        EXPECT_EQ(ca, cb);
    }
}

TEST_F(VoxelPresetFile, WriterThenReaderKeepsEveryField)
{
    VoxelDialog::PresetMap presets;
    presets[L"骨 bone"] = FullPreset();
    // An empty name is a valid key, and this default preset covers saving without a colour map.
    presets[L""] = Preset();
    const auto path = dir / "presets.vop";
    // The temporary from wstring() lives until the call has returned, which is what keeps the
    // pointer from c_str() valid.
    ASSERT_TRUE(KyUI::SaveVoxelPresetFile(path.wstring().c_str(), L"骨 bone", presets));
    const std::string text = Read(path);
    EXPECT_NE(text.find("<boost_serialization signature=\"serialization::archive\" version=\"18\">\r\n"),
              std::string::npos);
    // Version 4 of the preset and 2 of the segment are what the writer produces; the next higher
    // ones, 5 and 3, are refused further below.
    EXPECT_NE(text.find("<second class_id=\"2\" tracking_level=\"0\" version=\"4\">"), std::string::npos) << text;
    EXPECT_NE(text.find("version=\"2\">"), std::string::npos);
    EXPECT_NE(text.find("<range>\r\n\t\t\t\t<count>2</count>"), std::string::npos) << text;
    EXPECT_NE(text.find("肝臓"), std::string::npos);  // UTF-8

    // Starts with another name, so the check after loading proves that it was replaced.
    std::wstring current = L"old";
    VoxelDialog::PresetMap loaded;
    ASSERT_TRUE(VoxelDialog::LoadPreset(path.wstring().c_str(), current, loaded));
    EXPECT_EQ(current, L"骨 bone");
    ASSERT_EQ(loaded.size(), 2u);
    ExpectSamePreset(loaded.at(L"骨 bone"), presets.at(L"骨 bone"));
    ExpectSamePreset(loaded.at(L""), presets.at(L""));
    EXPECT_TRUE(g_messages.empty());
}

// An archive around `body`, header version `header`.
std::string Archive(const std::string& body, int header = 18)
{
    // Uses the same signature line and line ends as the writer test looks for; only the header
    // number can be varied, which lets one record be read under 18 and 20.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<!DOCTYPE boost_serialization>\r\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"" +
           std::to_string(header) + "\">\r\n" + body + "</boost_serialization>\r\n";
}

// A current-format file holding one preset "p" whose record is `record` (class version `version`).
std::string PresetFile(int version, const std::string& record, int header = 18)
{
    // The map key and the current name are both "p", whatever sName the record holds, so the tests
    // can tell the key from the stored name.
    return Archive(
        "<current>p</current>\r\n<m_presets class_id=\"0\" tracking_level=\"0\" version=\"0\">"
        "<count>1</count><item_version>0</item_version>"
        "<item class_id=\"1\" tracking_level=\"0\" version=\"0\"><first>p</first>"
        "<second class_id=\"2\" tracking_level=\"0\" version=\"" +
            std::to_string(version) + "\">" + record + "</second></item></m_presets>\r\n",
        header);
}

// Writes a two-item array, the form in which old records hold several values that are single
// numbers today.
std::string Pair(const char* name, const std::string& a, const std::string& b)
{
    return std::string("<") + name + "><count>2</count><item>" + a + "</item><item>" + b + "</item></" + name + ">";
}
// The same with one item; OldHead uses it for nE, so a shorter old array is read as well.
std::string One(const char* name, const std::string& a)
{
    return std::string("<") + name + "><count>1</count><item>" + a + "</item></" + name + ">";
}
// Puts the value in without escaping, so callers must pass text that is already valid XML.
std::string El(const char* name, const std::string& v)
{
    return std::string("<") + name + ">" + v + "</" + name + ">";
}

// Segments of class version `version`: `items` already written.
std::string Segments(int version, const std::string& items, int count)
{
    // The count is written as given and not derived from the items, so the caller has to keep the
    // two in step.
    return "<segments class_id=\"3\" tracking_level=\"0\" version=\"0\"><count>" + std::to_string(count) +
           "</count><item_version>" + std::to_string(version) + "</item_version>" + items + "</segments>";
}
// Class id and version stand on the first item only, as Boost writes class information once per
// class in an archive. Version 1 adds a lock element with 0; the name is made from the id, so id 5
// is called "s5".
std::string SegmentV0(const std::string& id, int type, bool first, int version)
{
    std::string head =
        first ? "<item class_id=\"4\" tracking_level=\"0\" version=\"" + std::to_string(version) + "\">" : "<item>";
    return head + El("id", id) + El("type", std::to_string(type)) + El("color", "255") + El("name", "s" + id) +
           (version >= 1 ? El("lock", "0") : "") + "</item>";
}
std::string SegmentV2(int display, int opacityType, int opacity)
{
    // Carries the class attributes unconditionally, so it can only serve as the first item of a
    // list; the callers pass a count of 1.
    return "<item class_id=\"4\" tracking_level=\"0\" version=\"2\">" + El("id", "9") +
           El("display_type", std::to_string(display)) + El("opacity_type", std::to_string(opacityType)) +
           El("opacity", std::to_string(opacity)) + El("color", "255") + El("name", "n") + El("lock", "1") + "</item>";
}

// The elements of an old record up to "segments", of version 0 or later.
std::string OldHead(int version, const std::string& segments, const char* reverse2 = "1")
{
    // The order of the elements is part of the format. Version 0 has a second bReverse after nV,
    // holding reverse2 while the first one holds 0, so the value that wins can be recognised.
    return El("sName", "old") + El("bCheckV", "0") + Pair("bCheck", "1", "0") + El("bReverse", "0") + El("nV", "500") +
           (version == 0 ? El("bReverse", reverse2) : "") + Pair("nS", "10", "11") + One("nE", "2000") +
           Pair("nAlphaS", "5", "6") + Pair("nAlphaE", "200", "201") + El("colorV", "65280") +
           Pair("colorS", "1", "2") + Pair("colorE", "3", "4") + Pair("range", "100", "3000") + El("brightness", "2") +
           segments;
}

TEST_F(VoxelPresetFile, OldRecordVersionsLoadWithTheirConversions)
{
    // One segment for each of the old types 0 to 3, so the whole conversion to display and opacity
    // type is covered.
    const std::string segs0 = Segments(0,
                                       SegmentV0("1", 0, true, 0) + SegmentV0("2", 1, false, 0) +
                                           SegmentV0("3", 2, false, 0) + SegmentV0("4", 3, false, 0),
                                       4);
    const std::string segs1 = Segments(1, SegmentV0("5", 2, true, 1), 1);
    struct Case {
        int version;
        std::string record;
        int width;
        unsigned long picked;
        int segmentVersion;
    };
    // Widths stored as fractions are rounded to the nearest whole: 2.5 becomes 3 and 1.49 becomes
    // 1. Version 0 has no border elements and gets width 0. Versions 0 and 1 have no colorP, so
    // the picked colour stays 0x000000FF; later ones give 6, the second item of the pair.
    const std::vector<Case> cases = {
        {0, OldHead(0, segs0), 0, 0x000000FF, 0},
        {1, OldHead(1, segs1) + El("dWidthB", "2.5") + El("colorB", "77") + El("nAlphaB", "9"), 3, 0x000000FF, 1},
        {2,
         OldHead(2, segs1) + El("dWidthB", "1.49") + El("colorB", "77") + El("nAlphaB", "9") + Pair("colorP", "5", "6"),
         1, 6, 1},
        {3, OldHead(3, segs1) + El("nWidthB", "7") + El("colorB", "77") + El("nAlphaB", "9") + Pair("colorP", "5", "6"),
         7, 6, 1},
    };
    for (const Case& c : cases) {
        // The archive header number must not influence the conversion, so each record is loaded
        // under both.
        for (int header : {18, 20}) {
            const auto path = Write("old.vop", PresetFile(c.version, c.record, header));
            std::wstring current;
            // A new map for each load, so no result can come from the file read before.
            VoxelDialog::PresetMap presets;
            ASSERT_TRUE(VoxelDialog::LoadPreset(path.wstring().c_str(), current, presets))
                << c.version << " " << header
                << (g_messages.empty() ? "" : std::string(g_messages.back().begin(), g_messages.back().end()));
            ASSERT_EQ(presets.count(L"p"), 1u);
            const Preset& p = presets.at(L"p");
            // The name from the record survives although the map key is "p".
            EXPECT_EQ(p.sName, L"old");
            // Where the old record had a pair, the first item counts: nS is 10 out of 10 and 11.
            // The bCheck pair 1, 0 supplies bCheckG and bCheckM.
            EXPECT_EQ(std::tie(p.bCheckV, p.bCheckG, p.bCheckM, p.nV, p.nS, p.nE, p.nAlphaS, p.nAlphaE),
                      std::make_tuple(0, 1, 0, 500, 10, 2000, 5, 200));
            EXPECT_EQ(p.bReverse, c.version == 0 ? 1 : 0);  // version 0: the second "bReverse" wins
            EXPECT_EQ(std::tie(p.colorV, p.colorS, p.colorE), std::make_tuple(65280ul, 1ul, 3ul));
            EXPECT_EQ(p.range, (std::array<int, 2>{100, 3000}));
            EXPECT_EQ(p.brightness, 2);
            EXPECT_EQ(p.nWidthB, c.width);
            // Version 0 lacks the border colour and alpha, so these fall back to 0x00FF0000 and
            // 255.
            EXPECT_EQ(p.colorB, c.version == 0 ? 0x00FF0000ul : 77ul);
            EXPECT_EQ(p.nAlphaB, c.version == 0 ? 255 : 9);
            EXPECT_EQ(p.colorP[1], c.picked);
            EXPECT_FALSE(p.pColorMap);
            if (c.segmentVersion == 0) {
                ASSERT_EQ(p.segments.size(), 4u);
                // Indexed by old type: 1 and 2 both become display type 1 and are told apart by
                // the opacity type, while 3 becomes display type 2.
                const int display[] = {0, 1, 1, 2}, opacityType[] = {0, 0, 1, 0};
                for (size_t i = 0; i < 4; ++i) {
                    EXPECT_EQ(p.segments[i].display_type, display[i]);
                    EXPECT_EQ(p.segments[i].opacity_type, opacityType[i]);
                    // The old record has neither opacity nor lock, and loads as 100 and locked.
                    EXPECT_EQ(p.segments[i].opacity, 100);
                    EXPECT_TRUE(p.segments[i].lock);
                }
            } else {
                ASSERT_EQ(p.segments.size(), 1u);
                EXPECT_EQ(p.segments[0].id, 5);
                EXPECT_EQ(p.segments[0].name, L"s5");
                EXPECT_EQ(p.segments[0].display_type, 1);
                EXPECT_EQ(p.segments[0].opacity_type, 1);
                EXPECT_FALSE(p.segments[0].lock);
            }
        }
    }
    EXPECT_TRUE(g_messages.empty());
}

// A file with a bare data element holds neither a current name nor a map. The preset is filed
// under its own sName, which also becomes the current name.
TEST_F(VoxelPresetFile, SinglePresetFile)
{
    const std::string record = OldHead(3, Segments(1, "", 0)) + El("nWidthB", "2") + El("colorB", "77") +
                               El("nAlphaB", "9") + Pair("colorP", "5", "6");
    const auto path = Write(
        "single.vop", Archive("<data class_id=\"0\" tracking_level=\"0\" version=\"3\">" + record + "</data>\r\n", 20));
    std::wstring current = L"x";
    VoxelDialog::PresetMap presets;
    // This entry has the same name as the loaded preset and must be replaced, while "keep" must
    // survive; the size therefore stays 2.
    presets[L"old"] = Preset();
    presets[L"keep"] = Preset();
    ASSERT_TRUE(VoxelDialog::LoadPreset(path.wstring().c_str(), current, presets));
    EXPECT_EQ(current, L"old");
    EXPECT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets.at(L"old").nV, 500);
}

TEST_F(VoxelPresetFile, EmptyOldArraysKeepTheDefaults)
{
    std::string record = OldHead(3, Segments(1, "", 0)) + El("nWidthB", "2") + El("colorB", "77") + El("nAlphaB", "9") +
                         Pair("colorP", "5", "6");
    for (const char* name : {"nS", "nAlphaE", "colorE"}) {
        // The brackets are part of the search, so "nS" cannot match inside a longer element name.
        const std::string open = std::string("<") + name + ">";
        const size_t from = record.find(open);
        const size_t to = record.find(std::string("</") + name + ">", from);
        // Replaces up to the closing tag but not the tag itself, leaving for example an nS element
        // that contains only a count of 0.
        record.replace(from, to - from, open + "<count>0</count>");
    }
    const auto path = Write("empty.vop", PresetFile(3, record));
    std::wstring current;
    VoxelDialog::PresetMap presets;
    ASSERT_TRUE(VoxelDialog::LoadPreset(path.wstring().c_str(), current, presets));
    const Preset& p = presets.at(L"p");
    const Preset defaults;
    EXPECT_EQ(p.nS, defaults.nS);
    EXPECT_EQ(p.nAlphaE, defaults.nAlphaE);
    EXPECT_EQ(p.colorE, defaults.colorE);
    // nE comes after the emptied nS, so its value shows that reading carried on at the right
    // place.
    EXPECT_EQ(p.nE, 2000);
}

TEST_F(VoxelPresetFile, RefusedFilesKeepTheMapAndShowTheError)
{
    Preset good;
    // The elements of a version 4 record up to colorE, in file order; here the values are single
    // numbers where old records had arrays. The tail must follow directly.
    std::string current4 = El("sName", "p") + El("bCheckV", "1") + El("bCheckG", "0") + El("bCheckM", "0") +
                           El("bReverse", "0") + El("nV", "5") + El("nS", "0") + El("nE", "9") + El("nAlphaS", "0") +
                           El("nAlphaE", "255") + El("colorV", "0") + El("colorS", "0") + El("colorE", "0");
    // Completes the record from the range on. The parameters are the parts that the cases vary;
    // the rest is fixed, with empty lists for the colour map.
    auto tail = [](const std::string& range, const std::string& brightness, const std::string& segments,
                   const std::string& width) {
        return range + El("brightness", brightness) + segments + El("nWidthB", width) + El("colorB", "0") +
               El("nAlphaB", "0") + Pair("colorP", "0", "0") +
               "<values><count>0</count><item_version>0</item_version></values>"
               "<colors><count>0</count><item_version>0</item_version></colors>";
    };
    const std::string noSegments = Segments(2, "", 0);
    const std::string okRange = Pair("range", "0", "65535");
    struct Case {
        std::string name, file, message;
    };
    // The values lie just past a limit or further out: brightness 6, border 11, opacity 101, range
    // end 70000. A range from 65535 to 65535 is refused too, although both numbers are valid table
    // entries. Old type 4 reports the same text as display type 3.
    const std::vector<Case> cases = {
        {"version 5", PresetFile(5, current4 + tail(okRange, "1", noSegments, "0")),
         "class version VoxelDialog::PresetData"},
        {"segment version 3",
         PresetFile(
             4,
             current4 + tail(okRange, "1",
                             Segments(3, "<item class_id=\"4\" tracking_level=\"0\" version=\"3\"></item>", 1), "0")),
         "class version VoxelDialog::SegmentData"},
        {"array of 3",
         PresetFile(4, current4 + tail("<range><count>3</count><item>0</item><item>1</item><item>2</item></range>", "1",
                                       noSegments, "0")),
         "array size too short"},
        {"display type 3", PresetFile(4, current4 + tail(okRange, "1", Segments(2, SegmentV2(3, 0, 0), 1), "0")),
         "invalid segment display type"},
        {"opacity type 2", PresetFile(4, current4 + tail(okRange, "1", Segments(2, SegmentV2(1, 2, 0), 1), "0")),
         "invalid segment opacity type"},
        {"opacity 101", PresetFile(4, current4 + tail(okRange, "1", Segments(2, SegmentV2(1, 1, 101), 1), "0")),
         "invalid segment opacity"},
        {"old type 4",
         PresetFile(1, OldHead(1, Segments(1, SegmentV0("1", 4, true, 1), 1)) + El("dWidthB", "0") + El("colorB", "0") +
                           El("nAlphaB", "0")),
         "invalid segment display type"},
        {"range end", PresetFile(4, current4 + tail(Pair("range", "0", "70000"), "1", noSegments, "0")),
         "invalid preset range"},
        {"range minimum 65535", PresetFile(4, current4 + tail(Pair("range", "65535", "65535"), "1", noSegments, "0")),
         "invalid preset range"},
        {"brightness 6", PresetFile(4, current4 + tail(okRange, "6", noSegments, "0")), "invalid preset brightness"},
        {"border 11", PresetFile(4, current4 + tail(okRange, "1", noSegments, "11")), "invalid preset border width"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count below means one message per file and not a running
        // total.
        g_messages.clear();
        const auto path = Write("bad.vop", c.file);
        // The name and the map hold something before the call, so a load that changed them before
        // finding the error would be noticed.
        std::wstring current = L"mine";
        VoxelDialog::PresetMap presets;
        presets[L"mine"] = good;
        EXPECT_FALSE(VoxelDialog::LoadPreset(path.wstring().c_str(), current, presets)) << c.name;
        EXPECT_EQ(current, L"mine");
        EXPECT_EQ(presets.size(), 1u);
        // Must hold before the first message is read in the next line.
        ASSERT_EQ(g_messages.size(), 1u) << c.name;
        // Narrows each character by itself, which is enough because the expected messages are
        // plain ASCII.
        const std::string shown(g_messages[0].begin(), g_messages[0].end());
        EXPECT_EQ(shown, c.message) << c.name;
    }
}

TEST_F(VoxelPresetFile, FailedWriteKeepsTheOldFile)
{
    const auto path = dir / "keep.vop";
    VoxelDialog::PresetMap small;
    small[L"a"] = Preset();
    ASSERT_TRUE(KyUI::SaveVoxelPresetFile(path.wstring().c_str(), L"a", small));
    const std::string before = Read(path);

    VoxelDialog::PresetMap big;
    // 200 full presets take far more than the 4096 bytes allowed below, so the save is bound to
    // hit the limit.
    for (int i = 0; i < 200; ++i) big[std::to_wstring(i)] = FullPreset();
    // The limit applies to a whole process and its hard value cannot normally be raised again, so
    // only a child process gets it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored the write fails with an error instead, and the save can report that.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the exit handlers and buffers inherited from the test run. Code 3 stands for
        // a save that returned false.
        _exit(KyUI::SaveVoxelPresetFile(path.wstring().c_str(), L"0", big) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Separates a normal exit from a death by signal; the exit code has a meaning only in the
    // first case.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // Byte for byte the same, so the save must not truncate or overwrite the existing file before
    // the new content is complete.
    EXPECT_EQ(Read(path), before);
}

}  // namespace

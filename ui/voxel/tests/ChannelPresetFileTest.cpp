// The channel preset file: the text the writer makes (element order, class attributes, header 18, CR LF), the
// reader's round trip and what it refuses, and a write that fails midway.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChannelPresetFile.h"
#include "kytest/TempDir.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace channel_preset_file_test {

using KyUI::VoxelChannelDialog;
using Preset = VoxelChannelDialog::PresetData;
using PresetMap = VoxelChannelDialog::PresetMap;

// The bytes come back as they are in the file, CR LF included, so texts can be compared exactly. A
// file that can't be opened gives an empty text, not an error.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path Write(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is handed to a reader. Opening also empties an older file, which lets the cases
    // reuse one name.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Changes the first match only. A pattern that isn't found fails the test, since the case would
// otherwise read the unchanged text and prove nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// B sorts before a (UTF-16 code units).
PresetMap TwoPresets()
{
    PresetMap presets;
    Preset b;
    b.name = L"B";
    b.selected_channel = 2;
    Preset a;
    a.name = L"a";
    a.selected_channel = -1;
    a.blends[0] = {true, 500};
    a.blends[15] = {true, -1000};
    presets[L"a"] = a;
    presets[L"B"] = b;
    return presets;
}

// The expected text, built line by line: depth in tabs, CR LF ends.
class Lines {
public:
    // Returns the object itself, so lines can be chained as calls: (1, "<count>2</count>") adds
    // one tab, the text and CR LF.
    Lines& operator()(int depth, const std::string& line)
    {
        m_text += std::string(static_cast<size_t>(depth), '\t') + line + "\r\n";
        return *this;
    }
    // Adds one map entry. The class attributes stand only where a class occurs for the first time
    // in the file, so `first` is true for the first entry alone; later entries have bare tags.
    void Preset(const std::string& key, int selected, const std::vector<std::pair<int, int>>& blends, bool first)
    {
        (*this)(1, first ? R"(<item class_id="1" tracking_level="0" version="0">)" : "<item>");
        (*this)(2, "<first>" + key + "</first>");
        (*this)(2, first ? R"(<second class_id="2" tracking_level="0" version="0">)" : "<second>");
        (*this)(3, "<name>" + key + "</name>");
        (*this)(3, "<selected_channel>" + std::to_string(selected) + "</selected_channel>");
        (*this)(3, first ? R"(<blends class_id="3" tracking_level="0" version="0">)" : "<blends>");
        (*this)(4, "<elems>");
        (*this)(5, "<count>" + std::to_string(blends.size()) + "</count>");
        // Within the first preset too, only channel 0 carries the attributes of the channel class.
        for (size_t i = 0; i < blends.size(); ++i) {
            (*this)(5, first && i == 0 ? R"(<item class_id="4" tracking_level="0" version="0">)" : "<item>");
            (*this)(6, "<first>" + std::to_string(blends[i].first) + "</first>");
            (*this)(6, "<second>" + std::to_string(blends[i].second) + "</second>");
            (*this)(5, "</item>");
        }
        (*this)(4, "</elems>");
        (*this)(3, "</blends>");
        (*this)(2, "</second>");
        (*this)(1, "</item>");
    }
    std::string m_text;
};

// The text of TwoPresets() (current "a") as written, with the channel entries given.
std::string TwoPresetText(const std::vector<std::pair<int, int>>& blendsB,
                          const std::vector<std::pair<int, int>>& blendsA)
{
    Lines text;
    text(0, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)")(0, "<!DOCTYPE boost_serialization>")(
        0, R"(<boost_serialization signature="serialization::archive" version="18">)")(0, "<current>a</current>")(
        0, R"(<m_presets class_id="0" tracking_level="0" version="0">)")(1, "<count>2</count>")(
        1, "<item_version>0</item_version>");
    // These two calls must agree with the count of 2 written above and with the order of the map's
    // keys.
    text.Preset("B", 2, blendsB, true);
    text.Preset("a", -1, blendsA, false);
    text(0, "</m_presets>")(0, "</boost_serialization>");
    return text.m_text;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own TempDir.
class ChannelPresetFile : public ::testing::Test {
protected:
    // Writes the two presets with "a" as the current one and returns the path; most tests below
    // start from this file.
    std::filesystem::path Exported()
    {
        const auto path = dir / "two.chp";
        KyUI::detail::WriteChannelPresetFile(path.wstring(), L"a", TwoPresets());
        return path;
    }
    KyTest::TempDir dir;
};

TEST_F(ChannelPresetFile, WriterKeepsTheElementOrderAndClassAttributes)
{
    const std::string text = Read(Exported());
    // All 16 channels are expected for both presets, the untouched ones as 0 and 0, because the
    // writer doesn't leave out default entries.
    std::vector<std::pair<int, int>> blendsB(16, {0, 0}), blendsA(16, {0, 0});
    blendsA[0] = {1, 500};
    blendsA[15] = {1, -1000};
    EXPECT_EQ(text, TwoPresetText(blendsB, blendsA));
}

TEST_F(ChannelPresetFile, ReaderKeepsEveryFieldOfTheWriter)
{
    PresetMap presets;
    Preset full;
    // The name needs both escaping (<, > and &) and characters outside ASCII to survive the trip
    // through XML.
    full.name = L"骨 <bone> & 肝臓";
    full.selected_channel = 15;
    // Flags alternate and the values run from -1000 at channel 0 through 0 at channel 8 to 875 at
    // channel 15, so swapped or shifted channels would show.
    for (size_t i = 0; i < 16; ++i) full.blends[i] = {i % 2 == 0, static_cast<int>(i) * 125 - 1000};
    presets[full.name] = full;
    Preset other;
    other.name = L"未登録の名前";  // a name that differs from its key stays as it is
    other.selected_channel = -1;
    other.blends[3] = {true, 1000};
    presets[L"other"] = other;
    const auto path = dir / "all.chp";
    // The current name is not a key of the map; writer and reader must pass it on unchanged all
    // the same.
    KyUI::detail::WriteChannelPresetFile(path.wstring(), L"どれでもない", presets);
    std::wstring current;
    PresetMap read;
    KyUI::detail::ReadChannelPresetFile(path.wstring(), current, read);
    EXPECT_EQ(current, L"どれでもない");
    EXPECT_EQ(read, presets);
}

TEST_F(ChannelPresetFile, ReaderTakesOtherHeadersFewerChannelsAndRepeatedKeys)
{
    const std::string text = Read(Exported());
    std::vector<std::pair<int, int>> three = {{1, 10}, {0, 20}, {1, -30}}, blendsA(16, {0, 0});
    blendsA[0] = {1, 500};
    blendsA[15] = {1, -1000};
    // Preset B gets three channel entries here and "a" keeps its 16, so the reader has to take the
    // count from each array.
    const std::string threeChannels = TwoPresetText(three, blendsA);

    struct Case {
        const char* what;
        std::string text;
        std::function<void(const PresetMap&)> check;
    };
    const std::vector<Case> cases = {
        {"header 20", Replace(text, R"(version="18")", R"(version="20")"),
         [](const PresetMap& m) { EXPECT_EQ(m, TwoPresets()); }},
        {"header 19, no CR", Replace(text, R"(version="18")", R"(version="19")"),
         [](const PresetMap& m) { EXPECT_EQ(m, TwoPresets()); }},
        {"three channels", threeChannels,
         [](const PresetMap& m) {
             ASSERT_EQ(m.size(), 2u);
             const Preset& b = m.at(L"B");
             EXPECT_EQ(b.selected_channel, 2);
             EXPECT_EQ(b.blends[0], std::make_pair(true, 10));
             EXPECT_EQ(b.blends[1], std::make_pair(false, 20));
             EXPECT_EQ(b.blends[2], std::make_pair(true, -30));
             // Channels that the file doesn't list end up off with value 0.
             for (size_t i = 3; i < 16; ++i) EXPECT_EQ(b.blends[i], std::make_pair(false, 0)) << i;
             EXPECT_EQ(m.at(L"a"), TwoPresets().at(L"a"));
         }},
        {"a repeated key keeps its first preset", Replace(text, "<first>a</first>", "<first>B</first>"),
         [](const PresetMap& m) {
             // The second entry now has the key "B" as well. It is read and dropped, so its name
             // "a" and its channels must not show up in the preset that stays.
             ASSERT_EQ(m.size(), 1u);
             EXPECT_EQ(m.at(L"B"), TwoPresets().at(L"B"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = c.text;
        // The case is picked by the words "no CR" in its title, so renaming it would change what
        // it tests. With the CRs gone, the lines end in LF alone.
        if (std::string(c.what).find("no CR") != std::string::npos) std::erase(body, '\r');
        const auto path = Write(dir / "in.chp", body);
        // Starts with another name, so the check below fails if the reader doesn't assign it.
        std::wstring current = L"before";
        PresetMap presets;
        KyUI::detail::ReadChannelPresetFile(path.wstring(), current, presets);
        // Holds for the repeated key too, where "a" is no longer a key of the map.
        EXPECT_EQ(current, L"a");
        c.check(presets);
    }
}

// Reading is all or nothing: each damaged file must end in an exception, with the current name and
// the presets exactly as they were before the call.
TEST_F(ChannelPresetFile, RefusedFilesLeaveTheTableAsItWas)
{
    const std::string text = Read(Exported());
    // One entry more than the 16 channels a preset has room for.
    std::vector<std::pair<int, int>> seventeen(17, {1, 7}), blendsA(16, {0, 0});
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // a part of the shown text
    };
    const std::vector<Case> cases = {
        {"table version 1",
         Replace(text, R"(<m_presets class_id="0" tracking_level="0" version="0">)",
                 R"(<m_presets class_id="0" tracking_level="0" version="1">)"),
         "class version"},
        {"entry version 1",
         Replace(text, R"(<item class_id="1" tracking_level="0" version="0">)",
                 R"(<item class_id="1" tracking_level="0" version="1">)"),
         "class version"},
        {"preset version 1",
         Replace(text, R"(<second class_id="2" tracking_level="0" version="0">)",
                 R"(<second class_id="2" tracking_level="0" version="1">)"),
         "class version"},
        {"array version 1",
         Replace(text, R"(<blends class_id="3" tracking_level="0" version="0">)",
                 R"(<blends class_id="3" tracking_level="0" version="1">)"),
         "class version"},
        {"channel version 1",
         Replace(text, R"(<item class_id="4" tracking_level="0" version="0">)",
                 R"(<item class_id="4" tracking_level="0" version="1">)"),
         "class version"},
        {"17 channels", TwoPresetText(seventeen, blendsA), "array size too short"},
        {"a wrong end tag", Replace(text, "</selected_channel>", "</selected>"), "XML"},
        {"other element names", Replace(text, "<name>B</name>", "<title>B</title>"), "XML"},
        {"cut short", text.substr(0, text.size() / 2), ""},
        {"not an archive", "<html>no</html>\r\n", ""},
    };
    PresetMap kept = TwoPresets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(dir / "bad.chp", c.text);
        std::wstring current = L"kept";
        // Each case gets a fresh copy, so a change made by one case can't hide in the next.
        PresetMap presets = kept;
        try {
            KyUI::detail::ReadChannelPresetFile(path.wstring(), current, presets);
            // Reached only when the reader returns; the failure is recorded without leaving the
            // loop, so the checks below still run.
            ADD_FAILURE() << "read";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()), "");
            // Only a part of the message is compared, so the words around it are free to change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(current, L"kept");
        EXPECT_EQ(presets, kept);
    }
    std::wstring current;
    PresetMap presets;
    EXPECT_THROW(KyUI::detail::ReadChannelPresetFile((dir / "missing.chp").wstring(), current, presets),
                 std::exception);
}

// Overwrites a good file under a file size limit that stops the write midway, then checks that the
// good file is still there byte for byte. The write runs in a child process, because the limit and
// the signal setting would otherwise stay with the test program.
TEST_F(ChannelPresetFile, FailedWriteKeepsTheOldFile)
{
    const auto path = Exported();
    const std::string before = Read(path);
    PresetMap big;
    // Each preset takes more than 1200 bytes for its 16 channels alone, so 200 of them go far past
    // the 4096 bytes allowed below.
    for (int i = 0; i < 200; ++i) big[std::to_wstring(i)] = TwoPresets().at(L"a");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the limit. Ignored, it lets the write call
        // fail with an error that the writer can report as an exception.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            KyUI::detail::WriteChannelPresetFile(path.wstring(), L"0", big);
        } catch (const std::exception&) {
            // The exit code is the child's only report: 3 for an exception, 0 for a write that
            // claims success. _exit skips the exit handlers and static destructors copied from the
            // parent.
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only after a normal exit, so a child ended by a signal must
    // stop the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(Read(path), before);
    // A folder that does not exist.
    EXPECT_THROW(KyUI::detail::WriteChannelPresetFile((dir / "none" / "x.chp").wstring(), L"a", TwoPresets()),
                 std::exception);
}

}  // namespace channel_preset_file_test

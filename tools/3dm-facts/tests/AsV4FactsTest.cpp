#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FactsCompare.h"
#include "opennurbs.h"

namespace fs = std::filesystem;
using namespace FactsCompare;

namespace {

KyTest::ProcessResult AsV4Facts(const fs::path& file)
{
    return KyTest::RunProcess({KY_FACTS_TOOL, "--as-v4", file.string()});
}

int HeaderVersion(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    char header[32] = {};
    in.read(header, 32);
    return std::atoi(std::string(header + 24, 8).c_str());
}

// The test files of the given folders whose header version is in [low, high] (big meshes only when asked).
std::vector<fs::path> Files(std::initializer_list<const char*> folders, int low, int high, bool big = false)
{
    std::vector<fs::path> files;
    for (const char* folder : folders) {
        const auto dir = KyTest::FindTestData(folder);
        if (!dir) continue;
        for (const auto& e : fs::directory_iterator(*dir)) {
            const fs::path& p = e.path();
            if (p.extension() != ".3dm" || (!big && p.filename().string().find("big-mesh") != std::string::npos))
                continue;
            const int version = HeaderVersion(p);
            if (version >= low && version <= high) files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Our own fixture: extrusions of every kind (capped, open, with a hole, polyline, NURBS) made by the 3dm oracle.
fs::path ExtrusionFixture()
{
    return KyTest::SourceDir() / "tools" / "3dm-facts" / "tests" / "data" / "extrusions-v7.3dm";
}

// Every line the tool prints is a fact: nothing the plug-in logs reaches standard output.
void ExpectOnlyFacts(const std::string& output, const fs::path& file)
{
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = line.substr(0, line.find(' '));
        const bool fact = key == "archive_version" || key == "counts" || key == "layer" || key == "material" ||
                          key == "idef" || key == "object";
        EXPECT_TRUE(fact) << file << ": " << line;
    }
}

// The reference writer stores one sub-layer name empty (read back as "Layer NN"); ours keeps the name. Such a
// layer's name is taken from the reference so that the rest of the line is still compared.
std::string WithReferenceLayerNames(const std::string& reference, const std::string& actual)
{
    std::istringstream ref(reference), act(actual);
    std::vector<std::string> names;
    for (std::string line; std::getline(ref, line);) {
        const size_t at = line.find(" name=Layer ");
        names.push_back(line.rfind("layer ", 0) == 0 && at != std::string::npos
                            ? line.substr(0, line.find(' ', line.find(' ') + 1)) + "|" +
                                  line.substr(at + 6, line.find(" color=") - at - 6)
                            : std::string());
    }
    std::string out;
    for (std::string line; std::getline(act, line);) {
        for (const std::string& n : names) {
            if (n.empty()) continue;
            const std::string head = n.substr(0, n.find('|'));
            if (line.rfind(head + " ", 0) == 0 && line.find(" color=") != std::string::npos) {
                const size_t at = line.find(" name=") + 6;
                line = line.substr(0, at) + n.substr(n.find('|') + 1) + line.substr(line.find(" color="));
            }
        }
        out += line + "\n";
    }
    return out;
}

class AsV4FactsTest : public KyTest::TempDirTest {
protected:
    void SetUp() override
    {
        if (ComparePy().empty()) GTEST_SKIP() << "compare.py of the 3dm oracle is absent";
    }

    // `3dm-facts --as-v4 FILE` against the facts file beside FILE with the given extension.
    void ExpectAsV4FactsAgree(const std::vector<fs::path>& files, const char* extension)
    {
        if (files.empty()) GTEST_SKIP() << "no such test files";
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const fs::path& file : files) {
            const auto facts = AsV4Facts(file);
            EXPECT_EQ(facts.exitCode, 0) << file << ": " << facts.errors;
            ExpectOnlyFacts(facts.output, file);
            fs::path reference = file;
            reference.replace_extension(extension);
            // Whatever the file's version, the block is a version-4 archive.
            const std::string expected = WithArchiveVersion(ReadText(reference), 4);
            pairs.emplace_back(expected, WithReferenceLayerNames(expected, facts.output));
        }
        const auto reports = CompareAll(m_tmp, pairs);
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(reports[i], "") << files[i];
    }
};

// A file of version 2 to 4 comes back with its own facts but for the archive version, which becomes 4.
TEST_F(AsV4FactsTest, Version2To4FilesComeBackWithTheirOwnFacts)
{
    ExpectAsV4FactsAgree(Files({"3dm/V2", "3dm/V3", "3dm/V4", "3dm/samples"}, 2, 4), ".facts");
}

TEST_F(AsV4FactsTest, Version5To7FilesComeBackAsTheVersion4ModelOpenNurbsWrites)
{
    std::vector<fs::path> files;
    for (const fs::path& file : Files({"3dm/V5", "3dm/V6", "3dm/V7", "3dm/samples"}, 50, 70, true)) {
        fs::path reference = file;
        reference.replace_extension(".as-v4.facts");
        if (fs::exists(reference)) files.push_back(file);
    }
    files.push_back(ExtrusionFixture());
    ExpectAsV4FactsAgree(files, ".as-v4.facts");
}

// openNURBS itself reads what we write for newer files as it reads its own version-4 output, brep boxes included.
TEST_F(AsV4FactsTest, TheOracleReadsOurVersion4OutputOfNewerFilesAsOpenNurbsWritesThem)
{
    const auto oracle = KyTest::OracleDir();
    if (!oracle) GTEST_SKIP() << "the 3dm oracle is not installed (build.sh installs it into build/3dm-oracle)";
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<fs::path> files;
    std::vector<std::optional<fs::path>> candidates = {ExtrusionFixture()};
    for (const char* name : {"3dm/V5/v5_extrusions.3dm", "3dm/V7/v7_my_brep.3dm", "3dm/samples/gearbox-v7.3dm"})
        candidates.push_back(KyTest::FindTestData(name));
    for (const auto& file : candidates) {
        if (!file) continue;
        std::string log_text;
        ON_TextLog log(log_text);
        ONX_Model model;
        ASSERT_TRUE(model.Read(file->string().c_str(), &log)) << log_text;
        const fs::path written = m_tmp / (file->stem().string() + "-v4.3dm");
        ASSERT_TRUE(model.Write(written.string().c_str(), 4, nullptr, &log)) << log_text;
        const auto theirs = KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", written.string()});
        ASSERT_EQ(theirs.exitCode, 0) << *file << ": " << theirs.errors;
        fs::path reference = *file;
        reference.replace_extension(".as-v4.facts");
        const std::string expected = ReadText(reference);
        pairs.emplace_back(expected, WithReferenceLayerNames(expected, theirs.output));
        files.push_back(*file);
    }
    if (files.empty()) GTEST_SKIP() << "no version 5-7 test files";
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(reports[i], "") << files[i];
}

// Our fixtures read directly give the facts openNURBS reports: the boxes of extrusions, and the version-1 meshes,
// materials, lights, layer names and layer references of make-v1-objects.py.
TEST_F(AsV4FactsTest, TheFixturesReadAsOpenNurbsReadsThem)
{
    const fs::path fixtures[] = {ExtrusionFixture(),
                                 KyTest::SourceDir() / "tools" / "3dm-facts" / "tests" / "data" / "v1-objects.3dm"};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fs::path& fixture : fixtures) {
        const auto facts = KyTest::RunProcess({KY_FACTS_TOOL, fixture.string()});
        EXPECT_EQ(facts.exitCode, 0) << fixture << ": " << facts.errors;
        fs::path reference = fixture;
        reference.replace_extension(".facts");
        pairs.emplace_back(ReadText(reference), facts.output);
    }
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(reports[i], "") << fixtures[i];
}

TEST_F(AsV4FactsTest, AFileThePlugInRefusesFailsWithoutFacts)
{
    const auto missing = AsV4Facts(m_tmp / "missing.3dm");
    EXPECT_NE(missing.exitCode, 0);
    ExpectOnlyFacts(missing.output, "missing.3dm");
    // A damaged file makes the plug-in log its errors: they reach standard error, not the facts.
    if (auto v5 = KyTest::FindTestData("3dm/V5/v5_my_brep.3dm")) {
        const std::string bytes = ReadText(*v5);
        WriteText(m_tmp / "cut.3dm", bytes.substr(0, bytes.size() / 2));
        const auto cut = AsV4Facts(m_tmp / "cut.3dm");
        EXPECT_NE(cut.exitCode, 0);
        ExpectOnlyFacts(cut.output, "cut.3dm");
        EXPECT_NE(cut.errors.find("ERROR"), std::string::npos) << cut.errors;
    }
    if (auto v8 = KyTest::FindTestData("3dm/V8/v8_caps_and_joins.3dm")) {
        const auto refused = AsV4Facts(*v8);
        EXPECT_NE(refused.exitCode, 0);
        ExpectOnlyFacts(refused.output, *v8);
        EXPECT_NE(refused.output.find("counts objects=0 "), std::string::npos) << refused.output;
    }
}

}  // namespace

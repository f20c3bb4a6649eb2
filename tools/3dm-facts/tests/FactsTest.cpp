#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FactsCompare.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace fs = std::filesystem;

namespace {

using FactsCompare::CompareAll;
using FactsCompare::ComparePy;
using FactsCompare::ReadText;
using FactsCompare::WithArchiveVersion;

KyTest::ProcessResult Facts(const fs::path& file)
{
    return KyTest::RunProcess({KY_FACTS_TOOL, file.string()});
}

int ArchiveVersionOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[32] = {};
    in.read(header, 32);
    return std::atoi(std::string(header + 24, 8).c_str());
}

// Every test file of archive versions 1 to 70 that has its facts, the big-mesh fixtures excepted (only the
// benchmark reads them).
std::vector<fs::path> ReadableFiles()
{
    std::vector<fs::path> files;
    for (const char* folder :
         {"3dm/V1", "3dm-pending/V1", "3dm/V2", "3dm/V3", "3dm/V4", "3dm/V5", "3dm/V6", "3dm/V7", "3dm/samples"}) {
        const auto dir = KyTest::FindTestData(folder);
        if (!dir) continue;
        for (const auto& e : fs::directory_iterator(*dir)) {
            const fs::path& p = e.path();
            if (p.extension() != ".3dm" || p.filename().string().find("big-mesh") != std::string::npos) continue;
            const int version = ArchiveVersionOf(p);
            if (version >= 1 && version <= 70) files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool WriteVersion4(const fs::path& from, const fs::path& to, std::string& log_text)
{
    ON_TextLog log(log_text);
    ONX_Model model;
    if (!model.Read(from.string().c_str(), &log)) return false;
    return model.Write(to.string().c_str(), 4, "3dm-facts test", &log);
}

}  // namespace

class FactsTest : public KyTest::TempDirTest {
protected:
    void SetUp() override
    {
        if (ComparePy().empty()) GTEST_SKIP() << "compare.py of the 3dm oracle is absent";
        m_readable = ReadableFiles();
        for (const fs::path& file : m_readable)
            if (ArchiveVersionOf(file) <= 4) m_files.push_back(file);
        if (m_readable.empty()) GTEST_SKIP() << "no 3dm test files under " << KyTest::TestDataDir();
    }
    std::vector<fs::path> m_readable;  // versions 1 to 70
    std::vector<fs::path> m_files;     // versions 1 to 4
};

TEST_F(FactsTest, EveryVersion1To70FileReadsAndItsFactsAgree)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fs::path& file : m_readable) {
        const auto facts = Facts(file);
        EXPECT_EQ(facts.exitCode, 0) << file << ": " << facts.errors;
        fs::path reference = file;
        reference.replace_extension(".facts");
        ASSERT_TRUE(fs::exists(reference)) << reference;
        pairs.emplace_back(ReadText(reference), facts.output);
    }
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < m_readable.size(); ++i) EXPECT_EQ(reports[i], "") << m_readable[i];
}

// compare.py leaves the views out; version-1 files count their viewports, as openNURBS does.
TEST_F(FactsTest, Version1FilesCountTheirViews)
{
    auto views = [](const std::string& facts) {
        const size_t at = facts.find(" views=");
        return at == std::string::npos ? std::string("none") : facts.substr(at, facts.find('\n', at) - at);
    };
    int tested = 0;
    for (const fs::path& file : m_readable) {
        if (ArchiveVersionOf(file) != 1) continue;
        ++tested;
        fs::path reference = file;
        reference.replace_extension(".facts");
        EXPECT_EQ(views(Facts(file).output), views(ReadText(reference))) << file;
    }
    if (tested == 0) GTEST_SKIP() << "no version-1 test files";
}

// Some writers put a version-2 body under a version-1 header; openNURBS reads such a file by its body.
TEST_F(FactsTest, AVersion1HeaderOverAVersion2BodyReadsByItsBody)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V2/v2_my_brep.3dm");
    std::string bytes = ReadText(file);
    ASSERT_GT(bytes.size(), 32u);
    bytes.replace(24, 8, "       1");
    const fs::path relabelled = m_tmp / "v2_my_brep.v1-header.3dm";
    FactsCompare::WriteText(relabelled, bytes);
    const auto facts = Facts(relabelled);
    EXPECT_EQ(facts.exitCode, 0) << facts.errors;
    const fs::path reference =
        KyTest::SourceDir() / "tools" / "3dm-facts" / "tests" / "data" / "v2_my_brep.v1-header.facts";
    const auto reports = CompareAll(m_tmp, {{ReadText(reference), facts.output}});
    EXPECT_EQ(reports[0], "");
}

TEST_F(FactsTest, Version80IsRefusedWithAMessage)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V8/v8_caps_and_joins.3dm");
    const auto facts = Facts(file);
    EXPECT_NE(facts.exitCode, 0);
    EXPECT_NE(facts.errors.find("version 80 is newer than this reader"), std::string::npos) << facts.errors;
    EXPECT_NE(facts.output.find("archive_version 80"), std::string::npos) << facts.output;
    EXPECT_NE(facts.output.find("counts objects=0 layers=0"), std::string::npos) << facts.output;
}

TEST_F(FactsTest, AModelWrittenAsVersion4ReadsBackWithTheSameFacts)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fs::path& file : m_files) {
        const fs::path written = m_tmp / (file.stem().string() + "-v4.3dm");
        std::string log;
        ASSERT_TRUE(WriteVersion4(file, written, log)) << file << ": " << log;
        const auto before = Facts(file);
        const auto after = Facts(written);
        EXPECT_EQ(after.exitCode, 0) << file << ": " << after.errors;
        pairs.emplace_back(WithArchiveVersion(before.output, 4), after.output);
    }
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < m_files.size(); ++i) EXPECT_EQ(reports[i], "") << m_files[i];
}

TEST_F(FactsTest, TheOracleReadsOurVersion4OutputAsWeDo)
{
    const auto oracle = KyTest::OracleDir();
    if (!oracle) GTEST_SKIP() << "the 3dm oracle is not installed (build.sh installs it into build/3dm-oracle)";
    // One file of each version and the gearbox sample: node starts slowly, and the other files add no new classes.
    const std::vector<std::string> sample = {"v2_my_curves.3dm", "v3_my_points.3dm", "v3_my_curves.3dm",
                                             "v4_example_file.3dm", "gearbox-v4.3dm"};
    std::vector<fs::path> files;
    for (const fs::path& file : m_files)
        if (std::find(sample.begin(), sample.end(), file.filename().string()) != sample.end()) files.push_back(file);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fs::path& file : files) {
        const fs::path written = m_tmp / (file.stem().string() + "-v4.3dm");
        std::string log;
        ASSERT_TRUE(WriteVersion4(file, written, log)) << file << ": " << log;
        const auto ours = Facts(written);
        const auto theirs = KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", written.string()});
        ASSERT_EQ(theirs.exitCode, 0) << file << ": " << theirs.errors;
        pairs.emplace_back(theirs.output, ours.output);
    }
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(reports[i], "") << files[i];
}

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string WithArchiveVersion(const std::string& facts, int version)
{
    const size_t eol = facts.find('\n');
    return "archive_version " + std::to_string(version) + facts.substr(eol == std::string::npos ? facts.size() : eol);
}

fs::path ComparePy()
{
    const fs::path shared = KyTest::TestDataDir().parent_path() / "tools" / "3dm-oracle" / "compare.py";
    if (fs::exists(shared)) return shared;
    if (auto oracle = KyTest::OracleDir()) return *oracle / "compare.py";
    return {};
}

// Runs compare.py once over many (reference, actual) pairs: one python start for all of them (it is slow on a busy
// machine). Returns one report per pair, "" where the pair agrees.
std::vector<std::string> CompareAll(const KyTest::TempDir& tmp, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string list;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const fs::path ref = tmp / ("reference" + std::to_string(i) + ".facts");
        const fs::path act = tmp / ("actual" + std::to_string(i) + ".facts");
        WriteText(ref, pairs[i].first);
        WriteText(act, pairs[i].second);
        list += ref.string() + "\t" + act.string() + "\n";
    }
    WriteText(tmp / "pairs.txt", list);
    const char* driver =
        "import sys, io, contextlib\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import compare\n"
        "for line in open(sys.argv[2]):\n"
        "    ref, act = line.rstrip('\\n').split('\\t')\n"
        "    sys.argv = ['compare.py', ref, act]\n"
        "    out = io.StringIO()\n"
        "    with contextlib.redirect_stdout(out):\n"
        "        rc = compare.main()\n"
        "    print('OK' if rc == 0 else out.getvalue().replace('\\n', ' | '))\n";
    const auto r = KyTest::RunProcess(
        {"python3", "-c", driver, ComparePy().parent_path().string(), (tmp / "pairs.txt").string()});
    std::vector<std::string> reports;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) reports.push_back(line == "OK" ? std::string() : line);
    if (reports.size() != pairs.size()) reports.assign(pairs.size(), "compare.py failed: " + r.errors);
    return reports;
}

KyTest::ProcessResult Facts(const fs::path& file) { return KyTest::RunProcess({KY_FACTS_TOOL, file.string()}); }

// Every test file of archive versions 2 to 4, the big-mesh fixture excepted (only the benchmark reads it).
std::vector<fs::path> Version2To4Files()
{
    std::vector<fs::path> files;
    for (const char* folder : {"3dm/V2", "3dm/V3", "3dm/V4", "3dm/samples"}) {
        const auto dir = KyTest::FindTestData(folder);
        if (!dir) continue;
        for (const auto& e : fs::directory_iterator(*dir)) {
            const fs::path p = e.path();
            if (p.extension() != ".3dm" || p.filename().string().find("big-mesh") != std::string::npos) continue;
            std::ifstream in(p, std::ios::binary);
            char header[32] = {};
            in.read(header, 32);
            const int version = std::atoi(std::string(header + 24, 8).c_str());
            if (version >= 2 && version <= 4) files.push_back(p);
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
        m_files = Version2To4Files();
        if (m_files.empty()) GTEST_SKIP() << "no 3dm test files under " << KyTest::TestDataDir();
    }
    std::vector<fs::path> m_files;
};

TEST_F(FactsTest, EveryVersion2To4FileReadsAndItsFactsAgree)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fs::path& file : m_files) {
        const auto facts = Facts(file);
        EXPECT_EQ(facts.exitCode, 0) << file << ": " << facts.errors;
        fs::path reference = file;
        reference.replace_extension(".facts");
        ASSERT_TRUE(fs::exists(reference)) << reference;
        pairs.emplace_back(ReadText(reference), facts.output);
    }
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < m_files.size(); ++i) EXPECT_EQ(reports[i], "") << m_files[i];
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

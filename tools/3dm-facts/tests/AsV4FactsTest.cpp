#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FactsCompare.h"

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

// The test files of the given folders whose header version is in [low, high], big meshes left out.
std::vector<fs::path> Files(std::initializer_list<const char*> folders, int low, int high)
{
    std::vector<fs::path> files;
    for (const char* folder : folders) {
        const auto dir = KyTest::FindTestData(folder);
        if (!dir) continue;
        for (const auto& e : fs::directory_iterator(*dir)) {
            const fs::path p = e.path();
            if (p.extension() != ".3dm" || p.filename().string().find("big-mesh") != std::string::npos) continue;
            const int version = HeaderVersion(p);
            if (version >= low && version <= high) files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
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

class AsV4FactsTest : public KyTest::TempDirTest {
protected:
    void SetUp() override
    {
        if (ComparePy().empty()) GTEST_SKIP() << "compare.py of the 3dm oracle is absent";
    }
};

// A file that is already version 4 comes back with the same facts (its version fields are 4 either way).
TEST_F(AsV4FactsTest, Version4FilesComeBackWithTheirOwnFacts)
{
    const auto files = Files({"3dm/V4", "3dm/samples"}, 4, 4);
    if (files.empty()) GTEST_SKIP() << "no version-4 test files";
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fs::path& file : files) {
        const auto facts = AsV4Facts(file);
        EXPECT_EQ(facts.exitCode, 0) << file << ": " << facts.errors;
        ExpectOnlyFacts(facts.output, file);
        fs::path reference = file;
        reference.replace_extension(".facts");
        pairs.emplace_back(WithoutBrepBoxes(ReadText(reference)), WithoutBrepBoxes(facts.output));
    }
    const auto reports = CompareAll(m_tmp, pairs);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(reports[i], "") << files[i];
}

TEST_F(AsV4FactsTest, AFileThePlugInRefusesFailsWithoutFacts)
{
    const auto missing = AsV4Facts(m_tmp / "missing.3dm");
    EXPECT_NE(missing.exitCode, 0);
    ExpectOnlyFacts(missing.output, "missing.3dm");
    if (auto v8 = KyTest::FindTestData("3dm/V8/v8_caps_and_joins.3dm")) {
        const auto refused = AsV4Facts(*v8);
        EXPECT_NE(refused.exitCode, 0);
        ExpectOnlyFacts(refused.output, *v8);
        EXPECT_NE(refused.output.find("counts objects=0 "), std::string::npos) << refused.output;
    }
}

}  // namespace

#pragma once
// Helpers of the facts tests: files of text, the facts with the brep boxes left out, and compare.py of the
// 3dm oracle run once over many pairs.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"

namespace FactsCompare {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string WithArchiveVersion(const std::string& facts, int version)
{
    const size_t eol = facts.find('\n');
    return "archive_version " + std::to_string(version) + facts.substr(eol == std::string::npos ? facts.size() : eol);
}

inline fs::path ComparePy()
{
    const fs::path shared = KyTest::TestDataDir().parent_path() / "tools" / "3dm-oracle" / "compare.py";
    if (fs::exists(shared)) return shared;
    if (auto oracle = KyTest::OracleDir()) return *oracle / "compare.py";
    return {};
}

// One report per (reference, actual) pair, "" where the pair agrees.
inline std::vector<std::string> CompareAll(const KyTest::TempDir& tmp,
                                           const std::vector<std::pair<std::string, std::string>>& pairs)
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
    const auto r =
        KyTest::RunProcess({"python3", "-c", driver, ComparePy().parent_path().string(), (tmp / "pairs.txt").string()});
    std::vector<std::string> reports;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) reports.push_back(line == "OK" ? std::string() : line);
    if (reports.size() != pairs.size()) reports.assign(pairs.size(), "compare.py failed: " + r.errors);
    return reports;
}

}  // namespace FactsCompare

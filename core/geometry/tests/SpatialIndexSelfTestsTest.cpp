/*
 * Runs the spatial index self-tests, which report through a message box, and checks the text they
 * would show. Report installs a hook that stores the text in g_shown, and Counts pulls the numbers
 * out of the matching lines. The random generator is seeded before each run, so that two runs work
 * on equal data and their counts can be compared.
 */
#include <gtest/gtest.h>
#include <kyfoundation/Random.h>
#include <kygeometry/SpatialIndexSelfTests.h>
#include <kywin32/MessageBox.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// The hook is a plain function and cannot carry state, hence the global; a later message replaces
// an earlier one.
std::wstring g_shown;

int Capture(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    g_shown = text;
    // Answers as if the default button had been pressed, so nobody has to click.
    return kywin32::DefaultMessageBoxButton(type);
}

// The report of one self-test, shown through the hook.
template <class Test>
std::wstring Report(Test test)
{
    g_shown.clear();
    // The former hook is kept and put back, so that other tests in the process are not affected.
    const auto previous = kywin32::SetMessageBoxHook(&Capture);
    test();
    kywin32::SetMessageBoxHook(previous);
    return g_shown;
}

// The numbers after "s at " or "count = " of the lines that start with `prefix`.
std::vector<std::wstring> Counts(const std::wstring& report, const std::wstring& prefix)
{
    std::vector<std::wstring> out;
    const std::wregex line(L"(.*): [0-9.e+-]+s(?: at | query count = )([0-9]+).*");
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find(L'\n', start);
        if (end == std::wstring::npos) end = report.size();
        const std::wstring text = report.substr(start, end - start);
        std::wsmatch m;
        // Both tests must hold: the prefix selects the kind of line, the pattern requires a time
        // and a number. A line with the prefix but no number is left out.
        if (text.rfind(prefix, 0) == 0 && std::regex_match(text, m, line)) out.push_back(m[2]);
        start = end + 1;
    }
    return out;
}

TEST(SpatialIndexSelfTests, LooseOctreeAgreesWithLinearSearchAndRepeats)
{
    Ky::SRandom(1);
    const std::wstring first = Report(Ky::TestLooseOctree);
    EXPECT_NE(first.find(L"LooseOctree works correctly!\n"), std::wstring::npos)
        << std::string(first.begin(), first.end());
    EXPECT_EQ(Counts(first, L"Build(LooseOctree)"), (std::vector<std::wstring>{L"100000"}));
    const auto searches = Counts(first, L"Nearest Neighbor search(LooseOctree)");
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_NE(first.find(L"Nearest Neighbor search(Linear): "), std::wstring::npos);

    Ky::SRandom(1);
    const std::wstring second = Report(Ky::TestLooseOctree);
    const auto again = Counts(second, L"Nearest Neighbor search(LooseOctree)");
    ASSERT_EQ(again.size(), 2u);
    // The second search counts its own evaluations only, so equal data gives equal counts.
    EXPECT_EQ(again[1], searches[1]);
    EXPECT_NE(second.find(L"LooseOctree works correctly!"), std::wstring::npos);
}

TEST(SpatialIndexSelfTests, OctreeTotalsAgreePerDimensionAndRepeat)
{
    Ky::SRandom(1);
    const std::wstring first = Report(Ky::TestOctree);
    const auto builds = Counts(first, L"Build(");
    EXPECT_EQ(builds, std::vector<std::wstring>(7, L"1000000"));
    const auto totals = Counts(first, L"Box search(");
    ASSERT_EQ(totals.size(), 7u) << std::string(first.begin(), first.end());
    // Totals 0 to 3 belong to one dimension and 4 to 6 to the other; different indexes over the
    // same points must find equally many.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(totals[i], totals[0]);
    for (size_t i = 5; i < 7; ++i) EXPECT_EQ(totals[i], totals[4]);
    // Equal totals would prove nothing if no box contained a point.
    EXPECT_NE(totals[0], L"0");
    EXPECT_NE(first.find(L"Box search(KdTable)[2]: "), std::wstring::npos);

    Ky::SRandom(1);
    EXPECT_EQ(Counts(Report(Ky::TestOctree), L"Box search("), totals);
}

}  // namespace

// The names and stems the import gives layers and their part files, and the emptiness of layer subtrees.
#include <gtest/gtest.h>

#include <kywin32/CodePage.h>
#include <kywin32/Utf16.h>

#include <clocale>
#include <map>
#include <set>

#include "merovant/Import3DMCommand.h"

namespace {

std::vector<std::wstring> UniqueNames(const std::vector<std::wstring>& names)
{
    Import3DMCommand command;
    for (const std::wstring& name : names) command.m_layers.push_back({L"", L"", name});
    command.MakeLayerNamesUnique();
    std::vector<std::wstring> out;
    for (const auto& layer : command.m_layers) out.push_back(layer.name);
    return out;
}

}  // namespace

TEST(ImportNames, TrailingBracketsGoAndRepeatsGetNumbers)
{
    const struct {
        std::vector<std::wstring> names;
        std::vector<std::wstring> unique;
    } cases[] = {
        {{L"Bolt", L"Bolt(2)", L"Bolt (3)"}, {L"Bolt", L"Bolt_1", L"Bolt "}},
        // No name is empty or starts with a dot.
        {{L"(1)"}, {L"_"}},
        {{L".hidden", L"..", L"_.hidden"}, {L"_.hidden", L"_..", L"_.hidden_1"}},
        {{L"Arm)"}, {L"Arm)"}},
        {{L"Shaft (d141)", L"Shaft (c535)", L"Shaft _1"}, {L"Shaft ", L"Shaft _1", L"Shaft _1_1"}},
        {{L"a", L"A"}, {L"a", L"A"}},
        {{L"", L""}, {L"_", L"__1"}},
        // Separators never reach a parts-list field: TAB and line breaks become blanks.
        {{L"x\ty", L"x y"}, {L"x y", L"x y_1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(UniqueNames(c.names), c.unique) << c.names.front();
}

TEST(ImportNames, ACommaTakesTheFieldSubstituteBeforeUniqueness)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string restore = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
    EXPECT_EQ(UniqueNames({L"Seal (rubber, 2x) (7c74)"}), std::vector<std::wstring>{L"Seal (rubber\xFF0C 2x) "});
    // Written alike, the two names would name one file: the second gets a number.
    EXPECT_EQ(UniqueNames({L"a,b",
                           L"a\xFF0C"
                           L"b"}),
              (std::vector<std::wstring>{L"a\xFF0C"
                                         L"b",
                                         L"a\xFF0C"
                                         L"b_1"}));
    std::setlocale(LC_ALL, restore.c_str());
}

TEST(ImportNames, NumbersRunOutAt9999)
{
    std::vector<std::wstring> names(10001, L"L");
    EXPECT_THROW(
        {
            try {
                UniqueNames(names);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "error layer number");
                throw;
            }
        },
        std::runtime_error);
    names.pop_back();
    EXPECT_EQ(UniqueNames(names).back(), L"L_9999");
}

TEST(ImportNames, StemsLoseTheNineCharactersAndStayUnique)
{
    EXPECT_EQ(SanitizeFileStem(L"a<b>c:d\"e/f\\g|h?i*j. k"), L"abcdefghij. k");
    std::set<std::wstring> used;
    EXPECT_EQ(MakeUniqueFileStem(L"A/B", used), L"AB");
    EXPECT_EQ(MakeUniqueFileStem(L"AB", used), L"AB_1");
    EXPECT_EQ(MakeUniqueFileStem(L"A?B", used), L"AB_2");
    // Nothing left, or a dot first, would make a hidden file.
    EXPECT_EQ(MakeUniqueFileStem(L"", used), L"_");
    EXPECT_EQ(MakeUniqueFileStem(L"*", used), L"__1");
    EXPECT_EQ(MakeUniqueFileStem(L"/.x", used), L"_.x");
    EXPECT_EQ(used.size(), 6u);
}

// A layer name longer than a file name holds folds onto its first whole characters, so that stem, "_9999" and
// ".3dm" fit 255 bytes; names that then meet are numbered apart, the same on every run.
TEST(ImportNames, OverLongStemsAreCutToFitAFileName)
{
    const auto bytes = [](const std::wstring& stem) { return kywin32::ToFsPath(stem).string().size(); };
    const std::wstring longA(300, L'M'), longB = std::wstring(246, L'M') + L"xyz";
    const std::wstring japanese(100, L'\u90E8');  // three bytes each
    std::set<std::wstring> used;
    const std::wstring a = MakeUniqueFileStem(longA, used), b = MakeUniqueFileStem(longB, used);
    EXPECT_EQ(a, std::wstring(246, L'M'));
    EXPECT_EQ(b, a + L"_1");
    const std::wstring j = MakeUniqueFileStem(japanese, used);
    EXPECT_EQ(j, std::wstring(82, L'\u90E8'));
    EXPECT_EQ(MakeUniqueFileStem(L"." + longA, used), L"_." + std::wstring(244, L'M'));
    EXPECT_EQ(bytes(a + L"_9999.3dm"), 255u);
    for (const std::wstring& stem : used) EXPECT_LE(bytes(stem + L".3dm"), 255u);
    // Stable: the same names give the same stems again.
    std::set<std::wstring> again;
    EXPECT_EQ(MakeUniqueFileStem(longA, again), a);
    EXPECT_EQ(MakeUniqueFileStem(longB, again), b);
}

// The stems of the layer names as the import gives them, in layer order.
std::vector<std::wstring> StemsOfLayers(const std::vector<std::wstring>& names)
{
    Import3DMCommand command;
    for (const std::wstring& name : names) command.m_layers.push_back({L"", L"", name});
    command.MakeLayerNamesUnique();
    std::set<std::wstring> used;
    std::map<std::wstring, int> next;
    std::vector<std::wstring> stems;
    for (const auto& layer : command.m_layers) stems.push_back(MakeUniqueFileStem(layer.name, used, next));
    return stems;
}

// Names that fold together before they reach the disk still get files of their own, each visible. Latin-1 lacks
// Japanese: such names become "??", which the stem then loses.
TEST(ImportNames, NamesThatFoldTogetherGetDistinctVisibleStems)
{
    const struct {
        UINT codePage;
        std::vector<std::wstring> names;
        std::vector<std::wstring> stems;
    } cases[] = {
        // Empty names at several places (the reader names stored empty names; these come from brackets).
        {CP_UTF8, {L"(1)", L"A", L"(2)", L"B", L"", L"(x)"}, {L"_", L"A", L"__1", L"B", L"__2", L"__3"}},
        // Folded by the nine characters.
        {CP_UTF8, {L"A/B", L"AB", L"A\\B", L"A:B"}, {L"AB", L"AB_1", L"AB_2", L"AB_3"}},
        {CP_UTF8, {L"?", L"*", L"_", L"|", L"__1"}, {L"_", L"__1", L"__2", L"__3", L"__1_1"}},
        // Folded by the code page.
        {28591, {L"\x30AE\x30A2", L"\x6B6F\x8ECA", L"_", L"\x00E9t\x00E9"}, {L"_", L"_1", L"__1", L"\x00E9t\x00E9"}},
        {932,
         {L"\x30AE\x30A2", L"\x6B6F\x8ECA", L"\x30AE\x30A2(2)", L"\x00E9"},
         {L"\x30AE\x30A2", L"\x6B6F\x8ECA", L"\x30AE\x30A2_1", L"_"}},
        {CP_UTF8,
         {L"\x30AE\x30A2", L"\x6B6F\x8ECA", L"\x30AE\x30A2"},
         {L"\x30AE\x30A2", L"\x6B6F\x8ECA", L"\x30AE\x30A2_1"}},
        // Names ending in dots, and dots first.
        {CP_UTF8, {L"Bolt.", L"Bolt", L"Bolt..", L".", L"./"}, {L"Bolt.", L"Bolt", L"Bolt..", L"_.", L"_._1"}},
    };
    for (const auto& c : cases) {
        KySetAnsiCodePage(c.codePage);
        const auto stems = StemsOfLayers(c.names);
        EXPECT_EQ(stems, c.stems) << c.codePage << " " << c.names.size();
        EXPECT_EQ(std::set<std::wstring>(stems.begin(), stems.end()).size(), stems.size());
        for (const auto& stem : stems) EXPECT_TRUE(!stem.empty() && stem.front() != L'.');
    }
    KySetAnsiCodePage(0);
}

// Two parts never share a file: when every number of a stem is taken the split is refused, as the layer names are.
TEST(ImportNames, TenThousandAndOneNamesOfOneStemAreRefused)
{
    // "s" and k written in the nine removed characters: distinct names, one stem.
    std::vector<std::wstring> names;
    for (int k = 0; k < 10001; ++k) {
        std::wstring name = L"s";
        for (int n = k; n > 0; n /= 9) name += L"<>:\"/\\|?*"[n % 9];
        names.push_back(name);
    }
    EXPECT_THROW(
        {
            try {
                StemsOfLayers(names);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "error part file number");
                throw;
            }
        },
        std::runtime_error);
    names.pop_back();
    const auto stems = StemsOfLayers(names);
    EXPECT_EQ(stems.back(), L"s_9999");
    EXPECT_EQ(std::set<std::wstring>(stems.begin(), stems.end()).size(), 10000u);
}

TEST(ImportNames, OnlyLayersWithoutSubLayersDecideEmptiness)
{
    // 0 has 1 and 2; 2 has 3.
    const std::vector<std::vector<int>> sub = {{1, 2}, {}, {3}, {}};
    EXPECT_TRUE(IsLayerSubtreeEmpty(sub, 0, {1, 3}));
    EXPECT_FALSE(IsLayerSubtreeEmpty(sub, 0, {1}));
    // Layer 2 owning bodies itself does not count: only 3 decides.
    EXPECT_TRUE(IsLayerSubtreeEmpty(sub, 2, {3}));
    EXPECT_FALSE(IsLayerSubtreeEmpty(sub, 1, {3}));
}

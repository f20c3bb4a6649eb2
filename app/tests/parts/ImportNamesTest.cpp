// The names and stems the import gives layers and their part files, and the emptiness of layer subtrees.
#include <gtest/gtest.h>

#include <clocale>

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
        {{L"(1)"}, {L""}},
        {{L"Arm)"}, {L"Arm)"}},
        {{L"Shaft (d141)", L"Shaft (c535)", L"Shaft _1"}, {L"Shaft ", L"Shaft _1", L"Shaft _1_1"}},
        {{L"a", L"A"}, {L"a", L"A"}},
        {{L"", L""}, {L"", L"_1"}},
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
    EXPECT_EQ(UniqueNames({L"a,b", L"a\xFF0C" L"b"}), (std::vector<std::wstring>{L"a\xFF0C" L"b", L"a\xFF0C" L"b_1"}));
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
    EXPECT_EQ(MakeUniqueFileStem(L"", used), L"");
    EXPECT_EQ(MakeUniqueFileStem(L"*", used), L"_1");
    EXPECT_EQ(used.size(), 5u);
}

TEST(ImportNames, AllStemsTakenGivesTheStemUnrecorded)
{
    std::set<std::wstring> used{L"s"};
    for (int k = 1; k <= 10000; ++k) used.insert(L"s_" + std::to_wstring(k));
    const std::size_t before = used.size();
    EXPECT_EQ(MakeUniqueFileStem(L"s", used), L"s");
    EXPECT_EQ(used.size(), before);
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

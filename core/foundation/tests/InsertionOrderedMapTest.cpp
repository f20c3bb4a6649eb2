// The walk follows the order keys went in, whatever their addresses; lookups, repeats and erasures keep it.
#include <gtest/gtest.h>

#include <kyfoundation/InsertionOrderedMap.h>

#include <string>
#include <vector>

namespace {

template <class Map>
std::vector<int> Values(const Map& map)
{
    std::vector<int> out;
    for (const auto& [key, value] : map) out.push_back(value);
    return out;
}

}  // namespace

TEST(InsertionOrderedMap, WalksInTheOrderKeysWentIn)
{
    int objects[5] = {};
    Ky::InsertionOrderedMap<int*, int> map;
    // Keys at falling addresses: an address-ordered map would walk them backwards.
    for (int i = 4; i >= 0; --i) map[&objects[i]] = 4 - i;
    EXPECT_EQ(Values(map), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(map.size(), 5u);

    // A repeated key keeps its place and its value; operator[] finds it.
    const auto [it, added] = map.emplace(&objects[2], 99);
    EXPECT_FALSE(added);
    EXPECT_EQ(it->second, 2);
    map[&objects[2]] = 7;
    EXPECT_EQ(Values(map), (std::vector<int>{0, 1, 7, 3, 4}));
    EXPECT_TRUE(map.try_emplace(&objects[2], 5).first == map.find(&objects[2]));

    // Erasing by key and by position: the rest keep their order and stay found.
    EXPECT_EQ(map.erase(&objects[3]), 1u);
    EXPECT_EQ(map.erase(&objects[3]), 0u);
    EXPECT_EQ(Values(map), (std::vector<int>{0, 7, 3, 4}));
    auto next = map.erase(map.find(&objects[4]));
    ASSERT_NE(next, map.end());
    EXPECT_EQ(next->second, 7);
    EXPECT_EQ(Values(map), (std::vector<int>{7, 3, 4}));
    for (int i : {0, 1, 2}) EXPECT_EQ(map.find(&objects[i])->first, &objects[i]) << i;
    EXPECT_EQ(map.find(&objects[4]), map.end());
    EXPECT_EQ(map.count(&objects[2]), 1u);

    // Erasing while walking, as the tessellation drops empty faces.
    for (auto walk = map.begin(); walk != map.end();) walk = walk->second == 3 ? map.erase(walk) : std::next(walk);
    EXPECT_EQ(Values(map), (std::vector<int>{7, 4}));
    map[&objects[3]] = 1;
    EXPECT_EQ(Values(map), (std::vector<int>{7, 4, 1}));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(&objects[0]), map.end());
}

// Past a handful of entries lookups go through the hash: the same answers, through erasures and regrowth.
TEST(InsertionOrderedMap, ALargeMapAnswersAsASmallOne)
{
    int objects[40] = {};
    Ky::InsertionOrderedMap<int*, int> map;
    std::vector<int> expected;
    for (int i = 39; i >= 0; --i) {
        EXPECT_TRUE(map.emplace(&objects[i], 39 - i).second);
        expected.push_back(39 - i);
    }
    EXPECT_FALSE(map.emplace(&objects[10], -1).second);
    EXPECT_EQ(Values(map), expected);
    for (int i = 0; i < 40; i += 3) EXPECT_EQ(map.erase(&objects[i]), 1u);
    std::erase_if(expected, [](int v) { return (39 - v) % 3 == 0; });
    EXPECT_EQ(Values(map), expected);
    for (int i = 0; i < 40; ++i) {
        const auto it = map.find(&objects[i]);
        if (i % 3 == 0)
            EXPECT_EQ(it, map.end()) << i;
        else if (it == map.end())
            ADD_FAILURE() << i;
        else
            EXPECT_EQ(it->second, 39 - i) << i;
    }
    for (int i = 0; i < 40; i += 3) map[&objects[i]] = 100 + i;
    EXPECT_EQ(map.size(), 40u);
    EXPECT_EQ(map.find(&objects[39])->second, 100 + 39);
    EXPECT_EQ((map.end() - 1)->first, &objects[39]);
}

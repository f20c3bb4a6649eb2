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

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "afxwin.h"
#include "atlimage.h"
#include "kytest/QtTest.h"
#include "kyui/ColorMap.h"

namespace {

using KyUI::ColorMap;

const ON_Color A(255, 0, 0);
const ON_Color B(0, 0, 255);
const ON_Color C(0, 255, 0);
const ON_Color D(255, 255, 0);

// Counts the calls of the hook.
class CountingMap : public ColorMap {
public:
    int updates = 0;
    using ColorMap::GetColorImpl;
    using ColorMap::ToHSVA;

protected:
    void OnUpdateColorTable() override { ++updates; }
};

void ExpectNear(const ON_Color& actual, const ON_Color& expected)
{
    EXPECT_NEAR(actual.Red(), expected.Red(), 1);
    EXPECT_NEAR(actual.Green(), expected.Green(), 1);
    EXPECT_NEAR(actual.Blue(), expected.Blue(), 1);
    EXPECT_NEAR(actual.Alpha(), expected.Alpha(), 1);
}

void ExpectInvalidMap(const std::function<void()>& call, const char* message = "invalid color map")
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(ColorMap, SetRefusesBadListsAndKeepsTheMap)
{
    CountingMap map;
    map.Set({0, 10}, {A, B});
    ASSERT_EQ(map.updates, 1);
    struct Case {
        std::vector<double> values;
        std::vector<ON_Color> colors;
    };
    const std::vector<Case> bad = {{{0}, {A}}, {{0, 1, 2}, {A, B}}, {{0, 2, 1}, {A, B, C}}, {{}, {}}, {{0}, {A, B, C}}};
    for (const Case& c : bad) ExpectInvalidMap([&] { map.Set(c.values, c.colors); });
    std::vector<double> values;
    std::vector<ON_Color> colors;
    map.Get(values, colors);
    EXPECT_EQ(values, (std::vector<double>{0, 10}));
    EXPECT_EQ(colors, (std::vector<ON_Color>{A, B}));
    EXPECT_EQ(map.updates, 1);
    map.Set({1, 1}, {A, B});
    EXPECT_EQ(map.updates, 2);
}

TEST(ColorMap, FormsAndCopies)
{
    CountingMap map;
    EXPECT_FALSE(map.IsStep());
    map.Set({0, 1}, {A, B});
    EXPECT_FALSE(map.IsStep());
    map.Set({0}, {A, B});
    EXPECT_TRUE(map.IsStep());
    CountingMap copy;
    copy = map;
    CountingMap constructed(copy);
    // The counters are copied along; the hook itself never ran for the copies.
    EXPECT_EQ(copy.updates, map.updates);
    EXPECT_EQ(constructed.updates, map.updates);
    std::vector<double> v;
    std::vector<ON_Color> c;
    constructed.Get(v, c);
    EXPECT_EQ(v, (std::vector<double>{0}));
    EXPECT_EQ(c, (std::vector<ON_Color>{A, B}));
}

TEST(ColorMap, InitializeStepExamples)
{
    struct Case {
        double min, max, step;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {0, 10, 3, {0, 3, 6, 9, 10}},
        {0, 10, 2.5, {0, 2.5, 5, 7.5, 10}},
        {0, 10, 0, {0, 10}},
        {5, 5, 1, {5}},
        {0, 10, -3, {0, 10}},
        {0, 10, std::nan(""), {0, 10}},
        {0, 1, 0.1, {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7, 0.7999999999999999, 0.8999999999999999, 1}}};
    for (const Case& c : cases) {
        CountingMap map;
        map.InitializeStep(c.min, c.max, A, B, c.step);
        std::vector<double> values;
        std::vector<ON_Color> colors;
        map.Get(values, colors);
        EXPECT_EQ(values, c.values) << c.min << " " << c.max << " " << c.step;
        ASSERT_EQ(colors.size(), c.values.size() + 1);
        EXPECT_EQ(colors.front(), A);
        ExpectNear(colors.back(), B);
        EXPECT_TRUE(map.IsStep());
        EXPECT_EQ(map.updates, 1);
    }
}

TEST(ColorMap, InitializersRefuseReversedRangesAndTooManySteps)
{
    CountingMap map;
    map.InitializeGradation(0, 1, A, B);
    ExpectInvalidMap([&] { map.InitializeStep(10, 0, A, B, 1); });
    ExpectInvalidMap([&] { map.InitializeGradation(10, 0, A, B); });
    // 65,537 values would be made: refused before anything is allocated.
    ExpectInvalidMap([&] { map.InitializeStep(0, 65536, A, B, 1); });
    ExpectInvalidMap([&] { map.InitializeStep(0, 1, A, B, 1e-300); });
    EXPECT_EQ(map.updates, 1);
    map.InitializeStep(0, 65535, A, B, 1);
    std::vector<double> v;
    std::vector<ON_Color> c;
    map.Get(v, c);
    EXPECT_EQ(v.size(), 65536u);
    map.InitializeGradation(3, 3, A, B);
    EXPECT_FALSE(map.IsStep());
}

TEST(ColorMap, StepQueries)
{
    ColorMap map;
    map.Set({0, 10}, {A, B, C});
    const std::vector<std::pair<double, std::pair<size_t, ON_Color>>> cases = {
        {-1, {0, A}}, {0, {0, A}}, {5, {1, B}}, {10, {1, B}}, {10.5, {2, C}}};
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(map.GetColorIndex(x), expected.first) << x;
        EXPECT_EQ(map.GetColor(x), expected.second) << x;
    }
}

TEST(ColorMap, GradationQueries)
{
    ColorMap map;
    map.Set({0, 10}, {A, B});
    const ON_Color half = ColorMap::InterporateColor(A, B, 0.5);
    const std::vector<std::pair<double, ON_Color>> cases = {{-1, A}, {0, A}, {5, half}, {10, B}, {11, B}};
    for (const auto& [x, expected] : cases) EXPECT_EQ(map.GetColor(x), expected) << x;
    // Hue blends as a plain number: red (0) to blue (4pi/3) passes green-ish hues, not magenta.
    EXPECT_GT(half.Green(), half.Red());

    map.Set({0, 5, 5, 10}, {A, B, C, D});
    ExpectNear(map.GetColor(5), B);
    ExpectNear(map.GetColor(5.1), ColorMap::InterporateColor(C, D, 0.1 / 5));
    const auto table = map.CreateColorTable(10, nullptr);
    ExpectNear(table[4], ColorMap::InterporateColor(A, B, 0.8));
    ExpectNear(table[5], C);
}

TEST(ColorMap, HsvaListIsReadWithIndexChecks)
{
    CountingMap map;
    map.Set({0, 10, 20}, {A, B, C});
    const std::vector<std::array<double, 4>> full = {CountingMap::ToHSVA(A), CountingMap::ToHSVA(B),
                                                     CountingMap::ToHSVA(C)};
    EXPECT_EQ(map.GetColorImpl(15, &full), map.GetColor(15));
    const std::vector<std::array<double, 4>> shortList(full.begin(), full.begin() + 2);
    EXPECT_THROW(map.GetColorImpl(15, &shortList), std::out_of_range);
    EXPECT_EQ(map.GetColorImpl(5, &shortList), map.GetColor(5));
    EXPECT_EQ(map.GetColorImpl(-5, &shortList), A);
    EXPECT_EQ(map.GetColorImpl(25, &shortList), C);
    map.Set({0, 10}, {A, B, C});
    const std::vector<std::array<double, 4>> none;
    EXPECT_EQ(map.GetColorImpl(5, &none), B);
}

TEST(ColorMap, MemberColorTables)
{
    ColorMap map;
    map.Set({0, 10}, {A, B});
    std::vector<double> positions;
    const auto table = map.CreateColorTable(5, &positions);
    EXPECT_EQ(positions, (std::vector<double>{0, 5}));
    ASSERT_EQ(table.size(), 5u);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(table[size_t(j)], ColorMap::InterporateColor(A, B, j * 0.2)) << j;
    EXPECT_EQ(map.CreateColorTable(1, nullptr), (std::vector<ON_Color>{A}));
    ExpectInvalidMap([&] { map.CreateColorTable(0, nullptr); }, "invalid color table size");

    map.Set({0, 10}, {A, B, C});
    const auto steps = map.CreateColorTable(9, &positions);
    EXPECT_EQ(positions, (std::vector<double>{3, 6}));
    const std::vector<ON_Color> expected = {A, A, A, B, B, B, C, C, C};
    EXPECT_EQ(steps, expected);

    map.Set({0}, {A, B});
    ExpectInvalidMap([&] { map.CreateColorTable(100, nullptr); }, "invalid color table size");

    // Equal ends: no span to spread over; the first colour fills the gradation.
    map.Set({4, 4}, {A, B});
    EXPECT_EQ(map.CreateColorTable(3, &positions), (std::vector<ON_Color>{A, A, A}));
    EXPECT_EQ(positions, (std::vector<double>{0, 0}));
}

TEST(ColorMap, EmptyMapQueriesThrow)
{
    ColorMap map;
    EXPECT_EQ(map.GetColorIndex(3), 0u);
    ExpectInvalidMap([&] { map.GetColor(1); });
    ExpectInvalidMap([&] { map.CreateColorTable(4, nullptr); });
}

TEST(ColorMap, StaticColorTables)
{
    EXPECT_TRUE(ColorMap::CreateColorTable(A, B, 0).empty());
    EXPECT_EQ(ColorMap::CreateColorTable(A, B, 1), (std::vector<ON_Color>{A}));
    const auto three = ColorMap::CreateColorTable(A, B, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], A);
    EXPECT_EQ(three[1], ColorMap::InterporateColor(A, B, 0.5));
    ExpectNear(three[2], B);
    EXPECT_THROW(ColorMap::CreateColorTable(A, B, -1), std::length_error);
    const ON_Color a0(10, 20, 30, 0), a1(10, 20, 30, 200);
    EXPECT_NEAR(ColorMap::InterporateColor(a0, a1, 0.5).Alpha(), 100, 1);
}

class ColorMapImage : public KyTest::QtTest {};

COLORREF Pixel(const ATL::CImage& image, int x, int y)
{
    return image.GetPixel(x, y);
}
bool IsWhite(COLORREF c)
{
    return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
}

TEST_F(ColorMapImage, BarRowsHoldTheTable)
{
    ColorMap map;
    map.Set({0, 10}, {ON_Color(0, 0, 0), ON_Color(0, 0, 128)});
    auto image = map.CreateImage(CSize(64, 20), L"");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 20);
    EXPECT_EQ(image->GetBPP(), 24);
    const auto table = map.CreateColorTable(64, nullptr);
    for (int y : {0, 10, 19})
        for (int x : {0, 31, 63}) EXPECT_EQ(Pixel(*image, x, y), table[size_t(x)].WindowsRGB()) << x << "," << y;
    EXPECT_FALSE(map.CreateImage(CSize(64, 0), nullptr));
    ExpectInvalidMap([&] { map.CreateImage(CSize(0, 10), nullptr); }, "invalid color table size");
}

TEST_F(ColorMapImage, TextIsCentred)
{
    ColorMap map;
    map.Set({0, 10}, {ON_Color(0, 0, 0), ON_Color(0, 0, 0)});
    auto image = map.CreateImage(CSize(200, 40), L"XXXX");
    ASSERT_TRUE(image);
    int left = 200, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (IsWhite(Pixel(*image, x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, 100, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 20, 5);
}

TEST_F(ColorMapImage, LabelsSitOnTheirPositions)
{
    ColorMap map;
    map.Set({0, 50, 100}, {ON_Color(0, 0, 0), ON_Color(0, 0, 0), ON_Color(0, 0, 0)});
    auto image = map.CreateImage(CSize(300, 40), nullptr);
    ASSERT_TRUE(image);
    // Columns holding white pixels: the three labels "0", "50" and "100" centred on 0, 150 and 300.
    std::vector<int> columns;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 40; ++y)
            if (IsWhite(Pixel(*image, x, y))) {
                columns.push_back(x);
                break;
            }
    ASSERT_FALSE(columns.empty());
    EXPECT_LT(columns.front(), 10);  // "0", half cut off at the left edge
    EXPECT_GT(columns.back(), 290);  // "100", half cut off at the right edge
    bool middle = false;
    for (int x : columns) middle |= (x > 135 && x < 165);
    EXPECT_TRUE(middle);
    for (int x : columns) EXPECT_TRUE(x < 20 || (x > 130 && x < 170) || x > 280) << x;
}

}  // namespace

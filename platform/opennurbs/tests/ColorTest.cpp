/*
 * Pins down how a colour is packed into 32 bits, how fractions and hue, saturation and value turn
 * into bytes, and how two colours compare. The first tests use small tables of hand-worked values.
 * The last one reads layer colours from the text facts beside the sample files and checks that the
 * same packing holds for them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {
TEST(Color, StorageIsRGBAInMemoryOrder)
{
    // Red sits in the lowest byte of the integer and alpha in the highest, so on a little-endian
    // machine the bytes in memory read red, green, blue, alpha.
    const ON_Color c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(unsigned(c), 0x44332211u);
    unsigned char bytes[4];
    const unsigned int packed = c;
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    EXPECT_EQ(c.WindowsRGB(), 0x00332211u);
    EXPECT_EQ(unsigned(ON_Color()), 0u);
    EXPECT_EQ(ON_Color(1, 2, 3).Alpha(), 0);
    EXPECT_TRUE(ON_Color::UnsetColor.IsUnset());
    // Unset is simply all four bytes at 255, so that colour cannot be used as an ordinary value.
    EXPECT_TRUE(ON_Color(255, 255, 255, 255).IsUnset());
    EXPECT_EQ(ON_Color::Gray126.Red(), 126);
    EXPECT_EQ(ON_Color(300, -5, 128, 999), ON_Color(255, 0, 128, 255));
}

TEST(Color, FractionalSettersRoundAsOpenNurbs)
{
    // Fractions are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.4999
    // gives 127.47 and so 127, and 0.002 gives 0.51 and so 1.
    struct Case {
        double f;
        int byte;
    } cases[] = {{0.0, 0}, {1.0, 255}, {0.5, 128}, {0.498, 127}, {0.4999, 127}, {-1.0, 0}, {2.0, 255}, {0.002, 1}};
    for (const Case& c : cases) {
        ON_Color color;
        color.SetFractionalRGBA(c.f, c.f, c.f, c.f);
        EXPECT_EQ(color.Red(), c.byte) << c.f;
        EXPECT_EQ(color.Alpha(), c.byte) << c.f;
    }
    ON_Color a(10, 20, 30, 40);
    a.SetFractionalAlpha(0.5);  // truncates: 127.5 -> 127
    EXPECT_EQ(a.Alpha(), 127);
    EXPECT_EQ(a.Red(), 10);
    // Setting only red, green and blue also resets alpha to 0, so a wanted alpha has to be set
    // afterwards.
    a.SetFractionalRGB(1.0, 0.0, 0.0);
    EXPECT_EQ(a, ON_Color(255, 0, 0, 0));
    EXPECT_DOUBLE_EQ(ON_Color(51, 0, 0).FractionRed(), 51 * 0.003921568627450980392156862745);
    a.SetRGBA(1, 2, 3, 4);
    a.SetRGB(5, 6, 7);
    EXPECT_EQ(a.Alpha(), 0);
}

TEST(Color, HueSaturationValue)
{
    // Hue is in radians with π/3 per sector. For (255,0,128) it lies between magenta at 5 and red
    // at 6 sectors, at 6 - 128/255. Greys have hue and saturation 0.
    struct Case {
        ON_Color c;
        double hue, saturation, value;
    } cases[] = {
        {{255, 0, 0}, 0.0, 1.0, 1.0},
        {{255, 255, 0}, ON_PI / 3, 1.0, 1.0},
        {{0, 255, 0}, 2 * ON_PI / 3, 1.0, 1.0},
        {{0, 0, 255}, 4 * ON_PI / 3, 1.0, 1.0},
        {{255, 0, 255}, 5 * ON_PI / 3, 1.0, 1.0},
        {{255, 0, 128}, (6.0 - 128.0 / 255.0) * ON_PI / 3, 1.0, 1.0},
        {{100, 100, 100}, 0.0, 0.0, 100.0 / 255.0},
        {{0, 0, 0}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.c.Hue(), c.hue);
        EXPECT_DOUBLE_EQ(c.c.Saturation(), c.saturation);
        EXPECT_DOUBLE_EQ(c.c.Value(), c.value);
        ON_Color back(1, 2, 3, 99);
        back.SetHSV(c.c.Hue(), c.c.Saturation(), c.c.Value());
        EXPECT_EQ(back, c.c) << unsigned(c.c);  // alpha back to 0
    }
    ON_Color wrapped;
    wrapped.SetHSV(2 * ON_PI + ON_PI / 3, 1.0, 1.0);
    EXPECT_EQ(wrapped, ON_Color(255, 255, 0));
    // An unset hue gives the unset colour and is not wrapped like a large angle.
    wrapped.SetHSV(ON_UNSET_VALUE, 1.0, 1.0);
    EXPECT_TRUE(wrapped.IsUnset());
}

TEST(Color, CompareIsTheWrappedDifference)
{
    EXPECT_EQ(ON_Color(2, 0, 0).Compare(ON_Color(1, 0, 0)), 1);
    EXPECT_EQ(ON_Color(0, 1, 0).Compare(ON_Color(0, 0, 0)), 256);
    // Alpha fills the top byte, so the difference 0xFF000000 is negative when read as a signed
    // int.
    EXPECT_LT(ON_Color(0, 0, 0, 255).Compare(ON_Color(0, 0, 0, 0)), 0);  // wraps to negative
}

// The facts print a layer colour as R,G,B,opacity with opacity = 255 - ON_Color's alpha.
TEST(Color, LayerColorsOfTheSampleFilesPack)
{
    KY_REQUIRE_TESTDATA(dir, "3dm");
    const std::regex layer_line(R"(^layer \d+ name=.* color=(\d+),(\d+),(\d+),(\d+) id=)");
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".facts") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, layer_line)) continue;
            const int r = std::stoi(m[1]), g = std::stoi(m[2]), b = std::stoi(m[3]), opacity = std::stoi(m[4]);
            const ON_Color c(r, g, b, 255 - opacity);
            const unsigned char file_bytes[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b,
                                                 (unsigned char)(255 - opacity)};
            unsigned int packed;
            std::memcpy(&packed, file_bytes, 4);
            EXPECT_EQ(unsigned(c), packed) << entry.path() << ": " << line;
            EXPECT_EQ(255 - c.Alpha(), opacity);
            EXPECT_EQ(ON_Color(packed).Red(), r);
            EXPECT_EQ(ON_Color(packed).Blue(), b);
            ++checked;
        }
    }
    // Without this the test would pass even if no line matched the pattern.
    EXPECT_GT(checked, 0);
}
}  // namespace

/*
 * Builds volume and segment colour tables from small presets, maps and segment records and
 * compares chosen entries with expected colours. Tables start out filled with a marker colour, so
 * an entry that was skipped, or a refused call that wrote nothing, can be told from a real result.
 * The preset tests go through MakeVolumeColorTable, where the check flags select threshold,
 * gradation or colour map display. The remaining tests call FillColorTableFromMap and
 * MakeSegmentColorTable directly, to reach positions outside the table and records that conflict
 * or are out of range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "kyui/VoxelColorTables.h"
#include "kywin32/StringTable.h"
#include "windows.h"

namespace {

using KyUI::VoxelColorTable;
using KyUI::VoxelDialog;
using Preset = VoxelDialog::PresetData;
using Segment = VoxelDialog::SegmentData;

// Returns a table on the heap, as its 65536 colours are a lot for a stack frame. The fill colour
// (1, 2, 3, 4) is not a result of any display tested here, so finding it means the entry was not
// written.
std::unique_ptr<VoxelColorTable> Table()
{
    auto t = std::make_unique<VoxelColorTable>();
    t->fill(ON_Color(1, 2, 3, 4));
    return t;
}

// Goes through ON_Color's own conversion from fractions, so the expected greys round as that class
// does; the alpha stays 0.
ON_Color Grey(double x)
{
    ON_Color c;
    c.SetFractionalRGB(x, x, x);
    return c;
}

// The cases never set colorV, so this is also the colour a new preset brings. Three arguments
// leave the alpha at 0, which is what kind 'v' compares with.
const ON_Color kColorV(152, 251, 152);

struct ThresholdCase {
    int nV, rmin, rmax, reverse;
    // Index ranges [from, to] and what they hold: 'V' colorV opaque, 'v' colorV alpha 0, 'g' grey ramp, 'k' black,
    // 'w' white.
    std::vector<std::tuple<int, int, char>> spans;
};

TEST(VoxelColorTables, ThresholdDisplay)
{
    // The threshold entry itself belongs to the coloured side in both directions: with nV 32767,
    // entry 32767 is 'V' reversed or not. Beyond the range the sides differ: for 1000 to 2000
    // unreversed, entries from 2001 keep the colour but lose their alpha, and those below 1000
    // turn black.
    const std::vector<ThresholdCase> cases = {
        {32767, 0, 65535, 0, {{32767, 65535, 'V'}, {0, 32766, 'g'}}},
        {32767, 0, 65535, 1, {{0, 32767, 'V'}, {32768, 65535, 'g'}}},
        {1500, 1000, 2000, 0, {{1500, 2000, 'V'}, {2001, 65535, 'v'}, {1000, 1499, 'g'}, {0, 999, 'k'}}},
        {1500, 1000, 2000, 1, {{1000, 1500, 'V'}, {0, 999, 'v'}, {1501, 2000, 'g'}, {2001, 65535, 'w'}}},
        {70000, 0, 65535, 0, {{65535, 65535, 'V'}, {0, 65534, 'g'}}},  // threshold clamped into the table
    };
    for (const auto& c : cases) {
        Preset s;
        s.nV = c.nV;
        s.range = {c.rmin, c.rmax};
        s.bReverse = c.reverse;
        auto table = Table();
        ASSERT_TRUE(KyUI::MakeVolumeColorTable(s, *table));
        // Samples both ends and the middle of each span: 1000 to 1499 reads entries 1000, 1249 and
        // 1499.
        for (const auto& [from, to, kind] : c.spans)
            for (int i : {from, (from + to) / 2, to}) {
                ON_Color expected;
                switch (kind) {
                    case 'V':
                        expected = ON_Color(152, 251, 152, 255);
                        break;
                    case 'v':
                        expected = kColorV;
                        break;
                    case 'g':
                        // The ramp spans the preset's range and not the table: entry 1249 in 1000
                        // to 2000 is 0.249 grey.
                        expected = Grey(double(i - c.rmin) / double(c.rmax - c.rmin));
                        break;
                    case 'k':
                        expected = ON_Color(0, 0, 0, 0);
                        break;
                    case 'w':
                        expected = ON_Color(255, 255, 255);
                        break;
                }
                EXPECT_EQ((*table)[size_t(i)], expected) << "nV=" << c.nV << " i=" << i << " kind=" << kind;
            }
    }
}

TEST(VoxelColorTables, BrightnessBendsTheRamp)
{
    Preset s;
    // A threshold at the top of the table leaves the whole range 0 to 1000 to the ramp.
    s.nV = 65535;
    s.range = {0, 1000};
    s.brightness = 2;
    auto table = Table();
    ASSERT_TRUE(KyUI::MakeVolumeColorTable(s, *table));
    // Entry 250 lies at 0.25 of the range and brightness 2 lifts it to 0.5, as a square root
    // would; the two ends stay where they were.
    EXPECT_EQ((*table)[250], Grey(0.5));
    EXPECT_EQ((*table)[1000], Grey(1.0));
    EXPECT_EQ((*table)[0], Grey(0.0));
}

TEST(VoxelColorTables, GradationDisplay)
{
    Preset s;
    s.bCheckV = 0;
    s.bCheckG = 1;
    s.nS = 1000;
    s.nE = 3000;
    // Preset colours are COLORREF values with red in the low byte, so this is red and the next one
    // blue.
    s.colorS = 0x000000FF;
    s.colorE = 0x00FF0000;
    s.nAlphaS = 20;
    s.nAlphaE = 200;
    auto table = Table();
    ASSERT_TRUE(KyUI::MakeVolumeColorTable(s, *table));
    // Entries below nS take the start colour together with its alpha 20, and those above nE the
    // end colour with alpha 200.
    EXPECT_EQ((*table)[0], ON_Color(255, 0, 0, 20));
    EXPECT_EQ((*table)[999], ON_Color(255, 0, 0, 20));
    EXPECT_EQ((*table)[1000], ON_Color(255, 0, 0, 20));
    // 2001 entries from 1000 to 3000, entry k at t = k / 2001.
    EXPECT_EQ((*table)[2000],
              KyUI::ColorMap::InterporateColor(ON_Color(255, 0, 0, 20), ON_Color(0, 0, 255, 200), 1000.0 / 2001));
    EXPECT_EQ((*table)[3001], ON_Color(0, 0, 255, 200));
    EXPECT_EQ((*table)[65534], ON_Color(0, 0, 255, 200));
    EXPECT_EQ((*table)[65535], ON_Color(0, 0, 255, 0));  // the range maximum is outside

    // Start above end: refused, the table untouched.
    s.nS = 5000;
    // A fresh table brings the marker back; the old one still holds the gradation from above.
    table = Table();
    EXPECT_FALSE(KyUI::MakeVolumeColorTable(s, *table));
    EXPECT_EQ((*table)[7], ON_Color(1, 2, 3, 4));
}

TEST(VoxelColorTables, ColorMapDisplay)
{
    const ON_Color a(10, 0, 0, 100), b(0, 10, 0, 100), c(0, 0, 10, 100);
    Preset s;
    s.bCheckV = 0;
    s.range = {5, 30};
    // No map: the default over the range, blue with alpha 0 to red with alpha 10.
    auto table = Table();
    ASSERT_TRUE(KyUI::MakeVolumeColorTable(s, *table));
    EXPECT_EQ((*table)[4], ON_Color(0, 0, 255, 0));
    EXPECT_EQ((*table)[5], ON_Color(0, 0, 255, 0));
    // The range 5 to 30 has 26 entries, so entry 29 is number 24, at t = 24 / 26.
    EXPECT_EQ((*table)[29].Red(),
              KyUI::ColorMap::InterporateColor(ON_Color(0, 0, 255, 0), ON_Color(255, 0, 0, 10), 24.0 / 26).Red());
    ON_Color top = KyUI::ColorMap::InterporateColor(ON_Color(0, 0, 255, 0), ON_Color(255, 0, 0, 10), 25.0 / 26);
    top.SetAlpha(0);  // the range maximum is outside
    EXPECT_EQ((*table)[30], top);
    EXPECT_EQ((*table)[31], ON_Color(255, 0, 0, 0));

    // Fractional positions fill from the truncated values: 10.9 .. 20.9 covers entries 10 to 20.
    s.pColorMap = std::make_shared<KyUI::ColorMap>();
    s.pColorMap->Set({10.9, 20.9}, {a, b});
    // The full range takes in the entries around the map, so 9 and 21 can be compared with the end
    // colours, alpha included.
    s.range = {0, 65535};
    ASSERT_TRUE(KyUI::MakeVolumeColorTable(s, *table));
    const auto strip = s.pColorMap->CreateColorTable(11, nullptr);
    for (int i = 10; i <= 20; ++i) EXPECT_EQ((*table)[size_t(i)], strip[size_t(i - 10)]) << i;
    EXPECT_EQ((*table)[9], a);
    EXPECT_EQ((*table)[21], b);

    // A step map's margins and bands come from the member colour table.
    s.pColorMap->Set({100, 200}, {a, b, c});
    ASSERT_TRUE(KyUI::MakeVolumeColorTable(s, *table));
    // Positions 100 to 200 make 101 entries. Two positions with three colours are what makes this
    // a step map.
    const auto steps = s.pColorMap->CreateColorTable(101, nullptr);
    for (int i = 100; i <= 200; i += 7) EXPECT_EQ((*table)[size_t(i)], steps[size_t(i - 100)]) << i;
}

// Covers maps that overlap the table partly, wholly or not at all, and ends that are too large to
// be used as indexes.
TEST(VoxelColorTables, MapsBeyondTheTableStayInside)
{
    const ON_Color a(10, 0, 0, 100), b(0, 10, 0, 100);
    struct Case {
        double first, last;
        bool ok;
    };
    // The map from -1e9 to 1e9 is refused although both ends fit an int; it would span
    // 2,000,000,001 entries.
    const std::vector<Case> cases = {{-100, 100, true},
                                     {65000, 70000, true},
                                     {-5, 70000, true},
                                     {70000, 80000, true},
                                     {-200, -100, true},
                                     {-1e10, 5, false},
                                     {0, 1e12, false},
                                     {-1e9, 1e9, false},
                                     // Ending at INT_MAX: nothing lies past it.
                                     {2147483000.0, 2147483647.0, true},
                                     {2147483647.0, 2147483647.0, true}};
    for (const auto& c : cases) {
        KyUI::ColorMap map;
        map.Set({c.first, c.last}, {a, b});
        auto table = Table();
        // With 65536 as the upper bound, entry 65535 keeps the map's alpha, unlike the range
        // maximum in the preset tests.
        ASSERT_EQ(KyUI::FillColorTableFromMap(map, 0, 65535 + 1, *table), c.ok) << c.first << ".." << c.last;
        // Leaving here also keeps the casts below away from values such as 1e12, whose conversion
        // to int is undefined.
        if (!c.ok) {
            EXPECT_EQ((*table)[0], ON_Color(1, 2, 3, 4));
            continue;
        }
        const int first = int(c.first), last = int(c.last);
        const auto strip = map.CreateColorTable(last - first + 1, nullptr);
        for (int i : {0, 1, 30000, 65000, 65535}) {
            // For the map from -100 to 100, entry 0 is strip[100] and entry 30000 lies past the
            // end, so it is b.
            const ON_Color expected = i < first ? a : i > last ? b : strip[size_t(i - first)];
            EXPECT_EQ((*table)[size_t(i)], expected) << c.first << ".." << c.last << " i=" << i;
        }
    }
}

TEST(VoxelColorTables, SegmentTable)
{
    Segment plain;
    EXPECT_EQ(plain.EncodeColor(), ON_Color(255, 255, 255, 250));
    EXPECT_EQ(plain.name, L"New");
    // The default name is chosen when a record is constructed, so the language has to be set
    // before the temporary is made.
    SetThreadUILanguage(kywin32::kLangJapanese);
    EXPECT_EQ(Segment().name, L"新規");
    SetThreadUILanguage(0);
    Segment hidden;
    hidden.display_type = 2;
    hidden.opacity_type = 0;
    hidden.opacity = 3;
    EXPECT_EQ(hidden.EncodeColor().Alpha(), 40);

    // Ids 7, 9 and 11 get records, with 7 appearing twice; ids without a record must still come
    // out with a defined colour.
    std::vector<Segment> segments(4);
    segments[0].id = 7;
    segments[0].color = 0x000000FF;
    segments[1].id = 9;
    segments[1].display_type = 0;
    segments[1].opacity = 30;
    segments[2].id = 7;  // a later record of id 7 wins
    segments[2].color = 0x0000FF00;
    segments[2].opacity = 50;
    segments[3].id = 11;
    segments[3].display_type = 2;
    auto selected = std::make_unique<KyUI::SegmentFlags>();
    selected->fill(false);
    (*selected)[11] = true;  // selected shows the picked colour even when hidden
    (*selected)[500] = true;
    auto table = Table();
    KyUI::MakeSegmentColorTable(segments, *selected, 0x000000FF, *table);
    EXPECT_EQ((*table)[0], ON_Color(255, 255, 255, 141));
    EXPECT_EQ((*table)[7], ON_Color(0, 255, 0, 200));
    // The alpha carries the display type as well as the opacity: type 0 with opacity 30 gives 70,
    // while the default type of id 7 with opacity 50 gives 200.
    EXPECT_EQ((*table)[9], ON_Color(255, 255, 255, 70));
    EXPECT_EQ((*table)[11], ON_Color(255, 0, 0, 250));
    // No record has id 500; being selected is enough to get the picked colour.
    EXPECT_EQ((*table)[500], ON_Color(255, 0, 0, 250));
    EXPECT_EQ((*table)[65535], ON_Color(255, 255, 255, 141));

    segments[1].display_type = 3;
    table = Table();
    EXPECT_THROW(KyUI::MakeSegmentColorTable(segments, *selected, 0, *table), std::runtime_error);
    // A successful call writes entry 0, so the marker here shows that the bad record was found
    // before the table was filled.
    EXPECT_EQ((*table)[0], ON_Color(1, 2, 3, 4));
}

}  // namespace

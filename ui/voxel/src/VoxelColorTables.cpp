/*
 * Computes the 65536-entry colour tables for volumes and segments from the dialog's settings, one
 * entry per 16-bit value or segment id. A volume table comes from a threshold or from a colour
 * map, which may be a two-point gradation, the user's map or a default ramp. Each function fills a
 * separate table on the heap and copies it out at the end, so a failure leaves the caller's table
 * untouched.
 */
#include "kyui/VoxelColorTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>

#include "kyrender/KyvModelDrawer.h"

namespace KyUI {

namespace {

constexpr int kLast = 65535;
// A map spanning more entries than this would allocate gigabytes for a 65536-entry table.
constexpr std::int64_t kMaxMapSpan = std::int64_t(1) << 24;

ON_Color WithAlpha(unsigned long colorref, int alpha)
{
    ON_Color c(static_cast<unsigned int>(colorref));
    c.SetAlpha(alpha);
    return c;
}

// Entries on the threshold's side get the threshold colour, whether in range or not, but alpha 255
// only inside the range. The rest of the range is a grey ramp.
void FillThreshold(const VoxelDialog::PresetData& s, VoxelColorTable& table)
{
    const int t = std::clamp(s.nV, 0, kLast);
    const int rmin = s.range[0];
    const int rmax = s.range[1];
    // Brightness 1 gives a straight ramp and higher values lift the middle. For range 100..300 and
    // brightness 2, value 150 gives the square root of 50/200, which is 0.5.
    const double exponent = 1.0 / double(s.brightness);
    const ON_Color threshold(static_cast<unsigned int>(s.colorV));
    const ON_Color outside = s.bReverse ? ON_Color(255, 255, 255) : ON_Color();
    for (int i = 0; i <= kLast; ++i) {
        // The threshold value itself belongs to the coloured side in both directions.
        const bool side = s.bReverse ? i <= t : i >= t;
        const bool inside = rmin <= i && i <= rmax;
        ON_Color& c = table[size_t(i)];
        if (side) {
            c = threshold;
            if (inside) c.SetAlpha(255);
        } else if (inside) {
            // A range of one value has no ramp: that value is full white.
            const double x = rmax > rmin ? std::pow(double(i - rmin) / double(rmax - rmin), exponent) : 1.0;
            c = ON_Color();
            c.SetFractionalRGB(x, x, x);
        } else {
            c = outside;
        }
    }
}

}  // namespace

// Samples the map over its own span, extends its end colours to both ends of the table and clears
// alpha outside the given range. Returns false for an empty map, stops beyond int, too wide a span
// or an exception.
bool FillColorTableFromMap(const ColorMap& map, int rangeMin, int rangeMax, VoxelColorTable& table)
{
    try {
        std::vector<double> values;
        std::vector<ON_Color> colors;
        map.Get(values, colors);
        if (values.empty() || colors.empty()) return false;
        const double front = std::trunc(values.front());
        const double back = std::trunc(values.back());
        constexpr double intMin = double(std::numeric_limits<int>::min());
        constexpr double intMax = double(std::numeric_limits<int>::max());
        // Written as a negated "within" test so that NaN, for which every comparison is false, is
        // refused too. Converting such values to int would be undefined.
        if (!(front >= intMin && front <= intMax && back >= intMin && back <= intMax)) return false;
        const int first = int(front);
        const int last = int(back);
        // Computed in 64 bits, since the distance between two ints can exceed an int.
        const std::int64_t span = std::int64_t(last) - first + 1;
        if (span > kMaxMapSpan) return false;
        const std::vector<ON_Color> s = map.CreateColorTable(int(span), nullptr);

        auto result = std::make_unique<VoxelColorTable>();
        // Only the part of the map that overlaps 0..65535 is copied.
        const int lo = std::max(first, 0);
        const int hi = std::min(last, kLast);
        // The bound is capped for maps that start beyond the table, whose first colour then fills
        // all of it.
        for (int i = 0; i < std::min(first, kLast + 1); ++i) (*result)[size_t(i)] = colors.front();
        // The samples start at the map's first value: for a map from -10 to 20, entry 0 takes
        // sample 10.
        for (int i = lo; i <= hi; ++i) (*result)[size_t(i)] = s[size_t(i - first)];
        // Past the map's end: none when it reaches the table's (last + 1 would overflow at INT_MAX).
        const int after = last >= kLast ? kLast + 1 : std::max(last + 1, 0);
        for (int i = after; i <= kLast; ++i) (*result)[size_t(i)] = colors.back();
        // Only alpha is cleared; the colour stays.
        for (int i = 0; i < std::min(rangeMin, kLast + 1); ++i) (*result)[size_t(i)].SetAlpha(0);
        for (int i = std::max(rangeMax, 0); i <= kLast; ++i) (*result)[size_t(i)].SetAlpha(0);
        table = *result;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The first setting that applies wins: threshold, then gradation, then the user's map, and last a
// blue to red ramp across the range.
bool MakeVolumeColorTable(const VoxelDialog::PresetData& settings, VoxelColorTable& table)
{
    const int rmin = settings.range[0];
    const int rmax = settings.range[1];
    if (settings.bCheckV) {
        auto result = std::make_unique<VoxelColorTable>();
        FillThreshold(settings, *result);
        table = *result;
        return true;
    }
    try {
        if (settings.bCheckG) {
            // The gradation is handled as a map with two stops, at nS and nE, each with its own
            // alpha.
            ColorMap gradation;
            gradation.Set({double(settings.nS), double(settings.nE)},
                          {WithAlpha(settings.colorS, settings.nAlphaS), WithAlpha(settings.colorE, settings.nAlphaE)});
            return FillColorTableFromMap(gradation, rmin, rmax, table);
        }
        if (settings.pColorMap) return FillColorTableFromMap(*settings.pColorMap, rmin, rmax, table);
        ColorMap initial;
        initial.Set({double(rmin), double(rmax)}, {ON_Color(0, 0, 255, 0), ON_Color(255, 0, 0, 10)});
        return FillColorTableFromMap(initial, rmin, rmax, table);
    } catch (const std::exception&) {
        return false;
    }
}

// Written in layers where the later one wins: a common value for ids without a segment, then each
// segment's colour, then the picked colour for selected ids, even those without a segment.
void MakeSegmentColorTable(const std::vector<VoxelDialog::SegmentData>& segments, const SegmentFlags& selected,
                           unsigned long pickedColor, VoxelColorTable& table)
{
    auto result = std::make_unique<VoxelColorTable>();
    result->fill(Ky::KyvModelDrawer::EncodeSegmentColor(0x00FFFFFF, 0, 0, 100));
    for (const auto& segment : segments) (*result)[segment.id] = segment.EncodeColor();
    const ON_Color picked = Ky::KyvModelDrawer::EncodeSegmentColor(pickedColor, 1, 1, 100);
    for (size_t id = 0; id < selected.size(); ++id)
        if (selected[id]) (*result)[id] = picked;
    table = *result;
}

}  // namespace KyUI

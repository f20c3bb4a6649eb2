// The volume and segment colour tables of the voxel display and the encoded segment colour: the alpha byte of a
// segment's colour carries how the segment shows over the volume colour.
#include "kyrender/KyvModelDrawer.h"

#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kyrender/KyvModelDrawerStatus.h"

namespace Ky {

namespace {

constexpr int kHidden = 40;
constexpr int kVolumeOpacity = 40;  // 41 to 140: the volume colour at (code - 40) %
constexpr int kVolumePlain = 141;
constexpr int kSegmentZero = 150;
constexpr int kSegmentOpacity = 150;  // 151 to 250: the segment colour at (code - 150) %
constexpr int kSegmentVolumeAlpha = 251;

// Below this many entries a team costs more than the fill it shares (a copy-shaped loop: the copy loop of
// bench_parallel_policy beside busy threads); the tables have a few hundred.
constexpr std::size_t kParallelColorEntries = 32768;

template <class Fill>
void FillTable(KyvModelDrawer::ColorTable& table, Fill fill)
{
    const int n = static_cast<int>(table.size());
#pragma omp parallel for schedule(static) if (Parallel::Worth(table.size(), kParallelColorEntries))
    for (int i = 0; i < n; ++i) table[i] = fill(i);
}

}  // namespace

void KyvModelDrawer::SetVolumeColorTable(const ColorTable& table)
{
    m_volumeColorTable = table;
    m_status->IncVolumeColorTableCount();
}

void KyvModelDrawer::SetSegmentColorTable(const ColorTable& table)
{
    m_segmentColorTable = table;
    m_status->IncSegmentColorTableCount();
}

void KyvModelDrawer::SetDefaultVolumeColorTable()
{
    FillTable(m_volumeColorTable, [](int i) {
        const int g = i / 256;
        ON_Color c;
        c.SetRGBA(g, g, g, g);
        return c;
    });
    m_status->IncVolumeColorTableCount();
}

void KyvModelDrawer::SetDefaultSegmentColorTable()
{
    FillTable(m_segmentColorTable, [](int i) {
        const int v = i % 256;
        const double hue = ((7 * v) % 16) * ON_PI / 8.0;
        const double saturation = (4 - (v / 16) % 4) * 0.25;
        const double value = (4 - v / 64) * 0.25;
        ON_Color c;
        c.SetHSV(hue, saturation, value);
        c.SetAlpha(250);
        return c;
    });
    m_status->IncSegmentColorTableCount();
}

ON_Color KyvModelDrawer::EncodeSegmentColor(unsigned long rgb, unsigned char displayType, unsigned char opacityType,
                                            unsigned char opacity)
{
    int code = 0;
    switch (displayType) {
        case 0:
        case 1: {
            const bool volume = displayType == 0;
            if (opacityType == 0)
                code = volume ? kVolumePlain : kSegmentVolumeAlpha;
            else if (opacityType == 1)
                code = (volume ? kVolumeOpacity : kSegmentOpacity) + opacity;
            else
                throw std::runtime_error("invalid segment opacity type");
            break;
        }
        case 2:
            code = kHidden;
            break;
        default:
            throw std::runtime_error("invalid segment display type");
    }
    return ON_Color(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                    static_cast<int>((rgb >> 16) & 0xFF), code);
}

ON_Color KyvModelDrawer::DecodeSegmentColor(const ON_Color& volumeColor, const ON_Color& segmentColor)
{
    const int code = segmentColor.Alpha();
    if (code == kHidden || code == kSegmentZero) return ON_Color(0u);
    if (code == kVolumePlain) return volumeColor;
    ON_Color result;
    if (code == kSegmentVolumeAlpha) {
        result = segmentColor;
        result.SetAlpha(volumeColor.Alpha());
    } else if (code > kVolumeOpacity && code < kVolumePlain) {
        result = volumeColor;
        result.SetFractionalAlpha((code - kVolumeOpacity) * 0.01);
    } else if (code > kSegmentOpacity && code < kSegmentVolumeAlpha) {
        result = segmentColor;
        result.SetFractionalAlpha((code - kSegmentOpacity) * 0.01);
    } else {
        throw std::runtime_error("invalid segment color encoding");
    }
    return result;
}

}  // namespace Ky

#pragma once
// KyUI::VoxelDialog: the dialog that sets how voxel volumes are shown in every 3D view. This header holds
// its display records (one segment, one named preset) and the reader and writer of its preset file.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kyui/ColorMap.h"
#include "opennurbs_color.h"

namespace KyUI {

class VoxelDialog {
public:
    // The display record of one voxel segment.
    struct SegmentData {
        SegmentData();

        bool operator==(const SegmentData& other) const = default;
        // The drawer's segment colour code; throws on a display or opacity type out of range.
        ON_Color EncodeColor() const;

        unsigned short id = 0;
        unsigned char display_type = 1;  // 0 volume colour, 1 segment colour, 2 hidden
        unsigned char opacity_type = 1;  // 0 as the volume, 1 `opacity` percent
        unsigned char opacity = 100;
        unsigned long color = 0x00FFFFFF;  // COLORREF
        std::wstring name;
        bool lock = true;
    };

    // One named set of voxel display settings with its segments. Copies share the colour map.
    struct PresetData {
        std::wstring sName;
        int bCheckV = 1;
        int bCheckG = 0;
        int bCheckM = 0;
        int bReverse = 0;
        int nV = 0x7FFF;
        int nS = 0;
        int nE = 0xFFFF;
        int nAlphaS = 0;
        int nAlphaE = 255;
        int nAlphaB = 255;
        unsigned long colorV = 0x0098FB98;  // RGB(152, 251, 152)
        unsigned long colorS = 0x00000000;
        unsigned long colorE = 0x00FFFFFF;
        std::array<unsigned long, 2> colorP = {0x00FF00FF, 0x000000FF};  // hit magenta, picked red
        unsigned long colorB = 0x00FF0000;                               // blue
        int nWidthB = 0;
        std::array<int, 2> range = {0, 65535};
        int brightness = 1;
        std::shared_ptr<ColorMap> pColorMap;
        std::vector<SegmentData> segments;
    };

    using PresetMap = std::map<std::wstring, PresetData>;

    // Reads a ".vop" file, or else the older single-preset file. On failure shows the error in a message box,
    // returns false and leaves `current` and `presets` as they were. Presets whose values the dialog would
    // refuse (range, brightness, alphas, border width) fail the load.
    static bool LoadPreset(const wchar_t* path, std::wstring& current, PresetMap& presets);
};

// Writes a ".vop" file through a temporary file, so a failure keeps the old one; the error is shown in a
// message box and the result is false.
bool SaveVoxelPresetFile(const wchar_t* path, const std::wstring& current, const VoxelDialog::PresetMap& presets);

}  // namespace KyUI

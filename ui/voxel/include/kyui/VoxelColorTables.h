#pragma once
// The colour tables that the voxel dialog hands to the model drawers, as functions of its settings: the volume
// table indexed by raw voxel value (alpha is opacity) and the segment table indexed by segment id (alpha is
// the drawer's display code).
#include <array>
#include <vector>

#include "kyui/VoxelDialog.h"

namespace KyUI {

using VoxelColorTable = std::array<ON_Color, 65536>;
using SegmentFlags = std::array<bool, 65536>;

// Threshold, gradation or colour-map display, by the first of bCheckV, bCheckG set. The colour-map display
// uses settings.pColorMap, or the default map over the range when it has none. False, with `table` untouched,
// when the settings make no table.
bool MakeVolumeColorTable(const VoxelDialog::PresetData& settings, VoxelColorTable& table);

// Fills `table` from the map over its truncated first and last values (only what falls inside 0..65535) and
// clears the alpha byte outside [rangeMin, rangeMax). False, with `table` untouched, for a map the table cannot
// be made from.
bool FillColorTableFromMap(const ColorMap& map, int rangeMin, int rangeMax, VoxelColorTable& table);

// White at the volume's opacity, then each segment's code in list order (a later record of an id wins), then
// the picked colour at 100 % on every selected id. Throws on a segment code out of range, table untouched.
void MakeSegmentColorTable(const std::vector<VoxelDialog::SegmentData>& segments, const SegmentFlags& selected,
                           unsigned long pickedColor, VoxelColorTable& table);

}  // namespace KyUI

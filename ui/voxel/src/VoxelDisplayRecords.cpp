/*
 * Gives a new segment record its default name from the string table registered here, and has the
 * model drawer pack a record's colour, display type and opacity into one colour value.
 */
#include "kyfoundation/Strings.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyui/VoxelDialog.h"
#include "kywin32/StringTable.h"

namespace KyUI {

namespace {

constexpr unsigned int IDS_KYUI_SEGMENT_NEW = 2095;

const kywin32::StringResource kVoxelRecordStrings[] = {
    {IDS_KYUI_SEGMENT_NEW, L"New", L"新規"},
};
KY_REGISTER_STRING_TABLE(kVoxelRecordStrings);

}  // namespace

VoxelDialog::SegmentData::SegmentData() : name(Ky::LoadResourceString(IDS_KYUI_SEGMENT_NEW)) {}

ON_Color VoxelDialog::SegmentData::EncodeColor() const
{
    return Ky::KyvModelDrawer::EncodeSegmentColor(color, display_type, opacity_type, opacity);
}

}  // namespace KyUI

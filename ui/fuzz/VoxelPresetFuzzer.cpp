// libFuzzer target: any bytes as a ".vop" voxel display preset file, read as the voxel dialog imports it; what reads
// is written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzFile.h"
#include "kyui/VoxelDialog.h"
#include "kywin32/MessageBox.h"

namespace {

// A refused file is reported in a message box: answered at once.
int Answer(HWND, LPCWSTR, LPCWSTR, UINT type)
{
    return kywin32::DefaultMessageBoxButton(type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const auto previous = kywin32::SetMessageBoxHook(&Answer);
    (void)previous;
    const std::string& path = WriteFuzzFile(data, size, ".vop");
    const std::wstring wide(path.begin(), path.end());
    std::wstring current;
    KyUI::VoxelDialog::PresetMap presets;
    if (KyUI::VoxelDialog::LoadPreset(wide.c_str(), current, presets) &&
        KyUI::SaveVoxelPresetFile(wide.c_str(), current, presets)) {
        KyUI::VoxelDialog::PresetMap again;
        KyUI::VoxelDialog::LoadPreset(wide.c_str(), current, again);
    }
    return 0;
}

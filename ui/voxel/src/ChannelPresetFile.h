#pragma once
// The channel preset file (".chp"): a wide Boost XML archive of the current preset's name and the channel
// dialog's preset table; and the file dialog that chooses one.
#include <afxwin.h>

#include <string>

#include "kyui/VoxelChannelDialog.h"

namespace KyUI {

namespace detail {

// Throws std::exception with the text to show; `current` and `presets` are changed only on success. A class
// version above 0 and more than 16 channel entries are refused; fewer entries leave the rest at (false, 0); a
// key that occurs twice keeps its first preset.
void ReadChannelPresetFile(const std::wstring& path, std::wstring& current, VoxelChannelDialog::PresetMap& presets);
// Through a temporary file beside `path`, header version 18, UTF-8 with CR LF; throws on failure, the old file kept.
void WriteChannelPresetFile(const std::wstring& path, const std::wstring& current,
                            const VoxelChannelDialog::PresetMap& presets);

}  // namespace detail

// Asks for a ".chp" path (an open or a save dialog) in the folder chosen last; empty on cancel.
CString SelectChannelPresetFile(bool open);

}  // namespace KyUI

// libFuzzer target: any bytes as a ".chp" channel preset file, read as the channel dialog imports it; what reads is
// written back and must read again to the same presets.
// KY_FUZZ_WRITE_SEEDS=<folder> writes a few files of the program's own writer there to start the corpus, then exits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "ChannelPresetFile.h"
#include "FuzzFile.h"

namespace {

using KyUI::VoxelChannelDialog;

void WriteSeeds(const std::string& folder)
{
    VoxelChannelDialog::PresetMap presets;
    KyUI::detail::WriteChannelPresetFile(std::filesystem::path(folder + "/empty.chp").wstring(), L"", presets);
    VoxelChannelDialog::PresetData blend;
    blend.name = L"blend";
    blend.selected_channel = -1;
    for (std::size_t i = 0; i < VoxelChannelDialog::MaxChannels; ++i) blend.blends[i] = {i % 3 == 0, int(i * 16)};
    presets[L"blend"] = blend;
    VoxelChannelDialog::PresetData alone;
    alone.name = L"チャンネル 2";
    alone.selected_channel = 2;
    presets[alone.name] = alone;
    KyUI::detail::WriteChannelPresetFile(std::filesystem::path(folder + "/two.chp").wstring(), L"blend", presets);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KY_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".chp");
    const std::wstring wide(path.begin(), path.end());
    std::wstring current;
    VoxelChannelDialog::PresetMap presets;
    try {
        KyUI::detail::ReadChannelPresetFile(wide, current, presets);
    } catch (const std::exception&) {
        return 0;  // refused, with the text the dialog shows
    }
    const std::wstring copy = wide + L".copy.chp";
    KyUI::detail::WriteChannelPresetFile(copy, current, presets);
    std::wstring currentAgain;
    VoxelChannelDialog::PresetMap again;
    KyUI::detail::ReadChannelPresetFile(copy, currentAgain, again);
    if (currentAgain != current || again != presets) std::abort();
    return 0;
}

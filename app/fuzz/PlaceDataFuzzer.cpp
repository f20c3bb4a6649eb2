// libFuzzer target: any bytes as received placement text and parts-list text (split at the first NUL), read as a
// peer's message is; what reads is written to both files and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"

namespace {

std::wstring Widen(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::size_t split = 0;
    while (split < size && data[split] != 0) ++split;
    const std::wstring place = Widen(data, split);
    const std::wstring parts = split < size ? Widen(data + split + 1, size - split - 1) : std::wstring();
    const std::vector<std::wstring> titles{L"Material", L"Note"};
    C3DPlaceDataList records;
    if (!ReadPlaceInfoText(L"fuzz", place, records)) return 0;
    if (!ReadPartsListText(L"fuzz", parts, records, titles)) return 0;
    static const std::string folder =
        std::filesystem::temp_directory_path().string() + "/ky-fuzz-place-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::wstring place_path(folder.begin(), folder.end()), parts_path = place_path + L"/PartsList.csv";
    if (WritePlaceInfoFile(place_path + L"/PlaceInfo.csv", records) &&
        WritePartsListFile(parts_path, records, titles, false)) {
        C3DPlaceDataList again;
        if (ReadPlaceInfoFile(place_path + L"/PlaceInfo.csv", again)) ReadPartsListFile(parts_path, again, titles);
    }
    return 0;
}

// libFuzzer target: any bytes as a .png file whose resolution chunk is rewritten in place.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "kyfoundation/PngResolution.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".png");
    const std::wstring widePath(path.begin(), path.end());
    Ky::KywModifyPngResolution(widePath.c_str(), 96, 300);
    return 0;
}

// libFuzzer target: any bytes as a .tga file, read into an image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "kyrender/WindowsHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".tga");
    ATL::CImage image;
    Ky::LoadTGA(std::wstring(path.begin(), path.end()), image);
    return 0;
}

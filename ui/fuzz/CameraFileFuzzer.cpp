// libFuzzer target: any bytes as "CameraPreset.xml", read as the camera palette reads it (the current form, then
// the older one); what reads is written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzFile.h"
#include "kyui/CommonWorkspaceCamera.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".xml");
    KyUI::CommonWorkspaceCamera cameras(std::wstring(path.begin(), path.end()));
    if (cameras.Load()) {
        cameras.Save();
        cameras.Load();
    }
    // A file that did not read is moved aside before the next save.
    for (const char* left : {".unread", ".unread.2"}) std::remove((path + left).c_str());
    return 0;
}

// libFuzzer target: any bytes as "AppSetting.xml" in the settings folder, loaded as the program starts and saved
// as it ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "merovant/AppSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::filesystem::path home = [] {
        auto folder = std::filesystem::temp_directory_path() / ("ky-fuzz-settings-" + std::to_string(::getpid()));
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        std::filesystem::create_directories(folder / "Orvane" / "Tarvik");
        return folder;
    }();
    const auto folder = home / "Orvane" / "Tarvik";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    if (FILE* fp = std::fopen((folder / "AppSetting.xml").c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
    AppSetting settings;
    if (settings.Load()) settings.Save();
    return 0;
}

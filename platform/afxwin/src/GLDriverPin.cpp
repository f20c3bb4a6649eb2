#include "GLDriverPin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KY_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KY_ADDRESS_SANITIZER 1
#endif

namespace KyWin {

namespace {

// Mesa's drivers: "<name>_dri.so" in its dri directory, or one libgallium for all of them in newer releases.
[[maybe_unused]] bool IsGLDriver(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const std::size_t length = std::strlen(name);
    constexpr const char suffix[] = "_dri.so";
    constexpr std::size_t suffixLength = sizeof(suffix) - 1;
    return (length > suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0) ||
           std::strncmp(name, "libgallium", 10) == 0;
}

}  // namespace

void PinGLDriversUnderSanitizer()
{
#if defined(KY_ADDRESS_SANITIZER)
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name && IsGLDriver(info->dlpi_name))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD only changes the flags of a module already there; the handle is kept on purpose.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace KyWin

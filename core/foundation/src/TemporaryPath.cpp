#include "kyfoundation/TemporaryPath.h"

#include <random>

namespace Ky {

namespace {

// Random rather than counted: two processes writing beside one target never pick the same name.
std::string FreshTag()
{
    std::random_device device;
    return ".~" + std::to_string((static_cast<unsigned long long>(device()) << 32) ^ device());
}

}  // namespace

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target)
{
    std::filesystem::path temporary = target;
    temporary += FreshTag();
    return temporary;
}

std::wstring TemporaryPathBeside(const std::wstring& target)
{
    const std::string tag = FreshTag();
    return target + std::wstring(tag.begin(), tag.end());
}

}  // namespace Ky

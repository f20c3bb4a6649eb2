#include "SegmentDialogRegistry.h"

#include <cstdint>
#include <memory>

#include "kyfoundation/RegistryUtil.h"
#include "kyrender/WindowsHelpers.h"

namespace KyUI {

namespace {
constexpr const wchar_t* kImmOpenStatus = L"ImmOpenStatus";
}

bool LoadRegistryInt(const wchar_t* section, const wchar_t* name, int& value)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!Ky::RegistryUtil::Load(section, name, REG_BINARY, data, size)) return false;
    const std::unique_ptr<BYTE[]> owned(data);
    if (size != 4 || !data) return false;
    const std::uint32_t bits = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                               static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    value = static_cast<int>(bits);
    return true;
}

void SaveRegistryInt(const wchar_t* section, const wchar_t* name, int value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
                          static_cast<BYTE>(bits >> 24)};
    Ky::RegistryUtil::Save(section, name, REG_BINARY, data, 4);
}

void RestoreImmOpenStatus(HWND window, const wchar_t* section)
{
    int open = 0;
    LoadRegistryInt(section, kImmOpenStatus, open);
    Ky::SetImmOpenStatus(window, open);
}

void StoreImmOpenStatus(HWND window, const wchar_t* section)
{
    SaveRegistryInt(section, kImmOpenStatus, Ky::SetImmOpenStatus(window, 0));
}

}  // namespace KyUI

#include "kyfoundation/VersionInfo.h"

#include <cstring>
#include <cwchar>

namespace Ky {

std::vector<unsigned char> GetVersionInfoData(const std::wstring& path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return {};
    std::vector<unsigned char> data(size, 0);
    if (!GetFileVersionInfoW(path.c_str(), handle, size, data.data())) return {};
    return data;
}

std::vector<LANGANDCODEPAGE> EnumVersionLangAndCode(const std::vector<unsigned char>& data)
{
    if (data.empty()) return {};
    void* buffer = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &buffer, &length) || !buffer || length == 0 ||
        length % 4 != 0)
        return {};
    std::vector<LANGANDCODEPAGE> result(length / 4);
    for (std::size_t i = 0; i < result.size(); ++i) {
        WORD pair[2];
        std::memcpy(pair, static_cast<const unsigned char*>(buffer) + 4 * i, 4);
        result[i].wLanguage = pair[0];
        result[i].wCodePage = pair[1];
    }
    return result;
}

CString GetVersionInfo(const std::vector<unsigned char>& data, const wchar_t* name, LANGANDCODEPAGE& lang)
{
    if (data.empty() || !name) return CString();
    if (lang.wCodePage > 65534) {
        bool found = false;
        for (const auto& translation : EnumVersionLangAndCode(data)) {
            if (translation.wLanguage != lang.wLanguage) continue;
            lang.wCodePage = translation.wCodePage;
            found = true;
            break;
        }
        if (!found) return CString();
    }
    wchar_t translation[16];
    std::swprintf(translation, 16, L"%04x%04x", static_cast<unsigned>(lang.wLanguage),
                  static_cast<unsigned>(lang.wCodePage));
    const std::wstring subBlock = L"\\StringFileInfo\\" + std::wstring(translation) + L"\\" + name;
    void* buffer = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), subBlock.c_str(), &buffer, &length) || !buffer) return CString();
    return CString(static_cast<const wchar_t*>(buffer));
}

}  // namespace Ky

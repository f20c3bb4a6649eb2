#include <vector>

#include "kyfoundation/Strings.h"
#include "windows.h"

namespace Ky {

namespace {

// Both calls take the input as NUL-terminated (length -1): the size asked for counts the NUL, and
// an embedded NUL ends the text. A zero from either call is a failure and leaves `out` untouched.
bool ToWide(UINT codePage, const std::string& in, std::wstring& out)
{
    const int size = MultiByteToWideChar(codePage, 0, in.c_str(), -1, nullptr, 0);
    if (size == 0) return false;
    std::vector<wchar_t> buffer(static_cast<std::size_t>(size));
    if (MultiByteToWideChar(codePage, 0, in.c_str(), -1, buffer.data(), size) == 0) return false;
    out.assign(buffer.data());
    return true;
}

bool ToNarrow(UINT codePage, const std::wstring& in, std::string& out)
{
    const int size = WideCharToMultiByte(codePage, 0, in.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) return false;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(codePage, 0, in.c_str(), -1, buffer.data(), size, nullptr, nullptr) == 0) return false;
    out.assign(buffer.data());
    return true;
}

}  // namespace

bool ConvertMBS2Unicode(const std::string& in, std::wstring& out)
{
    return ToWide(CP_ACP, in, out);
}

bool ConvertUnicode2MBS(const std::wstring& in, std::string& out)
{
    return ToNarrow(CP_ACP, in, out);
}

bool ConvertUTF82Unicode(const std::string& in, std::wstring& out)
{
    return ToWide(CP_UTF8, in, out);
}

bool ConvertUnicode2UTF8(const std::wstring& in, std::string& out)
{
    return ToNarrow(CP_UTF8, in, out);
}

}  // namespace Ky

// libFuzzer target: text of any code page converted to wide text and back, with Windows' sizes and flags.
// Byte 0 picks the code page, byte 1 the flags and the output room; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kywin32/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const UINT kPages[] = {CP_UTF8, 932,   1252,  20127, 936,    949,      950,     54936,
                                  20932,   51949, 28591, 10000, CP_ACP, CP_OEMCP, CP_UTF7, 12345};
    if (size < 2) return 0;
    const UINT page = kPages[data[0] % (sizeof(kPages) / sizeof(kPages[0]))];
    const std::uint8_t mode = data[1];
    const char* text = reinterpret_cast<const char*>(data + 2);
    const int count = static_cast<int>(size - 2);
    const DWORD mbFlags = (mode & 1) ? MB_ERR_INVALID_CHARS : 0;
    // Counted text, or (mode bit 1) NUL-terminated text with count -1.
    std::vector<char> terminated(text, text + count);
    terminated.push_back('\0');
    const char* in = (mode & 2) ? terminated.data() : text;
    const int inCount = (mode & 2) ? -1 : count;
    const int needed = MultiByteToWideChar(page, mbFlags, in, inCount, nullptr, 0);
    if (needed < 0) __builtin_trap();
    // Exactly the room asked for, or one unit short (which must fail without writing past it); no room is a size
    // query again.
    const int room = (mode & 4) && needed > 1 ? needed - 1 : needed;
    std::vector<wchar_t> wide(static_cast<std::size_t>(room) + 1, L'\x7777');
    const int made = MultiByteToWideChar(page, mbFlags, in, inCount, wide.data(), room);
    if ((room > 0 && made > room) || wide[room] != L'\x7777') __builtin_trap();

    const DWORD wcFlags = ((mode & 8) ? WC_ERR_INVALID_CHARS : 0) | ((mode & 16) ? WC_NO_BEST_FIT_CHARS : 0);
    BOOL usedDefault = FALSE;
    const char* defaultChar = (mode & 32) ? "?" : nullptr;
    LPBOOL used = (mode & 64) ? &usedDefault : nullptr;
    // Back again: the wide text just made, or (mode bit 7) the input's bytes taken as wide characters.
    std::vector<wchar_t> raw(static_cast<std::size_t>(count) / sizeof(wchar_t));
    if (!raw.empty()) std::memcpy(raw.data(), text, raw.size() * sizeof(wchar_t));
    const wchar_t* source = (mode & 128) ? raw.data() : wide.data();
    const int sourceCount = (mode & 128) ? static_cast<int>(raw.size()) : (made > 0 ? made : 0);
    if (sourceCount == 0) return 0;
    const int bytes = WideCharToMultiByte(page, wcFlags, source, sourceCount, nullptr, 0, defaultChar, used);
    if (bytes < 0) __builtin_trap();
    std::vector<char> narrow(static_cast<std::size_t>(bytes) + 1, '\x77');
    const int written =
        WideCharToMultiByte(page, wcFlags, source, sourceCount, narrow.data(), bytes, defaultChar, used);
    if (written > bytes || narrow[bytes] != '\x77') __builtin_trap();
    return 0;
}

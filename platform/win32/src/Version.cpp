#include "kywin32/Version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "ErrnoMapping.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace {

constexpr std::uint32_t kMagic = 0x4956594B;  // "KYVI"
constexpr std::size_t kMaxSection = 1 << 16;

bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size)
{
    return ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// The bytes of the ".kyversion" section of an ELF file; false (with the last error) when there is none.
bool ReadVersionSection(const std::string& path, std::string& section)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        kywin32::detail::FailFromErrno(path);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    Elf64_Ehdr header{};
    auto none = [] {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAt(fd, 0, &header, sizeof(header)) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return none();
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    if (header.e_shoff > fileSize || header.e_shnum * sizeof(Elf64_Shdr) > fileSize - header.e_shoff) return none();
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return none();
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_offset > fileSize || names.sh_size > fileSize - names.sh_offset || names.sh_size > (1 << 20))
        return none();
    std::string nameTable(names.sh_size, '\0');
    if (!ReadAt(fd, names.sh_offset, nameTable.data(), nameTable.size())) return none();
    for (const auto& s : sections) {
        if (s.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + s.sh_name, ".kyversion") != 0) continue;
        if (s.sh_type != SHT_PROGBITS || s.sh_offset > fileSize || s.sh_size > fileSize - s.sh_offset ||
            s.sh_size > kMaxSection)
            return none();
        section.assign(s.sh_size, '\0');
        if (!ReadAt(fd, s.sh_offset, section.data(), section.size())) return none();
        section.resize(strnlen(section.data(), section.size()));
        return true;
    }
    return none();
}

bool ParseVersion(const std::string& text, DWORD& ms, DWORD& ls)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 0xFFFF || b > 0xFFFF ||
        c > 0xFFFF || d > 0xFFFF)
        return false;
    ms = (a << 16) | b;
    ls = (c << 16) | d;
    return true;
}

void AppendU32(std::vector<BYTE>& out, std::uint32_t value)
{
    out.insert(out.end(), reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + 4);
}

void AppendWide(std::vector<BYTE>& out, const std::wstring& text)
{
    const std::wstring terminated = text + L'\0';
    out.insert(out.end(), reinterpret_cast<const BYTE*>(terminated.data()),
               reinterpret_cast<const BYTE*>(terminated.data() + terminated.size()));
}

// The in-memory block: magic, size, fixed info, translations, then (key, value) strings.
bool BuildBlock(const std::string& text, std::vector<BYTE>& block)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "KYVERSION 1") return false;
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    std::vector<std::uint32_t> translations;
    std::vector<std::pair<std::wstring, std::wstring>> strings;
    std::string block_key;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (line.rfind("FILEVERSION ", 0) == 0) {
            if (!ParseVersion(line.substr(12), fixed.dwFileVersionMS, fixed.dwFileVersionLS)) return false;
        } else if (line.rfind("PRODUCTVERSION ", 0) == 0) {
            if (!ParseVersion(line.substr(15), fixed.dwProductVersionMS, fixed.dwProductVersionLS)) return false;
        } else if (line.rfind("TYPE ", 0) == 0) {
            fixed.dwFileType = line == "TYPE app" ? VFT_APP : line == "TYPE dll" ? VFT_DLL : VFT_UNKNOWN;
        } else if (line.rfind("BLOCK ", 0) == 0) {
            block_key = line.substr(6);
            unsigned value = 0;
            char extra = 0;
            if (block_key.size() != 8 || std::sscanf(block_key.c_str(), "%8x%c", &value, &extra) != 1) return false;
            for (auto& c : block_key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Stored as WORD language then WORD code page.
            translations.push_back((value >> 16) | ((value & 0xFFFF) << 16));
        } else {
            const auto equals = line.find('=');
            if (block_key.empty() || equals == std::string::npos || equals == 0) return false;
            strings.emplace_back(kywin32::FromUtf8(block_key + "\\" + line.substr(0, equals)),
                                 kywin32::FromUtf8(line.substr(equals + 1)));
        }
    }
    block.clear();
    AppendU32(block, kMagic);
    AppendU32(block, 0);  // the size, set below
    block.insert(block.end(), reinterpret_cast<const BYTE*>(&fixed), reinterpret_cast<const BYTE*>(&fixed + 1));
    AppendU32(block, static_cast<std::uint32_t>(translations.size()));
    for (auto t : translations) AppendU32(block, t);
    AppendU32(block, static_cast<std::uint32_t>(strings.size()));
    for (const auto& [key, value] : strings) {
        AppendU32(block, static_cast<std::uint32_t>(key.size()));
        AppendU32(block, static_cast<std::uint32_t>(value.size()));
        AppendWide(block, key);
        AppendWide(block, value);
    }
    const auto size = static_cast<std::uint32_t>(block.size());
    std::memcpy(block.data() + 4, &size, 4);
    return true;
}

bool LoadBlock(LPCWSTR fileName, std::vector<BYTE>& block)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string section;
    if (!ReadVersionSection(kywin32::ToUtf8(fileName), section)) return false;
    if (!BuildBlock(section, block)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

std::uint32_t U32At(const BYTE* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool EqualsIgnoringCase(const wchar_t* a, const std::wstring& b)
{
    for (std::size_t i = 0;; ++i) {
        wchar_t x = a[i], y = i < b.size() ? b[i] : L'\0';
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle) *handle = 0;
    std::vector<BYTE> block;
    return LoadBlock(fileName, block) ? static_cast<DWORD>(block.size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
    std::vector<BYTE> block;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!LoadBlock(fileName, block)) return FALSE;
    if (length < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length)
{
    if (!block || !subBlock || !buffer || !length) return FALSE;
    const auto* base = static_cast<const BYTE*>(block);
    if (U32At(base) != kMagic) return FALSE;
    const std::uint32_t size = U32At(base + 4);
    const std::wstring query = subBlock;
    std::size_t pos = 8;
    const BYTE* fixed = base + pos;
    pos += sizeof(VS_FIXEDFILEINFO);
    if (query == L"\\" || query.empty()) {
        *buffer = const_cast<BYTE*>(fixed);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    const std::uint32_t translationCount = U32At(base + pos);
    pos += 4;
    const BYTE* translations = base + pos;
    pos += 4 * static_cast<std::size_t>(translationCount);
    if (pos + 4 > size) return FALSE;
    if (EqualsIgnoringCase(subBlock, L"\\VarFileInfo\\Translation")) {
        if (!translationCount) return FALSE;
        *buffer = const_cast<BYTE*>(translations);
        *length = 4 * translationCount;
        return TRUE;
    }
    const std::wstring prefix = L"\\StringFileInfo\\";
    if (query.size() <= prefix.size() || !EqualsIgnoringCase(query.substr(0, prefix.size()).c_str(), prefix))
        return FALSE;
    const std::wstring key = query.substr(prefix.size());
    const std::uint32_t stringCount = U32At(base + pos);
    pos += 4;
    for (std::uint32_t i = 0; i < stringCount; ++i) {
        if (pos + 8 > size) return FALSE;
        const std::size_t keyLength = U32At(base + pos), valueLength = U32At(base + pos + 4);
        pos += 8;
        const std::size_t bytes = (keyLength + 1 + valueLength + 1) * sizeof(wchar_t);
        if (bytes > size - pos) return FALSE;
        const auto* entryKey = reinterpret_cast<const wchar_t*>(base + pos);
        const auto* value = entryKey + keyLength + 1;
        if (EqualsIgnoringCase(entryKey, key)) {
            *buffer = const_cast<wchar_t*>(value);
            *length = static_cast<UINT>(valueLength + 1);
            return TRUE;
        }
        pos += bytes;
    }
    return FALSE;
}

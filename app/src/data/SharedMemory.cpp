#include "merovant/SharedMemory.h"

#include <algorithm>
#include <cstring>

#include "kyfoundation/Strings.h"
#include "merovant/TextFields.h"
#include "windows.h"

namespace {

// The bytes of the character starting at text[i] in the code page.
std::size_t CharacterLength(UINT codePage, const std::string& text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    switch (codePage) {
        case CP_UTF8:
            return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        case 932:
            return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
        case 936:
        case 949:
        case 950:
            return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        case 54936: {
            if (lead < 0x81 || lead > 0xFE) return 1;
            const bool four = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
            return four ? 4 : 2;
        }
        case 20932:
            return lead == 0x8F ? 3 : (lead == 0x8E || lead >= 0xA1) ? 2 : 1;
        case 51949:
            return lead >= 0xA1 ? 2 : 1;
        default:
            return 1;
    }
}

std::wstring SystemErrorText(DWORD error)
{
    wchar_t buffer[512] = {};
    if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                        static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr))
        return L"error " + std::to_wstring(error);
    return buffer;
}

std::string JoinIds(const std::vector<std::wstring>& ids)
{
    std::wstring joined;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) joined += L',';
        AppendField(joined, ids[i], true);
    }
    std::string out;
    Ky::ConvertUnicode2MBS(joined, out);
    return out;
}

// Made before the program's entry point, as the peers expect the block to exist while it runs.
const std::shared_ptr<SharedMemory> g_sharedMemory = std::make_shared<SharedMemory>();
bool g_failureShown = false;

}  // namespace

SharedMemory::SharedMemory(const std::wstring& name)
{
    m_hMapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(kSize), name.c_str());
    if (!m_hMapping) m_errorText = SystemErrorText(GetLastError());
}

SharedMemory::~SharedMemory()
{
    if (m_hMapping) CloseHandle(m_hMapping);
}

bool SharedMemory::WriteText(const std::string& text) const
{
    if (!m_hMapping) return false;
    void* view = MapViewOfFile(m_hMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
    if (!view) return false;
    // The peers read up to the NUL: a text too long for the block is cut, never left without its end.
    const std::size_t length = WholeCharacterPrefix(text, kSize - 1);
    std::memcpy(view, text.data(), length);
    static_cast<char*>(view)[length] = '\0';
    UnmapViewOfFile(view);
    return true;
}

std::string SharedMemory::ReadText() const
{
    if (!m_hMapping) return {};
    void* view = MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0);
    if (!view) return {};
    const char* bytes = static_cast<const char*>(view);
    std::string text(bytes, std::find(bytes, bytes + kSize, '\0'));
    UnmapViewOfFile(view);
    return text;
}

const std::shared_ptr<SharedMemory>& GetSharedMemory()
{
    return g_sharedMemory;
}

bool WriteSharedMemoryText(const std::string& text)
{
    const auto& memory = GetSharedMemory();
    return memory && memory->WriteText(text);
}

void ShowSharedMemoryFailure()
{
    const auto& memory = GetSharedMemory();
    if (!memory || memory->IsValid() || g_failureShown) return;
    g_failureShown = true;
    MessageBoxW(nullptr, memory->GetErrorText().c_str(), L"\x30a8\x30e9\x30fc", MB_OK | MB_ICONINFORMATION);
}

std::size_t WholeCharacterPrefix(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit) return text.size();
    const UINT codePage = GetACP();
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + CharacterLength(codePage, text, end);
        if (next > limit) break;
        end = next;
    }
    return end;
}

std::string FormatPickedIds(const std::vector<std::wstring>& first, const std::vector<std::wstring>& second)
{
    return JoinIds(first) + ";" + JoinIds(second);
}

// merovant-send [--class NAME] [--timeout MS] CODE TEXT
// merovant-send --shared-memory NAME
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "windows.h"

namespace {

// Sends one coded text message to another program's window and prints the numeric answer, or
// prints the text held in a named shared memory block. main reads the leading options first;
// --shared-memory hands over to PrintSharedMemory at once, while sending needs exactly a code and
// a text after the options. Bad arguments end in 64 and a failed send or mapping in 2; a message
// that was answered ends in 0, whatever the printed answer is.
constexpr int kUsage = 64;
constexpr int kFailed = 2;

int Usage()
{
    std::fputs(
        "usage: merovant-send [--class NAME] [--timeout MS] CODE TEXT\n"
        "       merovant-send --shared-memory NAME\n",
        stderr);
    return kUsage;
}

bool ParseNumber(const char* text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    // strtoul stops at the first character it can't use, so "12x" is refused by the *end test. It
    // also accepts "-1" and wraps it to a huge value, hence the test for the minus sign; errno
    // catches overflow of unsigned long itself, and max matters where that type has 64 bits.
    return *text && *text != '-' && end && !*end && errno == 0 && value <= max;
}

// Prints the text at the start of the block (ANSI code page, NUL-terminated) as UTF-8.
int PrintSharedMemory(const char* name)
{
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kywin32::FromUtf8(name).c_str());
    if (!mapping) {
        std::fprintf(stderr, "merovant-send: no shared memory \"%s\"\n", name);
        return kFailed;
    }
    // The program's block is 32768 bytes; a smaller one is read within its first page.
    std::size_t limit = 32768;
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, limit));
    if (!view) {
        limit = 4096;
        view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    }
    if (!view) {
        CloseHandle(mapping);
        std::fprintf(stderr, "merovant-send: cannot map \"%s\"\n", name);
        return kFailed;
    }
    // The copy must be taken before the view is unmapped; strnlen bounds it when the block holds
    // no NUL.
    const std::string bytes(view, strnlen(view, limit));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    std::wstring text;
    if (!bytes.empty()) {
        // With an explicit length no terminator is counted, so n is exactly the text's length. A
        // length of 0 would be an error, hence the guard.
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        text.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    }
    std::printf("%s\n", kywin32::ToUtf8(text).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::wstring windowClass = L"Tarvik";
    unsigned long timeout = 0;
    int i = 1;
    // Stops at CODE, so TEXT itself may begin with "--".
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return Usage();
        if (option == "--shared-memory") return argc == i + 2 ? PrintSharedMemory(argv[i + 1]) : Usage();
        if (option == "--class")
            windowClass = kywin32::FromUtf8(argv[++i]);
        else if (option == "--timeout") {
            if (!ParseNumber(argv[++i], 0xFFFFFFFFul, timeout)) return Usage();
        } else
            return Usage();
    }
    if (argc - i != 2) return Usage();
    unsigned long code = 0;
    if (!ParseNumber(argv[i], 0xFFFFFFFFul, code)) return Usage();
    BOOL answer = FALSE;
    if (!kywin32::SendCopyDataText(windowClass, static_cast<DWORD>(code), kywin32::FromUtf8(argv[i + 1]), answer,
                                   static_cast<DWORD>(timeout))) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "merovant-send: %s\n",
                     error == ERROR_FILE_NOT_FOUND ? "no running program receives these messages"
                     : error == ERROR_TIMEOUT      ? "no answer in time"
                                                   : "the message was not taken");
        return kFailed;
    }
    std::printf("%d\n", answer);
    return 0;
}

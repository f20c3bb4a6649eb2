#include "kywin32/MessageBox.h"

#include <atomic>
#include <cstdio>

#include "kywin32/Termination.h"
#include "kywin32/Utf16.h"

namespace kywin32 {
namespace {
std::atomic<MessageBoxHook> messageBoxHook{nullptr};
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return messageBoxHook.exchange(hook);
}

int DefaultMessageBoxButton(UINT type)
{
    static constexpr int kButtons[][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE},       {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    const UINT set = type & MB_TYPEMASK;
    if (set >= std::size(kButtons)) return IDOK;
    const UINT index = (type & MB_DEFMASK) >> 8;
    // A default beyond the box's buttons falls back to the first, as Windows does.
    if (index < 3 && kButtons[set][index]) return kButtons[set][index];
    return kButtons[set][0];
}

}  // namespace kywin32

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // A program that is ending shows nothing that would wait for the user.
    if (auto hook = kywin32::messageBoxHook.load(); hook && !kywin32::IsTerminationRequested())
        return hook(owner, text, caption, type);
    const std::string line = kywin32::ToUtf8(caption ? caption : L"Error") + ": " + kywin32::ToUtf8(text ? text : L"");
    std::fprintf(stderr, "%s\n", line.c_str());
    return kywin32::DefaultMessageBoxButton(type);
}

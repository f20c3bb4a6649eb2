#pragma once
// A peer's request as it reaches the running program's main frame: WM_COPYDATA with a code and UTF-16 text.
#include <afxwin.h>

#include <string>

inline LRESULT SendToFrame(ULONG_PTR code, const std::wstring& text)
{
    std::u16string payload(text.begin(), text.end());
    COPYDATASTRUCT data{code, static_cast<DWORD>(payload.size() * 2), payload.data()};
    return AfxGetMainWnd()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

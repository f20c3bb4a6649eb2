#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace KyTest {

// The texts of the message boxes shown while RecordBox is the message-box hook, in order; a test clears it.
inline std::vector<std::wstring>& Boxes()
{
    static std::vector<std::wstring> boxes;
    return boxes;
}

// A message-box hook that records the text and answers OK.
inline int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    Boxes().push_back(text ? text : L"");
    return IDOK;
}

}  // namespace KyTest

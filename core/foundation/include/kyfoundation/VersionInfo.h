#pragma once
// Strings of a module's version resource.
#include <string>
#include <vector>

#include "afxstr.h"
#include "windows.h"

// One translation of a version resource. A code page of 0xFFFF means "not chosen yet".
struct LANGANDCODEPAGE {
    WORD wLanguage = 0x0411;
    WORD wCodePage = 0xFFFF;
};

namespace Ky {

// The file's whole version resource; empty when it has none.
std::vector<unsigned char> GetVersionInfoData(const std::wstring& path);
// The translations listed under "\VarFileInfo\Translation".
std::vector<LANGANDCODEPAGE> EnumVersionLangAndCode(const std::vector<unsigned char>& data);
// One string of the resource, such as L"FileVersion". With the code page not chosen, the first translation of
// lang.wLanguage is taken and its code page written back into lang; empty when there is none.
CString GetVersionInfo(const std::vector<unsigned char>& data, const wchar_t* name, LANGANDCODEPAGE& lang);

}  // namespace Ky

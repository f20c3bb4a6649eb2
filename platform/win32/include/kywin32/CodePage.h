#pragma once
// Code-page conversions with Windows' sizes, flags and results, through iconv.
// Wide text is wchar_t (UTF-32): counts are in wchar_t units. CP_ACP is the codeset of the user's locale
// (LC_ALL, LC_CTYPE, LANG); a SHIFT_JIS or SJIS codeset is code page 932 (iconv's "CP932").
#include "kywin32/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int multiByteCount, LPWSTR wide, int wideCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideCount, LPSTR multiByte, int multiByteCount,
                        LPCCH defaultChar, LPBOOL usedDefaultChar);

// The ANSI code page of the user's locale (or the one set by KySetAnsiCodePage).
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

// Fixes CP_ACP to `codePage`; 0 goes back to reading it from the locale (read again on the next use).
void KySetAnsiCodePage(UINT codePage);

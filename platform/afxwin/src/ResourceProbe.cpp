// AfxFindResourceHandle finds the cursors, icons and bitmaps registered for a module, as it finds those of a
// module's resource section on Windows.
#include <afxwin.h>

namespace {

KyResourceProbe g_previous = nullptr;

BOOL ProbeCursorsAndBitmaps(HINSTANCE hModule, LPCWSTR lpszName, LPCWSTR lpszType)
{
    if (hModule && IS_INTRESOURCE(lpszName) && IS_INTRESOURCE(lpszType)) {
        const auto type = reinterpret_cast<ULONG_PTR>(lpszType);
        if ((type == 1 || type == 12) && LoadCursorW(hModule, lpszName)) return TRUE;  // RT_CURSOR, RT_GROUP_CURSOR
        if ((type == 3 || type == 14) && LoadIconW(hModule, lpszName)) return TRUE;    // RT_ICON, RT_GROUP_ICON
        if (type == 2) {                                                               // RT_BITMAP
            if (HANDLE bitmap = LoadImageW(hModule, lpszName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) {
                DeleteObject(bitmap);
                return TRUE;
            }
        }
    }
    return g_previous ? g_previous(hModule, lpszName, lpszType) : FALSE;
}

const bool g_installed = [] {
    g_previous = KySetResourceProbe(&ProbeCursorsAndBitmaps);
    return true;
}();

}  // namespace

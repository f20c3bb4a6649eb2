#pragma once
// CPngImage: a bitmap loaded from a PNG (or other image) resource, file or buffer; alpha gives 32-bit pixels.
#include "afxwin/DC.h"

class CPngImage : public CBitmap {
    DECLARE_DYNAMIC(CPngImage)
public:
    // Resources are the bitmaps registered under the module (the resource module when null) and id.
    BOOL Load(UINT uiResID, HINSTANCE hinstRes = nullptr);
    BOOL Load(LPCTSTR lpszResourceName, HINSTANCE hinstRes = nullptr);
    BOOL LoadFromFile(LPCTSTR lpszPath);
    BOOL LoadFromBuffer(const BYTE* lpBuffer, UINT uiSize);
};

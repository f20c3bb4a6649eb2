#pragma once
// ATL's CImage: a DIB section with its pixels, device context, drawing and PNG/JPEG/BMP files, over QImage.
#include "afxwin/Gdi.h"
#include "kyguid.h"

// The file formats of GDI+ that Save takes in place of the extension.
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatGIF;
extern const GUID ImageFormatTIFF;
#ifndef GUID_NULL_DEFINED
#define GUID_NULL_DEFINED
inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#endif

namespace ATL {

class CImage {
public:
    enum DIBOrientation { DIBOR_DEFAULT, DIBOR_TOPDOWN, DIBOR_BOTTOMUP };
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage() = default;
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // A negative height makes the rows top-down; otherwise they are bottom-up and the pitch is negative.
    BOOL Create(int nWidth, int nHeight, int nBPP, DWORD dwFlags = 0);
    BOOL CreateEx(int nWidth, int nHeight, int nBPP, DWORD eCompression, const DWORD* pdwBitmasks = nullptr,
                  DWORD dwFlags = 0);
    void Destroy();
    bool IsNull() const { return m_hBitmap == nullptr; }
    void Attach(HBITMAP hBitmap, DIBOrientation eOrientation = DIBOR_DEFAULT);
    HBITMAP Detach();
    operator HBITMAP() const { return m_hBitmap; }

    int GetWidth() const;
    int GetHeight() const;
    int GetBPP() const;
    // Bytes from one row to the next below it: negative for bottom-up rows.
    int GetPitch() const;
    // The top row's first byte.
    void* GetBits();
    const void* GetBits() const { return const_cast<CImage*>(this)->GetBits(); }
    void* GetPixelAddress(int x, int y);
    const void* GetPixelAddress(int x, int y) const { return const_cast<CImage*>(this)->GetPixelAddress(x, y); }
    bool IsDIBSection() const { return !IsNull(); }
    bool IsIndexed() const { return !IsNull() && GetBPP() <= 8; }
    int GetMaxColorTableEntries() const;
    void GetColorTable(UINT iFirstColor, UINT nColors, RGBQUAD* prgbColors) const;
    void SetColorTable(UINT iFirstColor, UINT nColors, const RGBQUAD* prgbColors);
    bool IsTransparencySupported() const { return true; }
    void SetHasAlphaChannel(bool bHasAlphaChannel);
    bool HasAlphaChannel() const;
    LONG SetTransparentColor(LONG iTransparentColor);
    LONG GetTransparentColor() const { return m_iTransparentColor; }

    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    void SetPixelRGB(int x, int y, BYTE r, BYTE g, BYTE b) { SetPixel(x, y, RGB(r, g, b)); }
    void SetPixelIndexed(int x, int y, int iIndex);

    // One device context per image, counted: each GetDC needs its ReleaseDC.
    HDC GetDC() const;
    void ReleaseDC() const;

    BOOL Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
              int nSrcHeight) const;
    BOOL Draw(HDC hDestDC, const RECT& rectDest, const RECT& rectSrc) const;
    BOOL Draw(HDC hDestDC, int xDest, int yDest) const;
    BOOL Draw(HDC hDestDC, const POINT& pointDest) const;
    BOOL Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight) const;
    BOOL Draw(HDC hDestDC, const RECT& rectDest) const;
    BOOL BitBlt(HDC hDestDC, int xDest, int yDest, DWORD dwROP = SRCCOPY) const;
    BOOL BitBlt(HDC hDestDC, const POINT& pointDest, DWORD dwROP = SRCCOPY) const;
    BOOL BitBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                DWORD dwROP = SRCCOPY) const;
    BOOL BitBlt(HDC hDestDC, const RECT& rectDest, const POINT& pointSrc, DWORD dwROP = SRCCOPY) const;
    BOOL StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, DWORD dwROP = SRCCOPY) const;
    BOOL StretchBlt(HDC hDestDC, const RECT& rectDest, DWORD dwROP = SRCCOPY) const;
    BOOL StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwROP = SRCCOPY) const;
    BOOL AlphaBlend(HDC hDestDC, int xDest, int yDest, BYTE bSrcAlpha = 0xff, BYTE bBlendOp = AC_SRC_OVER) const;
    BOOL AlphaBlend(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, BYTE bSrcAlpha = 0xff, BYTE bBlendOp = AC_SRC_OVER) const;

    // Files: the format by the extension (PNG, JPEG, BMP, GIF, TIFF) or by the GDI+ format GUID.
    HRESULT Load(LPCTSTR pszFileName);
    HRESULT Save(LPCTSTR pszFileName, const GUID& guidFileType = GUID_NULL) const;
    void LoadFromResource(HINSTANCE hInstance, UINT nIDResource);
    void LoadFromResource(HINSTANCE hInstance, LPCTSTR pszResourceName);

private:
    HBITMAP m_hBitmap = nullptr;
    mutable HDC m_hDC = nullptr;
    mutable HGDIOBJ m_hOldBitmap = nullptr;
    mutable int m_nDCRefCount = 0;
    LONG m_iTransparentColor = -1;
};

}  // namespace ATL

using ATL::CImage;

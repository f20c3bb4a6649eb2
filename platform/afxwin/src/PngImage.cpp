// CPngImage over the bitmap registry and Qt's image readers.
#include "afxwin/PngImage.h"

#include <QImage>

#include "GdiPrivate.h"

IMPLEMENT_DYNAMIC(CPngImage, CBitmap)

// A bitmap of the picture: 32 bits with alpha when it has alpha, else 24; rows bottom-up as a DIB section.
static HBITMAP BitmapOf(const QImage& picture)
{
    if (picture.isNull()) return nullptr;
    const bool alpha = picture.hasAlphaChannel();
    HBITMAP h = KyGdi::NewBitmap(picture.width(), picture.height(), alpha ? 32 : 24, false, alpha);
    if (h) KyGdi::BitmapOf(h)->Assign(picture);
    return h;
}

BOOL CPngImage::Load(UINT uiResID, HINSTANCE hinstRes)
{
    return Load(MAKEINTRESOURCEW(uiResID), hinstRes);
}

BOOL CPngImage::Load(LPCTSTR lpszResourceName, HINSTANCE hinstRes)
{
    HANDLE h = ::LoadImageW(hinstRes ? hinstRes : AfxGetResourceHandle(), lpszResourceName, IMAGE_BITMAP, 0, 0,
                            LR_CREATEDIBSECTION);
    return h ? Attach(h) : FALSE;
}

BOOL CPngImage::LoadFromFile(LPCTSTR lpszPath)
{
    if (!lpszPath) return FALSE;
    HBITMAP h = ::BitmapOf(QImage(QString::fromWCharArray(lpszPath)));
    return h ? Attach(h) : FALSE;
}

BOOL CPngImage::LoadFromBuffer(const BYTE* lpBuffer, UINT uiSize)
{
    if (!lpBuffer || !uiSize) return FALSE;
    HBITMAP h = ::BitmapOf(QImage::fromData(lpBuffer, static_cast<int>(uiSize)));
    return h ? Attach(h) : FALSE;
}

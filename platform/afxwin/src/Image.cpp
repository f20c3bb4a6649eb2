// CImage over the GDI bitmap objects; files through QImage's readers and writers.
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include "GdiPrivate.h"
#include "atlimage.h"

// FormatOf compares against these identifiers when saving; with any other GUID the file extension
// decides the format.
const GUID ImageFormatBMP{0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatJPEG{0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatPNG{0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatGIF{0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatTIFF{0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

namespace ATL {

using namespace KyGdi;
// KyGdi's, not the Gdiplus classes a source batched beside this one may bring in.
using KyGdi::Bitmap;
using KyGdi::Color;

// Finds the bitmap object behind a handle. The getters below treat a null result as an empty image
// and answer 0, null or false.
static Bitmap* Of(HBITMAP h)
{
    return BitmapOf(h);
}

CImage::~CImage()
{
    Destroy();
}

BOOL CImage::Create(int nWidth, int nHeight, int nBPP, DWORD dwFlags)
{
    return CreateEx(nWidth, nHeight, nBPP, BI_RGB, nullptr, dwFlags);
}

BOOL CImage::CreateEx(int nWidth, int nHeight, int nBPP, DWORD eCompression, const DWORD*, DWORD dwFlags)
{
    // The old image is dropped before the compression is checked, so a refused call leaves the
    // object empty.
    Destroy();
    if (eCompression != BI_RGB && eCompression != BI_BITFIELDS) return FALSE;
    // A negative height asks for top-down rows: -200 makes a bitmap 200 high with its first row
    // first in memory. The color masks that may come with BI_BITFIELDS are ignored.
    m_hBitmap =
        NewBitmap(nWidth, nHeight < 0 ? -nHeight : nHeight, nBPP, nHeight < 0, (dwFlags & createAlphaChannel) != 0);
    return m_hBitmap != nullptr;
}

void CImage::Destroy()
{
    if (m_hDC) {
        // Forcing the count to 1 makes ReleaseDC delete the DC even if several GetDC calls are
        // still open. The bitmap has to leave the DC before it can be deleted.
        m_nDCRefCount = 1;
        ReleaseDC();
    }
    if (m_hBitmap) ::DeleteObject(Detach());
    m_iTransparentColor = -1;
}

void CImage::Attach(HBITMAP hBitmap, DIBOrientation)
{
    Destroy();
    // The image now owns the handle and deletes it in Destroy. A handle with no bitmap behind it
    // leaves the image empty.
    m_hBitmap = Of(hBitmap) ? hBitmap : nullptr;
}

// Hands the bitmap to the caller, who must delete it from then on. DCs obtained from GetDC end
// here, while the transparent color index stays set.
HBITMAP CImage::Detach()
{
    if (m_hDC) {
        m_nDCRefCount = 1;
        ReleaseDC();
    }
    return std::exchange(m_hBitmap, nullptr);
}

int CImage::GetWidth() const
{
    const Bitmap* b = Of(m_hBitmap);
    return b ? b->width : 0;
}

int CImage::GetHeight() const
{
    const Bitmap* b = Of(m_hBitmap);
    return b ? b->height : 0;
}

int CImage::GetBPP() const
{
    const Bitmap* b = Of(m_hBitmap);
    return b ? b->bpp : 0;
}

int CImage::GetPitch() const
{
    const Bitmap* b = Of(m_hBitmap);
    // Negative for bottom-up bitmaps, where each following row lies at a lower address.
    return b ? (b->topDown ? b->stride : -b->stride) : 0;
}

void* CImage::GetBits()
{
    Bitmap* b = Of(m_hBitmap);
    return b ? b->Row(0) : nullptr;
}

void* CImage::GetPixelAddress(int x, int y)
{
    auto* bits = static_cast<BYTE*>(GetBits());
    if (!bits) return nullptr;
    // GetBits points at row 0, and the signed pitch steps from there in either direction. In a
    // bottom-up 24-bit image with a stride of 300, pixel (5, 2) is at -600 + 15 = -585 bytes.
    // Below 8 bits per pixel this is the byte that holds the pixel. The coordinates are not
    // checked.
    return bits + static_cast<std::ptrdiff_t>(y) * GetPitch() + static_cast<std::ptrdiff_t>(x) * GetBPP() / 8;
}

int CImage::GetMaxColorTableEntries() const
{
    const Bitmap* b = Of(m_hBitmap);
    return b && b->bpp <= 8 ? static_cast<int>(b->colors.size()) : 0;
}

void CImage::GetColorTable(UINT iFirstColor, UINT nColors, RGBQUAD* prgbColors) const
{
    const Bitmap* b = Of(m_hBitmap);
    // Stops at the end of the table: starting at 250 and asking for 10 of 256 colors fills 6
    // entries and leaves the other 4 as the caller had them.
    for (UINT i = 0; b && prgbColors && i < nColors && iFirstColor + i < b->colors.size(); ++i) {
        const QRgb c = b->colors[iFirstColor + i];
        prgbColors[i] =
            RGBQUAD{static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qRed(c)), 0};
    }
}

void CImage::SetColorTable(UINT iFirstColor, UINT nColors, const RGBQUAD* prgbColors)
{
    Bitmap* b = Of(m_hBitmap);
    // Entries past the end of the table are ignored; the table never grows here. The reserved byte
    // of each entry is not used.
    for (UINT i = 0; b && prgbColors && i < nColors && iFirstColor + i < b->colors.size(); ++i)
        b->colors[iFirstColor + i] = qRgb(prgbColors[i].rgbRed, prgbColors[i].rgbGreen, prgbColors[i].rgbBlue);
}

void CImage::SetHasAlphaChannel(bool bHasAlphaChannel)
{
    Bitmap* b = Of(m_hBitmap);
    if (!b) return;
    // The DC's painter holds the old pixel format.
    if (DC* dc = DCOf(m_hDC)) dc->EndPainter();
    // Only 32-bit bitmaps have room for alpha, so for other depths the flag stays off whatever is
    // asked. The pixels themselves are not changed.
    b->alpha = bHasAlphaChannel && b->bpp == 32;
}

bool CImage::HasAlphaChannel() const
{
    const Bitmap* b = Of(m_hBitmap);
    return b && b->alpha;
}

LONG CImage::SetTransparentColor(LONG iTransparentColor)
{
    // Returns the previous index. A negative value turns color keying off in Draw.
    return std::exchange(m_iTransparentColor, iTransparentColor);
}

COLORREF CImage::GetPixel(int x, int y) const
{
    const Bitmap* b = Of(m_hBitmap);
    // CLR_INVALID marks both an empty image and a point outside it.
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
    return ColorRef(b->Pixel(x, y));
}

void CImage::SetPixel(int x, int y, COLORREF color)
{
    Bitmap* b = Of(m_hBitmap);
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return;
    b->SetPixel(x, y, Color(color).rgb());
}

void CImage::SetPixelIndexed(int x, int y, int iIndex)
{
    Bitmap* b = Of(m_hBitmap);
    // Works on 8-bit images only, where one byte is one pixel. Just the low byte of the index is
    // kept, so 256 is stored as 0.
    if (!b || b->bpp != 8 || x < 0 || y < 0 || x >= b->width || y >= b->height) return;
    b->Row(y)[x] = static_cast<uchar>(iIndex);
}

HDC CImage::GetDC() const
{
    if (!m_hBitmap) return nullptr;
    // One DC is made on first use and shared by nested calls, with the bitmap selected into it.
    // Each GetDC needs its own ReleaseDC.
    if (!m_hDC) {
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
    }
    ++m_nDCRefCount;
    return m_hDC;
}

void CImage::ReleaseDC() const
{
    // Only the last release goes on: a count of 2 drops to 1 and the DC stays. The original bitmap
    // is then selected back, so that the image's own bitmap is free before the DC is deleted.
    if (!m_hDC || --m_nDCRefCount > 0) return;
    ::SelectObject(m_hDC, m_hOldBitmap);
    ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_hOldBitmap = nullptr;
    m_nDCRefCount = 0;
}

BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight) const
{
    if (!m_hBitmap) return FALSE;
    HDC src = GetDC();
    BOOL ok;
    // Per-pixel alpha takes precedence over a transparent color, and a plain stretch is the last
    // choice. The transparent index wraps around the color table, so 300 with 256 colors picks
    // entry 44; without a table the key is made from 0.
    if (HasAlphaChannel())
        ok = ::AlphaBlend(hDestDC, xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight,
                          BLENDFUNCTION{AC_SRC_OVER, 0, 0xFF, AC_SRC_ALPHA});
    else if (m_iTransparentColor >= 0)
        ok = ::TransparentBlt(
            hDestDC, xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight,
            ColorRef(
                Of(m_hBitmap)->colors.empty()
                    ? 0
                    : Of(m_hBitmap)->colors[static_cast<size_t>(m_iTransparentColor) % Of(m_hBitmap)->colors.size()]));
    else
        ok = ::StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight,
                          SRCCOPY);
    // Pairs with the GetDC above, so a DC the caller already holds from this image remains valid.
    ReleaseDC();
    return ok;
}

BOOL CImage::Draw(HDC hDestDC, const RECT& d, const RECT& s) const
{
    // The right and bottom edges are exclusive, so a rectangle from 10 to 60 is 50 wide.
    return Draw(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                s.bottom - s.top);
}
BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest) const
{
    return Draw(hDestDC, xDest, yDest, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight());
}
BOOL CImage::Draw(HDC hDestDC, const POINT& p) const
{
    return Draw(hDestDC, p.x, p.y);
}
BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight) const
{
    // The whole image is scaled to the target size.
    return Draw(hDestDC, xDest, yDest, nDestWidth, nDestHeight, 0, 0, GetWidth(), GetHeight());
}
BOOL CImage::Draw(HDC hDestDC, const RECT& d) const
{
    return Draw(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top);
}

BOOL CImage::StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                        int nSrcWidth, int nSrcHeight, DWORD dwROP) const
{
    // Copies with the given raster operation and takes no account of the alpha flag or the
    // transparent color, unlike Draw. The leading :: below is needed because the member function
    // hides the GDI function of the same name.
    if (!m_hBitmap) return FALSE;
    HDC src = GetDC();
    const BOOL ok =
        ::StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight, dwROP);
    ReleaseDC();
    return ok;
}
BOOL CImage::StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, DWORD dwROP) const
{
    return StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, 0, 0, GetWidth(), GetHeight(), dwROP);
}
BOOL CImage::StretchBlt(HDC hDestDC, const RECT& d, DWORD dwROP) const
{
    return StretchBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, dwROP);
}
BOOL CImage::BitBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                    DWORD dwROP) const
{
    // Passing the same size for source and target makes the stretch a one-to-one copy.
    return StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nDestWidth, nDestHeight, dwROP);
}
BOOL CImage::BitBlt(HDC hDestDC, int xDest, int yDest, DWORD dwROP) const
{
    return BitBlt(hDestDC, xDest, yDest, GetWidth(), GetHeight(), 0, 0, dwROP);
}
BOOL CImage::BitBlt(HDC hDestDC, const POINT& p, DWORD dwROP) const
{
    return BitBlt(hDestDC, p.x, p.y, dwROP);
}
BOOL CImage::BitBlt(HDC hDestDC, const RECT& d, const POINT& s, DWORD dwROP) const
{
    // The rectangle gives the target and the size; the point is where reading starts in the image.
    return BitBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.x, s.y, dwROP);
}

BOOL CImage::AlphaBlend(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                        int nSrcWidth, int nSrcHeight, BYTE bSrcAlpha, BYTE bBlendOp) const
{
    if (!m_hBitmap) return FALSE;
    // The constant alpha applies to the whole image, and an image with an alpha channel multiplies
    // its own alpha into it: 128 on a pixel of alpha 128 gives an opacity of about a quarter.
    HDC src = GetDC();
    const BOOL ok =
        ::AlphaBlend(hDestDC, xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight,
                     BLENDFUNCTION{bBlendOp, 0, bSrcAlpha, static_cast<BYTE>(HasAlphaChannel() ? AC_SRC_ALPHA : 0)});
    ReleaseDC();
    return ok;
}
BOOL CImage::AlphaBlend(HDC hDestDC, int xDest, int yDest, BYTE bSrcAlpha, BYTE bBlendOp) const
{
    return AlphaBlend(hDestDC, xDest, yDest, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), bSrcAlpha,
                      bBlendOp);
}

HRESULT CImage::Load(LPCTSTR pszFileName)
{
    // Done before anything can fail, so an unsuccessful load leaves an empty image and not the old
    // one.
    Destroy();
    if (!pszFileName) return E_INVALIDARG;
    QImageReader reader(QString::fromWCharArray(pszFileName));
    // Keeps the pixels as the file stores them; an orientation noted in the file's metadata is not
    // applied.
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    if (picture.isNull()) return E_FAIL;
    // The depth of the file's pixels: palettes and grey levels stay 8 bits, alpha gives 32, the rest 24.
    int bpp = 24;
    // Tested before the palette formats, because Qt also reports alpha for an indexed picture with
    // transparent palette entries. Such a picture becomes 32 bits and keeps its transparency.
    if (picture.hasAlphaChannel())
        bpp = 32;
    else if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Grayscale8 ||
             picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB)
        bpp = 8;
    if (!Create(picture.width(), picture.height(), bpp, bpp == 32 ? createAlphaChannel : 0)) return E_OUTOFMEMORY;
    Bitmap* b = Of(m_hBitmap);
    // Grey pictures are mapped onto the color table the new bitmap came with, and one-bit pictures
    // are widened to 8-bit indexes. Either way the picture's own table then replaces the bitmap's.
    if (bpp == 8) {
        if (picture.format() == QImage::Format_Grayscale8)
            picture = picture.convertToFormat(QImage::Format_Indexed8, QList<QRgb>(b->colors.begin(), b->colors.end()));
        if (picture.format() != QImage::Format_Indexed8) picture = picture.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> table = picture.colorTable();
        b->colors.assign(table.begin(), table.end());
        // Padding with black gives every possible byte value an entry: a picture with 2 colors
        // gets 254 black ones.
        b->colors.resize(256, qRgb(0, 0, 0));
    }
    b->Assign(picture);
    return S_OK;
}

// A known GUID wins over the extension. Otherwise the lowercased suffix decides, so "photo.JPE"
// gives JPEG. An empty result means that neither was recognized, and Save then fails before it
// opens a file.
static QByteArray FormatOf(const QString& path, const GUID& guid)
{
    if (guid == ImageFormatPNG) return "PNG";
    if (guid == ImageFormatJPEG) return "JPEG";
    if (guid == ImageFormatBMP) return "BMP";
    if (guid == ImageFormatGIF) return "GIF";
    if (guid == ImageFormatTIFF) return "TIFF";
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return "PNG";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") ||
        ext == QLatin1String("jfif"))
        return "JPEG";
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib") || ext == QLatin1String("rle")) return "BMP";
    if (ext == QLatin1String("gif")) return "GIF";
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) return "TIFF";
    return QByteArray();
}

HRESULT CImage::Save(LPCTSTR pszFileName, const GUID& guidFileType) const
{
    const Bitmap* b = Of(m_hBitmap);
    if (!b || !pszFileName) return E_FAIL;
    const QString path = QString::fromWCharArray(pszFileName);
    const QByteArray format = FormatOf(path, guidFileType);
    if (format.isEmpty()) return E_FAIL;
    QImage picture = b->Upright();
    // Images without alpha are written as three-byte pixels, so the unused fourth byte of a 32-bit
    // bitmap doesn't reach the file as transparency. Palette images and those with alpha keep
    // their format.
    if (b->bpp == 24 || (b->bpp == 32 && !b->alpha)) picture = picture.convertToFormat(QImage::Format_RGB888);
    // Written beside the target and renamed, so that a failed save leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return E_FAIL;
    if (!picture.save(&file, format.constData())) {
        file.cancelWriting();
        return E_FAIL;
    }
    // The target is replaced only at this point, so a failure in commit also counts as a failed
    // save.
    return file.commit() ? S_OK : E_FAIL;
}

void CImage::LoadFromResource(HINSTANCE hInstance, UINT nIDResource)
{
    // The resource is loaded before Attach drops the current image. If loading fails, the null
    // handle leaves the image empty; since nothing is returned, the caller can only tell from the
    // image itself.
    Attach(static_cast<HBITMAP>(
        LoadImageW(hInstance, MAKEINTRESOURCEW(nIDResource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

void CImage::LoadFromResource(HINSTANCE hInstance, LPCTSTR pszResourceName)
{
    Attach(static_cast<HBITMAP>(LoadImageW(hInstance, pszResourceName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

}  // namespace ATL

// GDI+ images over QImage: the pixel format they report follows the file (alpha, palette, or plain colour).
#include "gdiplus.h"

#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <atomic>
#include <cstring>

#include "GdiPrivate.h"
#include "atlimage.h"

using namespace Gdiplus;

// Pixels are held in 32 bits whatever the source was, and the format is remembered beside them. A
// palette file is therefore stored as RGB32 yet reports 8-bit indexed, and code that cares about
// alpha tests the format, not the QImage.
struct GpImage {
    QImage image;  // ARGB32, or RGB32 without alpha
    PixelFormat format = PixelFormat32bppARGB;
    GUID raw = ImageFormatPNG;
};

const GUID EncoderQuality{0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

namespace {

// Ties an encoder's class id to the file format's GUID and to the name Qt knows it by. Loading
// matches on the Qt name, saving on the class id.
struct Codec {
    CLSID clsid;
    const GUID* format;
    // ListCodecs also picks the description by this name's first letter, with PNG as the fallback,
    // so a new format needs a branch there.
    const char* qtFormat;
    const WCHAR* name;
    const WCHAR* extensions;
    const WCHAR* mime;
};

// The class ids of the encoders GDI+ ships, for the formats Qt writes.
const Codec kCodecs[] = {
    {{0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}},
     &ImageFormatBMP,
     "BMP",
     L"Built-in BMP Codec",
     L"*.BMP;*.DIB;*.RLE",
     L"image/bmp"},
    {{0x557cf401, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}},
     &ImageFormatJPEG,
     "JPEG",
     L"Built-in JPEG Codec",
     L"*.JPG;*.JPEG;*.JPE;*.JFIF",
     L"image/jpeg"},
    {{0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}},
     &ImageFormatPNG,
     "PNG",
     L"Built-in PNG Codec",
     L"*.PNG",
     L"image/png"},
};

// The new count also serves as the startup token, so the first caller gets 1. Shutdown ignores the
// token and just counts down.
std::atomic<int> g_activations{0};

// Returns an image the caller must free with GdipDisposeImage, or null for an empty or negative
// size or when QImage cannot allocate the pixels.
GpImage* Make(int width, int height, PixelFormat format)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto* g = new GpImage;
    g->format = format;
    g->image = QImage(width, height, (format & 0x00040000) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (g->image.isNull()) {
        delete g;
        return nullptr;
    }
    // New images start fully transparent when the format has alpha, and opaque black otherwise.
    g->image.fill(format & 0x00040000 ? 0u : 0xFF000000u);
    return g;
}

GpImage* FromPicture(const QImage& picture, const QByteArray& qtFormat)
{
    auto* g = new GpImage;
    // Alpha is tested before the palette, so a palette picture with transparent entries is
    // reported as 32-bit ARGB, not as indexed.
    if (picture.hasAlphaChannel()) {
        g->format = PixelFormat32bppARGB;
        g->image = picture.convertToFormat(QImage::Format_ARGB32);
    } else {
        g->format = picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono
                        ? PixelFormat8bppIndexed
                        : PixelFormat24bppRGB;
        g->image = picture.convertToFormat(QImage::Format_RGB32);
    }
    // Qt's readers give format names in lower case, hence the comparison without case. A format
    // not in the table leaves raw at its default, PNG.
    for (const Codec& c : kCodecs)
        if (qtFormat.compare(c.qtFormat, Qt::CaseInsensitive) == 0) g->raw = *c.format;
    return g;
}

Status ListCodecs(UINT num, UINT size, ImageCodecInfo* out)
{
    const UINT n = static_cast<UINT>(std::size(kCodecs));
    // The count must match the table exactly, while the buffer may be larger than needed. Both
    // values are meant to come from GetImageEncodersSize.
    if (!out || num != n || size < n * sizeof(ImageCodecInfo)) return InvalidParameter;
    for (UINT i = 0; i < n; ++i) {
        const Codec& c = kCodecs[i];
        // The strings and the format are those of the static table or literals, so the caller
        // frees only the array, and the size asked for covers the structures alone.
        out[i] = ImageCodecInfo{c.clsid,
                                *c.format,
                                c.name,
                                nullptr,
                                c.qtFormat[0] == 'B'   ? L"BMP"
                                : c.qtFormat[0] == 'J' ? L"JPEG"
                                                       : L"PNG",
                                c.extensions,
                                c.mime,
                                0x10007,
                                1,
                                0,
                                0,
                                nullptr,
                                nullptr};
    }
    return Ok;
}

}  // namespace

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input) return InvalidParameter;
    // Only interface version 1 is accepted, and a refused call neither writes a token nor changes
    // the count.
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    if (output) *output = GdiplusStartupOutput{nullptr, nullptr};
    *token = static_cast<ULONG_PTR>(++g_activations);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR)
{
    --g_activations;
}

Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size) return InvalidParameter;
    *numEncoders = static_cast<UINT>(std::size(kCodecs));
    *size = *numEncoders * static_cast<UINT>(sizeof(ImageCodecInfo));
    return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    return ListCodecs(numEncoders, size, encoders);
}
// Decoders are listed from the encoders' table, so the two lists are the same. Loading a file does
// not consult it and takes what QImageReader can read.
Status GetImageDecodersSize(UINT* numDecoders, UINT* size)
{
    return GetImageEncodersSize(numDecoders, size);
}
Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders)
{
    return ListCodecs(numDecoders, size, decoders);
}

// A constructor cannot return a status, so a failed load is kept for GetLastStatus. A file that
// cannot be read leaves the native image null, and the later calls on it give InvalidParameter.
Image::Image(const WCHAR* filename, BOOL)
{
    SetStatus(GdipCreateBitmapFromFile(filename, &nativeImage));
}
Image::~Image()
{
    GdipDisposeImage(nativeImage);
}
Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    // An object comes back even when the load failed; the caller checks GetLastStatus and deletes
    // it either way.
    return new Image(filename, useEmbeddedColorManagement);
}

// Only failures are stored, so a later success does not hide an earlier error. The status is
// passed through so that callers can return it directly.
Status Image::SetStatus(Status status) const
{
    if (status != Ok) lastResult = status;
    return status;
}

Status Image::GetLastStatus() const
{
    // Reading the status clears it: a second call in a row gives Ok.
    return std::exchange(lastResult, Ok);
}

// On failure the result is 0 and the reason is kept for GetLastStatus; the height and the pixel
// format work alike.
UINT Image::GetWidth()
{
    UINT w = 0;
    SetStatus(GdipGetImageWidth(nativeImage, &w));
    return w;
}

UINT Image::GetHeight()
{
    UINT h = 0;
    SetStatus(GdipGetImageHeight(nativeImage, &h));
    return h;
}

PixelFormat Image::GetPixelFormat()
{
    PixelFormat f = PixelFormatUndefined;
    SetStatus(GdipGetImagePixelFormat(nativeImage, &f));
    return f;
}

Status Image::GetRawFormat(GUID* format)
{
    return SetStatus(GdipGetImageRawFormat(nativeImage, format));
}

Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams)
{
    return SetStatus(GdipSaveImageToFile(nativeImage, filename, clsidEncoder, encoderParams));
}

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    SetStatus(GdipCreateBitmapFromFile(filename, &nativeImage));
}
Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    // With no pixels passed, the stride of 0 is never used and the image stays as Make filled it.
    SetStatus(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &nativeImage));
}
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0)
{
    SetStatus(GdipCreateBitmapFromScan0(width, height, stride, format, scan0, &nativeImage));
}
Bitmap::Bitmap(HBITMAP hbm, HPALETTE hpal)
{
    SetStatus(GdipCreateBitmapFromHBITMAP(hbm, hpal, &nativeImage));
}
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useIcm)
{
    return new Bitmap(filename, useIcm);
}
Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE hpal)
{
    return new Bitmap(hbm, hpal);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color)
{
    ARGB argb = 0;
    const Status s = SetStatus(GdipBitmapGetPixel(nativeImage, x, y, &argb));
    // The caller's colour is left alone when the point is outside the image.
    if (s == Ok && color) color->SetValue(argb);
    return s;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    return SetStatus(GdipBitmapSetPixel(nativeImage, x, y, color.GetValue()));
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn)
{
    return SetStatus(GdipCreateHBITMAPFromBitmap(nativeImage, hbmReturn, colorBackground.GetValue()));
}

}  // namespace Gdiplus

Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    return GetImageEncodersSize(numEncoders, size);
}
Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    return GetImageEncoders(numEncoders, size, encoders);
}

Status GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap)
{
    if (!filename || !bitmap) return InvalidParameter;
    *bitmap = nullptr;
    QImageReader reader(QString::fromWCharArray(filename));
    // An orientation stored in the file is not applied, so width, height and pixels are those the
    // file holds.
    reader.setAutoTransform(false);
    // A missing file is told apart from one whose content no reader recognises.
    if (!reader.canRead()) return reader.error() == QImageReader::FileNotFoundError ? Win32Error : UnknownImageFormat;
    const QByteArray format = reader.format();
    const QImage picture = reader.read();
    // canRead does not decode the whole picture, so a damaged file can still fail here.
    if (picture.isNull()) return UnknownImageFormat;
    *bitmap = FromPicture(picture, format);
    return Ok;
}

Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap)
{
    if (!bitmap) return InvalidParameter;
    *bitmap = Make(width, height, format);
    // Make gives null for a bad size and for a failed allocation, and both are reported as a bad
    // parameter.
    if (!*bitmap) return InvalidParameter;
    if (scan0) {
        // The caller's rows: 24-bit BGR or 32-bit BGRA, from the top.
        const int bpp = (format >> 8) & 0xFF;
        // The format carries its bits per pixel in its second byte. Other depths are refused, and
        // the image already made is freed and the caller's pointer set back to null.
        if (bpp != 24 && bpp != 32) {
            GdipDisposeImage(std::exchange(*bitmap, nullptr));
            return NotImplemented;
        }
        for (int y = 0; y < height; ++y) {
            // The offset is computed in pointer width, so a large image does not overflow an int,
            // and a negative stride walks upwards from scan0.
            const BYTE* row = scan0 + static_cast<std::ptrdiff_t>(y) * stride;
            auto* out = reinterpret_cast<QRgb*>((*bitmap)->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const BYTE* p = row + x * (bpp / 8);
                // Bytes lie blue, green, red, so 10, 20, 30 gives red 30, green 20, blue 10. The
                // fourth byte counts only when the format has alpha; otherwise the pixel is
                // opaque.
                out[x] = qRgba(p[2], p[1], p[0], bpp == 32 && (format & 0x00040000) ? p[3] : 255);
            }
        }
    }
    return Ok;
}

// The pixels are copied, so the image does not depend on the handle afterwards. FromPicture would
// call the converted picture 24-bit, so the format is set again from the bitmap's own depth: up to
// 8 bits as indexed, 32 as RGB without alpha, the rest as 24-bit. The palette is ignored.
Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap)
{
    // BitmapOf gives null for a stale handle and for one of another kind, so both end as
    // InvalidParameter.
    KyGdi::Bitmap* b = KyGdi::BitmapOf(hbm);
    if (!bitmap || !b) return InvalidParameter;
    // Pixels of a GDI bitmap come without alpha.
    *bitmap = FromPicture(b->Upright().convertToFormat(QImage::Format_RGB32), "BMP");
    (*bitmap)->format = b->bpp <= 8 ? PixelFormat8bppIndexed : b->bpp == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB;
    return Ok;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbmReturn, ARGB background)
{
    if (!bitmap || !hbmReturn) return InvalidParameter;
    QImage picture(bitmap->image.size(), QImage::Format_RGB32);
    // The background's own alpha is overridden, since the result has none. Transparent pixels show
    // this colour and half-transparent ones mix with it.
    picture.fill(QColor::fromRgba(background | 0xFF000000));
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // picture is read below.
    QPainter(&picture).drawImage(0, 0, bitmap->image);
    *hbmReturn = KyGdi::NewBitmap(picture.width(), picture.height(), 32, true, false);
    if (!*hbmReturn) return OutOfMemory;
    KyGdi::BitmapOf(*hbmReturn)->Assign(picture);
    return Ok;
}

Status GdipDisposeImage(GpImage* image)
{
    // Deleting null does nothing, so an image that was never loaded can be disposed of too.
    delete image;
    return Ok;
}

Status GdipGetImageWidth(GpImage* image, UINT* width)
{
    if (!image || !width) return InvalidParameter;
    *width = static_cast<UINT>(image->image.width());
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height)
{
    if (!image || !height) return InvalidParameter;
    *height = static_cast<UINT>(image->image.height());
    return Ok;
}

Status GdipGetImagePixelFormat(GpImage* image, PixelFormat* format)
{
    if (!image || !format) return InvalidParameter;
    *format = image->format;
    return Ok;
}

Status GdipGetImageRawFormat(GpImage* image, GUID* format)
{
    if (!image || !format) return InvalidParameter;
    *format = image->raw;
    return Ok;
}

Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color)
{
    // Negative coordinates and those at or past the edge are refused. Images without alpha read
    // back with alpha 255.
    if (!bitmap || !color || !bitmap->image.valid(x, y)) return InvalidParameter;
    *color = bitmap->image.pixel(x, y);
    return Ok;
}

Status GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color)
{
    if (!bitmap || !bitmap->image.valid(x, y)) return InvalidParameter;
    // Formats without alpha store the colour opaque.
    bitmap->image.setPixel(x, y, (bitmap->format & 0x00040000) ? color : (color | 0xFF000000u));
    return Ok;
}

Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                           const EncoderParameters* encoderParams)
{
    if (!image || !filename || !clsidEncoder) return InvalidParameter;
    const Codec* codec = nullptr;
    for (const Codec& c : kCodecs)
        if (c.clsid == *clsidEncoder) codec = &c;
    // An encoder id that is not in the table is refused before the target file is touched.
    if (!codec) return FileNotFound;
    // -1 lets Qt choose its default quality.
    int quality = -1;
    // All parameters are looked at; those other than quality are ignored, and the last quality
    // given wins.
    for (UINT i = 0; encoderParams && i < encoderParams->Count; ++i) {
        const EncoderParameter& p = encoderParams->Parameter[i];
        if (p.Guid == EncoderQuality && p.NumberOfValues >= 1 && p.Value)
            quality = static_cast<int>(*static_cast<const ULONG*>(p.Value));
    }
    // The copy shares its pixels until it is converted, so saving leaves the image itself
    // unchanged.
    QImage picture = image->image;
    // Every format without alpha is saved from a 24-bit copy, so a picture that came from a
    // palette file goes out in plain colour.
    if (!(image->format & 0x00040000)) picture = picture.convertToFormat(QImage::Format_RGB888);
    // Written beside the target and renamed, so that a failed save leaves the old file whole.
    QSaveFile file(QString::fromWCharArray(filename));
    if (!file.open(QIODevice::WriteOnly)) return Win32Error;
    if (!picture.save(&file, codec->qtFormat, quality)) {
        file.cancelWriting();
        return GenericError;
    }
    // Only commit puts the new file in place of the old one, so its failure must be reported even
    // though every pixel was written.
    return file.commit() ? Ok : Win32Error;
}

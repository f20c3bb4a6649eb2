/*
 * Declares two layers over one opaque image handle. The flat Gdip functions take that handle and
 * return a Status, while Image and its subclass Bitmap keep it in nativeImage and offer the same
 * work as methods. Constructors and the size getters cannot return a Status, so their failures
 * have to be read through GetLastStatus right after the call. Saving needs an encoder's class id,
 * which callers get by listing the encoders first.
 */
#pragma once
// The part of GDI+ that loads, reads, writes and saves images, over QImage: start-up, encoders, Image, Bitmap,
// Color and encoder parameters, and the flat functions they stand on.
#include "afxwin/Gdi.h"
#include "kyguid.h"

struct GpImage;
// An alias, not a separate type: a bitmap handle goes to GdipDisposeImage and the GdipGetImage
// functions without a cast, and the compiler cannot tell the two apart.
typedef GpImage GpBitmap;

namespace Gdiplus {

// Ok is zero, so a Status tested as a condition is true on failure.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

// The second-lowest byte is the bits per pixel: 0x00021808 holds 0x18, which is 24, and 0x0026200A
// holds 0x20, which is 32.
typedef INT PixelFormat;
typedef DWORD ARGB;
constexpr PixelFormat PixelFormatUndefined = 0;
constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;
constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021006;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Both constructors leave GdiplusVersion at 1; the second sets just the other three members.
struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
    GdiplusStartupInput() = default;
    GdiplusStartupInput(void* debugEventCallback, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs)
    {
    }
};

struct GdiplusStartupOutput {
    void* NotificationHook;
    void* NotificationUnhook;
};

// Qt needs no start-up; the calls count activations so that mismatched shutdowns are harmless.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// Clsid is the id that Save expects, while FormatID names the file format; the two are not
// interchangeable. The text members are pointers, so copying the struct does not copy the strings.
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

// Call this first, allocate the number of bytes it gives in size, then pass both numbers on to
// GetImageEncoders. Allocate by size and not by count, since GDI+ may need room for the strings
// too.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
Status GetImageDecodersSize(UINT* numDecoders, UINT* size);
Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders);

enum EncoderParameterValueType { EncoderParameterValueTypeByte = 1, EncoderParameterValueTypeLong = 4 };

// Value is untyped: Type tells how to read what it points at and NumberOfValues how many there
// are. The pointed-at data must stay alive until the save returns.
struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};

// Has room for one parameter, enough for a JPEG quality with Count 1; more need a larger
// allocation.
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};

class Color {
public:
    // Transparent is white with zero alpha, so it does not compare equal to 0.
    enum : ARGB { Black = 0xFF000000, White = 0xFFFFFFFF, Transparent = 0x00FFFFFF };
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    // Converts implicitly from a plain number, whose top byte is taken as alpha. A COLORREF passed
    // here compiles but is misread: RGB(255, 0, 0) is 0x000000FF, which means blue with alpha 0.
    // Use SetFromCOLORREF for those.
    Color(ARGB argb) : m_argb(argb) {}
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    void SetFromCOLORREF(COLORREF rgb) { m_argb = MakeARGB(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }
    // Alpha is lost here, so a half-transparent colour sent through COLORREF and back returns
    // opaque.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // Each byte is widened before its shift, because a BYTE promotes to signed int and 255 <<
        // 24 does not fit in one. MakeARGB(255, 1, 2, 3) gives 0xFF010203.
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB m_argb = Black;
};

class Image {
public:
    explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // Virtual so that a Bitmap can be deleted through an Image pointer.
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

    UINT GetWidth();
    UINT GetHeight();
    PixelFormat GetPixelFormat();
    Status GetRawFormat(GUID* format);
    // The encoder by its class id (GetImageEncoders); the parameters may give a JPEG quality.
    Status Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    // The status of the last call, reset to Ok by reading it.
    Status GetLastStatus() const;

protected:
    // For Bitmap's constructors, which start with a null handle and Ok.
    Image() = default;
    Status SetStatus(Status status) const;
    GpImage* nativeImage = nullptr;
    // Mutable because the const GetLastStatus resets it.
    mutable Status lastResult = Ok;
};

class Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    Bitmap(HBITMAP hbm, HPALETTE hpal);
    // Hides Image::FromFile, so the result needs no cast to Bitmap.
    static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal);

    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
};

}  // namespace Gdiplus

// Encoder parameter categories and the formats of files.
extern const GUID EncoderQuality;

// The flat functions.
Gdiplus::Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
Gdiplus::Status GdipGetImageEncoders(UINT numEncoders, UINT size, Gdiplus::ImageCodecInfo* encoders);
// The three GdipCreateBitmapFrom functions hand out a new handle through their last parameter;
// GdipDisposeImage releases it.
Gdiplus::Status GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
Gdiplus::Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, Gdiplus::PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap);
Gdiplus::Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE hpal, GpBitmap** bitmap);
// The background comes last here but first in Bitmap::GetHBITMAP.
Gdiplus::Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbmReturn, Gdiplus::ARGB background);
Gdiplus::Status GdipDisposeImage(GpImage* image);
Gdiplus::Status GdipGetImageWidth(GpImage* image, UINT* width);
Gdiplus::Status GdipGetImageHeight(GpImage* image, UINT* height);
Gdiplus::Status GdipGetImagePixelFormat(GpImage* image, Gdiplus::PixelFormat* format);
Gdiplus::Status GdipGetImageRawFormat(GpImage* image, GUID* format);
Gdiplus::Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, Gdiplus::ARGB* color);
Gdiplus::Status GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, Gdiplus::ARGB color);
Gdiplus::Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                                    const Gdiplus::EncoderParameters* encoderParams);

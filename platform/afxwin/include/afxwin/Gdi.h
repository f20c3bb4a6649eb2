/*
 * Declares the drawing interface that application code compiles against: handle types, the
 * structures passed through it, flag values and function prototypes. A caller obtains a device
 * context, selects pens, brushes, fonts or bitmaps into it, draws, selects the former objects back
 * and then gives up the context and deletes what it created. Colours, modes, origins and selected
 * objects are state of the device context, so the order of calls on one context matters. MulDiv
 * and the forwarders at the end are the only function bodies here; a forwarder passes its
 * arguments unchanged to the function with the W suffix.
 */
#pragma once
// The GDI functions, structures and constants of Win32, drawn with QPainter.
// A device context draws into a bitmap (memory DCs), onto a window while it paints, or, outside painting, into
// a scratch surface that is measured but never shown.
#include "atltypes.h"
#include "windows.h"

KY_DECLARE_HANDLE(HRGN);
KY_DECLARE_HANDLE(HPALETTE);
// One general handle type lets SelectObject, DeleteObject and GetObjectType accept pens, brushes,
// fonts, bitmaps and regions alike. The static type is lost on the way, so callers cast a returned
// handle back to its kind.
typedef HANDLE HGDIOBJ;
typedef int* LPINT;

#ifndef MAKEINTRESOURCEW
// Carries a 16-bit id inside a pointer value, which must never be dereferenced. The WORD cast
// drops higher bits: 0x12345 becomes 0x2345.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
// True when nothing is set above the low 16 bits. A null pointer passes this test too, as id 0.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#endif

#ifndef E_OUTOFMEMORY
// The cast to the signed HRESULT makes the value negative, which is how failure codes are
// recognised.
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EL)
#endif

// CLR_INVALID and CLR_NONE have the same bits, so only the call in question tells them apart.
// Ordinary colours have a zero top byte and collide with none of these three markers.
#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
// A COLORREF is laid out as 0x00BBGGRR, with red in the lowest byte: 0x00123456 gives red 0x56,
// green 0x34 and blue 0x12.
#define GetRValue(rgb) (static_cast<BYTE>(rgb))
#define GetGValue(rgb) (static_cast<BYTE>((static_cast<WORD>(rgb)) >> 8))
#define GetBValue(rgb) (static_cast<BYTE>((rgb) >> 16))

typedef struct tagLOGFONTW {
    // Negative values ask for a character height, positive ones for a cell height that includes
    // internal leading. A point size is usually converted as -MulDiv(points, LOGPIXELSY value,
    // 72): 9 points at 96 dpi give -12.
    LONG lfHeight;
    LONG lfWidth;
    // Angles are in tenths of a degree, so 900 means a quarter turn counterclockwise.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating zero counts, so a face name has at most 31 characters. The length is written
    // out here and again in LF_FACESIZE; the two must stay equal.
    WCHAR lfFaceName[32];
} LOGFONTW, LOGFONT, *LPLOGFONTW, *LPLOGFONT, *PLOGFONT;
#define LF_FACESIZE 32

typedef struct tagTEXTMETRICW {
    // Equals tmAscent plus tmDescent and already contains tmInternalLeading. tmExternalLeading
    // lies outside it, so the distance between lines is tmHeight + tmExternalLeading.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, TEXTMETRIC, *LPTEXTMETRICW, *LPTEXTMETRIC;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x carries the pen width; y is there for the layout and is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN,
    // unused for solid and hollow brushes. The pointer-sized type is what lets it hold a handle.
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. Step through rows with this value rather
    // than with a figure computed from bmWidth.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

#pragma pack(push, 2)
// The structure mirrors the start of a bitmap file. Packing to 2 bytes puts bfSize at offset 2 and
// makes the size 14; default alignment would insert two bytes after bfType and shift all later
// fields.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPINFOHEADER {
    // The caller sets this to sizeof(BITMAPINFOHEADER), 40 bytes, before passing the structure on;
    // it identifies the header's version.
    DWORD biSize;
    LONG biWidth;
    // A positive height means the bottom row comes first in memory, a negative one that the top
    // row does. Code that needs the number of rows must take the absolute value.
    LONG biHeight;
    WORD biPlanes;
    // Rows of a DIB are padded to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and
    // occupy 16.
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

// Blue comes first here, whereas a COLORREF has red in its lowest byte. Reinterpreting one as the
// other swaps red and blue, so convert channel by channel.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of variable length. sizeof(BITMAPINFO) has room for one entry only; an
    // 8-bit image with 256 colours needs 40 + 256 * 4 = 1064 bytes. With BI_BITFIELDS the three
    // channel masks take this place.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

typedef struct tagDIBSECTION {
    // Being first, it lets a buffer of sizeof(BITMAP) match the leading part of the larger
    // structure.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

typedef struct tagBLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source from 0 (invisible) to 255 (no extra fading), on top of any per-pixel
    // alpha.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION;
#define AC_SRC_OVER 0x00
// Expects colour channels already multiplied by alpha: red at alpha 128 is stored as red 128, not
// 255.
#define AC_SRC_ALPHA 0x01

typedef struct tagDRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    // An output, the number of characters processed; the other fields are set by the caller,
    // cbSize included.
    UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

// Compression and colour use of DIBs.
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit palette indices instead of RGBQUAD entries, so its size in
// bytes differs too.
#define DIB_PAL_COLORS 1

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// Takes its colour from SetDCBrushColor, as DC_PEN does from SetDCPenColor, so one stock handle
// can paint in changing colours without creating objects.
#define DC_BRUSH 18
#define DC_PEN 19

// GetObjectType.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// Memory contexts have a type of their own, so a test for "any device context" must accept more
// than OBJ_DC.
#define OBJ_MEMDC 10

// Pens.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Separates the line style from the cap, join and type bits: PS_GEOMETRIC | PS_ENDCAP_FLAT |
// PS_DASH is 0x10201, and masking leaves 1, PS_DASH.
#define PS_STYLE_MASK 0x0000000F
// Zero, like PS_JOIN_ROUND and PS_COSMETIC, so a bitwise test can't find it; it applies when the
// other bits of its group are clear.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_CHARACTER_PRECIS 2
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the upper four bits and the pitch in the lower ones, so both share a byte:
// FF_SWISS | VARIABLE_PITCH is 0x22.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)

// Background modes, text alignment, drawing modes.
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit (6 = 4 + 2), and TA_BASELINE likewise contains TA_BOTTOM. Mask and
// compare the whole value; testing align & TA_RIGHT alone would also be true for centred text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define R2_BLACK 1
#define R2_NOT 6
// Drawing the same shape twice in this mode restores the pixels, which suits rubber-band lines.
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR

// Raster operations.
#define SRCCOPY 0x00CC0020
// In these codes bits 16 to 23 are a truth table over pattern 0xF0, source 0xCC and destination
// 0xAA. SRCPAINT is 0xCC | 0xAA = 0xEE, SRCAND is 0xCC & 0xAA = 0x88 and SRCINVERT is 0xCC ^ 0xAA
// = 0x66.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define MERGECOPY 0x00C000CA
#define PATCOPY 0x00F00021
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// A flag to be ORed into an operation, not one itself. SRCCOPY | CAPTUREBLT is 0x40CC0020, so mask
// it off before comparing with a code.
#define CAPTUREBLT 0x40000000

// Mapping modes.
#define MM_TEXT 1
// From here to MM_TWIPS, units are physical lengths and y grows upwards, unlike MM_TEXT, where a
// unit is a pixel and y grows downwards.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
// The scale comes from the extents: with window extent 100, viewport extent 200 and both origins
// 0, logical 10 maps to device 20. MM_ISOTROPIC keeps both axes at the same scale.
#define MM_ANISOTROPIC 8

// GetDeviceCaps.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
// An answer to the TECHNOLOGY query, not a DrawText flag, in spite of the prefix; its value equals
// DT_CENTER.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800
#define RC_PALETTE 0x0100

// Regions.
#define ERROR 0
// An empty region is a successful result, distinct from ERROR (0). A nonzero return therefore
// doesn't mean that there is any area.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The one mode here where the order of two sources matters: it keeps what lies in the first source
// but not in the second.
#define RGN_DIFF 4
#define RGN_COPY 5

// DrawText.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// Makes bits 8 to 15 of the format a tab width, the same bits that DT_NOCLIP (0x100) through
// DT_END_ELLIPSIS (0x8000) use, so those flags can't be combined with it.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing and writes the result into the caller's rectangle; pass a copy if
// the original is still needed.
#define DT_CALCRECT 0x00000400
// Without this an ampersand is swallowed and underlines the next character, and two in a row show
// one. Set it for text such as file names.
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Lets the shortened text be written back to the caller's buffer, which must therefore be
// writable.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ExtTextOut.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge joins one outer and one inner line: raised is 0x1 | 0x4 = 0x5, etched is 0x2 | 0x4 =
// 0x6.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
// Shrinks the passed rectangle to the area inside the edge, which is why DrawEdge takes a
// non-const rectangle.
#define BF_ADJUST 0x2000

// LoadImage.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000
#define LR_DEFAULTSIZE 0x00000040
#define LR_SHARED 0x00008000

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// Index 25 is skipped, so a table addressed by these values needs a placeholder there.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28

// (a x b) / c in 64 bits, rounded half away from zero; -1 when c is 0 or the result leaves 32 bits.
inline int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    // Avoids a division by zero. Since -1 can also be a true quotient, callers can't tell failure
    // from a result of -1.
    if (nDenominator == 0) return -1;
    // Widening one factor before multiplying makes the product 64 bits wide; two 32-bit factors
    // can't overflow it.
    const long long p = static_cast<long long>(nNumber) * nNumerator;
    long long q = p / nDenominator;
    // The remainder has the sign of p, so its magnitude is taken below.
    const long long r = p % nDenominator;
    // Rounds away from zero once the remainder reaches half the divisor: 7 * 1 / 2 has q = 3, r =
    // 1 and gives 4. The direction comes from the operands' signs because q may be 0, as in -1 * 1
    // / 2, which gives -1. The divisor is widened before negation, since the smallest int has no
    // positive counterpart.
    if (2 * (r < 0 ? -r : r) >= (nDenominator < 0 ? -static_cast<long long>(nDenominator) : nDenominator))
        q += ((p < 0) != (nDenominator < 0)) ? -1 : 1;
    // Checked after rounding and while still 64 bits wide: -2147483648 * 1 / -1 is 2147483648, one
    // too many for an int, and returns -1.
    return q > 2147483647LL || q < -2147483648LL ? -1 : static_cast<int>(q);
}

// Objects.
HGDIOBJ GetStockObject(int i);
// Select the object out of its device context first, usually by selecting the previous one back.
BOOL DeleteObject(HGDIOBJ ho);
// pv is untyped, so c alone limits how much may be written. Pass the size of the structure that
// fits the handle, such as LOGFONTW for a font or BITMAP for a bitmap.
int GetObjectW(HANDLE h, int c, LPVOID pv);
DWORD GetObjectType(HGDIOBJ h);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HFONT CreateFontIndirectW(const LOGFONTW* lplf);
HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// The pointer stored through ppvBits refers to memory belonging to the bitmap; don't free it or
// use it after the bitmap is deleted.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset);
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT usage);
UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq);
UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq);
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
// hrgnDst must be an existing region, whose contents are replaced; the return value is a region
// kind, not a handle.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN hrgn, int x, int y);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const void* pdm);
BOOL DeleteDC(HDC hdc);
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
// Pairs with GetDC and GetWindowDC, while DeleteDC pairs with CreateCompatibleDC and CreateDC.
int ReleaseDC(HWND hWnd, HDC hDC);
HWND WindowFromDC(HDC hDC);
// Returns the object it replaces. Keep that handle and select it back before deleting the new one.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
int SelectClipRgn(HDC hdc, HRGN hrgn);
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT lprect);
int SaveDC(HDC hdc);
// Takes a level returned by SaveDC or a negative count back from the latest, so -1 undoes the last
// save.
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize);
// Converts c points in place, overwriting the input.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL GdiFlush();

// Drawing.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// Starts at the current position, leaves the end point itself undrawn and makes it the new
// position, so successive calls join up.
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
// All points lie in one array, and asz says how many belong to each line: counts 2 and 3 need five
// points.
BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL InvertRect(HDC hDC, const RECT* lprc);
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                    int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan, UINT cLines,
                      const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse);

// Text.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// lpDx gives the advance of each character separately, not running totals.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx);
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
// lpnFit receives how many characters fit into nMaxExtent. lpnDx receives running widths from the
// start of the string, so advances of 5, 6 and 4 appear as 5, 11, 15.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                           LPSIZE lpSize);
BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
int GetTextFaceW(HDC hdc, int c, LPWSTR lpName);

// Colours and rectangles of user32.
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
// System settings: SPI_GETGRADIENTCAPTIONS only (gradient captions are on, as on Windows' default theme).
#define SPI_GETGRADIENTCAPTIONS 0x1008
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
// Being a macro, unlike the forwarders below, it also renames a member of that name wherever this
// header is seen.
#define SystemParametersInfo SystemParametersInfoW
BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL IsRectEmpty(const RECT* lprc);
// Left and top edges are inside, right and bottom are not: a rectangle from 0 to 10 contains 9 but
// not 10.
BOOL PtInRect(const RECT* lprc, POINT pt);
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);

// Bitmaps shipped as resources are registered under their module and id; LoadBitmap and LoadImage find them
// there (the registry keeps its own copy).
void KyRegisterBitmapResource(HINSTANCE hInstance, UINT nID, HBITMAP hBitmap);

// The generic names of the wide functions, as functions rather than macros so that members of the same names
// (CDC::DrawText, CGdiObject::GetObject) do not depend on which headers a file saw.
inline int GetObject(HANDLE h, int c, LPVOID pv)
{
    return GetObjectW(h, c, pv);
}
inline HFONT CreateFontIndirect(const LOGFONTW* lplf)
{
    return CreateFontIndirectW(lplf);
}
inline HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                        DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                        DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    // Most parameters are plain integers that convert into each other, so two swapped arguments
    // would still compile; keep the order identical to CreateFontW.
    return CreateFontW(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline, bStrikeOut, iCharSet,
                       iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily, pszFaceName);
}
inline int DrawText(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawTextW(hdc, lpchText, cchText, lprc, format);
}
inline int DrawTextEx(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp)
{
    // The text parameter is non-const, unlike DrawText's, because DT_MODIFYSTRING may write to it.
    return DrawTextExW(hdc, lpchText, cchText, lprc, format, lpdtp);
}
inline BOOL TextOut(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    return TextOutW(hdc, x, y, lpString, c);
}
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                       const INT* lpDx)
{
    return ExtTextOutW(hdc, x, y, options, lprect, lpString, c, lpDx);
}
inline BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    return GetTextExtentPoint32W(hdc, lpString, c, psizl);
}
inline BOOL GetTextMetrics(HDC hdc, LPTEXTMETRICW lptm)
{
    return GetTextMetricsW(hdc, lptm);
}
inline int GetTextFace(HDC hdc, int c, LPWSTR lpName)
{
    return GetTextFaceW(hdc, c, lpName);
}
inline HDC CreateDC(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const void* pdm)
{
    return CreateDCW(pwszDriver, pwszDevice, pszPort, pdm);
}
inline HBITMAP LoadBitmap(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    return LoadBitmapW(hInstance, lpBitmapName);
}
inline HANDLE LoadImage(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    // The result is a general handle; the caller casts it according to the type it asked for, to
    // HBITMAP for IMAGE_BITMAP.
    return LoadImageW(hInst, name, type, cx, cy, fuLoad);
}

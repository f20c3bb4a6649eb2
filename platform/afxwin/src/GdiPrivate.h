#pragma once
// The objects behind GDI handles: pens, brushes, fonts, bitmaps (DIB memory), regions and device contexts.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <QTransform>
#include <memory>
#include <mutex>
#include <vector>

#include "afxwin/Gdi.h"

class CDC;
class CGdiObject;
class CWnd;
class QWidget;

namespace KyGdi {

enum class Kind { Pen = OBJ_PEN, Brush = OBJ_BRUSH, Font = OBJ_FONT, Bitmap = OBJ_BITMAP, Region = OBJ_REGION };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object();
    Kind kind;
    bool stock = false;
    // The MFC wrapper made by FromHandle for a handle no CGdiObject owns; it goes with the object.
    CGdiObject* temporary = nullptr;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool IsNull() const { return (style & PS_STYLE_MASK) == PS_NULL; }
};

struct Bitmap;

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    int hatch = 0;
    COLORREF color = 0;
    QImage pattern;
    bool IsNull() const { return style == BS_NULL; }
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW lf{};
    // Made on first use: Qt fonts need the application.
    const QFont& Q();
    // A line laid out in this font: its width, its ascent (the layout's baseline below its top) and the layout.
    struct Laid {
        QTextLayout layout;
        std::mutex drawing;  // a layout is drawn by one thread at a time
    };
    struct Shaped {
        int advance = 0;
        qreal ascent = 0;
        std::shared_ptr<Laid> laid;
    };
    // Lines are shaped once and remembered: shaping costs as much as drawing, a window measures a line before
    // drawing it, and draws the same lines on every paint. The memory is bounded.
    Shaped Line(const QString& line);
    int Advance(const QString& line) { return Line(line).advance; }

private:
    std::once_flag m_once;
    std::unique_ptr<QFont> m_qfont;
    std::mutex m_shapedLock;
    QHash<QString, Shaped> m_shaped;
};

// A bitmap is DIB memory: rows padded to four bytes, bottom-up unless made top-down; 8 bits and less use the
// colour table.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    int bpp = 32;
    bool topDown = true;
    bool alpha = false;
    int stride = 0;
    std::unique_ptr<uchar[]> data;
    std::vector<QRgb> colors;
    int selectedIn = 0;

    static int Stride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }
    bool Allocate(int w, int h, int bitsPerPixel, bool rowsTopDown);
    uchar* Row(int y) { return data.get() + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
    const uchar* Row(int y) const { return const_cast<Bitmap*>(this)->Row(y); }
    // The memory as a QImage (rows in memory order, so a bottom-up bitmap shows upside down); valid while the
    // bitmap lives.
    QImage View();
    // The picture upright, as a copy.
    QImage Upright() const;
    // Replaces the pixels with the picture, keeping size and depth.
    void Assign(const QImage& picture);
    QRgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, QRgb rgb);
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    QRegion region;
};

// The attributes a device context keeps, saved and restored as a whole.
struct DCState {
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    POINT position{0, 0};
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = 0;
    bool clipped = false;
    QRegion clip;  // device coordinates
    Bitmap* bitmap = nullptr;
};

struct DC {
    enum class Type { Memory, Window, Display, External };
    Type type = Type::Memory;
    HWND hwnd = nullptr;
    // The painter of an external DC (not owned); its state is saved when the DC is made and restored after.
    QPainter* external = nullptr;
    QTransform externalBase;
    // An external DC that is a printer's (a PDF page painter): its device answers GetDeviceCaps.
    bool printer = false;
    DCState state;
    std::vector<DCState> saved;
    CDC* temporary = nullptr;
    CDC* permanent = nullptr;

    ~DC();
    // Logical to device coordinates.
    QTransform Mapping() const;
    QPointF ToDevice(int x, int y) const { return Mapping().map(QPointF(x, y)); }
    QPoint ToLogical(QPoint device) const;
    // The size and depth of what the context draws on.
    QSize DeviceSize() const;
    int DeviceBits() const;
    // A painter with the context's mapping and clip, pen and brush unset; null when nothing can be drawn.
    QPainter* Painter();
    void EndPainter();
    // The surface upright, as a copy of the device rectangle.
    QImage Grab(const QRect& device) const;
    // As Grab, with every pixel of a 32-bit picture opaque (a window shows no alpha). A 32-bit bitmap's rows are
    // copied and made opaque in one pass into a buffer that the next call of the same size reuses.
    QImage GrabOpaque(const QRect& device) const;
    // Selects a bitmap into a memory DC.
    void SelectBitmap(Bitmap* bmp);
    // After drawing into the logical rectangle: a 32-bit bitmap without alpha keeps its fourth bytes 0, as GDI
    // leaves them (Qt writes 255 there).
    void Touched(const QRectF& logical);
    // Fills the logical rectangle with an opaque colour as the painter and Touched would, writing the pixels
    // directly: false when the context is not a 32-bit bitmap without alpha under a whole-pixel translation with
    // plain copying, and nothing was done.
    bool FillSolid(const QRect& logical, COLORREF color);

private:
    std::unique_ptr<QPainter> m_painter;
    QImage m_view;
    QImage m_scratch;
    QWidget* m_widget = nullptr;
};

// Calls Touched when the drawing call that made it is over.
struct TouchedAfter {
    DC& dc;
    QRectF area;
    ~TouchedAfter() { dc.Touched(area); }
};

// Ends and frees the print job of a printer DC that is being deleted (Print.cpp).
void EndPrintJob(HDC hdc);
// The PDF writer of a printer DC (Print.cpp), or null.
const QPaintDevice* PrinterDevice(HDC hdc);

// Handles: the objects they point at, checked against the live set (a stale or foreign handle gives null).
Object* FromHandle(HGDIOBJ h);
template <class T>
T* As(HGDIOBJ h, Kind k)
{
    Object* o = FromHandle(h);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline Pen* PenOf(HGDIOBJ h)
{
    return As<Pen>(h, Kind::Pen);
}
inline Brush* BrushOf(HGDIOBJ h)
{
    return As<Brush>(h, Kind::Brush);
}
inline Font* FontOf(HGDIOBJ h)
{
    return As<Font>(h, Kind::Font);
}
inline Bitmap* BitmapOf(HGDIOBJ h)
{
    return As<Bitmap>(h, Kind::Bitmap);
}
inline Region* RegionOf(HGDIOBJ h)
{
    return As<Region>(h, Kind::Region);
}
template <class H>
H HandleOf(Object* o)
{
    return reinterpret_cast<H>(o);
}
// Registers a new object and gives its handle.
HGDIOBJ Register(std::unique_ptr<Object> o);
void Unregister(Object* o);
DC* DCOf(HDC h);
HDC Register(std::unique_ptr<DC> dc);
void Destroy(DC* dc);

QColor Color(COLORREF c);
COLORREF ColorRef(QRgb rgb);
Pen* StockPen(int i);
Brush* StockBrush(int i);
Font* StockFont(int i);
Bitmap* StockBitmap();
// The Qt font for a logical font: named Windows fonts go through fontconfig, Japanese text falls back to
// Noto Sans CJK JP.
QFont MakeFont(const LOGFONTW& lf);
// A Qt brush for a GDI brush, for hatched brushes with the DC's background.
QBrush MakeBrush(const Brush& brush);
HBITMAP NewBitmap(int width, int height, int bpp, bool topDown, bool alpha);

// The paint target of a window while it paints (null outside painting).
QWidget* PaintWidget(HWND hwnd);
// Ends the painter that the window's DCs share when its paint event is over.
void EndWindowPainting(HWND hwnd);

}  // namespace KyGdi

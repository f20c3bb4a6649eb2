// Device contexts: what they draw on, their attributes, mapping modes, clipping and the painters behind them.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "GdiPrivate.h"
#include "afxwin/DC.h"
#include "afxwin/Wnd.h"

namespace KyGdi {
namespace {

// One painter per painting widget, shared by the window DCs open on it while it paints (Qt allows one).
struct SharedPainter {
    // Created by DC::Painter for the first DC that draws on the widget. Its begin and end follow
    // the paint events, so it can be inactive while the entry still exists.
    std::unique_ptr<QPainter> painter;
    // Counts the DCs whose m_widget names this entry's widget. EndPainter erases the entry when
    // the count reaches 0.
    int users = 0;
};
std::map<QWidget*, SharedPainter>& WidgetPainters()
{
    static std::map<QWidget*, SharedPainter> painters;
    return painters;
}

// Falls back to 1920 x 1080 when there is no GUI application or no primary screen, so callers get
// a usable size either way.
QSize ScreenSize()
{
    // The running application may be a plain QCoreApplication, and QGuiApplication's screens may
    // not be asked for then.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
    return QSize(1920, 1080);
}

}  // namespace

// Gives a widget only while its window is painting. A null result sends DC::Painter to a scratch
// image instead of the window.
QWidget* PaintWidget(HWND hwnd)
{
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (!wnd || !wnd->KyIsPainting() || wnd->KyHostedWindow()) return nullptr;
    return wnd->KyWidget();
}

// Tears down in a fixed order: the painter ends first because EndPainter may still write the
// scratch image back into state.bitmap, and only then are the bitmap counts given back.
DC::~DC()
{
    EndPainter();
    // Pops the one saved state that KyCreatePainterDC, or the latest Painter() call, left on the
    // owner's painter. The owner's painter must therefore outlive this DC.
    if (external && external->isActive()) external->restore();
    if (state.bitmap) --state.bitmap->selectedIn;
    // SaveDC took a count of its own for each saved state, so levels that were not restored give
    // theirs back here.
    for (DCState& s : saved)
        if (s.bitmap) --s.bitmap->selectedIn;
    // The temporary wrapper belongs to the DC and is deleted with it. Its handles are cleared
    // first so that it no longer refers to a DC that is going away.
    if (temporary) {
        CDC* wrapper = temporary;
        temporary = nullptr;
        wrapper->m_hDC = wrapper->m_hAttribDC = nullptr;
        delete wrapper;
    }
    // The permanent wrapper is only detached, not deleted.
    if (permanent) permanent->m_hDC = permanent->m_hAttribDC = nullptr;
}

// Builds the logical to device transform: device = (logical - windowOrg) * scale + viewportOrg.
// The fixed modes assume 96 pixels per inch and have y growing upwards, hence the negative sy.
QTransform DC::Mapping() const
{
    const DCState& s = state;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
        case MM_LOMETRIC:
            // One unit is a tenth of a millimetre and an inch has 254 of them, so logical (254,
            // 254) with zero origins lands on device (96, -96).
            sx = 96.0 / 254, sy = -sx;
            break;
        case MM_HIMETRIC:
            sx = 96.0 / 2540, sy = -sx;
            break;
        case MM_LOENGLISH:
            sx = 96.0 / 100, sy = -sx;
            break;
        case MM_HIENGLISH:
            sx = 96.0 / 1000, sy = -sx;
            break;
        case MM_TWIPS:
            sx = 96.0 / 1440, sy = -sx;
            break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            // A zero window extent gives scale 1 instead of a division by zero.
            sx = s.windowExt.cx ? static_cast<double>(s.viewportExt.cx) / s.windowExt.cx : 1;
            sy = s.windowExt.cy ? static_cast<double>(s.viewportExt.cy) / s.windowExt.cy : 1;
            // Both axes take the smaller magnitude and keep their own sign: sx = 2 and sy = -0.5
            // become 0.5 and -0.5.
            if (s.mapMode == MM_ISOTROPIC) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -m : m;
                sy = sy < 0 ? -m : m;
            }
            break;
        default:
            break;
    }
    // The window origin is scaled before it is subtracted. With scale 2, windowOrg.x = 10 and
    // viewportOrg.x = 5 the offset is -15, so logical 10 maps to 20 - 15 = 5, the viewport origin.
    return QTransform(sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy);
}

// Maps back through the inverse and rounds to the nearest unit, so a round trip need not be exact:
// in MM_LOMETRIC device x 38 gives 100.54, which becomes 101.
QPoint DC::ToLogical(QPoint device) const
{
    const QPointF p = Mapping().inverted().map(QPointF(device));
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

// Size of the drawing surface in device units. Empty windows and DCs without a bitmap or a device
// report at least 1 x 1, because Painter() makes its scratch image from this size.
QSize DC::DeviceSize() const
{
    switch (type) {
        case Type::Memory:
            return state.bitmap ? QSize(state.bitmap->width, state.bitmap->height) : QSize(1, 1);
        case Type::Window: {
            RECT rc{0, 0, 0, 0};
            if (CWnd* wnd = CWnd::FromHandle(hwnd)) wnd->GetClientRect(&rc);
            return QSize(std::max<int>(1, rc.right - rc.left), std::max<int>(1, rc.bottom - rc.top));
        }
        case Type::External:
            if (external && external->device()) return QSize(external->device()->width(), external->device()->height());
            return QSize(1, 1);
        default:
            return ScreenSize();
    }
}

int DC::DeviceBits() const
{
    return 32;
}

// Returns a painter set up from the current state, or null when none can be begun. It is begun
// once and kept until EndPainter, but transform, clip, modes and an empty pen and brush are set
// again on each call, so callers choose their own pen and brush afterwards.
QPainter* DC::Painter()
{
    QTransform base;
    if (type == Type::Window) {
        QWidget* widget = PaintWidget(hwnd);
        // The widget changes when painting starts or stops. EndPainter then also drops a scratch
        // image left from drawing outside the paint event.
        if (widget != m_widget) EndPainter();
        if (widget && !m_widget) {
            // Reached once per DC and widget, since m_widget is set just below. That keeps the
            // user count in step with the one decrement in EndPainter.
            SharedPainter& shared = WidgetPainters()[widget];
            if (!shared.painter) shared.painter = std::make_unique<QPainter>();
            ++shared.users;
            m_widget = widget;
        }
        // A DC kept from an earlier paint event begins again on the next one.
        if (m_widget) {
            QPainter* shared = WidgetPainters()[m_widget].painter.get();
            // EndWindowPainting ends the painter but keeps the entry and its count, so beginning
            // it is all that is needed here.
            if (!shared->isActive() && !shared->begin(m_widget)) return nullptr;
        }
    }
    QPainter* painter = nullptr;
    if (type == Type::External) {
        if (!external || !external->isActive()) return nullptr;
        // Back to the owner's state (transform, clip) before this call's own.
        external->restore();
        // Saving again right after the restore keeps exactly one saved state on the owner's
        // painter, however many drawing calls are made. The destructor pops that last one.
        external->save();
        painter = external;
        base = externalBase;
    } else if (m_widget) {
        painter = WidgetPainters()[m_widget].painter.get();
    } else {
        // The surface is chosen once and stays until EndPainter. A non-null m_view means drawing
        // straight into the bitmap; otherwise m_scratch holds the newest pixels. EndPainter,
        // Touched, Grab and FillSolid all depend on this difference.
        if (!m_painter) {
            Bitmap* bmp = type == Type::Memory ? state.bitmap : nullptr;
            if (bmp && bmp->bpp >= 16 && !bmp->stock) {
                m_view = bmp->View();
            } else if (bmp && !bmp->stock) {
                // Qt does not paint on palette images: paint a copy and write it back at the end.
                m_scratch = bmp->Upright().convertToFormat(QImage::Format_RGB32);
            } else {
                // A window outside painting, the display, or a memory DC without a bitmap: drawn, never shown.
                m_scratch = QImage(DeviceSize(), QImage::Format_RGB32);
                // A new QImage has uninitialised pixels.
                m_scratch.fill(Qt::black);
            }
            m_painter = std::make_unique<QPainter>();
            // After a failed begin the painter is dropped, so the next call tries again rather
            // than using an inactive one.
            if (!m_painter->begin(m_view.isNull() ? &m_scratch : &m_view)) {
                m_painter.reset();
                m_view = QImage();
                return nullptr;
            }
        }
        painter = m_painter.get();
        // Bottom-up bitmaps keep their last row first in memory, so the in-place view is flipped
        // with y' = height - y. At height 100 the top row, y 0 to 1, lands on memory row 99. The
        // scratch copy comes from Upright() and needs no flip.
        if (!m_view.isNull() && state.bitmap && !state.bitmap->topDown)
            base = QTransform(1, 0, 0, -1, 0, state.bitmap->height);
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, state.stretchMode == HALFTONE);
    // The clip is held in device units and Qt reads a clip region through the current transform,
    // so the base alone is set first and the mapping is added after clipping.
    painter->setTransform(base);
    // An external painter may carry its owner's clip, so this DC's clip can only narrow it, and
    // with no clip of its own the owner's is left alone. Other painters take this clip as it is,
    // or none.
    if (state.clipped)
        painter->setClipRegion(state.clip, type == Type::External ? Qt::IntersectClip : Qt::ReplaceClip);
    else if (type != Type::External)
        painter->setClipping(false);
    // Qt applies the left factor first: logical to device, then the flip or the owner's transform.
    painter->setTransform(Mapping() * base);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    painter->setBackgroundMode(state.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter->setBackground(Color(state.bkColor));
    // Two raster operations have a composition mode of their own here; other rop2 values draw as
    // plain source-over.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (state.rop2 == R2_XORPEN) mode = QPainter::RasterOp_SourceXorDestination;
    if (state.rop2 == R2_NOT) mode = QPainter::RasterOp_NotDestination;
    painter->setCompositionMode(mode);
    return painter;
}

// Gives up the widget's shared painter and finishes the DC's own one. It must run while
// state.bitmap is still the bitmap that was drawn on, because the scratch copy is written back to
// it.
void DC::EndPainter()
{
    if (m_widget) {
        auto it = WidgetPainters().find(m_widget);
        // Other DCs may still be using the shared painter, so the last user ends it and erases the
        // entry.
        if (it != WidgetPainters().end() && --it->second.users <= 0) {
            if (it->second.painter->isActive()) it->second.painter->end();
            WidgetPainters().erase(it);
        }
        m_widget = nullptr;
    }
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        // Only a scratch copy of a real bitmap goes back. In-place drawing has already reached the
        // bitmap, and what was drawn for a stock bitmap, a window or the display is dropped.
        if (m_view.isNull() && !m_scratch.isNull() && type == Type::Memory && state.bitmap && !state.bitmap->stock)
            state.bitmap->Assign(m_scratch);
    }
    m_view = QImage();
    m_scratch = QImage();
}

// Returns the pixels of a device rectangle as an upright image, whatever the surface. When there
// is nothing to read, the result is black and of the size asked for.
QImage DC::Grab(const QRect& device) const
{
    QImage whole;
    // With a scratch image alive the newest pixels are there and not yet in the bitmap, so this
    // path needs m_scratch to be empty.
    if (type == Type::Memory && state.bitmap && m_scratch.isNull()) {
        // Only the rectangle is copied (from the rows in memory order).
        Bitmap* b = state.bitmap;
        if (b->topDown) return b->View().copy(device);
        // The rectangle is turned into memory rows and the copy is flipped upright. At height 100,
        // device rows 10 to 29 are memory rows 70 to 89, and device row 10 is memory row 89.
        return b->View()
            .copy(QRect(device.x(), b->height - device.y() - device.height(), device.width(), device.height()))
            .mirrored(false, true);
    } else if (!m_scratch.isNull()) {
        whole = m_scratch;
    } else if (type == Type::External && external && external->device() &&
               external->device()->devType() == QInternal::Image) {
        // The device type was checked above, which makes the cast valid. externalBase moves the
        // rectangle to where this DC's origin lies in the owner's image.
        return static_cast<QImage*>(external->device())->copy(externalBase.mapRect(device));
    } else if (type == Type::Window) {
        CWnd* wnd = CWnd::FromHandle(hwnd);
        // grab() renders the widget by painting it, which must not happen from inside its own
        // paint event.
        if (wnd && wnd->KyWidget() && !wnd->KyIsPainting() && !wnd->KyHostedWindow())
            whole = wnd->KyWidget()->grab().toImage();
    } else if (type == Type::Display && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) whole = screen->grabWindow(0).toImage();
    }
    if (whole.isNull()) {
        whole = QImage(device.size(), QImage::Format_RGB32);
        whole.fill(Qt::black);
        return whole;
    }
    // Parts of the rectangle outside the image come back as zero pixels, as QImage::copy does.
    return whole.copy(device);
}

namespace {

// Sets the high byte that Qt expects to be 0xFF in Format_RGB32, which bitmap rows here keep at 0.
// Other formats are left as they are.
void MakeOpaque(QImage& picture)
{
    if (picture.format() != QImage::Format_RGB32) return;
    const int width = picture.width(), height = picture.height();
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int col = 0; col < width; ++col) line[col] |= 0xFF000000u;
    }
}

// Eight pixels at a time, as ClearAlpha.
void CopyOpaque(const quint32* from, quint32* to, int count)
{
    using Pixels8 = quint32 __attribute__((vector_size(32)));
    // Going through memcpy lets the rows start at any pixel without 32-byte alignment. For a count
    // of 20, two rounds copy 16 pixels and the last loop copies 4.
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        Pixels8 v;
        std::memcpy(&v, from + i, sizeof v);
        v |= 0xFF000000u;
        std::memcpy(to + i, &v, sizeof v);
    }
    for (; i < count; ++i) to[i] = from[i] | 0xFF000000u;
}

}  // namespace

// Like Grab, but RGB32 pixels get a full alpha byte. Plain 32-bit bitmaps take a quick path that
// copies and sets the alpha in one pass.
QImage DC::GrabOpaque(const QRect& device) const
{
    Bitmap* b = state.bitmap;
    // The quick path reads rows directly with no bounds handling, so the rectangle must lie wholly
    // inside the bitmap and no scratch image may hold newer pixels.
    const bool rows = type == Type::Memory && b && !b->stock && m_scratch.isNull() && b->bpp == 32 && !b->alpha &&
                      !device.isEmpty() && QRect(0, 0, b->width, b->height).contains(device);
    if (!rows) {
        QImage picture = Grab(device);
        MakeOpaque(picture);
        return picture;
    }
    // A frame's picture is large: allocating it anew for every blit costs more than the copy.
    static QImage* buffer = new QImage;
    // The buffer is reused only when the size matches and no earlier result still shares its
    // pixels. If a caller still holds one, a new image is made so that the caller's picture does
    // not change.
    if (buffer->size() != device.size() || !buffer->isDetached()) *buffer = QImage(device.size(), QImage::Format_RGB32);
    // The image could not be allocated, for lack of memory or because of its size.
    if (buffer->isNull()) return Grab(device);
    for (int y = 0; y < device.height(); ++y)
        CopyOpaque(reinterpret_cast<const quint32*>(b->Row(device.y() + y)) + device.x(),
                   reinterpret_cast<quint32*>(buffer->scanLine(y)), device.width());
    // The returned image shares the buffer's pixels. While the caller keeps it, isDetached() is
    // false for the next call.
    return *buffer;
}

// Swaps the bitmap and moves its count. The painter has to end first, since it may write its
// scratch back to the outgoing bitmap. Selecting the same bitmap again lowers and raises the
// count, so it ends unchanged.
void DC::SelectBitmap(Bitmap* bmp)
{
    EndPainter();
    if (state.bitmap) --state.bitmap->selectedIn;
    state.bitmap = bmp;
    if (bmp) ++bmp->selectedIn;
}

namespace {

// Every frame clears the alpha of the whole bitmap a few times over: eight pixels at a time (the alpha is each
// pixel's high byte).
void ClearAlpha(quint32* pixels, int count)
{
    using Pixels8 = quint32 __attribute__((vector_size(32)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        Pixels8 v;
        std::memcpy(&v, pixels + i, sizeof v);
        // Keeps the three colour bytes: 0xFF336699 becomes 0x00336699.
        v &= 0x00FFFFFFu;
        std::memcpy(pixels + i, &v, sizeof v);
    }
    for (; i < count; ++i) pixels[i] &= 0x00FFFFFFu;
}

// A row of one value, eight pixels at a time (the compiler leaves a plain loop scalar).
void FillPixels(quint32* pixels, int count, quint32 value)
{
    using Pixels8 = quint32 __attribute__((vector_size(32)));
    const Pixels8 v = {value, value, value, value, value, value, value, value};
    int i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(pixels + i, &v, sizeof v);
    for (; i < count; ++i) pixels[i] = value;
}

}  // namespace

// Restores the rule that a 32-bit bitmap without alpha keeps 0 in its high byte, which Qt's
// painter overwrites. Meant to follow drawing in place, with the logical bounds of what was drawn.
void DC::Touched(const QRectF& logical)
{
    Bitmap* b = state.bitmap;
    if (type != Type::Memory || !b || b->bpp != 32 || b->alpha || m_view.isNull()) return;
    // One pixel is added on each side for rounding and edges, then cut to the bitmap. With an
    // identity mapping, pixels 10 to 14 become 9 to 15. An empty result makes the loop below run
    // zero times.
    const QRect r = Mapping().mapRect(logical.normalized()).toAlignedRect().adjusted(-1, -1, 1, 1) &
                    QRect(0, 0, b->width, b->height);
    for (int y = r.top(); y <= r.bottom(); ++y) ClearAlpha(reinterpret_cast<quint32*>(b->Row(y)) + r.left(), r.width());
}

// Fills straight into the bitmap's rows without a painter. False means nothing was written and the
// caller has to draw the rectangle another way.
bool DC::FillSolid(const QRect& logical, COLORREF color)
{
    Bitmap* b = state.bitmap;
    if (type != Type::Memory || !b || b->stock || b->bpp != 32 || b->alpha || !m_scratch.isNull()) return false;
    // These two operations depend on the pixels already there, so a plain overwrite would be
    // wrong.
    if (state.rop2 == R2_XORPEN || state.rop2 == R2_NOT) return false;
    const QTransform m = Mapping();
    // Only a shift by whole pixels is handled. Scaling or a fractional offset would need rounding
    // of the edges.
    if (m.type() > QTransform::TxTranslate || m.dx() != std::floor(m.dx()) || m.dy() != std::floor(m.dy()))
        return false;
    const QRect bounds(0, 0, b->width, b->height);
    // With windowOrg.x = 10 the shift is -10, so logical left 30 starts at device pixel 20.
    const QRect device = logical.translated(static_cast<int>(m.dx()), static_cast<int>(m.dy())) & bounds;
    // GDI leaves the alpha byte 0.
    const quint32 value = Color(color).rgb() & 0x00FFFFFFu;
    auto fill = [&](const QRect& piece) {
        for (int y = piece.top(); y <= piece.bottom(); ++y)
            FillPixels(reinterpret_cast<quint32*>(b->Row(y)) + piece.left(), piece.width(), value);
    };
    // The rectangle known to be fully written, which the alpha pass below may skip. It is emptied
    // when the clip leaves out any part of it, and then the whole area is cleared.
    QRect filled = device;
    if (!state.clipped) {
        if (!device.isEmpty()) fill(device);
    } else {
        const QRegion pieces = state.clip.intersected(device);
        // The rectangles of a QRegion do not overlap, so no pixel is written twice.
        for (const QRect& piece : pieces) fill(piece);
        if (!(QRegion(device) - state.clip).isEmpty()) filled = QRect();
    }
    // What Touched clears, less the pixels just written.
    const QRect r = m.mapRect(QRectF(logical).normalized()).toAlignedRect().adjusted(-1, -1, 1, 1) & bounds;
    // Rows beyond the filled rectangle are cleared whole, other rows just left and right of it.
    // With filled columns 10 to 19 and r from 9 to 20, that is one pixel at 9 and one at 20.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<quint32*>(b->Row(y));
        if (filled.isEmpty() || y < filled.top() || y > filled.bottom()) {
            ClearAlpha(row + r.left(), r.width());
        } else {
            ClearAlpha(row + r.left(), std::max(0, filled.left() - r.left()));
            ClearAlpha(row + filled.right() + 1, std::max(0, r.right() - filled.right()));
        }
    }
    return true;
}

// Ends the widget's shared painter, which Qt requires before its paint event returns. The entry
// and its user count stay, so DCs that are still open can begin it again in a later paint event.
void EndWindowPainting(HWND hwnd)
{
    CWnd* wnd = CWnd::FromHandle(hwnd);
    QWidget* widget = wnd ? wnd->KyWidget() : nullptr;
    // A null widget finds nothing, because Painter() adds entries for real widgets only.
    auto it = WidgetPainters().find(widget);
    if (it != WidgetPainters().end() && it->second.painter->isActive()) it->second.painter->end();
}

}  // namespace KyGdi

using namespace KyGdi;

// Common start of the DCs made here: stock pen, brush and font, with ownership passed to Register,
// which gives the handle.
static HDC NewDC(DC::Type type, HWND hwnd)
{
    auto dc = std::make_unique<DC>();
    dc->type = type;
    dc->hwnd = hwnd;
    dc->state.pen = StockPen(BLACK_PEN);
    dc->state.brush = StockBrush(WHITE_BRUSH);
    dc->state.font = StockFont(SYSTEM_FONT);
    if (type == DC::Type::Memory) {
        // A memory DC starts with the stock bitmap, so the first SelectObject has an old bitmap to
        // return. Until a real one is selected, drawing goes to a scratch image that is dropped.
        dc->state.bitmap = StockBitmap();
        ++dc->state.bitmap->selectedIn;
    }
    return Register(std::move(dc));
}

HDC CreateCompatibleDC(HDC)
{
    return NewDC(DC::Type::Memory, nullptr);
}

// Wraps a painter that the caller owns and has already begun. The transform at this moment becomes
// the base for the DC's coordinates; later changes the owner makes to it are not followed.
HDC KyCreatePainterDC(QPainter* painter)
{
    if (!painter || !painter->isActive()) return nullptr;
    HDC hdc = NewDC(DC::Type::External, nullptr);
    DCOf(hdc)->external = painter;
    DCOf(hdc)->externalBase = painter->transform();
    // The first Painter() call, or the destructor, starts with a restore, and this save is its
    // counterpart.
    painter->save();
    return hdc;
}

HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR, LPCWSTR, const void*)
{
    // A null driver name counts as the display; any other name than DISPLAY is refused.
    if (pwszDriver && std::wstring_view(pwszDriver) != L"DISPLAY") return nullptr;
    return NewDC(DC::Type::Display, nullptr);
}

BOOL DeleteDC(HDC hdc)
{
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // Read before Destroy, after which dc may no longer be used. The handle value is still good
    // for naming the print job.
    const bool printer = dc->printer;
    // The DC goes first: it gives back what it saved in the job's painter.
    Destroy(dc);
    if (printer) EndPrintJob(hdc);
    return TRUE;
}

// Each call makes a new DC with default attributes. No window means the display, an unknown handle
// gives null.
HDC GetDC(HWND hWnd)
{
    if (!hWnd) return NewDC(DC::Type::Display, nullptr);
    if (!CWnd::FromHandle(hWnd)) return nullptr;
    return NewDC(DC::Type::Window, hWnd);
}

// Same as GetDC, so the coordinates start at the client area and the size is the client area's,
// without the frame.
HDC GetWindowDC(HWND hWnd)
{
    return GetDC(hWnd);
}

int ReleaseDC(HWND, HDC hDC)
{
    DC* dc = DCOf(hDC);
    // Memory DCs are refused here and go through DeleteDC.
    if (!dc || dc->type == DC::Type::Memory) return 0;
    Destroy(dc);
    return 1;
}

HWND WindowFromDC(HDC hDC)
{
    DC* dc = DCOf(hDC);
    return dc ? dc->hwnd : nullptr;
}

// Puts the object into its slot of the state and returns the one it replaces, or null on failure.
// Only bitmaps are counted and tied to a painter; pens, brushes and fonts are plain pointer swaps.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DC* dc = DCOf(hdc);
    Object* o = KyGdi::FromHandle(h);
    if (!dc || !o) return nullptr;
    DCState& s = dc->state;
    switch (o->kind) {
        case Kind::Pen:
            return std::exchange(s.pen, static_cast<Pen*>(o));
        case Kind::Brush:
            return std::exchange(s.brush, static_cast<Brush*>(o));
        case Kind::Font:
            return std::exchange(s.font, static_cast<Font*>(o));
        case Kind::Bitmap: {
            // selectedIn also counts states kept by SaveDC. Reselecting the current bitmap is
            // allowed, and stock bitmaps may be shared between DCs.
            auto* bmp = static_cast<Bitmap*>(o);
            // A bitmap goes into one memory DC at a time.
            if (dc->type != DC::Type::Memory || (bmp->selectedIn > 0 && bmp != s.bitmap && !bmp->stock)) return nullptr;
            Bitmap* old = s.bitmap;
            dc->SelectBitmap(bmp);
            return old;
        }
        case Kind::Region:
            // For a region the result is the clip's complexity code cast to a handle, not an
            // object to select back.
            return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DC* dc = DCOf(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->state.pen;
        case OBJ_BRUSH:
            return dc->state.brush;
        case OBJ_FONT:
            return dc->state.font;
        case OBJ_BITMAP:
            return dc->state.bitmap;
        default:
            return nullptr;
    }
}

// No clip counts as one rectangle, the whole surface.
static int ClipType(const DC& dc)
{
    if (!dc.state.clipped) return SIMPLEREGION;
    return dc.state.clip.isEmpty() ? NULLREGION : dc.state.clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static QRegion DeviceBounds(const DC& dc)
{
    return QRegion(QRect(QPoint(0, 0), dc.DeviceSize()));
}

// Combines a region with the clip and returns the resulting complexity. Ending the painter first
// also writes a palette bitmap's scratch back.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    dc->EndPainter();
    Region* r = RegionOf(hrgn);
    if (!r) {
        // A null region removes the clip, which has a meaning for RGN_COPY only.
        if (mode != RGN_COPY) return ERROR;
        dc->state.clipped = false;
        dc->state.clip = QRegion();
        return SIMPLEREGION;
    }
    // Clip regions are in device units.
    const QRegion current = dc->state.clipped ? dc->state.clip : DeviceBounds(*dc);
    QRegion next;
    switch (mode) {
        case RGN_AND:
            next = current & r->region;
            break;
        case RGN_OR:
            next = current | r->region;
            break;
        case RGN_XOR:
            next = current ^ r->region;
            break;
        case RGN_DIFF:
            next = current - r->region;
            break;
        case RGN_COPY:
            next = r->region;
            break;
        default:
            return ERROR;
    }
    // An empty clip with clipped set hides all drawing, while clipped unset means no limit, so the
    // flag and the region are set together.
    dc->state.clipped = true;
    dc->state.clip = next;
    return ClipType(*dc);
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

// Takes corners in any order and turns them into device pixels. The right and bottom edges are
// exclusive: 0 to 10 with a viewport origin of 5 covers pixels 5 to 14.
static QRegion DeviceRect(const DC& dc, int left, int top, int right, int bottom)
{
    const QRectF r = dc.Mapping().mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    return QRegion(r.toRect());
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    dc->EndPainter();
    // Without a clip the whole surface is the starting point, so the first call narrows the
    // surface itself.
    const QRegion current = dc->state.clipped ? dc->state.clip : DeviceBounds(*dc);
    dc->state.clip = current & DeviceRect(*dc, left, top, right, bottom);
    dc->state.clipped = true;
    return ClipType(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    dc->EndPainter();
    const QRegion current = dc->state.clipped ? dc->state.clip : DeviceBounds(*dc);
    dc->state.clip = current - DeviceRect(*dc, left, top, right, bottom);
    dc->state.clipped = true;
    return ClipType(*dc);
}

// Returns the bounds of the clip in logical units, or an empty rectangle and NULLREGION when
// nothing is visible.
int GetClipBox(HDC hdc, LPRECT lprect)
{
    DC* dc = DCOf(hdc);
    if (!dc || !lprect) return ERROR;
    QRect box = dc->state.clipped ? dc->state.clip.boundingRect() : QRect(QPoint(0, 0), dc->DeviceSize());
    // A window that paints clips to the part being painted.
    if (dc->type == DC::Type::Window)
        if (CWnd* wnd = CWnd::FromHandle(dc->hwnd); wnd && wnd->KyIsPainting()) {
            const RECT& p = wnd->KyPaintRect();
            // RECT excludes its right and bottom edges while a QRect made from two points includes
            // them, hence the -1.
            box &= QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
        }
    if (box.isEmpty()) {
        *lprect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Both corners are mapped, the lower right one moved out by a pixel to be exclusive again:
    // pixels 0 to 99 give 0 and 100. In modes where y grows upwards the corners swap, so the
    // smaller and larger values are picked below.
    const QPoint tl = dc->ToLogical(box.topLeft());
    const QPoint br = dc->ToLogical(box.bottomRight() + QPoint(1, 1));
    *lprect =
        RECT{std::min(tl.x(), br.x()), std::min(tl.y(), br.y()), std::max(tl.x(), br.x()), std::max(tl.y(), br.y())};
    return ClipType(*dc);
}

// Pushes a copy of the state and returns its level, counted from 1; 0 means failure. The copy
// takes its own count on the bitmap.
int SaveDC(HDC hdc)
{
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    if (dc->state.bitmap) ++dc->state.bitmap->selectedIn;
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    DC* dc = DCOf(hdc);
    if (!dc || nSavedDC == 0) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // Positive levels are absolute, negative ones count back from the newest. With three saved, -1
    // gives index 2 and level 2 gives index 1.
    const int index = nSavedDC < 0 ? count + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= count) return FALSE;
    // Copied out because the resize below removes this level together with the newer ones.
    DCState restored = dc->saved[static_cast<size_t>(index)];
    // The dropped levels give back their bitmap counts. The current state's own count is moved by
    // SelectBitmap, or stays when the bitmap does not change.
    for (int i = index; i < count; ++i)
        if (Bitmap* b = dc->saved[static_cast<size_t>(i)].bitmap) --b->selectedIn;
    dc->saved.resize(static_cast<size_t>(index));
    Bitmap* bitmap = restored.bitmap;
    // The painter of a bitmap drawn in place stays when the bitmap does: each drawing call sets it up from the
    // state again, and ending and beginning it for every saved state costs more than the drawing in between.
    const bool samePixels =
        dc->type == DC::Type::Memory && bitmap && bitmap == dc->state.bitmap && bitmap->bpp >= 16 && !bitmap->stock;
    if (!samePixels) dc->SelectBitmap(bitmap);
    // Comes after SelectBitmap, which needs the outgoing bitmap still in the state to write to it
    // and lower its count.
    dc->state = restored;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    // Printer DCs answer from their paint device. With no device, or for an index not listed here,
    // the screen values below apply.
    if (const QPaintDevice* device = dc->printer ? PrinterDevice(hdc) : nullptr) {
        switch (index) {
            case TECHNOLOGY:
                return 2;  // DT_RASPRINTER
            case HORZRES:
                return device->width();
            case VERTRES:
                return device->height();
            case HORZSIZE:
                return device->widthMM();
            case VERTSIZE:
                return device->heightMM();
            case LOGPIXELSX:
                return device->logicalDpiX();
            case LOGPIXELSY:
                return device->logicalDpiY();
            case BITSPIXEL:
                return 24;
            case PLANES:
                return 1;
            default:
                break;
        }
    }
    const QSize screen = ScreenSize();
    switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return screen.width();
        case VERTRES:
            return screen.height();
        case HORZSIZE:
            // Size in millimetres at an assumed 96 pixels per inch: 1920 pixels give 508.
            return static_cast<int>(std::lround(screen.width() * 25.4 / 96));
        case VERTSIZE:
            return static_cast<int>(std::lround(screen.height() * 25.4 / 96));
        case BITSPIXEL:
            return dc->DeviceBits();
        case PLANES:
            return 1;
        case NUMCOLORS:
            // The Windows answer for devices with more than 8 bits per pixel.
            return -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:  // NOLINT(bugprone-branch-clone): named with the other capabilities
            return 0;
        default:
            return 0;
    }
}

// Attribute setters that give the previous value.
template <class T, class V>
static T Exchange(HDC hdc, T DCState::*member, V value, T failed)
{
    DC* dc = DCOf(hdc);
    if (!dc) return failed;
    // The painter needs no notice of the change, since Painter() reads the state again on each
    // drawing call.
    return std::exchange(dc->state.*member, static_cast<T>(value));
}
template <class T>
static T Read(HDC hdc, T DCState::*member, T failed)
{
    DC* dc = DCOf(hdc);
    return dc ? dc->state.*member : failed;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DCState::textColor, color, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc)
{
    return Read(hdc, &DCState::textColor, CLR_INVALID);
}
COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DCState::bkColor, color, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc)
{
    return Read(hdc, &DCState::bkColor, CLR_INVALID);
}
int SetBkMode(HDC hdc, int mode)
{
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return Exchange(hdc, &DCState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc)
{
    return Read(hdc, &DCState::bkMode, 0);
}
UINT SetTextAlign(HDC hdc, UINT align)
{
    return Exchange(hdc, &DCState::textAlign, align, 0xFFFFFFFFu);
}
UINT GetTextAlign(HDC hdc)
{
    return Read(hdc, &DCState::textAlign, 0xFFFFFFFFu);
}
int SetROP2(HDC hdc, int rop2)
{
    // Any code is stored and reported back, but Painter() treats just R2_XORPEN and R2_NOT
    // specially.
    return Exchange(hdc, &DCState::rop2, rop2, 0);
}
int GetROP2(HDC hdc)
{
    return Read(hdc, &DCState::rop2, 0);
}
int SetStretchBltMode(HDC hdc, int mode)
{
    return Exchange(hdc, &DCState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc)
{
    return Read(hdc, &DCState::stretchMode, 0);
}
int SetPolyFillMode(HDC hdc, int mode)
{
    return Exchange(hdc, &DCState::polyFillMode, mode, 0);
}
int GetPolyFillMode(HDC hdc)
{
    return Read(hdc, &DCState::polyFillMode, 0);
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DCState::dcBrushColor, color, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DCState::dcPenColor, color, CLR_INVALID);
}

int SetMapMode(HDC hdc, int mode)
{
    DC* dc = DCOf(hdc);
    // The mapping mode constants are consecutive, so a range check is enough. 0 reports failure.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int old = std::exchange(dc->state.mapMode, mode);
    // Entering isotropic mode starts from a 1:1 scale; choosing it again keeps the extents already
    // set.
    if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC) {
        dc->state.windowExt = SIZE{1, 1};
        dc->state.viewportExt = SIZE{1, 1};
    }
    return old;
}
int GetMapMode(HDC hdc)
{
    return Read(hdc, &DCState::mapMode, 0);
}

template <class T>
static BOOL SetPair(HDC hdc, T DCState::*member, T value, T* previous, bool extent)
{
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // The old value is handed out even when the new one is ignored below, and that case still
    // reports success.
    if (previous) *previous = dc->state.*member;
    // Extents only count in the scalable modes.
    if (extent && dc->state.mapMode != MM_ISOTROPIC && dc->state.mapMode != MM_ANISOTROPIC) return TRUE;
    dc->state.*member = value;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPair(hdc, &DCState::windowOrg, POINT{x, y}, lppt, false);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPair(hdc, &DCState::viewportOrg, POINT{x, y}, lppt, false);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // The offset is added to the current origin, and lppt receives the origin from before the
    // move: 5 moved by 3 stores 8 and reports 5.
    const POINT p = dc->state.windowOrg;
    return SetWindowOrgEx(hdc, p.x + x, p.y + y, lppt);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    const POINT p = dc->state.viewportOrg;
    return SetViewportOrgEx(hdc, p.x + x, p.y + y, lppt);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    // Mapping() divides by the window extent, and a zero viewport extent would give a scale that
    // ToLogical cannot invert.
    if (x == 0 || y == 0) return FALSE;
    return SetPair(hdc, &DCState::windowExt, SIZE{x, y}, lpsz, true);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    if (x == 0 || y == 0) return FALSE;
    return SetPair(hdc, &DCState::viewportExt, SIZE{x, y}, lpsz, true);
}

template <class T>
static BOOL GetPair(HDC hdc, T DCState::*member, T* out)
{
    DC* dc = DCOf(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->state.*member;
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetPair(hdc, &DCState::windowOrg, lppoint);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetPair(hdc, &DCState::viewportOrg, lppoint);
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetPair(hdc, &DCState::windowExt, lpsize);
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetPair(hdc, &DCState::viewportExt, lpsize);
}

// Converts the points in place. A count of zero or less changes nothing and still succeeds.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    DC* dc = DCOf(hdc);
    if (!dc || !lppt) return FALSE;
    for (int i = 0; i < c; ++i) {
        const QPoint p = dc->ToLogical(QPoint(lppt[i].x, lppt[i].y));
        lppt[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    DC* dc = DCOf(hdc);
    if (!dc || !lppt) return FALSE;
    // Also in place, each coordinate rounded to the nearest device pixel.
    for (int i = 0; i < c; ++i) {
        const QPointF p = dc->ToDevice(lppt[i].x, lppt[i].y);
        lppt[i] = POINT{static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
    }
    return TRUE;
}

// Only reports success: open painters are not ended, and scratch images are not written back.
BOOL GdiFlush()
{
    return TRUE;
}

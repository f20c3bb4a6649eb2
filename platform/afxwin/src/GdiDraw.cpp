// GDI drawing: lines, shapes, fills, pixels and block transfers, with GDI's pixel rules (rectangles exclude their
// right and bottom edges, lines their last point).
#include <QPainterPath>
#include <cmath>
#include <cstring>

#include "GdiPrivate.h"

using namespace KyGdi;

namespace {

// Turns the DC's pen record into a Qt pen for shapes and for lines that ExactPen turns down. A
// null pen becomes Qt::NoPen, so a caller can still draw its path and get the fill alone.
QPen MakePen(const Pen& p)
{
    if (p.IsNull()) return QPen(Qt::NoPen);
    QPen pen(Color(p.color));
    // Widths up to one are one device pixel.
    pen.setWidth(p.width <= 1 ? 0 : p.width);
    // Styles not listed here, PS_SOLID among them, keep the solid line that a new QPen starts
    // with.
    switch (p.style & PS_STYLE_MASK) {
        case PS_DASH:
            pen.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
            pen.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            pen.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
    }
    // Cap and join share the style word with the dash style, so each is masked out before the
    // comparison. Anything other than square or flat ends up round, and the joins below follow the
    // same pattern.
    const UINT cap = p.style & 0x0F00;
    pen.setCapStyle(cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
    const UINT join = p.style & 0xF000;
    pen.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

// A solid one-pixel pen under a mapping without scale is drawn pixel by pixel, as GDI does.
bool ExactPen(DC& dc)
{
    // Only the scale factors count: a mapping that merely shifts the origin still qualifies. A
    // null pen gives false, so callers that take the Qt route for false must cope with NoPen or
    // test for a null pen first.
    const Pen& p = *dc.state.pen;
    const QTransform m = dc.Mapping();
    return !p.IsNull() && p.width <= 1 && (p.style & PS_STYLE_MASK) != PS_DASH && (p.style & PS_STYLE_MASK) != PS_DOT &&
           (p.style & PS_STYLE_MASK) != PS_DASHDOT && (p.style & PS_STYLE_MASK) != PS_DASHDOTDOT && m.m11() == 1 &&
           m.m22() == 1;
}

// A segment without its last point.
void Segment(QPainter& painter, DC& dc, QPoint a, QPoint b)
{
    // With the end point left out, a segment of no length has no pixels at all.
    if (a == b) return;
    // The pen width may be 0, which still means a one-pixel line, so the margin is at least 1.
    const int w = std::max(1, dc.state.pen->width);
    // The margin is needed because a horizontal or vertical segment spans a rectangle of zero
    // height or width. From (0,0) to (10,0) with width 1 the area becomes (-1,-1) to (11,1).
    const TouchedAfter touched{dc, QRectF(a, b).normalized().adjusted(-w, -w, w, w)};
    if (!ExactPen(dc)) {
        painter.setPen(MakePen(*dc.state.pen));
        painter.drawLine(a, b);
        // Leaves the painter without a pen, so that this one doesn't outline something drawn later
        // with the same painter.
        painter.setPen(Qt::NoPen);
        return;
    }
    const QColor color = Color(dc.state.pen->color);
    if (a.y() == b.y()) {
        // The end point is dropped whichever way the line runs. From x 2 to 6 this starts at 2 and
        // covers 2 to 5; from 6 to 2 it starts at 3 and covers 3 to 6.
        const int x0 = a.x() < b.x() ? a.x() : b.x() + 1;
        painter.fillRect(QRect(x0, a.y(), std::abs(b.x() - a.x()), 1), color);
        return;
    }
    if (a.x() == b.x()) {
        // Same rule as for rows: from y 5 up to 1 the strip starts at 2 and is 4 high, covering 2
        // to 5.
        const int y0 = a.y() < b.y() ? a.y() : b.y() + 1;
        painter.fillRect(QRect(a.x(), y0, 1, std::abs(b.y() - a.y())), color);
        return;
    }
    // Sloped lines use Bresenham's integer steps; dy is kept negative so that a single error term
    // serves both axes. From (0,0) to (3,1) err starts at 2 and the points are (0,0), (1,0) and
    // (2,1).
    QPolygon points;
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    // The loop stops on reaching b before adding it, which is what leaves the last point out.
    while (x != b.x() || y != b.y()) {
        points << QPoint(x, y);
        // Taken once, before either test: both must see the same error value, since one step may
        // move in x and y together.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    // Pixels as unit squares, so that they land on the same rows in bottom-up bitmaps.
    for (const QPoint& p : points) painter.fillRect(QRect(p, QSize(1, 1)), color);
}

// Builds the rectangle from its size because QRect's two-point constructor counts the far corner
// as inside. Span(0, 0, 10, 5) is 10 wide and its right() is 9, matching GDI's excluded edge.
QRect Span(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Accepts corners in any order, which Span does not. PatBlt relies on it for negative sizes: x 10
// with width -5 becomes 5 to 10.
QRect Normalized(int left, int top, int right, int bottom)
{
    return Span(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
}

// Lets FillRect, FrameRect, FillRgn and FrameRgn accept either a real brush handle or a small
// number in its place. Callers check the result for null.
Brush* BrushOrSystem(HBRUSH hbr)
{
    // A system colour index plus one stands for that colour's brush.
    const auto value = reinterpret_cast<ULONG_PTR>(hbr);
    // The offset of one keeps colour index 0 apart from a null handle: a value of 6 selects index
    // 5, while 0 skips this branch and goes to BrushOf as it is.
    if (value > 0 && value <= COLOR_GRADIENTINACTIVECAPTION + 1)
        return BrushOf(GetSysColorBrush(static_cast<int>(value) - 1));
    return BrushOf(hbr);
}

// Fills and frames a closed shape with the DC's pen and brush.
BOOL Shape(HDC hdc, const QPainterPath& path)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter) return FALSE;
    // Pen and brush are set on every call, so nothing left on the painter by an earlier drawing
    // shows up in this shape.
    painter->setBrush(MakeBrush(*dc->state.brush));
    painter->setPen(MakePen(*dc->state.pen));
    painter->drawPath(path);
    // The path's bounding box knows nothing of the pen, so the touched area is widened by the pen
    // width on each side.
    const int w = std::max(1, dc->state.pen->width);
    dc->Touched(path.boundingRect().adjusted(-w, -w, w, w));
    return TRUE;
}

QPolygon PolygonOf(const POINT* apt, int cpt)
{
    QPolygon polygon;
    // A null array or a count of zero or less gives an empty polygon instead of a read through the
    // pointer.
    for (int i = 0; apt && i < cpt; ++i) polygon << QPoint(apt[i].x, apt[i].y);
    return polygon;
}

// Translates a raster operation that combines source and destination. When known comes back false
// the returned mode means nothing, and the caller has to test the flag first: StretchBlt then
// tries PatBlt, StretchDIBits gives up.
QPainter::CompositionMode BlitMode(DWORD rop, bool& known)
{
    known = true;
    // CAPTUREBLT is a modifier bit on top of the operation; left in, SRCCOPY | CAPTUREBLT would
    // match no case.
    switch (rop & ~static_cast<DWORD>(CAPTUREBLT)) {
        case SRCCOPY:
            return QPainter::CompositionMode_Source;
        case SRCPAINT:
            return QPainter::RasterOp_SourceOrDestination;
        case SRCAND:
            return QPainter::RasterOp_SourceAndDestination;
        case SRCINVERT:
            return QPainter::RasterOp_SourceXorDestination;
        case SRCERASE:
            return QPainter::RasterOp_SourceAndNotDestination;
        case NOTSRCCOPY:
            return QPainter::RasterOp_NotSource;
        default:
            known = false;
            return QPainter::CompositionMode_Source;
    }
}

// The source rectangle in the source's device pixels.
QRect SourceRect(const DC& src, int x, int y, int w, int h)
{
    // Normalizing drops the sign of the size: x 10 with width -4 reads 6 to 10. A caller that
    // wants mirroring must therefore look at the signs of its own arguments.
    const QRectF r = src.Mapping().mapRect(QRectF(x, y, w, h).normalized());
    return QRect(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top())),
                 static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
}

// Draws a picture into the destination rectangle; negative sizes mirror it.
BOOL DrawPicture(DC& dst, int x, int y, int w, int h, QImage picture, QPainter::CompositionMode mode, qreal opacity = 1)
{
    // Nothing to draw counts as success, so an empty source picture is not reported as a failure.
    if (w == 0 || h == 0 || picture.isNull()) return TRUE;
    if (w < 0 || h < 0) {
        picture = picture.mirrored(w < 0, h < 0);
        // The starting pixel belongs to the mirrored picture: x 10 with w -4 becomes x 7 with w 4,
        // covering 7 to 10. The position has to be moved while w is still negative.
        if (w < 0) x += w + 1, w = -w;
        if (h < 0) y += h + 1, h = -h;
    }
    QPainter* painter = dst.Painter();
    if (!painter) return FALSE;
    painter->setCompositionMode(mode);
    painter->setOpacity(opacity);
    painter->drawImage(QRectF(x, y, w, h), picture, QRectF(picture.rect()));
    // The painter may be used again for other drawing, which would otherwise come out faded after
    // an AlphaBlend.
    painter->setOpacity(1);
    dst.Touched(QRectF(x, y, w, h));
    return TRUE;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // The old position has to be handed out before the next line overwrites it. No painter is
    // needed, as nothing is drawn.
    if (lppt) *lppt = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

// Draws from the current position and moves it to the given point. Since the end point stays
// unpainted and the next call starts there, a chain of calls paints each joint once with a
// one-pixel pen.
BOOL LineTo(HDC hdc, int x, int y)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter) return FALSE;
    if (!dc->state.pen->IsNull())
        Segment(*painter, *dc, QPoint(dc->state.position.x, dc->state.position.y), QPoint(x, y));
    // The position moves with a null pen too; only a failure to get a painter leaves it where it
    // was.
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    DC* dc = DCOf(hdc);
    // Unlike in MoveToEx, the output pointer is required here.
    if (!dc || !lppt) return FALSE;
    *lppt = dc->state.position;
    return TRUE;
}

// Connects the points without reading or moving the current position. Fewer than two points is a
// failure, while a null pen succeeds without drawing.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter || !apt || cpt < 2) return FALSE;
    if (dc->state.pen->IsNull()) return TRUE;
    if (!ExactPen(*dc)) {
        painter->setPen(MakePen(*dc->state.pen));
        painter->drawPolyline(PolygonOf(apt, cpt));
        return TRUE;
    }
    // Each segment omits its end, which the next one paints as its start. For (0,0), (3,0), (3,2)
    // that gives x 0 to 2 on row 0, then (3,0) and (3,1); the very last point stays blank.
    for (int i = 1; i < cpt; ++i)
        Segment(*painter, *dc, QPoint(apt[i - 1].x, apt[i - 1].y), QPoint(apt[i].x, apt[i].y));
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz)
{
    if (!apt || !asz) return FALSE;
    // The pointer must advance by the current count before i moves on, and the comma operator
    // guarantees that order. A polyline that fails ends the loop, with the ones before it already
    // drawn.
    for (DWORD i = 0; i < csz; apt += asz[i], ++i)
        if (!Polyline(hdc, apt, static_cast<int>(asz[i]))) return FALSE;
    return TRUE;
}

// Collects all polygons in one path so that the fill rule applies across them: with the alternate
// rule a polygon inside another cuts a hole. Polygon comes through here with a single count.
BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz)
{
    DC* dc = DCOf(hdc);
    if (!dc || !apt || !asz) return FALSE;
    QPainterPath path;
    path.setFillRule(dc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // k is the index of the polygon's first point, so counts of 3 and 4 start at 0 and 3.
    for (int i = 0, k = 0; i < csz; k += asz[i], ++i) {
        path.addPolygon(PolygonOf(apt + k, asz[i]));
        path.closeSubpath();
    }
    // Wide, dashed, scaled and null pens can be left to Qt, which fills and outlines in one go.
    if (!ExactPen(*dc)) return Shape(hdc, path);
    // The interior, then the closed outline pixel by pixel.
    Pen* pen = dc->state.pen;
    // With the null pen in place Shape fills only. The DC's own pen must be back before the
    // outline is drawn, because Segment reads its colour and width from the DC.
    dc->state.pen = StockPen(NULL_PEN);
    const BOOL filled = Shape(hdc, path);
    // Restored before the result is looked at, so a failed fill cannot leave the DC with the null
    // pen.
    dc->state.pen = pen;
    QPainter* painter = dc->Painter();
    if (!filled || !painter) return FALSE;
    for (int i = 0, k = 0; i < csz; k += asz[i], ++i)
        for (int j = 0; j < asz[i]; ++j) {
            const POINT& a = apt[k + j];
            // The modulo joins the last point to the first: with 3 points, j = 2 leads back to
            // point 0. As every segment omits its end, each corner is painted by the segment that
            // starts there.
            const POINT& b = apt[k + (j + 1) % asz[i]];
            Segment(*painter, *dc, QPoint(a.x, a.y), QPoint(b.x, b.y));
        }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    if (cpt < 2) return FALSE;
    // PolyPolygon expects an array of counts; the address of this single value serves as an array
    // of one.
    const INT count = cpt;
    return PolyPolygon(hdc, apt, &count, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter) return FALSE;
    const QRect r = Normalized(left, top, right, bottom);
    // Below two pixels in either direction nothing is painted, yet the call still succeeds.
    if (r.width() < 2 || r.height() < 2) return TRUE;
    const int pw = std::max(1, dc->state.pen->width);
    const TouchedAfter touched{*dc, QRectF(r).adjusted(-pw, -pw, pw, pw)};
    const QBrush brush = MakeBrush(*dc->state.brush);
    if (dc->state.pen->IsNull()) {
        // Without a pen the filled area is one smaller each way.
        painter->fillRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), brush);
        return TRUE;
    }
    if (!ExactPen(*dc)) {
        painter->setBrush(brush);
        painter->setPen(MakePen(*dc->state.pen));
        // Qt's outline runs along x + width, one pixel past the filled area, hence the smaller
        // size. For 0,0,10,5 the rectangle is 9 by 4 and its outline reaches column 9 and row 4.
        painter->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
        return TRUE;
    }
    // The interior leaves a one-pixel border free for the four strips below, which bypass Qt's
    // outline drawing. With 0 to 10 across, the fill covers 1 to 8 and the frame takes columns 0
    // and 9.
    painter->fillRect(r.adjusted(1, 1, -1, -1), brush);
    const QColor c = Color(dc->state.pen->color);
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    // bottom() is the last row inside the rectangle, since QRect counts it as included; right()
    // below works the same way.
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    const QRect r = Normalized(left, top, right, bottom);
    QPainterPath path;
    // GDI passes the full width and height of the corner ellipse while Qt wants radii, so 10
    // becomes 5. The rectangle is one smaller so that its outline falls on the last included row
    // and column.
    path.addRoundedRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1), width / 2.0, height / 2.0);
    return Shape(hdc, path);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    const QRect r = Normalized(left, top, right, bottom);
    QPainterPath path;
    // One less each way for the same reason as in RoundRect: the right and bottom edges are
    // excluded.
    path.addEllipse(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1));
    return Shape(hdc, path);
}

// Cuts a wedge from the ellipse inside the rectangle, running counter-clockwise from the first
// radial to the second. The radial points only give directions, so they need not lie on the
// ellipse.
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    const QRectF r = QRectF(Normalized(left, top, right, bottom)).adjusted(0, 0, -1, -1);
    const QPointF c = r.center();
    // Angles counter-clockwise from the radials, in Qt's degrees (y up).
    const double a1 = std::atan2(c.y() - yr1, xr1 - c.x()) * 180 / M_PI;
    double a2 = std::atan2(c.y() - yr2, xr2 - c.x()) * 180 / M_PI;
    // Keeps the sweep positive and thus counter-clockwise: from 90 to 0 degrees the end becomes
    // 360 and the sweep 270. Identical radials give 360, the whole ellipse.
    if (a2 <= a1) a2 += 360;
    // Starting at the centre makes arcTo add the first straight side up to the arc; closing the
    // path adds the second.
    QPainterPath path(c);
    path.arcTo(r, a1, a2 - a1);
    path.closeSubpath();
    return Shape(hdc, path);
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DC* dc = DCOf(hDC);
    Brush* brush = BrushOrSystem(hbr);
    if (!dc || !lprc || !brush) return 0;
    // Cell backgrounds of a frame: written directly, without the painter and a second pass for the alpha.
    if (brush->style == BS_SOLID && lprc->right > lprc->left && lprc->bottom > lprc->top &&
        dc->FillSolid(Span(lprc->left, lprc->top, lprc->right, lprc->bottom), brush->color))
        return 1;
    // Reached for brushes that are not solid, for rectangles with no area, and when FillSolid
    // declines.
    QPainter* painter = dc->Painter();
    if (!painter) return 0;
    // Corners are not put in order here, unlike in Rectangle: a reversed rectangle paints nothing,
    // but the call still returns 1.
    if (lprc->right > lprc->left && lprc->bottom > lprc->top) {
        painter->fillRect(Span(lprc->left, lprc->top, lprc->right, lprc->bottom), MakeBrush(*brush));
        dc->Touched(Span(lprc->left, lprc->top, lprc->right, lprc->bottom));
    }
    return 1;
}

// Draws a border one unit thick with a brush, independent of the DC's pen, and leaves the interior
// alone.
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DC* dc = DCOf(hDC);
    Brush* brush = BrushOrSystem(hbr);
    if (!dc || !lprc || !brush) return 0;
    QPainter* painter = dc->Painter();
    if (!painter) return 0;
    const RECT& r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    const QBrush b = MakeBrush(*brush);
    const TouchedAfter touched{*dc, Span(r.left, r.top, r.right, r.bottom)};
    painter->fillRect(Span(r.left, r.top, r.right, r.top + 1), b);
    // The bottom edge itself is excluded, so the last row starts at bottom - 1; the right strip is
    // placed the same way.
    painter->fillRect(Span(r.left, r.bottom - 1, r.right, r.bottom), b);
    painter->fillRect(Span(r.left, r.top, r.left + 1, r.bottom), b);
    painter->fillRect(Span(r.right - 1, r.top, r.right, r.bottom), b);
    return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc)
{
    DC* dc = DCOf(hDC);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter || !lprc) return FALSE;
    // This mode ignores the source, so the black given to fillRect has no effect on the result.
    // Inverting the same area twice restores it.
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter->fillRect(Span(lprc->left, lprc->top, lprc->right, lprc->bottom), Qt::black);
    dc->Touched(Span(lprc->left, lprc->top, lprc->right, lprc->bottom));
    return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    DC* dc = DCOf(hDC);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter || !lprc) return FALSE;
    // Every other pixel of the frame, inverted, so that a second call takes it away.
    QPolygon dots;
    const RECT& r = *lprc;
    for (int x = r.left; x < r.right; ++x)
        for (int y : {static_cast<int>(r.top), static_cast<int>(r.bottom) - 1})
            if ((x + y) % 2 == 0) dots << QPoint(x, y);
    // The corner rows are left out because the loop above has already handled them: a dot inverted
    // twice would vanish. For 0,0,4,3 the rows give x 0 and 2 on y 0 and 2, and the sides add only
    // (3,1).
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x : {static_cast<int>(r.left), static_cast<int>(r.right) - 1})
            if ((x + y) % 2 == 0) dots << QPoint(x, y);
    // Exclusive-or with white flips every colour bit, so the dots stand out and the same call
    // undoes them.
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QPoint& p : dots) painter->fillRect(QRect(p, QSize(1, 1)), Qt::white);
    dc->Touched(Span(r.left, r.top, r.right, r.bottom));
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter || !qrc) return FALSE;
    // All work is done on a copy; the caller's rectangle changes only at the end, if BF_ADJUST
    // asks for it.
    RECT r = *qrc;
    const TouchedAfter touched{*dc, Span(r.left, r.top, r.right, r.bottom)};
    // Outer edge first, then the inner one inside it; top-left and bottom-right colours for each.
    struct Pass {
        UINT raised, sunken;
        int raisedTL, raisedBR, sunkenTL, sunkenBR;
    };
    const Pass passes[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
    for (const Pass& p : passes) {
        int tl, br;
        // Raised wins when both bits of a pass are set. A pass with neither is skipped without
        // shrinking the rectangle, so a lone inner edge sits on the outermost pixels.
        if (edge & p.raised)
            tl = p.raisedTL, br = p.raisedBR;
        else if (edge & p.sunken)
            tl = p.sunkenTL, br = p.sunkenBR;
        else
            continue;
        const QColor ctl = Color(GetSysColor(tl)), cbr = Color(GetSysColor(br));
        // Top and left come first, so bottom and right overpaint the two corners they share with
        // them.
        if (grfFlags & BF_TOP) painter->fillRect(Span(r.left, r.top, r.right, r.top + 1), ctl);
        if (grfFlags & BF_LEFT) painter->fillRect(Span(r.left, r.top, r.left + 1, r.bottom), ctl);
        if (grfFlags & BF_BOTTOM) painter->fillRect(Span(r.left, r.bottom - 1, r.right, r.bottom), cbr);
        if (grfFlags & BF_RIGHT) painter->fillRect(Span(r.right - 1, r.top, r.right, r.bottom), cbr);
        // Shrinks only on the sides that were drawn, and only after all four strips have used the
        // old bounds. With both passes on all sides, 0,0,10,10 becomes 1,1,9,9 for the inner edge
        // and 2,2,8,8 in the end.
        if (grfFlags & BF_TOP) ++r.top;
        if (grfFlags & BF_LEFT) ++r.left;
        if (grfFlags & BF_BOTTOM) --r.bottom;
        if (grfFlags & BF_RIGHT) --r.right;
    }
    if (grfFlags & BF_ADJUST) *qrc = r;
    return TRUE;
}

// Common end of FillRgn, FrameRgn and PaintRgn. It rejects a null brush itself, so callers can
// pass on what BrushOrSystem returns without a check.
static BOOL FillRegion(HDC hdc, const QRegion& region, Brush* brush)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter || !brush) return FALSE;
    const QBrush b = MakeBrush(*brush);
    for (const QRect& r : region) painter->fillRect(r, b);
    // The bounding box may cover more than was painted, for instance the middle of a frame.
    dc->Touched(region.boundingRect());
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    Region* r = RegionOf(hrgn);
    return r && FillRegion(hdc, r->region, BrushOrSystem(hbr));
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    Region* r = RegionOf(hrgn);
    if (!r) return FALSE;
    const QRegion& g = r->region;
    // Keeps the pixels that still have region at distance w to both sides and h above and below.
    // For columns 0 to 9 with w 2 the shifts leave 2 to 7, so the frame gets 0, 1, 8 and 9.
    const QRegion inner = g.translated(w, 0) & g.translated(-w, 0) & g.translated(0, h) & g.translated(0, -h);
    return FillRegion(hdc, g - inner, BrushOrSystem(hbr));
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    DC* dc = DCOf(hdc);
    Region* r = RegionOf(hrgn);
    return dc && r && FillRegion(hdc, r->region, dc->state.brush);
}

// Handles the operations that need no source. StretchBlt, and BitBlt through it, send every
// operation here that BlitMode doesn't know.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DC* dc = DCOf(hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter) return FALSE;
    const QRect r = Normalized(x, y, x + w, y + h);
    switch (rop) {
        case PATCOPY:
            painter->fillRect(r, MakeBrush(*dc->state.brush));
            break;
        case PATINVERT:
            painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter->fillRect(r, MakeBrush(*dc->state.brush));
            break;
        case DSTINVERT:
            painter->setCompositionMode(QPainter::RasterOp_NotDestination);
            painter->fillRect(r, Qt::black);
            break;
        case BLACKNESS:
            painter->fillRect(r, Qt::black);
            break;
        case WHITENESS:
            painter->fillRect(r, Qt::white);
            break;
        default:
            // Leaves before anything is painted or marked as touched.
            return FALSE;
    }
    dc->Touched(r);
    return TRUE;
}

// A pixel of a memory DC's bitmap, in its device coordinates; null outside.
static Bitmap* PixelTarget(DC& dc, int x, int y, QPoint& device)
{
    // floor rather than a plain cast, which would round -0.5 to 0 and hit the first pixel from
    // outside. The device point is stored before any test, so a caller has it even when null is
    // returned.
    const QPointF p = dc.ToDevice(x, y);
    device = QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    Bitmap* b = dc.type == DC::Type::Memory ? dc.state.bitmap : nullptr;
    if (!b || b->stock || device.x() < 0 || device.y() < 0 || device.x() >= b->width || device.y() >= b->height)
        return nullptr;
    // Writing straight to the bitmap bypasses the painter and its clipping, so the clip is tested
    // here by hand, in device coordinates.
    if (dc.state.clipped && !dc.state.clip.contains(device)) return nullptr;
    // Palette bitmaps are painted through a copy: write that back first.
    if (b->bpp < 16) dc.EndPainter();
    return b;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DC* dc = DCOf(hdc);
    if (!dc) return CLR_INVALID;
    QPoint device;
    if (Bitmap* b = PixelTarget(*dc, x, y, device)) {
        b->SetPixel(device.x(), device.y(), Color(color).rgb());
        // Reads the pixel back, because a bitmap with few colours may have stored something other
        // than the colour asked for.
        return ColorRef(b->Pixel(device.x(), device.y()));
    }
    // For a memory DC no target means outside, clipped or a stock bitmap, so there is nothing to
    // fall back on. Other DCs go on to the painter.
    if (dc->type == DC::Type::Memory) return CLR_INVALID;
    QPainter* painter = dc->Painter();
    if (!painter) return CLR_INVALID;
    // Takes the caller's coordinates, not the device point that the direct route uses.
    painter->fillRect(QRect(x, y, 1, 1), Color(color));
    return color;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DC* dc = DCOf(hdc);
    if (!dc) return CLR_INVALID;
    QPoint device;
    if (Bitmap* b = PixelTarget(*dc, x, y, device)) return ColorRef(b->Pixel(device.x(), device.y()));
    if (dc->type == DC::Type::Memory) return CLR_INVALID;
    // PixelTarget has filled in the device point although it found no bitmap.
    const QImage one = dc->Grab(QRect(device, QSize(1, 1)));
    return one.isNull() ? CLR_INVALID : ColorRef(one.pixel(0, 0));
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    DC* dst = DCOf(hdcDest);
    if (!dst) return FALSE;
    bool known;
    const QPainter::CompositionMode mode = BlitMode(rop, known);
    // Checked before the source DC is looked up, so operations such as BLACKNESS or PATCOPY work
    // with a null source handle.
    if (!known) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    DC* src = DCOf(hdcSrc);
    if (!src) return FALSE;
    // A window has no alpha: the alpha byte that GDI drawing leaves 0 in a bitmap does not make it see-through.
    const QRect from = SourceRect(*src, xSrc, ySrc, wSrc, hSrc);
    QImage picture = dst->type == DC::Type::Window ? src->GrabOpaque(from) : src->Grab(from);
    // A negative source size mirrors as a negative destination size does.
    picture = picture.mirrored(wSrc < 0, hSrc < 0);
    // Smooth scaling is done up front, and only if the sizes differ. Absolute sizes are used
    // because DrawPicture still sees the signs and does the mirroring for the destination.
    if (dst->state.stretchMode == HALFTONE &&
        (std::abs(wDest) != picture.width() || std::abs(hDest) != picture.height()))
        picture = picture.scaled(std::abs(wDest), std::abs(hDest), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return DrawPicture(*dst, xDest, yDest, wDest, hDest, picture, mode);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    // The same size goes to both sides, so nothing is stretched, and a negative size mirrors the
    // picture twice, which cancels out.
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    DC* dst = DCOf(hdcDest);
    DC* src = DCOf(hdcSrc);
    // Negative sizes are refused here, so DrawPicture never mirrors for this call.
    if (!dst || !src || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) return FALSE;
    QImage picture = src->Grab(SourceRect(*src, xoriginSrc, yoriginSrc, wSrc, hSrc));
    // Per-pixel alpha is premultiplied, as the blend function takes it.
    if (ftn.AlphaFormat & AC_SRC_ALPHA) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        // Only relabels the bytes; converting would multiply the colours by alpha a second time.
        // Half-transparent red is already 0x80800000 in the source.
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The constant alpha applies on top of any per-pixel alpha: 255 leaves the picture as it is,
    // 128 draws it at about half strength.
    return DrawPicture(*dst, xoriginDest, yoriginDest, wDest, hDest, picture, QPainter::CompositionMode_SourceOver,
                       ftn.SourceConstantAlpha / 255.0);
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                    int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    DC* dst = DCOf(hdcDest);
    DC* src = DCOf(hdcSrc);
    if (!dst || !src) return FALSE;
    QImage picture =
        src->Grab(SourceRect(*src, xoriginSrc, yoriginSrc, wSrc, hSrc)).convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is left out of the comparison, so a key of 0xFF00FF matches a pixel whether
    // its alpha is 0 or 255.
    const QRgb key = Color(crTransparent).rgb() & 0xFFFFFF;
    // Keying comes before DrawPicture does any stretching, while the pixels still hold their exact
    // source colours. A match becomes fully transparent, and drawing with SourceOver then leaves
    // the destination visible there.
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    return DrawPicture(*dst, xoriginDest, yoriginDest, wDest, hDest, picture, QPainter::CompositionMode_SourceOver);
}

// A caller's DIB as an upright picture.
static QImage PictureOf(const void* bits, const BITMAPINFO* info, UINT usage)
{
    // Colour tables holding palette indices rather than RGB values are not supported; the null
    // picture makes StretchDIBits return 0.
    if (!bits || !info || usage != DIB_RGB_COLORS) return QImage();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    Bitmap b;
    // A negative height marks a top-down DIB. Its sign goes in as a flag, since the size itself
    // must be positive.
    if (!b.Allocate(h.biWidth, std::abs(h.biHeight), h.biBitCount, h.biHeight < 0)) return QImage();
    // The caller's buffer must hold stride times height bytes: the full bitmap is copied, even if
    // only part of it is drawn later.
    std::memcpy(b.data.get(), bits, static_cast<size_t>(b.stride) * static_cast<size_t>(b.height));
    // A biClrUsed of 0 stands for the full table. With 16 given for an 8-bit DIB, only those 16
    // entries are read.
    for (size_t i = 0; i < b.colors.size() && (h.biClrUsed == 0 || i < h.biClrUsed); ++i)
        b.colors[i] = qRgb(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue);
    return b.Upright();
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop)
{
    DC* dst = DCOf(hdc);
    QImage picture = PictureOf(lpBits, lpbmi, iUsage);
    if (!dst || picture.isNull()) return 0;
    // Source coordinates count from the bottom of a bottom-up DIB.
    const int top = lpbmi->bmiHeader.biHeight < 0 ? ySrc : picture.height() - ySrc - SrcHeight;
    bool known;
    const QPainter::CompositionMode mode = BlitMode(rop, known);
    // There is no PatBlt fallback here, unlike in StretchBlt.
    if (!known) return 0;
    return DrawPicture(*dst, xDest, yDest, DestWidth, DestHeight, picture.copy(xSrc, top, SrcWidth, SrcHeight), mode)
               ? SrcHeight
               : 0;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT, UINT cLines,
                      const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    const int r = StretchDIBits(hdc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc, ySrc,
                                static_cast<int>(w), static_cast<int>(h), lpvBits, lpbmi, ColorUse, SRCCOPY);
    // Reports the caller's line count on success, not the height that StretchDIBits returned.
    return r ? static_cast<int>(cLines) : 0;
}

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT lprc)
{
    return SetRect(lprc, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (!lprcDst || !lprcSrc) return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}
BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc) return FALSE;
    // Negative amounts shrink the rectangle. Nothing stops the edges from crossing, in which case
    // IsRectEmpty reports it as empty.
    lprc->left -= dx, lprc->right += dx, lprc->top -= dy, lprc->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc) return FALSE;
    lprc->left += dx, lprc->right += dx, lprc->top += dy, lprc->bottom += dy;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* lprc)
{
    // A null pointer counts as empty, and so does a rectangle whose edges meet or are reversed.
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}
BOOL PtInRect(const RECT* lprc, POINT pt)
{
    // Left and top edges are inside, right and bottom are not, so a point on the border of two
    // adjoining rectangles belongs to just one.
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}
BOOL IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
    if (!lprcDst || !a || !b) return FALSE;
    // Built in a local first, so the destination may be one of the two inputs. Rectangles that
    // only touch, 0 to 5 and 5 to 10, give 5 to 5 and count as empty.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
    if (!lprcDst || !a || !b) return FALSE;
    // An empty rectangle must not pull the union towards its coordinates, so the other one is
    // taken alone. If both are empty the result is FALSE.
    if (IsRectEmpty(a)) return CopyRect(lprcDst, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(lprcDst, a);
    *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b)
{
    // Compares coordinates only: two empty rectangles at different places are not equal, and a
    // null pointer equals nothing, not even another null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

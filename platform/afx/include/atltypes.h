/*
 * Adds arithmetic, comparison and geometry to the plain coordinate structs through derived classes
 * that hold no data of their own, so an object can be passed wherever the struct is expected. Most
 * operators reduce to a few workers: points go through Offset, and rectangles through OffsetRect,
 * InflateRect, IntersectRect and UnionRect. A rectangle's right and bottom edges lie outside it,
 * and the emptiness, hit and overlap tests all rest on that. Operators that return a type declared
 * further down are defined at the end, once all three classes are complete.
 */
#pragma once
// CPoint, CSize and CRect over the Windows POINT, SIZE and RECT.
#include <algorithm>

#include "windows.h"

#ifndef KY_POINT_SIZE_RECT_DEFINED
#define KY_POINT_SIZE_RECT_DEFINED
// The macro guard around these structs lets another header that sets the same macro supply them
// instead.
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;
typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;
// The field order matters: left, top and right, bottom each form an x, y pair laid out like a
// POINT, which the corner accessors of CRect depend on.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef const POINT* LPCPOINT;
#endif

class CSize;
class CRect;

// Must stay free of extra fields and virtual functions, because CRect views pairs of its own LONGs
// as objects of this class.
class CPoint : public tagPOINT {
public:
    CPoint() noexcept : tagPOINT{0, 0} {}
    CPoint(int initX, int initY) noexcept : tagPOINT{initX, initY} {}
    CPoint(POINT initPt) noexcept : tagPOINT(initPt) {}
    CPoint(SIZE initSize) noexcept : tagPOINT{initSize.cx, initSize.cy} {}
    // The low word is x and the high word y, each signed (as MAKEPOINTS reads an LPARAM).
    explicit CPoint(LPARAM dwPoint) noexcept
        : tagPOINT{static_cast<short>(LOWORD(dwPoint)), static_cast<short>(HIWORD(dwPoint))}
    {
    }

    void Offset(int xOffset, int yOffset) noexcept
    {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point) noexcept { Offset(point.x, point.y); }
    void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
    void SetPoint(int X, int Y) noexcept
    {
        x = X;
        y = Y;
    }

    bool operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const noexcept { return !(*this == p); }
    void operator+=(SIZE s) noexcept { Offset(s); }
    void operator-=(SIZE s) noexcept { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) noexcept { Offset(p); }
    void operator-=(POINT p) noexcept { Offset(-p.x, -p.y); }

    CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance, hence a CSize, while subtracting a SIZE gives
    // another point. Only declared here because CSize is still incomplete.
    inline CSize operator-(POINT p) const noexcept;
    inline CRect operator+(const RECT* r) const noexcept;
    inline CRect operator-(const RECT* r) const noexcept;
};

class CSize : public tagSIZE {
public:
    CSize() noexcept : tagSIZE{0, 0} {}
    CSize(int initCX, int initCY) noexcept : tagSIZE{initCX, initCY} {}
    CSize(SIZE initSize) noexcept : tagSIZE(initSize) {}
    CSize(POINT initPt) noexcept : tagSIZE{initPt.x, initPt.y} {}
    // Takes cx from the low word and cy from the high word, both sign-extended: 0xFFFE0003 gives
    // cx 3 and cy -2.
    explicit CSize(DWORD dwSize) noexcept
        : tagSIZE{static_cast<short>(LOWORD(dwSize)), static_cast<short>(HIWORD(dwSize))}
    {
    }

    bool operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const noexcept { return !(*this == s); }
    void operator+=(SIZE s) noexcept
    {
        cx += s.cx;
        cy += s.cy;
    }
    void operator-=(SIZE s) noexcept
    {
        cx -= s.cx;
        cy -= s.cy;
    }
    void SetSize(int CX, int CY) noexcept
    {
        cx = CX;
        cy = CY;
    }

    CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
    // With a POINT operand the result is a point, whichever side the size stands on.
    CPoint operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
    CPoint operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }
    inline CRect operator+(const RECT* r) const noexcept;
    inline CRect operator-(const RECT* r) const noexcept;
};

// The coordinates are stored as given, so left may exceed right; such a rectangle has a negative
// width and counts as empty until NormalizeRect is called.
class CRect : public tagRECT {
public:
    CRect() noexcept : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) noexcept : tagRECT{l, t, r, b} {}
    CRect(const RECT& srcRect) noexcept : tagRECT(srcRect) {}
    // Dereferences the pointer at once, so it must not be null.
    CRect(LPCRECT lpSrcRect) noexcept : tagRECT(*lpSrcRect) {}
    // Corner plus extent: point (10, 20) with size 30 by 40 gives 10, 20, 40, 60.
    CRect(POINT point, SIZE size) noexcept : tagRECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) noexcept : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    // The two corners are the rectangle's own POINTs, as in MFC (rect.TopLeft() = pt works).
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
    // Refers to right and bottom in place, so writing through it resizes the rectangle, and the
    // reference lasts only as long as the rectangle does.
    CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Hands out the object itself and not a copy, so a function that fills an LPRECT changes this
    // rectangle.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // Broader than IsRectNull: 5, 5, 5, 9 has no width and is empty, yet it is not null. Inverted
    // rectangles are empty too.
    BOOL IsRectEmpty() const noexcept { return left >= right || top >= bottom; }
    BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // The left and top edges belong to the rectangle, the right and bottom ones do not: 0, 0, 10,
    // 10 contains (9, 9) but not (10, 10).
    BOOL PtInRect(POINT point) const noexcept
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    // Compares coordinates, not areas, so two empty rectangles at different places are unequal.
    BOOL EqualRect(LPCRECT r) const noexcept
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    void SetRect(int x1, int y1, int x2, int y2) noexcept
    {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) noexcept { *static_cast<tagRECT*>(this) = *r; }

    void InflateRect(int x, int y) noexcept { InflateRect(x, y, x, y); }
    void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
    void InflateRect(LPCRECT r) noexcept { InflateRect(r->left, r->top, r->right, r->bottom); }
    // Positive amounts move each side outward: 10, 10, 20, 20 inflated by 1, 2, 3, 4 becomes 9, 8,
    // 23, 24. The other inflate and deflate overloads end up here, deflating with negated amounts.
    void InflateRect(int l, int t, int r, int b) noexcept
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the sides from crossing: 0, 0, 10, 10 deflated by 6 on both axes becomes 6, 6,
    // 4, 4, which is empty.
    void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT r) noexcept { InflateRect(-r->left, -r->top, -r->right, -r->bottom); }
    void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int x, int y) noexcept
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    void MoveToY(int y) noexcept
    {
        // bottom has to be set first, since Height() still needs the old top. With top 10 and
        // bottom 30, moving to 50 gives bottom 70 and then top 50.
        bottom = Height() + y;
        top = y;
    }
    void MoveToX(int x) noexcept
    {
        // Same order as in MoveToY: Width() reads the old left.
        right = Width() + x;
        left = x;
    }
    void MoveToXY(int x, int y) noexcept
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT point) noexcept { MoveToXY(point.x, point.y); }

    // Swaps crossed edges, so width and height are never negative afterwards; they may still be
    // zero.
    void NormalizeRect() noexcept
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    // The common part; empty (all zero) and FALSE when the two do not overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept
    {
        // Built in a local first, so that a or b may point to this object, as operator&= does.
        // Rectangles that merely touch do not overlap: 0, 0, 10, 10 and 10, 0, 20, 10 give left 10
        // and right 10, which is empty.
        const CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                      std::min(a->bottom, b->bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }

    // The smallest rectangle holding both; an empty one takes no part. FALSE (all zero) when both are empty.
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept
    {
        // Both tests come before anything is written because a may be this object, as in
        // operator|=. Without them an empty rectangle at 0, 0 would stretch the result to the
        // origin.
        const bool emptyA = CRect(a).IsRectEmpty(), emptyB = CRect(b).IsRectEmpty();
        if (emptyA && emptyB) {
            SetRectEmpty();
            return FALSE;
        }
        if (emptyA)
            *this = CRect(b);
        else if (emptyB)
            *this = CRect(a);
        else
            SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom));
        return TRUE;
    }

    bool operator==(const RECT& r) const noexcept { return EqualRect(&r); }
    bool operator!=(const RECT& r) const noexcept { return !EqualRect(&r); }
    void operator+=(POINT p) noexcept { OffsetRect(p); }
    void operator+=(SIZE s) noexcept { OffsetRect(s); }
    // A rectangle operand is four per-side amounts and grows this one, whereas a POINT or SIZE
    // operand moves it.
    void operator+=(LPCRECT r) noexcept { InflateRect(r); }
    void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
    void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
    void operator-=(LPCRECT r) noexcept { DeflateRect(r); }
    void operator&=(const RECT& r) noexcept { IntersectRect(this, &r); }
    void operator|=(const RECT& r) noexcept { UnionRect(this, &r); }

    CRect operator+(POINT p) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator+(SIZE s) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(SIZE s) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    CRect operator+(LPCRECT lp) const noexcept
    {
        CRect r(*this);
        r.InflateRect(lp);
        return r;
    }
    CRect operator-(LPCRECT lp) const noexcept
    {
        CRect r(*this);
        r.DeflateRect(lp);
        return r;
    }
    // Gives the common part as a new rectangle, all zero when there is none; the FALSE from
    // IntersectRect is dropped, so test the result with IsRectEmpty.
    CRect operator&(const RECT& r2) const noexcept
    {
        CRect r;
        r.IntersectRect(this, &r2);
        return r;
    }
    CRect operator|(const RECT& r2) const noexcept
    {
        CRect r;
        r.UnionRect(this, &r2);
        return r;
    }
};

inline CSize CPoint::operator-(POINT p) const noexcept
{
    return CSize(x - p.x, y - p.y);
}
// Moves a copy of the rectangle by this point; r itself is unchanged and must not be null.
inline CRect CPoint::operator+(const RECT* r) const noexcept
{
    CRect c(r);
    c.OffsetRect(x, y);
    return c;
}
// The rectangle is moved by the negated point, not the point by the rectangle: (5, 5) minus 10,
// 10, 20, 20 gives 5, 5, 15, 15.
inline CRect CPoint::operator-(const RECT* r) const noexcept
{
    CRect c(r);
    c.OffsetRect(-x, -y);
    return c;
}
inline CRect CSize::operator+(const RECT* r) const noexcept
{
    CRect c(r);
    c.OffsetRect(cx, cy);
    return c;
}
// As for CPoint, the copy of the rectangle moves back by cx and cy and keeps its extent.
inline CRect CSize::operator-(const RECT* r) const noexcept
{
    CRect c(r);
    c.OffsetRect(-cx, -cy);
    return c;
}

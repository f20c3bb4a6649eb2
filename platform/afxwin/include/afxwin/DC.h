/*
 * Wraps GDI handles in C++ objects that mostly hand each call to the global function of the same
 * name. A pen, brush, font, bitmap or region is created, its handle is stored through Attach, and
 * the object is then selected into a CDC, whose drawing calls use it. CDC keeps two handles, one
 * for output and one for some of the queries. FromHandle goes the other way, from a bare handle to
 * an object. The classes at the end tie a DC to a window and to the scope of a C++ object.
 */
#pragma once
// The MFC GDI classes: CGdiObject and its pens, brushes, fonts, bitmaps and regions; CDC and the window DCs.
#include "afx.h"
#include "afxwin/Gdi.h"

// Only pointers to these classes are used before their definitions, so declaring the names is
// enough and their headers needn't be pulled in.
class CWnd;
class CDC;
class QPainter;

// BeginPaint fills this in and EndPaint takes it back, so the same structure has to be kept for
// the whole paint. The rectangle to redraw is in rcPaint.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// Each call needs its EndPaint with the same window and structure; CPaintDC below makes the pair.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// A DC that draws with a painter Qt hands out (an item delegate's, a widget's paint event): the painter's
// transform and clip are its device space. Delete it with DeleteDC before the painter ends; the painter's state
// is as it was.
HDC KyCreatePainterDC(QPainter* painter);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// The base holds the handle and the code common to all kinds of GDI object. The derived classes
// add typed creation and typed conversions, but no data of their own.
class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    // Copying is barred because two objects would then hold one handle, and deleting it through
    // one would leave the other with a dead handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Null means that no GDI object is attached. The member is public, as in MFC, so code may test
    // it directly after a creation.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    // As in MFC, also callable on a null pointer.
    HGDIOBJ GetSafeHandle() const;
    static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
    // The Create functions of the derived classes end here and return this result. Whatever handle
    // the global function gave is passed in unchecked, a null from a failed creation included.
    BOOL Attach(HGDIOBJ hObject);
    // Gives up the handle without deleting the GDI object, so the caller has to look after it from
    // then on.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // The count is the size of the buffer in bytes. The typed getters below, such as GetLogPen,
    // pass the sizeof of their structure so that the two can't disagree.
    int GetObject(int nCount, LPVOID lpObject) const;
    // The leading :: is needed here and in the wrappers below. A plain name would find the member
    // first: that fails to compile where the parameters differ, and calls itself without end where
    // they match, as in CreatePen.
    UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
    BOOL CreateStockObject(int nIndex);

    // Internal: wrappers that FromHandle made for handles no object owns belong to the GDI object.
    bool m_bKyTemporary = false;

protected:
    template <class T>
    static T* KyFromHandle(HGDIOBJ h)
    {
        // KyWrap isn't a template, so the one thing that depends on T, making a new wrapper, is
        // passed in as a function. The lambda must capture nothing, or it wouldn't convert to a
        // plain function pointer. The cast to T is unchecked, so the handle has to be of the kind
        // that T wraps.
        return static_cast<T*>(KyWrap(h, [] { return static_cast<CGdiObject*>(new T); }));
    }
    static CGdiObject* KyWrap(HGDIOBJ h, CGdiObject* (*make)());
};

// The handle of an object or DC that may be null, without calling through a null pointer.
inline HGDIOBJ KyHandle(const CGdiObject* p)
{
    // Used where a null object is a legal argument, for example a region that means no clipping or
    // a blit without a source DC.
    return p ? p->m_hObject : nullptr;
}
// The inline blits in CDC call this overload, so it must be declared before that class. Its body
// reads m_hDC and so has to wait until CDC is complete.
inline HDC KyHandle(const CDC* p);

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    // KyFromHandle makes wrappers with new T, which needs a default constructor. The constructor
    // below would otherwise suppress it.
    CPen() = default;
    // A constructor can't return the result of CreatePen, so a caller who needs to know whether it
    // worked has to look at the handle afterwards.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    static CPen* PASCAL FromHandle(HPEN hPen) { return KyFromHandle<CPen>(hPen); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
    {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
    int GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // COLORREF is a plain integer type; without explicit, a number could turn into a brush
    // silently wherever a CBrush is expected.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    static CBrush* PASCAL FromHandle(HBRUSH hBrush) { return KyFromHandle<CBrush>(hBrush); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    // CBitmap is defined further down, so naming it with class here declares it in passing.
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
    // The system colour is read once, at the call. The result is an ordinary solid brush that
    // doesn't follow a later change of the system colours.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::CreateSolidBrush(::GetSysColor(nIndex))); }
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* PASCAL FromHandle(HFONT hFont) { return KyFromHandle<CFont>(hFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirectW(lpLogFont)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // Sizes in tenths of a point, converted with the DC's vertical resolution (the screen's without a DC).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // The height in the LOGFONT is in tenths of a point here, not in logical units as for
    // CreateFontIndirect. A height of 120 means 12 points, which is 16 pixels at 96 dots per inch.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* PASCAL FromHandle(HBITMAP hBitmap) { return KyFromHandle<CBitmap>(hBitmap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    CSize GetBitmapDimension() const;
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* PASCAL FromHandle(HRGN hRgn) { return KyFromHandle<CRgn>(hRgn); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    // The Create functions make a new region and attach it. SetRectRgn below instead reshapes the
    // region already attached, so it needs an earlier creation.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT r)
    {
        // The rectangle is read field by field, so it must not be null. The same goes for the
        // other overloads here that take a rectangle apart.
        return Attach(::CreateEllipticRgn(r->left, r->top, r->right, r->bottom));
    }
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode)
    {
        return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
    }
    // The result is written into the region this object already holds, so one has to be created
    // first, even if empty. The sources may be null pointers, which suits RGN_COPY, where the
    // second isn't used. The return value tells the kind of region that came out.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        return ::CombineRgn(*this, static_cast<HRGN>(KyHandle(pRgn1)), static_cast<HRGN>(KyHandle(pRgn2)),
                            nCombineMode);
    }
    // The source is dereferenced and must not be null. RGN_COPY reads just the first source, hence
    // the nullptr for the second.
    int CopyRgn(const CRgn* pRgnSrc) { return ::CombineRgn(*this, *pRgnSrc, nullptr, RGN_COPY); }
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(*this, x1, y1, x2, y2); }
    void SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(*this, x, y); }
    int OffsetRgn(POINT point) { return ::OffsetRgn(*this, point.x, point.y); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(*this, lpRect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(*this, lpRect); }
    BOOL EqualRgn(const CRgn* pRgn) const { return ::EqualRgn(*this, *pRgn); }
};

// The caller sets cbSize to the size of the structure before passing it to StartDocW.
typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, DOCINFO, *LPDOCINFOW, *LPDOCINFO;
// The print job of a printer DC: a positive result is success; pages after the first start on a new sheet.
int StartDocW(HDC hdc, const DOCINFOW* lpdi);
// Pages are bracketed by StartPage and EndPage, between StartDocW and EndDoc. AbortDoc ends the
// job in place of EndDoc.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

// Most members are thin calls on m_hDC. The virtual ones are the points where a derived DC can
// step in, and several overloads forward to them so that one override serves both forms.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Output and most state calls go to this handle.
    HDC m_hDC = nullptr;
    // GetDeviceCaps and GetTextMetrics ask this DC when it is set and fall back to m_hDC when it
    // is null. This lets a DC draw to one device while measuring for another.
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;
    // The CDC of a handle: the object attached to it, else one that lives as long as the handle.
    static CDC* PASCAL FromHandle(HDC hDC);
    virtual BOOL Attach(HDC hDC);
    virtual HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
    // Ends the DC itself, whereas Detach just parts it from this object.
    BOOL DeleteDC();
    BOOL IsPrinting() const { return m_bPrinting; }
    CWnd* GetWindow() const;

    // Returns the object selected before. Keep it and select it back before deleting the new one,
    // since a GDI object shouldn't be deleted while a DC still uses it.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    virtual CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    // A region becomes the clip region, so this overload returns the kind of region as a number
    // and not a previous object.
    int SelectObject(CRgn* pRgn);
    virtual CGdiObject* SelectStockObject(int nIndex);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    virtual int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or a negative one counted back from the latest save: -1
    // restores the most recent state. States saved after the restored one are dropped.
    virtual BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, nIndex); }

    virtual COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    virtual COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    COLORREF SetDCBrushColor(COLORREF crColor) { return ::SetDCBrushColor(m_hDC, crColor); }
    COLORREF SetDCPenColor(COLORREF crColor) { return ::SetDCPenColor(m_hDC, crColor); }

    virtual int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    virtual CPoint SetWindowOrg(int x, int y);
    // Forwards to the virtual form, so an override of SetWindowOrg(int, int) also sees calls made
    // with a point. The other point and size overloads of this group do the same.
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint OffsetWindowOrg(int nWidth, int nHeight);
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
    virtual CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    virtual CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CPoint GetWindowOrg() const;
    CPoint GetViewportOrg() const;
    CSize GetWindowExt() const;
    CSize GetViewportExt() const;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
    // A RECT is four LONGs in the order left, top, right, bottom, so it can be read as two points,
    // (left, top) and (right, bottom); hence the count of 2. The corners are converted but not
    // reordered, so with a flipped axis top may end up greater than bottom.
    void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
    void DPtoLP(LPSIZE lpSize) const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
    void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
    void LPtoDP(LPSIZE lpSize) const;

    virtual int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    // A null region removes the clipping, since KyHandle turns it into a null handle.
    int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(KyHandle(pRgn))); }
    int SelectClipRgn(CRgn* pRgn, int nMode)
    {
        // A null region makes sense just with RGN_COPY, where it resets the clip; the other modes
        // need a region to combine.
        return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(KyHandle(pRgn)), nMode);
    }
    // Can only narrow the current clip, never widen it. To get the old clip back, wrap the change
    // in SaveDC and RestoreDC.
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return ::LineTo(m_hDC, point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    // The points of all lines lie one after another, and nCount is the number of lines, not of
    // points. With counts {2, 3} and nCount 2, the first line takes points 0 and 1 and the second
    // takes points 2 to 4.
    BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount)
    {
        return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, static_cast<DWORD>(nCount));
    }
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount)
    {
        return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
    }
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    // The first four values are corners, but x3 and y3 are the width and height of the ellipse
    // that rounds them.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
    }
    BOOL RoundRect(LPCRECT r, POINT point)
    {
        return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, point.x, point.y);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
    {
        return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    // A null brush is passed on as a null handle. FillRgn and FrameRgn below dereference their
    // brush and region instead, so those must not be null.
    void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(KyHandle(pBrush))); }
    void FrameRect(LPCRECT lpRect, CBrush* pBrush)
    {
        ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(KyHandle(pBrush)));
    }
    // Inverting the same rectangle a second time brings the old pixels back.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    // Fills with the colour through the background colour, which it leaves set, as MFC does.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    // Takes a position and a size, where Rectangle takes two corners. The values 10, 20, 30, 40
    // reach to x 40 and y 60 here, but to x 30 and y 40 in Rectangle. Draw3dRect with four numbers
    // follows this form too.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // Inverts the frame of the last rectangle (taking it away) and of the new one; frames are size thick.
    void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush = nullptr,
                      CBrush* pBrushLast = nullptr);
    // The checkerboard brush of drag frames.
    static CBrush* PASCAL GetHalftoneBrush();
    // The rectangle isn't const because the BF_ADJUST flag makes the call shrink it to the area
    // inside the edge.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) { return ::FillRgn(m_hDC, *pRgn, *pBrush); }
    BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
    {
        return ::FrameRgn(m_hDC, *pRgn, *pBrush, nWidth, nHeight);
    }
    BOOL PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, *pRgn); }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
    {
        return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
    }
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        // The source DC may be null for raster operations that read no source, such as BLACKNESS.
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, KyHandle(pSrcDC), xSrc, ySrc, dwRop);
    }
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, KyHandle(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
    }
    BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
    {
        return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, KyHandle(pSrcDC), xSrc, ySrc, nSrcWidth,
                            nSrcHeight, blend);
    }
    BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                        int nSrcWidth, int nSrcHeight, UINT clrTransparent)
    {
        return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, KyHandle(pSrcDC), xSrc, ySrc, nSrcWidth,
                                nSrcHeight, clrTransparent);
    }
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF SetPixel(POINT point, COLORREF crColor) { return ::SetPixel(m_hDC, point.x, point.y, crColor); }
    // Reports just success or failure, while SetPixel returns the colour that was set.
    BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT point) const { return ::GetPixel(m_hDC, point.x, point.y); }

    // The count is in characters, and the text needn't end in a null.
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount)
    {
        return ::TextOutW(m_hDC, x, y, lpszString, nCount);
    }
    // Calls the virtual form above, so an override sees this text as well. Passing the length of
    // the string keeps text after an embedded null.
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }
    // The widths give the distance from each character to the next, one entry per character; null
    // leaves the spacing to the font.
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                            LPINT lpDxWidths)
    {
        return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
    {
        return ExtTextOut(x, y, nOptions, lpRect, str.GetString(), static_cast<UINT>(str.GetLength()), lpDxWidths);
    }
    // A count of -1 means text that ends in a null. With DT_CALCRECT nothing is drawn and the
    // rectangle is changed to fit the text, so it can't be const.
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
    }
    // The text is writable because DT_MODIFYSTRING puts the shortened text back into the buffer. A
    // string literal or the buffer of a shared string therefore mustn't be passed with that flag.
    virtual int DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams)
    {
        return ::DrawTextExW(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
    }
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
    CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetOutputTextExtent(const CString& str) const
    {
        return GetOutputTextExtent(str.GetString(), str.GetLength());
    }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const
    {
        return ::GetTextMetricsW(m_hAttribDC ? m_hAttribDC : m_hDC, lpMetrics);
    }
    // Asks the output DC even when an attribute DC is set, so its figures can differ from those of
    // GetTextMetrics.
    BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }
    // The count is the room in the buffer in characters, the closing null included.
    int GetTextFace(int nCount, LPTSTR lpszFacename) const { return ::GetTextFaceW(m_hDC, nCount, lpszFacename); }
    int GetTextFace(CString& rString) const;

    // Printing (a printer DC from CPrintDialog, afxwin/Print.h): the job and its pages.
    int StartDoc(LPDOCINFOW lpDocInfo) { return ::StartDocW(m_hDC, lpDocInfo); }
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }

    // Internal: set for a wrapper that FromHandle made; it neither deletes nor releases the handle.
    bool m_bKyTemporary = false;
    // Read by IsPrinting. The StartDoc overload that takes a DOCINFO doesn't touch it, so starting
    // a job that way doesn't turn it on.
    BOOL m_bPrinting = FALSE;
};

// Stands after CDC because it reads a member of that class.
inline HDC KyHandle(const CDC* p)
{
    return p ? p->m_hDC : nullptr;
}

// The DC of a window's paint: BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Meant for the handling of WM_PAINT; outside it, draw through CClientDC.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Kept as a member because the destructor needs the structure that BeginPaint filled. Handlers
    // read rcPaint from it to redraw no more than necessary.
    PAINTSTRUCT m_ps{};

protected:
    // EndPaint needs the window as well as the structure, so the handle is kept for the
    // destructor.
    HWND m_hWnd = nullptr;
};

// A window's DC released when the object goes (the base of CClientDC and CWindowDC).
class KyReleasedDC : public CDC {
protected:
    // The derived class obtains the DC and passes it in with its window; the release is left to
    // this base. The constructor is protected, so the class can't be used on its own.
    KyReleasedDC(HWND hWnd, HDC hDC);
    ~KyReleasedDC() override;
    // Releasing a DC takes the window it came from, which the DC handle alone doesn't supply here.
    HWND m_hWnd = nullptr;
};

// Draws in the client area, with its origin at the top left corner of that area.
class CClientDC : public KyReleasedDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
};

// Covers the whole window, frame and caption included, so its origin is the corner of the window
// and coordinates differ from those of CClientDC.
class CWindowDC : public KyReleasedDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
};

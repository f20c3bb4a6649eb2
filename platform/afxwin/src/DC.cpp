// The MFC GDI classes over the GDI handles.
#include "afxwin/DC.h"

#include <cstring>

#include "GdiPrivate.h"
#include "afxwin/Wnd.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CGdiObject::~CGdiObject()
{
    // A temporary wrapper made by KyWrap only borrows its handle, so destroying it must leave the
    // GDI object alive.
    if (!m_bKyTemporary) DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    // The language lets the compiler assume that `this` is not null and drop the test below. The
    // empty asm claims to change `self`, which forces the test to stay.
    const CGdiObject* self = this;
    asm("" : "+r"(self));  // MFC code calls this through null pointers; keep the test
    return self ? self->m_hObject : nullptr;
}

// Keeps one borrowed wrapper per GDI object, stored in the object itself. The first call decides
// the wrapper's class through `make`; later calls return that same wrapper, whatever `make` they
// pass.
CGdiObject* CGdiObject::KyWrap(HGDIOBJ h, CGdiObject* (*make)())
{
    KyGdi::Object* o = KyGdi::FromHandle(h);
    if (!o) return nullptr;
    if (!o->temporary) {
        CGdiObject* wrapper = make();
        wrapper->m_hObject = h;
        wrapper->m_bKyTemporary = true;
        o->temporary = wrapper;
    }
    return o->temporary;
}

// The class of the wrapper follows the kind of the object and not the caller's wish. The
// static_casts in Selected and in the GetCurrent members of CDC rely on this.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    KyGdi::Object* o = KyGdi::FromHandle(hObject);
    if (!o) return nullptr;
    switch (o->kind) {
        case KyGdi::Kind::Pen:
            return KyFromHandle<CPen>(hObject);
        case KyGdi::Kind::Brush:
            return KyFromHandle<CBrush>(hObject);
        case KyGdi::Kind::Font:
            return KyFromHandle<CFont>(hObject);
        case KyGdi::Kind::Bitmap:
            return KyFromHandle<CBitmap>(hObject);
        case KyGdi::Kind::Region:
            return KyFromHandle<CRgn>(hObject);
    }
    return nullptr;
}

// Takes ownership of the handle and deletes the object held before. A null handle changes nothing,
// so when one of the Create members fails, the previous object is still there.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject) return FALSE;
    DeleteObject();
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    // The caller becomes the owner; the destructor then finds no handle to delete.
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    // Detaching first clears the member, so no stale handle stays behind whether or not the
    // deletion succeeds.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObjectW(m_hObject, nCount, lpObject);
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return Attach(::GetStockObject(nIndex));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(KyHandle(pBitmap))));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point here; CreatePointFontIndirect turns it into pixels.
    lf.lfHeight = nPointSize;
    // Copies one character less than the field holds; the zeroed structure supplies the terminator
    // for a name that is cut.
    if (lpszFaceName) std::wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

// Reads lfHeight as tenths of a point, ignoring its sign, and works on a copy so that the caller's
// structure stays unchanged. An inch has 72 points, hence 720 tenths: a height of 120 at 96 dpi
// gives 120 * 96 / 720 = 16, stored as -16. Without a usable device context 96 dpi is assumed.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (!lpLogFont) return FALSE;
    LOGFONT lf = *lpLogFont;
    const int dpi = pDC && pDC->m_hDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to a character height in pixels (negative: the em height).
    lf.lfHeight = -static_cast<LONG>(std::lround(std::abs(lf.lfHeight) * dpi / 720.0));
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCEW(nIDResource));
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), lpszResourceName));
}

// The rows of a bitmap from the top, as one block of dwCount bytes at most.
template <bool IntoBitmap>
static DWORD CopyBitmapBits(HGDIOBJ h, DWORD dwCount, std::conditional_t<IntoBitmap, const BYTE*, BYTE*> bits)
{
    KyGdi::Bitmap* b = KyGdi::BitmapOf(h);
    if (!b || !bits) return 0;
    // Never more than the bitmap holds. With a stride of 16 and 4 rows the limit is 64 bytes; a
    // request for 40 copies 16, 16 and 8 bytes and returns 40.
    const DWORD n = std::min<DWORD>(dwCount, static_cast<DWORD>(b->stride * b->height));
    for (int y = 0; y < b->height; ++y) {
        const DWORD offset = static_cast<DWORD>(y * b->stride);
        if (offset >= n) break;
        const DWORD count = std::min<DWORD>(n - offset, static_cast<DWORD>(b->stride));
        if constexpr (IntoBitmap)
            std::memcpy(b->Row(y), bits + offset, count);
        else
            std::memcpy(bits + offset, b->Row(y), count);
    }
    return n;
}

DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    return CopyBitmapBits<true>(m_hObject, dwCount, static_cast<const BYTE*>(lpBits));
}

DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
    return CopyBitmapBits<false>(m_hObject, dwCount, static_cast<BYTE*>(lpBits));
}

// The size in pixels, taken from the bitmap itself; 0 × 0 when the handle is no bitmap.
CSize CBitmap::GetBitmapDimension() const
{
    KyGdi::Bitmap* b = KyGdi::BitmapOf(m_hObject);
    return b ? CSize(b->width, b->height) : CSize(0, 0);
}

// The device context plays no part in the result. Sizes below 1 are raised to 1, so a request for
// 0 × 20 asks for a 1 × 20 bitmap.
HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy)
{
    // Compatible with the screen: 32 bits, rows top-down.
    return KyGdi::NewBitmap(std::max(1, cx), std::max(1, cy), 32, true, false);
}

// Deletes the device context only if this object is registered as its permanent owner. Temporary
// wrappers skip it, and so do the derived classes that detach in their own destructors.
CDC::~CDC()
{
    if (m_bKyTemporary || !m_hDC) return;
    if (KyGdi::DC* dc = KyGdi::DCOf(m_hDC); dc && dc->permanent == this) {
        dc->permanent = nullptr;
        ::DeleteDC(Detach());
    }
}

HDC CDC::GetSafeHdc() const
{
    // The same guard as in CGdiObject::GetSafeHandle: without the asm the null test could be
    // optimised away.
    const CDC* self = this;
    asm("" : "+r"(self));  // MFC code calls this through null pointers; keep the test
    return self ? self->m_hDC : nullptr;
}

// An attached CDC wins, so callers get back the very object that owns the context. Otherwise one
// borrowed wrapper is made and kept with the context, and repeated calls return the same pointer.
CDC* CDC::FromHandle(HDC hDC)
{
    KyGdi::DC* dc = KyGdi::DCOf(hDC);
    if (!dc) return nullptr;
    if (dc->permanent) return dc->permanent;
    if (!dc->temporary) {
        dc->temporary = new CDC;
        dc->temporary->m_hDC = dc->temporary->m_hAttribDC = hDC;
        dc->temporary->m_bKyTemporary = true;
    }
    return dc->temporary;
}

// Unlike CGdiObject::Attach, this refuses when a context is already held instead of deleting it;
// detach or delete the old one first. Registering as permanent is what makes FromHandle find this
// object and the destructor delete the context.
BOOL CDC::Attach(HDC hDC)
{
    KyGdi::DC* dc = KyGdi::DCOf(hDC);
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    dc->permanent = this;
    return TRUE;
}

HDC CDC::Detach()
{
    // Another CDC may be the registered owner, and its entry must not be cleared from here.
    if (KyGdi::DC* dc = KyGdi::DCOf(m_hDC); dc && dc->permanent == this) dc->permanent = nullptr;
    m_hAttribDC = nullptr;
    return std::exchange(m_hDC, nullptr);
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    // Detach runs first, so neither this object nor the context's owner entry refers to it during
    // the deletion, and the destructor will not delete it again.
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const
{
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

// Selects the object's handle and wraps the one it replaces. `T` must fit the kind of object being
// replaced, as the cast is not checked. The result may be a borrowed wrapper, meant for selecting
// the old object back.
template <class T>
static T* Selected(HDC hdc, CGdiObject* object)
{
    HGDIOBJ old = ::SelectObject(hdc, object ? object->m_hObject : nullptr);
    return static_cast<T*>(CGdiObject::FromHandle(old));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return Selected<CPen>(m_hDC, pPen);
}
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return Selected<CBrush>(m_hDC, pBrush);
}
CFont* CDC::SelectObject(CFont* pFont)
{
    return Selected<CFont>(m_hDC, pFont);
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return Selected<CBitmap>(m_hDC, pBitmap);
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return Selected<CGdiObject>(m_hDC, pObject);
}
// A region becomes the clipping region, so the result is the int from SelectClipRgn and not a
// previous object to restore.
int CDC::SelectObject(CRgn* pRgn)
{
    return ::SelectClipRgn(m_hDC, static_cast<HRGN>(KyHandle(pRgn)));
}
CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const
{
    return static_cast<CPen*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const
{
    return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// The origin and extent members give back the value before the change, or the current one.
template <class T, BOOL (*Set)(HDC, int, int, T*)>
static T Previous(HDC hdc, int a, int b)
{
    // Zeroed beforehand, so a call that fails without writing yields zeros and not garbage.
    T value{};
    Set(hdc, a, b, &value);
    return value;
}
template <class T, BOOL (*Get)(HDC, T*)>
static T Current(HDC hdc)
{
    T value{};
    Get(hdc, &value);
    return value;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return Previous<POINT, ::SetWindowOrgEx>(m_hDC, x, y);
}
CPoint CDC::SetViewportOrg(int x, int y)
{
    return Previous<POINT, ::SetViewportOrgEx>(m_hDC, x, y);
}
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    return Previous<POINT, ::OffsetWindowOrgEx>(m_hDC, nWidth, nHeight);
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    return Previous<POINT, ::OffsetViewportOrgEx>(m_hDC, nWidth, nHeight);
}
CSize CDC::SetWindowExt(int cx, int cy)
{
    return Previous<SIZE, ::SetWindowExtEx>(m_hDC, cx, cy);
}
CSize CDC::SetViewportExt(int cx, int cy)
{
    return Previous<SIZE, ::SetViewportExtEx>(m_hDC, cx, cy);
}
CPoint CDC::GetWindowOrg() const
{
    return Current<POINT, ::GetWindowOrgEx>(m_hDC);
}
CPoint CDC::GetViewportOrg() const
{
    return Current<POINT, ::GetViewportOrgEx>(m_hDC);
}
CSize CDC::GetWindowExt() const
{
    return Current<SIZE, ::GetWindowExtEx>(m_hDC);
}
CSize CDC::GetViewportExt() const
{
    return Current<SIZE, ::GetViewportExtEx>(m_hDC);
}

// Sizes convert as the vector between two points.
template <BOOL (*Convert)(HDC, LPPOINT, int)>
static void ConvertSize(HDC hdc, LPSIZE lpSize)
{
    // Converting both the origin and the far corner lets the subtraction cancel any origin shift.
    // With a viewport origin of (10, 10) and no scaling, 100 × 50 becomes the points (10, 10) and
    // (110, 60), which is 100 × 50 again. std::abs keeps the size positive when an axis is
    // flipped.
    POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    Convert(hdc, p, 2);
    lpSize->cx = std::abs(p[1].x - p[0].x);
    lpSize->cy = std::abs(p[1].y - p[0].y);
}
void CDC::DPtoLP(LPSIZE lpSize) const
{
    ConvertSize<::DPtoLP>(m_hDC, lpSize);
}
void CDC::LPtoDP(LPSIZE lpSize) const
{
    ConvertSize<::LPtoDP>(m_hDC, lpSize);
}

CPoint CDC::MoveTo(int x, int y)
{
    return Previous<POINT, ::MoveToEx>(m_hDC, x, y);
}
CPoint CDC::GetCurrentPosition() const
{
    return Current<POINT, ::GetCurrentPositionEx>(m_hDC);
}

// An opaque text call without any text fills the rectangle with the background colour, so no brush
// is needed. The context keeps `clr` as its background colour afterwards; callers that draw opaque
// text later must set their own.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // The right and bottom edges are exclusive: x 5 with cx 10 covers columns 5 to 14.
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}

// The last two strips own the shared corners. For a 10 × 5 rectangle at (0, 0) the top covers
// columns 0 to 8 and the left side rows 0 to 3; the right column and the bottom row then run full
// length, so the top right and bottom left corners get clrBottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// Built on the first call and shared by all later ones, so callers must not delete it.
CBrush* CDC::GetHalftoneBrush()
{
    static CBrush* brush = [] {
        WORD rows[8];
        // Rows of alternating bits, shifted by one on every other row, make a checkerboard. A
        // one-bit row is padded to 16 bits, hence a WORD for 8 pixels; both of its bytes are
        // equal, so their order does not matter.
        for (int i = 0; i < 8; ++i) rows[i] = static_cast<WORD>(i % 2 ? 0xAAAA : 0x5555);
        CBitmap pattern;
        pattern.CreateBitmap(8, 8, 1, 1, rows);
        auto* b = new CBrush;
        b->CreatePatternBrush(&pattern);
        return b;
    }();
    return brush;
}

// The frame of a rectangle, size thick, inverted with the brush.
static void InvertFrame(HDC hdc, const RECT& r, SIZE size, HBRUSH brush)
{
    const HGDIOBJ old = ::SelectObject(hdc, brush);
    // The side strips leave out the rows already covered at the top and bottom, since inverting a
    // corner twice would undo it. With a height of 6 and a thickness of 1 they are 4 high.
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::PatBlt(hdc, r.left, r.top, w, size.cy, PATINVERT);
    ::PatBlt(hdc, r.left, r.bottom - size.cy, w, size.cy, PATINVERT);
    ::PatBlt(hdc, r.left, r.top + size.cy, size.cx, h - 2 * size.cy, PATINVERT);
    ::PatBlt(hdc, r.right - size.cx, r.top + size.cy, size.cx, h - 2 * size.cy, PATINVERT);
    ::SelectObject(hdc, old);
}

// Inverting the same pixels twice restores them, so the old frame is erased by drawing it again
// before the new one appears. The last rectangle, size and brush must therefore match what the
// previous call drew. A null lpRectLast starts a drag, and a null lpRect ends it by only erasing.
void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush, CBrush* pBrushLast)
{
    if (!pBrush) pBrush = GetHalftoneBrush();
    if (!pBrushLast) pBrushLast = pBrush;
    if (lpRectLast) InvertFrame(m_hDC, *lpRectLast, sizeLast, *pBrushLast);
    if (lpRect) InvertFrame(m_hDC, *lpRect, size, *pBrush);
}

// Measures on the attribute context when there is one, whereas GetOutputTextExtent uses the output
// context. The two can differ when the handles do.
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32W(m_hAttribDC ? m_hAttribDC : m_hDC, lpszString, nCount, &s);
    return s;
}

CSize CDC::GetOutputTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &s);
    return s;
}

int CDC::GetTextFace(CString& rString) const
{
    // Zeroed, so a failed call leaves rString empty.
    WCHAR face[LF_FACESIZE] = {};
    const int n = ::GetTextFaceW(m_hDC, LF_FACESIZE, face);
    rString = face;
    return n;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd || !lpPaint) return nullptr;
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = ::GetDC(hWnd);
    // During a paint message only the area to be repainted is reported; a call at another time
    // reports the whole client area. The rectangle is read before the window is validated.
    if (wnd->KyIsPainting())
        lpPaint->rcPaint = wnd->KyPaintRect();
    else
        wnd->GetClientRect(&lpPaint->rcPaint);
    wnd->ValidateRect(nullptr);
    return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint) return FALSE;
    ::ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(KyHwnd(pWnd))
{
    // If painting cannot begin, m_hDC stays null and the destructor skips EndPaint.
    if (HDC hdc = ::BeginPaint(m_hWnd, &m_ps)) Attach(hdc);
}

CPaintDC::~CPaintDC()
{
    if (!m_hDC) return;
    // The context goes back through EndPaint. Detaching first leaves the base destructor nothing
    // to delete.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

KyReleasedDC::KyReleasedDC(HWND hWnd, HDC hDC) : m_hWnd(hWnd)
{
    if (hDC) Attach(hDC);
}

// A context obtained from a window is released and not deleted; Detach hands over the handle and
// empties this object before ~CDC runs.
KyReleasedDC::~KyReleasedDC()
{
    if (!m_hDC) return;
    ::ReleaseDC(m_hWnd, Detach());
}

// This class and CWindowDC differ only in where the context comes from; releasing it is left to
// the shared base.
CClientDC::CClientDC(CWnd* pWnd) : KyReleasedDC(KyHwnd(pWnd), ::GetDC(KyHwnd(pWnd))) {}
CWindowDC::CWindowDC(CWnd* pWnd) : KyReleasedDC(KyHwnd(pWnd), ::GetWindowDC(KyHwnd(pWnd))) {}

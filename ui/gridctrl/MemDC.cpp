#include "kyui/gridctrl/MemDC.h"

namespace KyUI {

namespace {
// The last off-screen bitmap, kept for the next paint of the same size: a large bitmap made anew for every frame
// costs more than drawing the frame. Used by one CMemDC at a time (paints do not nest on the UI thread).
struct Spare {
    CBitmap bitmap;
    CSize size{0, 0};
    bool inUse = false;
};
Spare& TheSpare()
{
    static Spare* spare = new Spare;
    return *spare;
}
}  // namespace

CMemDC::CMemDC(CDC* pDC) : m_pDC(pDC), m_bMemDC(!pDC->IsPrinting())
{
    if (m_bMemDC) {
        pDC->GetClipBox(&m_rect);
        CreateCompatibleDC(pDC);
        const CSize size(std::max(1, m_rect.Width()), std::max(1, m_rect.Height()));
        Spare& spare = TheSpare();
        CBitmap* bitmap = &m_bitmap;
        if (!spare.inUse) {
            if (spare.size != size || !spare.bitmap.GetSafeHandle()) {
                spare.bitmap.DeleteObject();
                spare.bitmap.CreateCompatibleBitmap(pDC, size.cx, size.cy);
                spare.size = size;
            }
            spare.inUse = true;
            bitmap = &spare.bitmap;
        } else {
            m_bitmap.CreateCompatibleBitmap(pDC, size.cx, size.cy);
        }
        m_pOldBitmap = SelectObject(bitmap);
        SetWindowOrg(m_rect.left, m_rect.top);
        FillSolidRect(m_rect, pDC->GetBkColor());
    } else {
        m_bPrinting = pDC->IsPrinting();
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
}

CMemDC::~CMemDC()
{
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        CBitmap* used = SelectObject(m_pOldBitmap);
        if (used == &TheSpare().bitmap || (used && used->GetSafeHandle() == TheSpare().bitmap.GetSafeHandle()))
            TheSpare().inUse = false;
    } else {
        // The printing DC's handles are borrowed.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}

}  // namespace KyUI

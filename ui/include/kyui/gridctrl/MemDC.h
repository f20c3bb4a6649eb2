#pragma once
// Paints into an off-screen bitmap of the target's clip box, cleared to the target's background colour, and copies
// it to the target when it goes; a printing DC is drawn on directly.
#include <afxwin.h>

namespace KyUI {

class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* pDC);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;
    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC;
};

}  // namespace KyUI

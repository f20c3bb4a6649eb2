#pragma once
// Ky::KyvLockImageFBO: a view rendered once into an off-screen frame buffer, shown while the view is locked.
#include <afxwin.h>

#include <array>
#include <memory>

#include "kyfoundation/Vector.h"
#include "kyrender/KyvRenderingContext.h"

namespace ATL {
class CImage;
}

namespace Ky {

class KyvView;

// A frame buffer of the smallest powers of two not below the size in the view's context; released in that context
// with the last holder. Works inside and outside a frame.
std::shared_ptr<KyvRenderingContext::FBO> CreateAutoReleaseFBO(KyvView* view, char sampleCode, bool texture,
                                                               const CSize& size);

class KyvLockImageFBO {
public:
    KyvLockImageFBO(KyvView* view, char sampleCode, const CSize& size, const std::array<vector4, 4>& bg, bool drawHUD);
    virtual ~KyvLockImageFBO();
    KyvLockImageFBO(const KyvLockImageFBO&) = delete;
    KyvLockImageFBO& operator=(const KyvLockImageFBO&) = delete;

    // Stretched over the view's client area, then swapped.
    void Draw();
    // Upright 32-bit copy; empty when no frame could be opened.
    std::shared_ptr<ATL::CImage> CreateImage();

private:
    KyvView* m_pView;
    CSize m_size;
    std::shared_ptr<KyvRenderingContext::FBO> m_pFBO;
};

}  // namespace Ky

// Picking through the view: the model and the symbol model drawn once more through one of the view's four
// cached pick operations, the pass ended on every way out.
#include "kyrender/KyvView.h"

#include <stdexcept>

#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvPickOperation.h"
#include "kyrender/KyvSelectionInfo.h"

namespace Ky {

namespace {

// Ends a pass that a drawing hook left by an exception, so that the view can draw and pick again.
class PassGuard {
public:
    explicit PassGuard(KyvPickOperation& operation) : m_operation(operation) {}
    ~PassGuard()
    {
        if (!m_open || !m_operation.IsPicking()) return;
        try {
            m_operation.EndPick();
        } catch (...) {
            // The drawing hook's exception is the one that leaves.
        }
    }
    bool End()
    {
        m_open = false;
        return m_operation.EndPick();
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    KyvPickOperation& m_operation;
    bool m_open = true;
};

std::size_t Slot(bool onlyFront, bool glSelect)
{
    return static_cast<std::size_t>(onlyFront) + 2 * static_cast<std::size_t>(glSelect);
}

}  // namespace

std::shared_ptr<KyvPickOperation> KyvView::GetPickOperation(bool onlyFront, bool glSelect) const
{
    return m_pGLResourceOwner->m_pickOperations[Slot(onlyFront, glSelect)];
}

bool KyvView::PickElements(const CRect& rect, KycPickFilter* filter, std::vector<KyvSelectionInfo>& out, bool onlyFront,
                           bool glSelect)
{
    static const KycPickFilter defaults;
    const KycPickFilter& f = filter ? *filter : defaults;
    if (f.m_bBody && (f.m_bMeshFace || f.m_bMeshEdge || f.m_bMeshVertex || f.m_bPointSetPoint || f.m_bLineSetSegment ||
                      f.m_bVolumeSlice || f.m_bVolumeSlicePart))
        throw std::runtime_error("invalid pick filter");
    std::shared_ptr<KyvPickOperation>& slot = m_pGLResourceOwner->m_pickOperations[Slot(onlyFront, glSelect)];
    if (!slot) slot = KyvPickOperation::Create(this, onlyFront, glSelect);
    const std::shared_ptr<KyvPickOperation> operation = slot;
    out.clear();
    KyvRenderingContext* rc = m_pRenderingContext.get();
    for (;;) {
        if (!operation->BeginPick(this, rect, &f)) return true;
        PassGuard pass(*operation);
        if (f.m_bModel) {
            OnPreDrawModel(rc, operation.get());
            OnDrawModel(rc, operation.get());
            OnPostDrawModel(rc, operation.get());
        }
        if (f.m_bSymbolModel) {
            OnPreDrawSymbolModel(rc, operation.get());
            OnDrawSymbolModel(rc, operation.get());
            OnPostDrawSymbolModel(rc, operation.get());
        }
        if (pass.End()) break;
    }
    operation->Retrieve(out);
    return true;
}

}  // namespace Ky

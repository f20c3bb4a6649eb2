#pragma once
// Ky::KyvWidgetViewOperation: an icon button that runs a view operation and shows its state by its tint.
#include <memory>

#include "kyinteraction/KyvTextureWidget.h"

namespace Ky {

class KyvViewOperation;

class KyvWidgetViewOperation : public KyvResourceTextureWidget {
public:
    KyvWidgetViewOperation(const CRect& rect, HINSTANCE module, UINT resourceId,
                           std::shared_ptr<KyvViewOperation> operation);

    bool OnLButtonUp(UINT flags, CPoint point) override;
    void OnSelectColor(ON_Color& tint, ON_Color& outline) override;

private:
    std::shared_ptr<KyvViewOperation> m_operation;
};

}  // namespace Ky

#pragma once
// Ky::KycSetFocusCommand: toggles a view's focus point; without one the user picks an element and the centre of
// its bounding box becomes the focus point. Its menu item is ticked while a focus point is set.
#include <opennurbs.h>

#include <memory>

#include "kyinteraction/KycCommand.h"

namespace Ky {

class KyvView;
class KycPickTool;

class KycSetFocusCommand : public KycUninterruptCommand {
public:
    explicit KycSetFocusCommand(KyvView* view);

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;

    virtual std::shared_ptr<KycPickTool> OnCreatePickTool() const;
    virtual bool OnGetPickedFocusPoint(std::shared_ptr<const KycPickTool> tool, ON_3dPoint& point) const;
    virtual bool OnSelectFocusPoint(ON_3dPoint& point) const;

    KyvView* m_pView;
};

}  // namespace Ky

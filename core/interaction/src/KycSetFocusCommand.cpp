/*
 * Toggles the view's focus point: one that is set is cleared, otherwise the user picks an element
 * and the centre of its bounding box becomes the point. The pick tool is current only during the
 * modal pick, and its selection is read before the previous tool returns.
 */
#include "kyinteraction/KycSetFocusCommand.h"

#include <afxwin.h>

#include "InteractionStrings.h"
#include "kyfoundation/Strings.h"
#include "kyinteraction/KycPickTool.h"
#include "kymodel/KymBody.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvView.h"

namespace Ky {

KycSetFocusCommand::KycSetFocusCommand(KyvView* view) : m_pView(view) {}

void KycSetFocusCommand::OnCommand()
{
    if (!m_pView) return;
    if (m_pView->IsSetFocusPoint(nullptr)) {
        m_pView->ClearFocusPoint();
    } else {
        ON_3dPoint point;
        if (OnSelectFocusPoint(point)) m_pView->SetFocusPoint(point);
    }
    m_pView->Invalidate(TRUE);
}

void KycSetFocusCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    // Asks the same question as OnCommand, so a check mark means that the next run clears the
    // point.
    pCmdUI->SetCheck(m_pView && m_pView->IsSetFocusPoint(nullptr) ? 1 : 0);
}

std::shared_ptr<KycPickTool> KycSetFocusCommand::OnCreatePickTool() const
{
    auto tool = std::make_shared<KycPickTool>();
    tool->SetGuideMessage(LoadResourceString(IDS_KYC_PICK_FOCUS_POINT));
    return tool;
}

// The point is written only when the result is true.
bool KycSetFocusCommand::OnSelectFocusPoint(ON_3dPoint& point) const
{
    const std::shared_ptr<KycPickTool> tool = OnCreatePickTool();
    if (!tool || !m_pView) return false;
    struct Restore {
        KyvView* view;
        std::shared_ptr<KycTool> tool;
        // Also runs when the pick is cancelled or throws.
        ~Restore() { view->SetCurrentTool(tool); }
    } restore{m_pView, m_pView->GetCurrentTool()};
    m_pView->SetCurrentTool(tool);
    if (!tool->DoModalPick()) return false;
    return OnGetPickedFocusPoint(tool, point);
}

bool KycSetFocusCommand::OnGetPickedFocusPoint(std::shared_ptr<const KycPickTool> tool, ON_3dPoint& point) const
{
    const auto& selected = tool->GetSelectedElements();
    // Only the first selected element counts.
    if (selected.empty() || !selected.front().GetElement()) return false;
    const boost::intrusive_ptr<KymShape> element = selected.front().GetElement();
    ON_BoundingBox box;
    // With a body filter the box covers the element's whole body, and an element without a body
    // fails.
    if (tool->GetPickFilter()->m_bBody) {
        const KymBody* body = element->GetBodyBelongTo();
        if (!body) return false;
        box = body->GetBoundingBox(true, true);
    } else if (!element->CalcBoundingBox(box)) {
        return false;
    }
    // A box from (0, 0, 0) to (10, 4, 2) gives (5, 2, 1).
    point = box.Center();
    return true;
}

}  // namespace Ky

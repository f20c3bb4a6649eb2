// The grid's drop target.
#include "kyui/gridctrl/GridDropTarget.h"

#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

// Links the platform's drag and drop to one grid. Register must succeed first, since it stores the
// grid that the drag methods forward to; each of them checks that the window under the drag is
// that grid and otherwise answers with no effect.
CGridDropTarget::CGridDropTarget() = default;

CGridDropTarget::~CGridDropTarget() = default;

// Fails if the target is already registered, if a registration is in progress, or if the pointer
// is not a grid. The static flag is shared by all targets and has to be cleared on each way out
// after it is set.
BOOL CGridDropTarget::Register(CGridCtrl* pGridCtrl)
{
    if (m_bRegistered) return FALSE;
    static BOOL bInProcedure = FALSE;
    if (bInProcedure) return FALSE;
    bInProcedure = TRUE;
    if (!pGridCtrl || !pGridCtrl->IsKindOf(RUNTIME_CLASS(CGridCtrl))) {
        bInProcedure = FALSE;
        return FALSE;
    }
    m_pGridCtrl = pGridCtrl;
    m_bRegistered = COleDropTarget::Register(pGridCtrl);
    bInProcedure = FALSE;
    return m_bRegistered;
}

void CGridDropTarget::Revoke()
{
    // Clearing the flag lets Register be called again later.
    m_bRegistered = FALSE;
    COleDropTarget::Revoke();
}

DROPEFFECT CGridDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint)
{
    // Scrolls nothing itself; it reports copy with Ctrl held and move without it.
    if (pWnd->GetSafeHwnd() == m_pGridCtrl->GetSafeHwnd())
        return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return DROPEFFECT_NONE;
}

DROPEFFECT CGridDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (pWnd->GetSafeHwnd() == m_pGridCtrl->GetSafeHwnd())
        return m_pGridCtrl->OnDragEnter(pDataObject, dwKeyState, point);
    return DROPEFFECT_NONE;
}

DROPEFFECT CGridDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (pWnd->GetSafeHwnd() == m_pGridCtrl->GetSafeHwnd())
        return m_pGridCtrl->OnDragOver(pDataObject, dwKeyState, point);
    return DROPEFFECT_NONE;
}

BOOL CGridDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    if (pWnd->GetSafeHwnd() == m_pGridCtrl->GetSafeHwnd()) return m_pGridCtrl->OnDrop(pDataObject, dropEffect, point);
    return FALSE;
}

void CGridDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (pWnd->GetSafeHwnd() == m_pGridCtrl->GetSafeHwnd()) m_pGridCtrl->OnDragLeave();
}

}  // namespace KyUI

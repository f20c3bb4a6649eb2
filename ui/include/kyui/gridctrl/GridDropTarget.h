#pragma once
// Routes the drags over one grid's window to the grid.
#include <afxwin.h>

namespace KyUI {

class CGridCtrl;

class CGridDropTarget : public COleDropTarget {
public:
    CGridDropTarget();
    ~CGridDropTarget() override;
    BOOL Register(CGridCtrl* pGridCtrl);
    void Revoke() override;
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;

    CGridCtrl* m_pGridCtrl = nullptr;
    BOOL m_bRegistered = FALSE;
};

}  // namespace KyUI

#pragma once
// Ky::KywMDIChildWnd: the base of the document child frames; closing can be forbidden, and is refused while a
// command runs.
#include <afxwin.h>

namespace Ky {

class KywMDIChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(KywMDIChildWnd)
public:
    KywMDIChildWnd() = default;

    void EnableCloseButton(bool enable) { m_bEnableClose = enable; }
    BOOL DestroyWindow() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    bool m_bEnableClose = false;
};

}  // namespace Ky

#pragma once
// Ky::KywMDIFrameWnd: the base of the main frame; counts running commands and updates in progress and holds
// back a close while a modal loop runs.
#include <afxwin.h>

namespace Ky {

class KywMDIFrameWnd : public CMDIFrameWnd {
    DECLARE_DYNCREATE(KywMDIFrameWnd)
public:
    KywMDIFrameWnd() = default;

    void IgnoreWM_CLOSE(bool ignore);
    void SetCommandIsRunning(bool running);
    void SetCommandIsUpdating(bool updating);
    bool IsCommandRunning() const { return m_nCommandRunningCount != 0; }
    bool IsCommandUpdating() const { return m_nCommandUpdatingCount != 0; }
    // The frame's own table with true, none with false.
    void EnableAccelerators(bool enable);

    // The calling thread's main window when it is one of these frames, else null.
    static KywMDIFrameWnd* GetMainFrame();

protected:
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

    int m_nIgnoreCloseCount = 0;
    int m_nCommandRunningCount = 0;
    int m_nCommandUpdatingCount = 0;
    HACCEL m_hSavedAccelTable = nullptr;
};

}  // namespace Ky

#pragma once
// CMainFrame: the program's MDI main window with the menu and status bars and the two palettes (camera list and
// assembly tree) tabbed at the left. Other programs find it by its window class "Tarvik".
#include <afxwin.h>
#include <afxwin/ProfUIS.h>

#include <memory>

#include <kyinteraction/KywMDIChildWnd.h>
#include <kyinteraction/KywMDIFrameWnd.h>

namespace KyUI {
class AssemblyDialog;
class CameraDialog;
}  // namespace KyUI

class CMainFrame : public CExtNCW<Ky::KywMDIFrameWnd> {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Saves the bar layout, the command state and the product version, then goes.
    BOOL DestroyWindow() override;

    CExtMenuControlBar& GetMenuBar() { return m_wndMenuBar; }
    CExtStatusControlBar& GetStatusBar() { return m_wndStatusBar; }
    CExtControlBar& GetCameraBar() { return m_wndCameraBar; }
    CExtControlBar& GetAssemblyBar() { return m_wndAssemblyBar; }
    KyUI::CameraDialog* GetCameraDialog() const { return m_pCameraDialog.get(); }
    // The assembly tree's palette; the view's tree-menu commands and the tools reach the tree through it.
    KyUI::AssemblyDialog* GetAssemblyDialog() const { return m_pAssemblyDialog.get(); }

    // The "ProductVersion" of the program's Japanese version block; std::runtime_error "cannot get version info"
    // when the program's path cannot be had.
    static CString GetProductVersion();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnBarCheck(UINT nID);
    afx_msg void OnUpdateBarCheck(CCmdUI* pCmdUI);
    // Requests of other programs (codes 12345-12352).
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg void OnFileSaveObj();
    afx_msg void OnUpdateFileSaveObj(CCmdUI* pCmdUI);
    afx_msg void OnImport3DM();
    afx_msg void OnUpdateImport3DM(CCmdUI* pCmdUI);
    afx_msg void OnOpenPartsData();
    afx_msg void OnUpdateOpenPartsData(CCmdUI* pCmdUI);
    afx_msg void OnExportSvg();
    afx_msg void OnUpdateExportSvg(CCmdUI* pCmdUI);
    // 32778, carried by no menu item: the pair of the developer's data folder two levels above the program.
    afx_msg void OnDeveloperData();
    DECLARE_MESSAGE_MAP()

private:
    bool CreateStatusBar();
    // Each palette is built in one place: its bar, its dialog and its docking at the left.
    bool CreateCameraPalette();
    bool CreateAssemblyPalette();
    static bool CreatePaletteBar(CExtControlBar& bar, CFrameWnd* frame, LPCTSTR title, UINT id);

    CExtMenuControlBar m_wndMenuBar;
    CExtStatusControlBar m_wndStatusBar;
    CExtControlBar m_wndCameraBar;
    CExtControlBar m_wndAssemblyBar;
    // The palettes' dialogs live as long as the frame.
    std::shared_ptr<KyUI::CameraDialog> m_pCameraDialog;
    std::shared_ptr<KyUI::AssemblyDialog> m_pAssemblyDialog;
    WINDOWPLACEMENT m_dataFrameWP{};
};

// The document's child frame: no system menu of its own; closing it is allowed.
class CChildFrame : public Ky::KywMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)

public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

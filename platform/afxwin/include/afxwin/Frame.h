#pragma once
// Frames: CFrameWnd on QMainWindow, the MDI frame on a QMdiArea and its child frames on QMdiSubWindow,
// with accelerators, command routing, idle update of menu items and control bars.
#include <memory>
#include <vector>

#include "afxwin/Menu.h"
#include "afxwin/View.h"

class QMainWindow;
class QMdiArea;
class CControlBar;
class CMDIChildWnd;
class CDocTemplate;
class KyCopyDataGate;

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
#define CreateAcceleratorTable CreateAcceleratorTableW
#define LoadAccelerators LoadAcceleratorsW
#define TranslateAccelerator TranslateAcceleratorW
// Registers accelerator resource nID of a module (NULL: the program).
void KyRegisterAcceleratorResource(HINSTANCE hInstance, UINT nID, std::vector<ACCEL> entries);

#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_FLOATING 0x0001L
#define CBRS_TOP (CBRS_ALIGN_TOP | 0x0400L)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | 0x0400L)
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDHelp = 0;
    CString m_strTitle;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Frames are made with new and go with their window, as in MFC.
    void PostNcDestroy() override;

    virtual CView* GetActiveView() const;
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame();
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    virtual HACCEL GetDefaultAccelerator();
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    BOOL SetMenu(CMenu* pMenu) override;
    void DrawMenuBar();
    void SetMessageText(LPCTSTR lpszText);
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }

    // Control bars.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // Puts two docked bars into one tabbed group (Prof-UIS's tabbed container).
    void KyDockTabbed(CControlBar* pBar, CControlBar* pWith);
    CControlBar* GetControlBar(UINT nID);
    // Brings the Qt menu bar in line with the frame's menu now.
    void KySyncMenuBar();
    QMainWindow* KyMainWindow() const;
    QWidget* KyClientWidget() const override { return m_pClient; }

    // Idle-time and menu-opening update of the frame's menu items through command routing.
    void KyUpdateMenuItems(HMENU hMenu);

    // Other programs' messages wait while held (the program is still starting) and then run in arrival order.
    void KyHoldCopyData();
    void KyReleaseCopyData();
    // Whether this frame receives other programs' messages (another instance may own its window class).
    bool KyReceivesCopyData() const { return m_pCopyDataServer != nullptr; }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnAppExit();
    DECLARE_MESSAGE_MAP()

public:
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_listControlBars;
    HMENU m_hMenuShown = nullptr;

protected:
    QWidget* m_pClient = nullptr;
    unsigned m_nMenuGeneration = 0;
    // WM_COPYDATA from other programs, by the frame's window-class name (top-level frames only).
    std::unique_ptr<kywin32::CopyDataServer> m_pCopyDataServer;
    std::shared_ptr<KyCopyDataGate> m_pCopyDataGate;
    CMenu m_menuDefault;
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    HWND m_hWndMDIClient = nullptr;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CFrameWnd* GetActiveFrame() override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    CView* GetActiveView() const override;

    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    void MDINext();
    void MDIPrev();
    void MDICascade();
    void MDITile();
    QMdiArea* KyMdiArea() const;
    // The MDI client's children learn that one of them became active.
    void KyChildActivated(CMDIChildWnd* pChild);

protected:
    afx_msg void OnWindowCascade();
    afx_msg void OnWindowTile();
    afx_msg void OnNextPane();
    afx_msg void OnPrevPane();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pMDIClient = nullptr;
    HWND m_hActiveChild = nullptr;  // a handle, so a child that went is simply not found
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    HMENU m_hMenuShared = nullptr;

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadFrame(UINT nIDResource,
                   DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt);
    using CFrameWnd::OnUpdateFrameMenu;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    DECLARE_MESSAGE_MAP()
};

// A bar of the frame: the menu bar, the status bar or a docking palette hosting a child window.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // A docking palette with the given id (also its show/hide command); its child window fills it.
    virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTitle, DWORD dwStyle, UINT nID);
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
    BOOL IsFloating() const;
    BOOL IsVisible() const;
    // The palette's own window inside it (what the bar hosts), made a child of the bar.
    void KySetChild(CWnd* pChild);
    QWidget* KyClientWidget() const override { return m_pClient; }

    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    DWORD m_dwBarStyle = 0;
    QWidget* m_pClient = nullptr;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL Create(CWnd* pParentWnd, LPCTSTR, DWORD dwStyle, UINT nID) override
    {
        return Create(pParentWnd, dwStyle, nID);
    }
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    int KyPaneCount() const { return static_cast<int>(m_ids.size()); }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    std::vector<UINT> m_ids;
    std::vector<QWidget*> m_panes;
};

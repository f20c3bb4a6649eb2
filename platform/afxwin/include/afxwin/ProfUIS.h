#pragma once
// The Prof-UIS names the program uses, over the MFC classes here: the resizable dialog (anchors, size grip), the
// skinned controls, the frame's bars and the command and paint managers. Prof-UIS's skins are not drawn: the
// controls look like Qt's.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "afxwin/CommonDialogs.h"
#include "afxwin/Frame.h"
#include "afxwin/ListCtrl.h"
#include "kywin32/Registry.h"

class QSizeGrip;

// Anchors: percentages of the dialog's growth that a corner of the control follows.
#define __RDA_NONE CSize(-1, -1)
#define __RDA_LT CSize(0, 0)
#define __RDA_RT CSize(100, 0)
#define __RDA_LB CSize(0, 100)
#define __RDA_RB CSize(100, 100)

// Non-client painting of a frame or dialog (Qt draws the frames).
class CExtNcFrameImpl {
public:
    virtual ~CExtNcFrameImpl() = default;
};

template <class T>
class CExtNCW : public T, public CExtNcFrameImpl {
public:
    using T::T;
};
// Skinned scroll bars and print preview of a window class.
template <class T>
class CExtNSB : public T {
public:
    using T::T;
};
template <class T>
class CExtPPVW : public T {
public:
    using T::T;
};

// A set of cell ranges of a grid: rectangles whose left and right are the first and last column and whose top
// and bottom the first and last row, both ends included, in the order added.
class CExtGR2D {
public:
    int GetSize() const { return static_cast<int>(m_ranges.size()); }
    void SetSize(int nSize) { m_ranges.resize(static_cast<std::size_t>(std::max(nSize, 0))); }
    BOOL IsEmpty() const { return m_ranges.empty(); }
    const CRect& GetAt(int nIndex) const { return m_ranges[static_cast<std::size_t>(nIndex)]; }
    CRect& ElementAt(int nIndex) { return m_ranges[static_cast<std::size_t>(nIndex)]; }
    void SetAt(int nIndex, const RECT& rc) { m_ranges[static_cast<std::size_t>(nIndex)] = rc; }
    int Add(const RECT& rc)
    {
        m_ranges.push_back(rc);
        return GetSize() - 1;
    }
    void RemoveAll() { m_ranges.clear(); }

private:
    std::vector<CRect> m_ranges;
};

class CExtResizableDialog : public CDialog {
    DECLARE_DYNAMIC(CExtResizableDialog)
public:
    CExtResizableDialog() = default;
    explicit CExtResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CExtResizableDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr)
        : CDialog(lpszTemplateName, pParentWnd)
    {
    }
    ~CExtResizableDialog() override;

    // The control's corners follow the dialog's growth by the given percentages (x, y); without a bottom-right
    // anchor the control keeps its size and moves with its top-left corner. From the first anchor on, the
    // controls stay where the layout put them unless anchored.
    BOOL AddAnchor(UINT nDlgCtrlID, const CSize& AnchorTopLeft, const CSize& AnchorBottomRight = __RDA_NONE);
    BOOL AddAnchor(HWND hWnd, const CSize& AnchorTopLeft, const CSize& AnchorBottomRight = __RDA_NONE);
    BOOL RemoveAnchor(UINT nDlgCtrlID);
    void ArrangeLayout(int cx = -1, int cy = -1);
    void ShowSizeGrip(BOOL bShow = TRUE);
    BOOL IsSizeGripVisible() const;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
    void KyPlaceGrip();

    struct Anchor {
        HWND hWnd;
        RECT rcStart;  // in the client at the size of m_szStart
        CSize tl;
        CSize br;
    };
    std::vector<Anchor> m_anchors;
    CSize m_szStart{0, 0};
    bool m_bAnchored = false;
    bool m_bShowGrip = true;
    QSizeGrip* m_pGrip = nullptr;
};

class CExtButton : public CButton {
    DECLARE_DYNAMIC(CExtButton)
public:
    void SetTooltipText(LPCTSTR lpszText);
    CString m_strTooltip;
};
class CExtCheckBox : public CButton {
    DECLARE_DYNAMIC(CExtCheckBox)
};
class CExtRadioButton : public CButton {
    DECLARE_DYNAMIC(CExtRadioButton)
};
class CExtGroupBox : public CButton {
    DECLARE_DYNAMIC(CExtGroupBox)
};
class CExtLabel : public CStatic {
    DECLARE_DYNAMIC(CExtLabel)
};
class CExtEdit : public CEdit {
    DECLARE_DYNAMIC(CExtEdit)
};
class CExtComboBox : public CComboBox {
    DECLARE_DYNAMIC(CExtComboBox)
};
class CExtSliderWnd : public CSliderCtrl {
    DECLARE_DYNAMIC(CExtSliderWnd)
};
class CExtSpinWnd : public CSpinButtonCtrl {
    DECLARE_DYNAMIC(CExtSpinWnd)
};
class CExtListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CExtListCtrl)
};
class CMFCButton : public CButton {
    DECLARE_DYNAMIC(CMFCButton)
public:
    ~CMFCButton() override;
    // The picture the button shows (beside its text, when it has one); null removes it. With bAutoDestroy the
    // button owns the bitmap and deletes it when it is replaced or the button goes.
    void SetImage(HBITMAP hBitmap, BOOL bAutoDestroy = TRUE);
    HBITMAP KyImage() const { return m_hKyImage; }

protected:
    void KyAttachWidget(QWidget* widget) override;
    void KyShowImage();
    void KyReleaseImage();
    HBITMAP m_hKyImage = nullptr;
    bool m_bKyAutoDestroy = false;
};

// The colour menu's notifications (registered messages).
class CExtPopupColorMenuWnd {
public:
    static const UINT g_nMsgNotifyColorChanged;
    static const UINT g_nMsgNotifyColorChangedFinally;
    static const UINT g_nMsgNotifyCustColor;
};

// A button that shows a colour and lets the user pick another (the colour dialog); the parent gets
// CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally (wParam: the colour, lParam: the button's window).
class CExtColorButton : public CExtButton {
    DECLARE_DYNAMIC(CExtColorButton)
public:
    COLORREF m_clrDefault = 0;
    COLORREF m_clrSelected = 0;
    BOOL m_bEnableBtnColorDefault = TRUE;
    BOOL m_bEnableBtnColorCustomDlg = TRUE;
    void KyOnClicked() override;
    // Shows m_clrSelected on the button.
    void KyShowColor();

protected:
    void KyAttachWidget(QWidget* widget) override;
};

// Bars of the frame.
class CExtControlBar : public CControlBar {
    DECLARE_DYNAMIC(CExtControlBar)
public:
    virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    using CControlBar::Create;
    void SetInitDesiredSizeVertical(CSize size) { m_szVertical = size; }
    void SetInitDesiredSizeHorizontal(CSize size) { m_szHorizontal = size; }
    void SetInitDesiredSizeFloating(CSize size) { m_szFloating = size; }
    // Docks this bar into the tabbed group of pBar (nIndex -1: at the end).
    bool DockControlBarIntoTabbedContainer(CExtControlBar* pBar, int nIndex = -1, CFrameWnd* pDockSite = nullptr,
                                           bool bRecalcLayout = true);
    bool IsBarVisible() const { return IsVisible() != FALSE; }

    // Shows or hides the frame's bar nBarID; false when there is none.
    static bool DoFrameBarCheckCmd(CFrameWnd* pFrame, UINT nBarID, bool bResizableCheckmarks = false);
    // Ticks the command of a bar when the bar is visible.
    static void DoFrameBarCheckUpdate(CFrameWnd* pFrame, CCmdUI* pCmdUI, bool bResizableCheckmarks = false);
    static bool FrameEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle = CBRS_ALIGN_ANY,
                                   bool bReplaceFloatingWnd = true);
    static bool FrameInjectAutoHideAreas(CFrameWnd* pFrame, bool bAutoOffsetSliderDockers = true,
                                         bool bShowContentWhenDragging = true);
    // The bars' visibility and the frame placement under HKEY_CURRENT_USER\Software\<app>\<profile>.
    static bool ProfileBarStateSave(CFrameWnd* pFrame, LPCTSTR lpszProfileName, LPCTSTR lpszSectionName,
                                    LPWINDOWPLACEMENT pFrameWp = nullptr);
    static bool ProfileBarStateLoad(CFrameWnd* pFrame, LPCTSTR lpszProfileName, LPCTSTR lpszSectionName,
                                    LPWINDOWPLACEMENT pFrameWp = nullptr);

    CSize m_szVertical{200, 400};
    CSize m_szHorizontal{400, 200};
    CSize m_szFloating{200, 200};
};

// The frame's menu bar (the frame's own menu shown in Qt's menu bar).
class CExtMenuControlBar : public CExtControlBar {
    DECLARE_DYNAMIC(CExtMenuControlBar)
public:
    BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP) override;
    BOOL DestroyWindow() override;
    CMenu* GetMenu() const;
    void UpdateMenuBar(BOOL bDoRecalcLayout = TRUE);
    void SetMdiWindowPopupName(LPCTSTR lpszName) { m_strMdiWindowPopupName = lpszName ? lpszName : L""; }
    CString m_strMdiWindowPopupName;

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
};

// A tool bar of command buttons; a click sends the command to the frame.
class CExtToolControlBar : public CExtControlBar {
    DECLARE_DYNAMIC(CExtToolControlBar)
public:
    BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP) override;
    // Command ids, ID_SEPARATOR for a gap; the texts are the commands' string resources.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int GetButtonsCount() const { return static_cast<int>(m_ids.size()); }
    UINT GetButtonID(int nIndex) const;
    // The button's click (tests).
    void KyClick(int nIndex);

protected:
    std::vector<UINT> m_ids;
};

class CExtStatusControlBar : public CStatusBar {
    DECLARE_DYNAMIC(CExtStatusControlBar)
};

// Command profiles: which windows share them and which commands are basic (shown in short menus).
class CExtCmdManager {
public:
    bool ProfileSetup(LPCTSTR lpszProfileName, HWND hProfileWnd = nullptr, void* pNewProfileInstance = nullptr);
    bool ProfileWndAdd(LPCTSTR lpszProfileName, HWND hProfileWnd);
    bool ProfileWndRemove(HWND hProfileWnd, bool bRemoveProfileIfLastHWND = false);
    bool UpdateFromMenu(LPCTSTR lpszProfileName, UINT nResourceID, bool bReplaceOld = false, bool bRecursive = true);
    // pCommands ends with 0.
    bool SetBasicCommands(LPCTSTR lpszProfileName, const UINT* pCommands, bool bOn = true);
    bool IsBasicCommand(LPCTSTR lpszProfileName, UINT nCmdID) const;
    bool SerializeState(LPCTSTR lpszProfileName, LPCTSTR lpszSectionNameCompany, LPCTSTR lpszSectionNameProduct,
                        bool bSave, HKEY hKeyRoot = nullptr);
    CString ProfileNameFromWnd(HWND hWnd) const;

    CExtCmdManager* operator->() { return this; }

private:
    struct Profile {
        std::set<HWND> windows;
        std::set<UINT> commands;
        std::set<UINT> basic;
    };
    std::map<CString, Profile> m_profiles;
};
extern CExtCmdManager g_CmdManager;

class CExtPaintManager : public CObject {
    DECLARE_DYNCREATE(CExtPaintManager)
public:
    class CExtPaintManagerAutoPtr {
    public:
        bool InstallPaintManager(CRuntimeClass* pRtcPaintManager);
        bool InstallPaintManager(CExtPaintManager* pPaintManager);
        CExtPaintManager* operator->() { return m_pManager.get(); }
        CExtPaintManager* Get() const { return m_pManager.get(); }

    private:
        std::unique_ptr<CExtPaintManager> m_pManager;
    };
};
class CExtPaintManagerOffice2010_R2_Silver : public CExtPaintManager {
    DECLARE_DYNCREATE(CExtPaintManagerOffice2010_R2_Silver)
};
extern CExtPaintManager::CExtPaintManagerAutoPtr g_PaintManager;

class CExtPopupBaseWnd {
public:
    enum e_animation_type_t { __AT_NONE = 0, __AT_RANDOM = 1, __AT_ROLL = 2, __AT_SLIDE = 3, __AT_FADE = 4 };
    static bool g_bUseDesktopWorkArea;
    static int g_DefAnimationType;
};
class CExtPopupMenuWnd : public CExtPopupBaseWnd {
public:
    static bool g_bMenuWithShadows;
    static bool g_bMenuShowCoolTips;
    static bool g_bMenuExpanding;
    static bool g_bMenuHighlightRarely;
    static bool g_bMenuExpandAnimation;
};

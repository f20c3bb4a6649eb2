#include "merovant/CMainFrame.h"

#include <kyfoundation/Path.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyfoundation/Strings.h>
#include <kyfoundation/VersionInfo.h>
#include <kyrender/KyvView.h>
#include <kyui/AssemblyDialog.h>
#include <kyui/CameraDialog.h>

#include <iterator>
#include <stdexcept>

#include "merovant/BOMInstanceTree.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikView.h"
#include "merovant/CalcSilhouetteCommand.h"
#include "merovant/ExportObjCommand.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/Resource.h"

namespace {

constexpr DWORD kBarStyle = 0x5040283C;
constexpr DWORD kStatusBarStyle = 0x50008200;
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
// The commands of the short menus.
constexpr UINT kBasicCommands[] = {
    ID_FILE_IMPORT_3DM,    ID_FILE_OPEN_PARTS,   ID_FILE_SAVE_PARTS, ID_FILE_SAVE_PARTS_AS, ID_FILE_PRINT_DATA,
    ID_APP_SETTING,        ID_SVG_SETTING,       ID_APP_EXIT,        ID_EDIT_UNDO_MOVE,     ID_EDIT_REDO_MOVE,
    ID_EDIT_RESET_BALLOON, ID_EDIT_NUMERIC_MOVE, ID_TOOL_VIEW,       ID_TOOL_MOVE,          ID_TOOL_MOVE_LOCUS,
    ID_TOOL_BALLOON,       ID_VIEW_FIT,          ID_VIEW_MENUBAR,    AFX_IDW_STATUS_BAR,    ID_VIEW_CAMERA_BAR,
    ID_VIEW_ASSEMBLY_BAR,  ID_APP_ABOUT,         ID_FILE_SAVE_OBJ,   ID_FILE_EXPORT_SVG,    0};
// The bars in the order viewer mode hides them.
constexpr UINT kBars[] = {ID_VIEW_MENUBAR, AFX_IDW_STATUS_BAR, ID_VIEW_CAMERA_BAR, ID_VIEW_ASSEMBLY_BAR};

const CSize kPaletteVertical(200, 400);
const CSize kPaletteHorizontal(400, 200);

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, Ky::KywMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, Ky::KywMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND_RANGE(ID_VIEW_MENUBAR, ID_VIEW_MENUBAR, &CMainFrame::OnBarCheck)
ON_COMMAND_RANGE(AFX_IDW_STATUS_BAR, AFX_IDW_STATUS_BAR, &CMainFrame::OnBarCheck)
ON_COMMAND_RANGE(ID_VIEW_CAMERA_BAR, ID_VIEW_ASSEMBLY_BAR, &CMainFrame::OnBarCheck)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_MENUBAR, ID_VIEW_MENUBAR, &CMainFrame::OnUpdateBarCheck)
ON_UPDATE_COMMAND_UI_RANGE(AFX_IDW_STATUS_BAR, AFX_IDW_STATUS_BAR, &CMainFrame::OnUpdateBarCheck)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_CAMERA_BAR, ID_VIEW_ASSEMBLY_BAR, &CMainFrame::OnUpdateBarCheck)
ON_WM_COPYDATA()
ON_COMMAND(ID_FILE_SAVE_OBJ, &CMainFrame::OnFileSaveObj)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_OBJ, &CMainFrame::OnUpdateFileSaveObj)
ON_COMMAND(ID_FILE_IMPORT_3DM, &CMainFrame::OnImport3DM)
ON_UPDATE_COMMAND_UI(ID_FILE_IMPORT_3DM, &CMainFrame::OnUpdateImport3DM)
ON_COMMAND(ID_FILE_OPEN_PARTS, &CMainFrame::OnOpenPartsData)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN_PARTS, &CMainFrame::OnUpdateOpenPartsData)
ON_COMMAND(ID_FILE_EXPORT_SVG, &CMainFrame::OnExportSvg)
ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_SVG, &CMainFrame::OnUpdateExportSvg)
ON_COMMAND(ID_DEVELOPER_DATA, &CMainFrame::OnDeveloperData)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    if (cs.lpszName) {
        // Peers find the window by this class name, whatever class MFC proposed.
        WNDCLASS wc{};
        if (!GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) wc = WNDCLASS{};
        wc.lpszClassName = kTarvikWindowClass;
        if (!AfxRegisterClass(&wc)) return FALSE;
        cs.lpszClass = kTarvikWindowClass;
    }
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (Ky::KywMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    g_CmdManager->ProfileWndAdd(kCommandProfile, m_hWnd);
    g_CmdManager->UpdateFromMenu(kCommandProfile, IDR_MAINFRAME);

    m_wndMenuBar.SetMdiWindowPopupName(L"Window");
    if (!m_wndMenuBar.Create(nullptr, this, ID_VIEW_MENUBAR, kBarStyle)) return -1;
    if (!CreateStatusBar()) return -1;
    if (!CreateCameraPalette() || !CreateAssemblyPalette()) return -1;
    // The two palettes share one tabbed group at the left.
    m_wndCameraBar.DockControlBarIntoTabbedContainer(&m_wndAssemblyBar, -1, this, false);
    m_wndAssemblyBar.DockControlBarIntoTabbedContainer(&m_wndCameraBar, -1, this, false);

    m_wndMenuBar.EnableDocking(CBRS_ALIGN_ANY);
    if (!CExtControlBar::FrameEnableDocking(this)) return -1;
    if (!CExtControlBar::FrameInjectAutoHideAreas(this)) return -1;
    DockControlBar(&m_wndMenuBar);
    g_CmdManager->SetBasicCommands(kCommandProfile, kBasicCommands);

    if (TheTarvikApp().IsViewerMode())
        for (UINT id : kBars) SendMessage(WM_COMMAND, id, 0);
    // A layout saved by an earlier run is not applied: the bars always start as built here.
    RecalcLayout(TRUE);
    return 0;
}

bool CMainFrame::CreateStatusBar()
{
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR)) return false;
    return m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))) != FALSE;
}

bool CMainFrame::CreatePaletteBar(CExtControlBar& bar, CFrameWnd* frame, LPCTSTR title, UINT id)
{
    bar.SetInitDesiredSizeVertical(kPaletteVertical);
    bar.SetInitDesiredSizeHorizontal(kPaletteHorizontal);
    return bar.Create(title, frame, id, kBarStyle) != FALSE;
}

// The camera list of "CameraPreset.xml" in the settings folder, with the eight standard directions.
bool CMainFrame::CreateCameraPalette()
{
    if (!CreatePaletteBar(m_wndCameraBar, this, L"カメラ", ID_VIEW_CAMERA_BAR)) return false;
    m_pCameraDialog = std::make_shared<KyUI::CameraDialog>(GetSettingsFolder() + L"CameraPreset.xml", true, nullptr);
    if (!m_pCameraDialog->Create(KyUI::CameraDialog::IDD, &m_wndCameraBar)) return false;
    m_wndCameraBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndCameraBar, AFX_IDW_DOCKBAR_LEFT);
    return true;
}

// The assembly tree: the program's own, which mirrors the view's selection.
bool CMainFrame::CreateAssemblyPalette()
{
    if (!CreatePaletteBar(m_wndAssemblyBar, this, L"アセンブリ", ID_VIEW_ASSEMBLY_BAR)) return false;
    m_pAssemblyDialog = std::make_shared<KyUI::AssemblyDialog>(&CreateBOMInstanceTree, nullptr);
    if (!m_pAssemblyDialog->Create(KyUI::AssemblyDialog::IDD, &m_wndAssemblyBar)) return false;
    m_wndAssemblyBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndAssemblyBar, AFX_IDW_DOCKBAR_LEFT);
    return true;
}

void CMainFrame::OnBarCheck(UINT nID)
{
    CExtControlBar::DoFrameBarCheckCmd(this, nID, true);
}

void CMainFrame::OnUpdateBarCheck(CCmdUI* pCmdUI)
{
    CExtControlBar::DoFrameBarCheckUpdate(this, pCmdUI, true);
}

void CMainFrame::OnFileSaveObj()
{
    ExportObjCommand command;
    command.DoCommand();
}

void CMainFrame::OnUpdateFileSaveObj(CCmdUI* pCmdUI)
{
    ExportObjCommand command;
    command.DoUpdateCommand(pCmdUI);
}

// Both commands ask for their files.
void CMainFrame::OnImport3DM()
{
    Import3DMCommand().DoCommand();
}

void CMainFrame::OnUpdateImport3DM(CCmdUI* pCmdUI)
{
    Import3DMCommand().DoUpdateCommand(pCmdUI);
}

void CMainFrame::OnOpenPartsData()
{
    LoadSavePartsListCommand(true, L"", L"").DoCommand();
}

void CMainFrame::OnUpdateOpenPartsData(CCmdUI* pCmdUI)
{
    LoadSavePartsListCommand(true, L"", L"").DoUpdateCommand(pCmdUI);
}

void CMainFrame::OnClose()
{
    // The program's own question; the framework frame's close handling is passed over.
    if (Ky::KyvView* view = GetActiveKyvView()) {
        CDocument* doc = view->GetDocument();
        if (doc && doc->IsModified()) {
            const std::wstring text = Ky::LoadResourceString(IDS_NOT_SAVED_EXIT);
            if (AfxMessageBox(text.c_str(), MB_OKCANCEL) != IDOK) return;
            // The user chose to drop the changes: MFC's own save question would ask a second time.
            doc->SetModifiedFlag(FALSE);
        }
    }
    CFrameWnd::OnClose();
}

BOOL CMainFrame::DestroyWindow()
{
    CWinApp* app = AfxGetApp();
    const LPCTSTR profile = app && app->m_pszProfileName ? app->m_pszProfileName : L"Merovant";
    const LPCTSTR company = app && app->m_pszRegistryKey ? app->m_pszRegistryKey : L"Orvane";
    m_dataFrameWP.length = sizeof(m_dataFrameWP);
    GetWindowPlacement(&m_dataFrameWP);
    CExtControlBar::ProfileBarStateSave(this, company, profile, &m_dataFrameWP);
    g_CmdManager->SerializeState(kCommandProfile, company, profile, true, HKEY_CURRENT_USER);
    g_CmdManager->ProfileWndRemove(m_hWnd);
    try {
        Ky::RegistryUtil::Save(L"ProfUIS300", L"Version", GetProductVersion());
    } catch (const std::exception&) {
        // Without the program's path there is no version to keep; the layout is saved already.
    }
    return CWnd::DestroyWindow();
}

CString CMainFrame::GetProductVersion()
{
    std::wstring folder, name;
    if (!Ky::GetModulePath(folder, name)) throw std::runtime_error("cannot get version info");
    LANGANDCODEPAGE lang;
    lang.wLanguage = 0x0411;
    lang.wCodePage = 0xFFFF;
    return Ky::GetVersionInfo(Ky::GetVersionInfoData(folder + name), L"ProductVersion", lang);
}

IMPLEMENT_DYNCREATE(CChildFrame, Ky::KywMDIChildWnd)

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    EnableCloseButton(true);
    cs.style &= ~WS_SYSMENU;
    // The viewer shows the view alone, as it hides the frame's bars: no caption of the child's own either.
    if (TheTarvikApp().IsViewerMode()) cs.style &= ~WS_CAPTION;
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CMainFrame::OnExportSvg()
{
    CalcSilhouetteCommand command{std::wstring(), std::wstring()};
    command.DoCommand();
}

void CMainFrame::OnUpdateExportSvg(CCmdUI* pCmdUI)
{
    CalcSilhouetteCommand command{std::wstring(), std::wstring()};
    command.DoUpdateCommand(pCmdUI);
}

void CMainFrame::OnDeveloperData()
{
    std::wstring folder, name;
    if (!Ky::GetModulePath(folder, name)) {
        AfxMessageBox(Ky::LoadResourceString(IDS_NO_CURRENT_FOLDER).c_str());
        return;
    }
    // Joined as they stand: the ".." parts stay in the names.
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    LoadSavePartsListCommand(true, folder + L"../../data/default/PartsList.csv",
                             folder + L"../../data/default/PartsList_PlaceInfo.csv")
        .DoCommand();
}

#include "merovant/CTarvikApp.h"

#include <kyfoundation/CrushDumper.h>

#include <kyui/AboutDlg.h>
#include <opennurbs.h>

#include <clocale>
#include <cstdio>
#include <stdexcept>

#include "SignalCloser.h"
#include "merovant/AppSettingDialog.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/Resource.h"
#include "merovant/Resources.h"
#include "merovant/RunLanguage.h"
#include "merovant/SvgSettingCommand.h"

namespace {

// Notes whether an argument is the viewer switch (a flag V or v, that is /V, /v, -V or -v as a whole argument).
class ViewerSwitchInfo : public CCommandLineInfo {
public:
    bool found = false;
    void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL) override
    {
        if (bFlag && (CString(pszParam) == L"V" || CString(pszParam) == L"v")) found = true;
    }
};

}  // namespace

// The settings dialogs: the program's (32820) and the SVG drawing's (32829).
BEGIN_MESSAGE_MAP(CTarvikApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CTarvikApp::OnAppAbout)
ON_COMMAND(ID_APP_SETTING, &CTarvikApp::OnAppSetting)
ON_UPDATE_COMMAND_UI(ID_APP_SETTING, &CTarvikApp::OnUpdateAppSetting)
ON_COMMAND(ID_SVG_SETTING, &CTarvikApp::OnSvgSetting)
ON_UPDATE_COMMAND_UI(ID_SVG_SETTING, &CTarvikApp::OnUpdateSvgSetting)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CTarvikApp::CTarvikApp()
{
    m_settings.Reset();
}

CTarvikApp::~CTarvikApp() = default;

void CTarvikApp::OnAppAbout()
{
    KyUI::CExtAboutDlg about(IDR_MAINFRAME);
    about.DoModal();
}

void CTarvikApp::OnSvgSetting()
{
    SvgSettingCommand command;
    command.DoCommand();
}

void CTarvikApp::OnUpdateSvgSetting(CCmdUI* pCmdUI)
{
    SvgSettingCommand command;
    command.DoUpdateCommand(pCmdUI);
}

void CTarvikApp::OnAppSetting()
{
    AppSettingCommand command;
    command.DoCommand();
}

void CTarvikApp::OnUpdateAppSetting(CCmdUI* pCmdUI)
{
    AppSettingCommand command;
    command.DoUpdateCommand(pCmdUI);
}

CTarvikApp& TheTarvikApp()
{
    auto* app = dynamic_cast<CTarvikApp*>(AfxGetApp());
    if (!app) throw std::logic_error("the program's application object is missing");
    return *app;
}

void SetAppSetting(const AppSetting& setting)
{
    TheTarvikApp().GetSettings() = setting;
}

bool HasCommandLineViewerSwitch(CWinApp& app)
{
    ViewerSwitchInfo info;
    app.ParseCommandLine(info);
    return info.found;
}

void CTarvikApp::SetUpLocales()
{
    // The C run time in the user's locale; one that is not installed leaves the classic one.
    if (!std::setlocale(LC_ALL, "")) {
        std::fputs("warning: the user's locale is not available; the classic locale is used\n", stderr);
        std::setlocale(LC_ALL, "C");
    }
    // Streams in the user's locale with classic numbers: a full stop as decimal point and no grouping.
    std::locale user = std::locale::classic();
    try {
        user = std::locale("");
    } catch (const std::runtime_error&) {
        std::fputs("warning: the user's stream locale cannot be made; the classic locale is used\n", stderr);
    }
    m_previousLocale = std::locale::global(std::locale(user, std::locale::classic(), std::locale::numeric));
    // Making a named locale global also set the C run time's: back to the user's in every category.
    std::setlocale(LC_ALL, "");
}

BOOL CTarvikApp::InitInstance()
{
    SetUpLocales();
    // Before the first text is looked up: the whole run shows one language.
    SetUpRunLanguage();
    CWinApp::InitInstance();

    {
        auto dumper = std::make_shared<Ky::KywCrushFileDumper>((GetSettingsFolder() + L"dump.txt").c_str());
        Ky::KywCrushDumper::SetCrushDumpHandler(dumper);
    }
    ON::Begin();
    RegisterProgramIcon();

    g_CmdManager->ProfileSetup(kCommandProfile);
    g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CExtPaintManagerOffice2010_R2_Silver));
    CExtPopupMenuWnd::g_bMenuWithShadows = true;
    CExtPopupMenuWnd::g_bMenuShowCoolTips = true;
    CExtPopupMenuWnd::g_bMenuExpanding = true;
    CExtPopupMenuWnd::g_bMenuHighlightRarely = true;
    CExtPopupMenuWnd::g_bMenuExpandAnimation = true;
    CExtPopupBaseWnd::g_bUseDesktopWorkArea = true;
    CExtPopupBaseWnd::g_DefAnimationType = CExtPopupBaseWnd::__AT_FADE;

    SetRegistryKey(L"Orvane");
    LoadStdProfileSettings(8);
    // A missing or unreadable file leaves the defaults.
    m_settings.Load();

    auto* docTemplate = new CMultiDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTarvikDoc), RUNTIME_CLASS(CChildFrame),
                                              RUNTIME_CLASS(CTarvikView));
    AddDocTemplate(docTemplate);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // Before the frame exists: its creation reads it.
    m_bViewerMode = HasCommandLineViewerSwitch(*this);

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    // Other programs' requests wait until the start-up is over (the program's start-up code releases them).
    frame->KyHoldCopyData();
    m_pSignalCloser = std::make_unique<SignalCloser>();

    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // An empty document first, then the named file.
        CCommandLineInfo fresh;
        fresh.m_nShellCommand = CCommandLineInfo::FileNew;
        if (!ProcessShellCommand(fresh)) return FALSE;
    }
    if (!ProcessShellCommand(cmdInfo)) return FALSE;

    if (m_settings.m_program_mode != L"developer") {
        if (CMenu* menu = frame->GetMenuBar().GetMenu()) {
            menu->RemoveMenu(menu->GetMenuItemCount() - 1, MF_BYPOSITION);
            frame->GetMenuBar().UpdateMenuBar(TRUE);
        }
    }
    frame->ActivateFrame(SW_SHOW);
    if (CMDIChildWnd* child = frame->MDIGetActive())
        ::SendMessageW(frame->m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
    SetDefaultPickTool(GetActiveTarvikView());
    return TRUE;
}

int CTarvikApp::ExitInstance()
{
    m_pSignalCloser.reset();
    ON::End();
    m_settings.Save();
    std::locale::global(m_previousLocale);
    return CWinApp::ExitInstance();
}

#pragma once
// CTarvikApp: the program's application object. InitInstance brings the program up in a fixed order (locales,
// settings folder, crash handler, openNURBS, Prof-UIS, profile, settings, document template, command line, main
// frame, shell command, menu trimming); ExitInstance saves the settings and puts the stream locale back.
#include <afxwin.h>

#include <locale>
#include <memory>

#include "merovant/AppSetting.h"

// The main window's class, by which other programs find it.
inline constexpr const wchar_t* kTarvikWindowClass = L"Tarvik";
// The Prof-UIS command profile of the frame.
inline constexpr const wchar_t* kCommandProfile = L"Tarvik-command-manager-profile";

class SignalCloser;

class CTarvikApp : public CWinApp {
public:
    CTarvikApp();
    ~CTarvikApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    AppSetting& GetSettings() { return m_settings; }
    const AppSetting& GetSettings() const { return m_settings; }
    bool IsViewerMode() const { return m_bViewerMode; }

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnAppSetting();
    afx_msg void OnUpdateAppSetting(CCmdUI* pCmdUI);
    afx_msg void OnSvgSetting();
    afx_msg void OnUpdateSvgSetting(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpLocales();

    AppSetting m_settings;
    std::locale m_previousLocale = std::locale::classic();
    bool m_bViewerMode = false;
    // SIGTERM and SIGINT close the main frame as its close box does.
    std::unique_ptr<SignalCloser> m_pSignalCloser;
};

CTarvikApp& TheTarvikApp();
// Copies every field of the record into the application object's settings (the settings dialogs).
void SetAppSetting(const AppSetting& setting);

// The viewer switch: an argument that is exactly /V, /v, -V or -v (a path through a folder named -v... or /v...
// is not one).
bool HasCommandLineViewerSwitch(CWinApp& app);

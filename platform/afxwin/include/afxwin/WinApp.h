#pragma once
// The application object: start-up, the run loop with idle processing, the command line, the profile
// and the document templates.
#include <vector>

#include "afxwin/WinThread.h"

class CDocTemplate;
class CDocument;
class CDocManager;
class CRecentFileList;

class CCommandLineInfo : public CObject {
public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        RestartByRestartManager,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;
    // One argument: bFlag when it began with '-', or with '/' and has no further '/' (that character removed);
    // bLast for the last one.
    virtual void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast);

private:
    int m_nPrintParam = 0;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = 1;
    HINSTANCE m_hInstance = nullptr;
    CDocManager* m_pDocManager = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // The profile: under HKEY_CURRENT_USER\Software\<registry key>\<profile name> once SetRegistryKey was called.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // The recent-file list, newest first.
    std::vector<CString> KyRecentFiles() const;

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();

    // The command line given to AfxWinMain, without the program name.
    void KySetCommandLine(int argc, char** argv);

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strProfileName;
    CString m_strCmdLine;
    std::vector<CString> m_args;
    UINT m_nMaxMRU = 0;
    std::vector<CString> m_recent;
    void SaveRecentFiles();
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
// Shows MessageBoxW (and so AfxMessageBox) as a Qt dialog; AfxWinMain installs it.
void KyInstallMessageBoxDialog();
// The program's entry: makes the Qt application when there is none, then InitInstance, Run, ExitInstance.
int AfxWinMain(int argc, char** argv);

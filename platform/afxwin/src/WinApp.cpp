/*
 * Holds the one application object and carries it from start to exit. AfxWinMain sets up Qt, hands
 * over the command line, calls InitInstance and then either runs the message loop or, if that
 * failed, cleans up through ExitInstance. Document commands are passed on to a document manager
 * that exists only once a template has been added. Profile values and the recent file list live in
 * the registry under a path built from the registry key and profile name, so SetRegistryKey has to
 * come before they are read or written.
 */
#include "afxwin/WinApp.h"

#include <QApplication>

#include "GLDriverPin.h"
#include "afxwin/DocTemplate.h"
#include "afxwin/Frame.h"
#include "kywin32/Module.h"
#include "kywin32/Registry.h"
#include "kywin32/StringTable.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

namespace {

// Set by the constructor, not owned. AfxWinMain gives up with -1 when no application object has
// been constructed.
CWinApp* g_app = nullptr;

// HKEY_CURRENT_USER\Software\<key>\<profile>\<section>, made when writing.
HKEY SectionKey(const CString& registryKey, const CString& profile, LPCTSTR section, bool create)
{
    // Key "K", profile "P" and section "S" give Software\K\P\S; a null or empty section gives the
    // profile's own key. The caller must close the key returned, and null means it could not be
    // opened or made.
    CString path = L"Software\\" + registryKey + L"\\" + profile;
    if (section && *section) path += CString(L"\\") + section;
    HKEY key = nullptr;
    LSTATUS rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &key, nullptr)
                        : RegOpenKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : L"";
}

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) m_strAppName = lpszAppName;
    // Points into m_strAppName's buffer, so it must be taken again whenever that string changes,
    // as InitInstance does.
    m_pszAppName = m_strAppName.GetString();
    g_app = this;
    // The application object is the thread object of the thread that makes it (the GUI thread).
    m_nThreadID = KyCurrentThreadId();
    AfxGetThreadState()->m_pCurrentWinThread = this;
    m_hInstance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
}

CWinApp::~CWinApp()
{
    delete m_pDocManager;
    // Clears the pointer only if no later application object has replaced this one.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    // Without a name of its own the application takes string AFX_IDS_APP_TITLE of the program.
    if (m_strAppName.IsEmpty()) {
        wchar_t buffer[256];
        // If the string is missing or empty, the name stays empty.
        if (LoadStringW(GetModuleHandleW(nullptr), AFX_IDS_APP_TITLE, buffer, 256) > 0) m_strAppName = buffer;
        m_pszAppName = m_strAppName.GetString();
    }
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // Saved before the base class ends the thread object's work.
    SaveRecentFiles();
    return CWinThread::ExitInstance();
}

int CWinApp::Run()
{
    // Without a main window there is nothing to wait for.
    if (!m_pMainWnd) ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // Count 0 runs the base idle work and then the templates', and returns TRUE to ask for another
    // round. Count 1 runs the base once more and returns FALSE; higher counts do nothing.
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        if (m_pDocManager)
            for (CDocTemplate* t : m_pDocManager->m_templateList) t->OnIdle();
    } else if (lCount == 1) {
        CWinThread::OnIdle(lCount);
    }
    return lCount < 1;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Made with the first template. Without one, the document methods below do nothing or return
    // null.
    if (!m_pDocManager) m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified()
{
    // With no document manager there is nothing to save, so the answer is TRUE and the caller may
    // go on.
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CWinApp::OnAppExit()
{
    // Exit asks the main window to close instead of quitting directly, so the window's own
    // WM_CLOSE handling runs first.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    // A limit of 0 switches the list off.
    if (!m_nMaxMRU || !lpszPathName || !*lpszPathName) return;
    CString path(lpszPathName);
    // Removing the path first keeps it unique and moves a reopened file to the front: adding B to
    // A, B, C gives B, A, C. If the list then exceeds the limit, the oldest entries at the end are
    // dropped.
    std::erase(m_recent, path);
    m_recent.insert(m_recent.begin(), path);
    if (m_recent.size() > m_nMaxMRU) m_recent.resize(m_nMaxMRU);
}

std::vector<CString> CWinApp::KyRecentFiles() const
{
    return m_recent;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    // Taken after the assignment, since it points into the string's buffer.
    m_pszRegistryKey = m_strRegistryKey.GetString();
    // The profile is named after the application, as MFC does.
    if (m_strProfileName.IsEmpty()) {
        m_strProfileName = m_strAppName;
        m_pszProfileName = m_strProfileName.GetString();
    }
}

// Sets the limit that AddToRecentFileList and SaveRecentFiles obey; call it after SetRegistryKey,
// because it reads from that key.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    m_recent.clear();
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        CString entry;
        entry.Format(L"File%u", i);
        CString path = GetProfileString(L"Recent File List", entry.GetString(), L"");
        // Empty entries are skipped and the rest close up: with only File1 and File3 stored, the
        // list has two paths.
        if (!path.IsEmpty()) m_recent.push_back(path);
    }
}

void CWinApp::SaveRecentFiles()
{
    // Without a limit or a registry key nothing is written.
    if (!m_nMaxMRU || m_strRegistryKey.IsEmpty()) return;
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        CString entry;
        entry.Format(L"File%u", i);
        if (i <= m_recent.size()) {
            // Entries count from 1 and the vector from 0, so File1 is the most recent path.
            WriteProfileString(L"Recent File List", entry.GetString(), m_recent[i - 1].GetString());
        } else if (HKEY key = SectionKey(m_strRegistryKey, m_strProfileName, L"Recent File List", false)) {
            RegDeleteValueW(key, entry.GetString());
            RegCloseKey(key);
        }
    }
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    HKEY key = SectionKey(m_strRegistryKey, m_strProfileName, lpszSection, false);
    if (!key) return static_cast<UINT>(nDefault);
    DWORD value = 0, type = 0, size = sizeof(value);
    const LSTATUS rc = RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // A missing value, one of another type or one too large for a DWORD gives the default.
    // Negative numbers written by WriteProfileInt come back as the same 32 bits in a UINT.
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    CString fallback(lpszDefault ? lpszDefault : L"");
    HKEY key = SectionKey(m_strRegistryKey, m_strProfileName, lpszSection, false);
    if (!key) return fallback;
    DWORD type = 0, size = 0;
    // The first query fetches only type and size; the second reads the text into a buffer of that
    // size.
    LSTATUS rc = RegQueryValueExW(key, lpszEntry, nullptr, &type, nullptr, &size);
    CString result = fallback;
    if (rc == ERROR_SUCCESS && type == REG_SZ) {
        // The size is in bytes. The extra zero character ends the text even if the stored value
        // has no terminator.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        rc = RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
        // If the second query fails, the default set above stands.
        if (rc == ERROR_SUCCESS) result = buffer.c_str();
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    HKEY key = SectionKey(m_strRegistryKey, m_strProfileName, lpszSection, true);
    if (!key) return FALSE;
    const DWORD value = static_cast<DWORD>(nValue);
    const LSTATUS rc =
        RegSetValueExW(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    HKEY key = SectionKey(m_strRegistryKey, m_strProfileName, lpszSection, true);
    if (!key) return FALSE;
    LSTATUS rc;
    if (!lpszEntry) {
        RegCloseKey(key);
        return RegDeleteKeyW(SectionKey(m_strRegistryKey, m_strProfileName, nullptr, true), lpszSection) ==
               ERROR_SUCCESS;
    }
    if (!lpszValue) {
        // A null value removes the entry; an empty string is stored as an empty value.
        rc = RegDeleteValueW(key, lpszEntry);
    } else {
        // REG_SZ data includes the terminator, so "ab" is written as three characters.
        const DWORD bytes = static_cast<DWORD>((std::wcslen(lpszValue) + 1) * sizeof(wchar_t));
        rc = RegSetValueExW(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue), bytes);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinApp::KySetCommandLine(int argc, char** argv)
{
    m_args.clear();
    m_strCmdLine.Empty();
    // Starts at 1 because argv[0] is the program, which is kept apart in m_pszExeName. Arguments a
    // and "b c" give the command line: a "b c". m_args keeps each argument unquoted for
    // ParseCommandLine.
    for (int i = 1; i < argc; ++i) {
        CString arg(QString::fromLocal8Bit(argv[i]).toStdWString().c_str());
        m_args.push_back(arg);
        if (i > 1) m_strCmdLine += L" ";
        // Arguments with blanks are quoted, as Windows gives them in the command line.
        m_strCmdLine += arg.Find(L' ') >= 0 ? L"\"" + arg + L"\"" : arg;
    }
    // Taken only after the loop, since appending can move the string's buffer.
    m_lpCmdLine = const_cast<LPTSTR>(m_strCmdLine.GetString());
    if (argc > 0) {
        // Static because m_pszExeName points into it after this method returns.
        static CString exe;
        exe = QString::fromLocal8Bit(argv[0]).toStdWString().c_str();
        m_pszExeName = exe.GetString();
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (size_t i = 0; i < m_args.size(); ++i) {
        const CString& arg = m_args[i];
        // '/' starts a flag only when no further '/' follows: an absolute path is a file.
        const bool flag = arg.GetLength() > 0 && (arg[0] == L'-' || (arg[0] == L'/' && arg.Find(L'/', 1) < 0));
        const bool last = i + 1 == m_args.size();
        // Flags are passed without their leading character.
        rCmdInfo.ParseParam(flag ? arg.GetString() + 1 : arg.GetString(), flag ? TRUE : FALSE, last ? TRUE : FALSE);
    }
}

// Called once per argument and builds up its result in the members, so the order matters. Flags
// are compared without regard to case, and unknown ones are ignored. The first plain argument is
// the file name; later ones count only after "pt", as printer, driver and port in that order.
void CCommandLineInfo::ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast)
{
    CString param(pszParam);
    if (bFlag) {
        if (param.CompareNoCase(L"pt") == 0) {
            m_nShellCommand = FilePrintTo;
        } else if (param.CompareNoCase(L"p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (param.CompareNoCase(L"dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (param.CompareNoCase(L"Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (param.CompareNoCase(L"Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (param.CompareNoCase(L"Register") == 0 || param.CompareNoCase(L"Regserver") == 0) {
            m_nShellCommand = AppRegister;
        } else if (param.CompareNoCase(L"Unregister") == 0 || param.CompareNoCase(L"Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        }
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_nPrintParam == 0) m_strPrinterName = param;
        if (m_nPrintParam == 1) m_strDriverName = param;
        if (m_nPrintParam == 2) m_strPortName = param;
        ++m_nPrintParam;
    }
    // Decided only at the last argument, so that a print or register flag given after the file
    // name still wins over opening the file.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            // Goes through command routing first, so a derived application's own handler for the
            // command is used; OnFileNew is called directly only if nobody took it.
            if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
            // Success is judged by whether a main window exists afterwards.
            return m_pMainWnd != nullptr;
        case CCommandLineInfo::FileOpen:
            if (!OpenDocumentFile(rCmdInfo.m_strFileName.GetString())) return FALSE;
            return TRUE;
        case CCommandLineInfo::FileNothing:
        default:
            return TRUE;
    }
}

int AfxWinMain(int argc, char** argv)
{
    std::unique_ptr<QApplication> qtApp;
    // Qt allows only one application object, so an existing one is used. One made here stays alive
    // until this function returns. Qt removes the options it recognises from argc and argv, so
    // KySetCommandLine sees the remaining ones.
    if (!QCoreApplication::instance()) qtApp = std::make_unique<QApplication>(argc, argv);
    KyInstallMessageBoxDialog();
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->KySetCommandLine(argc, argv);
    int code;
    if (!app->InitInstance()) {
        // A failed start never enters the message loop: a window already made is destroyed, and
        // ExitInstance supplies the exit code.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    KyWin::PinGLDriversUnderSanitizer();
    return code;
}

#pragma once
// Threads with MFC's message pump: CWinThread, AfxBeginThread and the per-thread MFC state.
#include <memory>

#include "afxwin/CmdTarget.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define CREATE_SUSPENDED 0x00000004
#define THREAD_PRIORITY_NORMAL 0

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    // Starts the thread; windows are never created on it (Qt widgets live on the GUI thread).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    virtual CWnd* GetMainWnd();
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual void Delete();

    // Ends when the thread ended; for tests and shutdown (Windows code waits on m_hThread).
    void KyWaitForExit();
    int KyExitCode() const { return m_nExitCode; }

protected:
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

    // Thread messages (hwnd NULL) through the ON_THREAD_MESSAGE entries of the map.
    BOOL DispatchThreadMessageEx(MSG* pMsg);

public:
    struct ThreadData;

private:
    int m_nExitCode = 0;
    std::shared_ptr<ThreadData> m_pThreadData;
    static void* ThreadEntry(void* param);
};

#define ON_THREAD_MESSAGE(message, memberFxn) \
    KY_WM_ENTRY(message, (self->*memberFxn)(call.wParam, call.lParam); return 1;)
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    KY_MAP_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, (self->*memberFxn)(call.wParam, call.lParam); return 1;)

// What MFC keeps per thread: the current message and thread object.
struct _AFX_THREAD_STATE {
    MSG m_msgCur{};
    MSG m_lastSentMsg{};
    CWinThread* m_pCurrentWinThread = nullptr;
    int m_nDisablePumpCount = 0;
};
_AFX_THREAD_STATE* AfxGetThreadState();
MSG* AfxGetCurrentMessage();

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxGetThread();
BOOL AfxPumpMessage();

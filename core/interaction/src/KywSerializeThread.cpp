#include "kyinteraction/KywSerializeThread.h"

#include <kywin32/Synch.h>

#include <algorithm>

#include "kyrender/KywDocument.h"
#include "kyrender/KywSerializeStack.h"

namespace Ky {

IMPLEMENT_DYNCREATE(KywSerializeThread, CWinThread)
// No handlers of its own (an empty map leaves the macro's class typedef unused).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
BEGIN_MESSAGE_MAP(KywSerializeThread, CWinThread)
END_MESSAGE_MAP()
#pragma GCC diagnostic pop

KywSerializeThread::KywSerializeThread() : m_hDoneEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    m_bAutoDelete = FALSE;
}

KywSerializeThread::~KywSerializeThread()
{
    if (m_hThread && std::this_thread::get_id() != m_workerId.load()) {
        // A thread still running reads this object: it is asked to stop and waited for.
        SendStopRequest();
        ResumeThread();
        KyWaitForExit();
    }
    if (m_hDoneEvent) CloseHandle(m_hDoneEvent);
}

void KywSerializeThread::SetParameters(KywDocument* pDocument, wchar_t const* path, bool bParameter)
{
    m_pDocument = pDocument;
    m_pszPath = path;
    m_bParameter = bParameter;
}

BOOL KywSerializeThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    return CWinThread::CreateThread(dwCreateFlags, std::max(nStackSize, KywSerializeThreadStackSize), lpSecurityAttrs);
}

BOOL KywSerializeThread::InitInstance()
{
    m_workerId = std::this_thread::get_id();
    ExitCode code = Failed;
    try {
        if (m_pDocument && m_pDocument->OnOpenDocumentWithObserver(m_pszPath, this)) code = Opened;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
        // Nothing may leave the thread; the owner sees a failed open.
    }
    m_eExitCode = code;  // before the event: whoever sees the thread stopped reads the final code
    SetEvent(m_hDoneEvent);
    return FALSE;
}

bool KywSerializeThread::IsStopped() const
{
    return WaitForSingleObject(m_hDoneEvent, 0) == WAIT_OBJECT_0;
}

void KywSerializeThread::GetProgress(ULONGLONG& current, ULONGLONG& total) const
{
    std::lock_guard lock(m_progressMutex);
    current = m_nProgressCurrent;
    total = m_nProgressTotal;
}

void KywSerializeThread::OnProgress(unsigned long long current, unsigned long long total)
{
    std::lock_guard lock(m_progressMutex);
    m_nProgressCurrent = current;
    m_nProgressTotal = total;
}

}  // namespace Ky

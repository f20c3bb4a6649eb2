#pragma once
// Runs a document's opening on a thread of its own while the UI thread polls the progress and may ask it to stop.
#include <KywSerializeObserver.h>
#include <afxwin.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace Ky {

class KywDocument;

class KywSerializeThread : public CWinThread, public KywSerializeObserver {
    DECLARE_DYNCREATE(KywSerializeThread)

public:
    enum ExitCode { Opened = 0, Failed = 1, NotFinished = 3 };

    // The owner reads the object after its thread ended: it is not deleted at exit.
    KywSerializeThread();
    // Waits for a thread still running; closes the done event.
    ~KywSerializeThread() override;

    // Before the thread starts; the caller keeps `path` alive.
    void SetParameters(KywDocument* pDocument, wchar_t const* path, bool bParameter);
    // Starts the thread with at least the serialize stack (deep models recurse deeply while they load).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    // Opens the document and ends the thread without a message loop.
    BOOL InitInstance() override;

    // Whether the open has returned.
    bool IsStopped() const;
    ExitCode GetExitCode() const { return m_eExitCode.load(); }
    // The last reported pair, read whole.
    void GetProgress(ULONGLONG& current, ULONGLONG& total) const;
    void SendStopRequest() { m_bStopRequest = true; }

    // Asked and told by the archive on the worker thread.
    bool OnIsExistStopRequest() override { return m_bStopRequest.load(); }
    void OnProgress(unsigned long long current, unsigned long long total) override;

protected:
    DECLARE_MESSAGE_MAP()

    KywDocument* m_pDocument = nullptr;
    wchar_t const* m_pszPath = nullptr;
    bool m_bParameter = false;
    std::atomic<ExitCode> m_eExitCode{NotFinished};
    HANDLE m_hDoneEvent = nullptr;
    std::atomic<bool> m_bStopRequest{false};
    mutable std::mutex m_progressMutex;
    ULONGLONG m_nProgressCurrent = 0;
    ULONGLONG m_nProgressTotal = 0;

private:
    // The thread InitInstance runs on: the destructor does not wait for itself.
    std::atomic<std::thread::id> m_workerId{};
};

}  // namespace Ky

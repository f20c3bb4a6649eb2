#pragma once
// The worker thread of a progress dialog: runs its body on an MFC thread, keeps an exception that leaves the
// body (after calling the given hook, which marks the work finished so the dialog loop ends) and is joined.
#include <afxwin.h>

#include <exception>
#include <functional>

namespace KyUI {

class ProgressWorker {
public:
    ProgressWorker(std::function<unsigned()> body, std::function<void()> onException);
    ~ProgressWorker();
    ProgressWorker(const ProgressWorker&) = delete;
    ProgressWorker& operator=(const ProgressWorker&) = delete;

    void Join();
    // Rethrows what left the body, once.
    void RethrowException();

private:
    static UINT Entry(LPVOID param);

    std::function<unsigned()> m_body;
    std::function<void()> m_onException;
    std::exception_ptr m_exception;
    CWinThread* m_pThread = nullptr;
};

}  // namespace KyUI

/*
 * Starts a suspended MFC thread, runs the body in it and keeps what the body throws until
 * RethrowException is called. Join waits for the thread and deletes it; a second Join does
 * nothing.
 */
#include "ProgressWorker.h"

#include <stdexcept>

namespace KyUI {

ProgressWorker::ProgressWorker(std::function<unsigned()> body, std::function<void()> onException)
    : m_body(std::move(body)), m_onException(std::move(onException))
{
    m_pThread = AfxBeginThread(&ProgressWorker::Entry, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pThread) throw std::runtime_error("cannot start the worker thread");
    // Cleared while the thread is still suspended: a thread that deleted itself on exit would
    // leave Join with a dangling pointer.
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->ResumeThread();
}

ProgressWorker::~ProgressWorker()
{
    Join();
}

void ProgressWorker::Join()
{
    if (!m_pThread) return;
    m_pThread->KyWaitForExit();
    delete m_pThread;
    m_pThread = nullptr;
}

void ProgressWorker::RethrowException()
{
    // The exchange empties the slot, so a second call does nothing. Call it after Join, as the
    // worker writes the slot without a lock.
    if (std::exception_ptr e = std::exchange(m_exception, nullptr)) std::rethrow_exception(e);
}

UINT ProgressWorker::Entry(LPVOID param)
{
    auto* self = static_cast<ProgressWorker*>(param);
    try {
        return self->m_body();
    } catch (...) {
        // Leaving the thread with it would end the process; the caller gets it once the dialog is gone.
        self->m_exception = std::current_exception();
        if (self->m_onException) self->m_onException();
        return 1;
    }
}

}  // namespace KyUI

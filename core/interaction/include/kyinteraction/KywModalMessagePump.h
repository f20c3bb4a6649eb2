#pragma once
// Ky::KywModalMessagePump: a nested message loop on the UI thread, ended by EndNormaly or EndByCancel; a close
// of the main frame requested meanwhile is carried out after the loop.
#include <afxwin.h>

#include <boost/noncopyable.hpp>

#include <exception>

namespace Ky {

class KywModalMessagePump : public CWinThread, private boost::noncopyable {
public:
    enum MESSAGE_PUMP_END_STATUS {
        MESSAGE_PUMP_END_NORMAL = 0,
        MESSAGE_PUMP_END_CANCEL = 1,
        MESSAGE_PUMP_END_ABORT = 2
    };
    class ModalMessagePumpAbortException : public std::exception {};

    KywModalMessagePump();

    MESSAGE_PUMP_END_STATUS DoModal();
    void EndNormaly();
    void EndByCancel();
    MESSAGE_PUMP_END_STATUS GetEndStatus() const { return m_eEndStatus; }
    bool IsRunning() const { return m_bRunning; }

    int Run() override;

private:
    bool m_bEnd = false;
    MESSAGE_PUMP_END_STATUS m_eEndStatus = MESSAGE_PUMP_END_ABORT;
    bool m_bRunning = false;
};

}  // namespace Ky

#pragma once
// Ky::KycCommand: one user action, run inside a guard that shows any failure in a message box;
// Ky::KycUninterruptCommand: the same, one at a time under the main frame's counters.
#include <boost/noncopyable.hpp>

#include <string>

class CCmdUI;

namespace Ky {

class KycCommand : private boost::noncopyable {
public:
    KycCommand() = default;
    virtual ~KycCommand() = default;
    virtual void DoCommand();
    virtual void DoUpdateCommand(CCmdUI* pCmdUI);
    const std::wstring& GetError() const { return m_error; }

protected:
    virtual void OnCommand() {}
    virtual void OnUpdateCommand(CCmdUI*) {}

private:
    std::wstring m_error;
};

class KycUninterruptCommand : public KycCommand {
public:
    KycUninterruptCommand() = default;
    void DoCommand() override;
    void DoUpdateCommand(CCmdUI* pCmdUI) override;

protected:
    // With true the item's check state is still refreshed while another command runs.
    virtual bool HasCheckStatus() const { return true; }
};

}  // namespace Ky

#pragma once
// KyUI::ShowProgressDialog: a status text, the owner-drawn bar and a stop button (templates 155 and 156); the
// caller polls it while the work runs on another thread.
#include <afxwin.h>

#include <cstdint>

namespace KyUI {

namespace ProgressX {
class CProgressCtrlX;
}

class ShowProgressDialog : public CDialog {
    DECLARE_DYNAMIC(ShowProgressDialog)
public:
    enum { IDD = 155, IDD_LOG = 156 };
    enum { IDC_PROGRESS = 2046, IDC_STATUS = 2047, IDC_STOP = 2030 };

    ShowProgressDialog(CWnd* owner, bool plainWindow, bool snake, bool log);
    ~ShowProgressDialog() override;

    // Creates the dialog from its template with the UI library's resources, the owner as parent.
    BOOL Create();
    // Nothing for a total of 0; else the percentage, sent only when the bar shows another one.
    void SetProgressParam(std::uint64_t current, std::uint64_t total);
    void StepIt();
    // Ignored once the stop button was pushed (the aborting text stays).
    void SetStatusText(const wchar_t* text);
    void DisableStop();
    bool IsStopButtonPushed() const { return m_bStopPushed; }
    ProgressX::CProgressCtrlX* GetProgressCtrl() const { return m_pProgress; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBnClickedStopButton();
    DECLARE_MESSAGE_MAP()

private:
    ProgressX::CProgressCtrlX* m_pProgress;
    CStatic m_status;
    CWnd* m_pOwnerWnd;
    bool m_bStopPushed = false;
    bool m_bSnake;
    bool m_bPlainWindow;
    bool m_bLog;
};

// One pass of a progress dialog's polling loop on the UI thread: one pending paint, then one message of the
// dialog (dialog keys first). The toolkit's own events run on the first pass after Create and then once every
// 10 ms at most; the passes between look at the queue alone.
void PumpProgressDialog(ShowProgressDialog& dialog);

}  // namespace KyUI

#pragma once
// KyUI::ModelessWaitDialog: a dialog shown modeless and waited for in a nested message loop.
#include <afxwin.h>
#include <kyinteraction/KywModalMessagePump.h>

namespace KyUI {

class ModelessWaitDialog : public CDialog {
    DECLARE_DYNAMIC(ModelessWaitDialog)
public:
    ModelessWaitDialog(UINT idd, CWnd* parent);

    // Creates and shows the dialog and waits for its end: IDOK after OK, IDCANCEL after Cancel, IDABORT when the
    // loop was aborted. Throws std::runtime_error("cannot create dialog!") when the dialog cannot be made.
    INT_PTR DoModelessWait();
    void EndModalLoop(int result);

protected:
    void OnOK() override;
    void OnCancel() override;

    UINT m_nIDD;
    Ky::KywModalMessagePump m_pump;
};

}  // namespace KyUI

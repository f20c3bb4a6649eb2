#include "kyui/ModelessWaitDialog.h"

#include <stdexcept>

namespace KyUI {

IMPLEMENT_DYNAMIC(ModelessWaitDialog, CDialog)

ModelessWaitDialog::ModelessWaitDialog(UINT idd, CWnd* parent) : CDialog(idd, parent), m_nIDD(idd)
{
    m_pParentWnd = parent;
}

INT_PTR ModelessWaitDialog::DoModelessWait()
{
    if (!Create(m_nIDD, m_pParentWnd)) throw std::runtime_error("cannot create dialog!");
    ShowWindow(SW_SHOW);
    switch (m_pump.DoModal()) {
        case Ky::KywModalMessagePump::MESSAGE_PUMP_END_NORMAL:
            return IDOK;
        case Ky::KywModalMessagePump::MESSAGE_PUMP_END_CANCEL:
            return IDCANCEL;
        default:
            return IDABORT;
    }
}

void ModelessWaitDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_pump.EndNormaly();
    CDialog::OnOK();
}

void ModelessWaitDialog::OnCancel()
{
    m_pump.EndByCancel();
    CDialog::OnCancel();
}

void ModelessWaitDialog::EndModalLoop(int result)
{
    if (m_pump.IsRunning()) {
        if (result == IDOK)
            m_pump.EndNormaly();
        else
            m_pump.EndByCancel();
    }
    // This layer has no CWnd::EndModalLoop: the dialog ends as EndDialog ends it.
    EndDialog(result);
}

}  // namespace KyUI

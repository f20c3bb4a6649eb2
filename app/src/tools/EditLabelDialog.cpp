#include "merovant/EditLabelDialog.h"

EditLabelDialog::EditLabelDialog() : CDialogEx(IDD) {}

void EditLabelDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LABEL_EDIT, m_text);
}

BOOL EditLabelDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The caller's caption, also when it is empty (the balloon tool's).
    SetWindowText(m_title.c_str());
    return TRUE;
}

#include "afxmsgbox.h"
#include "afxstr.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp)
{
    (void)nIDHelp;
    return MessageBoxW(nullptr, lpszText ? lpszText : L"", nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

#include <cstdio>

#include "TextConvert.h"
#include "afxmsgbox.h"
#include "afxstr.h"

namespace {

// The default button of a box of this type (the answer of a box nobody sees).
int DefaultButton(UINT type)
{
    static const int buttons[7][3] = {{1, 1, 1}, {1, 2, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7, 7}, {4, 2, 2}, {2, 10, 11}};
    const UINT set = type & 0xF, def = (type >> 8) & 0xF;
    return set < 7 ? buttons[set][def < 3 ? def : 0] : 1;
}

}  // namespace

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp)
{
    (void)nIDHelp;
    std::fprintf(stderr, "%s\n", KyAfx::WideToAnsi(lpszText ? lpszText : L"").c_str());
    return DefaultButton(nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.Format(L"(message %u)", nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}

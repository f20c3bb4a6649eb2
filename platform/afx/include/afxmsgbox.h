#pragma once
// AfxMessageBox: the text in a message box; without a GUI the text goes to standard error and the
// default button is the answer.
#include "afxobject.h"

int AFXAPI AfxMessageBox(LPCWSTR lpszText, UINT nType = 0 /* MB_OK */, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = 0 /* MB_OK */, UINT nIDHelp = static_cast<UINT>(-1));

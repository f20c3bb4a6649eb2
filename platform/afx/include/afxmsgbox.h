#pragma once
// AfxMessageBox over MessageBoxW: the GUI layer installs the dialog in MessageBoxW's hook; without one
// the text goes to standard error and the default button is the answer.
#include "afxobject.h"

int AFXAPI AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text of nIDPrompt from the string tables of the resource chain.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

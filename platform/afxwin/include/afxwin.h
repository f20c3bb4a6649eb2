#pragma once
// MFC-shaped windows, documents, dialogs, controls and GDI over Qt 6 Widgets.
#include "afx.h"
#include "afxwin/Ids.h"
#include "afxwin/Messages.h"
#include "afxwin/CmdTarget.h"
#include "afxwin/WinThread.h"
#include "afxwin/WinApp.h"
#include "afxwin/Wnd.h"
#include "afxwin/Menu.h"
#include "afxwin/View.h"
#include "afxwin/Document.h"
#include "afxwin/DocTemplate.h"
#include "afxwin/Frame.h"

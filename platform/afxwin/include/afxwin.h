#pragma once
// MFC-shaped windows, documents, dialogs, controls and GDI over Qt 6 Widgets.
#include "afx.h"
#include "afxwin/Messages.h"

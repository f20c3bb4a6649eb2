#pragma once
// MFC-shaped objects, files, archives and strings (no GUI).
#include "windows.h"

#include "afxstr.h"
#include "atltypes.h"

#pragma once
// MFC-shaped objects, files, archives and strings (no GUI).
#include "windows.h"

#include "afxstr.h"
#include "atltypes.h"
#include "afxobject.h"
#include "afxexcept.h"
#include "afxmsgbox.h"
#include "afxfile.h"
#include "afxarchive.h"
#include "afxmodule.h"

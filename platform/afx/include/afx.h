#pragma once
// MFC-shaped objects, files, archives and strings (no GUI).
#include "windows.h"

#include "afxarchive.h"
#include "afxcoll.h"
#include "afxexcept.h"
#include "afxfile.h"
#include "afxmodule.h"
#include "afxmsgbox.h"
#include "afxobject.h"
#include "afxstr.h"
#include "atltypes.h"

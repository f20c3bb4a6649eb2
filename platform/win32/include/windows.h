#pragma once
// Win32 on Linux: the umbrella over the service headers, as <windows.h> is on Windows.
#include "kywin32/WinTypes.h"
#include "kywin32/WinError.h"
#include "kywin32/CodePage.h"
#include "kywin32/Utf16.h"
#include "kywin32/StringTable.h"
#include "kywin32/MessageBox.h"
#include "kywin32/Module.h"
#include "kywin32/Uuid.h"
#include "kywin32/Timing.h"
#include "kywin32/DebugOutput.h"
#include "kywin32/SystemInfo.h"

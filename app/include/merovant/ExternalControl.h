#pragma once
// Requests of other programs (the workbook's macros): WM_COPYDATA messages to the main window with a code and a
// UTF-16 text, answered through the shared memory; and the balloon data that travel both ways as placement lines.
#include <afxwin.h>

#include <array>
#include <string>
#include <vector>

#include "merovant/AppSetting.h"
#include "merovant/PlaceData.h"

enum ControlCode : ULONG_PTR {
    kCodeShowMessage = 12345,
    kCodeLoadPartsData = 12346,
    kCodeFit = 12347,
    kCodeDrawSvg = 12348,
    kCodeHighlightParts = 12349,
    kCodeHighlightInstances = 12350,
    kCodeViewDirection = 12351,
    kCodeSwitchTool = 12352,
};

// The payload as `cbData / 2` UTF-16 code units (an odd last byte is left out).
void CopyDataText(const COPYDATASTRUCT& data, std::wstring& text);

// Runs one request and answers true once it has run. False, for default handling, for a code that is not taken:
// outside viewer mode every code but 12348, and any code outside 12345-12352.
bool HandleControlMessage(ULONG_PTR code, const std::wstring& text, bool viewerMode);

// With the balloon tool current in the active view: one line for the view's work plane, then one line per balloon
// or leader of the tool, each ended by LF, fields joined by ","; otherwise nothing is written.
void WriteBalloonsToSharedMemory();

// Balloon data lines (fields separated by TAB) into a work plane, the balloon and leader records and the SVG styles
// of the settings. True when exactly one work plane was found; a second one stops the parse (false). Balloons
// without a work plane show message 131.
bool ParseBalloonMessage(const std::vector<std::wstring>& lines, bool skipFirst, C3DPlaceData_WorkPlane& workPlane,
                         double& radius, double& sharpEdgeAngle, std::array<LineAttrs, 6>& lineAttrs,
                         TextAttrs& textAttrs, C3DPlaceDataList& records);

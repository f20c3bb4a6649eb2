#pragma once
// "PlaceInfo.csv": the version line "1", then one placement record a line, in the ANSI code page with
// CR LF; and the same lines received as text (LF, TAB between fields).
#include <string>

#include "merovant/PlaceData.h"

// Replaces the file once every line is written; false, the old file kept, when it cannot be.
bool WritePlaceInfoFile(const std::wstring& path, const C3DPlaceDataList& records);
// Reads into `records` (empty on entry) in line order; a failure is shown in a message box and
// answered false, and the caller drops the list.
bool ReadPlaceInfoFile(const std::wstring& path, C3DPlaceDataList& records);
// The same from received text; `name` is used only in the messages.
bool ReadPlaceInfoText(const std::wstring& name, const std::wstring& text, C3DPlaceDataList& records);

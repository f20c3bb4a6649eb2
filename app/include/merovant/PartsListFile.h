#pragma once
// "PartsList.csv": the version line "2", then one parts-list entry a line, in the ANSI code page with
// CR LF; and the same lines received as text (LF, TAB between fields). The readers link the entries to
// each other and to the instance records; the writer collects them back through those records.
#include <string>
#include <vector>

#include "merovant/PlaceData.h"

// The entries the instance records name, in the order of their first record, each once, then every
// entry reachable from a written one that no record names (so that the file reads back). `titles` are
// the settings' attribute titles; `positional` writes the workbook's form. Replaces the file once every
// line is written; false, the old file kept, when it cannot be.
bool WritePartsListFile(const std::wstring& path, const C3DPlaceDataList& records,
                        const std::vector<std::wstring>& titles, bool positional);
// Reads the entries and links every instance record of `records` to its entry; a failure is shown in a
// message box and answered false.
bool ReadPartsListFile(const std::wstring& path, C3DPlaceDataList& records, const std::vector<std::wstring>& titles);
// The same from received text, up to its first empty line; `name` is used only in the messages.
bool ReadPartsListText(const std::wstring& name, const std::wstring& text, C3DPlaceDataList& records,
                       const std::vector<std::wstring>& titles);

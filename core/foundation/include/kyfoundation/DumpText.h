#pragma once
// What the dumpers share: the time-stamp line and text-mode appending.
#include <iosfwd>
#include <string>
#include <vector>

#include "kywin32/CrashHandler.h"

namespace Ky::detail {

// "<<<<<<<<<<<<YYYYMMDD_HHMMSS>>>>>>>>>>>>>>" in local time, with its line end.
void WriteLocalTimeStamp(std::ostream& out);

// One line per frame after the first, each naming the function a frame returns to.
void WriteFrames(std::ostream& out, const std::vector<kywin32::StackFrame>& frames);

// Appends `text` with CR LF line ends, as a file opened in text mode gets them; false when it cannot be opened.
bool AppendTextModeFile(const std::wstring& path, const std::string& text);

}  // namespace Ky::detail

// libFuzzer target: any bytes as the balloon data lines a peer sends with a switch to balloon editing (one byte a
// character, split at LF), parsed as the message handler does; every record read is written back as its text line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "kywin32/MessageBox.h"
#include "merovant/CTarvikApp.h"
#include "merovant/ExternalControl.h"
#include "merovant/TextFields.h"

namespace {

// The settings the parse starts from are the application's defaults.
CTarvikApp theApp;

int Answer(HWND, LPCWSTR, LPCWSTR, UINT type)
{
    return kywin32::DefaultMessageBoxButton(type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const auto previous = kywin32::SetMessageBoxHook(&Answer);
    (void)previous;
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    std::vector<std::wstring> lines;
    SplitString(text, L"\n", lines);
    C3DPlaceData_WorkPlane workPlane;
    double radius = 0, sharpEdgeAngle = 0;
    std::array<LineAttrs, 6> lineAttrs;
    TextAttrs textAttrs;
    C3DPlaceDataList records;
    ParseBalloonMessage(lines, true, workPlane, radius, sharpEdgeAngle, lineAttrs, textAttrs, records);
    std::wostringstream out;
    for (const auto& record : records) out << record->ToText() << L'\n';
    return 0;
}

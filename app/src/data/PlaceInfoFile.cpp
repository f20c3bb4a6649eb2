#include "merovant/PlaceInfoFile.h"

#include "DataLines.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"

using namespace MerovantData;

namespace {

constexpr int kPlaceInfoVersion = 1;

// Lines 1 to count - 1 into one slot each, then the slots in line order; `where` (the path or the name)
// goes into the messages. toWide(i, out) gives line i; isComment(i) tells the lines to skip.
template <class IsComment, class ToWide>
bool ParsePlaceLines(std::size_t count, int version, wchar_t separator, const std::wstring& where, IsComment isComment,
                     ToWide toWide, C3DPlaceDataList& records)
{
    if (version != kPlaceInfoVersion) {
        ShowDataMessage(L"unknown file version " + std::to_wstring(version) + L"\n" + where);
        return false;
    }
    C3DPlaceDataList lines(count);
    const std::size_t error = ParseLinesInParallel(1, count, [&](std::size_t i) {
        if (isComment(i)) return true;
        thread_local std::wstring line;
        thread_local FieldList fields;
        if (!toWide(i, line)) return false;
        SplitFields(line, separator, fields);
        auto record = CreatePlaceData(fields.empty() ? 0 : WToI(fields[0]));
        if (!record) return true;  // a kind the program does not know: dropped
        if (!record->Parse(fields)) return false;
        lines[i] = std::move(record);
        return true;
    });
    if (error != kNoError) {
        ShowDataMessage(L"error in line " + std::to_wstring(error) + L"\n" + where);
        return false;
    }
    for (auto& slot : lines)
        if (slot) records.push_back(std::move(slot));
    if (records.empty()) {
        ShowDataMessage(L"3D place info is empty\n" + where);
        return false;
    }
    return true;
}

}  // namespace

bool WritePlaceInfoFile(const std::wstring& path, const C3DPlaceDataList& records)
{
    std::vector<const C3DPlaceData*> lines;
    lines.reserve(records.size());
    for (const auto& record : records)
        if (record) lines.push_back(record.get());
    return WriteAnsiLines(path, lines.size() + 1, [&](std::size_t i) {
        return i == 0 ? std::to_wstring(kPlaceInfoVersion) : lines[i - 1]->ToText();
    });
}

bool ReadPlaceInfoFile(const std::wstring& path, C3DPlaceDataList& records)
{
    Ky::KyuTextFileReader reader;
    std::string narrowPath;
    if (!Ky::ConvertUnicode2MBS(path, narrowPath) || !reader.Read(narrowPath)) {
        ShowDataMessage(L"cannot open file\n" + path);
        return false;
    }
    if (reader.GetLineNum() == 0) {
        ShowDataMessage(L"file error \n" + path);
        return false;
    }
    return ParsePlaceLines(
        reader.GetLineNum(), AToI(reader.GetLine(0)), L',', path,
        [&](std::size_t i) { return IsCommentLine(reader.GetLine(i)); },
        [&](std::size_t i, std::wstring& out) { return LineToWide(reader.GetLine(i), out); }, records);
}

bool ReadPlaceInfoText(const std::wstring& name, const std::wstring& text, C3DPlaceDataList& records)
{
    std::vector<std::wstring> lines;
    SplitString(text, L"\n", lines);
    if (lines.empty()) {
        ShowDataMessage(L"file error \n" + name);
        return false;
    }
    return ParsePlaceLines(
        lines.size(), WToI(lines[0]), L'\t', name, [&](std::size_t i) { return IsCommentLine(lines[i].c_str()); },
        [&](std::size_t i, std::wstring& out) {
            out = lines[i];
            return true;
        },
        records);
}

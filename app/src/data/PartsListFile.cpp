#include "merovant/PartsListFile.h"

#include <map>
#include <set>

#include "DataLines.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "merovant/PartsAssy.h"

using namespace MerovantData;

namespace {

constexpr int kPartsListVersion = 2;

using EntryList = std::vector<std::shared_ptr<PartsAssy>>;

// Parses the lines into one slot each, then links children and instance records through the ids.
template <class IsComment, class ToWide>
bool ParsePartsLines(std::size_t count, int version, wchar_t separator, const std::wstring& where,
                     const std::vector<std::wstring>& titles, IsComment isComment, ToWide toWide,
                     C3DPlaceDataList& records)
{
    EntryList entries(count);
    const std::size_t error = ParseLinesInParallel(version >= 2 ? 1 : 0, count, [&](std::size_t i) {
        if (isComment(i)) return true;
        thread_local std::wstring line;
        thread_local FieldList fields;
        if (!toWide(i, line)) return false;
        SplitFields(line, separator, fields);
        auto entry = std::make_shared<PartsAssy>();
        // A line short of its fourth field gives an entry with the rest empty, as the program always did.
        if (version < 2)
            entry->ParseLineV1(fields, titles);
        else
            entry->ParseLine(fields);
        entries[i] = std::move(entry);
        return true;
    });
    if (error != kNoError) {
        ShowDataMessage(L"error in line " + std::to_wstring(error) + L"\n" + where);
        return false;
    }

    std::map<std::wstring, std::shared_ptr<PartsAssy>> byId;
    for (const auto& slot : entries)
        if (slot && !slot->m_id.empty()) byId[slot->m_id] = slot;
    for (const auto& slot : entries) {
        if (!slot) continue;
        slot->m_children.clear();
        for (const std::wstring& childId : slot->m_childIds) {
            const auto it = byId.find(childId);
            if (it == byId.end()) {
                ShowDataMessage(L"not found parts assy id:" + childId);
                return false;
            }
            slot->m_children.push_back(it->second);
        }
    }
    for (const auto& record : records) {
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        auto& instance = static_cast<C3DPlaceData_Instance&>(*record);
        const auto it = byId.find(instance.m_partsId);
        if (it == byId.end()) {
            ShowDataMessage(L"not found parts assy id:" + instance.m_partsId);
            return false;
        }
        instance.m_pPartsAssy = it->second;
    }
    return true;
}

}  // namespace

bool WritePartsListFile(const std::wstring& path, const C3DPlaceDataList& records,
                        const std::vector<std::wstring>& titles, bool positional)
{
    EntryList entries;
    std::set<std::wstring> written;
    auto add = [&](const std::shared_ptr<PartsAssy>& entry) {
        if (entry && written.insert(entry->m_id).second) entries.push_back(entry);
    };
    for (const auto& record : records)
        if (record && record->GetType() == C3DPlaceData::TYPE_INSTANCE)
            add(static_cast<const C3DPlaceData_Instance&>(*record).m_pPartsAssy);
    // Children without an instance record of their own: the reader needs their lines too.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (const auto& child : entries[i]->m_children) add(child);

    return WriteAnsiLines(path, entries.size() + 1, [&](std::size_t i) {
        if (i == 0) return std::to_wstring(kPartsListVersion);
        const PartsAssy& entry = *entries[i - 1];
        return positional ? entry.ToPositionalString(titles) : entry.ToString(titles);
    });
}

bool ReadPartsListFile(const std::wstring& path, C3DPlaceDataList& records, const std::vector<std::wstring>& titles)
{
    Ky::KyuTextFileReader reader;
    std::string narrowPath;
    if (!Ky::ConvertUnicode2MBS(path, narrowPath) || !reader.Read(narrowPath)) {
        ShowDataMessage(L"cannot open file\n" + path);
        return false;
    }
    if (reader.GetLineNum() == 0) {
        ShowDataMessage(L"empty file\n" + path);
        return false;
    }
    int version = 1;
    std::wstring first;
    if (LineToWide(reader.GetLine(0), first) && IsVersionLine(first)) version = AToI(reader.GetLine(0));
    return ParsePartsLines(
        reader.GetLineNum(), version, L',', path, titles, [&](std::size_t i) { return IsCommentLine(reader.GetLine(i)); },
        [&](std::size_t i, std::wstring& out) { return LineToWide(reader.GetLine(i), out); }, records);
}

bool ReadPartsListText(const std::wstring& name, const std::wstring& text, C3DPlaceDataList& records,
                       const std::vector<std::wstring>& titles)
{
    std::vector<std::wstring> lines;
    SplitString(text, L"\n", lines);
    // The list ends at its first empty line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].empty()) {
            lines.resize(i);
            break;
        }
    if (lines.empty()) {
        ShowDataMessage(L"empty parts_list_str");
        return false;
    }
    const int version = IsVersionLine(lines[0]) ? WToI(lines[0]) : 1;
    return ParsePartsLines(
        lines.size(), version, L'\t', name, titles, [&](std::size_t i) { return IsCommentLine(lines[i].c_str()); },
        [&](std::size_t i, std::wstring& out) {
            out = lines[i];
            return true;
        },
        records);
}

#include "merovant/PartsListFile.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DataLines.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "merovant/PartsAssy.h"

using namespace MerovantData;

namespace {

constexpr int kPartsListVersion = 2;

using EntryList = std::vector<std::shared_ptr<PartsAssy>>;

// The entries by id: one open-addressing table of (hash, line) slots where a later line of the same id wins,
// as it always did; hashes and slots are filled on all threads. Links are then made on all threads, and a
// missing id is reported for the first line (then record) that names one.
class EntryIndex {
public:
    explicit EntryIndex(const EntryList& entries) : m_entries(entries)
    {
        const long long count = static_cast<long long>(entries.size());
        const auto hashes = std::make_unique_for_overwrite<std::size_t[]>(entries.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(entries.size(), kParallelParseLines))
        for (long long i = 0; i < count; ++i)
            if (IsIndexed(i)) hashes[i] = Hash(entries[i]->m_id);
        std::size_t size = 16;
        while (size < 2 * entries.size()) size <<= 1;
        m_mask = size - 1;

        // Neither table is zeroed on one thread first: at this size that would cost as much as the fill.
        m_slots = std::make_unique_for_overwrite<Slot[]>(size);
        const long long slotCount = static_cast<long long>(size);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(size, kParallelParseLines))
        for (long long k = 0; k < slotCount; ++k) m_slots[k] = Slot{0, kEmpty};
            // A slot takes an id once; a later line of that id then replaces an earlier one, whatever the threads'
            // order.
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(entries.size(), kParallelParseLines))
        for (long long i = 0; i < count; ++i) {
            if (!IsIndexed(i)) continue;
            const std::size_t line = static_cast<std::size_t>(i);
            for (std::size_t k = hashes[line] & m_mask;; k = (k + 1) & m_mask) {
                std::atomic_ref<std::size_t> held_line(m_slots[k].line);
                std::size_t held = held_line.load(std::memory_order_acquire);
                if (held == kEmpty) {
                    if (held_line.compare_exchange_strong(held, line, std::memory_order_acq_rel)) {
                        m_slots[k].hash = hashes[line];  // read by Find only, after the fill
                        break;
                    }
                    // Another line took the slot first: judge it as an occupied one.
                }
                if (hashes[held] != hashes[line] || entries[held]->m_id != entries[line]->m_id) continue;
                while (held < line && !held_line.compare_exchange_weak(held, line, std::memory_order_acq_rel)) {
                }
                break;
            }
        }
    }

    const std::shared_ptr<PartsAssy>* Find(const std::wstring& id) const
    {
        const std::size_t hash = Hash(id);
        for (std::size_t k = hash & m_mask;; k = (k + 1) & m_mask) {
            const Slot& slot = m_slots[k];
            if (slot.line == kEmpty) return nullptr;
            if (slot.hash == hash && m_entries[slot.line]->m_id == id) return &m_entries[slot.line];
        }
    }

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    struct Slot {
        std::size_t hash;
        std::size_t line;
    };

    static std::size_t Hash(const std::wstring& id)
    {
        return std::hash<std::wstring_view>{}(id);
    }
    bool IsIndexed(std::size_t i) const
    {
        return m_entries[i] && !m_entries[i]->m_id.empty();
    }

    const EntryList& m_entries;
    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_mask = 0;
};

// The read's own hold on its entries: let go on all threads, as each release is a miss in a cold control block.
struct ReleasedInParallel {
    explicit ReleasedInParallel(std::size_t count) : entries(count) {}
    ~ReleasedInParallel()
    {
        const long long count = static_cast<long long>(entries.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(entries.size(), kParallelParseLines))
        for (long long i = 0; i < count; ++i) entries[i].reset();
    }
    EntryList entries;
};

// Deeper nestings than this overflow the stack when the entries are let go (each frees its children).
constexpr std::size_t kMaxNestingDepth = 1000;

// Why the child links cannot stand, or nothing: a ring ("a > b > a") or a nesting deeper than kMaxNestingDepth,
// found in line order. One walk over the entries, each left for good once its children are done, so a deep nesting
// costs no more than a wide one.
std::wstring FindBadNesting(const EntryList& entries, const std::vector<std::vector<std::size_t>>& childLines)
{
    enum : unsigned char { kNew, kOnPath, kDone };
    std::vector<unsigned char> state(entries.size(), kNew);
    std::vector<std::size_t> levels(entries.size(), 0);     // of the entry and everything below it
    std::vector<std::pair<std::size_t, std::size_t>> path;  // (line, next child)
    for (std::size_t start = 0; start < entries.size(); ++start) {
        if (!entries[start] || state[start] != kNew) continue;
        path.emplace_back(start, 0);
        state[start] = kOnPath;
        while (!path.empty()) {
            auto& [line, next] = path.back();
            if (next == childLines[line].size()) {
                std::size_t below = 0;
                for (const std::size_t child : childLines[line]) below = std::max(below, levels[child]);
                levels[line] = below + 1;
                if (levels[line] > kMaxNestingDepth)
                    return L"parts assy id:" + entries[line]->m_id + L" is nested deeper than " +
                           std::to_wstring(kMaxNestingDepth) + L" levels";
                state[line] = kDone;
                path.pop_back();
                continue;
            }
            const std::size_t child = childLines[line][next++];
            if (state[child] == kDone) continue;
            if (state[child] == kNew) {
                state[child] = kOnPath;
                path.emplace_back(child, 0);
                continue;
            }
            std::wstring ring = L"parts assy contains itself: ";
            std::size_t k = path.size();
            while (path[k - 1].first != child) --k;
            for (; k <= path.size(); ++k) ring += entries[path[k - 1].first]->m_id + L" > ";
            return ring + entries[child]->m_id;
        }
    }
    return {};
}

// Entries that hold each other keep themselves alive: a refused read lets go of every link it made.
void UnlinkChildren(const EntryList& entries)
{
    for (const auto& entry : entries)
        if (entry) entry->m_children.clear();
}

// Parses the lines into one slot each, then links children and instance records through the ids.
template <class IsComment, class ToWide>
bool ParsePartsLines(std::size_t count, int version, wchar_t separator, const std::wstring& where,
                     const std::vector<std::wstring>& titles, IsComment isComment, ToWide toWide,
                     C3DPlaceDataList& records)
{
    ReleasedInParallel table(count);
    EntryList& entries = table.entries;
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

    const EntryIndex byId(entries);
    auto find = [&](const std::wstring& id) { return byId.Find(id); };

    const long long entryCount = static_cast<long long>(entries.size());
    long long badEntry = entryCount;
    std::vector<std::vector<std::size_t>> childLines(entries.size());
#pragma omp parallel for schedule(static) \
    reduction(min                         \
              : badEntry) if (Ky::Parallel::Worth(entries.size(), kParallelParseLines))
    for (long long i = 0; i < entryCount; ++i) {
        PartsAssy* slot = entries[i].get();
        if (!slot) continue;
        slot->m_children.clear();
        for (const std::wstring& childId : slot->m_childIds) {
            const auto* child = find(childId);
            if (!child) {
                badEntry = std::min(badEntry, i);
                break;
            }
            slot->m_children.push_back(*child);
            childLines[i].push_back(static_cast<std::size_t>(child - entries.data()));
        }
    }
    if (badEntry < entryCount) {
        UnlinkChildren(entries);
        for (const std::wstring& childId : entries[badEntry]->m_childIds)
            if (!find(childId)) {
                ShowDataMessage(L"not found parts assy id:" + childId);
                break;
            }
        return false;
    }
    if (const std::wstring bad = FindBadNesting(entries, childLines); !bad.empty()) {
        UnlinkChildren(entries);
        ShowDataMessage(bad);
        return false;
    }

    const long long recordCount = static_cast<long long>(records.size());
    long long badRecord = recordCount;
#pragma omp parallel for schedule(static) \
    reduction(min                         \
              : badRecord) if (Ky::Parallel::Worth(records.size(), kParallelParseLines))
    for (long long i = 0; i < recordCount; ++i) {
        C3DPlaceData* record = records[i].get();
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        auto& instance = static_cast<C3DPlaceData_Instance&>(*record);
        if (const auto* entry = find(instance.m_partsId))
            instance.m_pPartsAssy = *entry;
        else
            badRecord = std::min(badRecord, i);
    }
    if (badRecord < recordCount) {
        ShowDataMessage(L"not found parts assy id:" +
                        static_cast<C3DPlaceData_Instance&>(*records[badRecord]).m_partsId);
        return false;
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
        reader.GetLineNum(), version, L',', path, titles,
        [&](std::size_t i) { return IsCommentLine(reader.GetLine(i)); },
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

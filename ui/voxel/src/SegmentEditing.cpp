// The segment list dialog's changes of its records: new ids, the editing dialogs, deleting and merging, the
// host's entry points, the modifiable record and the listeners.
#include <ppl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "ColorListCtrl.h"
#include "VoxelSegmentMultiDialog.h"
#include "VoxelSegmentSingleDialog.h"
#include "kyfoundation/Strings.h"
#include "kyui/SegmentDataDialog.h"
#include "kywin32/DebugOutput.h"

namespace KyUI {

namespace {

constexpr std::size_t kSegmentSortChunk = 2048;

void SortSegmentIds(std::vector<unsigned short>& ids)
{
    Concurrency::parallel_buffered_sort(ids.begin(), ids.end(), std::less<unsigned short>(), kSegmentSortChunk);
}

// Released with the last copy of a modifiable record's handle: the list and the views show the change.
class Updator {
public:
    Updator(VoxelDialog* voxelDialog, CListCtrl* list) : m_pVoxelDialog(voxelDialog), m_pListCtrl(list) {}
    ~Updator()
    {
        if (m_pListCtrl->m_hWnd) m_pListCtrl->Invalidate();
        // A destructor cannot pass on the refresh's error (a record with codes out of range): the debugger hears it.
        try {
            if (m_pVoxelDialog) m_pVoxelDialog->UpdateView(false, true, false);
        } catch (const std::exception& e) {
            std::wstring message;
            Ky::ConvertMBS2Unicode(e.what(), message);
            OutputDebugStringW((L"segment list: " + message + L"\n").c_str());
        }
    }
    Updator(const Updator&) = delete;
    Updator& operator=(const Updator&) = delete;

private:
    VoxelDialog* m_pVoxelDialog;
    CListCtrl* m_pListCtrl;
};

}  // namespace

void SegmentDataDialog::AddListener(std::shared_ptr<EventListener> listener)
{
    Guard::Add(m_listeners, m_guard, std::move(listener));
}

void SegmentDataDialog::RemoveListener(const EventListener* listener)
{
    Guard::Remove(m_listeners, m_guard, listener);
}

void SegmentDataDialog::NotifyBeforeEdit()
{
    // Guarded as the other notifications, so a listener may add or remove listeners from here as well.
    Guard::Notify(m_listeners, m_guard, [this](EventListener& listener) { listener.OnBeforeEditSegment(this); });
}

void SegmentDataDialog::CreateNewSegment(SegmentData& record)
{
    std::array<bool, 65536> used{};
    for (const SegmentData& segment : m_segments) used[segment.id] = true;
    used[0] = true;
    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) throw std::runtime_error("cannot create new segment");
    record.id = static_cast<unsigned short>(free - used.begin());
}

bool SegmentDataDialog::EditSegmentItem(bool newSegment, SegmentData& record, bool allCandidates, bool* deleted)
{
    std::vector<SegmentData> candidates;
    if (allCandidates) {
        candidates = m_segments;
        const auto same =
            std::find_if(candidates.begin(), candidates.end(), [&](const SegmentData& s) { return s.id == record.id; });
        if (same != candidates.end())
            *same = record;
        else
            candidates.push_back(record);
    } else {
        candidates.push_back(record);
    }
    Concurrency::parallel_buffered_sort(
        candidates.begin(), candidates.end(), [](const SegmentData& a, const SegmentData& b) { return a.id < b.id; },
        kSegmentSortChunk);

    VoxelSegmentSingleDialog dialog(record, candidates, m_bVisualizeLock, newSegment, nullptr);
    if (dialog.DoModal() != IDOK) return false;
    dialog.GetSegmentData(record);
    NotifyBeforeEdit();
    if (dialog.m_bDelete) {
        if (deleted) {
            *deleted = true;
        } else if (int row = 0; GetItemNoFromSegmentId(record.id, row)) {
            DeleteSegment(std::vector<int>{row});
        }
        return false;
    }
    return true;
}

bool SegmentDataDialog::EditMulitiSegments(const std::vector<unsigned short>& ids, EditItems& items)
{
    VoxelSegmentMultiDialog dialog(ids, m_bEnableMerge, m_bVisualizeLock, nullptr);
    if (dialog.DoModal() != IDOK) return false;
    CWaitCursor wait;
    NotifyBeforeEdit();
    if (dialog.m_bDelete) {
        std::vector<int> rows;
        for (const auto& item : items)
            if (item.first != -1) rows.push_back(item.first);
        DeleteSegment(rows);
        return false;
    }

    int count = m_pListCtrl->GetItemCount();
    std::vector<const SegmentData*> added;
    for (auto& [row, record] : items) {
        if (dialog.m_bApplyColor) record.color = dialog.m_btnColor.m_clrSelected;
        if (dialog.m_bApplyName) record.name = dialog.m_strName.GetString();
        if (dialog.m_bApplyDisplay) record.display_type = static_cast<unsigned char>(dialog.m_nDisplayType & 0xFF);
        if (dialog.m_bApplyOpacity) {
            record.opacity_type = static_cast<unsigned char>(dialog.m_nOpacityType & 0xFF);
            record.opacity = static_cast<unsigned char>(dialog.m_nOpacity & 0xFF);
        }
        if (dialog.m_bApplyLock) record.lock = dialog.m_nLock == 0;
        if (row == -1) {
            row = count++;
            added.push_back(&record);
        } else {
            SetSegmentItem(record, row);
        }
    }
    AddSegmentItems(added);

    if (dialog.m_bMerge && !ids.empty()) {
        const unsigned short survivor = *std::min_element(ids.begin(), ids.end());
        for (const auto& [row, record] : items)
            if (record.id != survivor) m_pListCtrl->SetItemState(row, 0, LVIS_SELECTED);
        std::vector<unsigned short> merged;
        for (unsigned short id : ids)
            if (id != survivor) {
                m_aSegmentLock[id] = false;
                merged.push_back(id);
            }
        DeleteSegmentFromCtrlList(merged);
        Guard::Notify(m_listeners, m_guard, [&ids](EventListener& listener) { listener.OnMergeSegment(ids); });
    }
    return true;
}

void SegmentDataDialog::EditSegment()
{
    std::vector<int> rows = GetSelectedSegmentRowIndex();
    std::erase_if(rows, [this](int row) { return row < 0 || static_cast<size_t>(row) >= m_segments.size(); });
    if (rows.empty()) return;
    if (rows.size() == 1) {
        SegmentData record = m_segments[static_cast<size_t>(rows.front())];
        if (!EditSegmentItem(false, record, false, nullptr)) return;
        SetSegmentItem(record, rows.front());
        RefreshSegmentColors();
        return;
    }
    std::vector<unsigned short> ids;
    EditItems items;
    for (int row : rows) {
        ids.push_back(m_segments[static_cast<size_t>(row)].id);
        items.emplace_back(row, m_segments[static_cast<size_t>(row)]);
    }
    if (EditMulitiSegments(ids, items)) RefreshSegmentColors();
}

bool SegmentDataDialog::AddSegmentItemFromOutside(unsigned short& id, bool createNew, bool* deleted)
{
    SegmentData record;
    if (createNew) {
        CreateNewSegment(record);
        const unsigned short created = record.id;
        if (!EditSegmentItem(true, record, true, deleted)) return false;
        // The user may have picked an existing segment instead of the new id.
        if (record.id == created) AddSegmentItem(record);
    } else {
        const bool existed = GetSegmentFromSegmentId(id, record);
        if (!existed) record.id = id;
        if (!EditSegmentItem(false, record, false, nullptr)) return false;
        if (!existed) AddSegmentItem(record);
    }
    id = record.id;
    int row = 0;
    if (!GetItemNoFromSegmentId(id, row)) return false;
    SetSegmentItem(record, row);
    RefreshSegmentColors();
    return true;
}

bool SegmentDataDialog::EditSegmentItemsFromOutside(const std::vector<unsigned short>& ids)
{
    std::vector<unsigned short> sorted(ids);
    SortSegmentIds(sorted);
    EditItems items;
    std::vector<unsigned short> found;
    for (size_t row = 0; row < m_segments.size(); ++row) {
        if (!std::binary_search(sorted.begin(), sorted.end(), m_segments[row].id)) continue;
        items.emplace_back(static_cast<int>(row), m_segments[row]);
        found.push_back(m_segments[row].id);
    }
    SortSegmentIds(found);
    std::vector<unsigned short> missing;
    std::set_difference(sorted.begin(), sorted.end(), found.begin(), found.end(), std::back_inserter(missing));
    for (unsigned short id : missing) {
        SegmentData record;
        record.id = id;
        items.emplace_back(-1, record);
    }
    if (items.empty()) return false;
    if (!EditMulitiSegments(sorted, items)) return false;
    RefreshSegmentColors();
    return true;
}

void SegmentDataDialog::DeleteSegment(const std::vector<int>& rows)
{
    std::vector<unsigned short> ids;
    for (int row : rows) {
        if (row < 0 || static_cast<size_t>(row) >= m_segments.size()) continue;
        const unsigned short id = m_segments[static_cast<size_t>(row)].id;
        ids.push_back(id);
        m_aSegmentLock[id] = false;
        m_pListCtrl->SetItemState(row, 0, LVIS_SELECTED);
    }
    DeleteSegmentFromCtrlList(ids);
    m_pListCtrl->Invalidate();
    RefreshSegmentColors();
    Guard::Notify(m_listeners, m_guard, [&ids](EventListener& listener) { listener.OnDeleteSegment(ids); });
}

void SegmentDataDialog::DeleteSegment()
{
    DeleteSegment(GetSelectedSegmentRowIndex());
}

void SegmentDataDialog::DeleteSegmentFromCtrlList(const std::vector<unsigned short>& ids)
{
    std::vector<unsigned short> sorted(ids);
    SortSegmentIds(sorted);
    std::erase_if(m_segments,
                  [&sorted](const SegmentData& s) { return std::binary_search(sorted.begin(), sorted.end(), s.id); });
    m_pListCtrl->SetItemCountEx(static_cast<int>(m_segments.size()), LVSICF_NOINVALIDATEALL);
}

std::pair<VoxelDialog::SegmentData*, std::shared_ptr<void>> SegmentDataDialog::GetModifiableSegmentData(
    unsigned short id)
{
    const auto found =
        std::find_if(m_segments.begin(), m_segments.end(), [id](const SegmentData& s) { return s.id == id; });
    std::shared_ptr<void> handle = std::make_shared<Updator>(m_pVoxelDialog, m_pListCtrl);
    return {found != m_segments.end() ? &*found : nullptr, std::move(handle)};
}

}  // namespace KyUI

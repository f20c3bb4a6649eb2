#pragma once
// KyUI::SegmentDataDialog: the panel beside the voxel dialog that lists a volume's segments (id, display,
// colour, name, lock) and edits the segment border. It owns the segment records, keeps per-id lock and host
// selection flags, opens the segment editing dialogs, and after each change asks its voxel dialog to refresh
// the views. The voxel dialog must be set before the window is made.
#include <afxwin.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "kyui/ListenerGuard.h"
#include "kyui/VoxelDialog.h"

namespace KyUI {

class CColorListCtrl;

class SegmentDataDialog : public CExtResizableDialog {
    DECLARE_DYNAMIC(SegmentDataDialog)
public:
    enum { IDD = 2112 };

    using SegmentData = VoxelDialog::SegmentData;
    using PresetData = VoxelDialog::PresetData;

    // What the owner of the voxel data hears of the segment changes.
    class EventListener {
    public:
        virtual ~EventListener() = default;
        // Before the records change: the Delete key, and OK in either editing dialog.
        virtual void OnBeforeEditSegment(SegmentDataDialog* dialog) = 0;
        // The ids of the deleted segments, in the order of their rows.
        virtual void OnDeleteSegment(const std::vector<unsigned short>& ids) = 0;
        // All ids of a merge, the survivor (the smallest) included, as the editing dialog had them.
        virtual void OnMergeSegment(const std::vector<unsigned short>& ids) = 0;
    };

    explicit SegmentDataDialog(CWnd* parent);
    ~SegmentDataDialog() override;

    void SetVoxelDialog(VoxelDialog* dialog) { m_pVoxelDialog = dialog; }
    VoxelDialog* GetVoxelDialog() const { return m_pVoxelDialog; }

    // The preset's share of the segment list: border width, alpha and colour, and the records.
    void SetParameter(const PresetData& preset);
    void GetParameter(PresetData& preset);

    void GetSegmentBorderInfo(unsigned long& color, int& alpha, int& width) const;
    // The first record of the id, or null.
    const SegmentData* GetSegmentData(unsigned short id) const;
    // Copies the record of the row; out of range leaves `out` as it was.
    void GetSegmentFromItemNo(int row, SegmentData& out);
    void GetSegmentItems(std::vector<SegmentData>& out);
    // Takes the records as they are; the row count, colours and lock flags stay as they were.
    void SwapSegmentItems(std::vector<SegmentData>&& records);
    // Sorts the rows by a column (2, the colour, leaves them) and keeps the same ids selected.
    void OnSegmentHeaderClicked(int column, bool ascending);
    // Shows or hides the Lock column; clears every lock flag.
    void VisualizeLockColumn(bool visible);
    void SetEnableMerge(bool enable) { m_bEnableMerge = enable; }
    const std::array<bool, 65536>& GetSegmentLockAry() const { return m_aSegmentLock; }
    void SetSelectedSegmentAry(const std::array<bool, 65536>& flags);
    void GetSegmentSelectedAry(std::array<bool, 65536>& out) const { out = m_aSegmentSelected; }
    const CListCtrl& GetListCtrl() const;

    // For the host: adds a segment (a new id, or the given one) through the single editing dialog, or edits
    // several by id through the multi dialog. `id` returns the id the user settled on. With `deleted`, a Delete
    // in the dialog only sets it.
    bool AddSegmentItemFromOutside(unsigned short& id, bool createNew, bool* deleted);
    bool EditSegmentItemsFromOutside(const std::vector<unsigned short>& ids);
    // The record of the id (null when absent) for change in place, and a handle whose release redraws the list
    // and refreshes the views. The pointer is good until the records change.
    std::pair<SegmentData*, std::shared_ptr<void>> GetModifiableSegmentData(unsigned short id);

    void AddListener(std::shared_ptr<EventListener> listener);
    void RemoveListener(const EventListener* listener);
    const std::vector<std::shared_ptr<EventListener>>& GetListeners() const { return m_listeners; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    afx_msg void OnEnKillfocusEditBorder(UINT id);
    afx_msg void OnNMDblclkSegmentList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetdispinfoList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    friend class CColorListCtrl;
    using Guard = ListenerGuard<EventListener>;
    using EditItems = std::vector<std::pair<int, SegmentData>>;

    void SetSegmentItem(const SegmentData& record, int row);
    void AddSegmentItem(const SegmentData& record);
    void AddSegmentItems(const std::vector<const SegmentData*>& records);
    bool GetItemNoFromSegmentId(unsigned short id, int& row);
    bool GetSegmentFromSegmentId(unsigned short id, SegmentData& out);
    std::vector<int> GetSelectedSegmentRowIndex() const;
    // The id of the row's record; 0 for a row without one.
    unsigned short SegmentIdOfRow(int row) const;
    void OnKeyDownEditSegment(WPARAM key);
    // The segment colours of the views.
    void RefreshSegmentColors();
    // Every control of the exchange still has its window.
    bool ControlsAlive() const;

    void CreateNewSegment(SegmentData& record);
    bool EditSegmentItem(bool newSegment, SegmentData& record, bool allCandidates, bool* deleted);
    bool EditMulitiSegments(const std::vector<unsigned short>& ids, EditItems& items);
    void EditSegment();
    void DeleteSegment(const std::vector<int>& rows);
    void DeleteSegment();
    void DeleteSegmentFromCtrlList(const std::vector<unsigned short>& ids);
    void NotifyBeforeEdit();

    int m_nBorderAlpha = 255;
    int m_nBorderWidth = 0;
    CExtColorButton m_btnBorderColor;
    CColorListCtrl* m_pListCtrl;
    CExtGroupBox m_grpSegment;
    std::array<CExtLabel, 3> m_lblBorder;
    std::vector<std::shared_ptr<EventListener>> m_listeners;
    std::weak_ptr<Guard> m_guard;
    bool m_bEnableMerge = false;
    std::vector<SegmentData> m_segments;
    std::array<bool, 65536> m_aSegmentLock{};
    std::array<bool, 65536> m_aSegmentSelected{};
    bool m_bVisualizeLock = false;
    VoxelDialog* m_pVoxelDialog = nullptr;
};

}  // namespace KyUI

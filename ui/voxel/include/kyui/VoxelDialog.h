#pragma once
// KyUI::VoxelDialog: the child dialog that sets how voxel volumes are shown in every 3D view (value range,
// brightness, threshold, gradation or colour-map display, highlight colours, named presets). Its settings reach
// the model drawers through one view updater per drawer; listeners hear of new colours, ranges and tables. It
// also holds the display records (one segment, one named preset) and the reader and writer of the preset file.
#include <afxwin.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kyui/ColorMap.h"
#include "kyui/ListenerGuard.h"
#include "opennurbs_color.h"

namespace Ky {
class KyvModelDrawer;
class KyvView;
}  // namespace Ky

namespace KyUI {

class SegmentDataDialog;

class VoxelDialog : public CExtResizableDialog {
    DECLARE_DYNAMIC(VoxelDialog)
public:
    enum { IDD = 2082 };

    // The display record of one voxel segment.
    struct SegmentData {
        SegmentData();

        bool operator==(const SegmentData& other) const = default;
        // The drawer's segment colour code; throws on a display or opacity type out of range.
        ON_Color EncodeColor() const;

        unsigned short id = 0;
        unsigned char display_type = 1;  // 0 volume colour, 1 segment colour, 2 hidden
        unsigned char opacity_type = 1;  // 0 as the volume, 1 `opacity` percent
        unsigned char opacity = 100;
        unsigned long color = 0x00FFFFFF;  // COLORREF
        std::wstring name;
        bool lock = true;
    };

    // One named set of voxel display settings with its segments. Copies share the colour map.
    struct PresetData {
        std::wstring sName;
        int bCheckV = 1;
        int bCheckG = 0;
        int bCheckM = 0;
        int bReverse = 0;
        int nV = 0x7FFF;
        int nS = 0;
        int nE = 0xFFFF;
        int nAlphaS = 0;
        int nAlphaE = 255;
        int nAlphaB = 255;
        unsigned long colorV = 0x0098FB98;  // RGB(152, 251, 152)
        unsigned long colorS = 0x00000000;
        unsigned long colorE = 0x00FFFFFF;
        std::array<unsigned long, 2> colorP = {0x00FF00FF, 0x000000FF};  // hit magenta, picked red
        unsigned long colorB = 0x00FF0000;                               // blue
        int nWidthB = 0;
        std::array<int, 2> range = {0, 65535};
        int brightness = 1;
        std::shared_ptr<ColorMap> pColorMap;
        std::vector<SegmentData> segments;
    };

    using PresetMap = std::map<std::wstring, PresetData>;

    // Pushes the dialog's settings into one model drawer, for the views that draw through it. A host may
    // derive its own and hand it in with SetViewUpdater.
    class ViewUpdater {
    public:
        explicit ViewUpdater(Ky::KyvView* view);
        // Each builds a fresh table from the dialog and hands the drawer a copy; true when the drawer changed.
        virtual bool OnUpdateVolumeColor();
        virtual bool OnUpdateSegmentColor();
        virtual bool OnUpdateSegmentBorder();

        VoxelDialog* m_pDialog = nullptr;
        Ky::KyvModelDrawer* m_pDrawer = nullptr;
        std::vector<Ky::KyvView*> m_views;
    };

    class EventListener {
    public:
        virtual ~EventListener() = default;
        // hit: the hit colour changed, else the picked colour.
        virtual void OnChangePickColor(bool hit, COLORREF colour) = 0;
        virtual void OnChangeRange(unsigned short min, unsigned short max) = 0;
        virtual void OnUpdateVolumeColorTable(const std::array<ON_Color, 65536>& table) = 0;
    };

    explicit VoxelDialog(CWnd* parent = nullptr);
    ~VoxelDialog() override;

    // False unless the threshold display is on; the threshold as shown (minus the offset).
    bool GetThreshold(int* value) const;
    // Raw values are shown minus `offset`; the range span returns to 0..65535.
    void SetOffset(unsigned short offset);
    unsigned short GetOffset() const { return m_offset; }
    // The raw span {lo, hi} that the range may take; the range, and the values inside it, are fitted into it.
    void SetRangeMinMax(int* const limits);

    // Forwards to the attached segment list; without one they do nothing and give false, null or nothing.
    bool AddSegmentItemFromOutside(unsigned short& id, bool createNew, bool* deleted);
    bool EditSegmentItemsFromOutside(std::vector<unsigned short>& ids);
    const SegmentData* GetSegmentData(unsigned short id) const;
    std::pair<SegmentData*, std::shared_ptr<void>> GetModifiableSegmentData(unsigned short id);
    void SetSelectedSegmentAry(const std::array<bool, 65536>& flags);
    // All false without a segment list.
    const std::array<bool, 65536>& GetSegmentLockAry() const;
    // Appends the selected segment ids in ascending order; `ids` is not emptied first.
    void GetSegmentSelectedAry(std::vector<unsigned short>& ids) const;

    // Reads a ".vop" file, or else the older single-preset file. On failure shows the error in a message box,
    // returns false and leaves `current` and `presets` as they were. Presets whose values the dialog would
    // refuse (range, brightness, alphas, border width) fail the load.
    static bool LoadPreset(const wchar_t* path, std::wstring& current, PresetMap& presets);
    // Replaces the presets by the file's and applies its current one; false (shown) leaves the dialog as it was.
    bool ImportPreset(const wchar_t* path);
    // Stores the shown settings under the combo's text, then writes every preset; false after a refused value
    // or a shown write error.
    bool ExportPreset(const wchar_t* path);

    // Brings the settings to every open view: the volume table, the segment table, the segment border.
    void UpdateView(bool volume, bool segment, bool border);
    // A change made outside the dialog's own controls: the preset selection goes, then UpdateView.
    void OnEdited(bool volume, bool segment, bool border);
    // Forgets the presets and returns to the default settings, offset 0 and the full span.
    void Reset();
    void SetParameter(const PresetData& preset);
    void GetParameter(PresetData& preset);

    // Changes made during a notification take effect when it ends.
    void AddListener(std::shared_ptr<EventListener> listener);
    void RemoveListener(const EventListener* listener);
    const std::vector<std::shared_ptr<EventListener>>& GetListeners() const { return m_listeners; }

    // An updater for a drawer already served is not kept; its views join the served one's.
    void SetViewUpdater(std::shared_ptr<ViewUpdater> updater);
    // Releases every updater.
    void ClearViewUpdater(Ky::KyvView* view);
    const std::vector<std::shared_ptr<ViewUpdater>>& GetViewUpdaters() const { return m_viewUpdaters; }

    SegmentDataDialog* GetSegmentDataDialog() const { return m_pSegmentDataDialog; }
    void SetSegmentDataDialog(SegmentDataDialog* dialog) { m_pSegmentDataDialog = dialog; }

    const std::array<int, 2>& GetRangeLimit() const { return m_rangeLimit; }
    const PresetMap& GetPresets() const { return m_presets; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Keeps the values inside the range, and tells the sliders, the spins and the listeners.
    void UpdateSliderRange();
    void SyncSliderPosToEditBox();
    // The default blue-to-red map over the range, unless there is a map.
    void InitializeColorMap();
    void UpdateColorMapImage();
    // Stores the shown settings as the preset named by the combo's text; false when a value is refused.
    bool UpdatePreset();

    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnBnClickedRegisterButton();
    afx_msg void OnBnClickedDeleteButton();
    afx_msg void OnBnClickedImportButton();
    afx_msg void OnBnClickedExportButton();
    afx_msg void OnBnClickedColorMapButton();
    afx_msg void OnBnClickedCheckReverse();
    afx_msg void OnBnClickedCheckColor(UINT id);
    afx_msg void OnEnKillfocusEditBrightness(UINT id);
    afx_msg void OnEnKillfocusEditRange(UINT id);
    afx_msg void OnEnKillfocusEditVolume(UINT id);
    afx_msg void OnCbnEditchangeComboPreset();
    afx_msg void OnCbnSelchangePresetCombo();
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    using Guard = ListenerGuard<EventListener>;

    void DDX_TextOffset(CDataExchange* pDX, int id, int& value) const;
    void DDV_MinMaxIntOffset(CDataExchange* pDX, int value, int min, int max) const;
    void UpdateEnablePreset();
    // The three mode boxes act as one choice; `id` is the box just clicked (0 none).
    void UpdateEnable(unsigned int id);
    void UpdateContinuousVolume();
    void ClearPresetSelection();
    CString PresetText() const;
    // The combo entry showing exactly `name`, or CB_ERR.
    int FindPresetEntry(const std::wstring& name) const;
    void SetScreening(bool on);
    // The shown display settings and highlight colours into `preset` (not its name, map or segment part).
    void GetDisplayFields(PresetData& preset) const;
    // Calls every listener; listeners added or removed meanwhile take effect when the outermost call ends.
    template <class Call>
    void Notify(Call&& call)
    {
        Guard::Notify(m_listeners, m_guard, std::forward<Call>(call));
    }

    // The settings shown by the controls, in the meaning of the PresetData fields of the same names.
    int bCheckV = 1;
    int bCheckG = 0;
    int bCheckM = 0;
    int bReverse = 0;
    int nV = 0x7FFF;
    int nS = 0;
    int nE = 0xFFFF;
    int nAlphaS = 0;
    int nAlphaE = 255;
    std::array<int, 2> range = {0, 65535};
    int brightness = 1;
    bool m_bValidate = true;
    // The window is going: an edit that loses the focus as its control goes commits nothing.
    bool m_bDestroying = false;
    std::array<int, 2> m_rangeLimit = {0, 65535};
    std::shared_ptr<ColorMap> m_pColorMap;
    unsigned short m_offset = 0;
    std::vector<std::shared_ptr<EventListener>> m_listeners;
    std::weak_ptr<Guard> m_guard;
    SegmentDataDialog* m_pSegmentDataDialog = nullptr;
    std::vector<std::shared_ptr<ViewUpdater>> m_viewUpdaters;
    PresetMap m_presets;

    std::array<CExtGroupBox, 7> m_groups;       // 3100-3106
    std::array<CExtCheckBox, 4> m_checks;       // 3500-3503
    std::array<CExtButton, 4> m_presetButtons;  // 3600-3603
    std::array<CExtEdit, 8> m_edits;            // 3200-3207
    std::array<CExtLabel, 11> m_labels;         // 3000-3010
    CExtSpinWnd m_spinBrightness;               // 3210
    std::array<CExtSpinWnd, 5> m_spins;         // 3300-3304
    CExtSliderWnd m_sliderV;                    // 3400
    CExtSliderWnd m_sliderS;                    // 3401
    CExtSliderWnd m_sliderE;                    // 3402
    CExtColorButton m_btnColorV;                // 3604
    CExtColorButton m_btnColorS;                // 3605
    CExtColorButton m_btnColorE;                // 3606
    CExtColorButton m_btnColorHit;              // 3607
    CExtColorButton m_btnColorPicked;           // 3608
    CExtComboBox m_comboPreset;                 // 2078
    CMFCButton m_btnColorMap;                   // 3610
};

// Writes a ".vop" file through a temporary file, so a failure keeps the old one; the error is shown in a
// message box and the result is false.
bool SaveVoxelPresetFile(const wchar_t* path, const std::wstring& current, const VoxelDialog::PresetMap& presets);

}  // namespace KyUI

#pragma once
// KyUI::VoxelChannelDialog: the panel that decides how a volume of 1 to 16 channels is reduced to one value per
// voxel in every 3D view: one chosen channel, or a weighted blend of the ticked channels. Settings apply at
// once; they can be kept as named presets and the preset table written to and read from a ".chp" file.
#include <afxwin.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KyUI {

class VoxelChannelDialog : public CExtResizableDialog {
    DECLARE_DYNAMIC(VoxelChannelDialog)
public:
    enum { IDD = 2126 };
    static constexpr size_t MaxChannels = 16;

    struct PresetData {
        PresetData() = default;
        PresetData(const PresetData&) = default;
        PresetData(PresetData&&) = default;
        PresetData& operator=(const PresetData&) = default;
        PresetData& operator=(PresetData&&) = default;
        ~PresetData() = default;
        bool operator==(const PresetData& other) const = default;

        std::wstring name;
        int selected_channel = 0;  // -1 blend mode, else the channel shown alone
        // Per channel: takes part in the blend, and the weight in thousandths (-1000..1000).
        std::array<std::pair<bool, int>, MaxChannels> blends{};
    };
    using PresetMap = std::map<std::wstring, PresetData>;

    explicit VoxelChannelDialog(CWnd* parent);
    ~VoxelChannelDialog() override;

    // Rows "Channel 0" to "Channel F" for `count` channels; throws "unsupported voxel channel" outside 1..16.
    void LimitChannel(size_t count);
    // One row per name; throws "unsupported channel size" for no names or more than 16. Single mode with
    // channel 0, no presets; the views are not updated.
    void LimitChannel(const std::vector<std::wstring>& names);
    // The channel value the weighted blend treats as zero, from the next view update on.
    void SetOffset(unsigned short offset) { m_offset = offset; }
    // Replaces the preset table from a ".chp" file and applies its current preset; a failure is shown in a
    // message box, keeps everything as it was and gives false.
    bool ImportPreset(const wchar_t* path);
    // Writes the preset table through a temporary file (the old file stays on failure); false without presets
    // or after a shown failure.
    bool ExportPreset(const wchar_t* path);

    const PresetMap& GetPresets() const { return m_presets; }
    unsigned short GetOffset() const { return m_offset; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnBnClickedRegisterButton();
    afx_msg void OnBnClickedDeleteButton();
    afx_msg void OnBnClickedImportButton();
    afx_msg void OnBnClickedExportButton();
    afx_msg void OnCbnEditchangeComboPreset();
    afx_msg void OnCbnSelchangeSingle();
    afx_msg void OnCbnSelchangePreset();
    afx_msg void OnCheckButtonClickedRange(UINT id);
    afx_msg void OnKillFocusRange(UINT id);
    DECLARE_MESSAGE_MAP()

    void UpdateEnablePreset();
    void UpdateEnableAll(bool blend);
    void UpdateEnableChannel(size_t channel);
    void AdjustBlendGroupSize();
    void SetValue(size_t channel, int value);
    // Hands every distinct model drawer of the open views a new blender of the settings and redraws the views.
    void UpdateView();

private:
    void ApplyPreset(const std::wstring& name);
    void ClearPresetSelection();
    // The channel that single mode shows: the channel list's selection, channel 0 when it has none.
    size_t SelectedChannel() const;

    PresetMap m_presets;
    unsigned short m_offset = 0;

    CExtGroupBox m_presetGroup;
    CExtComboBox m_presetCombo;
    CExtButton m_registerButton;
    CExtButton m_deleteButton;
    CExtButton m_importButton;
    CExtButton m_exportButton;
    CExtGroupBox m_singleGroup;
    CExtCheckBox m_singleCheck;
    CExtComboBox m_channelCombo;
    CExtGroupBox m_blendGroup;
    CExtCheckBox m_blendCheck;
    std::array<CExtCheckBox, MaxChannels> m_channelChecks;
    std::array<CExtSliderWnd, MaxChannels> m_sliders;
    std::array<CExtEdit, MaxChannels> m_edits;
    std::array<CExtSpinWnd, MaxChannels> m_spins;
};

}  // namespace KyUI

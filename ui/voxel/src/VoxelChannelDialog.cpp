/*
 * Lets the user show one channel of a volume or blend several with a weight each, and store such
 * settings as named presets. The controls themselves hold the current state: handlers change them,
 * and UpdateView reads them back, gives every model drawer it finds a matching blender and redraws
 * the views. Each row's slider, spin and edit hold the same number, which SetValue writes to all
 * three. An entry's index in the preset combo must equal its position in m_presets, because
 * registering and applying a preset turn one into the other.
 */
#include "kyui/VoxelChannelDialog.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>

#include "ChannelPresetFile.h"
#include "VoxelChannelResourceIds.h"
#include "VoxelElementBlenderSelectChannel.h"
#include "VoxelElementBlenderWeightChannel.h"
#include "kyfoundation/Strings.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvView.h"
#include "kyui/CollectViews.h"

namespace KyUI {

namespace {

// Slider and spin limits; UpdateView divides by 1000, so they stand for weights from -1 to 1.
constexpr int kMinValue = -1000;
constexpr int kMaxValue = 1000;

// An optional single sign and one or more decimal digits, nothing else, within the int range.
bool ParseChannelValue(const CString& text, int& value)
{
    // Only one sign is skipped, so "+-5" fails at the digit test and a sign alone fails as empty.
    // The output is written only on success.
    const wchar_t* s = text.GetString();
    bool negative = false;
    if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
    if (!*s) return false;
    long long v = 0;
    for (; *s; ++s) {
        if (*s < L'0' || *s > L'9') return false;
        v = v * 10 + (*s - L'0');
        // Stopping here keeps the sum far from overflow however long the text is. One more than
        // INT_MAX is let through so that "-2147483648" still parses; without the minus sign the
        // check after the loop refuses it.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

void ShowChannelPresetError(const char* what)
{
    std::wstring text;
    const std::string narrow(what);
    // If the conversion fails, each byte is widened by itself so that some text is still shown.
    if (!Ky::ConvertMBS2Unicode(narrow, text)) text.assign(narrow.begin(), narrow.end());
    AfxMessageBox(text.c_str(), MB_OK);
}

bool Ticked(const CButton& button)
{
    return button.GetCheck() == BST_CHECKED;
}

}  // namespace

// The range entries hand the handlers a control id, and the handlers subtract the first id to get
// the row. The ids of one kind must therefore stay consecutive and in row order.
IMPLEMENT_DYNAMIC(VoxelChannelDialog, CExtResizableDialog)

BEGIN_MESSAGE_MAP(VoxelChannelDialog, CExtResizableDialog)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_BN_CLICKED(IDC_KYUI_CHANNEL_REGISTER, &VoxelChannelDialog::OnBnClickedRegisterButton)
ON_BN_CLICKED(IDC_KYUI_CHANNEL_DELETE, &VoxelChannelDialog::OnBnClickedDeleteButton)
ON_BN_CLICKED(IDC_KYUI_CHANNEL_IMPORT, &VoxelChannelDialog::OnBnClickedImportButton)
ON_BN_CLICKED(IDC_KYUI_CHANNEL_EXPORT, &VoxelChannelDialog::OnBnClickedExportButton)
ON_CBN_EDITCHANGE(IDC_KYUI_CHANNEL_PRESET, &VoxelChannelDialog::OnCbnEditchangeComboPreset)
ON_CBN_SELCHANGE(IDC_KYUI_CHANNEL_LIST, &VoxelChannelDialog::OnCbnSelchangeSingle)
ON_CBN_SELCHANGE(IDC_KYUI_CHANNEL_PRESET, &VoxelChannelDialog::OnCbnSelchangePreset)
ON_CONTROL_RANGE(BN_CLICKED, IDC_KYUI_CHANNEL_SINGLE, IDC_KYUI_CHANNEL_BLEND,
                 &VoxelChannelDialog::OnCheckButtonClickedRange)
ON_CONTROL_RANGE(BN_CLICKED, IDC_KYUI_CHANNEL_CHECK_FIRST, IDC_KYUI_CHANNEL_CHECK_LAST,
                 &VoxelChannelDialog::OnCheckButtonClickedRange)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_KYUI_CHANNEL_EDIT_FIRST, IDC_KYUI_CHANNEL_EDIT_LAST,
                 &VoxelChannelDialog::OnKillFocusRange)
END_MESSAGE_MAP()

VoxelChannelDialog::VoxelChannelDialog(CWnd* parent) : CExtResizableDialog(IDD_KYUI_VOXEL_CHANNEL, parent) {}

// The window goes while the member controls still exist; they are destroyed only after this body.
VoxelChannelDialog::~VoxelChannelDialog()
{
    if (m_hWnd) DestroyWindow();
}

// Row i of the arrays is bound to the first id of each kind plus i, the same numbering the
// template uses when it creates the rows.
void VoxelChannelDialog::DoDataExchange(CDataExchange* pDX)
{
    CExtResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_PRESET_GROUP, m_presetGroup);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_PRESET, m_presetCombo);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_REGISTER, m_registerButton);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_DELETE, m_deleteButton);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_IMPORT, m_importButton);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_EXPORT, m_exportButton);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_SINGLE_GROUP, m_singleGroup);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_SINGLE, m_singleCheck);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_LIST, m_channelCombo);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_BLEND_GROUP, m_blendGroup);
    DDX_Control(pDX, IDC_KYUI_CHANNEL_BLEND, m_blendCheck);
    for (int i = 0; i < static_cast<int>(MaxChannels); ++i) {
        const size_t c = static_cast<size_t>(i);
        DDX_Control(pDX, IDC_KYUI_CHANNEL_CHECK_FIRST + i, m_channelChecks[c]);
        DDX_Control(pDX, IDC_KYUI_CHANNEL_SLIDER_FIRST + i, m_sliders[c]);
        DDX_Control(pDX, IDC_KYUI_CHANNEL_EDIT_FIRST + i, m_edits[c]);
        DDX_Control(pDX, IDC_KYUI_CHANNEL_SPIN_FIRST + i, m_spins[c]);
    }
}

// The base call comes first because it runs the data exchange that attaches the member controls;
// the ranges and LimitChannel below need their windows.
BOOL VoxelChannelDialog::OnInitDialog()
{
    CExtResizableDialog::OnInitDialog();
    for (UINT id : {IDC_KYUI_CHANNEL_PRESET_GROUP, IDC_KYUI_CHANNEL_SINGLE_GROUP, IDC_KYUI_CHANNEL_BLEND_GROUP,
                    IDC_KYUI_CHANNEL_PRESET, IDC_KYUI_CHANNEL_LIST})
        AddAnchor(id, __RDA_LT, __RDA_RT);
    for (UINT id :
         {IDC_KYUI_CHANNEL_REGISTER, IDC_KYUI_CHANNEL_DELETE, IDC_KYUI_CHANNEL_IMPORT, IDC_KYUI_CHANNEL_EXPORT})
        AddAnchor(id, __RDA_RT);
    for (UINT i = 0; i < MaxChannels; ++i) {
        AddAnchor(IDC_KYUI_CHANNEL_EDIT_FIRST + i, __RDA_RT);
        AddAnchor(IDC_KYUI_CHANNEL_SPIN_FIRST + i, __RDA_RT);
        AddAnchor(IDC_KYUI_CHANNEL_SLIDER_FIRST + i, __RDA_LT, __RDA_RT);
    }
    for (size_t i = 0; i < MaxChannels; ++i) {
        // Slider and spin share one range, so a position read from one can be set on the other
        // unchanged.
        m_sliders[i].SetRange(kMinValue, kMaxValue, FALSE);
        m_spins[i].SetRange32(kMinValue, kMaxValue);
    }
    ShowSizeGrip(FALSE);
    // Starts with a single channel, "Channel 0", until a caller sets the real number.
    LimitChannel(1);
    return TRUE;
}

// Makes default names with a hexadecimal index, so channel 10 becomes "Channel A", and passes them
// to the other overload. A count of zero or above MaxChannels throws before anything changes.
void VoxelChannelDialog::LimitChannel(size_t count)
{
    if (count < 1 || count > MaxChannels) throw std::runtime_error("unsupported voxel channel");
    std::vector<std::wstring> names;
    for (size_t i = 0; i < count; ++i) {
        CString name;
        name.Format(L"Channel %X", static_cast<unsigned int>(i));
        names.emplace_back(name.GetString());
    }
    LimitChannel(names);
}

// Fits the dialog to a new set of channels: visible rows go back to unticked and 0, the mode to
// single with channel 0, and all presets are dropped. An unsuitable number of names throws before
// any control is touched. The views are not redrawn here.
void VoxelChannelDialog::LimitChannel(const std::vector<std::wstring>& names)
{
    if (names.empty() || names.size() > MaxChannels) throw std::runtime_error("unsupported channel size");
    m_channelCombo.ResetContent();
    for (size_t i = 0; i < MaxChannels; ++i) {
        const bool shown = i < names.size();
        for (CWnd* control : {static_cast<CWnd*>(&m_channelChecks[i]), static_cast<CWnd*>(&m_sliders[i]),
                              static_cast<CWnd*>(&m_edits[i]), static_cast<CWnd*>(&m_spins[i])})
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        if (!shown) continue;  // a hidden row keeps its tick and value
        m_channelCombo.AddString(names[i].c_str());
        m_channelChecks[i].SetWindowText(names[i].c_str());
        m_channelChecks[i].SetCheck(BST_UNCHECKED);
        SetValue(i, 0);
    }
    m_channelCombo.SetCurSel(0);
    ClearPresetSelection();
    m_presetCombo.ResetContent();
    m_presets.clear();
    // Must follow the showing and hiding above, since the frame is measured from the last visible
    // row.
    AdjustBlendGroupSize();
    UpdateEnableAll(false);
    UpdateEnablePreset();
}

// Writes one value to all three controls of a row. It does not clamp; OnKillFocusRange does so
// before calling. Handlers compare slider with spin to detect a change, so setting only one of
// them would look like a user's move.
void VoxelChannelDialog::SetValue(size_t channel, int value)
{
    m_sliders[channel].SetPos(value);
    m_spins[channel].SetPos32(value);
    CString text;
    text.Format(L"%d", value);
    m_edits[channel].SetWindowText(text);
}

// Index -1 also empties the combo's edit field, so the name of a preset is not left standing
// beside settings that no longer match it.
void VoxelChannelDialog::ClearPresetSelection()
{
    m_presetCombo.SetCurSel(-1);
}

size_t VoxelChannelDialog::SelectedChannel() const
{
    // A preset may name a channel the volume lacks; channel 0 stands in, inside every element.
    const int selected = m_channelCombo.GetCurSel();
    return selected >= 0 && selected < m_channelCombo.GetCount() ? static_cast<size_t>(selected) : 0;
}

// A slider has already moved when this runs while its spin still holds the previous value. With
// the slider at 250 and the spin at 200, the row is set to 250 and the views are redrawn; a
// further notification at 250 finds both equal and costs no redraw.
void VoxelChannelDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ClearPresetSelection();
    const HWND sender = KyHwnd(reinterpret_cast<CWnd*>(pScrollBar));
    for (size_t i = 0; i < MaxChannels; ++i) {
        // Without the null test, a message with no sender would match a slider that has no window
        // yet.
        if (!sender || m_sliders[i].m_hWnd != sender) continue;
        const int position = m_sliders[i].GetPos();
        if (position != m_spins[i].GetPos32()) {
            SetValue(i, position);
            UpdateView();
        }
        return;
    }
    CExtResizableDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Mirror of OnHScroll: here the spin has the new value and the slider the previous one.
void VoxelChannelDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ClearPresetSelection();
    const HWND sender = KyHwnd(reinterpret_cast<CWnd*>(pScrollBar));
    for (size_t i = 0; i < MaxChannels; ++i) {
        if (!sender || m_spins[i].m_hWnd != sender) continue;
        const int position = m_spins[i].GetPos32();
        if (position != m_sliders[i].GetPos()) {
            SetValue(i, position);
            UpdateView();
        }
        return;
    }
    CExtResizableDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

// Takes over a typed value when an edit loses the focus or Enter is pressed in it. Text that is no
// number puts the row back to its last value and returns the focus to the edit.
void VoxelChannelDialog::OnKillFocusRange(UINT id)
{
    // An id below the first one wraps to a huge unsigned number, so the single test below rejects
    // both sides.
    const size_t i = id - IDC_KYUI_CHANNEL_EDIT_FIRST;
    if (i >= MaxChannels) return;
    ClearPresetSelection();
    // The slider still holds the last accepted value, because typing changes only the edit.
    const int old = m_sliders[i].GetPos();
    CString text;
    m_edits[i].GetWindowText(text);
    int value = 0;
    if (ParseChannelValue(text, value)) {
        // Numbers beyond the limits are pulled in, not refused: "1500" becomes 1000.
        value = std::clamp(value, kMinValue, kMaxValue);
    } else {
        m_edits[i].SetFocus();
        value = old;
    }
    SetValue(i, value);
    if (value != old) UpdateView();
}

// Enter in a value edit commits it and is consumed, so the dialog's default handling of the key
// does not run.
BOOL VoxelChannelDialog::PreTranslateMessage(MSG* pMsg)
{
    // The frame can be measured only once the dialog is visible, which it may not be when
    // LimitChannel runs. Repeating it per message catches up, and it resizes only when the height
    // is off.
    AdjustBlendGroupSize();
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        if (CWnd* focus = GetFocus()) {
            const int id = focus->GetDlgCtrlID();
            // The IsChild test keeps out a control of another window that happens to have the same
            // id.
            if (id >= IDC_KYUI_CHANNEL_EDIT_FIRST && id <= IDC_KYUI_CHANNEL_EDIT_LAST && IsChild(focus)) {
                OnKillFocusRange(static_cast<UINT>(id));
                return TRUE;
            }
        }
    }
    return CExtResizableDialog::PreTranslateMessage(pMsg);
}

// Switches between single and blend mode. The two ticks are set first because UpdateEnableChannel
// reads the blend tick.
void VoxelChannelDialog::UpdateEnableAll(bool blend)
{
    m_singleCheck.SetCheck(blend ? BST_UNCHECKED : BST_CHECKED);
    m_blendCheck.SetCheck(blend ? BST_CHECKED : BST_UNCHECKED);
    m_channelCombo.EnableWindow(!blend);
    for (size_t i = 0; i < MaxChannels; ++i) {
        m_channelChecks[i].EnableWindow(blend);
        UpdateEnableChannel(i);
    }
}

// A row can be edited only in blend mode and while its own box is ticked; its value is kept while
// disabled.
void VoxelChannelDialog::UpdateEnableChannel(size_t channel)
{
    const BOOL on = Ticked(m_blendCheck) && Ticked(m_channelChecks[channel]);
    m_sliders[channel].EnableWindow(on);
    m_edits[channel].EnableWindow(on);
    m_spins[channel].EnableWindow(on);
}

// Register needs a name in the edit field, Delete a selected entry and Export at least one stored
// preset.
void VoxelChannelDialog::UpdateEnablePreset()
{
    CString text;
    m_presetCombo.GetWindowText(text);
    m_registerButton.EnableWindow(!text.IsEmpty());
    m_deleteButton.EnableWindow(m_presetCombo.GetCurSel() != CB_ERR);
    m_importButton.EnableWindow(TRUE);
    m_exportButton.EnableWindow(!m_presets.empty());
}

// Single and Blend behave as a pair: unticking Single ticks Blend and the other way round, since
// UpdateEnableAll sets both from one flag. A row's box changes only that row.
void VoxelChannelDialog::OnCheckButtonClickedRange(UINT id)
{
    ClearPresetSelection();
    if (id == IDC_KYUI_CHANNEL_SINGLE)
        UpdateEnableAll(!Ticked(m_singleCheck));
    else if (id == IDC_KYUI_CHANNEL_BLEND)
        UpdateEnableAll(Ticked(m_blendCheck));
    else if (id >= IDC_KYUI_CHANNEL_CHECK_FIRST && id <= IDC_KYUI_CHANNEL_CHECK_LAST)
        UpdateEnableChannel(id - IDC_KYUI_CHANNEL_CHECK_FIRST);
    UpdateEnablePreset();
    UpdateView();
}

void VoxelChannelDialog::OnCbnSelchangeSingle()
{
    ClearPresetSelection();
    UpdateView();
}

// Stretches the blend frame to end 10 pixels below the last visible edit. Both rectangles are in
// screen coordinates: with the frame's top at 300 and the edit's bottom at 490, the frame becomes
// 200 high. With no visible edit it is left alone.
void VoxelChannelDialog::AdjustBlendGroupSize()
{
    if (!m_blendGroup.m_hWnd) return;
    // Testing before decrementing lets the unsigned index run down to 0 without wrapping.
    for (size_t i = MaxChannels; i-- > 0;) {
        if (!m_edits[i].m_hWnd || !m_edits[i].IsWindowVisible()) continue;
        CRect edit, group;
        m_edits[i].GetWindowRect(&edit);
        m_blendGroup.GetWindowRect(&group);
        const int bottom = edit.bottom + 10;
        if (group.bottom != bottom)
            m_blendGroup.SetWindowPos(nullptr, 0, 0, group.Width(), bottom - group.top, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
}

// Turns the state of the controls into a blender for each drawer, then redraws. All handlers that
// change the picture end here.
void VoxelChannelDialog::UpdateView()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<Ky::KyvView*> views;
    CollectViews(views);
    std::set<Ky::KyvModelDrawer*> served;
    for (Ky::KyvView* view : views) {
        Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
        // Views may share a drawer; the set makes sure that it gets its blender once, while each
        // view is still redrawn below.
        if (!drawer || !served.insert(drawer).second) continue;
        if (Ticked(m_singleCheck)) {
            auto blender = std::make_shared<Ky::VoxelElementBlenderSelectChannel>();
            blender->SetChannel(SelectedChannel());
            drawer->SetVoxelBlender(blender);
        } else {
            // Every row counts, hidden ones too.
            std::array<float, MaxChannels> weights{};
            // An unticked row counts as 0 and a ticked one as its slider over 1000, so 250 gives
            // 0.25.
            for (size_t i = 0; i < MaxChannels; ++i)
                weights[i] = Ticked(m_channelChecks[i]) ? static_cast<float>(m_sliders[i].GetPos()) / 1000.0f : 0.0f;
            auto blender = std::make_shared<Ky::VoxelElementBlenderWeightChannel>();
            blender->SetWeights(weights);
            blender->SetOffset(m_offset);
            drawer->SetVoxelBlender(blender);
        }
    }
    // Redrawn only after every drawer has its new blender.
    for (Ky::KyvView* view : views) view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Stores the current settings under the name in the combo, overwriting a preset of that name.
void VoxelChannelDialog::OnBnClickedRegisterButton()
{
    CString text;
    m_presetCombo.GetWindowText(text);
    if (text.IsEmpty()) return;
    const std::wstring key(text.GetString());
    auto [it, added] = m_presets.try_emplace(key);
    // The position in the map is the place in the list too: adding "b" between "a" and "c" gives 1
    // and inserts it there. Appending instead would break the index that ApplyPreset computes.
    const int index = static_cast<int>(std::distance(m_presets.begin(), it));
    if (added) {
        it->second.name = key;
        m_presetCombo.InsertString(index, key.c_str());
    }
    m_presetCombo.SetCurSel(index);
    PresetData& preset = it->second;
    // -1 records blend mode, and ApplyPreset switches on it. The rows are stored in either mode.
    preset.selected_channel = Ticked(m_singleCheck) ? static_cast<int>(SelectedChannel()) : -1;
    for (size_t i = 0; i < MaxChannels; ++i) preset.blends[i] = {Ticked(m_channelChecks[i]), m_sliders[i].GetPos()};
    UpdateEnablePreset();
}

void VoxelChannelDialog::OnBnClickedDeleteButton()
{
    const int selected = m_presetCombo.GetCurSel();
    if (selected == CB_ERR) return;
    CString text;
    // The name must be read before the entry is deleted, as it is the key to erase from the map.
    m_presetCombo.GetLBText(selected, text);
    m_presetCombo.DeleteString(static_cast<UINT>(selected));
    ClearPresetSelection();
    m_presets.erase(std::wstring(text.GetString()));
    UpdateEnablePreset();
}

void VoxelChannelDialog::OnCbnSelchangePreset()
{
    const int selected = m_presetCombo.GetCurSel();
    if (selected == CB_ERR) return;
    CString text;
    m_presetCombo.GetLBText(selected, text);
    ApplyPreset(std::wstring(text.GetString()));
}

void VoxelChannelDialog::OnCbnEditchangeComboPreset()
{
    UpdateEnablePreset();
}

// Puts a stored preset into the controls and the views. An unknown name returns with nothing
// changed.
void VoxelChannelDialog::ApplyPreset(const std::wstring& name)
{
    const auto it = m_presets.find(name);
    if (it == m_presets.end()) return;
    m_presetCombo.SetCurSel(static_cast<int>(std::distance(m_presets.begin(), it)));
    const PresetData preset = it->second;
    UpdateEnableAll(preset.selected_channel == -1);
    // A channel the volume lacks selects channel 0, as a negative one does.
    const int channel = preset.selected_channel >= 0 && preset.selected_channel < m_channelCombo.GetCount()
                            ? preset.selected_channel
                            : 0;
    m_channelCombo.SetCurSel(channel);
    for (size_t i = 0; i < MaxChannels; ++i) {
        // The tick is set before UpdateEnableChannel, which reads it.
        m_channelChecks[i].SetCheck(preset.blends[i].first ? BST_CHECKED : BST_UNCHECKED);
        UpdateEnableChannel(i);
        SetValue(i, preset.blends[i].second);
    }
    UpdateEnablePreset();
    UpdateView();
}

void VoxelChannelDialog::OnBnClickedImportButton()
{
    if (!UpdateData(TRUE)) return;
    const CString path = SelectChannelPresetFile(true);
    if (!path.IsEmpty()) ImportPreset(path.GetString());
}

void VoxelChannelDialog::OnBnClickedExportButton()
{
    const CString path = SelectChannelPresetFile(false);
    if (!path.IsEmpty()) ExportPreset(path.GetString());
}

// Replaces all presets by those of a file and applies the one the file names as current. Reading
// goes into local variables, so a file that fails to read shows a message and leaves the dialog as
// it was.
bool VoxelChannelDialog::ImportPreset(const wchar_t* path)
{
    std::wstring current;
    PresetMap presets;
    try {
        detail::ReadChannelPresetFile(path, current, presets);
    } catch (const std::exception& e) {
        ShowChannelPresetError(e.what());
        return false;
    }
    m_presets.swap(presets);
    m_presetCombo.ResetContent();
    // Added in the map's order, which ApplyPreset relies on when it selects by position.
    for (const auto& entry : m_presets) m_presetCombo.AddString(entry.first.c_str());
    ApplyPreset(current);
    return true;
}

// Writes all stored presets with the combo's text as the current name. Settings not registered are
// not written, and with no presets it returns false without a message.
bool VoxelChannelDialog::ExportPreset(const wchar_t* path)
{
    if (m_presets.empty()) return false;
    CString current;
    m_presetCombo.GetWindowText(current);
    try {
        detail::WriteChannelPresetFile(path, current.GetString(), m_presets);
    } catch (const std::exception& e) {
        ShowChannelPresetError(e.what());
        return false;
    }
    return true;
}

}  // namespace KyUI

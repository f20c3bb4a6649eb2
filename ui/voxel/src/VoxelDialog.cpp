/*
 * Edits how a 16-bit volume is displayed, by threshold, gradation or colour map within a value
 * range, and keeps such settings as named presets. The members hold stored values, while the edits
 * and spins show them less m_offset; UpdateData carries them between the two. A handler reads the
 * controls, restores its member if the input is refused, brings sliders and edits into line, drops
 * the preset selection and calls UpdateView. Range and pick colour changes also go to listeners.
 * Segment requests pass to the segment dialog, with a neutral result while there is none.
 */
#include "kyui/VoxelDialog.h"

#include <boost/numeric/conversion/cast.hpp>

#include <atlimage.h>
#include <algorithm>
#include <memory>
#include <sstream>

#include "SelectPresetFile.h"
#include "VoxelDialogResourceIds.h"
#include "kyfoundation/Strings.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"
#include "kyui/ColorMapDialog.h"
#include "kyui/SegmentDataDialog.h"

namespace KyUI {

namespace {

// The colour is stored even without a window, so settings can be applied before the button exists;
// only the repainting needs one.
void ShowColor(CExtColorButton& button, COLORREF colour)
{
    button.m_clrSelected = colour;
    if (!button.m_hWnd) return;
    button.KyShowColor();
    button.Invalidate();
}

}  // namespace

// The range handlers index arrays by the id they receive, so the ids within each range must keep
// their order.
IMPLEMENT_DYNAMIC(VoxelDialog, CExtResizableDialog)

BEGIN_MESSAGE_MAP(VoxelDialog, CExtResizableDialog)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_BN_CLICKED(IDC_KYUI_VOXEL_REGISTER, &VoxelDialog::OnBnClickedRegisterButton)
ON_BN_CLICKED(IDC_KYUI_VOXEL_DELETE, &VoxelDialog::OnBnClickedDeleteButton)
ON_BN_CLICKED(IDC_KYUI_VOXEL_IMPORT, &VoxelDialog::OnBnClickedImportButton)
ON_BN_CLICKED(IDC_KYUI_VOXEL_EXPORT, &VoxelDialog::OnBnClickedExportButton)
ON_BN_CLICKED(IDC_KYUI_VOXEL_COLOR_MAP, &VoxelDialog::OnBnClickedColorMapButton)
ON_BN_CLICKED(IDC_KYUI_VOXEL_CHECK_REVERSE, &VoxelDialog::OnBnClickedCheckReverse)
ON_CONTROL_RANGE(BN_CLICKED, IDC_KYUI_VOXEL_CHECK_V, IDC_KYUI_VOXEL_CHECK_M, &VoxelDialog::OnBnClickedCheckColor)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_KYUI_VOXEL_BRIGHTNESS, IDC_KYUI_VOXEL_BRIGHTNESS,
                 &VoxelDialog::OnEnKillfocusEditBrightness)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_KYUI_VOXEL_RANGE_MIN, IDC_KYUI_VOXEL_RANGE_MAX, &VoxelDialog::OnEnKillfocusEditRange)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_KYUI_VOXEL_THRESHOLD, IDC_KYUI_VOXEL_ALPHA_MAX,
                 &VoxelDialog::OnEnKillfocusEditVolume)
ON_CBN_EDITCHANGE(IDC_KYUI_VOXEL_PRESET, &VoxelDialog::OnCbnEditchangeComboPreset)
ON_CBN_SELCHANGE(IDC_KYUI_VOXEL_PRESET, &VoxelDialog::OnCbnSelchangePresetCombo)
ON_REGISTERED_MESSAGE(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, &VoxelDialog::OnColorChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

VoxelDialog::VoxelDialog(CWnd* parent) : CExtResizableDialog(IDD_KYUI_VOXEL_DIALOG, parent)
{
    // Gives the buttons their default colours before any window exists, because the settings are
    // read from the buttons.
    const PresetData defaults;
    m_btnColorV.m_clrSelected = defaults.colorV;
    m_btnColorS.m_clrSelected = defaults.colorS;
    m_btnColorE.m_clrSelected = defaults.colorE;
    m_btnColorHit.m_clrSelected = defaults.colorP[0];
    m_btnColorPicked.m_clrSelected = defaults.colorP[1];
}

// Destroys the window while the member controls still exist.
VoxelDialog::~VoxelDialog()
{
    if (m_hWnd) DestroyWindow();
}

// Exchanges a stored value with an edit that shows it less the offset. With offset 1024, 1500 is
// shown as 476, and a typed 500 is stored as 1524. If the text is no number, DDX_Text throws and
// the member keeps its value.
void VoxelDialog::DDX_TextOffset(CDataExchange* pDX, int id, int& value) const
{
    int shown = value - m_offset;
    DDX_Text(pDX, id, shown);
    if (pDX->m_bSaveAndValidate) value = shown + m_offset;
}

// All three numbers are shifted, so a message names the limits as the user sees them. MFC ties a
// check to the control exchanged last, so this must directly follow that control's exchange.
void VoxelDialog::DDV_MinMaxIntOffset(CDataExchange* pDX, int value, int min, int max) const
{
    DDV_MinMaxInt(pDX, value - m_offset, min - m_offset, max - m_offset);
}

// When saving, a failed check throws out of this method and UpdateData returns FALSE. Members
// exchanged before that point already have their new values, the refused one included, which is
// why the handlers keep a saved copy.
void VoxelDialog::DoDataExchange(CDataExchange* pDX)
{
    CExtResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_VOXEL_PRESET, m_comboPreset);
    DDX_Text(pDX, IDC_KYUI_VOXEL_BRIGHTNESS, brightness);
    DDV_MinMaxInt(pDX, brightness, 1, 5);
    DDX_Control(pDX, IDC_KYUI_VOXEL_SPIN_BRIGHTNESS, m_spinBrightness);
    // The range first: the values it bounds are checked against the new one.
    DDX_TextOffset(pDX, IDC_KYUI_VOXEL_RANGE_MIN, range[0]);
    // Each end of the range stops one short of the opposite limit, which leaves room for a range
    // of at least two values.
    DDV_MinMaxIntOffset(pDX, range[0], m_rangeLimit[0], m_rangeLimit[1] - 1);
    DDX_TextOffset(pDX, IDC_KYUI_VOXEL_RANGE_MAX, range[1]);
    DDV_MinMaxIntOffset(pDX, range[1], m_rangeLimit[0] + 1, m_rangeLimit[1]);
    DDX_Check(pDX, IDC_KYUI_VOXEL_CHECK_V, bCheckV);
    DDX_Check(pDX, IDC_KYUI_VOXEL_CHECK_REVERSE, bReverse);
    DDX_TextOffset(pDX, IDC_KYUI_VOXEL_THRESHOLD, nV);
    // Switched off while the range itself is being edited, as the old values may then lie outside
    // the new range.
    if (m_bValidate) DDV_MinMaxIntOffset(pDX, nV, range[0], range[1]);
    DDX_Control(pDX, IDC_KYUI_VOXEL_SLIDER_THRESHOLD, m_sliderV);
    DDX_Control(pDX, IDC_KYUI_VOXEL_COLOR_V, m_btnColorV);
    DDX_Check(pDX, IDC_KYUI_VOXEL_CHECK_G, bCheckG);
    DDX_TextOffset(pDX, IDC_KYUI_VOXEL_GRADATION_MIN, nS);
    if (m_bValidate) DDV_MinMaxIntOffset(pDX, nS, range[0], range[1]);
    DDX_TextOffset(pDX, IDC_KYUI_VOXEL_GRADATION_MAX, nE);
    if (m_bValidate) DDV_MinMaxIntOffset(pDX, nE, range[0], range[1]);
    DDX_Control(pDX, IDC_KYUI_VOXEL_SLIDER_MIN, m_sliderS);
    DDX_Control(pDX, IDC_KYUI_VOXEL_SLIDER_MAX, m_sliderE);
    DDX_Control(pDX, IDC_KYUI_VOXEL_COLOR_S, m_btnColorS);
    DDX_Control(pDX, IDC_KYUI_VOXEL_COLOR_E, m_btnColorE);
    DDX_Text(pDX, IDC_KYUI_VOXEL_ALPHA_MIN, nAlphaS);
    DDV_MinMaxInt(pDX, nAlphaS, 0, 255);
    DDX_Text(pDX, IDC_KYUI_VOXEL_ALPHA_MAX, nAlphaE);
    DDV_MinMaxInt(pDX, nAlphaE, 0, 255);
    DDX_Check(pDX, IDC_KYUI_VOXEL_CHECK_M, bCheckM);
    DDX_Control(pDX, IDC_KYUI_VOXEL_COLOR_MAP, m_btnColorMap);
    DDX_Control(pDX, IDC_KYUI_VOXEL_COLOR_HIT, m_btnColorHit);
    DDX_Control(pDX, IDC_KYUI_VOXEL_COLOR_PICKED, m_btnColorPicked);
    // These loops bind arrays to consecutive ids. The edits start with brightness, the range's two
    // ends and the threshold, an order other methods index by.
    for (int i = 0; i < static_cast<int>(m_groups.size()); ++i)
        DDX_Control(pDX, IDC_KYUI_VOXEL_GROUP_FIRST + i, m_groups[size_t(i)]);
    for (int i = 0; i < static_cast<int>(m_checks.size()); ++i)
        DDX_Control(pDX, IDC_KYUI_VOXEL_CHECK_V + i, m_checks[size_t(i)]);
    for (int i = 0; i < static_cast<int>(m_presetButtons.size()); ++i)
        DDX_Control(pDX, IDC_KYUI_VOXEL_REGISTER + i, m_presetButtons[size_t(i)]);
    for (int i = 0; i < static_cast<int>(m_edits.size()); ++i)
        DDX_Control(pDX, IDC_KYUI_VOXEL_BRIGHTNESS + i, m_edits[size_t(i)]);
    for (int i = 0; i < static_cast<int>(m_labels.size()); ++i)
        DDX_Control(pDX, IDC_KYUI_VOXEL_LABEL_FIRST + i, m_labels[size_t(i)]);
    for (int i = 0; i < static_cast<int>(m_spins.size()); ++i)
        DDX_Control(pDX, IDC_KYUI_VOXEL_SPIN_FIRST + i, m_spins[size_t(i)]);
}

void VoxelDialog::OnDestroy()
{
    // Set before the base call, because an edit that loses the focus while the window is torn down
    // still reports it; the focus handlers return at once when they see this flag.
    m_bDestroying = true;
    CExtResizableDialog::OnDestroy();
}

BOOL VoxelDialog::OnInitDialog()
{
    // Reset here so that the dialog works again if its window is created a second time.
    m_bDestroying = false;
    // Attaches the member controls through the data exchange; everything below uses them.
    CExtResizableDialog::OnInitDialog();
    SetParameter(PresetData());
    // Each up-down shows its value in the edit before it.
    m_spinBrightness.SetBuddy(&m_edits[0]);
    // The brightness edit comes first in m_edits and has its own spin, hence the shift by one.
    for (size_t i = 0; i < m_spins.size(); ++i) m_spins[i].SetBuddy(&m_edits[i + 1]);
    m_spinBrightness.SetRange32(1, 5);
    m_spinBrightness.SetPos32(brightness);
    // Needed after the buddies are set, so that the sliders and the continuous value show the
    // settings.
    SyncSliderPosToEditBox();

    // Tied to both sides, these controls grow with the dialog's width; the next list moves with
    // the right edge and the last stays at the left.
    for (UINT id : {3100u, UINT(IDC_KYUI_VOXEL_PRESET), 3101u, 3102u, 3103u, UINT(IDC_KYUI_VOXEL_SLIDER_THRESHOLD),
                    3104u, UINT(IDC_KYUI_VOXEL_SLIDER_MIN), UINT(IDC_KYUI_VOXEL_SLIDER_MAX), 3105u,
                    UINT(IDC_KYUI_VOXEL_COLOR_MAP), 3106u})
        AddAnchor(id, __RDA_LT, __RDA_RT);
    for (UINT id : {UINT(IDC_KYUI_VOXEL_REGISTER), UINT(IDC_KYUI_VOXEL_DELETE), UINT(IDC_KYUI_VOXEL_IMPORT),
                    UINT(IDC_KYUI_VOXEL_EXPORT), 3002u, UINT(IDC_KYUI_VOXEL_RANGE_MAX), 3301u,
                    UINT(IDC_KYUI_VOXEL_CONTINUOUS), 3006u, UINT(IDC_KYUI_VOXEL_ALPHA_MIN), 3008u,
                    UINT(IDC_KYUI_VOXEL_ALPHA_MAX), 3010u, UINT(IDC_KYUI_VOXEL_COLOR_PICKED)})
        AddAnchor(id, __RDA_RT, __RDA_RT);
    for (UINT id : {UINT(IDC_KYUI_VOXEL_BRIGHTNESS), UINT(IDC_KYUI_VOXEL_SPIN_BRIGHTNESS),
                    UINT(IDC_KYUI_VOXEL_RANGE_MIN), 3300u, UINT(IDC_KYUI_VOXEL_CHECK_REVERSE)})
        AddAnchor(id, __RDA_LT, __RDA_LT);
    ShowSizeGrip(FALSE);

    const PresetData defaults;
    m_btnColorV.m_clrDefault = defaults.colorV;
    m_btnColorS.m_clrDefault = defaults.colorS;
    m_btnColorE.m_clrDefault = defaults.colorE;
    m_btnColorHit.m_clrDefault = defaults.colorP[0];
    m_btnColorPicked.m_clrDefault = defaults.colorP[1];
    if (!m_pColorMap) m_btnColorMap.SetWindowText(Ky::LoadResourceString(IDS_KYUI_VOXEL_EDIT_COLOR_MAP).c_str());

    UpdateData(FALSE);
    UpdateEnable(0);
    UpdateEnablePreset();
    // The whole 16-bit range. This call also writes the range group's caption.
    int limits[2] = {0, 65535};
    SetRangeMinMax(limits);
    return TRUE;
}

// Gives the threshold as the user sees it, less the offset. It returns false and leaves the output
// alone when the threshold mode is off; a null pointer just asks whether it is on.
bool VoxelDialog::GetThreshold(int* value) const
{
    if (!bCheckV) return false;
    if (value) *value = nV - m_offset;
    return true;
}

// Changes only how numbers are shown; the stored values are not shifted. The call below rewrites
// the edits, spin limits and caption with the new offset, and it also sets the limits back to
// 0..65535.
void VoxelDialog::SetOffset(unsigned short offset)
{
    m_offset = offset;
    int limits[2] = {0, 65535};
    SetRangeMinMax(limits);
}

// Takes two stored values, the lowest and the highest allowed, and fits the current range between
// them.
void VoxelDialog::SetRangeMinMax(int* const limits)
{
    const int lo = limits[0];
    const int hi = limits[1];
    m_rangeLimit = {lo, hi};
    range[0] = std::max(range[0], lo);
    range[1] = std::min(range[1], hi);
    // An end that has met the opposite limit goes back to its own. With limits 0..100 and an old
    // range of 200..300, the range is first cut to 200..100, then its lower end becomes 0, which
    // gives 0..100.
    if (range[0] >= hi - 1) range[0] = lo;
    if (range[1] <= lo + 1) range[1] = hi;
    UpdateSliderRange();
    CString text;
    text.Format(Ky::LoadResourceString(IDS_KYUI_VOXEL_RANGE_GROUP).c_str(), lo - m_offset, hi - m_offset);
    m_groups[IDC_KYUI_VOXEL_GROUP_RANGE - IDC_KYUI_VOXEL_GROUP_FIRST].SetWindowText(text);
    UpdateContinuousVolume();
    Invalidate(TRUE);
}

// Restores the rules the other methods build on: the range holds at least two values, threshold
// and gradation ends lie inside it, and the two gradation ends differ. It then updates the
// controls and tells the listeners, on every call and not only after a change.
void VoxelDialog::UpdateSliderRange()
{
    if (range[0] >= range[1]) range[1] = range[0] + 1;
    nS = std::clamp(nS, range[0], range[1]);
    nE = std::clamp(nE, range[0], range[1]);
    nV = std::clamp(nV, range[0], range[1]);
    // One end gives way where there is room. In a range of 100..200, two ends at 200 become 199
    // and 200, and two at 150 become 150 and 151.
    if (nS == nE) {
        if (nE == range[1])
            --nS;
        else
            ++nE;
    }
    UpdateData(FALSE);
    // Sliders work in stored values, while the spins below write into the edits and so need limits
    // less the offset. With offset 1000 the first spin runs from -1000 to 64534.
    for (CExtSliderWnd* slider : {&m_sliderS, &m_sliderE, &m_sliderV}) slider->SetRange(range[0], range[1], TRUE);
    m_spins[0].SetRange32(-m_offset, 65534 - m_offset);
    m_spins[1].SetRange32(1 - m_offset, 65535 - m_offset);
    for (size_t i = 2; i < m_spins.size(); ++i) m_spins[i].SetRange32(range[0] - m_offset, range[1] - m_offset);
    // The cast throws for a value outside 0..65535 instead of cutting off its upper bits.
    const auto lo = boost::numeric_cast<unsigned short>(range[0]);
    const auto hi = boost::numeric_cast<unsigned short>(range[1]);
    Notify([lo, hi](EventListener& listener) { listener.OnChangeRange(lo, hi); });
}

// Belongs after UpdateSliderRange where the range has changed: a slider clips its position to the
// range it has at that moment.
void VoxelDialog::SyncSliderPosToEditBox()
{
    m_sliderS.SetPos(nS);
    m_sliderE.SetPos(nE);
    m_sliderV.SetPos(nV);
    UpdateContinuousVolume();
}

void VoxelDialog::SetScreening(bool on)
{
    // Reaches the drawer of every view updater; those without a drawer are skipped.
    for (const auto& updater : m_viewUpdaters)
        if (updater->m_pDrawer) updater->m_pDrawer->SetScreening(on);
}

// Takes a slider's new position into its member. The gradation ends may not meet or cross, so the
// moved slider is pushed back next to the other end.
void VoxelDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // On for each scroll message until the closing SB_ENDSCROLL turns it off.
    SetScreening(nSBCode != SB_ENDSCROLL);
    const HWND sender = KyHwnd(reinterpret_cast<CWnd*>(pScrollBar));
    if (sender && sender == m_sliderS.m_hWnd) {
        // With nE at 500, dragging the lower slider to 700 leaves it at 499.
        if (m_sliderS.GetPos() >= nE) m_sliderS.SetPos(nE - 1);
        nS = m_sliderS.GetPos();
    } else if (sender && sender == m_sliderE.m_hWnd) {
        if (nS >= m_sliderE.GetPos()) m_sliderE.SetPos(nS + 1);
        nE = m_sliderE.GetPos();
    } else if (sender && sender == m_sliderV.m_hWnd) {
        nV = m_sliderV.GetPos();
        UpdateContinuousVolume();
    }
    UpdateData(FALSE);
    CExtResizableDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

// A spin has already written its number into its edit when this arrives, so the step is handled as
// if the user had left that edit, with the same checks and redraw.
void VoxelDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    const CWnd* sender = reinterpret_cast<CWnd*>(pScrollBar);
    // Id 0 stands for any other message or sender and leads to the base class.
    const int id = nSBCode == SB_THUMBPOSITION && sender && IsChild(sender) ? sender->GetDlgCtrlID() : 0;
    if (id == IDC_KYUI_VOXEL_SPIN_BRIGHTNESS) {
        OnEnKillfocusEditBrightness(IDC_KYUI_VOXEL_BRIGHTNESS);
    } else if (id == IDC_KYUI_VOXEL_SPIN_FIRST || id == IDC_KYUI_VOXEL_SPIN_FIRST + 1) {
        OnEnKillfocusEditRange(static_cast<UINT>(IDC_KYUI_VOXEL_RANGE_MIN + id - IDC_KYUI_VOXEL_SPIN_FIRST));
    } else if (id >= IDC_KYUI_VOXEL_SPIN_FIRST + 2 && id <= IDC_KYUI_VOXEL_SPIN_LAST) {
        // The first two spins belong to the range edits, so the third is paired with the threshold
        // edit; the fourth leads to the one for nS.
        OnEnKillfocusEditVolume(static_cast<UINT>(IDC_KYUI_VOXEL_THRESHOLD + id - IDC_KYUI_VOXEL_SPIN_FIRST - 2));
    } else {
        CExtResizableDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    }
}

// Enter in an edit commits it just as leaving it does. The key is consumed, so the dialog's
// default handling does not run.
BOOL VoxelDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = GetFocus();
        const int id = focus && IsChild(focus) ? focus->GetDlgCtrlID() : 0;
        if (id == IDC_KYUI_VOXEL_BRIGHTNESS) {
            OnEnKillfocusEditBrightness(static_cast<UINT>(id));
            return TRUE;
        }
        if (id == IDC_KYUI_VOXEL_RANGE_MIN || id == IDC_KYUI_VOXEL_RANGE_MAX) {
            OnEnKillfocusEditRange(static_cast<UINT>(id));
            return TRUE;
        }
        if (id >= IDC_KYUI_VOXEL_THRESHOLD && id <= IDC_KYUI_VOXEL_ALPHA_MAX) {
            OnEnKillfocusEditVolume(static_cast<UINT>(id));
            return TRUE;
        }
    }
    return CExtResizableDialog::PreTranslateMessage(pMsg);
}

// Takes over a typed brightness; bad input puts the previous one back.
void VoxelDialog::OnEnKillfocusEditBrightness(UINT id)
{
    if (m_bDestroying) return;
    if (id != IDC_KYUI_VOXEL_BRIGHTNESS) return;
    // The member is written before it is checked: a typed 9 is already stored when the limit of 5
    // refuses it.
    const int saved = brightness;
    if (!UpdateData(TRUE)) {
        brightness = saved;
        UpdateData(FALSE);
        return;
    }
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

// Takes over a typed end of the range and moves the other values along with it.
void VoxelDialog::OnEnKillfocusEditRange(UINT id)
{
    if (m_bDestroying) return;
    if (id != IDC_KYUI_VOXEL_RANGE_MIN && id != IDC_KYUI_VOXEL_RANGE_MAX) return;
    // Works on the one end that was edited; the ids of the two edits are in the order of the
    // array.
    int& member = range[id - IDC_KYUI_VOXEL_RANGE_MIN];
    const int saved = member;
    // Values the new range leaves outside are pulled into it, not refused.
    m_bValidate = false;
    const BOOL valid = UpdateData(TRUE);
    // Switched on again before the result is looked at, so the early return cannot leave the
    // checks off.
    m_bValidate = true;
    if (!valid) {
        member = saved;
        UpdateData(FALSE);
        return;
    }
    // Repairs the values and sets the slider ranges; the positions can follow only after that.
    UpdateSliderRange();
    SyncSliderPosToEditBox();
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

void VoxelDialog::OnEnKillfocusEditVolume(UINT id)
{
    if (m_bDestroying) return;
    // In the order of the edits' ids from threshold to upper alpha; the id is tested before it is
    // used as an index.
    int* const members[] = {&nV, &nS, &nE, &nAlphaS, &nAlphaE};
    if (id < IDC_KYUI_VOXEL_THRESHOLD || id > IDC_KYUI_VOXEL_ALPHA_MAX) return;
    int& member = *members[id - IDC_KYUI_VOXEL_THRESHOLD];
    const int saved = member;
    if (!UpdateData(TRUE)) {
        member = saved;
        UpdateData(FALSE);
        return;
    }
    // Only the end just edited gives way. With nE at 200, typing 250 for the lower end yields 199.
    if (id == IDC_KYUI_VOXEL_GRADATION_MIN && nS >= nE) {
        nS = nE - 1;
        UpdateData(FALSE);
    }
    if (id == IDC_KYUI_VOXEL_GRADATION_MAX && nS >= nE) {
        nE = nS + 1;
        UpdateData(FALSE);
    }
    SyncSliderPosToEditBox();
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

// Shows the threshold converted back by the first quantizer found among the drawers, with five
// significant digits. Without a quantizer the label is blank.
void VoxelDialog::UpdateContinuousVolume()
{
    std::wstring text;
    for (const auto& updater : m_viewUpdaters) {
        if (!updater->m_pDrawer) continue;
        if (const auto quantizer = updater->m_pDrawer->GetVoxelQuantizer()) {
            std::wostringstream stream;
            stream.precision(5);
            stream << quantizer->DeQuantize(static_cast<unsigned short>(nV & 0xFFFF));
            text = stream.str();
            break;
        }
    }
    m_labels[IDC_KYUI_VOXEL_CONTINUOUS - IDC_KYUI_VOXEL_LABEL_FIRST].SetWindowText(text.c_str());
}

// Keeps the three display modes exclusive. The id names the box just clicked, or 0 when the
// settings came from elsewhere and no box takes precedence.
void VoxelDialog::UpdateEnable(unsigned int id)
{
    struct Mode {
        int* flag;
        unsigned int box;
    };
    const Mode modes[] = {
        {&bCheckV, IDC_KYUI_VOXEL_CHECK_V}, {&bCheckG, IDC_KYUI_VOXEL_CHECK_G}, {&bCheckM, IDC_KYUI_VOXEL_CHECK_M}};
    // Collects the modes other than the clicked one; these are the flags that give way.
    std::vector<int*> others;
    int set = 0;
    for (const Mode& mode : modes) {
        if (mode.box != id) others.push_back(mode.flag);
        set += *mode.flag ? 1 : 0;
    }
    // Unticking the active box turns on the first other mode: gradation after the threshold box,
    // threshold after either of the others. With id 0 and no mode set, the threshold comes on.
    // Ticking a second box clears the former one.
    if (set == 0)
        *others.front() = 1;
    else if (set > 1)
        for (int* flag : others) *flag = 0;
    UpdateData(FALSE);
    // GetDlgItem takes the controls by id, so they must exist; of each mode's inputs only those of
    // the active one stay usable.
    for (UINT control : {UINT(IDC_KYUI_VOXEL_THRESHOLD), UINT(IDC_KYUI_VOXEL_SLIDER_THRESHOLD),
                         UINT(IDC_KYUI_VOXEL_COLOR_V), UINT(IDC_KYUI_VOXEL_CHECK_REVERSE)})
        GetDlgItem(static_cast<int>(control))->EnableWindow(bCheckV ? TRUE : FALSE);
    for (UINT control : {UINT(IDC_KYUI_VOXEL_GRADATION_MIN), UINT(IDC_KYUI_VOXEL_GRADATION_MAX),
                         UINT(IDC_KYUI_VOXEL_SLIDER_MIN), UINT(IDC_KYUI_VOXEL_SLIDER_MAX), UINT(IDC_KYUI_VOXEL_COLOR_S),
                         UINT(IDC_KYUI_VOXEL_COLOR_E), UINT(IDC_KYUI_VOXEL_ALPHA_MIN), UINT(IDC_KYUI_VOXEL_ALPHA_MAX)})
        GetDlgItem(static_cast<int>(control))->EnableWindow(bCheckG ? TRUE : FALSE);
    m_btnColorMap.EnableWindow(bCheckM ? TRUE : FALSE);
}

void VoxelDialog::OnBnClickedCheckColor(UINT id)
{
    // Brings the new ticks into the flags, which UpdateEnable then sorts out.
    if (!UpdateData(TRUE)) return;
    UpdateEnable(id);
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

void VoxelDialog::OnBnClickedCheckReverse()
{
    if (!UpdateData(TRUE)) return;
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

LRESULT VoxelDialog::OnColorChanged(WPARAM, LPARAM)
{
    // The colour buttons take the focus before they tell: the focused control says which colour changed.
    CWnd* focus = GetFocus();
    const int id = focus && IsChild(focus) ? focus->GetDlgCtrlID() : 0;
    // The two pick colours are also reported to listeners, with a flag that tells which of them it
    // is.
    if (id == IDC_KYUI_VOXEL_COLOR_HIT || id == IDC_KYUI_VOXEL_COLOR_PICKED) {
        const bool hit = id == IDC_KYUI_VOXEL_COLOR_HIT;
        const COLORREF colour = (hit ? m_btnColorHit : m_btnColorPicked).m_clrSelected;
        Notify([hit, colour](EventListener& listener) { listener.OnChangePickColor(hit, colour); });
    }
    ClearPresetSelection();
    UpdateEnablePreset();
    switch (id) {
        case IDC_KYUI_VOXEL_COLOR_V:
        case IDC_KYUI_VOXEL_COLOR_S:
        case IDC_KYUI_VOXEL_COLOR_E:
        case IDC_KYUI_VOXEL_COLOR_MAP:
            UpdateView(true, false, false);
            break;
        case IDC_KYUI_VOXEL_COLOR_HIT:
        case IDC_KYUI_VOXEL_COLOR_PICKED:
            UpdateView(false, true, false);
            break;
        // When the focus is on none of the colour buttons, the changed colour is unknown, so
        // everything is updated.
        default:
            UpdateView(true, true, true);
            break;
    }
    return 1;
}

// Makes a map only if there is none, with the same two stops that MakeVolumeColorTable falls back
// to without a map.
void VoxelDialog::InitializeColorMap()
{
    if (m_pColorMap) return;
    auto map = std::make_shared<ColorMap>();
    map->Set({double(range[0]), double(range[1])}, {ON_Color(0, 0, 255, 0), ON_Color(255, 0, 0, 10)});
    m_pColorMap = std::move(map);
    UpdateColorMapImage();
}

// Paints the map onto its button, or shows a plain caption when there is no map or no image. Does
// nothing without a window.
void VoxelDialog::UpdateColorMapImage()
{
    if (!m_btnColorMap.m_hWnd) return;
    const std::wstring text = Ky::LoadResourceString(IDS_KYUI_VOXEL_EDIT_COLOR_MAP);
    std::shared_ptr<ATL::CImage> image;
    if (m_pColorMap) {
        CRect client;
        m_btnColorMap.GetClientRect(&client);
        // Slightly smaller than the button, so its border stays visible. The caption goes into the
        // image call, which is why the button's own text is emptied below.
        image = m_pColorMap->CreateImage(CSize(client.Width() - 15, client.Height() - 5), text.c_str());
    }
    if (image) {
        // The button owns the bitmap from here on.
        m_btnColorMap.SetImage(image->Detach());
        m_btnColorMap.SetWindowText(L"");
    } else {
        m_btnColorMap.SetImage(static_cast<HBITMAP>(nullptr));
        m_btnColorMap.SetWindowText(text.c_str());
    }
    m_btnColorMap.Invalidate();
}

void VoxelDialog::OnBnClickedColorMapButton()
{
    // The editor always gets a map to start from; one created here stays even if the user cancels.
    InitializeColorMap();
    if (!m_pColorMap) return;
    std::vector<double> values;
    std::vector<ON_Color> colors;
    m_pColorMap->Get(values, colors);
    // The editor shows values as the rest of the dialog does, less the offset, and they are
    // shifted back after OK. With offset 1024, a stop stored at 2024 is edited as 1000.
    for (double& value : values) value -= m_offset;
    ColorMapDialog dialog(true, this);
    dialog.Set(values, colors);
    if (dialog.DoModal() != IDOK) return;
    dialog.Get(values, colors);
    for (double& value : values) value += m_offset;
    m_pColorMap->Set(values, colors);
    UpdateColorMapImage();
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(true, false, false);
}

// Copies the members as they stand, without reading the edits; UpdatePreset calls UpdateData(TRUE)
// first to pick up typed text. The name, the map and the segment part are left to GetParameter.
void VoxelDialog::GetDisplayFields(PresetData& p) const
{
    p.brightness = brightness;
    p.range = range;
    p.bCheckV = bCheckV;
    p.colorV = m_btnColorV.m_clrSelected;
    p.nV = nV;
    p.bReverse = bReverse;
    p.bCheckG = bCheckG;
    p.colorS = m_btnColorS.m_clrSelected;
    p.colorE = m_btnColorE.m_clrSelected;
    p.nAlphaS = nAlphaS;
    p.nAlphaE = nAlphaE;
    p.nS = nS;
    p.nE = nE;
    p.bCheckM = bCheckM;
    p.colorP = {m_btnColorHit.m_clrSelected, m_btnColorPicked.m_clrSelected};
}

// Loads a complete set of settings. All members are assigned before UpdateSliderRange corrects
// them and writes them to the controls; reading the controls in between would bring the old values
// back.
void VoxelDialog::SetParameter(const PresetData& p)
{
    m_comboPreset.SetWindowText(p.sName.c_str());
    range = p.range;
    bReverse = p.bReverse;
    bCheckV = p.bCheckV;
    ShowColor(m_btnColorV, p.colorV);
    nV = p.nV;
    brightness = p.brightness;
    bCheckG = p.bCheckG;
    ShowColor(m_btnColorS, p.colorS);
    ShowColor(m_btnColorE, p.colorE);
    nAlphaS = p.nAlphaS;
    nAlphaE = p.nAlphaE;
    nS = p.nS;
    nE = p.nE;
    bCheckM = p.bCheckM;
    // The map is copied because the editor changes it in place; sharing it would alter the stored
    // preset as well.
    m_pColorMap = p.pColorMap ? std::make_shared<ColorMap>(*p.pColorMap) : nullptr;
    UpdateColorMapImage();
    ShowColor(m_btnColorHit, p.colorP[0]);
    ShowColor(m_btnColorPicked, p.colorP[1]);
    UpdateSliderRange();
    SyncSliderPosToEditBox();
    // No box was clicked here. A preset without any mode set gets the threshold mode.
    UpdateEnable(0);
    UpdateEnablePreset();
    if (m_pSegmentDataDialog) m_pSegmentDataDialog->SetParameter(p);
    UpdateView(true, false, true);
}

// The counterpart of SetParameter. The map is copied again, so later edits do not reach the
// caller's settings.
void VoxelDialog::GetParameter(PresetData& p)
{
    p.sName = PresetText().GetString();
    GetDisplayFields(p);
    p.pColorMap = m_pColorMap ? std::make_shared<ColorMap>(*m_pColorMap) : nullptr;
    if (m_pSegmentDataDialog) m_pSegmentDataDialog->GetParameter(p);
}

// The offset is cleared before SetRangeMinMax, which rewrites the shown numbers that SetParameter
// had just written with the old one.
void VoxelDialog::Reset()
{
    m_presets.clear();
    SetParameter(PresetData());
    m_offset = 0;
    int limits[2] = {0, 65535};
    SetRangeMinMax(limits);
    m_comboPreset.ResetContent();
    UpdateEnablePreset();
}

// Gives an empty name while the combo has no window.
CString VoxelDialog::PresetText() const
{
    CString text;
    if (m_comboPreset.m_hWnd) m_comboPreset.GetWindowText(text);
    return text;
}

// Also empties the combo's edit field, so a changed setting no longer carries the preset's name.
void VoxelDialog::ClearPresetSelection()
{
    m_comboPreset.SetCurSel(-1);
}

int VoxelDialog::FindPresetEntry(const std::wstring& name) const
{
    // The combo's own search ignores case; preset names do not.
    for (int i = 0; i < m_comboPreset.GetCount(); ++i) {
        CString entry;
        m_comboPreset.GetLBText(i, entry);
        if (name == entry.GetString()) return i;
    }
    return CB_ERR;
}

// The buttons follow their ids: Register needs a name, Delete a selection, Import is always on,
// and Export needs a stored preset.
void VoxelDialog::UpdateEnablePreset()
{
    m_presetButtons[0].EnableWindow(PresetText().IsEmpty() ? FALSE : TRUE);
    m_presetButtons[1].EnableWindow(m_comboPreset.GetCurSel() != CB_ERR ? TRUE : FALSE);
    m_presetButtons[2].EnableWindow(TRUE);
    m_presetButtons[3].EnableWindow(m_presets.empty() ? FALSE : TRUE);
}

// Stores the current settings under the name in the combo, replacing a preset of that name. An
// empty name is stored as well but not listed, which lets ExportPreset save unnamed settings.
// Returns false, storing nothing, when an edit holds bad input.
bool VoxelDialog::UpdatePreset()
{
    if (!UpdateData(TRUE)) return false;
    PresetData preset;
    GetParameter(preset);
    // Copied first, because the preset and its name are moved away in the next statement.
    const std::wstring name = preset.sName;
    m_presets[name] = std::move(preset);
    if (name.empty()) {
        ClearPresetSelection();
    } else {
        // A name the combo lists already is selected, not listed twice.
        int entry = FindPresetEntry(name);
        if (entry == CB_ERR) entry = m_comboPreset.AddString(name.c_str());
        m_comboPreset.SetCurSel(entry);
    }
    UpdateEnablePreset();
    UpdateData(FALSE);
    return true;
}

void VoxelDialog::OnBnClickedRegisterButton()
{
    UpdatePreset();
}

void VoxelDialog::OnBnClickedDeleteButton()
{
    if (!UpdateData(TRUE)) return;
    const int selected = m_comboPreset.GetCurSel();
    if (selected == CB_ERR) return;
    CString text;
    m_comboPreset.GetLBText(selected, text);
    // The entry leaves the list only together with its preset, so the two stay in step.
    if (const auto found = m_presets.find(std::wstring(text.GetString())); found != m_presets.end()) {
        m_presets.erase(found);
        m_comboPreset.DeleteString(static_cast<UINT>(selected));
        ClearPresetSelection();
    }
    UpdateEnablePreset();
    UpdateData(FALSE);
}

// Only a listed name that has a stored preset is applied; otherwise the dialog stays as it is.
void VoxelDialog::OnCbnSelchangePresetCombo()
{
    const int selected = m_comboPreset.GetCurSel();
    if (selected == CB_ERR) return;
    CString text;
    m_comboPreset.GetLBText(selected, text);
    const auto found = m_presets.find(std::wstring(text.GetString()));
    if (found == m_presets.end()) return;
    const PresetData preset = found->second;
    SetParameter(preset);
}

void VoxelDialog::OnCbnEditchangeComboPreset()
{
    UpdateEnablePreset();
}

void VoxelDialog::OnBnClickedImportButton()
{
    if (!UpdateData(TRUE)) return;
    const CString path = SelectPresetFile(true);
    if (!path.IsEmpty()) ImportPreset(path.GetString());
}

void VoxelDialog::OnBnClickedExportButton()
{
    const CString path = SelectPresetFile(false);
    if (!path.IsEmpty()) ExportPreset(path.GetString());
}

// Replaces all presets by those of a file and shows the one it names as current. The file is read
// into local variables, so a failed load changes nothing.
bool VoxelDialog::ImportPreset(const wchar_t* path)
{
    std::wstring current;
    PresetMap loaded;
    if (!LoadPreset(path, current, loaded)) return false;
    m_presets.swap(loaded);
    // If the file names a current preset it does not contain, one with default settings is added
    // under that name.
    const PresetData preset = m_presets.try_emplace(current).first->second;
    SetParameter(preset);
    // Clearing the list also clears the name that SetParameter wrote, so the selection has to be
    // made afterwards.
    m_comboPreset.ResetContent();
    for (const auto& entry : m_presets)
        if (!entry.first.empty()) m_comboPreset.AddString(entry.first.c_str());
    // Looked up once all are listed: the combo's order is not the map's, so an earlier index can move.
    if (!current.empty()) m_comboPreset.SetCurSel(FindPresetEntry(current));
    UpdateEnablePreset();
    UpdateData(FALSE);
    return true;
}

// Registers the current settings first, so the file contains what the dialog shows, under an empty
// name if none is typed. Bad input in an edit stops the export.
bool VoxelDialog::ExportPreset(const wchar_t* path)
{
    if (!UpdatePreset()) return false;
    const std::wstring current = PresetText().GetString();
    return SaveVoxelPresetFile(path, current, m_presets);
}

// Without a segment dialog this returns false and leaves the id and the deleted flag untouched.
bool VoxelDialog::AddSegmentItemFromOutside(unsigned short& id, bool createNew, bool* deleted)
{
    return m_pSegmentDataDialog && m_pSegmentDataDialog->AddSegmentItemFromOutside(id, createNew, deleted);
}

bool VoxelDialog::EditSegmentItemsFromOutside(std::vector<unsigned short>& ids)
{
    return m_pSegmentDataDialog && m_pSegmentDataDialog->EditSegmentItemsFromOutside(ids);
}

const VoxelDialog::SegmentData* VoxelDialog::GetSegmentData(unsigned short id) const
{
    return m_pSegmentDataDialog ? m_pSegmentDataDialog->GetSegmentData(id) : nullptr;
}

// Both parts of the pair are null without a segment dialog, so the pointer has to be tested before
// use.
std::pair<VoxelDialog::SegmentData*, std::shared_ptr<void>> VoxelDialog::GetModifiableSegmentData(unsigned short id)
{
    if (!m_pSegmentDataDialog) return {nullptr, nullptr};
    return m_pSegmentDataDialog->GetModifiableSegmentData(id);
}

void VoxelDialog::SetSelectedSegmentAry(const std::array<bool, 65536>& flags)
{
    if (m_pSegmentDataDialog) m_pSegmentDataDialog->SetSelectedSegmentAry(flags);
}

const std::array<bool, 65536>& VoxelDialog::GetSegmentLockAry() const
{
    // Static, so the returned reference stays valid; it reports every segment as unlocked while
    // there is no segment dialog.
    static const std::array<bool, 65536> none{};
    return m_pSegmentDataDialog ? m_pSegmentDataDialog->GetSegmentLockAry() : none;
}

// Appends the selected ids in ascending order and does not clear the list first.
void VoxelDialog::GetSegmentSelectedAry(std::vector<unsigned short>& ids) const
{
    if (!m_pSegmentDataDialog) return;
    // On the heap, as 65536 flags are a large object for the stack.
    auto flags = std::make_unique<std::array<bool, 65536>>();
    m_pSegmentDataDialog->GetSegmentSelectedAry(*flags);
    for (size_t id = 0; id < flags->size(); ++id)
        if ((*flags)[id]) ids.push_back(static_cast<unsigned short>(id));
}

}  // namespace KyUI

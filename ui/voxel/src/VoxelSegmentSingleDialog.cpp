/*
 * Edits one segment picked by id from a list of candidates. Picking an id loads that candidate's
 * record into the members and from there into the controls; on OK the controls are read back and
 * the caller takes the result through GetSegmentData. The id and lock combos lie outside the
 * normal value exchange, so their selections are set and read by hand. The last id is kept in the
 * registry and chosen again at the next opening if a candidate still has it.
 */
#include "VoxelSegmentSingleDialog.h"

#include <algorithm>
#include <stdexcept>

#include <boost/format.hpp>

#include "SegmentDialogRegistry.h"
#include "SegmentResourceIds.h"
#include "SegmentResources.h"

namespace KyUI {

namespace {

constexpr const wchar_t* kSingleSection = L"VoxelSegmentSingleDialog";
constexpr const wchar_t* kSingleLastSetId = L"LastSetId";

// Id 7 shows as 00007, or as 00007(new) when it is marked new.
CString SingleIdText(unsigned short id, bool isNew)
{
    return CString((boost::wformat(isNew ? L"%1$05d(new)" : L"%1$05d") % id).str().c_str());
}

}  // namespace

IMPLEMENT_DYNAMIC(VoxelSegmentSingleDialog, CDialog)

BEGIN_MESSAGE_MAP(VoxelSegmentSingleDialog, CDialog)
ON_CBN_SELCHANGE(IDC_KYUI_SEGMENT_ID, &VoxelSegmentSingleDialog::OnCbnSelchangeComboId)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_OPACITY_SAME, &VoxelSegmentSingleDialog::OnBnClickedRadioOpacity)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_OPACITY_SPECIFY, &VoxelSegmentSingleDialog::OnBnClickedRadioOpacity)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_DELETE, &VoxelSegmentSingleDialog::OnBnClickedButtonDelete)
END_MESSAGE_MAP()

VoxelSegmentSingleDialog::VoxelSegmentSingleDialog(const SegmentData& segment,
                                                   const std::vector<SegmentData>& candidates, bool showLock,
                                                   bool newSegment, CWnd* parent)
    : CDialog(IDD, parent), m_pCandidates(&candidates), m_bShowLock(showLock), m_bNewSegment(newSegment)
{
    // With at least one candidate, the id combo has an entry 0 for OnInitDialog to fall back on.
    if (candidates.empty()) throw std::runtime_error("id is empty");
    SetSegmentData(segment);
}

VoxelSegmentSingleDialog::~VoxelSegmentSingleDialog() = default;

// Sets the members alone; a caller with open controls must then run UpdateLockCombo,
// UpdateData(FALSE) and KyShowColor, as OnCbnSelchangeComboId does.
void VoxelSegmentSingleDialog::SetSegmentData(const SegmentData& segment)
{
    m_nId = segment.id;
    m_nDisplayType = segment.display_type;
    m_nOpacityType = segment.opacity_type;
    m_nOpacity = segment.opacity;
    m_btnColor.m_clrSelected = segment.color;
    m_strName = segment.name.c_str();
    m_bLock = segment.lock;
}

// The masks keep the low bits that fit the record's narrower fields. The values are those of the
// last exchange, so this belongs after the dialog has closed with OK.
void VoxelSegmentSingleDialog::GetSegmentData(SegmentData& segment) const
{
    segment.id = static_cast<unsigned short>(m_nId & 0xFFFF);
    segment.display_type = static_cast<unsigned char>(m_nDisplayType & 0xFF);
    segment.opacity_type = static_cast<unsigned char>(m_nOpacityType & 0xFF);
    segment.opacity = static_cast<unsigned char>(m_nOpacity & 0xFF);
    segment.color = m_btnColor.m_clrSelected;
    segment.name = m_strName.GetString();
    segment.lock = m_bLock;
}

void VoxelSegmentSingleDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KYUI_SEGMENT_NAME, m_strName);
    DDX_CBIndex(pDX, IDC_KYUI_SEGMENT_DISPLAY, m_nDisplayType);
    DDX_Radio(pDX, IDC_KYUI_SEGMENT_OPACITY_SAME, m_nOpacityType);
    DDX_Text(pDX, IDC_KYUI_SEGMENT_OPACITY, m_nOpacity);
    DDV_MinMaxInt(pDX, m_nOpacity, 0, 100);
    // The combos are only attached here; no value passes between them and m_nId or m_bLock.
    DDX_Control(pDX, IDC_KYUI_SEGMENT_ID, m_cmbId);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_LOCK, m_cmbLock);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_COLOR, m_btnColor);
}

BOOL VoxelSegmentSingleDialog::OnInitDialog()
{
    // The display combo's entries come with the template, before the first exchange.
    if (auto* display = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KYUI_SEGMENT_DISPLAY)))
        for (const CString& text : SegmentDisplayTexts()) display->AddString(text);
    // Attaches m_cmbId and m_cmbLock, which the lines below fill.
    CDialog::OnInitDialog();

    // Kept apart because m_nId may be replaced by the remembered id below, while the fallback
    // still needs the segment the caller gave.
    const auto given = static_cast<unsigned short>(m_nId & 0xFFFF);
    // Entries go in candidate order, so a combo index is also an index into *m_pCandidates.
    // GetSelectedId relies on this, and a sorted combo would break it.
    for (const SegmentData& candidate : *m_pCandidates)
        m_cmbId.AddString(SingleIdText(candidate.id, m_bNewSegment && candidate.id == given));
    if (m_bShowLock) {
        // Index 0 means locked; UpdateLockCombo and OnOK depend on this order.
        m_cmbLock.AddString(L"Lock");
        m_cmbLock.AddString(L"Unlock");
        UpdateLockCombo();
    } else {
        m_cmbLock.ShowWindow(SW_HIDE);
        if (CWnd* label = GetDlgItem(IDC_KYUI_SEGMENT_LOCK_LABEL)) label->ShowWindow(SW_HIDE);
    }

    int last = 0;
    if (LoadRegistryInt(kSingleSection, kSingleLastSetId, last)) m_nId = last;
    // A remembered id that no candidate has falls back to the given segment: selecting another entry while the
    // fields keep the given segment's values would make OK write them over that entry's record.
    auto found = FindCandidate(static_cast<unsigned short>(m_nId & 0xFFFF));
    if (found == m_pCandidates->end()) found = FindCandidate(given);
    if (found != m_pCandidates->end()) {
        m_cmbId.SetCurSel(static_cast<int>(found - m_pCandidates->begin()));
        // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly. It replaces the
        // values set in the constructor with those of the selected candidate.
        OnCbnSelchangeComboId();
    } else {
        m_cmbId.SetCurSel(0);
    }

    RestoreImmOpenStatus(m_hWnd, kSingleSection);
    if (UpdateData(TRUE)) EnableOpacityEdit();
    return TRUE;
}

// Loads the newly selected candidate over the members; edits made to the previous one and not
// confirmed are lost.
void VoxelSegmentSingleDialog::OnCbnSelchangeComboId()
{
    m_nId = GetSelectedId();
    const auto found = FindCandidate(static_cast<unsigned short>(m_nId & 0xFFFF));
    if (found == m_pCandidates->end()) return;
    SetSegmentData(*found);
    // Needed because UpdateData does not carry m_bLock to its combo.
    UpdateLockCombo();
    UpdateData(FALSE);
    if (UpdateData(TRUE)) EnableOpacityEdit();
    m_btnColor.KyShowColor();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void VoxelSegmentSingleDialog::OnBnClickedRadioOpacity()
{
    if (UpdateData(TRUE)) EnableOpacityEdit();
}

void VoxelSegmentSingleDialog::OnBnClickedButtonDelete()
{
    m_bDelete = true;
    OnOK();
}

void VoxelSegmentSingleDialog::OnOK()
{
    // An opacity that is refused keeps the dialog open, with nothing stored yet.
    if (!UpdateData(TRUE)) return;
    m_nId = GetSelectedId();
    // When the lock is hidden, m_bLock keeps the value from the segment's record.
    if (m_bShowLock) m_bLock = m_cmbLock.GetCurSel() == 0;
    StoreImmOpenStatus(m_hWnd, kSingleSection);
    SaveRegistryInt(kSingleSection, kSingleLastSetId, m_nId);
    CDialog::OnOK();
}

void VoxelSegmentSingleDialog::OnCancel()
{
    StoreImmOpenStatus(m_hWnd, kSingleSection);
    // Cancel also remembers the id; m_nId follows the combo through the selection handler.
    SaveRegistryInt(kSingleSection, kSingleLastSetId, m_nId);
    CDialog::OnCancel();
}

// Maps the combo index to a candidate's id; with no selection the index is -1 and the current
// m_nId is returned.
unsigned short VoxelSegmentSingleDialog::GetSelectedId() const
{
    const int selected = m_cmbId.GetCurSel();
    if (selected < 0 || static_cast<size_t>(selected) >= m_pCandidates->size())
        return static_cast<unsigned short>(m_nId & 0xFFFF);
    return (*m_pCandidates)[static_cast<size_t>(selected)].id;
}

// Gives the first candidate with the id, or end() when there is none, which callers must test
// before using the result.
std::vector<VoxelDialog::SegmentData>::const_iterator VoxelSegmentSingleDialog::FindCandidate(unsigned short id) const
{
    return std::find_if(m_pCandidates->begin(), m_pCandidates->end(),
                        [id](const SegmentData& c) { return c.id == id; });
}

void VoxelSegmentSingleDialog::UpdateLockCombo()
{
    if (m_bShowLock) m_cmbLock.SetCurSel(m_bLock ? 0 : 1);
}

void VoxelSegmentSingleDialog::EnableOpacityEdit()
{
    // Type 0 is the first radio button, "same", so the edit takes input just for a specified
    // opacity.
    if (CWnd* edit = GetDlgItem(IDC_KYUI_SEGMENT_OPACITY)) edit->EnableWindow(m_nOpacityType != 0);
}

}  // namespace KyUI

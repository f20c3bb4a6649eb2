/*
 * Runs the dialog that sets chosen fields on a group of segments, whose ids appear in a list that
 * fetches its text row by row. Each apply check box pulls the controls into the members and then
 * enables or disables its own field. The dialog changes no segment itself: after DoModal the
 * caller reads the apply flags, the values and the delete and merge flags. Both ways of closing
 * store the input method's state, which OnInitDialog restores.
 */
#include "VoxelSegmentMultiDialog.h"

#include <algorithm>
#include <string>

#include <boost/format.hpp>

#include "SegmentDialogRegistry.h"
#include "SegmentResourceIds.h"
#include "SegmentResources.h"

namespace KyUI {

namespace {
constexpr const wchar_t* kMultiSection = L"VoxelSegmentMultiDialog";
}

IMPLEMENT_DYNAMIC(VoxelSegmentMultiDialog, CDialog)

BEGIN_MESSAGE_MAP(VoxelSegmentMultiDialog, CDialog)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_APPLY_COLOR, &VoxelSegmentMultiDialog::OnBnClickedCheckColor)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_APPLY_NAME, &VoxelSegmentMultiDialog::OnBnClickedCheckName)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_APPLY_DISPLAY, &VoxelSegmentMultiDialog::OnBnClickedCheckDisplay)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_APPLY_OPACITY, &VoxelSegmentMultiDialog::OnBnClickedCheckOpacity)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_APPLY_LOCK, &VoxelSegmentMultiDialog::OnBnClickedCheckLock)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_OPACITY_SAME, &VoxelSegmentMultiDialog::OnBnClickedRadioOpacity)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_OPACITY_SPECIFY, &VoxelSegmentMultiDialog::OnBnClickedRadioOpacity)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_DELETE, &VoxelSegmentMultiDialog::OnBnClickedButtonDelete)
ON_BN_CLICKED(IDC_KYUI_SEGMENT_MERGE, &VoxelSegmentMultiDialog::OnBnClickedButtonMerge)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_KYUI_SEGMENT_ID_LIST, &VoxelSegmentMultiDialog::OnGetdispinfoListId)
END_MESSAGE_MAP()

VoxelSegmentMultiDialog::VoxelSegmentMultiDialog(const std::vector<unsigned short>& ids, bool showMerge, bool showLock,
                                                 CWnd* parent)
    : CDialog(IDD, parent), m_bShowLock(showLock), m_pIds(&ids), m_bShowMerge(showMerge)
{
}

VoxelSegmentMultiDialog::~VoxelSegmentMultiDialog() = default;

// Order matters here. A refused opacity throws out of the exchange and makes UpdateData return
// FALSE; the apply flags above it have been read by then, the lock choice below it has not.
void VoxelSegmentMultiDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_ID_LIST, m_listId);
    DDX_Check(pDX, IDC_KYUI_SEGMENT_APPLY_COLOR, m_bApplyColor);
    DDX_Check(pDX, IDC_KYUI_SEGMENT_APPLY_NAME, m_bApplyName);
    DDX_Check(pDX, IDC_KYUI_SEGMENT_APPLY_DISPLAY, m_bApplyDisplay);
    DDX_Check(pDX, IDC_KYUI_SEGMENT_APPLY_OPACITY, m_bApplyOpacity);
    DDX_Check(pDX, IDC_KYUI_SEGMENT_APPLY_LOCK, m_bApplyLock);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_COLOR, m_btnColor);
    DDX_Text(pDX, IDC_KYUI_SEGMENT_NAME, m_strName);
    DDX_CBIndex(pDX, IDC_KYUI_SEGMENT_DISPLAY, m_nDisplayType);
    DDX_Radio(pDX, IDC_KYUI_SEGMENT_OPACITY_SAME, m_nOpacityType);
    DDX_Text(pDX, IDC_KYUI_SEGMENT_OPACITY, m_nOpacity);
    // Has to follow the exchange of the opacity edit directly, since a DDV check reports on the
    // control exchanged last. Both 0 and 100 are accepted.
    DDV_MinMaxInt(pDX, m_nOpacity, 0, 100);
    DDX_CBIndex(pDX, IDC_KYUI_SEGMENT_LOCK, m_nLock);
}

BOOL VoxelSegmentMultiDialog::OnInitDialog()
{
    // The combos' entries come with the template, before the first exchange.
    if (auto* display = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KYUI_SEGMENT_DISPLAY)))
        for (const CString& text : SegmentDisplayTexts()) display->AddString(text);
    if (auto* lock = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KYUI_SEGMENT_LOCK)))
        for (const CString& text : SegmentLockTexts()) lock->AddString(text);
    // The base call runs the first exchange, which attaches m_listId to its window; the list
    // cannot be used before it.
    CDialog::OnInitDialog();

    m_listId.SetExtendedStyle(m_listId.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_listId.InsertColumn(0, L"ID", LVCFMT_LEFT, 60, 0);
    // The list gets just a row count; OnGetdispinfoListId supplies the text when a row is drawn,
    // so *m_pIds must keep its size while the dialog is open.
    m_listId.SetItemCountEx(static_cast<int>(m_pIds->size()), LVSICF_NOINVALIDATEALL);
    // Every field starts disabled, in line with the apply flags, which are FALSE by default.
    for (UINT id :
         {IDC_KYUI_SEGMENT_COLOR, IDC_KYUI_SEGMENT_NAME, IDC_KYUI_SEGMENT_DISPLAY, IDC_KYUI_SEGMENT_OPACITY_SAME,
          IDC_KYUI_SEGMENT_OPACITY_SPECIFY, IDC_KYUI_SEGMENT_OPACITY, IDC_KYUI_SEGMENT_LOCK})
        Enable(id, FALSE);
    if (!m_bShowLock)
        for (UINT id : {IDC_KYUI_SEGMENT_APPLY_LOCK, IDC_KYUI_SEGMENT_LOCK})
            if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(SW_HIDE);
    if (!m_bShowMerge)
        if (CWnd* merge = GetDlgItem(IDC_KYUI_SEGMENT_MERGE)) merge->ShowWindow(SW_HIDE);
    RestoreImmOpenStatus(m_hWnd, kMultiSection);
    return TRUE;
}

// Answers the list's request for one cell: the id padded to five digits, so 42 shows as 00042.
void VoxelSegmentMultiDialog::OnGetdispinfoListId(NMHDR* pNMHDR, LRESULT* pResult)
{
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
    *pResult = 0;
    // Requests for anything but the text of column 0 in an existing row are left unanswered; the
    // row test also guards the index into *m_pIds.
    if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_pIds->size() ||
        item.iSubItem != 0)
        return;
    if (!item.pszText || item.cchTextMax <= 0) return;
    const std::wstring text = (boost::wformat(L"%1$05d") % (*m_pIds)[static_cast<size_t>(item.iItem)]).str();
    // One character is kept for the terminator: with cchTextMax 4, three of the five digits are
    // copied.
    const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
    text.copy(item.pszText, n);
    item.pszText[n] = L'\0';
}

void VoxelSegmentMultiDialog::Enable(UINT id, BOOL enable)
{
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enable);
}

void VoxelSegmentMultiDialog::ApplyOpacityEditRule()
{
    // Type 0 is the first radio button, "same", which needs no number of its own.
    Enable(IDC_KYUI_SEGMENT_OPACITY, m_bApplyOpacity && m_nOpacityType != 0);
}

void VoxelSegmentMultiDialog::OnBnClickedCheckColor()
{
    // The exchange covers all fields, so an invalid opacity also stops this handler, and the
    // colour button keeps its enabled state.
    if (UpdateData(TRUE)) Enable(IDC_KYUI_SEGMENT_COLOR, m_bApplyColor);
}

void VoxelSegmentMultiDialog::OnBnClickedCheckName()
{
    if (UpdateData(TRUE)) Enable(IDC_KYUI_SEGMENT_NAME, m_bApplyName);
}

void VoxelSegmentMultiDialog::OnBnClickedCheckDisplay()
{
    if (UpdateData(TRUE)) Enable(IDC_KYUI_SEGMENT_DISPLAY, m_bApplyDisplay);
}

void VoxelSegmentMultiDialog::OnBnClickedCheckOpacity()
{
    if (!UpdateData(TRUE)) return;
    // Both radio buttons follow the check box; the edit also depends on which of them is chosen,
    // so it goes through the shared rule.
    Enable(IDC_KYUI_SEGMENT_OPACITY_SAME, m_bApplyOpacity);
    Enable(IDC_KYUI_SEGMENT_OPACITY_SPECIFY, m_bApplyOpacity);
    if (UpdateData(TRUE)) ApplyOpacityEditRule();
}

void VoxelSegmentMultiDialog::OnBnClickedCheckLock()
{
    // The lock check box is read before the opacity fields, so its state is known even when they are refused.
    UpdateData(TRUE);
    Enable(IDC_KYUI_SEGMENT_LOCK, m_bApplyLock);
}

void VoxelSegmentMultiDialog::OnBnClickedRadioOpacity()
{
    if (UpdateData(TRUE)) ApplyOpacityEditRule();
}

void VoxelSegmentMultiDialog::OnBnClickedButtonDelete()
{
    // On closing, DoModal returns IDOK just as for the OK button; this flag is what tells the
    // caller that deletion was asked for.
    m_bDelete = true;
    OnOK();
}

void VoxelSegmentMultiDialog::OnBnClickedButtonMerge()
{
    m_bMerge = true;
    OnOK();
}

void VoxelSegmentMultiDialog::OnOK()
{
    // Stored ahead of the base call, which runs the final exchange and ends the dialog if that
    // succeeds.
    StoreImmOpenStatus(m_hWnd, kMultiSection);
    CDialog::OnOK();
}

void VoxelSegmentMultiDialog::OnCancel()
{
    StoreImmOpenStatus(m_hWnd, kMultiSection);
    CDialog::OnCancel();
}

}  // namespace KyUI

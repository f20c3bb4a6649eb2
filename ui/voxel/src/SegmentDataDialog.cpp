// The segment list dialog: its window, list, columns and their stored widths, cells, border settings, the
// preset's share, sorting, keys and flags. Adding, editing, deleting and merging are in SegmentEditing.cpp.
#include "kyui/SegmentDataDialog.h"

#include <algorithm>
#include <exception>
#include <list>
#include <string>

#include "ColorListCtrl.h"
#include "SegmentListColumns.h"
#include "SegmentResourceIds.h"
#include "kyfoundation/RegistryUtil.h"
#include "kyfoundation/Strings.h"
#include "kywin32/DebugOutput.h"

namespace KyUI {

namespace {

constexpr const wchar_t* kSegmentListSection = L"SegmentDataDialog";
constexpr const wchar_t* kSegmentColumnWidth = L"ColumnWidth";
constexpr int kSegmentLockColumnWidth = 80;
constexpr COLORREF kSegmentDefaultBorderColor = 0xFF0000;

void CopySegmentCellText(LVITEMW& item, const std::wstring& text)
{
    if (!item.pszText || item.cchTextMax <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
    text.copy(item.pszText, n);
    item.pszText[n] = L'\0';
}

}  // namespace

IMPLEMENT_DYNAMIC(SegmentDataDialog, CExtResizableDialog)

BEGIN_MESSAGE_MAP(SegmentDataDialog, CExtResizableDialog)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_KYUI_SEGMENT_BORDER_WIDTH, IDC_KYUI_SEGMENT_BORDER_ALPHA,
                 &SegmentDataDialog::OnEnKillfocusEditBorder)
ON_NOTIFY(NM_DBLCLK, IDC_KYUI_SEGMENT_LIST, &SegmentDataDialog::OnNMDblclkSegmentList)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_KYUI_SEGMENT_LIST, &SegmentDataDialog::OnGetdispinfoList)
ON_REGISTERED_MESSAGE(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, &SegmentDataDialog::OnColorChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

SegmentDataDialog::SegmentDataDialog(CWnd* parent) : CExtResizableDialog(IDD, parent), m_pListCtrl(new CColorListCtrl)
{
}

SegmentDataDialog::~SegmentDataDialog()
{
    // The widths are saved while the list still exists.
    if (m_hWnd) DestroyWindow();
    delete m_pListCtrl;
}

void SegmentDataDialog::DoDataExchange(CDataExchange* pDX)
{
    CExtResizableDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KYUI_SEGMENT_BORDER_WIDTH, m_nBorderWidth);
    DDV_MinMaxInt(pDX, m_nBorderWidth, 0, 10);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_BORDER_COLOR, m_btnBorderColor);
    DDX_Text(pDX, IDC_KYUI_SEGMENT_BORDER_ALPHA, m_nBorderAlpha);
    DDV_MinMaxInt(pDX, m_nBorderAlpha, 0, 255);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_LIST, *m_pListCtrl);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_GROUP, m_grpSegment);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_BORDER_LABEL, m_lblBorder[0]);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_WIDTH_LABEL, m_lblBorder[1]);
    DDX_Control(pDX, IDC_KYUI_SEGMENT_ALPHA_LABEL, m_lblBorder[2]);
}

BOOL SegmentDataDialog::OnInitDialog()
{
    CExtResizableDialog::OnInitDialog();
    SetParameter(PresetData());

    AddAnchor(IDC_KYUI_SEGMENT_GROUP, __RDA_LT, __RDA_RB);
    AddAnchor(IDC_KYUI_SEGMENT_LIST, __RDA_LT, __RDA_RB);
    AddAnchor(IDC_KYUI_SEGMENT_ALPHA_LABEL, __RDA_RT, __RDA_RT);
    AddAnchor(IDC_KYUI_SEGMENT_BORDER_ALPHA, __RDA_RT, __RDA_RT);
    ShowSizeGrip(FALSE);

    std::list<int> stored;
    Ky::RegistryUtil::Load(kSegmentListSection, kSegmentColumnWidth, stored);
    const std::vector<int> widths(stored.begin(), stored.end());

    CColorListCtrl& list = *m_pListCtrl;
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // Samples size the columns at the first start: five digits, the widest of a title and the display codes with
    // an opacity (wider than the Japanese title), five full-width characters of a name. The header keeps the room
    // of its sort arrow itself.
    const std::wstring titles[4] = {L"ID", Ky::LoadResourceString(IDS_KYUI_SEGMENT_DISPLAY),
                                    Ky::LoadResourceString(IDS_KYUI_SEGMENT_COLOR),
                                    Ky::LoadResourceString(IDS_KYUI_SEGMENT_NAME)};
    std::wstring display = titles[1];
    for (const wchar_t* code : {L"V(100)", L"S(100)"})
        if (list.GetStringWidth(code) > list.GetStringWidth(display.c_str())) display = code;
    const std::wstring samples[4] = {L"88888", display, titles[2], L"あいうえお"};
    int width = 0;
    for (int column = 0; column < 4; ++column) {
        if (widths.size() > static_cast<size_t>(column)) width = widths[static_cast<size_t>(column)];
        list.InsertColumn(column, samples[column].c_str(), LVCFMT_LEFT, width);
    }
    list.InsertColumn(SegmentColumnLock, L"Lock", LVCFMT_LEFT, 0);
    if (widths.empty())
        for (int column = 0; column < 4; ++column) list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    for (int column = 0; column < 4; ++column) {
        LVCOLUMNW title{};
        title.mask = LVCF_TEXT;
        title.pszText = const_cast<LPWSTR>(titles[column].c_str());
        list.SetColumn(column, &title);
    }
    m_btnBorderColor.m_clrDefault = kSegmentDefaultBorderColor;
    UpdateData(FALSE);
    return TRUE;
}

void SegmentDataDialog::OnDestroy()
{
    std::list<int> widths;
    if (m_pListCtrl->m_hWnd)
        if (CHeaderCtrl* header = m_pListCtrl->CListCtrl::GetHeaderCtrl())
            for (int column = 0; column < header->GetItemCount(); ++column)
                widths.push_back(m_pListCtrl->GetColumnWidth(column));
    Ky::RegistryUtil::Save(kSegmentListSection, kSegmentColumnWidth, widths);
    CExtResizableDialog::OnDestroy();
}

void SegmentDataDialog::OnGetdispinfoList(NMHDR* pNMHDR, LRESULT* pResult)
{
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
    *pResult = 0;
    const size_t row = static_cast<unsigned int>(item.iItem) & 0xFFFF;
    if (row >= m_segments.size() || !(item.mask & LVIF_TEXT)) return;
    try {
        CopySegmentCellText(item, SegmentCellText(m_segments[row], item.iSubItem));
    } catch (const std::exception& e) {
        // A list notification has no way out for an error: the cell stays empty and the debugger hears why.
        CopySegmentCellText(item, std::wstring());
        std::wstring message;
        Ky::ConvertMBS2Unicode(e.what(), message);
        OutputDebugStringW((L"segment list: " + message + L"\n").c_str());
    }
}

void SegmentDataDialog::OnNMDblclkSegmentList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    EditSegment();
}

void SegmentDataDialog::SetSegmentItem(const SegmentData& record, int row)
{
    if (row >= 0 && static_cast<size_t>(row) < m_segments.size())
        m_segments[static_cast<size_t>(row)] = record;
    else
        m_segments.push_back(record);
    m_pListCtrl->m_mapCellBkColor[{record.id, SegmentColumnColor}] = record.color;
    m_pListCtrl->Invalidate();
    m_aSegmentLock[record.id] = record.lock;
}

void SegmentDataDialog::AddSegmentItem(const SegmentData& record)
{
    const int count = m_pListCtrl->GetItemCount() + 1;
    m_pListCtrl->SetItemCountEx(count, LVSICF_NOINVALIDATEALL);
    SetSegmentItem(record, count);
}

void SegmentDataDialog::AddSegmentItems(const std::vector<const SegmentData*>& records)
{
    int row = m_pListCtrl->GetItemCount();
    m_pListCtrl->SetItemCountEx(row + static_cast<int>(records.size()), LVSICF_NOINVALIDATEALL);
    for (const SegmentData* record : records) SetSegmentItem(*record, row++);
}

void SegmentDataDialog::SetParameter(const PresetData& preset)
{
    m_nBorderWidth = preset.nWidthB;
    m_nBorderAlpha = preset.nAlphaB;
    m_btnBorderColor.m_clrSelected = preset.colorB;
    m_btnBorderColor.KyShowColor();
    if (m_btnBorderColor.m_hWnd) m_btnBorderColor.Invalidate();

    CColorListCtrl& list = *m_pListCtrl;
    list.m_bUpdating = true;
    list.DeleteAllItems();
    m_segments.clear();
    list.m_mapCellBkColor.clear();
    list.Invalidate();
    list.SetItemCountEx(static_cast<int>(preset.segments.size()), LVSICF_NOINVALIDATEALL);
    for (size_t i = 0; i < preset.segments.size(); ++i) SetSegmentItem(preset.segments[i], static_cast<int>(i));
    list.m_bUpdating = false;
    list.Invalidate();

    UpdateData(FALSE);
    RefreshSegmentColors();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void SegmentDataDialog::GetParameter(PresetData& preset)
{
    preset.nWidthB = m_nBorderWidth;
    preset.nAlphaB = m_nBorderAlpha;
    preset.colorB = m_btnBorderColor.m_clrSelected;
    preset.segments = m_segments;
}

void SegmentDataDialog::GetSegmentBorderInfo(unsigned long& color, int& alpha, int& width) const
{
    color = m_btnBorderColor.m_clrSelected;
    alpha = m_nBorderAlpha;
    width = m_nBorderWidth;
}

const VoxelDialog::SegmentData* SegmentDataDialog::GetSegmentData(unsigned short id) const
{
    const auto found =
        std::find_if(m_segments.begin(), m_segments.end(), [id](const SegmentData& s) { return s.id == id; });
    return found != m_segments.end() ? &*found : nullptr;
}

void SegmentDataDialog::GetSegmentFromItemNo(int row, SegmentData& out)
{
    if (row >= 0 && static_cast<size_t>(row) < m_segments.size()) out = m_segments[static_cast<size_t>(row)];
}

void SegmentDataDialog::GetSegmentItems(std::vector<SegmentData>& out)
{
    out = m_segments;
}

bool SegmentDataDialog::GetSegmentFromSegmentId(unsigned short id, SegmentData& out)
{
    if (const SegmentData* found = GetSegmentData(id)) {
        out = *found;
        return true;
    }
    return false;
}

unsigned short SegmentDataDialog::SegmentIdOfRow(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_segments.size() ? m_segments[static_cast<size_t>(row)].id : 0;
}

bool SegmentDataDialog::GetItemNoFromSegmentId(unsigned short id, int& row)
{
    const int count = m_pListCtrl->GetItemCount();
    for (row = 0; row < count; ++row)
        if (SegmentIdOfRow(row) == id) return true;
    row = count;
    return false;
}

std::vector<int> SegmentDataDialog::GetSelectedSegmentRowIndex() const
{
    std::vector<int> rows;
    POSITION pos = m_pListCtrl->GetFirstSelectedItemPosition();
    while (pos) rows.push_back(m_pListCtrl->GetNextSelectedItem(pos));
    return rows;
}

void SegmentDataDialog::SwapSegmentItems(std::vector<SegmentData>&& records)
{
    if (&records != &m_segments) {
        m_segments = std::move(records);
        records.clear();
    }
    m_pListCtrl->Invalidate();
    if (m_pVoxelDialog) m_pVoxelDialog->UpdateView(true, true, false);
}

void SegmentDataDialog::OnSegmentHeaderClicked(int column, bool ascending)
{
    if (column == SegmentColumnColor) return;
    std::vector<unsigned short> selected;
    for (int row : GetSelectedSegmentRowIndex()) {
        if (static_cast<size_t>(row) < m_segments.size()) selected.push_back(m_segments[static_cast<size_t>(row)].id);
        m_pListCtrl->SetItemState(row, 0, LVIS_SELECTED);
    }
    // Descending is the ascending relation turned round, not its negation, so equal records keep their order.
    std::stable_sort(m_segments.begin(), m_segments.end(),
                     [column, ascending](const SegmentData& a, const SegmentData& b) {
                         return ascending ? SegmentComesBefore(column, a, b) : SegmentComesBefore(column, b, a);
                     });
    for (unsigned short id : selected) {
        int row = 0;
        if (GetItemNoFromSegmentId(id, row)) m_pListCtrl->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    m_pListCtrl->Invalidate();
}

void SegmentDataDialog::VisualizeLockColumn(bool visible)
{
    m_aSegmentLock.fill(false);
    m_bVisualizeLock = visible;
    m_pListCtrl->SetColumnWidth(SegmentColumnLock, visible ? kSegmentLockColumnWidth : 0);
}

void SegmentDataDialog::SetSelectedSegmentAry(const std::array<bool, 65536>& flags)
{
    m_aSegmentSelected = flags;
    RefreshSegmentColors();
}

const CListCtrl& SegmentDataDialog::GetListCtrl() const
{
    return *m_pListCtrl;
}

void SegmentDataDialog::RefreshSegmentColors()
{
    if (m_pVoxelDialog) m_pVoxelDialog->UpdateView(false, true, false);
}

void SegmentDataDialog::OnEnKillfocusEditBorder(UINT id)
{
    int* member = id == IDC_KYUI_SEGMENT_BORDER_WIDTH   ? &m_nBorderWidth
                  : id == IDC_KYUI_SEGMENT_BORDER_ALPHA ? &m_nBorderAlpha
                                                        : nullptr;
    // While the window is taken down its controls go one by one, and the focus leaving an edit then has nothing
    // to exchange with.
    if (!member || !ControlsAlive()) return;
    const int saved = *member;
    if (UpdateData(TRUE)) {
        if (m_pVoxelDialog) m_pVoxelDialog->OnEdited(false, false, true);
        return;
    }
    *member = saved;
    UpdateData(FALSE);
}

bool SegmentDataDialog::ControlsAlive() const
{
    if (!m_pListCtrl->m_hWnd || !m_btnBorderColor.m_hWnd || !m_grpSegment.m_hWnd) return false;
    for (const CExtLabel& label : m_lblBorder)
        if (!label.m_hWnd) return false;
    return GetDlgItem(IDC_KYUI_SEGMENT_BORDER_WIDTH) && GetDlgItem(IDC_KYUI_SEGMENT_BORDER_ALPHA);
}

LRESULT SegmentDataDialog::OnColorChanged(WPARAM, LPARAM)
{
    // The border colour is the only colour here; without a focused window it is still the border that changed.
    CWnd* focus = GetFocus();
    const bool border = !focus || focus->GetDlgCtrlID() != 0;
    if (m_pVoxelDialog) m_pVoxelDialog->OnEdited(false, false, border);
    return 1;
}

BOOL SegmentDataDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (CWnd* focus = GetFocus()) {
            // Every key of the list is the dialog's, so the list's own navigation never moves the selection.
            if (focus == m_pListCtrl) {
                OnKeyDownEditSegment(pMsg->wParam);
                return TRUE;
            }
            const int id = focus->GetDlgCtrlID();
            if (pMsg->wParam == VK_RETURN && IsChild(focus) &&
                (id == IDC_KYUI_SEGMENT_BORDER_WIDTH || id == IDC_KYUI_SEGMENT_BORDER_ALPHA)) {
                OnEnKillfocusEditBorder(static_cast<UINT>(id));
                return TRUE;
            }
        }
    }
    return CExtResizableDialog::PreTranslateMessage(pMsg);
}

void SegmentDataDialog::OnKeyDownEditSegment(WPARAM key)
{
    switch (key) {
        case VK_RETURN:
            EditSegment();
            return;
        case VK_DELETE:
            NotifyBeforeEdit();
            DeleteSegment();
            return;
        case 'L':
        case 'U':
        case 'S':
        case 'V':
        case 'X':
            break;
        default:
            return;
    }
    for (int row : GetSelectedSegmentRowIndex()) {
        if (static_cast<size_t>(row) >= m_segments.size()) continue;
        SegmentData record = m_segments[static_cast<size_t>(row)];
        switch (key) {
            case 'L':
                record.lock = true;
                break;
            case 'U':
                record.lock = false;
                break;
            case 'S':
                record.display_type = 1;
                break;
            case 'V':
                record.display_type = 0;
                break;
            default:
                record.display_type = 2;
                break;
        }
        SetSegmentItem(record, row);
    }
    RefreshSegmentColors();
}

}  // namespace KyUI

/*
 * Shows the attributes of one PartsAssy as rows of title and value and writes them back on OK. The
 * rows come from the configured titles, merged with the attributes the entry already has. Edits
 * stay in the list control until OnOK rebuilds the entry's map from it, so cancelling changes
 * nothing.
 */
#include "merovant/AttrSettingDialog.h"

#include <map>

#include "merovant/CTarvikApp.h"
#include "merovant/CommandResource.h"
#include "merovant/EditLabelDialog.h"
#include "merovant/PartsAssy.h"

BEGIN_MESSAGE_MAP(AttrSettingDialog, CDialogEx)
ON_BN_CLICKED(IDC_EDIT_ATTR, &AttrSettingDialog::OnEdit)
ON_NOTIFY(NM_DBLCLK, IDC_ATTR_LIST, &AttrSettingDialog::OnListDoubleClick)
END_MESSAGE_MAP()

AttrSettingDialog::AttrSettingDialog(PartsAssy* entry, CWnd* pParent)
    : CDialogEx(IDD_ATTR_SETTING, pParent), m_pEntry(entry)
{
}

void AttrSettingDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ATTR_LIST, m_list);
}

void AttrSettingDialog::AddRow(const std::wstring& title, const std::wstring& value)
{
    const int row = m_list.InsertItem(m_list.GetItemCount(), title.c_str());
    m_list.SetItemText(row, 1, value.c_str());
}

BOOL AttrSettingDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, L"名称", LVCFMT_LEFT, 150);
    m_list.InsertColumn(1, L"値", LVCFMT_LEFT, 150);
    for (const std::wstring& title : TheTarvikApp().GetSettings().m_attr_titles) AddRow(title, L"");
    // Without an entry the configured titles are still listed, but OnOK has nowhere to store them.
    if (!m_pEntry) return TRUE;
    for (const auto& [title, value] : m_pEntry->m_attrs) {
        if (title.empty()) continue;
        bool shown = false;
        // Configured titles A, B and attributes B=5, C=7 give the rows A with no value, B=5 and
        // C=7: a known title fills its row, another one is appended.
        for (int row = 0; row < m_list.GetItemCount() && !shown; ++row) {
            if (m_list.GetItemText(row, 0).GetString() != title) continue;
            m_list.SetItemText(row, 1, value.c_str());
            shown = true;
        }
        if (!shown) AddRow(title, value);
    }
    return TRUE;
}

std::vector<std::pair<std::wstring, std::wstring>> AttrSettingDialog::GetRows() const
{
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        rows.emplace_back(m_list.GetItemText(row, 0).GetString(), m_list.GetItemText(row, 1).GetString());
    return rows;
}

void AttrSettingDialog::OnEdit()
{
    // The list allows several selected rows, but one value is edited at a time; any other number
    // of rows does nothing.
    if (m_list.GetSelectedCount() != 1) return;
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    const int row = m_list.GetNextSelectedItem(pos);
    if (row < 0) return;
    EditLabelDialog dialog;
    dialog.m_title = L"属性値";
    dialog.m_text = m_list.GetItemText(row, 1);
    if (dialog.DoModal() == IDOK) m_list.SetItemText(row, 1, dialog.m_text);
}

void AttrSettingDialog::OnListDoubleClick(NMHDR*, LRESULT* pResult)
{
    // Shares the button's path, so a double click that leaves no single row selected has no
    // effect.
    OnEdit();
    if (pResult) *pResult = 0;
}

void AttrSettingDialog::OnOK()
{
    std::map<std::wstring, std::wstring> attrs;
    for (const auto& [title, value] : GetRows()) attrs[title] = value;
    // The map is replaced as a whole, so configured titles left blank are stored too, with an
    // empty value.
    if (m_pEntry) m_pEntry->m_attrs = std::move(attrs);
    EndDialog(IDOK);
}

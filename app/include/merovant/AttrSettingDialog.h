#pragma once
// The attribute dialog (template 320) of one parts-list entry: the settings' titles first, then the entry's other
// titles, each with its value; OK replaces the entry's attributes with the rows (a lower row of a title wins).
#include <afxwin.h>

#include <string>
#include <utility>
#include <vector>

class PartsAssy;

class AttrSettingDialog : public CDialogEx {
public:
    explicit AttrSettingDialog(PartsAssy* entry, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // The rows shown, title and value, top to bottom.
    std::vector<std::pair<std::wstring, std::wstring>> GetRows() const;
    CListCtrl& GetList() { return m_list; }

protected:
    afx_msg void OnEdit();
    afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void AddRow(const std::wstring& title, const std::wstring& value);

    PartsAssy* m_pEntry;
    CListCtrl m_list;
};

#pragma once
// KyUI::ColorMapDialog: edits the two lists of a colour map as a list of entries, one per colour, with
// Initialize, Add before, Add after, Remove and Edit. The caller's map is never touched: Set, DoModal, and on
// IDOK Get.
#include <afxwin.h>

#include <tuple>
#include <vector>

#include "opennurbs_color.h"

namespace KyUI {

class ColorMapDialog : public CDialog {
    DECLARE_DYNAMIC(ColorMapDialog)
public:
    enum { IDD = 184 };
    // Start, End and colour. Step form: a band (the first starts at -inf, the last ends at +inf);
    // gradation form: one value as both ends.
    using Entry = std::tuple<double, double, ON_Color>;

    ColorMapDialog(bool alpha, CWnd* parent = nullptr);
    ~ColorMapDialog() override;

    // Throws "invalid color map" for fewer than two colours and for counts of neither form, or of the other form
    // than the first Set fixed; the entries are then as they were.
    void Set(const std::vector<double>& values, const std::vector<ON_Color>& colors);
    void Get(std::vector<double>& values, std::vector<ON_Color>& colors) const;

    const std::vector<Entry>& GetEntries() const { return m_entries; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Throws "empty color map" when Set was never called.
    BOOL OnInitDialog() override;
    afx_msg void OnBnClickedButtonInitialize();
    afx_msg void OnBnClickedButtonAddPrev();
    afx_msg void OnBnClickedButtonAddNext();
    afx_msg void OnBnClickedButtonRemove();
    afx_msg void OnBnClickedButtonEdit();
    afx_msg void OnLvnGetdispinfoListColor(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNmCustomdrawListColor(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLvnItemchangedListColor(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void UpdateEnable();
    // -1 adds before the selected entry, 1 after it, 0 edits it.
    void AddOrEdit(int direction);

private:
    bool IsStepForm() const { return m_nForm == 1; }
    // The list shows a changed number of entries.
    void Refresh();

    bool m_bAlpha;
    int m_nForm = 0;  // 0 none yet, 1 step, 2 gradation
    CListCtrl m_list;
    std::vector<Entry> m_entries;
};

}  // namespace KyUI

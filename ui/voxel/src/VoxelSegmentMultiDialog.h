#pragma once
// KyUI::VoxelSegmentMultiDialog: the modal dialog that edits several segments at once. It lists their ids; a
// check box per field says whether the field is applied to all of them; Delete and Merge ask the caller to
// delete them or to merge them into the one with the smallest id. It keeps the input method's state.
#include <afxwin.h>

#include <vector>

namespace KyUI {

class VoxelSegmentMultiDialog : public CDialog {
    DECLARE_DYNAMIC(VoxelSegmentMultiDialog)
public:
    enum { IDD = 2083 };

    // `ids` outlives the dialog.
    VoxelSegmentMultiDialog(const std::vector<unsigned short>& ids, bool showMerge, bool showLock,
                            CWnd* parent = nullptr);
    ~VoxelSegmentMultiDialog() override;

    // What the caller reads after DoModal.
    BOOL m_bApplyColor = FALSE;
    BOOL m_bApplyName = FALSE;
    BOOL m_bApplyDisplay = FALSE;
    BOOL m_bApplyOpacity = FALSE;
    BOOL m_bApplyLock = FALSE;
    CExtColorButton m_btnColor;
    CString m_strName;
    int m_nDisplayType = 1;
    int m_nOpacityType = 1;
    int m_nOpacity = 100;
    int m_nLock = 0;  // 0 locked, 1 unlocked
    bool m_bShowLock;
    CListCtrl m_listId;
    const std::vector<unsigned short>* m_pIds;
    bool m_bShowMerge;
    bool m_bDelete = false;
    bool m_bMerge = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnBnClickedCheckColor();
    afx_msg void OnBnClickedCheckName();
    afx_msg void OnBnClickedCheckDisplay();
    afx_msg void OnBnClickedCheckOpacity();
    afx_msg void OnBnClickedCheckLock();
    afx_msg void OnBnClickedRadioOpacity();
    afx_msg void OnBnClickedButtonDelete();
    afx_msg void OnBnClickedButtonMerge();
    afx_msg void OnGetdispinfoListId(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void Enable(UINT id, BOOL enable);
    // The opacity edit takes input only when the opacity is applied and specified.
    void ApplyOpacityEditRule();
};

}  // namespace KyUI

#pragma once
// KyUI::VoxelSegmentSingleDialog: the modal dialog that edits one segment record, with a combo of candidate ids
// (the segment alone, or for a new segment every segment plus the new one) from which the user may pick another
// segment. It remembers the id chosen last ("LastSetId") and the input method's state.
#include <afxwin.h>

#include <vector>

#include "kyui/VoxelDialog.h"

namespace KyUI {

class VoxelSegmentSingleDialog : public CDialog {
    DECLARE_DYNAMIC(VoxelSegmentSingleDialog)
public:
    enum { IDD = 2008 };
    using SegmentData = VoxelDialog::SegmentData;

    // `candidates` (not empty, unique ids sorted ascending) outlives the dialog; throws "id is empty" when empty.
    VoxelSegmentSingleDialog(const SegmentData& segment, const std::vector<SegmentData>& candidates, bool showLock,
                             bool newSegment, CWnd* parent = nullptr);
    ~VoxelSegmentSingleDialog() override;

    // The fields to and from a record; the controls are not touched.
    void SetSegmentData(const SegmentData& segment);
    void GetSegmentData(SegmentData& segment) const;

    // The dialog's fields; the caller reads m_bDelete after DoModal.
    CString m_strName;
    int m_nId = 0;
    int m_nDisplayType = 0;
    int m_nOpacityType = 0;
    int m_nOpacity = 0;
    bool m_bLock = false;
    CExtColorButton m_btnColor;
    CComboBox m_cmbId;
    CComboBox m_cmbLock;
    const std::vector<SegmentData>* m_pCandidates;
    bool m_bDelete = false;
    bool m_bShowLock;
    bool m_bNewSegment;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnCbnSelchangeComboId();
    afx_msg void OnBnClickedRadioOpacity();
    afx_msg void OnBnClickedButtonDelete();
    DECLARE_MESSAGE_MAP()

private:
    unsigned short GetSelectedId() const;
    std::vector<SegmentData>::const_iterator FindCandidate(unsigned short id) const;
    void UpdateLockCombo();
    void EnableOpacityEdit();
};

}  // namespace KyUI

#pragma once
// The edit window that the grid opens over a cell: it reports its end to the grid with the key that ended it,
// and deletes itself when its window goes.
#include <afxwin.h>

namespace KyUI {

class CInPlaceEdit : public CEdit {
public:
    CInPlaceEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn, CString sInitText,
                 UINT nFirstChar);
    ~CInPlaceEdit() override;

    // Sends the end-edit notification to the owner and closes the window.
    void EndEdit();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PostNcDestroy() override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    // Ends the edit with the key: the focus goes to the parent, whose taking of it ends the edit.
    void LeaveWith(UINT nChar);

    int m_nRow;
    int m_nColumn;
    CString m_sInitText;
    UINT m_nLastChar = 0;
    BOOL m_bExitOnArrows;
    CRect m_Rect;
};

}  // namespace KyUI

#pragma once
// CDialog: modal and modeless dialogs made from a dialog template, with dialog data exchange.
#include <functional>
#include <memory>
#include <vector>

#include "afxwin/Controls.h"
#include "afxwin/DialogTemplate.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // The dialog's own loop until EndDialog; the result given to EndDialog, -1 when the dialog cannot be made.
    virtual INT_PTR DoModal();
    // A modeless dialog (or a child dialog: a page, a palette) from its template.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Controls to members (TRUE, with validation) or members to controls (FALSE); FALSE when a value was refused.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void MapDialogRect(LPRECT lpRect) const;

    // The dialog functions of CWnd.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    // Internal.
    BOOL KyIsModal() const { return m_bKyModal ? TRUE : FALSE; }
    BOOL KyModalDone() const { return m_bKyModalDone ? TRUE : FALSE; }
    INT_PTR KyModalResult() const { return m_nModalResult; }
    // The template's controls in template order.
    const std::vector<UINT>& KyControlOrder() const { return m_kyOrder; }
    void KyAddTemplateControl(CWnd* pCtrl, UINT nID, bool owned);
    // A template control replaced by a window object of the program (DDX_Control): the dialog lets the old go.
    void KyForgetControl(CWnd* pCtrl);
    QWidget* KyLayoutWidget() const { return m_pWidget; }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    // Makes the window and its controls from the template and sends WM_INITDIALOG; shows it unless bModal.
    BOOL KyCreateFromTemplate(CWnd* pParentWnd, bool bModal);
    void PostNcDestroy() override;
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    UINT m_nIDTemplate = 0;
    INT_PTR m_nModalResult = -1;
    bool m_bKyModal = false;
    bool m_bKyModalDone = false;
    UINT m_nKyDefID = 0;
    std::vector<UINT> m_kyOrder;
    std::vector<std::unique_ptr<CWnd>> m_kyOwned;
};

// CDialogEx: the dialog with a background colour and image (the colour is kept, the image is not drawn).
class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}
    void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE);
    COLORREF KyBackgroundColor() const { return m_clrBackground; }

protected:
    COLORREF m_clrBackground = 0xFFFFFFFF;
};

// Tests answer modal dialogs without a user: each queued answer takes the next dialog that DoModal shows
// (CDialog and the common dialogs), after OnInitDialog. It may type into controls, click buttons or call
// EndDialog; a dialog still open after the answer ends with IDCANCEL.
using KyDialogAnswer = std::function<void(CDialog& dialog)>;
void KyQueueDialogAnswer(KyDialogAnswer answer);
void KyClearDialogAnswers();
int KyPendingDialogAnswers();
// Internal: the next answer, or an empty function.
KyDialogAnswer KyTakeDialogAnswer();

#pragma once
// The settings dialog (template 316): the workbook template, the step of the view rotation and the attribute
// titles. OK copies them into the application's settings; the file follows at exit.
#include <afxwin.h>

#include <string>
#include <vector>

#include <kyinteraction/KycCommand.h>

class AppSettingDialog : public CDialogEx {
public:
    explicit AppSettingDialog(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // 1 = use the default template.
    int m_nUseDefaultTemplate = 0;
    double m_dViewRotateStep = 15.0;

protected:
    afx_msg void OnUseDefaultTemplate();
    afx_msg void OnBrowseTemplate();
    afx_msg void OnAddTitle();
    afx_msg void OnRemoveTitle();
    afx_msg void OnTitleUp();
    afx_msg void OnTitleDown();
    afx_msg void OnTitleSelChange();
    DECLARE_MESSAGE_MAP()

private:
    void UpdatePathControls();
    void UpdateButtons();
    // Takes the selected title out and puts it back `offset` places away, still selected.
    void MoveSelectedTitle(int offset);
    std::vector<std::wstring> ListedTitles() const;

    CEdit m_templatePath;
    CButton m_browse;
    CListBox m_titles;
    CButton m_remove;
    CButton m_up;
    CButton m_down;
};

// Menu command 32820: the settings dialog, modal, without parent.
class AppSettingCommand : public Ky::KycUninterruptCommand {
protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};

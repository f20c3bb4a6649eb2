#pragma once
// The SVG settings: the sharp-edge angle, each line record's switch and stroke attributes, the balloon numbers'
// attributes and the circle radius, edited on seven tab pages; OK installs them in the application's settings.
#include <afxwin.h>

#include <array>

class SvgSettingDialog : public CDialogEx {
public:
    enum : UINT { IDD = 326, IDC_TAB = 1018 };
    enum : int { kTabCount = 7 };

    // Tab 0: the sharp-edge angle.
    class SvgSettingGeneral : public CDialog {
    public:
        enum : UINT { IDD = 328, IDC_ANGLE = 1019 };
        void DoDataExchange(CDataExchange* pDX) override;
        double m_dSharpEdgeAngle = 0.0;
    };

    // Tabs 1 to 6: one line record each; the last also holds the balloon numbers and the radius.
    class SvgSettingAttribute : public CDialog {
    public:
        enum : UINT {
            IDD = 330,
            IDC_EXTRACT = 1020,
            IDC_STROKE = 1022,       // to 1028: the seven stroke texts
            IDC_TEXT_STROKE = 1029,  // to 1031: the three text attributes
            IDC_RADIUS = 1034,
            IDC_TEXT_STROKE_LABEL = 1035,  // to 1038: the labels of the balloon fields
        };
        enum : int { kTextCount = 10 };

        void DoDataExchange(CDataExchange* pDX) override;
        // The check box shows "<label>を抽出する(&V)" when the label is not empty and is hidden otherwise; the
        // balloon fields show only with showText.
        void SetupControls(const CString& label, bool showText);
        // Every other control of the page follows the check box, hidden ones included.
        void EnableByCheck();
        afx_msg void OnExtractCheckClicked();

        int m_nExtract = BST_CHECKED;
        // 1022 to 1031 in order: the line record's seven strings, then the text record's three.
        std::array<CString, kTextCount> m_texts;
        double m_dRadius = 18.0;

    protected:
        DECLARE_MESSAGE_MAP()
    };

    SvgSettingDialog();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTabSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);

    CTabCtrl& GetTabCtrl() { return m_tab; }
    SvgSettingGeneral& GetGeneralPage() { return m_general; }
    SvgSettingAttribute& GetAttributePage(int index) { return m_attributes.at(static_cast<std::size_t>(index)); }
    // Tab 0: the general page; tab k: attribute page k - 1.
    CDialog& GetPageOfTab(int tab);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void ShowSelectedPage();

    CTabCtrl m_tab;
    SvgSettingGeneral m_general;
    std::array<SvgSettingAttribute, 6> m_attributes;
};

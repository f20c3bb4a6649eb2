#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPixmap>
#include <QTabBar>
#include <QWidget>

#include "TestApp.h"

namespace {

enum : UINT {
    IDD_TABS = 9300,
    IDD_PAGE,
    IDC_TABS,
    IDC_PAGE_VALUE,
    IDC_PAGE_LABEL,
    IDC_PAGE_CHECK,
};

KyDialogTemplate TabsTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L"SVG output settings", L"SVG出力設定"),
                            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            Column({Tab(IDC_TABS).Stretched(), Buttons({IDOK, IDCANCEL})}), 220, 0);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_TABS, TabsTemplate);

KyDialogTemplate PageTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L""), WS_CHILD | DS_CONTROL,
                            Column({Check(IDC_PAGE_CHECK, Text(L"Extract outlines", L"外形線を抽出する(&V)")),
                                    Row({Label(IDC_PAGE_LABEL, Text(L"Sharp-edge angle:", L"シャープエッジ角度(&A):")),
                                         Edit(IDC_PAGE_VALUE).Stretched()}),
                                    Stretch()}));
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_PAGE, PageTemplate);

class CPage : public CDialog {
public:
    double value = 30.0;
    int check = 1;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_PAGE_CHECK, check);
        DDX_Text(pDX, IDC_PAGE_VALUE, value);
        DDV_MinMaxDouble(pDX, value, 0.0, 180.0);
    }
};

class CTabsDialog : public CDialogEx {
public:
    CTabsDialog() : CDialogEx(IDD_TABS) {}
    CTabCtrl m_tabs;
    CPage m_pages[2];
    std::vector<UINT> codes;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TABS, m_tabs); }
    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        m_tabs.InsertItem(0, L"全般");
        m_tabs.InsertItem(1, L"外形線");
        CRect area;
        m_tabs.GetClientRect(&area);
        m_tabs.AdjustRect(FALSE, &area);
        for (CPage& page : m_pages) {
            page.Create(IDD_PAGE, &m_tabs);
            page.MoveWindow(&area);
        }
        m_pages[1].value = 90.0;
        m_pages[1].UpdateData(FALSE);
        m_tabs.SetCurSel(0);
        ShowPage();
        return TRUE;
    }
    void ShowPage()
    {
        for (int i = 0; i < 2; ++i) m_pages[i].ShowWindow(i == m_tabs.GetCurSel() ? SW_SHOW : SW_HIDE);
    }
    afx_msg void OnSelChanging(NMHDR*, LRESULT* pResult)
    {
        codes.push_back(TCN_SELCHANGING);
        // A page with a wrong value cannot be left.
        *pResult = m_pages[m_tabs.GetCurSel()].UpdateData(TRUE) ? FALSE : TRUE;
    }
    afx_msg void OnSelChange(NMHDR*, LRESULT* pResult)
    {
        codes.push_back(TCN_SELCHANGE);
        ShowPage();
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTabsDialog, CDialogEx)
ON_NOTIFY(TCN_SELCHANGING, IDC_TABS, &CTabsDialog::OnSelChanging)
ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, &CTabsDialog::OnSelChange)
END_MESSAGE_MAP()

class TabDialogTest : public WindowTest {
protected:
    void TearDown() override
    {
        KyClearDialogAnswers();
        SetThreadUILanguage(0);
        WindowTest::TearDown();
    }
    static QTabBar* Bar(CTabCtrl& tabs) { return tabs.KyWidget()->findChild<QTabBar*>(); }
};

TEST_F(TabDialogTest, TabsSwitchTheirChildPages)
{
    CTabsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TABS));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    ASSERT_EQ(dlg.m_tabs.GetItemCount(), 2);
    EXPECT_EQ(dlg.m_pages[0].GetParent(), &dlg.m_tabs);
    EXPECT_TRUE(dlg.m_pages[0].IsWindowVisible());
    EXPECT_FALSE(dlg.m_pages[1].IsWindowVisible());
    // The pages lie on the display area, below the tabs.
    const QRect page = dlg.m_pages[0].KyWidget()->geometry();
    EXPECT_GE(page.top(), Bar(dlg.m_tabs)->height());
    EXPECT_TRUE(dlg.m_tabs.KyWidget()->rect().contains(page));
    EXPECT_TRUE(dlg.codes.empty());  // SetCurSel notifies nobody

    Bar(dlg.m_tabs)->setCurrentIndex(1);  // as a click does
    EXPECT_EQ(dlg.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(dlg.m_tabs.GetCurSel(), 1);
    EXPECT_FALSE(dlg.m_pages[0].IsWindowVisible());
    EXPECT_TRUE(dlg.m_pages[1].IsWindowVisible());
    CString text;
    dlg.m_pages[1].GetDlgItemText(IDC_PAGE_VALUE, text);
    EXPECT_EQ(text, L"90");

    // A wrong value keeps its page.
    dlg.codes.clear();
    dlg.m_pages[1].SetDlgItemText(IDC_PAGE_VALUE, L"270");
    Bar(dlg.m_tabs)->setCurrentIndex(0);
    EXPECT_EQ(dlg.codes, (std::vector<UINT>{TCN_SELCHANGING}));
    EXPECT_EQ(dlg.m_tabs.GetCurSel(), 1);
    EXPECT_EQ(Bar(dlg.m_tabs)->currentIndex(), 1);
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(MessageBoxes().texts[0], L"Please enter a number between 0 and 180.");
    EXPECT_TRUE(dlg.m_pages[1].IsWindowVisible());

    // The pages keep covering the display area when the dialog grows.
    dlg.m_pages[1].SetDlgItemText(IDC_PAGE_VALUE, L"45");
    CRect rc;
    dlg.GetClientRect(&rc);
    dlg.SetWindowPos(nullptr, 0, 0, rc.Width() + 80, rc.Height() + 40, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(dlg.m_pages[1].KyWidget()->width(), page.width() + 80);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_pages[0].m_hWnd, nullptr);
}

// A picture of a dialog with Japanese labels for a person to look at: build/dialog-ja.png.
TEST_F(TabDialogTest, ScreenshotOfAJapaneseDialog)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP")))
        GTEST_SKIP() << "Noto Sans CJK JP is not installed";
    SetThreadUILanguage(0x0411);
    CTabsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TABS));
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, L"SVG出力設定");
    CString label;
    dlg.m_pages[0].GetDlgItemText(IDC_PAGE_LABEL, label);
    EXPECT_EQ(label, L"シャープエッジ角度(&A):");
    dlg.ShowWindow(SW_SHOW);
    Pump();
    const QImage image = dlg.KyWidget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QStringLiteral(KY_SCREENSHOT_DIR "/dialog-ja.png")));
    dlg.DestroyWindow();
}

}  // namespace

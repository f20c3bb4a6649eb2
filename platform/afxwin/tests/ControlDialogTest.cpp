/*
 * Creates a dialog from a registered template and checks that the tree and list in it are driven
 * through the dialog's own member objects. The template gives each control an id, DoDataExchange
 * ties the ids to the members, and OnInitDialog then sets up the list. Notifications come back
 * through the message map to handlers that count selection changes and note which rows the list
 * asks for, and the test compares those records.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <cwchar>

#include "TestApp.h"

namespace {

constexpr UINT IDD_PALETTE = 9131;
constexpr UINT IDC_TREE = 2004;
constexpr UINT IDC_ENTRIES = 1135;

// LVS_OWNERDATA makes the list keep no texts of its own: it asks for them with LVN_GETDISPINFO
// whenever it needs them.
KyDialogTemplate PaletteTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(
        Text(L"Palette", L"パレット"), DS_MODALFRAME | WS_POPUP | WS_CAPTION,
        Column({Control(WC_TREEVIEWW, IDC_TREE, {},
                        WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                            TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_CHECKBOXES),
                Control(WC_LISTVIEWW, IDC_ENTRIES, {}, LVS_REPORT | LVS_OWNERDATA | WS_BORDER),
                Buttons({IDOK, IDCANCEL})}),
        186, 90);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_PALETTE, PaletteTemplate);

// Adds nothing to CTreeCtrl; it lets the test bind an object of a derived class.
class CCountingTree : public CTreeCtrl {};

// A dialog that binds a tree object of its own to the template's tree and hears its selection changes.
class CPaletteDialog : public CDialog {
public:
    CPaletteDialog() : CDialog(IDD_PALETTE) {}
    CCountingTree m_tree;
    CListCtrl m_list;
    int selectionChanges = 0;
    std::vector<int> rowsAsked;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_TREE, m_tree);
        DDX_Control(pDX, IDC_ENTRIES, m_list);
    }
    BOOL OnInitDialog() override
    {
        // The base call goes first: it runs DoDataExchange, and until then m_list has no window to
        // set up.
        CDialog::OnInitDialog();
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        m_list.InsertColumn(0, L"Value", LVCFMT_LEFT, 90);
        // Gives only the number of rows; their texts come from OnGetDispInfo.
        m_list.SetItemCountEx(3, LVSICF_NOINVALIDATEALL);
        return TRUE;
    }
    afx_msg void OnSelChanged(NMHDR*, LRESULT* result)
    {
        ++selectionChanges;
        *result = 0;
    }
    afx_msg void OnGetDispInfo(NMHDR* hdr, LRESULT* result)
    {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
        rowsAsked.push_back(item.iItem);
        // The text is filled in only when asked for. Row 2 answers "20".
        if (item.mask & LVIF_TEXT) CopyText(item, std::to_wstring(item.iItem * 10));
        *result = 0;
    }
    static void CopyText(LVITEMW& item, const std::wstring& text)
    {
        wcsncpy(item.pszText, text.c_str(), static_cast<size_t>(item.cchTextMax));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaletteDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CPaletteDialog::OnSelChanged)
ON_NOTIFY(LVN_GETDISPINFO, IDC_ENTRIES, &CPaletteDialog::OnGetDispInfo)
END_MESSAGE_MAP()

TEST_F(WindowTest, TemplateTreeAndListAreBoundToTheDialogsObjects)
{
    CPaletteDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PALETTE));
    ASSERT_NE(dlg.m_tree.m_hWnd, nullptr);
    EXPECT_EQ(dlg.GetDlgItem(IDC_TREE), &dlg.m_tree);
    EXPECT_EQ(dlg.GetDlgItem(IDC_ENTRIES), &dlg.m_list);
    EXPECT_TRUE(dlg.m_tree.GetStyle() & TVS_CHECKBOXES);
    HTREEITEM root = dlg.m_tree.InsertItem(L"root");
    HTREEITEM child = dlg.m_tree.InsertItem(L"child", root);
    EXPECT_FALSE(dlg.m_tree.GetCheck(child));
    dlg.m_tree.SelectItem(child);
    dlg.m_tree.SelectItem(root);
    // Exactly one notification for each SelectItem; inserting the items must cause none.
    EXPECT_EQ(dlg.selectionChanges, 2);

    EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
    EXPECT_EQ(dlg.m_list.GetItemText(2, 0), CString(L"20"));
    dlg.ShowWindow(SW_SHOW);
    // Reading the text above has already asked for a row, so the record starts afresh before
    // painting.
    dlg.rowsAsked.clear();
    // grab paints the list at once, without an event loop, so the rows asked for are the ones
    // painted, each once and in order.
    dlg.m_list.KyWidget()->grab();
    EXPECT_EQ(dlg.rowsAsked, (std::vector<int>{0, 1, 2}));

    // A picture of the palette in the build folder for a person to look at: a checked, an unchecked and a selected
    // item; three rows.
    dlg.m_tree.InsertItem(L"部品 B", root);
    dlg.m_tree.SetCheck(child, TRUE);
    dlg.m_tree.Expand(root, TVE_EXPAND);
    dlg.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    const QString picture = QStringLiteral(KY_SCREENSHOT_DIR "/tree-list-palette.png");
    EXPECT_TRUE(dlg.KyWidget()->grab().save(picture));
    dlg.DestroyWindow();
}

}  // namespace

#include "kyui/AssemblyDialog.h"

#include "ControlResourceIds.h"
#include "kyfoundation/CoreModule.h"
#include "kyui/UIModule.h"

namespace KyUI {

namespace {

// A child dialog of 186 × 90 units holding only the tree, identical in both languages.
KyDialogTemplate AssemblyTemplate()
{
    using namespace KyDlg;
    const DWORD treeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                            TVS_LINESATROOT | TVS_EDITLABELS | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_CHECKBOXES;
    return KyDialogTemplate(Text(L""), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT,
                            Control(WC_TREEVIEWW, IDC_KYUI_ASSEMBLY_TREE, Text(L""), treeStyle), 186, 90);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_ASSEMBLY, AssemblyTemplate);

}  // namespace

IMPLEMENT_DYNAMIC(AssemblyDialog, CExtResizableDialog)

BEGIN_MESSAGE_MAP(AssemblyDialog, CExtResizableDialog)
ON_NOTIFY(TVN_SELCHANGED, IDC_KYUI_ASSEMBLY_TREE, &AssemblyDialog::OnTvnSelchangedTree)
END_MESSAGE_MAP()

AssemblyDialog::AssemblyDialog(AssemblyTree* (*factory)(AssemblyDialog*), CWnd* parent)
    : CExtResizableDialog(IDD, parent), m_pTree(factory(this))
{
}

AssemblyDialog::AssemblyDialog(CWnd* parent) : CExtResizableDialog(IDD, parent), m_pTree(new AssemblyTree(this)) {}

AssemblyDialog::~AssemblyDialog()
{
    delete m_pTree;
    m_pTree = nullptr;
    DestroyWindow();
}

void AssemblyDialog::SetTitile(const std::wstring& title)
{
    if (!m_hWnd) return;
    SetWindowText(title.c_str());
    if (CWnd* parent = GetParent()) parent->SetWindowText(title.c_str());
}

void AssemblyDialog::DoDataExchange(CDataExchange* pDX)
{
    CExtResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_ASSEMBLY_TREE, *m_pTree);
}

BOOL AssemblyDialog::OnInitDialog()
{
    CExtResizableDialog::OnInitDialog();
    ShowSizeGrip(FALSE);
    AddAnchor(IDC_KYUI_ASSEMBLY_TREE, CSize(0, 0), CSize(100, 100));
    // The template puts the tree at (0, 0) with the dialog's own size: once the first anchor has stopped the
    // layout, its margins are taken back and the anchor starts from there.
    CRect client;
    GetClientRect(&client);
    m_pTree->MoveWindow(&client);
    AddAnchor(IDC_KYUI_ASSEMBLY_TREE, CSize(0, 0), CSize(100, 100));
    m_pTree->Initialize();
    return TRUE;
}

void AssemblyDialog::OnTvnSelchangedTree(NMHDR*, LRESULT* pResult)
{
    m_pTree->OnSelectionChanged();
    *pResult = 0;
}

}  // namespace KyUI

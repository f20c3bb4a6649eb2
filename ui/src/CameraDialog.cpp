/*
 * Runs the camera palette, a tree of cameras with a button that saves the camera of the active
 * view. The button leads to AddCameraOfActiveView, which finds the target view, asks for a name,
 * has m_maker build the camera and gives it to the tree. The dialog owns m_pTree, which must exist
 * before the window is created, and the tree's selection decides whether the button is enabled.
 */
#include "kyui/CameraDialog.h"

#include <kyfoundation/CoreModule.h>
#include <kyfoundation/Strings.h>
#include <kyrender/WindowsHelpers.h>

#include "CameraResourceIds.h"
#include "kyui/CameraData.h"
#include "kyui/UIModule.h"

namespace KyUI {

namespace {
// Numbers the proposed names of new cameras, for all palettes of the process.
int g_cameraNameCounter = 1;
}  // namespace

IMPLEMENT_DYNAMIC(CameraDialog, CExtResizableDialog)

BEGIN_MESSAGE_MAP(CameraDialog, CExtResizableDialog)
ON_BN_CLICKED(IDC_KYUI_CAMERA_ADD, &CameraDialog::OnBnClickedAdd)
ON_NOTIFY(TVN_SELCHANGED, IDC_KYUI_CAMERA_TREE, &CameraDialog::OnTvnSelchangedTree)
END_MESSAGE_MAP()

CameraDialog::CameraDialog(const std::wstring& path, CameraTree::DefaultCameraType type, CWnd* parent)
    : CExtResizableDialog(IDD, parent), m_pTree(new CameraTree(path, this, type)), m_maker(&CreateBasicCamera)
{
}

CameraDialog::CameraDialog(const std::wstring& path, bool eightDirections, CWnd* parent)
    : CameraDialog(path, eightDirections ? CameraTree::DefaultCamera8 : CameraTree::DefaultCamera4, parent)
{
}

CameraDialog::~CameraDialog()
{
    // The window goes first, while the tree object bound to its control still exists.
    if (m_hWnd) DestroyWindow();
    delete m_pTree;
}

void CameraDialog::SetTree(CameraTree* tree)
{
    // Takes ownership of the new tree. Setting the current one again must return early, or it
    // would be deleted while still in use.
    if (tree == m_pTree) return;
    delete m_pTree;
    m_pTree = tree;
}

void CameraDialog::Invalidate(bool flag)
{
    if (m_pTree) m_pTree->Invalidate(flag);
}

Ky::KyvView* CameraDialog::GetTargetView() const
{
    Ky::KyvView* view = Ky::GetActiveKyView();
    // An ignored view counts as no view, so the callers test for null only.
    return view && !m_ignoreViews.count(view) ? view : nullptr;
}

void CameraDialog::DoDataExchange(CDataExchange* pDX)
{
    CExtResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_CAMERA_TREE, *m_pTree);
    DDX_Control(pDX, IDC_KYUI_CAMERA_ADD, m_addButton);
}

BOOL CameraDialog::OnInitDialog()
{
    CExtResizableDialog::OnInitDialog();
    // Must follow the base class call, whose data exchange binds the tree object to its control.
    m_pTree->Initialize();
    m_addButton.EnableWindow(m_pTree->CanAddItem());
    AddAnchor(IDC_KYUI_CAMERA_TREE, __RDA_LT, __RDA_RB);
    AddAnchor(IDC_KYUI_CAMERA_ADD, __RDA_RB);
    ShowSizeGrip(FALSE);
    return TRUE;
}

void CameraDialog::OnTvnSelchangedTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_addButton.EnableWindow(m_pTree->CanAddItem());
}

void CameraDialog::OnBnClickedAdd()
{
    AddCameraOfActiveView();
}

void CameraDialog::AddCameraOfActiveView()
{
    Ky::KyvView* view = GetTargetView();
    if (!view) return;
    CString proposal;
    proposal.Format(Ky::LoadResourceString(IDS_KYUI_CAMERA_NAME_FORMAT).c_str(), g_cameraNameCounter);
    CameraNameDialog dialog(this);
    dialog.SetName(proposal.GetString());
    {
        Ky::ResourceHandleSwapper swapper(GetKyrandelUIInstanceHandle());
        if (dialog.DoModal() != IDOK) return;
    }
    // Counts accepted names only: if Camera1 is cancelled it is proposed again, and after OK the
    // next proposal is Camera2.
    ++g_cameraNameCounter;
    std::shared_ptr<CameraData> camera = m_maker(view);  // an empty maker throws std::bad_function_call
    camera->sName = dialog.GetName();
    m_pTree->AddCamera(camera);
}

}  // namespace KyUI

/*
 * Fills a tree with a folder of fixed view directions and a folder of the user's saved cameras,
 * and applies the chosen one to the dialog's target view. An item's data is a view direction in
 * the first folder and an index into m_pCameras in the second, so inserting, moving or deleting a
 * user camera has to keep item data and list positions equal. Deletions reach the list through the
 * tree's own deletion notice, which m_bBusy silences while items go but cameras stay. Initialize
 * needs an existing window and loads the list; OnDestroy saves it before the items go.
 */
#include "kyui/CameraTree.h"

#include <kyfoundation/CoreModule.h>
#include <kyfoundation/Strings.h>
#include <kyrender/KyvView.h>
#include <kyrender/KyvViewOperation.h>

#include "CameraResourceIds.h"
#include "kyui/CameraData.h"
#include "kyui/CameraDialog.h"
#include "kyui/CommonWorkspaceCamera.h"
#include "kyui/UIModule.h"

#include <span>

namespace KyUI {

namespace {

struct DefaultCamera {
    UINT text;
    int image;
    int direction;
};

const DefaultCamera kFour[] = {{2084, 1, 0}, {2086, 3, 2}, {2088, 5, 4}, {2090, 7, 6}};
const DefaultCamera kEight[] = {{2084, 1, 0}, {2085, 2, 1}, {2086, 3, 2}, {2087, 4, 3},
                                {2088, 5, 4}, {2089, 6, 5}, {2090, 7, 6}, {2091, 8, 7}};
// Image and direction are independent here: text 2140 shows image 2 but turns the view to
// direction 12. A new entry's image must lie in the ranges of IsDefaultCameraImage, or a double
// click on it does nothing.
const DefaultCamera kStandard[] = {{2135, 13, 8}, {2136, 14, 9}, {2137, 15, 10}, {2138, 16, 11}, {2139, 1, 0},
                                   {2140, 2, 12}, {2141, 3, 2},  {2142, 4, 13},  {2143, 5, 5},   {2144, 6, 14}};

std::span<const DefaultCamera> DefaultCameras(CameraTree::DefaultCameraType type)
{
    switch (type) {
        case CameraTree::DefaultCamera4:
            return kFour;
        case CameraTree::DefaultCamera8:
            return kEight;
        default:
            return kStandard;
    }
}

bool IsDefaultCameraImage(int image)
{
    return (image >= 1 && image <= 8) || (image >= 13 && image <= 16);
}
bool IsFolderImage(int image)
{
    return image >= 9 && image <= 12;
}

}  // namespace

IMPLEMENT_DYNAMIC(CameraTree, DragableTree)

BEGIN_MESSAGE_MAP(CameraTree, DragableTree)
ON_NOTIFY_REFLECT(NM_DBLCLK, &CameraTree::OnNMDblclk)
ON_WM_CONTEXTMENU()
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CameraTree::OnTvnBeginlabeledit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CameraTree::OnTvnEndlabeledit)
ON_NOTIFY_REFLECT(TVN_DELETEITEM, &CameraTree::OnTvnDeleteitemCamera)
ON_NOTIFY_REFLECT(TVN_KEYDOWN, &CameraTree::OnTvnKeydown)
ON_COMMAND(ID_KYUI_CAMERA_RENAME, &CameraTree::OnRename)
ON_COMMAND(ID_KYUI_CAMERA_DELETE, &CameraTree::OnDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CameraTree::CameraTree(const std::wstring& path, CameraDialog* dialog, DefaultCameraType type)
    : m_pDialog(dialog), m_pCameras(new CommonWorkspaceCamera(path)), m_type(type)
{
}

CameraTree::CameraTree(const std::wstring& path, CameraDialog* dialog, bool eightDirections)
    : CameraTree(path, dialog, eightDirections ? DefaultCamera8 : DefaultCamera4)
{
}

CameraTree::~CameraTree()
{
    delete m_pCameras;
}

// Takes ownership of the new list and deletes the old one. Passing the list already held must do
// nothing, or it would be deleted while still in use. The items are not rebuilt, so call
// Invalidate(true) afterwards to make their indexes fit the new list.
void CameraTree::SetCommonWorkspaceCamera(CommonWorkspaceCamera* cameras)
{
    if (cameras == m_pCameras) return;
    delete m_pCameras;
    m_pCameras = cameras;
}

int CameraTree::GetItemImage(HTREEITEM item) const
{
    int image = -1, selected = -1;
    if (!item || !CTreeCtrl::GetItemImage(item, image, selected)) return -1;
    return image;
}

HTREEITEM CameraTree::InsertCameraItem(const std::wstring& name, int image, DWORD_PTR data, HTREEITEM parent,
                                       HTREEITEM after)
{
    HTREEITEM item = InsertItem(name.c_str(), image, image, parent, after);
    if (item) SetItemData(item, data);
    return item;
}

void CameraTree::Initialize()
{
    SetMultiSelect(FALSE);
    {
        Ky::ResourceHandleSwapper swapper(GetKyrandelUIInstanceHandle());
        CBitmap bitmap;
        if (bitmap.LoadBitmap(IDB_KYUI_CAMERA_ICONS) && m_imageList.Create(16, 16, ILC_COLOR8 | ILC_MASK, 17, 1)) {
            m_imageList.Add(&bitmap, RGB(0, 0, 0));
            SetImageList(&m_imageList, TVSIL_NORMAL);
        }
    }
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));

    m_hDefaultFolder = InsertCameraItem(Ky::LoadResourceString(IDS_KYUI_CAMERA_DEFAULT_FOLDER), IMAGE_DEFAULT_FOLDER, 0,
                                        TVI_ROOT, TVI_LAST);
    for (const DefaultCamera& camera : DefaultCameras(m_type))
        InsertCameraItem(Ky::LoadResourceString(camera.text), camera.image, static_cast<DWORD_PTR>(camera.direction),
                         m_hDefaultFolder, TVI_LAST);
    m_hUserFolder =
        InsertCameraItem(Ky::LoadResourceString(IDS_KYUI_CAMERA_USER_FOLDER), IMAGE_USER_FOLDER, 0, TVI_ROOT, TVI_LAST);

    m_pCameras->Load();
    // AddCamera appends to the list as well as to the tree, so the loaded cameras are held in a
    // copy and the list is emptied first; otherwise each would be in it twice. Three loaded
    // cameras get the indexes 0, 1 and 2.
    const std::vector<std::shared_ptr<CameraData>> loaded = m_pCameras->GetData();
    m_pCameras->ClearData();
    for (const auto& camera : loaded) AddCamera(camera);
    ExpandAll(true);
}

void CameraTree::AddCamera(std::shared_ptr<CameraData> camera)
{
    // After the user deleted the folder, a new camera brings it back at the end of the top level.
    if (!m_hUserFolder)
        m_hUserFolder = InsertCameraItem(Ky::LoadResourceString(IDS_KYUI_CAMERA_USER_FOLDER), IMAGE_USER_FOLDER, 0,
                                         TVI_ROOT, TVI_LAST);
    // The count before AddData is the index the camera is about to get. The name also has to be
    // read before the pointer is moved away below.
    HTREEITEM item = InsertCameraItem(camera->sName, IMAGE_CAMERA, m_pCameras->GetCount(), m_hUserFolder, TVI_LAST);
    SelectItem(item);
    m_pCameras->AddData(std::move(camera));
    Expand(m_hUserFolder, TVE_EXPAND);
}

void CameraTree::Invalidate(bool flag)
{
    if (!flag) return;
    // Without this the notices of the deleted items would remove the cameras from the list that
    // the items are about to be rebuilt from.
    m_bBusy = true;
    if (m_hUserFolder) {
        for (HTREEITEM child = GetChildItem(m_hUserFolder); child;) {
            HTREEITEM next = GetNextSiblingItem(child);
            DeleteItem(child);
            child = next;
        }
        for (std::size_t i = 0; i < m_pCameras->GetCount(); ++i)
            InsertCameraItem(m_pCameras->GetNthData(i)->sName, IMAGE_CAMERA, i, m_hUserFolder, TVI_LAST);
    }
    // Qualified because this class's own Invalidate hides the repaint of CWnd.
    CWnd::Invalidate();
    m_bBusy = false;
}

void CameraTree::ResetName(HTREEITEM item, const std::wstring& name)
{
    SetItemText(item, name.c_str());
    // The second test matters when the folder is gone: a top-level item has a null parent too, so
    // the default folder with its data 0 would pass for camera 0.
    if (GetParentItem(item) == m_hUserFolder && m_hUserFolder) {
        const std::size_t index = GetItemData(item);
        if (index < m_pCameras->GetCount()) m_pCameras->GetNthData(index)->sName = name;
    }
}

void CameraTree::ChangeCameraName(HTREEITEM item)
{
    if (!item) return;
    CameraNameDialog dialog(this);
    dialog.SetName(GetItemText(item).GetString());
    if (dialog.DoModal() != IDOK) return;
    ResetName(item, dialog.GetName());
    CWnd::Invalidate();
}

void CameraTree::ApplyItem(HTREEITEM item)
{
    const int image = GetItemImage(item);
    Ky::KyvView* view = m_pDialog ? m_pDialog->GetTargetView() : nullptr;
    if (!view) return;
    if (IsDefaultCameraImage(image)) {
        Ky::KyvViewOperationChangeViewDirection operation(static_cast<Ky::EViewDirection>(GetItemData(item)));
        operation.Execute(view);
    } else if (image == IMAGE_CAMERA && m_hUserFolder && GetParentItem(item) == m_hUserFolder) {
        const std::size_t index = GetItemData(item);
        if (index < m_pCameras->GetCount()) m_pCameras->GetNthData(index)->Apply(view);
    }
}

void CameraTree::OnNMDblclk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // The first click of the double click selected the item.
    HTREEITEM item = GetSelectedItem();
    if (!item || IsFolderImage(GetItemImage(item))) return;
    if (!m_pDialog || !m_pDialog->GetTargetView()) {
        *pResult = 1;
        return;
    }
    ApplyItem(item);
}

void CameraTree::OnContextMenu(CWnd*, CPoint screen)
{
    HTREEITEM item = nullptr;
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: the selected item, at its label.
        item = GetSelectedItem();
        CRect rc;
        if (!item || !GetItemRect(item, &rc, TRUE)) return;
        screen = rc.CenterPoint();
        ClientToScreen(&screen);
    } else {
        CPoint client = screen;
        ScreenToClient(&client);
        UINT flags = 0;
        item = HitTest(client, &flags);
        if (!(flags & TVHT_ONITEM)) item = nullptr;
        // OnRename and OnDelete work on the selected item, so the one under the mouse has to be
        // selected before the menu opens.
        SelectItem(item);
    }
    if (!item || GetItemImage(item) != IMAGE_CAMERA) return;
    const HINSTANCE module = GetKyrandelUIInstanceHandle();
    // The menu's texts in the current UI language; the resource keeps pointers to them. They belong to the menu,
    // not to the string table: the table's 2106 and 2108 are other texts of this library.
    static CString rename, remove;
    // Static strings outlive the call, as the registered pointers need. Assigning may move their
    // buffers, so both are set before the menu is registered anew on each call.
    rename = KyDlg::Text(L"&Rename", L"名称変更(&N)").Resolve(module);
    remove = KyDlg::Text(L"&Delete", L"削除(&D)").Resolve(module);
    KyRegisterMenuResource(module, IDR_KYUI_CAMERA_MENU,
                           {{MF_POPUP,
                             0,
                             L"Camera",
                             {{MF_STRING, ID_KYUI_CAMERA_RENAME, rename.GetString()},
                              {MF_STRING, ID_KYUI_CAMERA_DELETE, remove.GetString()}}}});
    Ky::ResourceHandleSwapper swapper(module);
    CMenu menu;
    if (!menu.LoadMenu(IDR_KYUI_CAMERA_MENU)) return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CameraTree::OnTvnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
    *pResult = GetItemImage(info->item.hItem) == IMAGE_CAMERA ? FALSE : TRUE;
}

void CameraTree::OnTvnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
    *pResult = FALSE;
    if (!info->item.pszText) return;
    if (!*info->item.pszText) {
        AfxMessageBox(Ky::LoadResourceString(IDS_KYUI_CAMERA_NAME_EMPTY).c_str());
        return;
    }
    ResetName(info->item.hItem, info->item.pszText);
    *pResult = TRUE;
}

// Gives from and the siblings after it consecutive indexes starting at index. A null from, as
// after the last item, changes nothing.
void CameraTree::Renumber(HTREEITEM from, std::size_t index)
{
    for (HTREEITEM item = from; item; item = GetNextSiblingItem(item)) SetItemData(item, index++);
}

// Keeps the list in step with the tree, whichever way an item is deleted. The item can still be
// queried during this notice, so its parent, image and index are read here. With A 0, B 1 and C 2,
// deleting B gives C the index 1 and then removes entry 1 from the list.
void CameraTree::OnTvnDeleteitemCamera(NMHDR* pNMHDR, LRESULT* pResult)
{
    // This class's message map entry takes the place of the base class's, so the base handler has
    // to be called here to drop the item's grey mark.
    DragableTree::OnTvnDeleteitem(pNMHDR, pResult);
    *pResult = 0;
    const HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemOld.hItem;
    const bool userCamera = m_hUserFolder && GetParentItem(item) == m_hUserFolder;
    if (item == m_hUserFolder) m_hUserFolder = nullptr;
    if (item == m_hDefaultFolder) m_hDefaultFolder = nullptr;
    if (m_bBusy || GetItemImage(item) != IMAGE_CAMERA) return;
    const std::size_t index = GetItemData(item);
    Renumber(GetNextSiblingItem(item), index);
    if (userCamera && index < m_pCameras->GetCount()) m_pCameras->RemoveData(index);
}

void CameraTree::OnTvnKeydown(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (reinterpret_cast<NMTVKEYDOWN*>(pNMHDR)->wVKey == VK_DELETE) OnDelete();
}

void CameraTree::OnRename()
{
    HTREEITEM item = GetSelectedItem();
    if (item && GetItemImage(item) == IMAGE_CAMERA) ChangeCameraName(item);
}

void CameraTree::OnDelete()
{
    if (HTREEITEM item = GetSelectedItem()) DeleteItem(item);
}

void CameraTree::OnDestroy()
{
    m_pCameras->Save();
    // The items' deletion notices that follow must not empty the list.
    m_bBusy = true;
    DragableTree::OnDestroy();
}

bool CameraTree::OnCanDrag(HTREEITEM item) const
{
    const int image = GetItemImage(item);
    return image == IMAGE_CAMERA || image == 11;
}

bool CameraTree::OnCanDrop(HTREEITEM, HTREEITEM parent, HTREEITEM) const
{
    return parent && parent == m_hUserFolder;
}

// Moves a camera by inserting a second entry and item and then deleting the dragged item. With A
// 0, B 1 and C 2, dropping A after B gives newIndex 2 and the list A B A C; the new item is 2 and
// C becomes 3. Deleting the old A renumbers B, A and C to 0, 1 and 2 and removes entry 0, which
// leaves B A C.
bool CameraTree::OnDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after, bool, bool)
{
    if (GetItemImage(drag) != IMAGE_CAMERA) return false;
    const std::size_t oldIndex = GetItemData(drag);
    if (oldIndex >= m_pCameras->GetCount()) return false;
    std::size_t newIndex = 0;
    if (after == TVI_LAST)
        newIndex = m_pCameras->GetCount();
    else if (after != TVI_FIRST)
        newIndex = GetItemData(after) + 1;
    m_pCameras->InsertData(newIndex, m_pCameras->GetNthData(oldIndex));
    HTREEITEM item = InsertCameraItem(GetItemText(drag).GetString(), IMAGE_CAMERA, newIndex, parent, after);
    // This may also renumber the dragged item itself: with C moved to the front of A B C, its old
    // item goes from 2 to 3, the place of its old entry, which the deletion notice then removes.
    Renumber(GetNextSiblingItem(item), newIndex + 1);
    for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up)) Expand(up, TVE_EXPAND);
    // Its deletion notice takes the camera's old entry out of the list and renumbers.
    DeleteItem(drag);
    return true;
}

CameraNameDialog::CameraNameDialog(CWnd* parent) : CDialog(IDD_KYUI_CAMERA_NAME, parent) {}

void CameraNameDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KYUI_CAMERA_NAME, m_name);
}

// The dialog stays open on an empty name, so IDOK promises ChangeCameraName a non-empty one.
void CameraNameDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_name.IsEmpty()) {
        AfxMessageBox(Ky::LoadResourceString(IDS_KYUI_CAMERA_NAME_EMPTY).c_str());
        return;
    }
    CDialog::OnOK();
}

}  // namespace KyUI

#pragma once
// KyUI::CameraTree: the camera palette's tree: the "Default" folder with standard directions and the
// "User Setting" folder with the saved cameras of its camera list, which it saves when its window goes.
#include <memory>
#include <string>

#include "kyui/DragableTree.h"

namespace KyUI {

class CameraData;
class CameraDialog;
class CommonWorkspaceCamera;

class CameraTree : public DragableTree {
    DECLARE_DYNAMIC(CameraTree)
public:
    // The default cameras: 0 four directions, 1 eight directions, 2 four perspective and six standard views.
    enum DefaultCameraType { DefaultCamera4 = 0, DefaultCamera8 = 1, DefaultCameraStandard = 2 };
    // Item images (normal and selected are equal); item data: a saved camera's list index, a default
    // camera's direction, 0 for the folders.
    enum { IMAGE_CAMERA = 0, IMAGE_DEFAULT_FOLDER = 9, IMAGE_USER_FOLDER = 10 };

    CameraTree(const std::wstring& path, CameraDialog* dialog, DefaultCameraType type);
    CameraTree(const std::wstring& path, CameraDialog* dialog, bool eightDirections);
    ~CameraTree() override;

    void Initialize();
    // true: the user folder is rebuilt from the list.
    void Invalidate(bool flag);
    bool CanAddItem() const { return true; }
    void AddCamera(std::shared_ptr<CameraData> camera);
    void ChangeCameraName(HTREEITEM item);
    void ResetName(HTREEITEM item, const std::wstring& name);
    void SetCommonWorkspaceCamera(CommonWorkspaceCamera* cameras);
    CommonWorkspaceCamera* GetCommonWorkspaceCamera() const { return m_pCameras; }
    CImageList* GetImageList() { return &m_imageList; }
    HTREEITEM GetDefaultFolder() const { return m_hDefaultFolder; }
    HTREEITEM GetUserFolder() const { return m_hUserFolder; }
    int GetItemImage(HTREEITEM item) const;
    // What a double click does to the active view (before the tree's own handling).
    void ApplyItem(HTREEITEM item);

protected:
    bool OnCanDrag(HTREEITEM item) const override;
    bool OnCanDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after) const override;
    bool OnDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after, bool shift, bool control) override;

    afx_msg void OnNMDblclk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnTvnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTvnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTvnDeleteitemCamera(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTvnKeydown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRename();
    afx_msg void OnDelete();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM InsertCameraItem(const std::wstring& name, int image, DWORD_PTR data, HTREEITEM parent, HTREEITEM after);
    void Renumber(HTREEITEM from, std::size_t index);

    CImageList m_imageList;
    CameraDialog* m_pDialog;
    bool m_bBusy = false;
    CommonWorkspaceCamera* m_pCameras;
    DefaultCameraType m_type;
    HTREEITEM m_hDefaultFolder = nullptr;
    HTREEITEM m_hUserFolder = nullptr;
};

// The name dialog of the palette (template 145): one edit field; OK refuses an empty name.
class CameraNameDialog : public CDialog {
public:
    explicit CameraNameDialog(CWnd* parent = nullptr);
    void SetName(const std::wstring& name) { m_name = name.c_str(); }
    std::wstring GetName() const { return m_name.GetString(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CString m_name;
};

}  // namespace KyUI

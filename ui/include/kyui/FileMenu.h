#pragma once
// A popup menu of a folder's files (by extension), with a submenu per subfolder; the chosen file's path.
#include <afxwin.h>

#include <vector>

namespace KyUI {

class CFileMenu {
public:
    // `folder` ends with a separator; `extension` without the dot, empty for every file.
    CFileMenu(const CString& folder, const CString& extension);

    // The chosen file's full path; empty when the menu was dismissed.
    CString TrackPopupMenu(CPoint point, CWnd* window);
    CString TrackPopupMenu(CPoint point);
    // At the window's top-left corner; empty without a window.
    CString TrackPopupMenu(CWnd* window);

private:
    struct FolderId;
    void Fill(CMenu& menu, const CString& folder, std::vector<FolderId>& path);

    CString m_folder;
    CString m_extension;
    // Menu id n is the n-th path (from 1); kept over the object's life.
    std::vector<CString> m_paths;
};

}  // namespace KyUI

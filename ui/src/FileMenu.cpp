#include "kyui/FileMenu.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace KyUI {

// A folder of the walk, compared by what it is (device and inode), not by its name.
struct CFileMenu::FolderId {
    std::filesystem::path path;
};

CFileMenu::CFileMenu(const CString& folder, const CString& extension) : m_folder(folder), m_extension(extension) {}

void CFileMenu::Fill(CMenu& menu, const CString& folder, std::vector<FolderId>& path)
{
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW((folder + L"*.*").GetString(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const CString name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const int dot = name.ReverseFind(L'.');
        const CString text = dot >= 0 ? name.Left(dot) : name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const CString sub = folder + name + L"/";
            // A link to a folder on the current path (this listing reports a link as its target) would recurse
            // until the stack ends.
            const std::filesystem::path subPath(std::wstring(sub.GetString()));
            bool onPath = false;
            for (const FolderId& f : path) {
                std::error_code ec;
                if (std::filesystem::equivalent(subPath, f.path, ec)) onPath = true;
            }
            if (onPath) continue;
            CMenu submenu;
            if (!submenu.CreatePopupMenu()) continue;
            path.push_back(FolderId{subPath});
            Fill(submenu, sub, path);
            path.pop_back();
            // From here on the submenu belongs to the menu that holds it.
            menu.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu.Detach()), text);
            continue;
        }
        const bool offered = m_extension.IsEmpty() || (dot >= 0 && name.Mid(dot + 1) == m_extension);
        if (!offered) continue;
        m_paths.push_back(folder + name);
        menu.AppendMenu(MF_STRING, m_paths.size(), text);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

CString CFileMenu::TrackPopupMenu(CPoint point, CWnd* window)
{
    CMenu menu;
    if (!menu.CreatePopupMenu()) return CString();
    std::vector<FolderId> path{FolderId{std::filesystem::path(std::wstring(m_folder.GetString()))}};
    Fill(menu, m_folder, path);
    // An empty menu offers nothing to choose.
    if (menu.GetMenuItemCount() == 0) return CString();
    const UINT id = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, point.x, point.y, window));
    if (id == 0 || id > m_paths.size()) return CString();
    return m_paths[id - 1];
}

CString CFileMenu::TrackPopupMenu(CPoint point)
{
    return TrackPopupMenu(point, nullptr);
}

CString CFileMenu::TrackPopupMenu(CWnd* window)
{
    if (!window || !window->GetSafeHwnd()) return CString();
    CRect r;
    window->GetWindowRect(&r);
    return TrackPopupMenu(r.TopLeft(), window);
}

}  // namespace KyUI

#pragma once
// CMenu over a menu model of our own; menu bars and popups show it through QMenuBar and QMenu.
#include <initializer_list>
#include <vector>

#include "afxwin/Wnd.h"

class QMenu;
class QMenuBar;

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_OWNERDRAW 0x00000100L
#define MF_DEFAULT 0x00001000L
#define MFT_RADIOCHECK 0x00000200L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// A menu resource written in code: items with their flags, ids and texts; popups carry their items.
struct KyMenuItemTemplate {
    KyMenuItemTemplate(UINT flags, UINT id = 0, const wchar_t* label = nullptr,
                       std::vector<KyMenuItemTemplate> children = {})
        : nFlags(flags), nID(id), text(label), items(std::move(children))
    {
    }
    UINT nFlags = MF_STRING;
    UINT nID = 0;
    const wchar_t* text = nullptr;
    std::vector<KyMenuItemTemplate> items;
};
// Registers menu resource nID of a module (NULL: the program); LoadMenu looks in the resource module
// (AfxGetResourceHandle) first, then in the program.
void KyRegisterMenuResource(HINSTANCE hInstance, UINT nID, std::vector<KyMenuItemTemplate> items);

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    ~CMenu() override;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const;
    operator HMENU() const { return GetSafeHmenu(); }
    // The menu object of a handle (one per handle, kept while the menu lives); null for a dead handle.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    // Shows the menu at a screen point; with TPM_RETURNCMD gives the chosen id (0: none) instead of
    // sending WM_COMMAND to pWnd.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    bool m_bOwner = false;
};

BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

namespace KyWin {
// A QMenu that shows the menu and sends its commands to the owner window; rebuilt each time it opens.
QMenu* MakeQtMenu(HMENU hMenu, CWnd* owner, QWidget* parent, int indexInParent);
// Fills a menu bar with the top-level items of a menu.
void FillMenuBar(QMenuBar* bar, HMENU hMenu, CWnd* owner);
// Bumps whenever any menu changes; menu bars compare it to know when to refill.
unsigned MenuGeneration();
// The popup that TrackPopupMenu shows, for tests that pick an item.
QMenu* TrackedPopup();
}  // namespace KyWin

// GetMenuItemInfoW through the menu objects.
#include "afxwin/MenuItemInfo.h"

#include <cstdint>

// Fails on an unknown menu or item, a null structure or a cbSize that does not match. Only the
// fields named in fMask are written.
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii)
{
    CMenu* menu = CMenu::FromHandle(hmenu);
    if (!menu || !lpmii || lpmii->cbSize != sizeof(MENUITEMINFOW)) return FALSE;
    const UINT state = menu->GetMenuState(item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) return FALSE;
    HMENU sub = nullptr;
    // Submenus are looked up by position only, because a search by command does not match submenu
    // entries; hSubMenu is then null.
    if (fByPosition) {
        if (CMenu* popup = menu->GetSubMenu(static_cast<int>(item))) sub = popup->GetSafeHmenu();
    }
    if (lpmii->fMask & MIIM_ID) {
        // By position, a submenu reports its handle, cut to UINT, in place of an id.
        lpmii->wID = !fByPosition ? item
                     : sub        ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(sub))
                                  : menu->GetMenuItemID(static_cast<int>(item));
    }
    if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = sub;
    if (lpmii->fMask & MIIM_FTYPE)
        lpmii->fType = state & (MF_SEPARATOR | MFT_RADIOCHECK | MF_MENUBARBREAK | MF_MENUBREAK);
    if (lpmii->fMask & MIIM_STATE) lpmii->fState = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    return TRUE;
}

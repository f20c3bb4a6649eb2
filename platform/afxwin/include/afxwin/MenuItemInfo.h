#pragma once
// GetMenuItemInfoW over the menu model: the identifier, sub-menu, type and state of an item.
#include "afxwin/Menu.h"

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_FTYPE 0x00000100
#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOW MENUITEMINFO;
typedef MENUITEMINFOW* LPMENUITEMINFOW;
typedef MENUITEMINFOW* LPMENUITEMINFO;

// `item` is a position with fByPosition, else a command identifier (searched in the sub-menus too).
// The identifier of an item that opens a sub-menu is the sub-menu's handle, as AppendMenu(MF_POPUP) gives it.
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
inline BOOL GetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii)
{
    return GetMenuItemInfoW(hmenu, item, fByPosition, lpmii);
}

/*
 * Finds the menu or nested submenu that directly holds an item with a given id, searching depth
 * first in item order, and returns null when there is none.
 */
#include "kyrender/MenuSearch.h"

#include "afxwin.h"

namespace Ky {

namespace {

HMENU Search(HMENU menu, UINT id)
{
    CMenu* m = CMenu::FromHandle(menu);
    const int count = m ? static_cast<int>(m->GetMenuItemCount()) : 0;
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU;
        // TRUE selects the item by position; one that cannot be read is skipped.
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        if (info.wID == id) return menu;
        if (info.hSubMenu) {
            if (HMENU found = Search(info.hSubMenu, id)) return found;
        }
    }
    return nullptr;
}

}  // namespace

HMENU FindMenuIncludingItem(CMenu* menu, UINT id)
{
    return menu ? Search(menu->GetSafeHmenu(), id) : nullptr;
}

}  // namespace Ky

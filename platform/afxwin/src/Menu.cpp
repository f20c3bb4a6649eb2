/*
 * Keeps menus as plain data in a table keyed by handle and builds Qt menus from that data on
 * demand. CMenu methods look up their handle, edit the item list and raise a generation counter,
 * which tells users of the menu that a built copy is stale. MakeQtMenu and FillMenuBar turn the
 * items into actions, and a popup is refilled each time it opens, after the owner has had
 * WM_INITMENUPOPUP. A chosen command is posted to the owner as WM_COMMAND, or returned by
 * TrackPopupMenu when asked for.
 */
#include "afxwin/Menu.h"

#include <afxmodule.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <atomic>
#include <map>
#include <memory>
#include <string>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// One entry of a menu. For a submenu, popup holds a handle into the menu table and id stays 0;
// otherwise popup is null.
struct MenuItem {
    UINT flags = 0;  // MF_ state and type bits
    UINT id = 0;
    std::wstring text;
    HMENU popup = nullptr;
};

struct MenuData {
    bool popup = false;
    std::vector<MenuItem> items;
    std::unique_ptr<CMenu> wrapper;  // the object FromHandle gives when nobody attached one
    // Not owned. Detach, the CMenu destructor and Destroy each cut this link, so it does not
    // outlive the object.
    CMenu* attached = nullptr;
};

std::map<HMENU, MenuData>& Menus()
{
    // Allocated once and never freed, so CMenu objects destroyed during program exit can still
    // look up their handles. A std::map also keeps its entries in place when others are added, so
    // a MenuData pointer holds until that menu is erased.
    static auto* menus = new std::map<HMENU, MenuData>;
    return *menus;
}
// Goes up by 4 for each menu, 0x30000 and then 0x30004, and is not turned back, so the handle of a
// destroyed menu finds nothing instead of a newer menu.
std::uintptr_t g_nextMenu = 0x30000;
// Counts changes to menus. A caller that remembers the value can tell by comparison whether it has
// to rebuild.
std::atomic<unsigned> g_generation{1};

// Sorts by module and then by id, so two modules can each register a menu under the same id.
struct ResourceKey {
    HINSTANCE instance;
    UINT id;
    bool operator<(const ResourceKey& o) const { return instance != o.instance ? instance < o.instance : id < o.id; }
};
std::map<ResourceKey, std::vector<KyMenuItemTemplate>>& Resources()
{
    static auto* resources = new std::map<ResourceKey, std::vector<KyMenuItemTemplate>>;
    return *resources;
}

// Gives null for an unknown, destroyed or null handle, and the callers take that as having no
// menu.
MenuData* Data(HMENU h)
{
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup)
{
    HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
    g_nextMenu += 4;
    Menus()[h].popup = popup;
    ++g_generation;
    return h;
}

// The item an id or position names; by command the submenus are searched too, as Windows does.
MenuItem* Find(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr)
{
    MenuData* d = Data(h);
    if (!d) return nullptr;
    // A position refers to this menu's own level only and is checked against its size. The pointer
    // returned goes into the item vector, so it is good only until items are added or removed.
    if (flags & MF_BYPOSITION) {
        if (item >= d->items.size()) return nullptr;
        if (owner) *owner = h;
        if (index) *index = item;
        return &d->items[item];
    }
    // Submenus are searched in place, depth first, and the first match wins. A submenu entry is
    // not itself matched by command, only its contents are. owner and index are written only on
    // success, which InsertMenu relies on for its defaults.
    for (size_t i = 0; i < d->items.size(); ++i) {
        MenuItem& it = d->items[i];
        if (it.popup) {
            if (MenuItem* found = Find(it.popup, item, flags, owner, index)) return found;
            continue;
        }
        if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = h;
            if (index) *index = i;
            return &it;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR text)
{
    MenuItem item;
    // Keeps state and type bits only; lookup bits such as MF_BYPOSITION are not stored. MF_POPUP
    // decides whether nIDNewItem is read as a menu handle or as a command id.
    item.flags = nFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MFT_RADIOCHECK |
                           MF_MENUBARBREAK | MF_MENUBREAK | MF_DEFAULT);
    if (nFlags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(nIDNewItem);
    else
        item.id = static_cast<UINT>(nIDNewItem);
    if (text && !(nFlags & MF_SEPARATOR)) item.text = text;
    return item;
}

void Build(HMENU h, const std::vector<KyMenuItemTemplate>& items)
{
    for (const KyMenuItemTemplate& t : items) {
        MenuItem item = MakeItem(t.nFlags, t.nID, t.text);
        if (t.nFlags & MF_POPUP) {
            // MakeItem took the template's nID for a handle, so it is replaced by that of a real
            // menu, filled recursively before the entry is added.
            item.popup = NewMenu(true);
            Build(item.popup, t.items);
        }
        Data(h)->items.push_back(item);
    }
}

void Destroy(HMENU h)
{
    MenuData* d = Data(h);
    if (!d) return;
    // The submenu handles are collected first because erasing the entry ends the life of d and its
    // items.
    std::vector<HMENU> popups;
    for (const MenuItem& it : d->items)
        if (it.popup) popups.push_back(it.popup);
    // Clearing the handle keeps the attached object from destroying the menu a second time. The
    // wrapper is moved out and cleared likewise, so its destructor runs after the table has been
    // changed and not in the middle of the erase.
    if (d->attached) d->attached->m_hMenu = nullptr;
    std::unique_ptr<CMenu> wrapper = std::move(d->wrapper);
    if (wrapper) wrapper->m_hMenu = nullptr;
    Menus().erase(h);
    for (HMENU p : popups) Destroy(p);
    ++g_generation;
}

// Windows' "&File\tCtrl+O": the mnemonic stays, the accelerator text shows at the right.
QString ItemText(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The popup that TrackPopupMenu is running, or null. While it is set, the actions post no command
// themselves, because TrackPopupMenu delivers the choice and it would otherwise arrive twice.
QPointer<QMenu> g_tracked;

void Populate(QMenu* menu, HMENU h, CWnd* owner);

// Works for both kinds of container: whichever cast succeeds decides which add functions are used,
// so container must be a QMenu or a QMenuBar.
QAction* AddItem(QWidget* container, const MenuItem& it, CWnd* owner, int index, HMENU h)
{
    auto* asMenu = qobject_cast<QMenu*>(container);
    auto* asBar = qobject_cast<QMenuBar*>(container);
    if (it.flags & MF_SEPARATOR) return asMenu ? asMenu->addSeparator() : asBar->addSeparator();
    if (it.popup) {
        (void)h;
        // The index goes along so that the submenu can name its position in WM_INITMENUPOPUP when
        // it opens.
        QMenu* sub = KyWin::MakeQtMenu(it.popup, owner, container, index);
        sub->setTitle(ItemText(it.text));
        QAction* a = asMenu ? asMenu->addMenu(sub) : asBar->addMenu(sub);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        return a;
    }
    QAction* a = asMenu ? asMenu->addAction(ItemText(it.text)) : asBar->addAction(ItemText(it.text));
    // TrackPopupMenu reads the command id back from here. Separators and submenu entries carry no
    // data and so count as no command.
    a->setData(static_cast<uint>(it.id));
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    // Only checked items are made checkable, so Qt does not toggle a mark of its own on an
    // unchecked item when it is clicked.
    if (it.flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    const UINT id = it.id;
    QObject::connect(a, &QAction::triggered, a, [owner, id] {
        // Menu commands arrive through the queue, as WM_COMMAND posted to the owner.
        if (owner && IsWindow(owner->m_hWnd) && !g_tracked) owner->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    });
    return a;
}

void Populate(QMenu* menu, HMENU h, CWnd* owner)
{
    menu->clear();
    // clear() removes the actions but not the submenu widgets made as children, which would pile
    // up with each opening.
    for (QMenu* old : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    MenuData* d = Data(h);
    if (!d) return;
    // A copy, so that the loop does not depend on the stored vector staying unchanged.
    const std::vector<MenuItem> items = d->items;
    for (size_t i = 0; i < items.size(); ++i) AddItem(menu, items[i], owner, static_cast<int>(i), h);
}

}  // namespace

void KyRegisterMenuResource(HINSTANCE hInstance, UINT nID, std::vector<KyMenuItemTemplate> items)
{
    // Registering the same module and id again replaces the earlier template.
    Resources()[ResourceKey{hInstance, nID}] = std::move(items);
}

namespace KyWin {

QMenu* MakeQtMenu(HMENU hMenu, CWnd* owner, QWidget* parent, int index)
{
    auto* menu = new QMenu(parent);
    Populate(menu, hMenu, owner);
    // Opening refills it, after WM_INITMENUPOPUP let the owner update the items.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, hMenu, owner, index] {
        // The index is -1 for a menu run by TrackPopupMenu, which handles this notification itself
        // before building. Otherwise the index goes in the low word of lParam.
        if (index >= 0 && owner && IsWindow(owner->m_hWnd))
            owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(index, FALSE));
        Populate(menu, hMenu, owner);
    });
    return menu;
}

void FillMenuBar(QMenuBar* bar, HMENU hMenu, CWnd* owner)
{
    // Emptied before the lookup, so a null or destroyed handle leaves an empty bar.
    bar->clear();
    MenuData* d = Data(hMenu);
    if (!d) return;
    const std::vector<MenuItem> items = d->items;
    for (size_t i = 0; i < items.size(); ++i) AddItem(bar, items[i], owner, static_cast<int>(i), hMenu);
}

unsigned MenuGeneration()
{
    return g_generation;
}
QMenu* TrackedPopup()
{
    return g_tracked;
}

}  // namespace KyWin

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // DestroyMenu clears m_hMenu, so the lookup below then finds nothing. For a menu that is not
    // owned, the lookup removes the link from the table to this object.
    if (m_bOwner && m_hMenu) DestroyMenu();
    if (MenuData* d = Data(m_hMenu); d && d->attached == this) d->attached = nullptr;
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = this;
    // An optimiser may assume that this is never null and drop the test below. Passing the pointer
    // through an empty asm hides its origin, so the test stays and a null pointer yields a null
    // handle.
    asm("" : "+r"(self));
    return self ? self->m_hMenu : nullptr;
}

// An attached object has precedence; otherwise a wrapper is made once and reused until the menu is
// destroyed. The wrapper's handle is set directly rather than by Attach, so the menu still counts
// as unattached.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    if (!d) return nullptr;
    if (d->attached) return d->attached;
    if (!d->wrapper) {
        d->wrapper = std::make_unique<CMenu>();
        d->wrapper->m_hMenu = hMenu;
    }
    return d->wrapper.get();
}

BOOL CMenu::CreateMenu()
{
    // Ownership is taken only if Attach succeeds, which it does not when this object already has a
    // menu.
    return Attach(NewMenu(false)) && (m_bOwner = true);
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(NewMenu(true)) && (m_bOwner = true);
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    // The resource module first (a library's own menus), then the program's, as dialog templates are found.
    auto it = Resources().find(ResourceKey{AfxGetResourceHandle(), nIDResource});
    if (it == Resources().end()) it = Resources().find(ResourceKey{nullptr, nIDResource});
    if (it == Resources().end()) return FALSE;
    // Each load builds a new menu, so later changes to it do not reach the registered template.
    HMENU h = NewMenu(false);
    Build(h, it->second);
    m_bOwner = true;
    return Attach(h);
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    // Menus are registered by number only, so a real string name fails; an id packed into the
    // pointer is unpacked.
    if (!IS_INTRESOURCE(lpszResourceName)) return FALSE;
    return LoadMenu(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszResourceName)));
}

// Destroys the menu and its submenus whether or not this object owns it. FALSE means there was no
// handle.
BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    Destroy(h);
    return TRUE;
}

// Refuses an unknown handle and an object that already holds one. It does not take ownership; the
// callers that create menus set that themselves.
BOOL CMenu::Attach(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    if (!d || m_hMenu) return FALSE;
    m_hMenu = hMenu;
    d->attached = this;
    return TRUE;
}

// The menu stays in the table, and destroying it is now up to whoever takes the handle.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (MenuData* d = Data(h); d && d->attached == this) d->attached = nullptr;
    m_hMenu = nullptr;
    m_bOwner = false;
    return h;
}

UINT CMenu::GetMenuItemCount() const
{
    MenuData* d = Data(m_hMenu);
    return d ? static_cast<UINT>(d->items.size()) : static_cast<UINT>(-1);
}

// Gives -1 for a submenu or a bad position and 0 for a separator. A negative nPos turns into a
// huge unsigned number and fails the bounds check.
UINT CMenu::GetMenuItemID(int nPos) const
{
    MenuItem* it = Find(m_hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    if (!it) return static_cast<UINT>(-1);
    if (it->popup) return static_cast<UINT>(-1);
    if (it->flags & MF_SEPARATOR) return 0;
    return it->id;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    MenuItem* it = Find(m_hMenu, nID, nFlags);
    if (!it) return static_cast<UINT>(-1);
    if (it->popup) {
        MenuData* sub = Data(it->popup);
        // For a submenu the item count sits above the low byte: three items with only MF_POPUP
        // (0x10) set give 0x310.
        return (static_cast<UINT>(sub ? sub->items.size() : 0) << 8) | (it->flags & 0xFF) | MF_POPUP;
    }
    return it->flags;
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    MenuItem* it = Find(m_hMenu, nIDItem, nFlags);
    if (!it || !lpString || nMaxCount <= 0) return 0;
    // One place is kept for the terminator: with five characters of text and nMaxCount 4, three
    // are copied and 3 is returned.
    const int n = std::min(static_cast<int>(it->text.size()), nMaxCount - 1);
    it->text.copy(lpString, static_cast<size_t>(n));
    lpString[n] = 0;
    return n;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    MenuItem* it = Find(m_hMenu, nIDItem, nFlags);
    rString = it ? it->text.c_str() : L"";
    return it ? static_cast<int>(it->text.size()) : 0;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    MenuItem* it = Find(m_hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    return it && it->popup ? FromHandle(it->popup) : nullptr;
}

// With MF_POPUP the given menu becomes part of this one and is destroyed along with it.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* d = Data(m_hMenu);
    if (!d) return FALSE;
    d->items.push_back(MakeItem(nFlags, nIDNewItem, lpszNewItem));
    ++g_generation;
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* d = Data(m_hMenu);
    if (!d) return FALSE;
    // The defaults mean the end of this menu, which is what -1 asks for. By command, the id may be
    // found in a submenu, and the new item then goes in front of it there.
    HMENU owner = m_hMenu;
    size_t index = d->items.size();
    if (nPosition != static_cast<UINT>(-1) && !Find(m_hMenu, nPosition, nFlags, &owner, &index)) {
        // An unknown id fails, but a position past the end appends: position 7 in a menu of three
        // items inserts at 3.
        if (!(nFlags & MF_BYPOSITION)) return FALSE;
        index = Data(owner)->items.size();
    }
    auto& items = Data(owner)->items;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index),
                 MakeItem(nFlags & ~MF_BYPOSITION, nIDNewItem, lpszNewItem));
    ++g_generation;
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    // The whole entry is replaced, so a check mark or grayed state is lost unless nFlags repeats
    // it.
    MenuItem* it = Find(m_hMenu, nPosition, nFlags);
    if (!it) return FALSE;
    *it = MakeItem(nFlags & ~MF_BYPOSITION, nIDNewItem, lpszNewItem);
    ++g_generation;
    return TRUE;
}

// Only unlinks the entry: a submenu stays alive under its handle, whereas DeleteMenu destroys it
// too.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    HMENU owner = nullptr;
    size_t index = 0;
    if (!Find(m_hMenu, nPosition, nFlags, &owner, &index)) return FALSE;
    auto& items = Data(owner)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    ++g_generation;
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    HMENU owner = nullptr;
    size_t index = 0;
    MenuItem* it = Find(m_hMenu, nPosition, nFlags, &owner, &index);
    if (!it) return FALSE;
    // Saved before the erase, which invalidates the item pointer.
    HMENU popup = it->popup;
    auto& items = Data(owner)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    if (popup) Destroy(popup);
    ++g_generation;
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // nEnable carries both the lookup mode and the new state. The previous state is returned, or
    // -1 if there is no such item, and the generation rises only on a real change, so setting the
    // same state again triggers no rebuild.
    MenuItem* it = Find(m_hMenu, nIDEnableItem, nEnable);
    if (!it) return static_cast<UINT>(-1);
    const UINT previous = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    if (previous != (it->flags & (MF_GRAYED | MF_DISABLED))) ++g_generation;
    return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    MenuItem* it = Find(m_hMenu, nIDCheckItem, nCheck);
    if (!it) return static_cast<UINT>(-1);
    const UINT previous = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~static_cast<UINT>(MF_CHECKED)) | (nCheck & MF_CHECKED);
    if (previous != (it->flags & MF_CHECKED)) ++g_generation;
    return previous;
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    BOOL found = FALSE;
    // Ids in the range that do not exist are skipped. For 10 to 12 with item 11, the mark goes to
    // 11 and is taken from 10 and 12; the radio type bit is added to the chosen item but not
    // removed from the others.
    for (UINT i = nIDFirst; i <= nIDLast; ++i) {
        MenuItem* it = Find(m_hMenu, i, nFlags);
        if (!it) continue;
        const UINT command = (nFlags & MF_BYPOSITION) ? i : it->id;
        const bool on = (nFlags & MF_BYPOSITION) ? i == nIDItem : command == nIDItem;
        it->flags = on ? (it->flags | MF_CHECKED | MFT_RADIOCHECK) : (it->flags & ~static_cast<UINT>(MF_CHECKED));
        found |= on ? TRUE : FALSE;
    }
    ++g_generation;
    return found;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    if (!Data(m_hMenu)) return FALSE;
    // Sent before the Qt menu is built, so the first build already has the owner's updates.
    if (pWnd && !(nFlags & TPM_NONOTIFY)) pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), 0);
    QMenu* menu = KyWin::MakeQtMenu(m_hMenu, pWnd, pWnd ? pWnd->KyWidget() : nullptr, -1);
    g_tracked = menu;
    QPointer<QAction> picked;
    QObject::connect(menu, &QMenu::triggered, menu, [&picked](QAction* a) { picked = a; });
    QAction* chosen = menu->exec(QPoint(x, y));
    // If exec returns nothing, the action caught by the triggered signal is used.
    if (!chosen) chosen = picked;
    g_tracked = nullptr;
    UINT id = 0;
    if (chosen && chosen->data().isValid()) id = chosen->data().toUInt();
    menu->deleteLater();
    // With TPM_RETURNCMD the id itself is the result, 0 if nothing was picked, and no message is
    // posted.
    if (nFlags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (id && pWnd) pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!Data(hMenu)) return FALSE;
    Destroy(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    return Data(hMenu) ? TRUE : FALSE;
}

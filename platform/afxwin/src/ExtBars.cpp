/*
 * Puts the Prof-UIS style bars on top of Qt widgets and keeps the command and paint manager
 * globals. A bar's Create goes through CControlBar::Create, which registers it in the frame's
 * m_listControlBars; showing, toggling, saving and loading bars then work through that list and
 * the bar's id. Tool bar clicks travel as an index to KyClick and leave as WM_COMMAND to the dock
 * site or the owner. The command manager maps profile names to windows and command ids, and a
 * profile must be set up before the calls that add to it succeed.
 */
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

#include "WndEvents.h"
#include "afxwin/ProfUIS.h"
#include "kywin32/StringTable.h"

IMPLEMENT_DYNAMIC(CExtControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CExtMenuControlBar, CExtControlBar)
IMPLEMENT_DYNAMIC(CExtToolControlBar, CExtControlBar)
IMPLEMENT_DYNAMIC(CExtStatusControlBar, CStatusBar)
IMPLEMENT_DYNCREATE(CExtPaintManager, CObject)
IMPLEMENT_DYNCREATE(CExtPaintManagerOffice2010_R2_Silver, CExtPaintManager)

CExtCmdManager g_CmdManager;
CExtPaintManager::CExtPaintManagerAutoPtr g_PaintManager;

namespace {

// Software\<a>\<b>\BarState under HKEY_CURRENT_USER.
CString BarStateKey(LPCTSTR a, LPCTSTR b)
{
    // A null part is appended as empty text, so the separators keep their places.
    CString key(L"Software\\");
    key += a ? a : L"";
    key += L"\\";
    key += b ? b : L"";
    key += L"\\BarState";
    return key;
}

// Saving and loading both build the value name here, so a bar finds its state again only while its
// id stays the same: id 59 gives "Bar59".
CString BarValueName(UINT id)
{
    CString name;
    name.Format(L"Bar%u", id);
    return name;
}

}  // namespace

// The arguments are reordered for CControlBar::Create. m_szVertical is read once, right after
// creation, so it must hold the wanted size before this call.
BOOL CExtControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!CControlBar::Create(pParentWnd, lpszWindowName, dwStyle, nID)) return FALSE;
    if (auto* dock = qobject_cast<QDockWidget*>(m_pWidget))
        dock->resize(static_cast<int>(m_szVertical.cx), static_cast<int>(m_szVertical.cy));
    return TRUE;
}

bool CExtControlBar::DockControlBarIntoTabbedContainer(CExtControlBar* pBar, int, CFrameWnd* pDockSite,
                                                       bool bRecalcLayout)
{
    CFrameWnd* frame = pDockSite ? pDockSite : m_pDockSite;
    // A bar cannot be tabbed with itself, and without an explicit dock site the bar must already
    // belong to a frame.
    if (!frame || !pBar || pBar == this) return false;
    // This bar is the one that moves: it becomes a tab at the place where pBar is docked.
    frame->KyDockTabbed(this, pBar);
    if (bRecalcLayout) frame->RecalcLayout();
    return true;
}

// Handles a "show bar" command whose command id equals the bar's id, by flipping the bar's present
// visibility. False means the frame has no such bar, so the caller can try other handlers.
bool CExtControlBar::DoFrameBarCheckCmd(CFrameWnd* pFrame, UINT nBarID, bool)
{
    CControlBar* bar = pFrame ? pFrame->GetControlBar(nBarID) : nullptr;
    if (!bar) return false;
    pFrame->ShowControlBar(bar, bar->IsVisible() ? FALSE : TRUE, FALSE);
    return true;
}

// Counterpart of DoFrameBarCheckCmd: the menu item is greyed when the frame has no bar with the
// command's id, and ticked while that bar is shown.
void CExtControlBar::DoFrameBarCheckUpdate(CFrameWnd* pFrame, CCmdUI* pCmdUI, bool)
{
    if (!pCmdUI) return;
    CControlBar* bar = pFrame ? pFrame->GetControlBar(pCmdUI->m_nID) : nullptr;
    pCmdUI->Enable(bar ? TRUE : FALSE);
    pCmdUI->SetCheck(bar && bar->IsVisible() ? 1 : 0);
}

// The frame's window must exist first, because docking is set on its QMainWindow.
bool CExtControlBar::FrameEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, bool)
{
    if (!pFrame || !pFrame->m_hWnd) return false;
    pFrame->EnableDocking(dwDockStyle);
    return true;
}

bool CExtControlBar::FrameInjectAutoHideAreas(CFrameWnd* pFrame, bool, bool)
{
    // Qt's dock areas have no auto-hide strips; the bars dock and float as they do elsewhere.
    return pFrame && pFrame->m_hWnd;
}

// Writes one DWORD for each bar in the frame's list and one binary "Placement" value. The key is
// created when absent, and the result is true only if every write succeeded.
bool CExtControlBar::ProfileBarStateSave(CFrameWnd* pFrame, LPCTSTR lpszProfileName, LPCTSTR lpszSectionName,
                                         LPWINDOWPLACEMENT pFrameWp)
{
    if (!pFrame || !pFrame->m_hWnd) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, BarStateKey(lpszProfileName, lpszSectionName).GetString(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    // A bar that is visible and floating is stored as 3, a visible docked one as 1, a hidden
    // docked one as 0.
    for (CControlBar* bar : pFrame->m_listControlBars) {
        // Bit 0: visible, bit 1: floating.
        const DWORD state = (bar->IsVisible() ? 1u : 0u) | (bar->IsFloating() ? 2u : 0u);
        // Once a write has failed, ok stays false and the short circuit skips the remaining
        // writes, while the loop still runs through to the point where the key is closed.
        ok = ok && RegSetValueExW(key, BarValueName(static_cast<UINT>(bar->GetDlgCtrlID())).GetString(), 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&state), sizeof(state)) == ERROR_SUCCESS;
    }
    // A placement handed in by the caller wins over the frame's current one.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    if (pFrameWp)
        wp = *pFrameWp;
    else
        pFrame->GetWindowPlacement(&wp);
    ok = ok && RegSetValueExW(key, L"Placement", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&wp), sizeof(wp)) ==
                   ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// Reads back what ProfileBarStateSave wrote. The key is only opened, not created, so a profile
// that was never saved returns false and leaves the bars as they are.
bool CExtControlBar::ProfileBarStateLoad(CFrameWnd* pFrame, LPCTSTR lpszProfileName, LPCTSTR lpszSectionName,
                                         LPWINDOWPLACEMENT pFrameWp)
{
    if (!pFrame || !pFrame->m_hWnd) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, BarStateKey(lpszProfileName, lpszSectionName).GetString(), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return false;
    for (CControlBar* bar : pFrame->m_listControlBars) {
        // Set anew for each bar, because RegQueryValueExW overwrites size and type with those of
        // the value it found. A bar without a stored value keeps its present visibility.
        DWORD state = 0, type = 0, size = sizeof(state);
        if (RegQueryValueExW(key, BarValueName(static_cast<UINT>(bar->GetDlgCtrlID())).GetString(), nullptr, &type,
                             reinterpret_cast<LPBYTE>(&state), &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            pFrame->ShowControlBar(bar, (state & 1) ? TRUE : FALSE, FALSE);
    }
    WINDOWPLACEMENT wp{};
    DWORD type = 0, size = sizeof(wp);
    // The stored bytes are used only if they are binary and exactly one WINDOWPLACEMENT long, so a
    // partly filled structure is not applied.
    const bool havePlacement =
        RegQueryValueExW(key, L"Placement", nullptr, &type, reinterpret_cast<LPBYTE>(&wp), &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == sizeof(wp);
    RegCloseKey(key);
    if (havePlacement) {
        // With pFrameWp the placement is only handed back and the frame is not moved; without it
        // the frame is placed at once.
        if (pFrameWp)
            *pFrameWp = wp;
        else
            pFrame->SetWindowPlacement(&wp);
    }
    return true;
}

// The menu bar is the frame's Qt menu bar itself.

QWidget* CExtMenuControlBar::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    // QMainWindow::menuBar() creates the bar on first use, so the widget returned here belongs to
    // the main window. Only without a frame is a separate QMenuBar made.
    auto* frame = dynamic_cast<CFrameWnd*>(FromHandle(cs.hwndParent));
    if (frame && frame->KyMainWindow()) return frame->KyMainWindow()->menuBar();
    return new QMenuBar(parent);
}

void CExtMenuControlBar::KyAttachWidget(QWidget* widget)
{
    CExtControlBar::KyAttachWidget(widget);
    // Qt's menu bar handles its own input.
    widget->removeEventFilter(m_pRouter);
}

// Only a frame can be the parent. CControlBar::Create is called directly, since there is no dock
// widget to resize; the bar still enters the frame's list.
BOOL CExtMenuControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!dynamic_cast<CFrameWnd*>(pParentWnd)) return FALSE;
    return CControlBar::Create(pParentWnd, lpszWindowName, dwStyle, nID);
}

BOOL CExtMenuControlBar::DestroyWindow()
{
    // The frame owns the Qt menu bar: the window goes, the widget stays with the frame.
    if (!m_hWnd) return FALSE;
    // The handlers run by these messages may detach or delete this object. The handle is therefore
    // copied first, and each later step asks the handle map whether it still leads to this object
    // before touching a member.
    const HWND self = m_hWnd;
    SendMessage(WM_DESTROY, 0, 0);
    if (FromHandle(self) == this) ::SendMessageW(self, WM_NCDESTROY, 0, 0);
    if (FromHandle(self) == this) KyDetach();
    return TRUE;
}

CMenu* CExtMenuControlBar::GetMenu() const
{
    // The dock site is set once Create has succeeded under a frame; before that the parent chain
    // is searched.
    CFrameWnd* frame = m_pDockSite ? m_pDockSite : GetParentFrame();
    return frame ? frame->GetMenu() : nullptr;
}

void CExtMenuControlBar::UpdateMenuBar(BOOL bDoRecalcLayout)
{
    CFrameWnd* frame = m_pDockSite ? m_pDockSite : GetParentFrame();
    if (!frame) return;
    // The menu bar is refilled unconditionally here, whereas RecalcLayout does so only when the
    // menu generation has changed.
    frame->KySyncMenuBar();
    if (bDoRecalcLayout) frame->RecalcLayout();
}

// Tool bars.

BOOL CExtToolControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!CExtControlBar::Create(lpszWindowName, pParentWnd, nID, dwStyle)) return FALSE;
    // CControlBar::Create first puts a dock widget in the left area; this moves the tool bar to
    // the top.
    if (m_pDockSite) m_pDockSite->DockControlBar(this, AFX_IDW_DOCKBAR_TOP);
    return TRUE;
}

// Builds a row of buttons inside the client widget, so it has to come after Create. The ids are
// copied, and lpIDArray need not outlive the call.
BOOL CExtToolControlBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (!m_pClient || nIDCount < 0) return FALSE;
    // Separators keep their slots in m_ids, so a button's index is its position in the array. With
    // ids 100, ID_SEPARATOR, 101 the second button has index 2.
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    QWidget* row = new QWidget(m_pClient);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < nIDCount; ++i) {
        if (m_ids[static_cast<size_t>(i)] == ID_SEPARATOR) {
            layout->addSpacing(8);
            continue;
        }
        auto* button = new QToolButton(row);
        std::wstring text;
        // A command's prompt string reads "description\ntip"; the button shows the tip.
        if (kywin32::FindResourceString(m_ids[static_cast<size_t>(i)], text)) {
            // For "Open a file\nOpen" the button shows "Open"; a string without a line break is
            // shown whole.
            const size_t nl = text.find(L'\n');
            button->setText(QString::fromStdWString(nl == std::wstring::npos ? text : text.substr(nl + 1)));
        }
        // The id is looked up at click time from the captured index. With row as the context
        // object, the connection ends when the row is deleted.
        QObject::connect(button, &QToolButton::clicked, row, [this, i] { KyClick(i); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    m_pClient->layout()->addWidget(row);
    return TRUE;
}

// An index outside the range yields ID_SEPARATOR, which KyClick treats as nothing to send.
UINT CExtToolControlBar::GetButtonID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetButtonsCount() ? m_ids[static_cast<size_t>(nIndex)] : ID_SEPARATOR;
}

void CExtToolControlBar::KyClick(int nIndex)
{
    const UINT id = GetButtonID(nIndex);
    // A docked bar sends to its frame, where command routing starts. The high word of 0 and the
    // zero lParam make it look like a menu command.
    CWnd* target = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetOwner();
    if (id != ID_SEPARATOR && target) target->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The command manager.

bool CExtCmdManager::ProfileSetup(LPCTSTR lpszProfileName, HWND hProfileWnd, void*)
{
    if (!lpszProfileName || !*lpszProfileName) return false;
    // The subscript creates the profile on first use; a repeated call keeps its commands and only
    // adds the window.
    Profile& p = m_profiles[lpszProfileName];
    if (hProfileWnd) p.windows.insert(hProfileWnd);
    return true;
}

// Unlike ProfileSetup this does not create a profile: an unknown name returns false.
bool CExtCmdManager::ProfileWndAdd(LPCTSTR lpszProfileName, HWND hProfileWnd)
{
    if (!lpszProfileName || !hProfileWnd) return false;
    auto it = m_profiles.find(lpszProfileName);
    if (it == m_profiles.end()) return false;
    it->second.windows.insert(hProfileWnd);
    return true;
}

// Stops at the first profile that holds the window. Erasing that profile invalidates the iterator,
// which is harmless only because the function returns straight afterwards.
bool CExtCmdManager::ProfileWndRemove(HWND hProfileWnd, bool bRemoveProfileIfLastHWND)
{
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it)
        if (it->second.windows.erase(hProfileWnd)) {
            if (bRemoveProfileIfLastHWND && it->second.windows.empty()) m_profiles.erase(it);
            return true;
        }
    return false;
}

bool CExtCmdManager::UpdateFromMenu(LPCTSTR lpszProfileName, UINT nResourceID, bool bReplaceOld, bool)
{
    auto it = lpszProfileName ? m_profiles.find(lpszProfileName) : m_profiles.end();
    if (it == m_profiles.end()) return false;
    CMenu menu;
    // The menu is loaded before the old commands are cleared, so a failed load leaves the profile
    // unchanged.
    if (!menu.LoadMenu(nResourceID)) return false;
    if (bReplaceOld) it->second.commands.clear();
    // Every command of the menu and its submenus.
    std::vector<CMenu*> pending{&menu};
    // Submenus wait on an explicit stack instead of being visited by recursion. They are reached
    // through menu, which has to stay alive until the loop ends.
    while (!pending.empty()) {
        CMenu* m = pending.back();
        pending.pop_back();
        for (int i = 0; i < static_cast<int>(m->GetMenuItemCount()); ++i) {
            if (CMenu* sub = m->GetSubMenu(i)) {
                pending.push_back(sub);
                continue;
            }
            const UINT id = m->GetMenuItemID(i);
            // 0 is the id of a separator and -1 that of an item that opens a popup; neither is a
            // command.
            if (id != 0 && id != static_cast<UINT>(-1)) it->second.commands.insert(id);
        }
    }
    return true;
}

bool CExtCmdManager::SetBasicCommands(LPCTSTR lpszProfileName, const UINT* pCommands, bool bOn)
{
    auto it = lpszProfileName ? m_profiles.find(lpszProfileName) : m_profiles.end();
    if (it == m_profiles.end() || !pCommands) return false;
    // The list ends at the first 0, so the array must be terminated: 101, 102, 0 changes two
    // commands. bOn chooses between adding and removing them.
    for (const UINT* p = pCommands; *p; ++p) {
        if (bOn)
            it->second.basic.insert(*p);
        else
            it->second.basic.erase(*p);
    }
    return true;
}

bool CExtCmdManager::IsBasicCommand(LPCTSTR lpszProfileName, UINT nCmdID) const
{
    auto it = lpszProfileName ? m_profiles.find(lpszProfileName) : m_profiles.end();
    return it != m_profiles.end() && it->second.basic.count(nCmdID) != 0;
}

bool CExtCmdManager::SerializeState(LPCTSTR lpszProfileName, LPCTSTR, LPCTSTR, bool, HKEY)
{
    // The profile keeps no user customisation here (no command customising UI), so there is nothing to store.
    return lpszProfileName && m_profiles.count(lpszProfileName) != 0;
}

// Gives an empty string when no profile holds the window.
CString CExtCmdManager::ProfileNameFromWnd(HWND hWnd) const
{
    for (const auto& [name, p] : m_profiles)
        if (p.windows.count(hWnd)) return name;
    return CString();
}

// Creates the manager from its runtime class. An object of another type turns into null in the
// cast, and the other overload refuses it.
bool CExtPaintManager::CExtPaintManagerAutoPtr::InstallPaintManager(CRuntimeClass* pRtcPaintManager)
{
    if (!pRtcPaintManager) return false;
    auto* manager = dynamic_cast<CExtPaintManager*>(pRtcPaintManager->CreateObject());
    return InstallPaintManager(manager);
}

bool CExtPaintManager::CExtPaintManagerAutoPtr::InstallPaintManager(CExtPaintManager* pPaintManager)
{
    if (!pPaintManager) return false;
    // m_pManager takes over the pointer and releases the manager installed before, so the caller
    // must not delete it.
    m_pManager.reset(pPaintManager);
    return true;
}

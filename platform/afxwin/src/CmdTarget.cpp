/*
 * Routes commands to handlers through chained message maps and lets a CCmdUI query the same route
 * for its state. OnCmdMsg scans the object's own map, then each base map, until a handler accepts.
 * CCmdUI::DoUpdate sends itself along that route and, if no handler called Enable, looks for a
 * command handler instead. The wait-cursor methods share Qt's application-wide stack of override
 * cursors.
 */
#include "afxwin/CmdTarget.h"

#include <QApplication>
#include <QGuiApplication>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The null pfn ends the scan loops, and the null base pointer in the map below ends the chain
    // of maps.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            const UINT entryMessage = e->pRegistered ? *e->pRegistered : e->nMessage;
            if (entryMessage != message) continue;
            if (e->nCode != code) continue;
            if (id < e->nID || id > e->nLastID) continue;
            return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Notifications carry their message in the high word: WM_NOTIFY, or WM_NOTIFY reflected to the control.
    UINT message = WM_COMMAND;
    UINT code = static_cast<UINT>(nCode);
    const UINT high = HIWORD(static_cast<DWORD>(nCode));
    if (nCode != static_cast<int>(CN_UPDATE_COMMAND_UI) && (high == WM_NOTIFY || high == WM_REFLECT_BASE + WM_NOTIFY)) {
        message = high;
        // Sign extension keeps negative notification codes comparable: 0x004EFFFE splits into
        // WM_NOTIFY and 0xFFFE, which becomes -2 and matches an nCode of 0xFFFFFFFE.
        code = static_cast<UINT>(static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD>(nCode)))));
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message || e->nCode != code || nID < e->nID || nID > e->nLastID) continue;
            // With pHandlerInfo this is only a lookup: the match is reported and no handler runs.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = e;
                return TRUE;
            }
            KyMsgCall call{message, 0, 0, nID, nCode, pExtra};
            // A handler that returns FALSE passes the command on to later entries and base maps.
            if (e->pfn(this, call)) return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    // Each call pushes one cursor, so nested calls need as many EndWaitCursor calls.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CCmdTarget::EndWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void CCmdTarget::RestoreWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && !QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}
void CCmdUI::SetCheck(int) {}
void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}
void CCmdUI::SetText(LPCTSTR) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget) return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // The flag was cleared above, so it is set here only if a handler called Enable. Otherwise the
    // item is enabled exactly when a CN_COMMAND handler exists.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

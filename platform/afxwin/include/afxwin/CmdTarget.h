#pragma once
// Message maps and command targets.
#include "afx.h"
#include "afxwin/Ids.h"
#include "afxwin/Messages.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// One dispatch of a map entry: the message and, for commands, the id, code and extra data.
struct KyMsgCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    int nCode;
    void* pExtra;
};
// Calls the handler of an entry on the target; for commands a non-zero result means handled.
typedef LRESULT (*KyMsgThunk)(CCmdTarget* target, KyMsgCall& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pRegistered;  // ON_REGISTERED_MESSAGE: the variable that holds the message number
    KyMsgThunk pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)        \
    const AFX_MSGMAP* theClass::GetMessageMap() const \
    {                                                 \
        return GetThisMessageMap();                   \
    }                                                 \
    const AFX_MSGMAP* theClass::GetThisMessageMap()   \
    {                                                 \
        typedef theClass ThisClass;                   \
        typedef baseClass TheBaseClass;               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// The map of a class template: theClass<type_name> with base baseClass.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass) \
    template <typename type_name>                                  \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const   \
    {                                                              \
        return GetThisMessageMap();                                \
    }                                                              \
    template <typename type_name>                                  \
    const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap()     \
    {                                                              \
        typedef theClass<type_name> ThisClass;                     \
        typedef baseClass TheBaseClass;                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    {                                                                                             \
        0, 0, 0, 0, nullptr, nullptr                                                              \
    }                                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// An entry whose handler body sees `self` (the target as ThisClass) and `call` (KyMsgCall).
#define KY_MAP_ENTRY(msg, code, id, lastId, reg, ...)         \
    {static_cast<UINT>(msg),                                  \
     static_cast<UINT>(code),                                 \
     static_cast<UINT>(id),                                   \
     static_cast<UINT>(lastId),                               \
     reg,                                                     \
     [](CCmdTarget* kyTarget, KyMsgCall& call) -> LRESULT {   \
         ThisClass* self = static_cast<ThisClass*>(kyTarget); \
         (void)self;                                          \
         (void)call;                                          \
         __VA_ARGS__                                          \
     }},
#define KY_WM_ENTRY(msg, ...) KY_MAP_ENTRY(msg, 0, 0, 0, nullptr, __VA_ARGS__)

#define KY_LPARAM_POINT(lp) CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))
#define KY_MOUSE_ENTRY(msg, fn) \
    KY_WM_ENTRY(msg, self->ThisClass::fn(static_cast<UINT>(call.wParam), KY_LPARAM_POINT(call.lParam)); return 0;)
#define KY_KEY_ENTRY(msg, fn)                                                                                       \
    KY_WM_ENTRY(msg, self->ThisClass::fn(static_cast<UINT>(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam)); \
                return 0;)

#define ON_WM_LBUTTONDOWN() KY_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() KY_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KY_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KY_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() KY_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() KY_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() KY_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() KY_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() KY_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() KY_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSELEAVE() KY_WM_ENTRY(WM_MOUSELEAVE, self->ThisClass::OnMouseLeave(); return 0;)
#define ON_WM_MOUSEWHEEL()                                                                                         \
    KY_WM_ENTRY(WM_MOUSEWHEEL,                                                                                     \
                return self->ThisClass::OnMouseWheel(LOWORD(call.wParam), static_cast<short>(HIWORD(call.wParam)), \
                                                     KY_LPARAM_POINT(call.lParam));)
#define ON_WM_KEYDOWN() KY_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() KY_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() KY_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() KY_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() KY_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SIZE()                                                                                        \
    KY_WM_ENTRY(WM_SIZE, self->ThisClass::OnSize(static_cast<UINT>(call.wParam), GET_X_LPARAM(call.lParam), \
                                                 GET_Y_LPARAM(call.lParam));                                \
                return 0;)
#define ON_WM_MOVE() \
    KY_WM_ENTRY(WM_MOVE, self->ThisClass::OnMove(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)); return 0;)
#define ON_WM_PAINT() KY_WM_ENTRY(WM_PAINT, self->ThisClass::OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()     \
    KY_WM_ENTRY(WM_ERASEBKGND, \
                return self->ThisClass::OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(call.wParam)));)
#define ON_WM_TIMER() KY_WM_ENTRY(WM_TIMER, self->ThisClass::OnTimer(static_cast<UINT_PTR>(call.wParam)); return 0;)
#define ON_WM_SETCURSOR()                                                                                  \
    KY_WM_ENTRY(WM_SETCURSOR,                                                                              \
                return self->ThisClass::OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                    LOWORD(call.lParam), HIWORD(call.lParam));)
#define ON_WM_CREATE() \
    KY_WM_ENTRY(WM_CREATE, return self->ThisClass::OnCreate(reinterpret_cast<LPCREATESTRUCT>(call.lParam));)
#define ON_WM_DESTROY() KY_WM_ENTRY(WM_DESTROY, self->ThisClass::OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() KY_WM_ENTRY(WM_NCDESTROY, self->ThisClass::OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() KY_WM_ENTRY(WM_CLOSE, self->ThisClass::OnClose(); return 0;)
#define ON_WM_SYSCOMMAND() \
    KY_WM_ENTRY(WM_SYSCOMMAND, self->ThisClass::OnSysCommand(static_cast<UINT>(call.wParam), call.lParam); return 0;)
#define ON_WM_COPYDATA()                                                                                               \
    KY_WM_ENTRY(WM_COPYDATA, return self->ThisClass::OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                                reinterpret_cast<COPYDATASTRUCT*>(call.lParam));)
#define ON_WM_SETFOCUS()                                                                                         \
    KY_WM_ENTRY(WM_SETFOCUS, self->ThisClass::OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))); \
                return 0;)
#define ON_WM_KILLFOCUS()                                                                                          \
    KY_WM_ENTRY(WM_KILLFOCUS, self->ThisClass::OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))); \
                return 0;)
#define ON_WM_SHOWWINDOW()                                                                                     \
    KY_WM_ENTRY(WM_SHOWWINDOW,                                                                                 \
                self->ThisClass::OnShowWindow(static_cast<BOOL>(call.wParam), static_cast<UINT>(call.lParam)); \
                return 0;)
#define ON_WM_DROPFILES() \
    KY_WM_ENTRY(WM_DROPFILES, self->ThisClass::OnDropFiles(reinterpret_cast<HDROP>(call.wParam)); return 0;)
#define ON_WM_CONTEXTMENU()                                                                                           \
    KY_WM_ENTRY(WM_CONTEXTMENU, self->ThisClass::OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                               KY_LPARAM_POINT(call.lParam));                         \
                return 0;)
#define ON_WM_CAPTURECHANGED()                                                                            \
    KY_WM_ENTRY(WM_CAPTURECHANGED,                                                                        \
                self->ThisClass::OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam))); \
                return 0;)
#define ON_WM_MDIACTIVATE()                                                                                         \
    KY_WM_ENTRY(                                                                                                    \
        WM_MDIACTIVATE,                                                                                             \
        self->ThisClass::OnMDIActivate(                                                                             \
            static_cast<BOOL>(call.lParam == static_cast<LPARAM>(reinterpret_cast<UINT_PTR>(self->GetSafeHwnd()))), \
            CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)),                                                  \
            CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)));                                                 \
        return 0;)

#define ON_MESSAGE(message, memberFxn) KY_WM_ENTRY(message, return (self->*memberFxn)(call.wParam, call.lParam);)
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    KY_MAP_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, return (self->*memberFxn)(call.wParam, call.lParam);)

#define ON_COMMAND(id, memberFxn) KY_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, (self->*memberFxn)(); return 1;)
#define ON_COMMAND_EX(id, memberFxn) \
    KY_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, return (self->*memberFxn)(call.nID);)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    KY_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, nullptr, (self->*memberFxn)(call.nID); return 1;)
#define KY_UPDATE_BODY(...)                         \
    CCmdUI* ui = static_cast<CCmdUI*>(call.pExtra); \
    ui->m_bContinueRouting = FALSE;                 \
    __VA_ARGS__                                     \
    return ui->m_bContinueRouting ? 0 : 1;
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    KY_MAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, nullptr, KY_UPDATE_BODY((self->*memberFxn)(ui);))
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    KY_MAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, nullptr, KY_UPDATE_BODY((self->*memberFxn)(ui);))
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    KY_MAP_ENTRY(WM_COMMAND, wNotifyCode, id, id, nullptr, (self->*memberFxn)(); return 1;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define KY_NOTIFY_BODY(...)                                     \
    AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(call.pExtra); \
    __VA_ARGS__
#define ON_NOTIFY(wNotifyCode, id, memberFxn)             \
    KY_MAP_ENTRY(WM_NOTIFY, wNotifyCode, id, id, nullptr, \
                 KY_NOTIFY_BODY((self->*memberFxn)(notify->pNMHDR, notify->pResult); return 1;))
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)   \
    KY_MAP_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast, nullptr, \
                 KY_NOTIFY_BODY((self->*memberFxn)(call.nID, notify->pNMHDR, notify->pResult); return 1;))
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                         \
    KY_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, nullptr, \
                 KY_NOTIFY_BODY((self->*memberFxn)(notify->pNMHDR, notify->pResult); return 1;))
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                      \
    KY_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, nullptr, \
                 KY_NOTIFY_BODY(return (self->*memberFxn)(notify->pNMHDR, notify->pResult);))

// An object that answers commands through its message map.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the map entry for a command, notification or command-UI update; TRUE when one took it.
    // With pHandlerInfo, only reports whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    // The first entry of the map chain that matches; null when none does.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};

// The wait cursor for the object's lifetime.
class CWaitCursor {
public:
    CWaitCursor() { m_target.BeginWaitCursor(); }
    ~CWaitCursor() { m_target.EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { m_target.RestoreWaitCursor(); }

private:
    CCmdTarget m_target;
};

// The state of one user-interface item (menu item, bar button, pane) that a command-UI handler sets.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CMenu* m_pParentMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes CN_UPDATE_COMMAND_UI to the target; an item nobody updates is greyed when it has no
    // command handler either and bDisableIfNoHndler is set.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

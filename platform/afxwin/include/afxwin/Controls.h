/*
 * Puts the Win32 controls in front of Qt widgets: a program sets style bits, calls members or
 * sends messages, and the widget does the drawing and takes the input. Most classes derive from
 * KyControl and fill in its hooks, where KyCreateWidget makes the widget, KyAttachWidget connects
 * its signals and KyControlMessage answers the messages of that control class. News of user
 * actions goes the other way, as WM_COMMAND or WM_NOTIFY to the parent, where the ON_ macros pick
 * the handler. Combo and list boxes share KyStringItems for texts and item data, which has to stay
 * in step with what the widget shows. The tool tip control stands apart on CWnd and keeps its own
 * list of tools.
 */
#pragma once
// The standard controls behind their MFC member functions, messages and notifications, on Qt widgets.
#include <vector>

#include "afxwin/Control.h"

class QWidget;

// Buttons.
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_RADIOBUTTON 0x4L
#define BS_3STATE 0x5L
#define BS_AUTO3STATE 0x6L
#define BS_GROUPBOX 0x7L
#define BS_AUTORADIOBUTTON 0x9L
#define BS_OWNERDRAW 0xBL
// The low four bits hold one button type as a number, not as separate flags. BS_AUTORADIOBUTTON
// (9) contains the bit of BS_DEFPUSHBUTTON (1), so mask first and then compare for equality;
// testing a type with & gives false matches.
#define BS_TYPEMASK 0xFL
#define BS_LEFTTEXT 0x20L
#define BS_PUSHLIKE 0x1000L
#define BS_MULTILINE 0x2000L
#define BS_FLAT 0x8000L
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

// Static controls.
#define SS_LEFT 0x0L
#define SS_CENTER 0x1L
#define SS_RIGHT 0x2L
#define SS_ICON 0x3L
#define SS_BLACKRECT 0x4L
#define SS_SIMPLE 0xBL
#define SS_LEFTNOWORDWRAP 0xCL
#define SS_OWNERDRAW 0xDL
#define SS_BITMAP 0xEL
#define SS_ETCHEDHORZ 0x10L
#define SS_NOPREFIX 0x80L
// Five bits here, one more than for buttons, because SS_ETCHEDHORZ is 0x10. The styles from
// SS_NOPREFIX up lie outside the mask and combine freely with a type.
#define SS_TYPEMASK 0x1FL
#define SS_NOTIFY 0x100L
#define SS_CENTERIMAGE 0x200L
#define SS_SUNKEN 0x1000L
#define STN_CLICKED 0

// Edits.
#define ES_LEFT 0x0L
#define ES_CENTER 0x1L
#define ES_RIGHT 0x2L
#define ES_MULTILINE 0x4L
#define ES_UPPERCASE 0x8L
#define ES_LOWERCASE 0x10L
#define ES_PASSWORD 0x20L
#define ES_AUTOVSCROLL 0x40L
#define ES_AUTOHSCROLL 0x80L
#define ES_NOHIDESEL 0x100L
#define ES_READONLY 0x800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// In Win32 this code comes before the changed text is drawn and EN_CHANGE after it, so a handler
// that resizes the edit to fit listens to this one.
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
// The same number as EN_CHANGE, without a clash: this is a message, while EN_CHANGE is a code
// carried in the high word of WM_COMMAND's wParam.
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304

// Combo boxes.
#define CBS_SIMPLE 0x1L
#define CBS_DROPDOWN 0x2L
#define CBS_DROPDOWNLIST 0x3L
#define CBS_OWNERDRAWFIXED 0x10L
#define CBS_AUTOHSCROLL 0x40L
#define CBS_SORT 0x100L
#define CBS_HASSTRINGS 0x200L
#define CBS_NOINTEGRALHEIGHT 0x400L
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_LIMITTEXT 0x0141
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// List boxes.
#define LBS_NOTIFY 0x1L
#define LBS_SORT 0x2L
#define LBS_NOREDRAW 0x4L
#define LBS_MULTIPLESEL 0x8L
#define LBS_OWNERDRAWFIXED 0x10L
#define LBS_HASSTRINGS 0x40L
#define LBS_USETABSTOPS 0x80L
#define LBS_NOINTEGRALHEIGHT 0x100L
#define LBS_EXTENDEDSEL 0x800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NOSEL 0x4000L
// Contains LBS_SORT, so texts added to such a list box land in sorted order and an item's index
// need not be the order in which it was added.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
#define CLBN_CHKCHANGE 40

// Trackbars.
#define TBS_AUTOTICKS 0x1L
#define TBS_HORZ 0x0L
#define TBS_VERT 0x2L
// TBS_TOP and TBS_LEFT share one bit, as TBS_BOTTOM and TBS_RIGHT-side ticks share zero; TBS_VERT
// decides whether the bit is read as top or as left.
#define TBS_TOP 0x4L
#define TBS_LEFT 0x4L
#define TBS_BOTTOM 0x0L
#define TBS_BOTH 0x8L
#define TBS_NOTICKS 0x10L
#define TBS_ENABLESELRANGE 0x20L
#define TBS_NOTHUMB 0x80L
#define TBS_TOOLTIPS 0x100L
// Messages based on WM_USER have a meaning only within their control class. WM_USER + 1 is
// TBM_GETRANGEMIN to a trackbar, PBM_SETRANGE to a progress bar and DM_SETDEFID to a dialog, so
// they must be handled in the class's own KyControlMessage and not in shared code.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

// Up-down (spin) controls.
#define UDS_WRAP 0x1L
#define UDS_SETBUDDYINT 0x2L
#define UDS_ALIGNRIGHT 0x4L
#define UDS_ALIGNLEFT 0x8L
#define UDS_AUTOBUDDY 0x10L
#define UDS_ARROWKEYS 0x20L
#define UDS_HORZ 0x40L
#define UDS_NOTHOUSANDS 0x80L
#define UDS_HOTTRACK 0x100L
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
// The 32 forms carry each bound as a full int in wParam and lParam. UDM_SETRANGE packs both into
// one lParam as 16-bit halves, so bounds outside -32768 to 32767 need this message.
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
// Notification codes count down from zero in unsigned arithmetic, which wraps by definition:
// UDN_DELTAPOS is 0U - 722, or 4294966574. Keep the U, since the code parameter they are passed in
// and compared with is a UINT.
#define UDN_FIRST (0U - 721)
#define UDN_DELTAPOS (UDN_FIRST - 1)
// Sent with UDN_DELTAPOS before the position changes: iPos is the present position and iDelta the
// proposed change. In Win32 the handler may alter iDelta, or return nonzero to refuse the step.
// The header has to stay the first member, because the parent receives an NMHDR pointer and casts
// it to this type.
typedef struct tagNMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

// Progress bars.
#define PBS_SMOOTH 0x1L
#define PBS_VERTICAL 0x4L
#define PBS_MARQUEE 0x8L
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR 0x2001
// Stands for the system's own colour. RGB() leaves the top byte zero, so no colour built with it
// can equal this value.
#define CLR_DEFAULT 0xFF000000L
typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

// Tab controls.
#define TCS_BOTTOM 0x0002
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400
#define TCS_FOCUSNEVER 0x8000
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCN_FIRST (0U - 550)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
// The mask says which fields count. With TCIF_TEXT alone pszText is used and lParam is ignored, so
// a caller that wants its lParam stored must add TCIF_PARAM. To read a text back, the caller
// points pszText at its own buffer and gives the buffer's size in cchTextMax.
typedef struct tagTCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEM, *LPTCITEM;

// Tool tips.
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#define TTN_FIRST (0U - 520)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTW
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
// A marker and not a string: it says that the text is to be asked for when the tip is needed.
// Compare the pointer with it before reading any characters, since address -1 cannot be
// dereferenced.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPWSTR>(-1))
// The answer to a text request. A handler either points lpszText at a string that outlives the
// call or copies into szText, which holds 79 characters and the terminator.
typedef struct tagNMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFO, *LPNMTTDISPINFO, TOOLTIPTEXT, *LPTOOLTIPTEXT;

// With TTF_IDISHWND in uFlags, uId holds a window handle and the tool is that whole window;
// without it, uId is a plain number and rect bounds the tool inside hwnd.
typedef struct tagTOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
} TOOLINFO, TTTOOLINFO, *LPTOOLINFO;

// The handler's own return value becomes the result of the map entry, so it can return FALSE to
// say that it did not take the notification. ON_CONTROL_RANGE, by contrast, reports every call as
// handled. A single id is written as a range from id to id.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)          \
    KY_MAP_ENTRY(WM_NOTIFY, wNotifyCode, id, id, nullptr, \
                 KY_NOTIFY_BODY(return (self->*memberFxn)(call.nID, notify->pNMHDR, notify->pResult);))
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    KY_MAP_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast, nullptr,  \
                 KY_NOTIFY_BODY(return (self->*memberFxn)(call.nID, notify->pNMHDR, notify->pResult);))

// These shorthands fix the notification code and leave the id and the method to the caller. The
// same number can mean different things to different controls, for example 1 is both CBN_SELCHANGE
// and LBN_SELCHANGE and 5 is both CBN_EDITCHANGE and LBN_KILLFOCUS, so the macro must suit the
// kind of control behind the id.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CLBN_CHKCHANGE(id, memberFxn) ON_CONTROL(CLBN_CHKCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
// The method is called with the id of the button, so one handler can serve a whole block and tell
// its members apart by subtracting the first id.
#define ON_BN_CLICKED_RANGE(id, idLast, memberFxn) ON_CONTROL_RANGE(BN_CLICKED, id, idLast, memberFxn)

class CStatic : public KyControl {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id 0xffff is shared by statics that nobody looks up. Give a static its own id
    // when it has to be found by id or its STN_CLICKED told from another's.
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const { return m_hIcon; }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    void KyTextToWidget() override;
    HICON m_hIcon = nullptr;
};

class CButton : public KyControl {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    // Keeps the low word, where the control's own styles live, and drops the WS_ bits above it.
    // For BS_AUTOCHECKBOX | BS_PUSHLIKE this gives 0x1003, while KyButtonType gives just the type,
    // 3.
    UINT GetButtonStyle() const { return m_dwStyle & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    void Click();
    UINT KyButtonType() const { return m_dwStyle & BS_TYPEMASK; }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    void KyTextToWidget() override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The user clicked the button.
    virtual void KyOnClicked();
    // Holds a BST_ value, so it has three states; compare with BST_CHECKED, since
    // BST_INDETERMINATE is nonzero too.
    int m_nCheck = BST_UNCHECKED;
};

class CEdit : public KyControl {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // Start comes from the low word and end from the high word: 0x00050002 selects from 2 to 5.
    // Both halves are unsigned 16-bit values, so positions above 65535, or -1 as an end, need the
    // overload with two ints, which a call with two int arguments picks by itself.
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE)
    {
        SetSel(LOWORD(dwSelection), HIWORD(dwSelection), bNoScroll);
    }
    // Packs both ends into 16 bits each; for long texts use the overload that fills two ints.
    DWORD GetSel() const;
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void SetLimitText(UINT nMax);
    // Without an argument this passes 0, which in Win32 asks for the largest limit and not for an
    // empty edit.
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
    UINT GetLimitText() const { return m_nLimit; }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    BOOL GetModify() const { return m_bModified ? TRUE : FALSE; }
    // Any nonzero value is stored as true, so SetModify(5) makes GetModify return 1. The flag is a
    // field of this class, and setting it here touches neither the text nor the widget.
    void SetModify(BOOL bModified = TRUE) { m_bModified = bModified != FALSE; }
    int GetLineCount() const;
    BOOL CanUndo() const;
    BOOL Undo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    void KyTextToWidget() override;
    void KyOnQtEvent(QEvent* event) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void KyType(UINT nChar);
    UINT m_nLimit = 30000;
    bool m_bModified = false;
};

// The items of a combo box or list box: texts with their item data, sorted on insertion with the sort style.
class KyStringItems {
public:
    struct Item {
        CString text;
        // A number, or a pointer cast by SetItemDataPtr. Nothing is freed when the item goes, so
        // whoever allocated the object behind a pointer has to delete it.
        DWORD_PTR data = 0;
    };
    std::vector<Item> m_items;
    int Count() const { return static_cast<int>(m_items.size()); }
    // Index -1, the usual error result, is rejected like any other bad index. With three items 0
    // to 2 pass and 3 fails; in an empty list nothing passes.
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    // The index where a sorted insertion puts the text (case-insensitive, as Windows sorts).
    int SortedIndex(LPCTSTR text) const;
    // First index after nStartAfter (wrapping round) whose text starts with, or equals, the text; -1 when none.
    int Find(int nStartAfter, LPCTSTR text, bool exact) const;
};

// The members that combo boxes and list boxes share over their items (both report errors as -1).
class KyStringItemList {
public:
    int GetCount() const { return m_items.Count(); }
    // Matches the start of an item's text, where FindStringExact wants the whole text. Start with
    // -1 to search from the first item; after index 2 in a list of four the search looks at 3 and
    // then goes on from 0.
    int FindString(int nStartAfter, LPCTSTR lpszString) const { return m_items.Find(nStartAfter, lpszString, false); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return m_items.Find(nIndexStart, lpszFind, true); }
    // A bad index gives -1 converted to DWORD_PTR, all bits set, which looks the same as an item
    // whose stored data is -1. Check the index first where that value can occur.
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // The error value arrives here as a pointer with all bits set. It is not null, so a null test
    // does not catch a bad index.
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }

protected:
    // Copies item nIndex's text with its terminator; its length, or -1.
    int KyCopyText(int nIndex, LPTSTR lpszBuffer) const;
    CString KyText(int nIndex) const;
    int KyTextLength(int nIndex) const;
    // The item messages both share; TRUE when handled.
    BOOL KyItemMessage(UINT message, UINT findMsg, UINT findExactMsg, UINT getDataMsg, UINT setDataMsg, UINT countMsg,
                       WPARAM wParam, LPARAM lParam, LRESULT& result) const;
    // The inner vector has the same name, so the items themselves are reached as m_items.m_items.
    // Both box classes inherit this one store, and its indexes are the ones callers see.
    KyStringItems m_items;
};

class CComboBox : public KyControl, public KyStringItemList {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // With CBS_SORT the new text goes to its sorted place and moves later items up by one. Use the
    // returned index for SetItemData rather than GetCount() - 1, and do not keep older indexes
    // across the call.
    int AddString(LPCTSTR lpszString);
    int InsertString(int nIndex, LPCTSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    // The buffer's size is not passed, so the caller must provide GetLBTextLen() + 1 characters: a
    // text of 5 needs room for 6. The CString overload has no such condition.
    int GetLBText(int nIndex, LPTSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    int SelectString(int nStartAfter, LPCTSTR lpszString);
    BOOL LimitText(int nMaxChars);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    // The type is a two-bit number: CBS_DROPDOWNLIST (3) has the bits of both CBS_SIMPLE and
    // CBS_DROPDOWN. Compare the result for equality; a sorted drop-down list, 0x103, gives 3.
    int KyComboType() const { return static_cast<int>(m_dwStyle & 0x3); }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    void KyTextToWidget() override;
    void KyOnQtEvent(QEvent* event) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void KySyncText();
};

class CListBox : public KyControl, public KyStringItemList {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int AddString(LPCTSTR lpszItem);
    int InsertString(int nIndex, LPCTSTR lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    // The caller owns rgIndex and must make it at least nMaxItems long; GetSelCount gives the size
    // needed.
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    // As with CComboBox::GetLBText, the buffer must hold GetTextLen() + 1 characters.
    int GetText(int nIndex, LPTSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    int SelectString(int nStartAfter, LPCTSTR lpszItem);
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    void KyOnQtEvent(QEvent* event) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // A new Qt row for item i (the check list box adds its check box).
    virtual void KyMakeRow(int nIndex);
    // True for either of the two multiple-selection styles. Win32 splits the interface by this:
    // SetCurSel belongs to single-selection lists, SetSel and GetSelItems to the others.
    bool KyMultiple() const { return (m_dwStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    int m_cyItem = 0;
};

// Rows are made through the virtual KyMakeRow, so the inherited insertion members need no versions
// of their own here. Neither this class nor KyStringItems::Item has a field for a row's check or
// enabled state; code that rebuilds a row has to carry that state over itself.
class CCheckListBox : public CListBox {
    DECLARE_DYNAMIC(CCheckListBox)
public:
    // Only stores the style and does not revisit rows that exist already, so choose it before
    // adding strings.
    void SetCheckStyle(UINT nStyle) { m_nCheckStyle = nStyle; }
    UINT GetCheckStyle() const { return m_nCheckStyle; }
    void SetCheck(int nIndex, int nCheck);
    int GetCheck(int nIndex) const;
    void Enable(int nIndex, BOOL bEnabled = TRUE);
    BOOL IsEnabled(int nIndex) const;

protected:
    void KyAttachWidget(QWidget* widget) override;
    void KyMakeRow(int nIndex) override;
    UINT m_nCheckStyle = BS_AUTOCHECKBOX;
};

// Range, position and step sizes have no fields here, unlike in CSpinButtonCtrl, so this object
// has no copy of them to fall back on without its widget. As in Win32, a trackbar reports movement
// to its parent through WM_HSCROLL or WM_VSCROLL with a TB_ code, not through WM_COMMAND.
class CSliderCtrl : public KyControl {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    int GetPos() const;
    void SetPos(int nPos);
    void SetTicFreq(int nFreq);
    int SetPageSize(int nSize);
    int GetPageSize() const;
    int SetLineSize(int nSize);
    int GetLineSize() const;

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void KyScroll(UINT code);
};

class CSpinButtonCtrl : public KyControl {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The arguments become shorts before the call, so larger bounds are already cut when
    // SetRange32 sees them; call SetRange32 directly for those.
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    // nLower may be the larger number, as it is in the default range, where an up step therefore
    // lowers the value. Code that limits a position must order the two bounds first instead of
    // assuming nLower <= nUpper.
    void SetRange32(int nLower, int nUpper);
    // The upper bound is in the low word and the lower bound in the high word: the default range
    // of 100 to 0 gives 0x00640000. Each is cut to 16 bits, so GetRange32 is the one to use for
    // wide ranges.
    DWORD GetRange() const { return MAKELONG(static_cast<WORD>(m_nUpper), static_cast<WORD>(m_nLower)); }
    void GetRange(int& lower, int& upper) const { GetRange32(lower, upper); }
    void GetRange32(int& lower, int& upper) const
    {
        lower = m_nLower;
        upper = m_nUpper;
    }
    int SetPos(int nPos) { return SetPos32(nPos); }
    int GetPos() const { return GetPos32(); }
    int SetPos32(int nPos);
    // The error flag is optional, and GetPos leaves it out, so a caller that must tell a failed
    // read from a real position has to call this form with a variable.
    int GetPos32(LPBOOL lpbError = nullptr) const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const { return CWnd::FromHandle(m_hBuddy); }
    int SetBase(int nBase);
    // One step as the arrows make it: +1 up (toward the upper end), -1 down.
    void KyStep(int nDirection);

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void KyShowInBuddy();
    int m_nLower = 100;  // Windows' default range runs from 100 down to 0
    int m_nUpper = 0;
    int m_nPos = 0;
    // The number base for the text in the buddy window; Win32 knows 10 and 16.
    int m_nBase = 10;
    // Kept as a handle and looked up again on each GetBuddy, so this object holds no pointer to a
    // CWnd that may be destroyed first.
    HWND m_hBuddy = nullptr;
};

// The Ky members below carry out the PBM_ messages on the Qt bar, which holds range and position,
// while the step and the two colours are fields here. There is no KyAttachWidget of its own: a
// progress bar takes no input that its parent would need to hear about.
class CProgressCtrl : public KyControl {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    COLORREF SetBarColor(COLORREF clrBar);
    COLORREF SetBkColor(COLORREF clrNew);
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval);

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // What the messages do (the Qt bar's state).
    void KySetRange(int nLower, int nUpper);
    void KyGetRange(int& nLower, int& nUpper) const;
    int KyGetPos() const;
    int KySetPos(int nPos);
    int KyStepIt();
    // Used until SetStep changes it; 10 is also the default in Windows.
    int m_nStep = 10;
    COLORREF m_clrBar = CLR_DEFAULT;
    COLORREF m_clrBk = CLR_DEFAULT;
};

class CTabCtrl : public KyControl {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    LONG InsertItem(int nItem, LPCTSTR lpszItem);
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    // Only the arguments named in nMask count, as with TCITEM::mask: lParam needs TCIF_PARAM and
    // nImage needs TCIF_IMAGE.
    LONG InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    int GetCurSel() const;
    // Selects a tab without notifications; the previous selection, -1 when none or out of range.
    int SetCurSel(int nItem);
    void SetCurFocus(int nItem);
    // bLarger FALSE: the display area of a window rectangle; TRUE: the window rectangle of a display area.
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    // The user picks a tab (as a click does): TCN_SELCHANGING, which may refuse, then TCN_SELCHANGE.
    void KyUserSelect(int nItem);

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyAttachWidget(QWidget* widget) override;
    void KyOnQtEvent(QEvent* event) override;
    BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The lParam values of the tabs by index. Inserting or deleting a tab must shift this vector
    // as well, or later tabs would answer with a neighbour's value.
    std::vector<LPARAM> m_params;
    RECT m_rcLastDisplay{0, 0, 0, 0};
};

// Tips for windows or rectangles of a window, shown by Qt's tool tip.
class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // Without a rectangle the whole window is the tool, and without a text the owner is asked for
    // one at the time of showing. Several rectangles in one window need different nIDTool values,
    // since DelTool, UpdateTipText and GetText name a tool by window and id alone.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    void Activate(BOOL bActivate);
    BOOL IsActive() const { return m_bActive ? TRUE : FALSE; }
    void RelayEvent(LPMSG lpMsg);
    int SetMaxTipWidth(int iWidth);
    void SetDelayTime(UINT nDelay) { m_nDelay = nDelay; }
    // iTime is one of the TTDT_ values and says which delay is meant, whereas the form with one
    // argument just stores its number.
    void SetDelayTime(DWORD dwDuration, int iTime);
    // The tip the tool window shows at a client point; empty when none (callback texts ask the owner).
    CString KyTipAt(CWnd* pWnd, CPoint point) const;

    // One registered tool, identified by hWnd and nID together. The rectangle is in client
    // coordinates of hWnd and matters only when bWholeWindow is false; with bCallback the tip
    // comes from the owner instead of from text.
    struct Tool {
        HWND hWnd;
        UINT_PTR nID;
        RECT rect;
        bool bWholeWindow;
        bool bCallback;
        CString text;
    };

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    void KyWatch(CWnd* pWnd);
    std::vector<Tool> m_tools;
    bool m_bActive = true;
    int m_nMaxWidth = -1;
    UINT m_nDelay = 0;
    QObject* m_pWatcher = nullptr;
};

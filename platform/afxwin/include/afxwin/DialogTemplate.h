#pragma once
// Dialog templates made in code: a caption and a tree of rows, columns, grids and group boxes holding the
// controls (window class, id, text, style). Qt layouts place them; the sizes come from the texts and the font.
// Texts are string resources of the template's module (English or Japanese by the thread's UI language) or
// literal pairs.
//
//     static KyDialogTemplate EditLabel()
//     {
//         using namespace KyDlg;
//         return KyDialogTemplate(Text(IDS_EDIT_LABEL_CAPTION), DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
//                                 Column({Edit(1001), Buttons({IDOK, IDCANCEL})}), 149, 48);
//     }
//     KY_REGISTER_DIALOG_TEMPLATE(314, EditLabel);
#include <functional>
#include <vector>

#include "afxwin/Wnd.h"

class CDialog;

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L
#define DS_CONTROL 0x0400L

#define IDC_STATIC (-1)

struct KyDlgText {
    UINT nID = 0;  // a string resource, or 0 for the literal texts
    const wchar_t* english = nullptr;
    const wchar_t* japanese = nullptr;  // null: the English text
    // The text in the thread's UI language, from the strings of `module` first.
    CString Resolve(HINSTANCE module) const;
    bool IsEmpty() const { return nID == 0 && (!english || !*english); }
};

struct KyDlgItem {
    enum Kind { Control, Row, Column, Grid, Group, Stretch };
    Kind kind = Control;
    CString className;  // Control and Group: the window class ("Button", "Edit", "SysTreeView32"...)
    UINT nID = 0;
    DWORD dwStyle = 0;
    KyDlgText text;
    int nStretch = 0;  // share of the spare room along the enclosing row or column
    int nColumns = 0;  // Grid: cells per row
    int cxMin = 0;     // Control: least size in dialog units (0: the control's own)
    int cyMin = 0;
    int cxFixed = 0;     // Control: its width in dialog units, neither widened nor narrowed by the layout (0: free)
    int cxSpacing = -1;  // Row and Column: the gap between their items in dialog units (-1: the style's)
    std::vector<KyDlgItem> items;

    KyDlgItem& Stretched(int n = 1)
    {
        nStretch = n;
        return *this;
    }
    KyDlgItem& MinSize(int cx, int cy)
    {
        cxMin = cx;
        cyMin = cy;
        return *this;
    }
    // The width a Windows template gives the control: Qt's own preferred width (an edit's is some 17
    // characters) would otherwise widen the dialog beyond its template.
    KyDlgItem& FixedWidth(int cx)
    {
        cxFixed = cx;
        return *this;
    }
    // Gaps as close as a Windows template sets its controls: the style's gaps may not leave a row of several
    // controls room within the template's width.
    KyDlgItem& Spaced(int cx)
    {
        cxSpacing = cx;
        return *this;
    }
    KyDlgItem& AddStyle(DWORD dw)
    {
        dwStyle |= dw;
        return *this;
    }
    KyDlgItem& Hidden()
    {
        dwStyle &= ~static_cast<DWORD>(WS_VISIBLE);
        return *this;
    }
};

class KyDialogTemplate {
public:
    KyDialogTemplate() = default;
    // cx, cy: the least size in dialog units (0: what the layout needs).
    KyDialogTemplate(KyDlgText caption, DWORD dwStyle, KyDlgItem root, int cx = 0, int cy = 0)
        : m_caption(caption), m_dwStyle(dwStyle), m_root(std::move(root)), m_cx(cx), m_cy(cy)
    {
    }

    KyDlgText m_caption;
    DWORD m_dwStyle = 0;
    KyDlgItem m_root;
    int m_cx = 0;
    int m_cy = 0;
};

// The controls of the template in template order (also the order of dialog navigation and radio groups).
void KyCollectControls(const KyDlgItem& item, std::vector<const KyDlgItem*>& out);

void KyRegisterDialogTemplate(HINSTANCE hModule, UINT nID, std::function<KyDialogTemplate()> build);
// The template of nID: the resource module first (AfxGetResourceHandle), then the program, then any module.
bool KyFindDialogTemplate(UINT nID, KyDialogTemplate& tmpl, HINSTANCE& hModule);

// The window object a template makes for a control of a window class; unknown classes get a plain control.
// The object belongs to the dialog (it is deleted with its window).
using KyControlFactory = CWnd* (*)();
void KyRegisterControlClass(LPCWSTR lpszClassName, KyControlFactory factory);
CWnd* KyCreateControlObject(LPCWSTR lpszClassName);

// Builds the controls of a template into a dialog window: the controls are children of the dialog, placed by
// a layout on its widget. Returns false when a control cannot be made.
bool KyBuildDialogControls(CDialog* pDialog, const KyDialogTemplate& tmpl, HINSTANCE hModule);
// Dialog units to pixels with the dialog's font.
CSize KyDialogUnitsToPixels(QWidget* widget, int cx, int cy);

struct KyDialogTemplateRegistration {
    KyDialogTemplateRegistration(const void* addressInModule, UINT nID, std::function<KyDialogTemplate()> build);
};
#define KY_DIALOG_TEMPLATE_CAT2(a, b) a##b
#define KY_DIALOG_TEMPLATE_CAT(a, b) KY_DIALOG_TEMPLATE_CAT2(a, b)
#define KY_REGISTER_DIALOG_TEMPLATE(id, buildFunction)                                                 \
    static const ::KyDialogTemplateRegistration KY_DIALOG_TEMPLATE_CAT(kyDialogTemplate_, __COUNTER__) \
    {                                                                                                  \
        reinterpret_cast<const void*>(&buildFunction), static_cast<UINT>(id), buildFunction            \
    }

// Builders of template items.
namespace KyDlg {
inline KyDlgText Text(UINT nID)
{
    return KyDlgText{nID, nullptr, nullptr};
}
inline KyDlgText Text(const wchar_t* english, const wchar_t* japanese = nullptr)
{
    return KyDlgText{0, english, japanese};
}

KyDlgItem Control(LPCWSTR lpszClass, UINT nID, KyDlgText text, DWORD dwStyle);
KyDlgItem Label(UINT nID, KyDlgText text, DWORD dwStyle = 0);
KyDlgItem Edit(UINT nID, DWORD dwStyle = 0);
KyDlgItem Push(UINT nID, KyDlgText text, DWORD dwStyle = 0);
KyDlgItem DefPush(UINT nID, KyDlgText text, DWORD dwStyle = 0);
KyDlgItem Check(UINT nID, KyDlgText text, DWORD dwStyle = 0);
// bFirst: the first button of its group (WS_GROUP).
KyDlgItem Radio(UINT nID, KyDlgText text, bool bFirst = false, DWORD dwStyle = 0);
KyDlgItem Combo(UINT nID, DWORD dwStyle = 0);
KyDlgItem List(UINT nID, DWORD dwStyle = 0);
KyDlgItem Slider(UINT nID, DWORD dwStyle = 0);
KyDlgItem Spin(UINT nID, DWORD dwStyle = 0);
KyDlgItem Progress(UINT nID, DWORD dwStyle = 0);
KyDlgItem Tab(UINT nID, DWORD dwStyle = 0);
KyDlgItem Row(std::vector<KyDlgItem> items);
KyDlgItem Column(std::vector<KyDlgItem> items);
KyDlgItem Grid(int nColumns, std::vector<KyDlgItem> items);
// A group box (its own control, id and text) around an inner item.
KyDlgItem Group(UINT nID, KyDlgText text, KyDlgItem inner);
KyDlgItem Stretch();
// A right-aligned row of the standard buttons (IDOK is the default one) with their usual texts; other ids get
// no text.
KyDlgItem Buttons(std::vector<UINT> ids);
}  // namespace KyDlg

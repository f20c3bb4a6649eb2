#include "afxwin/DialogTemplate.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QWidget>

#include <map>
#include <mutex>

#include "afxwin/Dialog.h"
#include "kywin32/Module.h"
#include "kywin32/StringTable.h"

namespace {

struct TemplateTable {
    std::mutex mutex;
    std::map<std::pair<HINSTANCE, UINT>, std::function<KyDialogTemplate()>> templates;
    std::map<std::wstring, KyControlFactory> classes;
};
TemplateTable& Table()
{
    static auto* table = new TemplateTable;
    return *table;
}

template <class T>
CWnd* Make()
{
    return new T;
}

// The window classes of Windows' standard controls.
KyControlFactory StandardFactory(const std::wstring& name)
{
    static const std::map<std::wstring, KyControlFactory> standard = {
        {L"button", &Make<CButton>},
        {L"edit", &Make<CEdit>},
        {L"static", &Make<CStatic>},
        {L"combobox", &Make<CComboBox>},
        {L"listbox", &Make<CListBox>},
        {L"msctls_trackbar32", &Make<CSliderCtrl>},
        {L"msctls_updown32", &Make<CSpinButtonCtrl>},
        {L"msctls_progress32", &Make<CProgressCtrl>},
        {L"systabcontrol32", &Make<CTabCtrl>},
    };
    auto it = standard.find(name);
    return it == standard.end() ? nullptr : it->second;
}

std::wstring Lower(LPCWSTR s)
{
    std::wstring out(s ? s : L"");
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// A control whose window class nobody registered: a plain control window that keeps its place.
class PlainControl : public KyControl {};

class Builder {
public:
    Builder(CDialog* dialog, HINSTANCE module) : m_dialog(dialog), m_module(module) {}
    bool m_failed = false;

    void Add(QBoxLayout* box, const KyDlgItem& item)
    {
        if (item.kind == KyDlgItem::Stretch) {
            box->addStretch(item.nStretch > 0 ? item.nStretch : 1);
            return;
        }
        if (item.kind == KyDlgItem::Control) {
            if (QWidget* w = MakeControl(item)) box->addWidget(w, item.nStretch);
            return;
        }
        box->addLayout(MakeLayout(item), item.nStretch);
    }

    QLayout* MakeLayout(const KyDlgItem& item)
    {
        switch (item.kind) {
            case KyDlgItem::Row:
            case KyDlgItem::Column: {
                auto* box =
                    new QBoxLayout(item.kind == KyDlgItem::Row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
                if (item.cxSpacing >= 0) {
                    const CSize gap = KyDialogUnitsToPixels(m_dialog->KyWidget(), item.cxSpacing, item.cxSpacing);
                    box->setSpacing(static_cast<int>(item.kind == KyDlgItem::Row ? gap.cx : gap.cy));
                }
                for (const KyDlgItem& child : item.items) Add(box, child);
                return box;
            }
            case KyDlgItem::Grid: {
                auto* grid = new QGridLayout;
                const int columns = std::max(1, item.nColumns);
                for (size_t i = 0; i < item.items.size(); ++i) {
                    const KyDlgItem& child = item.items[i];
                    const int r = static_cast<int>(i) / columns, c = static_cast<int>(i) % columns;
                    if (child.kind == KyDlgItem::Stretch) {
                        grid->setColumnStretch(c, std::max(1, child.nStretch));
                    } else if (child.kind == KyDlgItem::Control) {
                        if (QWidget* w = MakeControl(child)) grid->addWidget(w, r, c);
                    } else {
                        grid->addLayout(MakeLayout(child), r, c);
                    }
                    if (child.nStretch > 0) grid->setColumnStretch(c, child.nStretch);
                }
                return grid;
            }
            case KyDlgItem::Group: {
                // The group box is a sibling of the controls it frames (as on Windows): it lies under them in the
                // same cell, and the controls keep clear of its frame and title.
                auto* cell = new QGridLayout;
                KyDlgItem box = item;
                box.kind = KyDlgItem::Control;
                box.items.clear();
                QWidget* frame = MakeControl(box);
                auto* inner = new QBoxLayout(QBoxLayout::TopToBottom);
                if (!item.items.empty()) Add(inner, item.items.front());
                if (frame) {
                    cell->addWidget(frame, 0, 0);
                    const int title = QFontMetrics(frame->font()).height();
                    inner->setContentsMargins(9, title + 6, 9, 9);
                }
                cell->addLayout(inner, 0, 0);
                return cell;
            }
            default:
                return new QBoxLayout(QBoxLayout::LeftToRight);
        }
    }

    QWidget* MakeControl(const KyDlgItem& item)
    {
        CWnd* ctrl = KyCreateControlObject(item.className.GetString());
        const bool plain = dynamic_cast<KyControl*>(ctrl) != nullptr;  // deletes itself with its window
        if (auto* k = dynamic_cast<KyControl*>(ctrl)) k->m_bKyAutoDelete = TRUE;
        const CString text = item.text.Resolve(m_module);
        if (!ctrl->CreateEx(0, item.className.GetString(), text.GetString(), item.dwStyle | WS_CHILD, CRect(0, 0, 0, 0),
                            m_dialog, item.nID)) {
            if (!plain) delete ctrl;
            m_failed = true;
            return nullptr;
        }
        m_dialog->KyAddTemplateControl(ctrl, item.nID, !plain);
        QWidget* w = ctrl->KyWidget();
        if (item.cxMin > 0 || item.cyMin > 0) {
            const CSize px = KyDialogUnitsToPixels(m_dialog->KyWidget(), item.cxMin, item.cyMin);
            w->setMinimumSize(std::max(w->minimumWidth(), static_cast<int>(px.cx)),
                              std::max(w->minimumHeight(), static_cast<int>(px.cy)));
        }
        if (item.cxFixed > 0)
            w->setFixedWidth(static_cast<int>(KyDialogUnitsToPixels(m_dialog->KyWidget(), item.cxFixed, 0).cx));
        return w;
    }

private:
    CDialog* m_dialog;
    HINSTANCE m_module;
};

}  // namespace

CString KyDlgText::Resolve(HINSTANCE module) const
{
    if (nID) {
        std::wstring text;
        if ((module && kywin32::FindModuleString(module, nID, text)) || kywin32::FindResourceString(nID, text))
            return CString(text.c_str());
        return CString();
    }
    const bool wantJapanese = PRIMARYLANGID(::GetThreadUILanguage()) == LANG_JAPANESE;
    if (wantJapanese && this->japanese && *this->japanese) return CString(this->japanese);
    return CString(english ? english : L"");
}

void KyCollectControls(const KyDlgItem& item, std::vector<const KyDlgItem*>& out)
{
    if (item.kind == KyDlgItem::Control || item.kind == KyDlgItem::Group) out.push_back(&item);
    for (const KyDlgItem& child : item.items) KyCollectControls(child, out);
}

void KyRegisterDialogTemplate(HINSTANCE hModule, UINT nID, std::function<KyDialogTemplate()> build)
{
    TemplateTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.templates[{hModule, nID}] = std::move(build);
}

bool KyFindDialogTemplate(UINT nID, KyDialogTemplate& tmpl, HINSTANCE& hModule)
{
    std::function<KyDialogTemplate()> build;
    {
        TemplateTable& t = Table();
        std::lock_guard lock(t.mutex);
        for (HINSTANCE m : {AfxGetResourceHandle(), AfxGetInstanceHandle()}) {
            auto it = t.templates.find({m, nID});
            if (it != t.templates.end()) {
                build = it->second;
                hModule = m;
                break;
            }
        }
        if (!build)
            for (auto& [key, fn] : t.templates)
                if (key.second == nID) {
                    build = fn;
                    hModule = key.first;
                    break;
                }
    }
    if (!build) return false;
    tmpl = build();
    return true;
}

void KyRegisterControlClass(LPCWSTR lpszClassName, KyControlFactory factory)
{
    TemplateTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.classes[Lower(lpszClassName)] = factory;
}

CWnd* KyCreateControlObject(LPCWSTR lpszClassName)
{
    const std::wstring name = Lower(lpszClassName);
    KyControlFactory factory = nullptr;
    {
        TemplateTable& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.classes.find(name);
        if (it != t.classes.end()) factory = it->second;
    }
    if (!factory) factory = StandardFactory(name);
    return factory ? factory() : new PlainControl;
}

CSize KyDialogUnitsToPixels(QWidget* widget, int cx, int cy)
{
    const QFontMetrics fm(widget ? widget->font() : QFont());
    const int baseX = std::max(1, fm.averageCharWidth());
    const int baseY = std::max(1, fm.height());
    return CSize(cx * baseX / 4, cy * baseY / 8);
}

bool KyBuildDialogControls(CDialog* pDialog, const KyDialogTemplate& tmpl, HINSTANCE hModule)
{
    QWidget* w = pDialog->KyLayoutWidget();
    // A grid at the top: child windows made later (pages, palettes) are not swept into it.
    auto* top = new QGridLayout(w);
    const bool child = (tmpl.m_dwStyle & WS_CHILD) != 0;
    if (child) top->setContentsMargins(4, 4, 4, 4);
    Builder builder(pDialog, hModule);
    if (tmpl.m_root.kind == KyDlgItem::Control) {
        if (QWidget* c = builder.MakeControl(tmpl.m_root)) top->addWidget(c, 0, 0);
    } else if (tmpl.m_root.kind != KyDlgItem::Stretch) {
        top->addLayout(builder.MakeLayout(tmpl.m_root), 0, 0);
    }
    return !builder.m_failed;
}

KyDialogTemplateRegistration::KyDialogTemplateRegistration(const void* addressInModule, UINT nID,
                                                           std::function<KyDialogTemplate()> build)
{
    KyRegisterDialogTemplate(reinterpret_cast<HINSTANCE>(KyModuleFromAddress(addressInModule)), nID, std::move(build));
}

namespace KyDlg {

namespace {
DWORD WithDefault(DWORD style, DWORD typeMask, DWORD defaults)
{
    return (style & typeMask) ? style : (style | defaults);
}
}  // namespace

KyDlgItem Control(LPCWSTR lpszClass, UINT nID, KyDlgText text, DWORD dwStyle)
{
    KyDlgItem item;
    item.kind = KyDlgItem::Control;
    item.className = lpszClass;
    item.nID = nID;
    item.text = text;
    item.dwStyle = dwStyle | WS_VISIBLE;
    return item;
}

KyDlgItem Label(UINT nID, KyDlgText text, DWORD dwStyle)
{
    return Control(L"Static", nID, text, dwStyle);
}
KyDlgItem Edit(UINT nID, DWORD dwStyle)
{
    return Control(L"Edit", nID, {}, dwStyle | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
}
KyDlgItem Push(UINT nID, KyDlgText text, DWORD dwStyle)
{
    return Control(L"Button", nID, text, dwStyle | WS_TABSTOP);
}
KyDlgItem DefPush(UINT nID, KyDlgText text, DWORD dwStyle)
{
    return Push(nID, text, (dwStyle & ~BS_TYPEMASK) | BS_DEFPUSHBUTTON);
}
KyDlgItem Check(UINT nID, KyDlgText text, DWORD dwStyle)
{
    return Control(L"Button", nID, text, WithDefault(dwStyle, BS_TYPEMASK, BS_AUTOCHECKBOX) | WS_TABSTOP);
}
KyDlgItem Radio(UINT nID, KyDlgText text, bool bFirst, DWORD dwStyle)
{
    return Control(L"Button", nID, text,
                   WithDefault(dwStyle, BS_TYPEMASK, BS_AUTORADIOBUTTON) | (bFirst ? (WS_GROUP | WS_TABSTOP) : 0));
}
KyDlgItem Combo(UINT nID, DWORD dwStyle)
{
    return Control(L"ComboBox", nID, {}, WithDefault(dwStyle, 0x3, CBS_DROPDOWNLIST) | WS_VSCROLL | WS_TABSTOP);
}
KyDlgItem List(UINT nID, DWORD dwStyle)
{
    return Control(L"ListBox", nID, {}, dwStyle | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
}
KyDlgItem Slider(UINT nID, DWORD dwStyle)
{
    return Control(L"msctls_trackbar32", nID, {}, dwStyle | WS_TABSTOP);
}
KyDlgItem Spin(UINT nID, DWORD dwStyle)
{
    return Control(L"msctls_updown32", nID, {},
                   dwStyle ? dwStyle : (UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS));
}
KyDlgItem Progress(UINT nID, DWORD dwStyle)
{
    return Control(L"msctls_progress32", nID, {}, dwStyle | WS_BORDER);
}
KyDlgItem Tab(UINT nID, DWORD dwStyle)
{
    return Control(L"SysTabControl32", nID, {}, dwStyle | WS_TABSTOP);
}

KyDlgItem Row(std::vector<KyDlgItem> items)
{
    KyDlgItem item;
    item.kind = KyDlgItem::Row;
    item.items = std::move(items);
    return item;
}

KyDlgItem Column(std::vector<KyDlgItem> items)
{
    KyDlgItem item = Row(std::move(items));
    item.kind = KyDlgItem::Column;
    return item;
}

KyDlgItem Grid(int nColumns, std::vector<KyDlgItem> items)
{
    KyDlgItem item = Row(std::move(items));
    item.kind = KyDlgItem::Grid;
    item.nColumns = nColumns;
    return item;
}

KyDlgItem Group(UINT nID, KyDlgText text, KyDlgItem inner)
{
    KyDlgItem item = Control(L"Button", nID, text, BS_GROUPBOX);
    item.kind = KyDlgItem::Group;
    item.items.push_back(std::move(inner));
    return item;
}

KyDlgItem Stretch()
{
    KyDlgItem item;
    item.kind = KyDlgItem::Stretch;
    item.nStretch = 1;
    return item;
}

KyDlgItem Buttons(std::vector<UINT> ids)
{
    std::vector<KyDlgItem> row{Stretch()};
    for (UINT id : ids) {
        KyDlgText text;
        switch (id) {
            case IDOK:
                text = Text(L"OK", L"OK");
                break;
            case IDCANCEL:
                text = Text(L"Cancel", L"キャンセル");
                break;
            case IDYES:
                text = Text(L"&Yes", L"はい(&Y)");
                break;
            case IDNO:
                text = Text(L"&No", L"いいえ(&N)");
                break;
            case IDABORT:
                text = Text(L"&Abort", L"中止(&A)");
                break;
            case IDRETRY:
                text = Text(L"&Retry", L"再試行(&R)");
                break;
            case IDIGNORE:
                text = Text(L"&Ignore", L"無視(&I)");
                break;
            default:
                break;  // not a standard button: its text comes from SetWindowText (or use Push)
        }
        row.push_back(id == IDOK ? DefPush(id, text) : Push(id, text));
    }
    return Row(std::move(row));
}

}  // namespace KyDlg

/*
 * Shows two about boxes, a plain one and a resizable-class one, filled from the module's version
 * block. Both use the same registered template and the same filling routine. DoModal switches
 * resource lookup to the library, the base initialisation binds the controls to their members, and
 * only then are the icon and texts set. The plain box takes its language from the caller, while
 * the other asks the thread's preferred UI languages.
 */
#include "kyui/AboutDlg.h"

#include <string>

#include "ControlResourceIds.h"
#include "kyfoundation/CoreModule.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kyui/UIModule.h"

namespace KyUI {

namespace {

// Caption, icon, title and version, legal text and OK; the texts are placeholders for the initialisation.
KyDialogTemplate AboutTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L"About", L"バージョン情報"),
                            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                            Column({Row({Label(IDC_KYUI_ABOUT_ICON, Text(L""), SS_ICON).MinSize(21, 20),
                                         Column({Label(IDC_KYUI_ABOUT_VERSION, Text(L"Version")).Stretched(),
                                                 Label(IDC_KYUI_ABOUT_LEGAL, Text(L"Copyright")).Stretched()})
                                             .Stretched()}),
                                    Buttons({IDOK})}),
                            235, 55);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_ABOUTBOX, AboutTemplate);

// Fills an about box: the icon from whichever module holds it, then the version block's texts.
void InitAbout(CWnd& dialog, CStatic& icon, CStatic& title, CStatic& legal, UINT iconId, LANGANDCODEPAGE& lang)
{
    // The icon belongs to the caller and may lie in a module other than the library whose
    // resources are current while the dialog runs, hence the search by id.
    const HINSTANCE holder = AfxFindResourceHandle(MAKEINTRESOURCEW(iconId), RT_GROUP_ICON);
    if (const HICON h = ::LoadIconW(holder, MAKEINTRESOURCEW(iconId))) icon.SetIcon(h);
    std::wstring folder, name;
    // Leaves the template's caption and placeholder texts in place; the icon has been set by then.
    if (!Ky::GetModulePath(folder, name)) return;
    const std::vector<unsigned char> data = Ky::GetVersionInfoData(folder + name);
    const CString description = Ky::GetVersionInfo(data, L"FileDescription", lang);
    const CString version = Ky::GetVersionInfo(data, L"ProductVersion", lang);
    const CString copyright = Ky::GetVersionInfo(data, L"LegalCopyright", lang);
    title.SetWindowText(description + L" Version " + version);
    legal.SetWindowText(copyright);
    std::wstring caption;
    {
        // The caption string is in the library's resources. The block limits the swap to this one
        // load.
        Ky::ResourceHandleSwapper swap(GetKyrandelUIInstanceHandle());
        caption = Ky::LoadResourceString(IDS_KYUI_VERSION_INFORMATION);
    }
    dialog.SetWindowText((CString(caption.c_str()) + L" " + description).GetString());
}

}  // namespace

// Chooses between the two languages 0x0409 (English) and 0x0411 (Japanese). The system returns
// language ids as hexadecimal text, most preferred first. For French, "040C" is parsed to 0x040C,
// whose primary language is not Japanese, so the result is 0x0409. A failed query, an empty list
// or an id that parses to 0 gives 0x0411.
WORD GetAboutLanguage()
{
    ULONG count = 0, length = 0;
    // The first call passes no buffer and only asks for the length, in characters, that the second
    // one needs.
    if (!::GetThreadPreferredUILanguages(MUI_LANGUAGE_ID, &count, nullptr, &length) || length == 0) return 0x0411;
    std::wstring buffer(length, L'\0');
    if (!::GetThreadPreferredUILanguages(MUI_LANGUAGE_ID, &count, buffer.data(), &length) || count == 0) return 0x0411;
    // The buffer holds several null-terminated ids in a row; wcstoul stops at the first null and
    // so reads just the first id.
    const WORD first = static_cast<WORD>(std::wcstoul(buffer.c_str(), nullptr, 16));
    return first != 0 && PRIMARYLANGID(first) != LANG_JAPANESE ? 0x0409 : 0x0411;
}

IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

CAboutDlg::CAboutDlg(UINT iconId, WORD language, CWnd* parent)
    : CDialog(IDD, parent), m_nIconId(iconId), m_lang{language, 0xFFFF}
{
}

INT_PTR CAboutDlg::DoModal()
{
    // The template is the library's, whatever dialog 100 the program has.
    Ky::ResourceHandleSwapper swap(GetKyrandelUIInstanceHandle());
    return CDialog::DoModal();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_ABOUT_ICON, m_icon);
    DDX_Control(pDX, IDC_KYUI_ABOUT_VERSION, m_title);
    DDX_Control(pDX, IDC_KYUI_ABOUT_LEGAL, m_legal);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Must follow the base call, which runs DoDataExchange: until then m_icon, m_title and m_legal
    // have no window to write to.
    InitAbout(*this, m_icon, m_title, m_legal, m_nIconId, m_lang);
    return TRUE;
}

IMPLEMENT_DYNAMIC(CExtAboutDlg, CExtResizableDialog)

CExtAboutDlg::CExtAboutDlg(UINT iconId, CWnd* parent)
    : CExtNCW<CExtResizableDialog>(IDD, parent), m_nIconId(iconId), m_lang{GetAboutLanguage(), 0xFFFF}
{
}

INT_PTR CExtAboutDlg::DoModal()
{
    // The swap object lives until the modal loop ends, so the template is looked up in the library
    // and not in the program.
    Ky::ResourceHandleSwapper swap(GetKyrandelUIInstanceHandle());
    return CExtNCW<CExtResizableDialog>::DoModal();
}

void CExtAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CExtNCW<CExtResizableDialog>::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_ABOUT_ICON, m_icon);
    DDX_Control(pDX, IDC_KYUI_ABOUT_VERSION, m_title);
    DDX_Control(pDX, IDC_KYUI_ABOUT_LEGAL, m_legal);
    // This box also binds the OK button to a member, which the plain one leaves as a bare control.
    DDX_Control(pDX, IDOK, m_ok);
}

BOOL CExtAboutDlg::OnInitDialog()
{
    CExtNCW<CExtResizableDialog>::OnInitDialog();
    ShowSizeGrip(FALSE);
    InitAbout(*this, m_icon, m_title, m_legal, m_nIconId, m_lang);
    return TRUE;
}

}  // namespace KyUI

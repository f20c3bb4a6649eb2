/*
 * Edits the SVG output settings in a tabbed dialog: one general page with the sharp-edge angle,
 * then one attribute page per line record. OnInitDialog creates the pages as children of the tab
 * control and copies the settings into them. While the dialog is open the pages hold the values,
 * and switching tabs only shows or hides them. OnOK checks each page, then copies everything into
 * a new settings object and stores it in one step. The page index, the record index and the tab
 * number less one must agree throughout.
 */
#include "merovant/SvgSettingDialog.h"

#include "merovant/CTarvikApp.h"
#include "merovant/ToolCommandStrings.h"

namespace {

using Page = SvgSettingDialog::SvgSettingAttribute;

// The text stays empty if the string resource is not found.
CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

KyDialogTemplate SettingsTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(
        Text(L"SVG Output Settings", L"SVG出力設定"), DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        Column({Tab(SvgSettingDialog::IDC_TAB).MinSize(331, 272).Stretched(), Buttons({IDOK, IDCANCEL})}), 345, 303);
}
KY_REGISTER_DIALOG_TEMPLATE(SvgSettingDialog::IDD, SettingsTemplate);

KyDialogTemplate GeneralTemplate()
{
    using namespace KyDlg;
    // DS_CONTROL makes the page act as part of the outer dialog, so the Tab key moves through its
    // controls too.
    return KyDialogTemplate(Text(L""), WS_CHILD | DS_CONTROL,
                            Column({Label(IDC_STATIC, Text(L" &Angle between faces that makes a sharp edge (degrees)",
                                                           L" シャープエッジと判定する面の角度(単位:度)(&A)")),
                                    Edit(SvgSettingDialog::SvgSettingGeneral::IDC_ANGLE).MinSize(60, 14), Stretch()}),
                            255, 43);
}
KY_REGISTER_DIALOG_TEMPLATE(SvgSettingDialog::SvgSettingGeneral::IDD, GeneralTemplate);

KyDialogTemplate AttributeTemplate()
{
    using namespace KyDlg;
    struct Field {
        int label;
        int edit;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    // DoDataExchange ties IDC_STROKE + i to m_texts[i], and slots 7 to 9 hold the text stroke,
    // fill and font family. IDC_TEXT_STROKE must therefore equal IDC_STROKE + 7. The last four
    // labels have ids of their own because SetupControls hides them; the others are never looked
    // up.
    static const Field kFields[] = {
        {IDC_STATIC, Page::IDC_STROKE + 0, L"Colour (s&troke)", L"色(stroke属性)(&T)"},
        {IDC_STATIC, Page::IDC_STROKE + 1, L"Line &width (stroke-width)", L"線幅(stroke-width属性)(&W)"},
        {IDC_STATIC, Page::IDC_STROKE + 2, L"&Dash pattern repeated (stroke-dasharray)",
         L"線種 書かれるドットの繰り返し(stroke-dasharray属性)(&D)"},
        {IDC_STATIC, Page::IDC_STROKE + 3, L"Dash pattern start (stroke-dash&offset)",
         L"線種 書かれるドットの開始位置(stroke-dashoffset属性)(&O)"},
        {IDC_STATIC, Page::IDC_STROKE + 4, L"Line ends (stroke-line&cap)", L"端部(stroke-linecap属性)(&C)"},
        {IDC_STATIC, Page::IDC_STROKE + 5, L"Segment &joints (stroke-linejoin)",
         L"セグメント接合部(stroke-linejoin属性)(&J)"},
        {IDC_STATIC, Page::IDC_STROKE + 6, L"&Miter limit (stroke-miterlimit)",
         L"マイターリミット(stroke-miterlimit属性)(&M)"},
        {Page::IDC_TEXT_STROKE_LABEL + 0, Page::IDC_TEXT_STROKE + 0, L"Text colour (&stroke)",
         L"テキスト 色(stroke属性)(&S)"},
        {Page::IDC_TEXT_STROKE_LABEL + 1, Page::IDC_TEXT_STROKE + 1, L"Text colour (&fill)",
         L"テキスト 色(fill属性)(&F)"},
        {Page::IDC_TEXT_STROKE_LABEL + 2, Page::IDC_TEXT_STROKE + 2, L"Text font f&amily (font-family)",
         L"テキスト フォントファミリー(font-family属性)(&A)"},
        {Page::IDC_TEXT_STROKE_LABEL + 3, Page::IDC_RADIUS, L"Balloon &radius", L"バルーン半径(&R)"},
    };
    std::vector<KyDlgItem> cells;
    // The grid has two columns, so each label must be followed directly by its edit field.
    for (const Field& field : kFields) {
        cells.push_back(Label(static_cast<UINT>(field.label), Text(field.english, field.japanese)));
        cells.push_back(Edit(static_cast<UINT>(field.edit)).MinSize(120, 14).Stretched());
    }
    return KyDialogTemplate(
        Text(L""), WS_CHILD | DS_CONTROL,
        Column({Check(Page::IDC_EXTRACT, Text(L"Extract outlines into the &vector drawing", L"外形線を抽出する(&V)")),
                Grid(2, std::move(cells)), Stretch()}),
        314, 242);
}
KY_REGISTER_DIALOG_TEMPLATE(SvgSettingDialog::SvgSettingAttribute::IDD, AttributeTemplate);

CString ToCString(const std::wstring& text)
{
    return CString(text.c_str());
}
std::wstring ToWString(const CString& text)
{
    return std::wstring(text.GetString());
}

}  // namespace

void SvgSettingDialog::SvgSettingGeneral::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ANGLE, m_dSharpEdgeAngle);
    // MFC expects a range check right after the exchange of the same field, so that the focus
    // returns to that field on an error. The check runs only when saving, and a value such as 181
    // makes UpdateData return FALSE.
    DDV_MinMaxDouble(pDX, m_dSharpEdgeAngle, 0.0, 180.0);
}

BEGIN_MESSAGE_MAP(SvgSettingDialog::SvgSettingAttribute, CDialog)
ON_BN_CLICKED(SvgSettingDialog::SvgSettingAttribute::IDC_EXTRACT,
              &SvgSettingDialog::SvgSettingAttribute::OnExtractCheckClicked)
END_MESSAGE_MAP()

void SvgSettingDialog::SvgSettingAttribute::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_EXTRACT, m_nExtract);
    for (int i = 0; i < kTextCount; ++i)
        DDX_Text(pDX, static_cast<int>(IDC_STROKE) + i, m_texts[static_cast<std::size_t>(i)]);
    // Also on the pages where the radius is hidden: there it keeps its default.
    DDX_Text(pDX, IDC_RADIUS, m_dRadius);
    DDV_MinMaxDouble(pDX, m_dRadius, 0.0, 100.0);
}

// An empty label hides the check box, and showText is set for the balloon page only. A hidden box
// still holds its state, so the valid flag of such a record passes from the settings through the
// page and back unchanged.
void SvgSettingDialog::SvgSettingAttribute::SetupControls(const CString& label, bool showText)
{
    if (CWnd* check = GetDlgItem(IDC_EXTRACT)) {
        check->ShowWindow(label.IsEmpty() ? SW_HIDE : SW_SHOW);
        CString caption = LoadText(IDS_SVG_EXTRACT);
        caption.Replace(L"%1", label);
        check->SetWindowText(caption);
    }
    for (UINT id :
         {IDC_TEXT_STROKE_LABEL + 0, IDC_TEXT_STROKE_LABEL + 1, IDC_TEXT_STROKE_LABEL + 2, IDC_TEXT_STROKE_LABEL + 3,
          IDC_TEXT_STROKE + 0, IDC_TEXT_STROKE + 1, IDC_TEXT_STROKE + 2, static_cast<UINT>(IDC_RADIUS)})
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->ShowWindow(showText ? SW_SHOW : SW_HIDE);
}

void SvgSettingDialog::SvgSettingAttribute::EnableByCheck()
{
    const BOOL enable = IsDlgButtonChecked(IDC_EXTRACT) ? TRUE : FALSE;
    // The check box itself is skipped, since once disabled it could not be ticked again. Disabled
    // fields are still read by DoDataExchange, so the texts of a line kind that is switched off
    // are kept.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (child->GetDlgCtrlID() != static_cast<int>(IDC_EXTRACT)) child->EnableWindow(enable);
}

void SvgSettingDialog::SvgSettingAttribute::OnExtractCheckClicked()
{
    EnableByCheck();
}

BEGIN_MESSAGE_MAP(SvgSettingDialog, CDialogEx)
ON_NOTIFY(TCN_SELCHANGING, SvgSettingDialog::IDC_TAB, &SvgSettingDialog::OnTabSelChanging)
ON_NOTIFY(TCN_SELCHANGE, SvgSettingDialog::IDC_TAB, &SvgSettingDialog::OnTabSelChange)
END_MESSAGE_MAP()

SvgSettingDialog::SvgSettingDialog() : CDialogEx(IDD) {}

void SvgSettingDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAB, m_tab);
}

CDialog& SvgSettingDialog::GetPageOfTab(int tab)
{
    // Tab 0 is the general page and tab 3 is m_attributes[2]. A selection of -1 also falls back to
    // the general page, while a tab past the last page throws.
    if (tab <= 0) return m_general;
    return m_attributes.at(static_cast<std::size_t>(tab - 1));
}

BOOL SvgSettingDialog::OnInitDialog()
{
    // The base call binds m_tab through DoDataExchange, so no tab can be inserted before it.
    CDialogEx::OnInitDialog();
    for (int i = 0; i < kTabCount; ++i) m_tab.InsertItem(i, LoadText(IDS_SVG_TAB_FIRST + static_cast<UINT>(i)));

    CRect area;
    m_tab.GetWindowRect(&area);
    // The pages are children of the tab control, so their rectangle must be in its client
    // coordinates. AdjustRect with FALSE then cuts the area down to the part below the tab labels.
    m_tab.ScreenToClient(&area);
    m_tab.AdjustRect(FALSE, &area);

    const AppSetting& settings = TheTarvikApp().GetSettings();
    m_general.Create(SvgSettingGeneral::IDD, &m_tab);
    m_general.MoveWindow(&area);
    // Create has already filled the controls once from the members' earlier values, so
    // UpdateData(FALSE) is needed again after the members are set.
    m_general.m_dSharpEdgeAngle = settings.m_svg_sharp_edge_angle;
    m_general.UpdateData(FALSE);

    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        SvgSettingAttribute& page = m_attributes[i];
        page.Create(SvgSettingAttribute::IDD, &m_tab);
        page.MoveWindow(&area);
        // The move-line and balloon records are switched in the settings only.
        page.SetupControls(i <= kConvexSharpRecord ? LoadText(IDS_SVG_TAB_FIRST + 1 + static_cast<UINT>(i)) : CString(),
                           i == kBalloonRecord);
        const LineAttrs& record = settings.m_svg_lines_attr6[i];
        page.m_nExtract = record.bValid ? BST_CHECKED : BST_UNCHECKED;
        // This order must match the first seven rows of kFields and the same array in OnOK;
        // otherwise values would move from one attribute to another.
        const std::wstring* strings[] = {&record.wsStroke,           &record.wsStrokeWidth,   &record.wsStrokeDashArray,
                                         &record.wsStrokeDashOffset, &record.wsStrokeLineCap, &record.wsStrokeLineJoin,
                                         &record.wsStrokeMiterLimit};
        for (std::size_t s = 0; s < 7; ++s) page.m_texts[s] = ToCString(*strings[s]);
        if (i == kBalloonRecord) {
            page.m_texts[7] = ToCString(settings.m_svg_balloon_text_attrs.wsStroke);
            page.m_texts[8] = ToCString(settings.m_svg_balloon_text_attrs.wsFill);
            page.m_texts[9] = ToCString(settings.m_svg_balloon_text_attrs.wsFontFamily);
            page.m_dRadius = settings.m_svg_balloon_radius;
        }
        page.UpdateData(FALSE);
        // Reads the state of the check box, so it has to follow UpdateData(FALSE).
        page.EnableByCheck();
    }

    m_tab.SetCurSel(0);
    ShowSelectedPage();
    return TRUE;
}

void SvgSettingDialog::ShowSelectedPage()
{
    m_general.ShowWindow(SW_HIDE);
    for (SvgSettingAttribute& page : m_attributes) page.ShowWindow(SW_HIDE);
    GetPageOfTab(m_tab.GetCurSel()).ShowWindow(SW_SHOW);
}

// This notification comes before the switch, so GetCurSel still gives the page being left; a
// result of TRUE refuses the change. In OnTabSelChange it already gives the new page.
void SvgSettingDialog::OnTabSelChanging(NMHDR*, LRESULT* pResult)
{
    // A page with a wrong value cannot be left.
    *pResult = GetPageOfTab(m_tab.GetCurSel()).UpdateData(TRUE) ? FALSE : TRUE;
}

void SvgSettingDialog::OnTabSelChange(NMHDR*, LRESULT* pResult)
{
    ShowSelectedPage();
    *pResult = 0;
}

void SvgSettingDialog::OnOK()
{
    // All pages are read and checked before anything is stored, so a wrong value keeps the dialog
    // open and the settings as they were.
    if (!UpdateData(TRUE) || !m_general.UpdateData(TRUE)) return;
    for (SvgSettingAttribute& page : m_attributes)
        if (!page.UpdateData(TRUE)) return;

    // Starting from a copy keeps the settings that this dialog does not show, because
    // SetAppSetting is given the whole object.
    AppSetting settings = TheTarvikApp().GetSettings();
    settings.m_svg_sharp_edge_angle = m_general.m_dSharpEdgeAngle;
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        const SvgSettingAttribute& page = m_attributes[i];
        LineAttrs record;
        record.bValid = page.m_nExtract != 0;
        std::wstring* strings[] = {&record.wsStroke,           &record.wsStrokeWidth,   &record.wsStrokeDashArray,
                                   &record.wsStrokeDashOffset, &record.wsStrokeLineCap, &record.wsStrokeLineJoin,
                                   &record.wsStrokeMiterLimit};
        for (std::size_t s = 0; s < 7; ++s) *strings[s] = ToWString(page.m_texts[s]);
        settings.m_svg_lines_attr6[i] = record;
        // Only the balloon page shows the text attributes and the radius, so the other pages'
        // values for them are not stored.
        if (i == kBalloonRecord) {
            settings.m_svg_balloon_text_attrs.wsStroke = ToWString(page.m_texts[7]);
            settings.m_svg_balloon_text_attrs.wsFill = ToWString(page.m_texts[8]);
            settings.m_svg_balloon_text_attrs.wsFontFamily = ToWString(page.m_texts[9]);
            settings.m_svg_balloon_radius = page.m_dRadius;
        }
    }
    SetAppSetting(settings);
    // CDialogEx::OnOK would read and check the outer dialog's data a second time, so the dialog is
    // ended directly.
    EndDialog(IDOK);
}

// The templates and strings of the segment list dialog and the segment editing dialogs.
#include "SegmentResources.h"

#include "SegmentResourceIds.h"
#include "kywin32/StringTable.h"

namespace KyUI {

namespace {

const kywin32::StringResource kSegmentStrings[] = {
    {IDS_KYUI_SEGMENT_NAME, L"Name", L"名前"},
    {IDS_KYUI_SEGMENT_DISPLAY, L"Display", L"表示"},
    {IDS_KYUI_SEGMENT_COLOR, L"Color", L"色"},
};
KY_REGISTER_STRING_TABLE(kSegmentStrings);

bool SegmentJapanese()
{
    return PRIMARYLANGID(::GetThreadUILanguage()) == LANG_JAPANESE;
}

constexpr DWORD kSegmentModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr DWORD kSegmentSortedList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL;

KyDlgText SegmentCaption()
{
    return KyDlg::Text(L"Segment setting", L"セグメント設定");
}

KyDlgItem SegmentColorButton()
{
    return KyDlg::Push(IDC_KYUI_SEGMENT_COLOR, KyDlg::Text(L"")).MinSize(40, 14);
}

KyDlgItem SegmentOpacityRow()
{
    using namespace KyDlg;
    return Row({Radio(IDC_KYUI_SEGMENT_OPACITY_SAME, Text(L"Same as volume", L"ボリューム色に連動"), true),
                Radio(IDC_KYUI_SEGMENT_OPACITY_SPECIFY, Text(L"Specify(0-100)", L"指定(0-100)")),
                Edit(IDC_KYUI_SEGMENT_OPACITY).MinSize(28, 12)});
}

KyDialogTemplate SegmentDataTemplate()
{
    using namespace KyDlg;
    const DWORD digits = ES_NUMBER | ES_AUTOHSCROLL;
    const DWORD list = LVS_REPORT | LVS_OWNERDATA | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP;
    return KyDialogTemplate(
        Text(L""), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_CONTROL | DS_SETFONT,
        Group(IDC_KYUI_SEGMENT_GROUP, Text(L"Segment Display", L"セグメント表示"),
              // The border settings under their heading: in one row with it they do not fit the template's
              // width, and the right-anchored opacity pair would start out beyond the dialog's width.
              Column({Label(IDC_KYUI_SEGMENT_BORDER_LABEL, Text(L"Boundary", L"境界線")),
                      Row({Label(IDC_KYUI_SEGMENT_WIDTH_LABEL, Text(L"Width:", L"幅:")),
                           Edit(IDC_KYUI_SEGMENT_BORDER_WIDTH, digits).FixedWidth(20),
                           Push(IDC_KYUI_SEGMENT_BORDER_COLOR, Text(L""), BS_OWNERDRAW).MinSize(30, 14), Stretch(),
                           Label(IDC_KYUI_SEGMENT_ALPHA_LABEL, Text(L"Opacity:", L"不透明度:")),
                           Edit(IDC_KYUI_SEGMENT_BORDER_ALPHA, digits).FixedWidth(24)}),
                      Control(WC_LISTVIEWW, IDC_KYUI_SEGMENT_LIST, {}, list).MinSize(170, 90).Stretched()})),
        190, 144);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_SEGMENT_DATA, SegmentDataTemplate);

KyDialogTemplate SegmentSingleTemplate()
{
    using namespace KyDlg;
    const bool japanese = SegmentJapanese();
    return KyDialogTemplate(
        SegmentCaption(), kSegmentModalStyle,
        Column({Grid(2, {Label(IDC_STATIC, Text(L"ID")), Combo(IDC_KYUI_SEGMENT_ID, kSegmentSortedList).MinSize(60, 12),
                         Label(IDC_STATIC, Text(L"Segment name", L"セグメント名")),
                         Edit(IDC_KYUI_SEGMENT_NAME).MinSize(120, 12),
                         Label(IDC_STATIC, Text(L"Display setting", L"表示設定")),
                         Combo(IDC_KYUI_SEGMENT_DISPLAY, CBS_DROPDOWNLIST | WS_VSCROLL).MinSize(120, 12),
                         Label(IDC_STATIC, Text(L"Color", L"色")), Row({SegmentColorButton(), Stretch()}),
                         Label(IDC_STATIC, Text(L"Opacity", L"不透明度")), SegmentOpacityRow(),
                         Label(IDC_KYUI_SEGMENT_LOCK_LABEL, Text(L"Lock")),
                         Combo(IDC_KYUI_SEGMENT_LOCK, kSegmentSortedList).MinSize(60, 12)}),
                Row({Push(IDC_KYUI_SEGMENT_DELETE, Text(L"Delete", L"削除")), Stretch(), DefPush(IDOK, Text(L"OK")),
                     Push(IDCANCEL, Text(L"Cancel", L"キャンセル"))})}),
        japanese ? 245 : 251, japanese ? 110 : 111);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_SEGMENT_SINGLE, SegmentSingleTemplate);

KyDialogTemplate SegmentMultiTemplate()
{
    using namespace KyDlg;
    const bool japanese = SegmentJapanese();
    const DWORD list = LVS_REPORT | LVS_OWNERDATA | LVS_SORTASCENDING | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP;
    return KyDialogTemplate(
        SegmentCaption(), kSegmentModalStyle,
        Column({Row({Column({Label(IDC_STATIC, Text(L"ID")),
                             Control(WC_LISTVIEWW, IDC_KYUI_SEGMENT_ID_LIST, {}, list).MinSize(60, 80).Stretched()}),
                     Grid(2, {Check(IDC_KYUI_SEGMENT_APPLY_COLOR, Text(L"Color", L"色")),
                              Row({SegmentColorButton(), Stretch()}),
                              Check(IDC_KYUI_SEGMENT_APPLY_OPACITY, Text(L"Opacity", L"不透明度")), SegmentOpacityRow(),
                              Check(IDC_KYUI_SEGMENT_APPLY_NAME, Text(L"Segment name", L"セグメント名")),
                              Edit(IDC_KYUI_SEGMENT_NAME).MinSize(120, 12),
                              Check(IDC_KYUI_SEGMENT_APPLY_DISPLAY, Text(L"Display setting", L"表示設定")),
                              Combo(IDC_KYUI_SEGMENT_DISPLAY, CBS_DROPDOWNLIST | WS_VSCROLL).MinSize(120, 12),
                              Check(IDC_KYUI_SEGMENT_APPLY_LOCK, Text(L"Lock")),
                              Combo(IDC_KYUI_SEGMENT_LOCK, kSegmentSortedList).MinSize(60, 12)})
                         .Stretched()}),
                Row({Push(IDC_KYUI_SEGMENT_MERGE, Text(L"Merge", L"統合")),
                     Push(IDC_KYUI_SEGMENT_DELETE, Text(L"Delete", L"削除")), Stretch(), DefPush(IDOK, Text(L"OK")),
                     Push(IDCANCEL, Text(L"Cancel", L"キャンセル"))})}),
        japanese ? 325 : 341, japanese ? 126 : 130);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_SEGMENT_MULTI, SegmentMultiTemplate);

}  // namespace

std::vector<CString> SegmentDisplayTexts()
{
    using namespace KyDlg;
    const HINSTANCE module = nullptr;
    return {Text(L"(V) Display volume color", L"（V）ボリューム色で表示").Resolve(module),
            Text(L"(S) Display segment color", L"（S）セグメント色で表示").Resolve(module),
            Text(L"(X) Hidden", L"（X）非表示").Resolve(module)};
}

std::vector<CString> SegmentLockTexts()
{
    return {CString(L"（L）Lock"), CString(L"（U）Unlock")};
}

}  // namespace KyUI

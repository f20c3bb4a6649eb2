// The strings of the 3dm import and of the parts-data dialogs, in the program's module.
#include <afxwin.h>
#include <kywin32/StringTable.h>

#include "merovant/PartsDataResource.h"

namespace {

// The filters follow the MFC form: label and pattern alternate between bars, and a double bar ends
// the list. A translation may change the labels but has to keep the patterns, their order and the
// ending, or the dialog pairs them wrongly.
const kywin32::StringResource kPartsDataStrings[] = {
    {IDS_OUTPUT_FOLDER_NOT_EMPTY, L"The output folder is not empty. Files in it may be overwritten. Continue?",
     L"出力フォルダが空ではありません。このフォルダ内のファイルが上書きされる可能性があります。続行しますか？"},
    {IDS_3DM_FILTER, L"3DM files(*.3dm)|*.3dm|All files(*.*)|*.*||",
     L"3DMファイル(*.3dm)|*.3dm|全てのファイル(*.*)|*.*||"},
    {IDS_PARTS_LIST_FILTER, L"Parts list files(*.csv)|*.csv|All files(*.*)|*.*||",
     L"パーツリストファイル(*.csv)|*.csv|全てのファイル(*.*)|*.*||"},
    {IDS_PLACE_INFO_FILTER, L"Placement files(*.csv)|*.csv|All files(*.*)|*.*||",
     L"配置情報ファイル(*.csv)|*.csv|全てのファイル(*.*)|*.*||"},
    {IDS_3DM_TITLE, L"Choose the 3DM file", L"3DMファイル名を指定"},
    {IDS_PARTS_LIST_TITLE, L"Choose the parts list file", L"パーツリストファイル名を指定"},
    {IDS_PLACE_INFO_TITLE, L"Choose the placement file", L"配置情報ファイル名を指定"},
    {IDS_OUTPUT_FOLDER_TITLE, L"Choose the output folder of the parts list data",
     L"パーツリストデータ出力フォルダ選択"},
};

// Its constructor registers the table during static initialization, so the strings are in place
// without a call from elsewhere.
struct PartsDataStringRegistration {
    PartsDataStringRegistration() { kywin32::RegisterStringTable(::GetModuleHandleW(nullptr), kPartsDataStrings); }
} g_partsDataStrings;

}  // namespace

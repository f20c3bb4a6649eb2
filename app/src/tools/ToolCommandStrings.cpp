/*
 * Hands one table of strings, each with an English and a Japanese text, to the string registry for
 * the program's module. This happens while static objects are constructed, so no caller has to
 * start it.
 */
#include "merovant/ToolCommandStrings.h"

#include <kywin32/StringTable.h>
#include <windows.h>

namespace {

// A row holds the id, the English text and the Japanese text. The tab rows run from offset 0 to 6
// without a gap, so moving a text to another offset changes which tab id shows it.
const kywin32::StringResource kToolCommandStrings[] = {
    {IDS_CONFIRM_RESET_BALLOON, L"Are you sure you want to delete the balloon information?",
     L"バルーン情報を削除してよろしいですか？"},
    {IDS_XYZ_ALL_ZERO, L"X, Y and Z are all 0. Enter the distance to move.",
     L"XYZの値が全て0です。移動量の値を入力してください。"},
    {IDS_SVG_TAB_FIRST + 0, L"General", L"全般"},
    {IDS_SVG_TAB_FIRST + 1, L"Outlines", L"外形線"},
    {IDS_SVG_TAB_FIRST + 2, L"Hidden lines", L"陰線"},
    {IDS_SVG_TAB_FIRST + 3, L"Sharp edges (concave)", L"シャープエッジ(凹)"},
    {IDS_SVG_TAB_FIRST + 4, L"Sharp edges (convex)", L"シャープエッジ(凸)"},
    {IDS_SVG_TAB_FIRST + 5, L"Object move lines", L"オブジェクト移動線"},
    {IDS_SVG_TAB_FIRST + 6, L"Balloons, leaders", L"バルーン、引出線"},
    {IDS_SVG_EXTRACT, L"Extract %1 into the &vector drawing", L"%1を抽出する(&V)"},
};

// In the program's module, where MFC looks for a program's strings.
struct Registration {
    // A null name yields the handle of the executable itself, even when the calling code sits in a
    // DLL.
    Registration() { kywin32::RegisterStringTable(::GetModuleHandleW(nullptr), kToolCommandStrings); }
};
// Must stay below the table: within one file, statics are initialized from top to bottom.
const Registration kRegistration;

}  // namespace

/*
 * Supplies the texts of the SVG file dialog and its failure messages in English and Japanese, and
 * registers them during static initialization, so no other code has to call in here. The command
 * asks for them by id.
 */
#include "merovant/CalcSilhouetteStrings.h"

#include <kywin32/StringTable.h>
#include <windows.h>

namespace {

// CalcSilhouetteSvg fills %1 and %2 with the client width and height, so both languages must keep
// both marks: a client area 0 wide and 300 high reads "(0 x 300 pixels)".
const kywin32::StringResource kCalcSilhouetteStrings[] = {
    {IDS_SVG_FILE_FILTER, L"SVG files (*.svg)|*.svg|All files (*.*)|*.*||",
     L"SVGファイル(*.svg)|*.svg|全てのファイル(*.*)|*.*||"},
    {IDS_SVG_FILE_TITLE, L"Name the SVG file", L"SVGファイル名を指定"},
    {IDS_SVG_HLR_FAILED, L"Hidden-line removal failed.", L"隠線処理に失敗しました"},
    {IDS_SVG_EMPTY_RESULT, L"The result is empty.", L"出力結果が空です"},
    {IDS_SVG_SAVE_FAILED, L"The SVG file could not be saved.", L"SVGファイルの保存に失敗しました"},
    {IDS_SVG_NO_DRAWING_AREA, L"the view has no area to draw in (%1 x %2 pixels)",
     L"ビューに描画領域がありません（%1 x %2 ピクセル）"},
    {IDS_SVG_NO_VIEW_MATRICES, L"the view's rendering context does not take its camera",
     L"ビューの描画コンテキストにカメラを設定できません"},
    {IDS_SVG_NO_PROJECTION, L"the view gives no projection", L"ビューから投影が得られません"},
    {IDS_SVG_NO_REFERENCE_LINE, L"the reference line of the window came back unusable",
     L"ウィンドウの基準線が使えない形で戻りました"},
};

// In the program's module, where MFC looks for a program's strings.
struct SvgDrawingStringsRegistration {
    SvgDrawingStringsRegistration()
    {
        kywin32::RegisterStringTable(::GetModuleHandleW(nullptr), kCalcSilhouetteStrings);
    }
};
const SvgDrawingStringsRegistration kSvgDrawingStringsRegistration;

}  // namespace

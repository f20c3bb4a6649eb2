// The program's menus, accelerators and strings.
#include <afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "merovant/Resource.h"
#include "merovant/Resources.h"

namespace {

constexpr UINT kSep = MF_SEPARATOR;

const kywin32::StringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, L"Merovant", L"Merovant"},
    {IDR_MAINFRAME, L"Merovant", L"Merovant"},
    {IDS_NOT_SAVED_EXIT, L"Changes have not been saved. Exit anyway?", L"変更が保存されていません。終了しますか？"},
    {IDS_NO_CURRENT_FOLDER, L"The current folder could not be found.", L"カレントフォルダが取得できませんでした"},
};

// The status strings of the plane moves follow one rule: plane, then the angle in steps of 11.25 degrees.
struct PlaneMoveStrings {
    std::vector<std::wstring> texts;
    std::vector<kywin32::StringResource> table;
    PlaneMoveStrings()
    {
        static const wchar_t* const kPlanes[] = {L"XY", L"YZ", L"ZX"};
        static const wchar_t* const kAngles[] = {L"0",     L"11.25", L"22.5",  L"33.75", L"45",
                                                 L"56.25", L"67.5",  L"78.75", L"90"};
        for (const wchar_t* plane : kPlanes)
            for (const wchar_t* angle : kAngles) {
                const std::wstring where = std::wstring(plane) + L"平面" + angle + L"度";
                texts.push_back(L"移動ツール" + where + L"\n移動" + where);
            }
        UINT id = ID_TOOL_MOVE_PLANE_FIRST;
        for (const std::wstring& text : texts) table.push_back({id++, text.c_str(), text.c_str()});
    }
};
const PlaneMoveStrings& PlaneMoves()
{
    static const PlaneMoveStrings strings;
    return strings;
}
// The program's resources, whichever file holds this code: the program's module, as MFC looks for them there.
struct ResourceRegistration {
    ResourceRegistration()
    {
        const HINSTANCE program = ::GetModuleHandleW(nullptr);
        kywin32::RegisterStringTable(program, kStrings);
        kywin32::RegisterStringTable(program, PlaneMoves().table);
        KyRegisterMenuResource(
            nullptr, IDR_MAINFRAME,
            {{MF_POPUP,
              0,
              L"ファイル(&F)",
              {{MF_STRING, ID_FILE_IMPORT_3DM, L"Rhinocerosデータを開く(&3)...\tCtrl+Shift+3"},
               {MF_STRING, ID_FILE_OPEN_PARTS, L"パーツリスト、配置情報ファイルを開く(&O)...\tCtrl+O"},
               {MF_STRING, ID_FILE_SAVE_PARTS, L"パーツリスト、配置情報ファイルを上書き保存(&S)\tCtrl+S"},
               {MF_STRING, ID_FILE_SAVE_PARTS_AS, L"パーツリスト、配置情報ファイルを別名で保存(&A)...\tCtrl+Shift+S"},
               {kSep},
               {MF_STRING, ID_FILE_PRINT_DATA, L"印刷用データ作成(&P)...\tCtrl+P"},
               {kSep},
               {MF_STRING, ID_APP_SETTING, L"アプリケーション設定(&E)...\tCtrl+Shift+A"},
               {MF_STRING, ID_SVG_SETTING, L"SVG出力設定(&V)...\tCtrl+Shift+V"},
               {kSep},
               {MF_STRING, ID_APP_EXIT, L"アプリケーションの終了(&X)"}}},
             {MF_POPUP,
              0,
              L"編集(&E)",
              {{MF_STRING, ID_EDIT_UNDO_MOVE, L"元に戻す(&U)\tCtrl+Z"},
               {MF_STRING, ID_EDIT_REDO_MOVE, L"やり直し(&R)\tCtrl+Y"},
               {kSep},
               {MF_STRING, ID_EDIT_RESET_BALLOON, L"バルーン情報のリセット(&B)\tCtrl+Shift+B"},
               {MF_STRING, ID_EDIT_NUMERIC_MOVE, L"移動 数値指定(&M)...\tCtrl+Shift+M"}}},
             {MF_POPUP,
              0,
              L"ツール(&T)",
              {{MF_STRING, ID_TOOL_VIEW, L"View操作(&V)\tShift+V"},
               {MF_STRING, ID_TOOL_MOVE, L"移動(M)\tShift+M"},
               {MF_STRING, ID_TOOL_MOVE_LOCUS, L"移動(軌跡つき)(&L)\tShift+L"},
               {MF_STRING, ID_TOOL_BALLOON, L"バルーン作成(&B)\tShift+B"}}},
             {MF_POPUP,
              0,
              L"表示(&V)",
              {{MF_STRING, ID_VIEW_FIT, L"フィット(&F)\tCtrl+F"},
               {kSep},
               {MF_STRING, ID_VIEW_MENUBAR, L"メニュー バー(&M)"},
               {MF_STRING, AFX_IDW_STATUS_BAR, L"ステータス バー(&S)"},
               {MF_STRING, ID_VIEW_CAMERA_BAR, L"カメラ(&C)"},
               {MF_STRING, ID_VIEW_ASSEMBLY_BAR, L"アセンブリ(&A)"}}},
             {MF_POPUP, 0, L"ヘルプ(&H)", {{MF_STRING, ID_APP_ABOUT, L"バージョン情報 Merovant(&A)..."}}},
             {MF_POPUP,
              0,
              L"debug",
              {{MF_STRING, ID_FILE_SAVE_OBJ, L"OBJを保存(&S)"},
               {MF_STRING, ID_FILE_EXPORT_SVG, L"SVGを書き出し(&V)"}}}});
        KyRegisterMenuResource(nullptr, IDR_POPUP_MENU,
                               {{MF_POPUP,
                                 0,
                                 L"TREE POPUP",
                                 {{MF_STRING, ID_TREE_PROPERTY, L"プロパティ(&P)"},
                                  {MF_STRING, ID_TREE_LOCUS, L"軌跡表示オンオフ切り替え(&O)"},
                                  {kSep},
                                  {MF_STRING, ID_TREE_STEP_FORWARD, L"1つ進む(&N)"},
                                  {MF_STRING, ID_TREE_STEP_BACK, L"1つ戻る(&B)"},
                                  {MF_STRING, ID_TREE_RESET_MOVE, L"パーツ移動のリセット(&R)"},
                                  {kSep},
                                  {MF_STRING, ID_TREE_NUMERIC_MOVE, L"移動 数値指定(&M)\tCtrl+Shift+M"}}},
                                {MF_POPUP,
                                 0,
                                 L"PARTS POPUP",
                                 {{MF_STRING, ID_PARTS_PROPERTY, L"プロパティ(&P)"},
                                  {MF_STRING, ID_PARTS_LOCUS, L"軌跡表示オンオフ切り替え(&O)"},
                                  {kSep},
                                  {MF_STRING, ID_PARTS_STEP_FORWARD, L"1つ進む(&N)"},
                                  {MF_STRING, ID_PARTS_STEP_BACK, L"1つ戻る(&B)"},
                                  {MF_STRING, ID_PARTS_RESET_MOVE, L"パーツ移動のリセット(&R)"},
                                  {kSep},
                                  {MF_STRING, ID_EDIT_NUMERIC_MOVE, L"移動 数値指定(&M)...\tCtrl+Shift+M"}}}});

        constexpr BYTE kV = FVIRTKEY, kC = FVIRTKEY | FCONTROL, kCS = FVIRTKEY | FCONTROL | FSHIFT,
                       kS = FVIRTKEY | FSHIFT;
        KyRegisterAcceleratorResource(nullptr, IDR_MAINFRAME,
                                      {{FVIRTKEY | FALT, VK_F4, ID_APP_EXIT},
                                       {kCS, 'A', ID_APP_SETTING},
                                       {kCS, 'V', ID_SVG_SETTING},
                                       {kCS, '3', ID_FILE_IMPORT_3DM},
                                       {kC, 'O', ID_FILE_OPEN_PARTS},
                                       {kC, 'S', ID_FILE_SAVE_PARTS},
                                       {kCS, 'S', ID_FILE_SAVE_PARTS_AS},
                                       {kC, 'P', ID_FILE_PRINT_DATA},
                                       {kC, 'Z', ID_EDIT_UNDO_MOVE},
                                       {kC, 'Y', ID_EDIT_REDO_MOVE},
                                       {kCS, 'B', ID_EDIT_RESET_BALLOON},
                                       {kCS, 'M', ID_EDIT_NUMERIC_MOVE},
                                       {kC, 'F', ID_VIEW_FIT},
                                       {kS, 'V', ID_TOOL_VIEW},
                                       {kS, 'M', ID_TOOL_MOVE},
                                       {kS, 'L', ID_TOOL_MOVE_LOCUS},
                                       {kS, 'B', ID_TOOL_BALLOON},
                                       {kV, VK_F6, ID_NEXT_PANE},
                                       {kS, VK_F6, ID_PREV_PANE}});
    }
};
const ResourceRegistration kResources;

}  // namespace

void RegisterProgramIcon()
{
    static bool done = false;
    if (done) return;
    done = true;
    // A blue tile with a light frame and a light centre bar, 32 pixels square.
    constexpr int kSize = 32;
    std::vector<std::uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
            const bool bar = y >= 14 && y < 18 && x >= 6 && x < kSize - 6;
            pixels[static_cast<std::size_t>(y * kSize + x)] = frame || bar ? 0xFFE8F0FFu : 0xFF2050A0u;
        }
    CBitmap color;
    color.CreateBitmap(kSize, kSize, 1, 32, pixels.data());
    ICONINFO info{TRUE, 0, 0, nullptr, static_cast<HBITMAP>(color.GetSafeHandle())};
    if (const HICON icon = ::CreateIconIndirect(&info)) KyRegisterIcon(AfxGetInstanceHandle(), IDR_MAINFRAME, icon);
}

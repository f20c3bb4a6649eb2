// Strings, dialog templates and the image strip of the camera palette.
#include <afxwin.h>
#include <atlimage.h>

#include "CameraResourceIds.h"

namespace KyUI {

namespace {

// Each row holds an id, the English text and the Japanese one. The header names only the first id
// of the runs from 2084 and from 2135, so the plain numbers here must move along with it.
const kywin32::StringResource kCameraStrings[] = {
    {2084, L"XY", L"XY"},
    {2085, L"YX", L"YX"},
    {2086, L"YZ", L"YZ"},
    {2087, L"ZY", L"ZY"},
    {2088, L"ZX", L"ZX"},
    {2089, L"XZ", L"XZ"},
    {2090, L"XYZ", L"XYZ"},
    {2091, L"YXZ", L"YXZ"},
    {IDS_KYUI_CAMERA_USER_FOLDER, L"User Setting", L"ユーザ設定"},
    {IDS_KYUI_CAMERA_NAME_FORMAT, L"Camera%d", L"視点%d"},
    {IDS_KYUI_CAMERA_NAME_EMPTY, L"Please enter a name.", L"名称を入力してください"},
    {IDS_KYUI_CAMERA_DEFAULT_FOLDER, L"Default", L"デフォルト"},
    {2135, L"Perspective+X/+Y", L"透視+X/+Y"},
    {2136, L"Perspective+X/-Y", L"透視+X/-Y"},
    {2137, L"Perspective-X/-Y", L"透視-X/-Y"},
    {2138, L"Perspective-X/+Y", L"透視-X/+Y"},
    {2139, L"Top", L"上面"},
    {2140, L"Bottom", L"下面"},
    {2141, L"Right", L"右側面"},
    {2142, L"Left", L"左側面"},
    {2143, L"Front", L"正面"},
    {2144, L"Back", L"背面"},
};
KY_REGISTER_STRING_TABLE(kCameraStrings);

KyDialogTemplate CameraTemplate()
{
    using namespace KyDlg;
    // TVS_EDITLABELS lets labels be edited in place, and TVS_SHOWSELALWAYS keeps the selection
    // visible while another window has the focus.
    const DWORD tree =
        WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
    return KyDialogTemplate(
        Text(L"Camera", L"カメラ"), WS_CHILD | DS_SETFONT,
        Column({Control(WC_TREEVIEWW, IDC_KYUI_CAMERA_TREE, {}, tree).Stretched(),
                Row({Stretch(), Push(IDC_KYUI_CAMERA_ADD, Text(L"Camera registration", L"カメラ登録"))})}),
        120, 160);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_CAMERA, CameraTemplate);

KyDialogTemplate CameraNameTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L"Camera Name Setting", L"カメラ名称設定"),
                            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                            Column({Edit(IDC_KYUI_CAMERA_NAME).MinSize(150, 14), Buttons({IDOK, IDCANCEL})}));
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_CAMERA_NAME, CameraNameTemplate);

// 17 images of 16 x 16 on black (the mask colour): 0 a saved camera, 1 to 8 and 13 to 16 the default directions,
// 9 and 10 the folders, 11 and 12 spare.
HBITMAP CameraIcons()
{
    constexpr int kCount = 17;
    CImage image;
    // The strip measures 272 x 16 pixels. On failure the null result makes the caller skip the
    // registration.
    if (!image.Create(16 * kCount, 16, 24)) return nullptr;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * kCount; ++x) image.SetPixel(x, y, RGB(0, 0, 0));
    // Both corners are included and count within one image, so they must stay between 0 and 15 or
    // the fill runs into the neighbour. Column 1 of image 2 is pixel 33 of the strip.
    auto fill = [&](int index, int x0, int y0, int x1, int y1, COLORREF c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) image.SetPixel(index * 16 + x, y, c);
    };
    // A camera body with its lens.
    auto camera = [&](int index, COLORREF body) {
        fill(index, 1, 5, 11, 13, body);
        fill(index, 12, 7, 14, 11, RGB(96, 96, 96));
        fill(index, 3, 3, 6, 4, body);
        fill(index, 4, 7, 8, 11, RGB(255, 255, 255));
    };
    camera(0, RGB(0, 96, 208));
    for (int i = 1; i <= 8; ++i) {
        camera(i, RGB(64, 160, 64));
        // Rows 14 and 15 lie below the camera body, which ends at row 13. The bar covers 2 pixels
        // for image 1 and 9 for image 8.
        fill(i, 1, 14, 1 + i, 15, RGB(255, 255, 0));  // the direction's number as a bar
    }
    for (int i = 13; i <= 16; ++i) {
        camera(i, RGB(176, 64, 176));
        // Only four images share this colour, so the bar grows by two pixels each: 3 for image 13,
        // 9 for image 16.
        fill(i, 1, 14, 1 + (i - 12) * 2, 15, RGB(255, 255, 0));
    }
    // Later fills cover earlier ones: the tab, the body, then the lighter inside that leaves a
    // border of one pixel. Image 10 differs from the others only in its inner colour.
    for (int i : {9, 10, 11, 12}) {
        fill(i, 1, 3, 6, 4, RGB(176, 128, 0));
        fill(i, 1, 5, 14, 13, RGB(176, 128, 0));
        fill(i, 2, 6, 13, 12, i == 10 ? RGB(255, 200, 120) : RGB(255, 224, 32));
    }
    // Detach hands the bitmap to the caller, who must delete it; otherwise the CImage would
    // destroy it on return.
    return image.Detach();
}

// The value itself carries nothing; initialising it runs the registration when the library is
// loaded.
const bool g_cameraIcons = [] {
    if (const HBITMAP bitmap = CameraIcons()) {
        // This library's handle straight from an address in it: the module's own handle may not be set yet.
        KyRegisterBitmapResource(KyModuleFromAddress(reinterpret_cast<const void*>(&CameraIcons)),
                                 IDB_KYUI_CAMERA_ICONS, bitmap);
        ::DeleteObject(bitmap);
    }
    return true;
}();

}  // namespace

}  // namespace KyUI

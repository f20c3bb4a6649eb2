// A picture of the dialog with Japanese headers, a sort arrow and an open filter popup, as the screen shows it
// under Xvfb (else as Qt renders it), saved in the build folder.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <set>

#include "SpreadSheetTestSupport.h"

namespace KySheetTest {
namespace {

using namespace KyUI;
using KyUITest::Pump;

QImage ScreenOf(QWidget* w)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        Pump(150);
        if (QScreen* screen = w->screen()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            const QImage image = screen->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
            if (!image.isNull()) return image;
        }
    }
    return w->grab().toImage();
}

int Colors(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(DialogTest, ScreenshotWithJapaneseHeadersSortArrowAndFilterPopup)
{
    // 名前 (name), 数量 (quantity), 備考 (note), in UTF-8, the code page of the test locale.
    Show(
        "\xE5\x90\x8D\xE5\x89\x8D,\xE6\x95\xB0\xE9\x87\x8F,\xE5\x82\x99\xE8\x80\x83\r\n"
        "\xE6\x9D\xB1\xE4\xBA\xAC,10,\xE9\xA6\x96\xE9\x83\xBD\r\n"
        "\xE5\xA4\xA7\xE9\x98\xAA,9,\r\n"
        "\xE4\xBA\xAC\xE9\x83\xBD,2.5,\xE5\x8F\xA4\xE9\x83\xBD\r\n"
        "\xE5\x90\x8D\xE5\x8F\xA4\xE5\xB1\x8B,abc,nan\r\n");
    EXPECT_EQ(std::wstring(Grid().GridCellGet(0, 0, 0, -1)->GetText()), L"\u540D\u524D");
    Click(HeaderTextPoint(1));
    ASSERT_EQ(Grid().GetSortColumn(), 1);
    Grid().SetSelectionRange({1}, 3, true);
    const QImage sorted = ScreenOf(parent.KyWidget());
    ASSERT_FALSE(sorted.isNull());
    sorted.save(QStringLiteral(KY_SCREENSHOT_DIR "/spreadsheet_sorted.png"));
    EXPECT_GT(Colors(sorted), 4);

    Grid().OpenFilterPopup(1);
    ASSERT_NE(Grid().GetFilterPopup(), nullptr);
    EXPECT_EQ(PopupTexts(), (std::vector<std::wstring>{L"(Show All)", L"abc", L"2.500000", L"9", L"10"}));
    Pump(50);
    const QImage popup = ScreenOf(parent.KyWidget());
    popup.save(QStringLiteral(KY_SCREENSHOT_DIR "/spreadsheet_filter_popup.png"));
    EXPECT_NE(popup, sorted);
}

}  // namespace
}  // namespace KySheetTest

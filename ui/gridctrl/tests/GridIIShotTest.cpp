// Pictures of an open in-place edit, a title tip over its cell and the first page of a print-out (pdftoppm,
// skipped without poppler-utils), saved in the build folder.
#include <QGuiApplication>
#include <QPainter>

#include <filesystem>

#include "GridIITestSupport.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Key;
using KyUITest::Pump;

class GridIIShot : public LiveGridTest {};

TEST_F(GridIIShot, AnOpenEditWithJapaneseText)
{
    MakeGrid(6, 4);
    grid->SetFocus();
    grid->SetFocusCell(2, 2);
    Key(Widget(), Qt::Key_unknown, Qt::NoModifier, QString::fromStdWString(L"\u65E5\u672C\u8A9E"));
    Pump();
    CEdit* edit = grid->EditOf(2, 2);
    ASSERT_NE(edit, nullptr);
    // The first character starts the edit; the rest follow it in order.
    CString typed;
    edit->GetWindowText(typed);
    EXPECT_EQ(std::wstring(typed.GetString()), L"\u65E5\u672C\u8A9E");
    const QImage image = ShotOf(Widget());
    SaveShot(image, "grid_edit.png");
    // The edit covers its cell (it shows the typed text over the grid's own).
    CRect cell, shown;
    grid->GetCellRect(2, 2, cell);
    edit->GetWindowRect(shown);
    grid->ScreenToClient(shown);
    EXPECT_LE(shown.left, cell.left + 1);
    EXPECT_GE(shown.right, cell.right - 1);
}

TEST_F(GridIIShot, ATitleTipOverItsCutOffCell)
{
    MakeGrid(6, 4);
    grid->SetColumnWidth(1, 60);
    grid->SetItemText(2, 1, L"a long text that is cut off");
    grid->SetFocus();
    Pump();
    const QPoint at = CellCenter(2, 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Widget()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Widget(), &move);
    Pump(50);
    CTitleTip& tip = grid->TitleTip();
    ASSERT_TRUE(tip.IsShown());
    QImage image;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        image = ShotOf(Widget());  // the screen shows the tip window over the grid
    } else {
        image = Widget()->grab().toImage();
        QPainter painter(&image);
        painter.drawImage(Widget()->mapFromGlobal(tip.KyWidget()->mapToGlobal(QPoint(0, 0))),
                          tip.KyWidget()->grab().toImage());
    }
    SaveShot(image, "grid_title_tip.png");
    EXPECT_GT(tip.KyWidget()->width(), 60);
}

TEST_F(GridIIShot, TheFirstPrintedPage)
{
    const bool poppler = KyTest::RunProcess({"pdftoppm", "-v"}).exitCode == 0;
    if (!poppler) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    MakeGrid(60, 8);
    for (int c = 1; c < 8; c++) grid->SetItemText(0, c, (L"Column " + std::to_wstring(c)).c_str());
    KyTest::TempDir tmp;
    const auto pdf = tmp / "page.pdf";
    KyQueueDialogAnswer([pdf](CDialog& d) { static_cast<CPrintDialog&>(d).KyChoose(pdf.wstring().c_str()); });
    grid->Print(nullptr);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string out = std::string(KY_SCREENSHOT_DIR) + "/grid_print_page";
    const KyTest::ProcessResult result =
        KyTest::RunProcess({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf.string(), out});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    QImage page(QString::fromStdString(out + ".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.height(), page.width()) << "an A4 portrait page";
}

}  // namespace
}  // namespace KyGridTest

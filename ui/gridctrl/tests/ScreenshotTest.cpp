// Screenshots of the grid for a person to look at, saved to the build folder: run under Xvfb with
// QT_QPA_PLATFORM=xcb for the real window system (offscreen they are saved too).
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Pump;

QString ShotPath(const char* name)
{
    return QStringLiteral(KY_SCREENSHOT_DIR "/") + QString::fromLatin1(name);
}

// The picture of the window as the screen shows it, with its child widgets (scroll bars, the sizing band).
QImage Shot(QWidget* w)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        Pump(100);
        if (QScreen* screen = w->screen()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            const QImage image = screen->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
            if (!image.isNull()) return image;
        }
    }
    return w->grab().toImage();
}

class Screenshot : public GridTest {};

TEST_F(Screenshot, FixedCellsJapaneseImagesSelectionFocusArrowAndSizing)
{
    MakeGrid(12, 6, 1, 1, 560, 300);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1));
    for (COLORREF c : {RGB(220, 40, 40), RGB(40, 140, 220)}) {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap bmp;
        CDC* screen = CDC::FromHandle(::GetDC(nullptr));
        bmp.CreateCompatibleBitmap(screen, 16, 16);
        ::ReleaseDC(nullptr, screen->m_hDC);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 255));
        CBrush brush(c);
        CBrush* oldBrush = mem.SelectObject(&brush);
        mem.Ellipse(1, 1, 15, 15);
        mem.SelectObject(oldBrush);
        mem.SelectObject(old);
        images.Add(&bmp, RGB(255, 0, 255));
    }
    grid->SetImageList(&images);
    const wchar_t* heads[] = {L"", L"部品名", L"数量", L"材質", L"重量 (kg)", L"備考"};
    for (int c = 0; c < 6; c++) grid->SetItemText(0, c, heads[c]);
    const wchar_t* parts[] = {L"歯車",   L"軸",   L"軸受", L"ハウジング", L"カバー",  L"ボルト M8",
                              L"ナット", L"座金", L"キー", L"シール",     L"スペーサ"};
    for (int r = 1; r < 12; r++) {
        grid->SetItemTextFmt(r, 0, L"%d", r);
        grid->SetItemText(r, 1, parts[r - 1]);
        grid->SetItemTextFmt(r, 2, L"%d", (r * 7) % 13 + 1);
        grid->SetItemText(r, 3, r % 2 ? L"鋼 S45C" : L"アルミ A5052");
        grid->SetItemTextFmt(r, 4, L"%d.%d", r, (r * 3) % 10);
        grid->SetItemImage(r, 1, r % 2);
    }
    grid->AutoSize();  // rows tall enough for the 16-pixel images
    // Room for the sort arrow beside the heading.
    grid->SetColumnWidth(2, grid->GetColumnWidth(2) + 16);
    grid->SetSortColumn(2);
    grid->SetSortAscending(TRUE);
    grid->SetFocusCell(4, 2);
    grid->SetSelectedRange(3, 1, 5, 3);
    // Filling the cells repaints nothing by itself: the program refreshes once it is done.
    grid->Refresh();
    Pump(50);
    EXPECT_TRUE(Shot(grid->KyWidget()).save(ShotPath("grid-cells.png")));
    // A column being sized: the press on the divider, a move, the band shown; then released.
    CPoint origin;
    ASSERT_TRUE(grid->GetCellOrigin(0, 3, &origin));
    const QPoint divider(origin.x - 1, 8);
    QMouseEvent over(QEvent::MouseMove, QPointF(divider), QPointF(Widget()->mapToGlobal(divider)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &over);
    KyUITest::Press(Widget(), divider, Qt::LeftButton, Qt::NoModifier, {divider + QPoint(60, 0)}, false);
    Pump(50);
    CRect band;
    EXPECT_TRUE(KyGetSizingBand(grid->GetSafeHwnd(), band));
    EXPECT_TRUE(Shot(grid->KyWidget()).save(ShotPath("grid-sizing.png")));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(divider + QPoint(60, 0)),
                   QPointF(Widget()->mapToGlobal(divider + QPoint(60, 0))), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(Widget(), &up);
    Pump();
    grid->SetImageList(nullptr);
}

TEST_F(Screenshot, MillionRowVirtualGridAtItsEnd)
{
    MakeGrid(2, 2, 1, 1, 560, 300);
    grid->SetVirtualMode(TRUE);
    grid->SetCallbackFunc(
        [](GV_DISPINFO* d, LPARAM) {
            if (d->item.row == 0)
                d->item.strText.Format(L"列 %d", d->item.col);
            else if (d->item.col == 0)
                d->item.strText.Format(L"%d", d->item.row);
            else
                d->item.strText.Format(L"%d:%d", d->item.row, d->item.col);
            return 0;
        },
        0);
    grid->SetRowCount(1000000);
    grid->SetColumnCount(20);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetColumnWidth(0, 70);
    grid->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    Pump(50);
    EXPECT_TRUE(grid->IsCellVisible(999999, 1));
    EXPECT_TRUE(Shot(grid->KyWidget()).save(ShotPath("grid-virtual-end.png")));
}

}  // namespace
}  // namespace KyGridTest

/*
 * Builds one live grid per popup parent and takes pictures of widgets for the tests. SetUp hooks
 * both parents before a grid exists, so what MakeGrid itself sets off lands in the shared notices
 * list too, and Count totals that list by code. TearDown deletes the grids before it destroys the
 * parents' windows.
 */
#include "GridIITestSupport.h"

#include <QGuiApplication>
#include <QScreen>

namespace KyGridTest {

using namespace KyUI;

void LiveGridTest::SetUp()
{
    WindowTest::SetUp();
    for (GridParent* p : {&parent, &parent2})
        p->onNotify = [this](NMHDR* hdr) {
            // These two codes carry other structures than NM_GRIDVIEW, so they must leave before
            // the cast below reads iRow and iColumn.
            if (hdr->code == LVN_GETDISPINFOW || hdr->code == LVN_ODCACHEHINT) return;
            const auto* nm = reinterpret_cast<NM_GRIDVIEW*>(hdr);
            notices.push_back({hdr->code, nm->iRow, nm->iColumn});
        };
}

void LiveGridTest::TearDown()
{
    KySetDragDropHook(nullptr);
    delete grid;
    delete grid2;
    grid = grid2 = nullptr;
    for (GridParent* p : {&parent, &parent2})
        if (p->m_hWnd) p->DestroyWindow();
    WindowTest::TearDown();
}

LiveGrid* LiveGridTest::MakeGrid(int rows, int cols, int cx, int cy, GridParent* owner)
{
    GridParent& p = owner ? *owner : parent;
    auto* g = new LiveGrid(rows, cols, 1, 1);
    // The second parent starts at x 420, so beside a first one of the default width 400 it leaves
    // a gap of 20 and neither covers the other.
    EXPECT_TRUE(p.CreateEx(0, nullptr, L"Grid parent", WS_POPUP | WS_VISIBLE,
                           CRect(owner == &parent2 ? 420 : 0, 0, cx + (owner == &parent2 ? 420 : 0), cy), nullptr, 0));
    EXPECT_TRUE(g->Create(CRect(0, 0, cx, cy), &p, 1234, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    for (int r = 1; r < rows; r++)
        for (int c = 1; c < cols; c++) g->SetItemText(r, c, (std::to_wstring(r) + L"," + std::to_wstring(c)).c_str());
    // Under a display the window must be active for the focus (and so the tips) to come.
    if (QWidget* top = p.KyWidget()) {
        top->activateWindow();
        // The wait is bounded: where activation never comes, the test goes on after 50 rounds
        // instead of hanging.
        for (int i = 0; i < 50 && !top->isActiveWindow(); i++) KyUITest::Pump(10);
    }
    KyUITest::Pump();
    if (&p == &parent2)
        grid2 = g;
    else
        grid = g;
    return g;
}

QPoint LiveGridTest::CellCenter(int row, int col, LiveGrid* g)
{
    CRect rc;
    EXPECT_TRUE((g ? g : grid)->GetCellRect(row, col, rc));
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

int LiveGridTest::Count(UINT code) const
{
    int n = 0;
    for (const GridNotice& notice : notices) n += notice.code == code;
    return n;
}

QImage ShotOf(QWidget* w)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        KyUITest::Pump(100);
        if (QScreen* screen = w->screen()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            const QImage image = screen->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
            // A null grab falls through to Qt's own rendering below.
            if (!image.isNull()) return image;
        }
    }
    return w->grab().toImage();
}

void SaveShot(const QImage& image, const char* name)
{
    image.save(QStringLiteral(KY_SCREENSHOT_DIR "/") + QString::fromLatin1(name));
}

}  // namespace KyGridTest

// Widget kinds in a 3D view under an X server (Xvfb in the test run): each case runs in a child process on Qt's
// xcb platform; the cursor is placed with SetCursorPos and what the view shows is grabbed from the X server.
#include <GL/glew.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <atlimage.h>

#include <cstdlib>
#include <set>
#include <string>

#include "RenderTestSupport.h"
#include "ViewFixture.h"
#include "kyinteraction/KyvTextureWidget.h"
#include "kyinteraction/KyvWidgetBar.h"
#include "kyinteraction/KyvWidgetButton.h"
#include "kyinteraction/KyvWidgetDragHandler.h"
#include "kyinteraction/KyvWidgetViewOperation.h"
#include "kymodel/KymModel.h"
#include "kyrender/CoreModule.h"
#include "kyrender/KyvView.h"
#include "kyrender/KyvViewOperation.h"
#include "kyrender/KywDocument.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"
#include "kywin32/TimingOverride.h"

namespace {

using namespace KyRenderTest;
using namespace KyInteractionTest;
using Ky::KyvView;

QRgb Rgb(int r, int g, int b)
{
    // qRgb sets the top byte to 0xFF; the mask drops it, so the value compares equal to what At
    // returns, which is cut the same way.
    return qRgb(r, g, b) & 0xFFFFFF;
}
QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

class CountingButton : public Ky::KyvWidgetButton {
public:
    using KyvWidgetButton::KyvWidgetButton;
    int clicks = 0;
    void OnClick(UINT, CPoint) override { ++clicks; }
};

// An operation whose state the test sets.
class TestOperation : public Ky::KyvViewOperation {
public:
    bool enabled = true, running = false;
    int runs = 0;

protected:
    // Counts the run and reports success in one expression, since the count is above zero after
    // the increment.
    bool OnExecute(KyvView*) override { return ++runs > 0; }
    // A null view counts as disabled whatever the flag says, which the "detached" row of the tint
    // table relies on.
    bool OnIsEnable(const KyvView* view) const override { return enabled && view; }
    bool OnIsRunning(const KyvView*) const override { return running; }
};

// Milliseconds, moved by hand. Time stands still between two assignments, so a fade can be sampled
// at an exact instant.
DWORD g_now = 1000;
DWORD TestClock()
{
    return g_now;
}

// One step in a sequence applied to the same button, so each row also checks the change from the
// row before it.
struct ColorRow {
    const char* what;
    bool enabled, selected;
    ON_Color back, text;
};

// Runs the real work only in the child process that WidgetTest starts; in the parent the guard
// skips it.
TEST(WidgetChild, ButtonStatesColorsAndClicks)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    ASSERT_NE(fx.view, nullptr);
    ASSERT_TRUE(fx.Exposed());

    auto button = std::make_shared<CountingButton>(CRect(20, 20, 120, 60), L"Go", 14);
    EXPECT_FLOAT_EQ(button->GetVisibility(), 0.3f);
    fx.view->AddWidget(button);
    // Outside the button's 20 to 120 by 20 to 60, so the next grab shows the look at rest.
    fx.Cursor(300, 250);
    QImage shot = fx.Grab();
    // The point (60, 20) lies on the top edge of the rectangle, so it samples the outline and not
    // the fill or the text.
    EXPECT_EQ(At(shot, 60, 20), Rgb(255, 255, 0)) << "outline in the fill colour at alpha 1";
    fx.Cursor(60, 40);
    shot = fx.Grab();
    EXPECT_EQ(At(shot, 60, 20), Rgb(255, 0, 0)) << "under the cursor";

    // A click fires on release over the enabled button.
    fx.Send(WM_MOUSEMOVE, 60, 40);
    // The release below counts as a click only on an active button, so the test stops here if the
    // move did not activate it.
    ASSERT_TRUE(button->IsActive());
    fx.Send(WM_LBUTTONUP, 60, 40);
    EXPECT_EQ(button->clicks, 1);

    const ColorRow rows[] = {
        {"enabled", true, false, ON_Color(255, 255, 0), ON_Color(0, 0, 255)},
        {"disabled", false, false, ON_Color(127, 127, 127), ON_Color(127, 127, 127)},
        {"disabled, selected", false, true, ON_Color(255, 0, 255), ON_Color(0, 0, 255)},
        {"enabled, selected", true, true, ON_Color(255, 0, 255), ON_Color(0, 0, 255)},
        {"enabled again", true, false, ON_Color(255, 255, 0), ON_Color(0, 0, 255)},
    };
    for (const ColorRow& row : rows) {
        button->Enable(row.enabled);
        button->Select(row.selected);
        EXPECT_EQ(button->IsEnable(), row.enabled) << row.what;
        EXPECT_EQ(button->IsSelected(), row.selected) << row.what;
        // The cast packs all four channels into one number, so a difference in alpha fails as
        // well. Selection goes before the enabled state for the background: a selected button is
        // magenta even when disabled.
        EXPECT_EQ(static_cast<unsigned>(button->GetBackColor()), static_cast<unsigned>(row.back)) << row.what;
        EXPECT_EQ(static_cast<unsigned>(button->GetTextColor()), static_cast<unsigned>(row.text)) << row.what;
        EXPECT_EQ(static_cast<unsigned>(button->GetHoverBackColor()), static_cast<unsigned>(ON_Color(255, 0, 0)));
    }

    // Disabled: never hit, so the next move deactivates it and a release no longer clicks.
    button->Enable(false);
    // The point is well inside the rectangle, so only the disabled state can explain the miss.
    EXPECT_FALSE(button->IsHit(CPoint(60, 40)));
    fx.Send(WM_MOUSEMOVE, 61, 40);
    EXPECT_FALSE(button->IsActive());
    fx.Send(WM_LBUTTONUP, 61, 40);
    EXPECT_EQ(button->clicks, 1);
    shot = fx.Grab();
    // The cursor has not been placed anew since it was put at (60, 40); the moves in between were
    // only messages. The grey is therefore drawn with the cursor still over the button.
    EXPECT_EQ(At(shot, 60, 20), Rgb(127, 127, 127)) << "grey even under the cursor: not hit";
}

struct LayoutRow {
    bool vertical;
    CPoint first, second;
    CRect bar;
};

TEST(WidgetChild, BarLayoutCascadeAndBand)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    // With a gap of 4 from 10, the first child starts at 14 and the second at 14 + 20 + 4 = 38;
    // the bar ends at 38 + 20 + 4 = 62 along its direction and at 14 + 20 + 4 = 38 across it.
    const LayoutRow rows[] = {{false, CPoint(14, 14), CPoint(38, 14), CRect(10, 10, 62, 38)},
                              {true, CPoint(14, 14), CPoint(14, 38), CRect(10, 10, 38, 62)}};
    for (const LayoutRow& row : rows) {
        auto bar = std::make_shared<Ky::KyvWidgetBar>(CPoint(10, 10), 4, Ky::vector4(1, 0, 0, 1), row.vertical);
        // An empty bar is a single gap in each direction: 10 + 4 = 14.
        EXPECT_EQ(bar->GetRect(), CRect(10, 10, 14, 14));
        // The children start at unrelated places to show that the bar keeps their size and sets
        // their position itself.
        auto a = std::make_shared<Ky::KyvWidgetHolder>(CRect(100, 100, 120, 120));
        auto b = std::make_shared<Ky::KyvWidgetHolder>(CRect(0, 0, 20, 20));
        bar->AddWidget(a);
        bar->AddWidget(b);
        EXPECT_EQ(a->GetRect().TopLeft(), row.first) << row.vertical;
        EXPECT_EQ(b->GetRect().TopLeft(), row.second) << row.vertical;
        EXPECT_EQ(b->GetRect().Size(), CSize(20, 20));
        EXPECT_EQ(bar->GetRect(), row.bar) << row.vertical;
    }

    // Three equal children of a horizontal bar 76 wide: the middle starts at once, the outer ones 24 × 1000 / 76
    // = 315 ms later; each fades over 500 ms. Hiding: the outer ones first (184 ms), the band after 500 ms.
    kywin32::SetTimeGetTimeOverride(&TestClock);
    g_now = 1000;
    auto bar = std::make_shared<Ky::KyvWidgetBar>(CPoint(0, 0), 4, Ky::vector4(1, 0, 0, 1), false);
    std::shared_ptr<Ky::KyvWidgetHolder> c[3];
    for (auto& child : c) {
        child = std::make_shared<Ky::KyvWidgetHolder>(CRect(0, 0, 20, 20));
        bar->AddWidget(child);
    }
    // Four gaps of 4 and three children of 20 make 76. The delays below are worked out from this
    // width, so the test stops if it differs.
    ASSERT_EQ(bar->GetRect().Width(), 76);
    // A duration of 0 takes effect at once, which gives the fade-in a known start at 0 without
    // moving the clock.
    bar->ChangeVisibility(0.0f, 0);
    EXPECT_FLOAT_EQ(c[0]->GetVisibility(), 0.0f);
    bar->ChangeVisibility(1.0f, 1000);
    struct Sample {
        DWORD at;
        float outer, middle, band;
    };
    // The outer children's centres lie 24 from the bar's centre, and half the bar, 38, is covered
    // in 500 ms: 24 / 38 × 500 = 315. At 1315 the middle child is at 315 / 500 = 0.63 while the
    // outer ones are just starting; 250 ms later they are at 0.5.
    for (const Sample& s : {Sample{1250, 0.0f, 0.5f, 0.5f}, Sample{1315, 0.0f, 0.63f, 0.63f},
                            Sample{1565, 0.5f, 1.0f, 1.0f}, Sample{1815, 1.0f, 1.0f, 1.0f}}) {
        // Nothing is drawn between the samples, so the clock has to be set before the getters are
        // read.
        g_now = s.at;
        EXPECT_NEAR(c[0]->GetVisibility(), s.outer, 0.01) << s.at;
        EXPECT_NEAR(c[2]->GetVisibility(), s.outer, 0.01) << s.at;
        EXPECT_NEAR(c[1]->GetVisibility(), s.middle, 0.01) << s.at;
        EXPECT_NEAR(bar->GetVisibility(), s.band, 0.01) << s.at;
    }
    g_now = 2000;
    bar->ChangeVisibility(0.0f, 1000);
    // Hiding runs the other way: the outer centres are 38 - 24 = 14 from the ends, so they start
    // after 14 / 38 × 500 = 184 ms and are half gone at 2434. The middle child starts at 2500 and
    // is half gone at 2750.
    for (const Sample& s : {Sample{2184, 1.0f, 1.0f, 1.0f}, Sample{2434, 0.5f, 1.0f, 1.0f},
                            Sample{2750, 0.0f, 0.5f, 0.5f}, Sample{3000, 0.0f, 0.0f, 0.0f}}) {
        g_now = s.at;
        EXPECT_NEAR(c[0]->GetVisibility(), s.outer, 0.01) << s.at;
        EXPECT_NEAR(c[1]->GetVisibility(), s.middle, 0.01) << s.at;
        EXPECT_NEAR(bar->GetVisibility(), s.band, 0.01) << s.at;
    }
    // A child's visibility when it was added caps what it reaches.
    auto text = std::make_shared<CountingButton>(CRect(0, 0, 20, 20), L"", 10);
    // A button starts at 0.3, as the button test checks, so 0.3 is the most it reaches here
    // although the bar goes to 1.
    bar->AddWidget(text);
    bar->ChangeVisibility(1.0f, 0);
    EXPECT_NEAR(text->GetVisibility(), 0.3f, 1e-6);
    // The override holds for the whole process, so it is taken out before a view is opened and
    // drawn.
    kywin32::SetTimeGetTimeOverride(nullptr);

    // At visibility 0.5 a vertical band covers the middle half of its height: 52 high about y 36, so 23 to 49.
    ViewFixture fx;
    ASSERT_NE(fx.view, nullptr);
    ASSERT_TRUE(fx.Exposed());
    auto vertical = std::make_shared<Ky::KyvWidgetBar>(CPoint(10, 10), 4, Ky::vector4(1, 0, 0, 1), true);
    vertical->AddWidget(std::make_shared<Ky::KyvWidgetHolder>(CRect(0, 0, 20, 20)));
    vertical->AddWidget(std::make_shared<Ky::KyvWidgetHolder>(CRect(0, 0, 20, 20)));
    fx.view->AddWidget(vertical);
    vertical->ChangeVisibility(0.5f, 0);
    fx.Cursor(300, 250);
    QImage shot = fx.Grab();
    // All three points are on the bar's centre line, x = 24. The band should run from 23 to 49, so
    // y = 24 is just inside its upper end and y = 18 is outside it, though still within the bar's
    // rectangle.
    const QRgb inside = shot.pixel(24, 36), above = shot.pixel(24, 18), edge = shot.pixel(24, 24);
    // The band is blended with whatever the view shows behind it, so the test asks for a clear
    // excess of red over green and not for an exact colour.
    EXPECT_GT(qRed(inside), qGreen(inside) + 60) << "band";
    EXPECT_GT(qRed(edge), qGreen(edge) + 60) << "band";
    EXPECT_LT(std::abs(qRed(above) - qGreen(above)), 30) << "outside the band";
    // The cursor must be placed before the grab, as the band is drawn differently under it.
    const QRgb hovered = [&] {
        fx.Cursor(24, 36);
        return fx.Grab().pixel(24, 36);
    }();
    EXPECT_GT(qRed(hovered) - qGreen(hovered), qRed(inside) - qGreen(inside)) << "alpha doubled under the cursor";
}

// The x of one mouse move and the left edge expected after it. The rows form one continuous drag,
// so their order matters.
struct DragRow {
    const char* what;
    int toX;
    long left;
};

TEST(WidgetChild, DragHandlerLimitsCaptureAndCursors)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    ASSERT_NE(fx.view, nullptr);
    ASSERT_TRUE(fx.Exposed());
    // The left edge starts at 105, only 5 right of the limit set below, so that the first drag
    // step runs into it.
    auto widget = std::make_shared<Ky::KyvWidgetHolder>(CRect(105, 50, 145, 90));
    fx.view->AddWidget(widget);
    auto drag = std::make_shared<Ky::KyvWidgetDragHandler>();
    widget->SetHandler(drag);
    const long left = 100;
    // Only the left side gets a limit; the null sides stay open, which the last drag row shows by
    // reaching 320.
    drag->LimitDragableArea(&left, nullptr, nullptr, nullptr);

    // The hand cursors, drawn for the core library with their hot spots.
    const HINSTANCE core = Ky::GetKyrandelCoreInstanceHandle();
    for (const auto& [id, hot] : {std::pair<UINT, QPoint>{157, QPoint(16, 17)}, {158, QPoint(16, 19)}}) {
        QCursor cursor;
        ASSERT_TRUE(KyQtCursor(LoadCursorW(core, MAKEINTRESOURCEW(id)), cursor)) << id;
        EXPECT_EQ(cursor.hotSpot(), hot) << id;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << id;
        // The lookup through the module chain must end in the core library, so that code which
        // names no module finds these cursors too.
        EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR), core) << id;
    }
    // The GetCursor checks below compare handles. They rely on LoadCursorW returning the same
    // shared handle each time for one resource.
    const HCURSOR open = LoadCursorW(core, MAKEINTRESOURCEW(157)), closed = LoadCursorW(core, MAKEINTRESOURCEW(158));

    // Not dragging: a move neither moves the widget nor is refused; the open hand shows.
    fx.Send(WM_MOUSEMOVE, 120, 60);
    ASSERT_TRUE(widget->IsActive());
    EXPECT_EQ(GetCursor(), open);
    EXPECT_TRUE(drag->OnMouseMove(0, CPoint(125, 60)));
    EXPECT_EQ(widget->GetRect(), CRect(105, 50, 145, 90));

    fx.Send(WM_LBUTTONDOWN, 120, 60, MK_LBUTTON);
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_EQ(GetCursor(), closed);
    EXPECT_EQ(GetCapture(), fx.view->m_hWnd);
    // Each move adds its step from the previous mouse position, and what the limit cuts off is
    // forgotten. From 120 to 100 gives 85, held at 100; 80 stays at 100; 90 is 10 to the right, so
    // 110 at once; 300 adds 210 and gives 320.
    const DragRow rows[] = {{"20 left against the limit", 100, 100},
                            {"further left", 80, 100},
                            {"back right at once", 90, 110},
                            {"far outside: the capture", 300, 320}};
    for (const DragRow& row : rows) {
        fx.Send(WM_MOUSEMOVE, row.toX, 60, MK_LBUTTON);
        EXPECT_EQ(widget->GetRect().left, row.left) << row.what;
        EXPECT_EQ(widget->GetRect().Width(), 40) << row.what;
    }
    fx.Send(WM_LBUTTONUP, 300, 60);
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_NE(GetCapture(), fx.view->m_hWnd);
    // A step of 100 to the left would show if the drag were still running.
    fx.Send(WM_MOUSEMOVE, 200, 60);
    EXPECT_EQ(widget->GetRect().left, 320) << "no capture after the release";

    // Deactivation during a drag ends it and gives the capture back.
    fx.Send(WM_MOUSEMOVE, 330, 60);
    ASSERT_TRUE(widget->IsActive());
    fx.Send(WM_LBUTTONDOWN, 330, 60, MK_LBUTTON);
    ASSERT_TRUE(drag->IsDragging());
    // Called directly, without a button release, so that deactivation alone has to end the drag.
    widget->Activate(0);
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_NE(GetCapture(), fx.view->m_hWnd);
    fx.Send(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(widget->GetRect().left, 320);
}

// The state set up for one row and the tint expected from it; the outline is expected to have the
// same colour.
struct TintRow {
    const char* what;
    bool attached, enabled, running, hover;
    ON_Color tint;
};

TEST(WidgetChild, ViewOperationWidgetRunsAndTints)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    ASSERT_NE(fx.view, nullptr);
    ASSERT_TRUE(fx.Exposed());
    const HINSTANCE core = Ky::GetKyrandelCoreInstanceHandle();

    // The fourteen icons: 16 × 16 bitmaps of the core library, none at 7017.
    for (UINT id : {7005u, 7006u, 7007u, 7008u, 7009u, 7010u, 7011u, 7012u, 7013u, 7014u, 7015u, 7016u, 7018u, 7019u}) {
        Ky::KyvResourceTextureWidget icon(CRect(0, 0, 16, 16), core, id);
        ASSERT_TRUE(icon.HasImage()) << id;
        CImage image;
        // Attach makes the CImage own the bitmap and free it at the end of each round.
        // LR_CREATEDIBSECTION keeps the stored pixel format, without which the check for a palette
        // would say nothing about the resource.
        image.Attach(
            static_cast<HBITMAP>(LoadImageW(core, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        EXPECT_EQ(image.GetWidth(), 16) << id;
        EXPECT_EQ(image.GetHeight(), 16) << id;
        ASSERT_TRUE(image.IsIndexed()) << id;
        // At most 16 colours fit a 4-bit palette; at least two rule out a blank icon.
        std::set<COLORREF> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) colours.insert(image.GetPixel(x, y));
        EXPECT_LE(colours.size(), 16u) << id;
        EXPECT_GE(colours.size(), 2u) << id;
    }
    EXPECT_FALSE(Ky::KyvResourceTextureWidget(CRect(0, 0, 16, 16), core, 7017).HasImage());

    // Over the perspective toggle: a click runs it; yellow while perspective is on.
    auto toggle = std::make_shared<Ky::KyvWidgetViewOperation>(CRect(200, 20, 232, 52), core, 7019,
                                                               std::make_shared<Ky::KyvViewOperationChangePerseMode>());
    fx.view->AddWidget(toggle);
    fx.Cursor(216, 36);
    fx.Send(WM_MOUSEMOVE, 216, 36);
    ASSERT_TRUE(toggle->IsActive());
    // The starting mode is read and not assumed, so the click is only expected to flip it.
    const bool perspective = fx.view->IsPerspectiveMode();
    fx.Send(WM_LBUTTONUP, 216, 36);
    EXPECT_NE(fx.view->IsPerspectiveMode(), perspective);
    ON_Color tint, outline;
    fx.Cursor(300, 250);
    // Clicks once more if the first click turned perspective off, as the yellow tint needs it on.
    // The cursor was moved away first, because the red of the hover state would win over yellow.
    if (!fx.view->IsPerspectiveMode()) fx.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(216, 36));
    toggle->OnSelectColor(tint, outline);
    EXPECT_EQ(static_cast<unsigned>(tint), static_cast<unsigned>(ON_Color(255, 255, 0, 255)));

    // The tint table, alpha from the visibility.
    auto operation = std::make_shared<TestOperation>();
    auto widget = std::make_shared<Ky::KyvWidgetViewOperation>(CRect(250, 20, 282, 52), core, 7005, operation);
    // The rows fix the precedence: not attached or disabled gives grey, then the cursor gives red,
    // then running gives yellow, and white is left for idle.
    const TintRow rows[] = {
        {"detached", false, true, false, false, ON_Color(127, 127, 127, 255)},
        {"disabled, under the cursor", true, false, true, true, ON_Color(127, 127, 127, 255)},
        {"under the cursor, running", true, true, true, true, ON_Color(255, 0, 0, 255)},
        {"running", true, true, true, false, ON_Color(255, 255, 0, 255)},
        {"idle", true, true, false, false, ON_Color(255, 255, 255, 255)},
    };
    for (const TintRow& row : rows) {
        // The first row needs the widget without a view. The first attached row adds it, and the
        // check on GetView keeps later rows from adding it twice.
        if (row.attached && !widget->GetView()) fx.view->AddWidget(widget);
        operation->enabled = row.enabled;
        operation->running = row.running;
        // (266, 36) is the centre of the widget. No move message is sent with it, so the tint has
        // to come from the cursor's position.
        fx.Cursor(row.hover ? 266 : 300, row.hover ? 36 : 250);
        widget->OnSelectColor(tint, outline);
        EXPECT_EQ(static_cast<unsigned>(tint), static_cast<unsigned>(row.tint)) << row.what;
        EXPECT_EQ(static_cast<unsigned>(outline), static_cast<unsigned>(row.tint)) << row.what;
    }
    widget->ChangeVisibility(0.5f, 0);
    widget->OnSelectColor(tint, outline);
    // 0.5 × 255 = 127.5, cut down to 127.
    EXPECT_EQ(tint.Alpha(), 127);
    widget->ChangeVisibility(1.0f, 0);

    // A click on a disabled operation is consumed without running it.
    operation->enabled = false;
    // The handler returns true in both states, so only the run counter tells whether the operation
    // was executed.
    EXPECT_TRUE(widget->OnLButtonUp(0, CPoint(266, 36)));
    EXPECT_EQ(operation->runs, 0);
    operation->enabled = true;
    EXPECT_TRUE(widget->OnLButtonUp(0, CPoint(266, 36)));
    EXPECT_EQ(operation->runs, 1);

    // The default colour set of a plain texture widget away from the cursor.
    auto plain = std::make_shared<Ky::KyvResourceTextureWidget>(CRect(300, 20, 332, 52), core, 7013);
    fx.view->AddWidget(plain);
    plain->OnSelectColor(tint, outline);
    EXPECT_EQ(static_cast<unsigned>(tint), static_cast<unsigned>(ON_Color(127, 127, 127, 230)));
    EXPECT_EQ(static_cast<unsigned>(outline), static_cast<unsigned>(ON_Color(0, 0, 0, 255)));

    // The texture exists from the first draw until the widget is detached; re-attached, it is made anew.
    fx.Grab();
    EXPECT_NE(plain->GetTexture(), 0u);
    Ky::KyvRenderingContext* rc = fx.view->GetWindowRenderingContext();
    ASSERT_NE(rc, nullptr);
    // Taken right before the removal, so that the difference of one belongs to this widget's
    // texture: detaching hands it to the context's unused list.
    const std::size_t unused = rc->GetUnusedTextureCount();
    fx.view->RemoveWidget(plain);
    EXPECT_EQ(plain->GetTexture(), 0u);
    EXPECT_EQ(rc->GetUnusedTextureCount(), unused + 1);
    fx.view->AddWidget(plain);
    fx.Grab();
    EXPECT_NE(plain->GetTexture(), 0u);
}

// The parameter is the name of a WidgetChild case, to be run in a process of its own.
class WidgetTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WidgetTest, UnderX)
{
    // Parent and child run the same program. Without this skip a child could start further
    // children.
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    // Forces the xcb platform for the child, whatever the parent runs on; the child's output is
    // shown if it fails.
    EXPECT_TRUE(RunChildTest(std::string("WidgetChild.") + GetParam(), {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

// Each string must match a WidgetChild test name exactly. A new case has to be listed here as
// well, since it skips itself outside a child process.
INSTANTIATE_TEST_SUITE_P(Cases, WidgetTest,
                         ::testing::Values("ButtonStatesColorsAndClicks", "BarLayoutCascadeAndBand",
                                           "DragHandlerLimitsCaptureAndCursors", "ViewOperationWidgetRunsAndTints"));

}  // namespace

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <vector>

#include "ProgressTestApp.h"
#include "kyui/ProgressCtrlX.h"

using KyUI::ProgressX::CProgressCtrlX;
namespace PX = KyUI::ProgressX;

namespace {

const COLORREF kBar = RGB(200, 0, 0), kBack = RGB(0, 0, 200), kOnBar = RGB(255, 255, 255), kOnBack = RGB(0, 255, 0);

// Records the texts drawn and can report a position of its own (the control keeps its position in range).
class RecordingBar : public CProgressCtrlX {
public:
    struct Drawn {
        CString text;
        Segment clip;
        COLORREF color;
    };
    std::vector<Drawn> drawn;
    int forcedPos = -1000;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == PBM_GETPOS && forcedPos != -1000) return forcedPos;
        return CProgressCtrlX::WindowProc(message, wParam, lParam);
    }

protected:
    void PaintClippedText(const PaintInfo& info, Segment clip, const CString& text, CPoint origin) override
    {
        drawn.push_back({text, clip, info.pDC->GetTextColor()});
        CProgressCtrlX::PaintClippedText(info, clip, text, origin);
    }
};

// Colours without alpha: the memory DC's 32-bit bitmap leaves the top byte 0, as GDI does.
QRgb Q(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

class ProgressCtrlXTest : public KyUITest::ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        m_parent = new CFrameWnd;
        ASSERT_TRUE(m_parent->Create(nullptr, L"Bar host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 100)));
        m_parent->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        m_bar.DestroyWindow();
        if (m_parent) m_parent->DestroyWindow();
        ProgressTest::TearDown();
    }
    void CreateBar(DWORD style)
    {
        ASSERT_TRUE(m_bar.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 200, 24), m_parent, 1));
        m_bar.KyWidget()->setGeometry(0, 0, 200, 24);
        m_bar.SetRange32(0, 100);
        m_bar.SetGradientColors(kBar, kBar);
        m_bar.SendMessage(PBM_SETBKCOLOR, 0, kBack);
        m_bar.SetTextColor(kOnBar, kOnBack);
    }
    QImage Shot()
    {
        m_bar.drawn.clear();
        return m_bar.KyWidget()->grab().toImage();
    }
    // Pixels of `color` in columns [x0, x1).
    static int Count(const QImage& image, int x0, int x1, COLORREF color)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x) n += At(image, x, y) == Q(color);
        return n;
    }
    CFrameWnd* m_parent = nullptr;
    RecordingBar m_bar;
};

// "50%" over the fill edge: the fill's part in the text colour over the bar, the rest in the other one.
TEST_F(ProgressCtrlXTest, HalfFullPercentTextInTwoColors)
{
    CreateBar(PBS_SMOOTH);
    m_bar.SetTextFormat(L"%d%%", PX::PBS_SHOW_PERCENT);
    m_bar.SetPos(50);
    const QImage image = Shot();
    ASSERT_EQ(image.width(), 200);
    ASSERT_EQ(m_bar.drawn.size(), 2u);
    EXPECT_EQ(m_bar.drawn[0].text, CString(L"50%"));
    EXPECT_EQ(m_bar.drawn[0].color, kOnBar);
    EXPECT_EQ(m_bar.drawn[0].clip.start, 0);
    EXPECT_EQ(m_bar.drawn[0].clip.end, 100);
    EXPECT_EQ(m_bar.drawn[1].color, kOnBack);
    EXPECT_EQ(m_bar.drawn[1].clip.start, 100);
    EXPECT_EQ(m_bar.drawn[1].clip.end, 200);
    // The corners show the fill and the background; the text straddles the edge in both colours.
    EXPECT_EQ(At(image, 2, 2), Q(kBar));
    EXPECT_EQ(At(image, 197, 2), Q(kBack));
    EXPECT_GT(Count(image, 80, 100, kOnBar), 0);
    EXPECT_GT(Count(image, 100, 120, kOnBack), 0);
    EXPECT_EQ(Count(image, 100, 200, kOnBar), 0);
    EXPECT_EQ(Count(image, 0, 100, kOnBack), 0);
    EXPECT_EQ(Count(image, 0, 100, kBack), 0);

    // Without the text bits nothing is written.
    m_bar.SetTextFormat(nullptr, 0);
    EXPECT_EQ((m_bar.GetStyle() & PX::PBS_SHOW_TEXTONLY), 0u);
    Shot();
    EXPECT_TRUE(m_bar.drawn.empty());
}

// A position outside the range paints the background only.
TEST_F(ProgressCtrlXTest, PositionOutsideTheRangePaintsOnlyTheBackground)
{
    CreateBar(PBS_SMOOTH);
    m_bar.SetTextFormat(L"%d%%", PX::PBS_SHOW_PERCENT);
    for (int pos : {150, -5}) {
        m_bar.forcedPos = pos;
        const QImage image = Shot();
        EXPECT_EQ(Count(image, 0, 200, kBack), 200 * 24) << pos;
        EXPECT_TRUE(m_bar.drawn.empty());
    }
}

// A two-colour gradient over the whole bar; borders show the background.
TEST_F(ProgressCtrlXTest, GradientAndBorders)
{
    CreateBar(PBS_SMOOTH);
    const COLORREF from = RGB(0, 0, 0), to = RGB(200, 100, 0);
    m_bar.SetGradientColors(from, to);
    m_bar.SetBorders(3, 2, 3, 2);
    m_bar.SetPos(100);
    const QImage image = Shot();
    EXPECT_EQ(At(image, 1, 10), Q(kBack));
    EXPECT_EQ(At(image, 100, 0), Q(kBack));
    EXPECT_EQ(At(image, 3, 10), Q(from));
    const QColor last(At(image, 196, 10));
    EXPECT_NEAR(last.red(), 199, 2);
    EXPECT_NEAR(last.green(), 99, 2);
    const QColor middle(At(image, 100, 10));
    EXPECT_NEAR(middle.red(), 100, 3);
    EXPECT_EQ(At(image, 198, 10), Q(kBack));
    // PBM_SETBARCOLOR gives one colour.
    m_bar.SendMessage(PBM_SETBARCOLOR, 0, RGB(10, 20, 30));
    ASSERT_EQ(m_bar.GetGradientColors().GetSize(), 2);
    EXPECT_EQ(m_bar.GetGradientColors()[1], RGB(10, 20, 30));
}

// The snake runs past the end until its tail reaches it, then comes back from the other side, reversed.
TEST_F(ProgressCtrlXTest, SnakeBouncesBackReversed)
{
    CreateBar(PBS_SMOOTH | PX::PBS_SNAKE | PX::PBS_RUBBER_BAR);
    m_bar.SetSnakeLength(50);
    m_bar.SetStep(10);
    struct Expected {
        int pos, tail;
        bool reversed;
    };
    const Expected steps[] = {{10, 0, false},   {20, 0, false},    {60, 10, false}, {100, 50, false}, {100, 60, false},
                              {100, 90, false}, {100, 100, false}, {10, 0, true},   {20, 0, true}};
    const int stepsBefore[] = {1, 1, 4, 4, 1, 3, 1, 1, 1};
    for (size_t i = 0; i < std::size(steps); ++i) {
        for (int k = 0; k < stepsBefore[i]; ++k) m_bar.StepIt();
        SCOPED_TRACE(i);
        EXPECT_EQ(m_bar.GetPos(), steps[i].pos);
        EXPECT_EQ(m_bar.GetSnakeTail(), steps[i].tail);
        EXPECT_EQ((m_bar.GetStyle() & PX::PBS_REVERSE) != 0, steps[i].reversed);
    }
    // Reversed, the first fifth of the range lies at the right end.
    const QImage image = Shot();
    EXPECT_EQ(At(image, 195, 12), Q(kBar));
    EXPECT_EQ(At(image, 150, 12), Q(kBack));
    EXPECT_EQ(At(image, 5, 12), Q(kBack));
    EXPECT_EQ(Count(image, 0, 200, kBar), 40 * 24);
}

}  // namespace

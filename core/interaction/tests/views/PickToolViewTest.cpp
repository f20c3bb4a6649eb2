// The pick tool, the highlight tool, the graphical debugger and the set-focus command in a 3D view under an X
// server (Xvfb in the test run): each case runs in a child process on Qt's xcb platform, driven by Qt mouse and
// key events sent to the view's GL window; what the view shows is grabbed from the X server.
#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PickHits.h"
#include "RenderTestSupport.h"
#include "ViewFixture.h"
#include "kyfoundation/XformBuilders.h"
#include "kyinteraction/KycCommand.h"
#include "kyinteraction/KycHighlightTool.h"
#include "kyinteraction/KycPickTool.h"
#include "kyinteraction/KycSetFocusCommand.h"
#include "kyinteraction/KyuGraphicalDebugger.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"
#include "kyrender/KywDocument.h"
#include "kyrender/WindowsHelpers.h"

namespace {

using namespace KyInteractionTest;
using boost::intrusive_ptr;
using KyRenderTest::IsChild;
using KyRenderTest::PixelOf;

// An orthographic camera of 8 x 6 units over 400 x 300 pixels (50 pixels a unit), seen along -z.
class ToolView : public Ky::KyvView {
    DECLARE_DYNCREATE(ToolView)
public:
    // World x lands at pixel 200 + 50x and world y at pixel 150 - 50y, so the centre of box A,
    // (-2, 0), is at pixel (100, 150). The fixture moves the model 10 units away, so the depth
    // range 1 to 20 takes in world z from 9 down to -10.
    bool OnCalcProjectionParams(const ON_Xform&, double& left, double& right, double& bottom, double& top,
                                double& nearValue, double& farValue, const CRect&) const override
    {
        left = -4, right = 4, bottom = -3, top = 3, nearValue = 1, farValue = 20;
        return true;
    }
};
IMPLEMENT_DYNCREATE(ToolView, Ky::KyvView)

intrusive_ptr<Ky::KyaMesh> BoxMesh(const ON_3dPoint& a, const ON_3dPoint& b)
{
    intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(a, b));
    return primitive;
}

// One body holding the meshes, placed once.
std::vector<intrusive_ptr<Ky::KymMesh>> AddBody(Ky::KymModel& model,
                                                const std::vector<intrusive_ptr<Ky::KyaMesh>>& meshes)
{
    // The meshes come back in the order of the primitives given, so a caller with one primitive
    // takes element 0. Shapes of one call share a body, which the body granularity check depends
    // on.
    auto body = model.Create<Ky::KymBody>();
    std::vector<intrusive_ptr<Ky::KymMesh>> shapes;
    for (const auto& primitive : meshes) {
        auto mesh = model.Create<Ky::KymMesh>();
        mesh->SetPrimitive(primitive);
        body->AddShape(mesh);
        shapes.push_back(mesh);
    }
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    return shapes;
}

// Box A left of the centre, box B right of it, and body C of three small quads along the top edge.
class ToolFixture {
public:
    // The fixture opens no view of its own here; the constructor opens a ToolView through a
    // separate document template, because the pixel positions below need that view's fixed
    // projection.
    ViewFixture fx{ViewFixture::KY_FRAMES, false};
    // Stays null unless the constructor gets through all its steps, so a test must assert it
    // before doing anything else.
    ToolView* view = nullptr;
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymMesh> a, b;
    std::vector<intrusive_ptr<Ky::KymMesh>> c;
    // Pixels of the view's client area: kA and kB are the centres of the two boxes, and kEmpty is
    // world (0, 0), in the gap between x = -1 and x = 1.
    static constexpr QPoint kA{100, 150}, kB{300, 150}, kEmpty{200, 150};

    ToolFixture()
    {
        // Pointer events of other tests would move the highlight: the pointer rests outside every window here.
        KyRenderTest::HoldXPointer();
        SetCursorPos(1270, 1010);
        // On screen box A covers about x 50 to 150 and box B x 250 to 350, both y 100 to 200. Body
        // C lies between y 10 and 50, clear of the bands dragged in the tests.
        a = AddBody(*model, {BoxMesh(ON_3dPoint(-3, -1, -1), ON_3dPoint(-1, 1, 1))})[0];
        b = AddBody(*model, {BoxMesh(ON_3dPoint(1, -1, -1), ON_3dPoint(3, 1, 1))})[0];
        c = AddBody(*model, {BoxMesh(ON_3dPoint(-3, 2, 0), ON_3dPoint(-2, 2.8, 0.1)),
                             BoxMesh(ON_3dPoint(-1, 2, 0), ON_3dPoint(0, 2.8, 0.1)),
                             BoxMesh(ON_3dPoint(1, 2, 0), ON_3dPoint(2, 2.8, 0.1))});
        auto* docTemplate = new CMultiDocTemplate(IDR_INTERACTIONTEST, RUNTIME_CLASS(Ky::KywDocument),
                                                  RUNTIME_CLASS(ClosableChild), RUNTIME_CLASS(ToolView));
        TheApp().AddDocTemplate(docTemplate);
        CDocument* d = docTemplate->OpenDocumentFile(nullptr);
        if (!d) return;
        static_cast<Ky::KywDocument*>(d)->SetKymModel(model);
        POSITION pos = d->GetFirstViewPosition();
        auto* v = dynamic_cast<ToolView*>(d->GetNextView(pos));
        if (!v) return;
        CFrameWnd* child = v->GetParentFrame();
        CRect outer, client;
        child->GetWindowRect(&outer);
        v->GetClientRect(&client);
        // The frame grows by what the client area lacks, which keeps borders and caption out of
        // the sum: a client width of 380 inside a frame of 396 gives 396 + 400 - 380 = 416.
        child->SetWindowPos(nullptr, 0, 0, outer.Width() + 400 - client.Width(), outer.Height() + 300 - client.Height(),
                            SWP_NOMOVE | SWP_NOZORDER);
        if (!fx.Exposed(v)) return;
        // The client size is read again after the resize. Any size other than 400 x 300 would
        // shift the fixed pixel positions, so the view is then left null and the test stops at its
        // assertion.
        v->GetClientRect(&client);
        if (client.Width() != 400 || client.Height() != 300) return;
        v->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10));
        const Ky::vector4 black(0, 0, 0, 1);
        v->SetBGColor({black, black, black, black});
        view = v;
        // The image is dropped; the call is made for its repaint, so that a frame with the new
        // camera and background has been requested before the first input.
        Grab();
    }
    QImage Grab() const { return fx.Grab(view); }
    // The mask drops the alpha byte, so black compares equal to 0 and pure red to 0xFF0000.
    QRgb At(const QImage& image, QPoint p) const { return image.pixel(p) & 0xFFFFFF; }

    // Input as the windowing system delivers it, to the view's GL window.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods) const
    {
        // sendEvent delivers the event before it returns, so a test can check the tool's counters
        // directly after the call without running the event loop.
        QWindow* window = view->KyHostedWindow();
        QMouseEvent e(type, QPointF(p), QPointF(window->mapToGlobal(p)), button, held, mods);
        QCoreApplication::sendEvent(window, &e);
    }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {}) const { Mouse(QEvent::MouseMove, p, Qt::NoButton, {}, mods); }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {}) const { Drag(p, p, mods); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) const
    {
        // The hover move puts the cursor at the press point first, as a real mouse would. A click
        // has equal end points and gets no move between press and release.
        Move(from, mods);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        if (to != from) Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        // In Qt the held buttons of a release no longer include the button being released, hence
        // the empty set here and the left button in the press.
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, {}, mods);
    }
    void Key(Qt::Key key) const
    {
        QWindow* window = view->KyHostedWindow();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &up);
    }
    std::set<const Ky::KymShape*> Elements(const std::vector<Ky::KyvSelectionInfo>& infos) const
    {
        // Elements are compared by address, and a set makes the comparison independent of the
        // order in which they were selected.
        std::set<const Ky::KymShape*> out;
        for (const auto& info : infos) out.insert(info.GetElement().get());
        return out;
    }
};

// Steps run one after another from the event loop (also inside a modal pick); Esc ends a pick left waiting.
class Script {
public:
    // The fixture is held by reference and must outlive the script.
    explicit Script(const ToolFixture& t) : m_t(t) {}
    Script& Then(std::function<void()> step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    void Start()
    {
        // The first step is delayed so that the caller can enter its modal pick after Start; the
        // timer then fires inside the pick's own event loop. A step that has to see the running
        // pick relies on this.
        QTimer::singleShot(40, &m_context, [this] { Next(); });
        // Without this limit, a pick that no step ends would block the child process for good.
        QTimer::singleShot(15000, &m_context, [this] {
            if (!m_steps.empty() || !m_done) {
                ADD_FAILURE() << "the script did not finish";
                m_t.Key(Qt::Key_Escape);
            }
        });
    }
    bool Done() const { return m_done; }

private:
    void Next()
    {
        // Done is set one tick after the last step, not by it. A script with two steps calls Next
        // three times, so callers pump events for 60 ms after a pick before they check Done.
        if (m_steps.empty()) {
            m_done = true;
            return;
        }
        // The step is taken off the queue before it runs, and the next timer starts after it
        // returns. A step that pumps events itself, as Grab does, is therefore not overtaken by
        // the following one.
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        QTimer::singleShot(30, &m_context, [this] { Next(); });
    }
    const ToolFixture& m_t;
    // Timers pending when the script goes are dropped with it.
    QObject m_context;
    std::deque<std::function<void()>> m_steps;
    bool m_done = false;
};

// A pick tool that counts its notices and draws, and hands out what it keeps.
class ProbeTool : public Ky::KycPickTool {
public:
    // The draw counters are reset by the tests just before a grab; the change counters keep
    // counting, so tests compare them with an earlier value or a running total.
    int selectionChanges = 0, highlightChanges = 0, selectedDraws = 0, highlightDraws = 0, labelDraws = 0;
    // The rectangles handed to the verify hook, oldest first. The last one shows the area of the
    // latest pick, and an unchanged size shows that no pick took place.
    std::vector<CRect> pickRects;
    std::vector<CRect> labelRects;
    bool lastPickWasRegion = false;
    // 0 until the first draw; afterwards the font height if the draw left it as it was, or -1 if
    // it did not.
    int fontHeightAfterDraw = 0;
    const Ky::KyvSelectionInfo& Highlighted() const { return m_highlighted; }
    std::wstring OnCreateHighlightedElementText(const Ky::KyvSelectionInfo& info, int& fontHeight) override
    {
        // A creator that wants a bigger label font.
        GetView()->GetWindowRenderingContext()->SetScreenFontHeight(40);
        return KycPickTool::OnCreateHighlightedElementText(info, fontHeight);
    }
    void OnDraw(Ky::KyvRenderingContext* rc) override
    {
        // The height is read before the base class draws, because the label text is made during
        // that draw and the override above sets the height to 40.
        const int fontHeight = rc->GetScreenFontHeight();
        KycPickTool::OnDraw(rc);
        fontHeightAfterDraw = rc->GetScreenFontHeight() == fontHeight ? fontHeight : -1;
        // Four anchors in a 400 x 300 window: too near the right edge, text wider than the window,
        // too near the bottom edge, and one with room on all sides that gives the natural size.
        // They are recalculated at each draw.
        labelRects = {OnCalcRectForPointLabel(CPoint(390, 100), L"Label", rc),
                      OnCalcRectForPointLabel(CPoint(10, 100), std::wstring(200, L'W'), rc),
                      OnCalcRectForPointLabel(CPoint(100, 298), L"Label", rc),
                      OnCalcRectForPointLabel(CPoint(100, 100), L"Label", rc)};
    }
    void OnDrawSelectedElement(const Ky::KyvSelectionInfo& info, const ON_Color& color,
                               Ky::KyvRenderingContext* rc) override
    {
        // The draw hooks count and then pass the call on to the base class, so the grabbed image
        // still holds the real drawing.
        ++selectedDraws;
        KycPickTool::OnDrawSelectedElement(info, color, rc);
    }
    void OnDrawHighlightedElement(const Ky::KyvSelectionInfo& info, const ON_Color& color,
                                  Ky::KyvRenderingContext* rc) override
    {
        ++highlightDraws;
        KycPickTool::OnDrawHighlightedElement(info, color, rc);
    }
    void OnDrawHighlightedElementLabel(const Ky::KyvSelectionInfo& info, const ON_Color& color,
                                       Ky::KyvRenderingContext* rc) override
    {
        ++labelDraws;
        KycPickTool::OnDrawHighlightedElementLabel(info, color, rc);
    }

protected:
    void OnSelectionChange() override { ++selectionChanges; }
    void OnHighlightChange() override { ++highlightChanges; }
    void OnVerifySelectedEelments(const CRect& rect, std::vector<Ky::KyvSelectionInfo>&) override
    {
        // Runs while the pick is being handled, so the region flag is copied here together with
        // the rectangle it belongs to.
        pickRects.push_back(rect);
        lastPickWasRegion = m_bLastPickWasRegion;
    }
};

TEST(PickToolChild, CtrlTableBandsHighlightAndDrawing)
{
    // Run directly, the case is skipped; PickToolTest below starts it in a child process with the
    // xcb platform.
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ToolFixture t;
    ASSERT_NE(t.view, nullptr);
    auto tool = std::make_shared<ProbeTool>();
    // With highlighting on, the hover move that starts a drag could pick as well and add to the
    // recorded rectangles, so it stays off until the highlight section.
    tool->EnabledPreSelectionHighlight(false);
    t.view->SetCurrentTool(tool);
    const Ky::KymShape *A = t.a.get(), *B = t.b.get();
    using Set = std::set<const Ky::KymShape*>;
    struct Row {
        const char* what;
        bool band, ctrl;
        QPoint from, to;
        Set after;
    };
    // The rows build on each other: each starts with the selection the row before it left. The
    // band from x 60 to 340 touches both boxes, while the one from 170 to 230 lies in the gap
    // between them.
    const Row rows[] = {
        {"click on A", false, false, t.kA, t.kA, {A}},
        {"Ctrl+click on B joins", false, true, t.kB, t.kB, {A, B}},
        {"Ctrl+click on A leaves", false, true, t.kA, t.kA, {B}},
        {"click on empty space clears", false, false, t.kEmpty, t.kEmpty, {}},
        {"Ctrl+click on A", false, true, t.kA, t.kA, {A}},
        {"Ctrl+band over both: union", true, true, {60, 120}, {340, 180}, {A, B}},
        {"Ctrl+band over both again: still both", true, true, {60, 120}, {340, 180}, {A, B}},
        {"band over B replaces", true, false, {260, 120}, {340, 180}, {B}},
        {"Ctrl+band over empty space keeps", true, true, {170, 120}, {230, 180}, {B}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        tool->EnabledRegionalPick(row.band);
        const int before = tool->selectionChanges;
        t.Drag(row.from, row.to, row.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(t.Elements(tool->GetSelectedElements()), row.after);
        // One notice is expected for each mouse action, even when the selection ends up the same,
        // as in the second union and in the band over empty space.
        EXPECT_EQ(tool->selectionChanges, before + 1);
        EXPECT_EQ(tool->lastPickWasRegion, row.band);
    }

    // A 1 x 1 band is a point pick at the release point; a band partly outside is clipped to the window.
    tool->EnabledRegionalPick(true);
    t.Drag({120, 150}, {121, 151});
    // The pick rectangle reaches 2 pixels to each side of the release point (121, 151): 121 - 2 =
    // 119 and 121 + 2 = 123 across, 149 and 153 down.
    EXPECT_EQ(tool->pickRects.back(), CRect(119, 149, 123, 153));
    EXPECT_FALSE(tool->lastPickWasRegion);
    EXPECT_EQ(t.Elements(tool->GetSelectedElements()), (Set{A}));
    t.Drag({270, 120}, {450, 400});
    // The release point (450, 400) is outside the 400 x 300 window, so the far corner is cut back
    // to (400, 300) while the press corner stays.
    EXPECT_EQ(tool->pickRects.back(), CRect(270, 120, 400, 300));
    EXPECT_TRUE(tool->lastPickWasRegion);
    EXPECT_EQ(t.Elements(tool->GetSelectedElements()), (Set{B}));
    tool->EnabledRegionalPick(false);

    // During a drag the selection is not drawn; it is again after the release.
    tool->EnabledRegionalPick(true);
    t.Move({260, 120});
    t.Mouse(QEvent::MouseButtonPress, {260, 120}, Qt::LeftButton, Qt::LeftButton, {});
    t.Mouse(QEvent::MouseMove, {300, 160}, Qt::NoButton, Qt::LeftButton, {});
    // Reset after the move, with the button still down, so that the count covers just the grab
    // made in the middle of the drag.
    tool->selectedDraws = 0;
    t.Grab();
    EXPECT_EQ(tool->selectedDraws, 0);
    // The band from (260, 120) to (340, 180) selects box B alone, which is why the next grab
    // expects a single draw.
    t.Mouse(QEvent::MouseButtonRelease, {340, 180}, Qt::LeftButton, {}, {});
    tool->selectedDraws = 0;
    t.Grab();
    EXPECT_EQ(tool->selectedDraws, 1);
    tool->EnabledRegionalPick(false);

    // One draw per body with body granularity: C's three shapes and A.
    std::vector<Ky::KyvSelectionInfo> records;
    // The records are set directly instead of by picking, so the expected draw count depends on
    // the granularity alone: 4 shapes one by one, or 2 bodies, because C's three shapes share one.
    for (const auto& shape : std::vector<intrusive_ptr<Ky::KymMesh>>{t.c[0], t.c[1], t.c[2], t.a}) {
        Ky::KyvSelectionInfo info;
        info.SetElement(shape, [](intrusive_ptr<Ky::KymShape> s) { return s->GetChangedCount(); });
        records.push_back(info);
    }
    tool->SetSelectedElements(records);
    for (bool body : {false, true}) {
        tool->GetPickFilter()->m_bBody = body;
        tool->selectedDraws = 0;
        t.Grab();
        EXPECT_EQ(tool->selectedDraws, body ? 2 : 4) << "body granularity " << body;
    }
    tool->GetPickFilter()->m_bBody = false;
    tool->ClearSelectedElements();

    // The highlight follows the resting cursor, is dropped in the first frame after a camera turn and comes back
    // with the next move over the element.
    tool->EnabledPreSelectionHighlight(true);
    t.Move(t.kA);
    EXPECT_EQ(tool->Highlighted().GetElement().get(), A);
    // The counter is still at its initial 0 before this move, since highlighting was off until
    // now.
    EXPECT_EQ(tool->highlightChanges, 1);
    t.Move(t.kA + QPoint(1, 0));
    EXPECT_EQ(tool->highlightChanges, 1) << "the same portion: no change";
    tool->highlightDraws = tool->labelDraws = 0;
    t.Grab();
    // One grab may bring more than one paint, so a minimum is checked; the label must still be
    // drawn as often as the highlight.
    EXPECT_GE(tool->highlightDraws, 1);
    EXPECT_EQ(tool->labelDraws, tool->highlightDraws);
    EXPECT_GT(tool->fontHeightAfterDraw, 0) << "the label's font height is put back";
    // A move by zero pixels picks nothing.
    const std::size_t picks = tool->pickRects.size();
    t.Move(t.kA + QPoint(1, 0));
    EXPECT_EQ(tool->pickRects.size(), picks);
    // A turn of 0.05 rad moves a point at depth 1 sideways by about 0.05 units, or 2.5 pixels, so
    // the test point stays well inside box A while the camera still counts as changed.
    t.view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10) * Ky::RotateRadMatrix('y', 0.05));
    tool->highlightDraws = 0;
    t.Grab();
    EXPECT_EQ(tool->highlightDraws, 0);
    EXPECT_FALSE(tool->Highlighted().GetElement());
    // One pixel further than the last move, because a move by zero pixels picks nothing and would
    // not bring the highlight back.
    t.Move(t.kA + QPoint(2, 0));
    EXPECT_EQ(tool->Highlighted().GetElement().get(), A);
    t.Grab();
    EXPECT_GE(tool->highlightDraws, 1);
    t.Move(t.kEmpty);
    EXPECT_FALSE(tool->Highlighted().GetElement());
    // The highlight was set, dropped by the frame after the turn, set again and cleared; three
    // notices are expected for these four steps.
    EXPECT_EQ(tool->highlightChanges, 3);

    // Labels are pulled back inside the window, never past its left edge.
    ASSERT_EQ(tool->labelRects.size(), 4u);
    // The rectangles come from the latest draw, so a grab has to precede these checks. The fourth
    // one is unmoved and supplies the width and height the shifted labels must keep.
    const CRect free = tool->labelRects[3];
    EXPECT_EQ(free.TopLeft(), CPoint(100, 100));
    ASSERT_GT(free.Width(), 0);
    EXPECT_EQ(tool->labelRects[0].right, 400);
    EXPECT_EQ(tool->labelRects[0].Width(), free.Width());
    EXPECT_EQ(tool->labelRects[1].left, 0) << "wider than the window";
    // The label cannot fit, so its left edge is held at 0 and the text runs out on the right.
    EXPECT_GT(tool->labelRects[1].right, 400);
    EXPECT_EQ(tool->labelRects[2].bottom, 300);
    EXPECT_EQ(tool->labelRects[2].Height(), free.Height());

    // The guide band spans the window's width in half-transparent dark blue over the black background.
    tool->EnabledPreSelectionHighlight(false);
    tool->SetGuideMessage(L"Pick an element");
    QImage image = t.Grab();
    // Sampled 2 pixels from the right edge to prove the full width. Over black, half transparency
    // leaves half of each channel, so a blue of 64 comes from a band colour of about 128; the
    // tolerance absorbs rounding.
    const QRgb band = t.At(image, {398, 3});
    EXPECT_NEAR(qRed(band), 19, 3);
    EXPECT_NEAR(qGreen(band), 19, 3);
    EXPECT_NEAR(qBlue(band), 64, 3);
    // Still on the background but below the band, so the band does not cover the whole view.
    EXPECT_EQ(t.At(image, {398, 90}), 0u);
    tool->SetGuideMessage(L"");
    image = t.Grab();
    EXPECT_EQ(t.At(image, {398, 3}), 0u) << "no message, no band";
    t.view->SetCurrentTool(nullptr);
}

TEST(PickToolChild, ModalPicks)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ToolFixture t;
    ASSERT_NE(t.view, nullptr);
    auto tool = std::make_shared<ProbeTool>();
    tool->EnabledPreSelectionHighlight(false);
    t.view->SetCurrentTool(tool);
    using Set = std::set<const Ky::KymShape*>;
    Ky::KywMDIFrameWnd* frame = Ky::KywMDIFrameWnd::GetMainFrame();
    ASSERT_NE(frame, nullptr);

    // Single pick: the first click that selects something ends it.
    {
        // Both flags are read from within the first step, because they hold while DoModalPick is
        // on the stack. The click on empty space selects nothing and must leave the pick running
        // for the second step.
        bool running = false, command = false;
        Script script(t);
        script
            .Then([&] {
                running = tool->IsRunning();
                command = frame->IsCommandRunning();
                t.Click(t.kEmpty);
            })
            .Then([&] { t.Click(t.kA); });
        script.Start();
        EXPECT_TRUE(tool->DoModalPick());
        EXPECT_TRUE(running);
        EXPECT_TRUE(command) << "the loop counts as a command";
        EXPECT_FALSE(tool->IsRunning());
        EXPECT_EQ(t.Elements(tool->GetSelectedElements()), (Set{t.a.get()}));
        // Gives the script the time for its final tick, which comes 30 ms after the step that
        // ended the pick.
        Pump(60);
        EXPECT_TRUE(script.Done());
    }

    // Multi pick: clicks combine as Ctrl allows; Enter ends with true, Esc and the extra cancel key with false.
    struct Row {
        const char* what;
        UINT extraCancel;
        Qt::Key key;
        bool result;
        UINT keyByCancel;
    };
    const Row rows[] = {
        {"Enter", 0, Qt::Key_Return, true, 0},
        {"Esc", 0, Qt::Key_Escape, false, VK_ESCAPE},
        {"Space as the additional cancel key", VK_SPACE, Qt::Key_Space, false, VK_SPACE},
    };
    tool->EnabledMultiElementPick(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        tool->SetAdditionalCancelKey(row.extraCancel);
        Script script(t);
        // The selection goes {A}, {A, B}, {B}. The first click has no Ctrl and replaces what the
        // previous row left, so the rows do not depend on each other.
        script.Then([&] { t.Click(t.kA); })
            .Then([&] { t.Click(t.kB, Qt::ControlModifier); })
            .Then([&] { t.Click(t.kA, Qt::ControlModifier); })
            .Then([&] {
                EXPECT_TRUE(tool->IsRunning()) << "clicks alone never end a multi pick";
                t.Key(row.key);
            });
        script.Start();
        EXPECT_EQ(tool->DoModalPick(), row.result);
        EXPECT_EQ(tool->GetKeyByCancel(), row.keyByCancel);
        // The selection is the same for all three endings: cancelling changes the result of the
        // pick but keeps what was selected.
        EXPECT_EQ(t.Elements(tool->GetSelectedElements()), (Set{t.b.get()}));
        Pump(60);
        EXPECT_TRUE(script.Done());
    }
    tool->SetAdditionalCancelKey(0);

    // The drawer shows what the filter can pick while the pick runs, and what it showed before afterwards.
    {
        Ky::KyvModelDrawer* drawer = t.view->GetModelDrawer();
        // Start values that differ from what the pick should show, so that both the change during
        // the pick and the return afterwards can be seen.
        drawer->SetShowVertex(false);
        drawer->SetShowFacetEdges(false);
        drawer->SetFacetVertexSize(7.0);
        tool->GetPickFilter()->m_bMeshVertex = true;
        tool->GetPickFilter()->m_bMeshEdge = true;
        tool->SetPickRegionSize(4);
        bool vertex = false, edges = false;
        double size = 0;
        Script script(t);
        // The drawer is sampled inside the pick, since its settings are put back by the time
        // DoModalPick returns.
        script.Then([&] {
            vertex = drawer->IsShowVertex();
            edges = drawer->IsShowFacetEdges();
            size = drawer->GetFacetVertexSize();
            t.Key(Qt::Key_Escape);
        });
        script.Start();
        EXPECT_FALSE(tool->DoModalPick());
        EXPECT_TRUE(vertex);
        EXPECT_TRUE(edges);
        // The vertex size in use during the pick with a region size of 4, in contrast to the 7 set
        // above.
        EXPECT_EQ(size, 3.0);
        EXPECT_FALSE(drawer->IsShowVertex());
        EXPECT_FALSE(drawer->IsShowFacetEdges());
        EXPECT_EQ(drawer->GetFacetVertexSize(), 7.0);
        *tool->GetPickFilter() = Ky::KycPickFilter();
        tool->SetPickRegionSize(2);
    }

    // Closing the main frame meanwhile: the pick ends with false, the command completes, then the frame closes.
    struct PickCommand : Ky::KycUninterruptCommand {
        ProbeTool* tool = nullptr;
        HWND frame = nullptr;
        bool result = true, frameAlive = false, completed = false;
        void OnCommand() override
        {
            result = tool->DoModalPick();
            // Checked straight after the pick returns and still inside the command, to show that
            // the close request has not yet destroyed the frame.
            frameAlive = IsWindow(frame) != FALSE;
            completed = true;
        }
    } command;
    command.tool = tool.get();
    command.frame = frame->m_hWnd;
    Script script(t);
    // The message is posted rather than sent, so it is handled by the loop of the running pick and
    // not inside the script's step.
    script.Then([&] { ::PostMessageW(command.frame, WM_CLOSE, 0, 0); });
    script.Start();
    command.DoCommand();
    EXPECT_TRUE(command.completed);
    EXPECT_FALSE(command.result);
    EXPECT_TRUE(command.frameAlive);
    EXPECT_TRUE(command.GetError().empty());
    // Lets the close that was held back during the command be processed. This block has to stay
    // last, because the earlier ones need the frame that goes away here.
    Pump(150);
    EXPECT_FALSE(IsWindow(command.frame)) << "the held-back close went through";
}

TEST(PickToolChild, HighlightToolAndGraphicalDebugger)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    {
        // The inner scope ends this fixture, with its frame and view, before the plain one is
        // created below.
        ToolFixture t;
        ASSERT_NE(t.view, nullptr);
        auto highlight = std::make_shared<Ky::KycHighlightTool>();
        highlight->EnabledPreSelectionHighlight(false);
        t.view->SetCurrentTool(highlight);
        // The baseline count: widgets shown by a highlight are judged by the difference from it.
        const std::size_t widgets = t.view->GetWidgetList().size();

        // Empty lists: no widget, the message shows and Enter ends with true.
        {
            std::size_t during = 0;
            QRgb band = 0;
            Script script(t);
            script.Then([&] {
                during = t.view->GetWidgetList().size();
                band = t.At(t.Grab(), {398, 3});
                t.Key(Qt::Key_Return);
            });
            script.Start();
            EXPECT_TRUE(highlight->Highlight(L"Nothing to show"));
            EXPECT_EQ(during, widgets);
            EXPECT_NEAR(qBlue(band), 64, 3) << "the guide band";
        }

        // A plane of 2 x 4 at the origin widens the view's extent while it is shown; Esc ends with false.
        Ky::KyuLimitPlane plane(ON_xy_plane);
        plane.SetWidth(2);
        plane.SetHeight(4);
        highlight->AddPlane(plane, ON_Color(0, 0, 255, 255));
        ON_BoundingBox before, during, after;
        ASSERT_TRUE(t.view->OnCalcModelBoundingBox(before));
        Script widen(t);
        widen.Then([&] {
            t.view->OnCalcModelBoundingBox(during);
            t.Key(Qt::Key_Escape);
        });
        widen.Start();
        EXPECT_FALSE(highlight->Highlight(L"Plane"));
        EXPECT_EQ(highlight->GetKeyByCancel(), static_cast<UINT>(VK_ESCAPE));
        t.view->OnCalcModelBoundingBox(after);
        EXPECT_NEAR(before.m_max.y, 2.8, 1e-9);
        EXPECT_NEAR(before.m_min.y, -1, 1e-9);
        // The plane reaches 4 / 2 = 2 units up and down from the origin, below the boxes' -1. Its
        // 1 unit to each side stays within the boxes, so the largest x remains 3.
        EXPECT_NEAR(during.m_min.y, -2, 1e-9) << "the plane's corner (x, -2, 0)";
        EXPECT_NEAR(during.m_max.x, 3, 1e-9);
        EXPECT_NEAR(after.m_min.y, -1, 1e-9) << "the widget is gone";
        EXPECT_EQ(t.view->GetWidgetList().size(), widgets);
        // Removes the plane, so that the next display shows the points alone.
        highlight->Clear();

        // Hidden parts at a fifth of their alpha (255 -> 51), visible parts at full alpha, blended over the frame.
        const ON_3dPoint hidden(-2, 0, -5), visible(3.5, 2.5, 0);
        // The first point is behind box A, which ends at z = -1, and projects onto its centre. The
        // second lands at pixel (375, 25), right of both box B and body C, with black behind it.
        highlight->AddPoint(hidden, ON_Color(255, 0, 0, 255));
        highlight->AddPoint(visible, ON_Color(255, 0, 0, 255));
        const CPoint ph = PixelOf(t.view, hidden), pv = PixelOf(t.view, visible);
        QRgb hiddenPixel = 0, boxPixel = 0, visiblePixel = 0;
        Script alphas(t);
        alphas.Then([&] {
            const QImage image = t.Grab();
            hiddenPixel = t.At(image, {ph.x, ph.y});
            // 12 pixels beside the point, still on box A: the colour the hidden point is blended
            // over.
            boxPixel = t.At(image, {ph.x + 12, ph.y});
            visiblePixel = t.At(image, {pv.x, pv.y});
            t.Key(Qt::Key_Return);
        });
        alphas.Start();
        EXPECT_TRUE(highlight->Highlight(L"Points"));
        EXPECT_EQ(visiblePixel, 0xFF0000u);
        // Blending at alpha 51 / 255 = 0.2 gives 0.2 * 255 + 0.8 * box for red and 0.8 * box for
        // green. With a box red of 100 the result would be 51 + 80 = 131.
        EXPECT_NEAR(qRed(hiddenPixel), 51 + 0.8 * qRed(boxPixel), 3);
        EXPECT_NEAR(qGreen(hiddenPixel), 0.8 * qGreen(boxPixel), 3);
        EXPECT_GT(qGreen(boxPixel), 20) << "the box is drawn there";
        t.view->SetCurrentTool(nullptr);

        // The debugger finds the active view, shows there and puts the caller's tool back.
        auto callerTool = std::make_shared<Ky::KycTool>();
        t.view->SetCurrentTool(callerTool);
        Ky::KyuGraphicalDebugger debugger;
        debugger.AddPoint(visible, ON_Color(0, 255, 0, 255));
        bool current = false;
        std::wstring caption;
        Script display(t);
        display.Then([&] {
            // Sampled during the display, since the debugger's own tool is current just for that
            // time.
            current = t.view->GetCurrentTool() == debugger.GetHighlightTool();
            caption = debugger.GetHighlightTool()->GetGuideMessage();
            t.Key(Qt::Key_Return);
        });
        display.Start();
        // The caption is built printf-style from the wide arguments before it is shown as the
        // guide message.
        EXPECT_TRUE(debugger.Display(L"Step %d of %s", 1, L"two"));
        EXPECT_TRUE(current);
        EXPECT_EQ(caption, L"Step 1 of two");
        EXPECT_EQ(t.view->GetCurrentTool(), callerTool);
        t.view->SetCurrentTool(nullptr);
    }
    {
        // No framework child frame is active: no view, nothing shown.
        ViewFixture plain(ViewFixture::PLAIN);
        ASSERT_NE(plain.view, nullptr);
        Ky::KyuGraphicalDebugger debugger;
        debugger.AddPoint(ON_3dPoint(0, 0, 0), ON_Color(0, 255, 0, 255));
        // No script is started: the call has to return at once instead of waiting for a key.
        EXPECT_FALSE(debugger.Display(L"Step"));
        EXPECT_FALSE(plain.view->GetCurrentTool());
    }
}

// The calls an update makes on its item, in order.
class UpdateCalls : public CCmdUI {
public:
    // Recording the calls instead of a final state also reveals calls that should not be made,
    // such as an enable next to a check.
    std::vector<std::string> calls;
    void Enable(BOOL on) override { calls.push_back(on ? "enable" : "disable"); }
    void SetCheck(int check) override { calls.push_back("check " + std::to_string(check)); }
};

TEST(PickToolChild, SetFocusCommand)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ToolFixture t;
    ASSERT_NE(t.view, nullptr);
    auto callerTool = std::make_shared<Ky::KycTool>();
    t.view->SetCurrentTool(callerTool);
    Ky::KycSetFocusCommand command(t.view);
    // A command that does nothing, used to see how the update of an unrelated command turns out
    // while a pick is running.
    struct Other : Ky::KycUninterruptCommand {
    } other;
    auto tick = [&] {
        UpdateCalls ui;
        command.DoUpdateCommand(&ui);
        return ui.calls;
    };
    // An exact list: the update sets the check mark and leaves the enabled state alone.
    EXPECT_EQ(tick(), std::vector<std::string>{"check 0"});

    // Esc during the pick: no focus point, the caller's tool again.
    Script cancel(t);
    cancel.Then([&] { t.Key(Qt::Key_Escape); });
    cancel.Start();
    // Blocks until the script's Esc has ended the pick, so the checks below see the finished
    // command.
    command.DoCommand();
    EXPECT_FALSE(t.view->IsSetFocusPoint(nullptr));
    EXPECT_EQ(t.view->GetCurrentTool(), callerTool);

    // A pick of box A: the centre of its box; other commands are greyed meanwhile.
    std::wstring guide;
    std::vector<std::string> otherCalls;
    Script pick(t);
    pick.Then([&] {
        // The caller's tool is no pick tool, so the cast succeeds only if the command has put its
        // own tool in place; otherwise the guide stays empty and the check below fails.
        if (auto current = std::dynamic_pointer_cast<Ky::KycPickTool>(t.view->GetCurrentTool()))
            guide = current->GetGuideMessage();
        UpdateCalls ui;
        other.DoUpdateCommand(&ui);
        otherCalls = ui.calls;
        t.Click(t.kA);
    });
    pick.Start();
    command.DoCommand();
    EXPECT_EQ(guide, L"Pick Focus Point");
    EXPECT_EQ(otherCalls, std::vector<std::string>{"disable"});
    ON_3dPoint focus;
    ASSERT_TRUE(t.view->IsSetFocusPoint(&focus));
    // The middle of x -3 to -1 is -2. The z of 0 tells the box centre apart from the point hit on
    // the front face, which would have z = 1.
    EXPECT_EQ(focus, ON_3dPoint(-2, 0, 0));
    EXPECT_EQ(t.view->GetCurrentTool(), callerTool);
    EXPECT_EQ(tick(), std::vector<std::string>{"check 1"});

    // Run again: cleared without a pick.
    command.DoCommand();
    // No script was started for this run, so the command returning at all shows that it did not
    // wait for a pick.
    EXPECT_FALSE(t.view->IsSetFocusPoint(nullptr));
    EXPECT_EQ(t.view->GetCurrentTool(), callerTool);
    EXPECT_EQ(tick(), std::vector<std::string>{"check 0"});
    EXPECT_TRUE(command.GetError().empty());
    t.view->SetCurrentTool(nullptr);
}

// The parameter is the name of a PickToolChild case.
class PickToolTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PickToolTest, UnderX)
{
    // Keeps a child process from starting children of its own.
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    // The child's output is added to the failure message, since its own assertions are not
    // reported in this process.
    EXPECT_TRUE(
        KyRenderTest::RunChildTest(std::string("PickToolChild.") + GetParam(), {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

// The names must match the PickToolChild cases exactly. A new case has to be listed here too, or
// it is merely skipped in the parent process.
INSTANTIATE_TEST_SUITE_P(Cases, PickToolTest,
                         ::testing::Values("CtrlTableBandsHighlightAndDrawing", "ModalPicks",
                                           "HighlightToolAndGraphicalDebugger", "SetFocusCommand"));

}  // namespace

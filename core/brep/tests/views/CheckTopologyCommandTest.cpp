// The topology-check command over a model in a 3D view under an X server (Xvfb in the test run): each case runs in
// a child process on Qt's xcb platform; message boxes are answered through the MessageBox hook and the highlight
// is ended by Qt key events sent to the view's GL window.
#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PolyhedronBodies.h"
#include "RenderTestSupport.h"
#include "kyinteraction/KycHighlightTool.h"
#include "kyinteraction/KywMDIChildWnd.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kyinteraction/KyxCheckBrepTopologyCommand.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvView.h"
#include "kyrender/KywDocument.h"
#include "kytest/MdiViewFrame.h"
#include "kytest/MessageBoxes.h"
#include "kytest/QtTest.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

namespace {

using boost::intrusive_ptr;
using KyRenderTest::IsChild;
using KyRenderTest::Pump;

constexpr UINT IDR_TOPOLOGYTEST = 129;
const kywin32::StringResource kStrings[] = {{IDR_TOPOLOGYTEST, L"TopologyTest", L"TopologyTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CTopologyTestApp : public CWinApp {
public:
    CTopologyTestApp() : CWinApp(L"TopologyTest") {}
};
CTopologyTestApp theApp;

class TestView : public Ky::KyvView {
    DECLARE_DYNCREATE(TestView)
};
IMPLEMENT_DYNCREATE(TestView, Ky::KyvView)

using KyTest::Boxes;
using KyTest::RecordBox;

// What one highlight showed: its message and its curves.
struct Shown {
    std::wstring message;
    std::size_t polylines = 0;
    bool allRed = true;
    bool pickingOff = false;
    // Pure red pixels in the view while it showed, when asked for.
    int redPixels = -1;
    // What an update of the command's menu item did meanwhile.
    std::vector<std::string> update;
};

// The calls an update makes on its item, in order.
class UpdateCalls : public CCmdUI {
public:
    std::vector<std::string> calls;
    void Enable(BOOL on) override { calls.push_back(on ? "enable" : "disable"); }
    void SetCheck(int check) override { calls.push_back("check " + std::to_string(check)); }
};

int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 220 && qGreen(p) < 40 && qBlue(p) < 40) ++count;
        }
    return count;
}

// A framework MDI frame with one document showing a 3D view of the model.
// The message boxes are recorded from before the frame is made until after it is gone.
class RecordedBoxes {
public:
    RecordedBoxes() : previous(kywin32::SetMessageBoxHook(&RecordBox)) { Boxes().clear(); }
    ~RecordedBoxes() { kywin32::SetMessageBoxHook(previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

private:
    kywin32::MessageBoxHook previous;
};

class Fixture : private RecordedBoxes, public KyTest::MdiViewFrame {
public:
    TestView* view = nullptr;
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();

    // Where the frame lies on the screen: a test that reads the screen keeps its frame clear of the others'.
    explicit Fixture(CRect place = CRect(0, 0, 700, 600))
        : MdiViewFrame(IDR_TOPOLOGYTEST, RUNTIME_CLASS(Ky::KywMDIChildWnd), RUNTIME_CLASS(TestView), place,
                       new Ky::KywMDIFrameWnd)
    {
        view = OpenView<TestView>(model);
        // The view fills the frame, whatever size it has.
        if (auto* child = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr) child->MDIMaximize();
        QElapsedTimer timer;
        timer.start();
        while (view && timer.elapsed() < 5000) {
            Pump(20);
            if (view->KyHostedWindow() && view->KyHostedWindow()->isExposed()) return;
        }
        view = nullptr;
    }
    // A body of faces given as vertex cycles, placed by one instance.
    void Place(const std::vector<ON_3dPoint>& points, const std::vector<std::vector<int>>& cycles, bool visible = true,
               KyBrepTest::Polyhedron* into = nullptr)
    {
        KyBrepTest::Polyhedron local;
        KyBrepTest::Polyhedron& p = into ? *into : local;
        if (!cycles.empty()) KyBrepTest::AddFaces(*model, p, points, cycles);
        PlaceBody(p.body, visible);
    }
    void PlaceBody(const intrusive_ptr<Ky::KymBody>& body, bool visible = true)
    {
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        instance->SetVisible(visible);
        model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    }

    QImage Grab() const
    {
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(80);
        return QGuiApplication::primaryScreen()->grabWindow(view->KyHostedWindow()->winId()).toImage();
    }

    // Runs the command; every highlight it shows is noted (with the screen when asked for: seen from the top, fitted
    // to what is highlighted) and answered with the keys in turn.
    std::vector<Shown> Run(std::vector<Qt::Key> keys, bool grab = false)
    {
        std::vector<Shown> shown;
        Ky::KyxCheckBrepTopologyCommand command(view);
        QObject context;
        QTimer poll;
        bool busy = false;
        QObject::connect(&poll, &QTimer::timeout, &context, [&] {
            if (busy) return;
            auto tool = std::dynamic_pointer_cast<Ky::KycHighlightTool>(view->GetCurrentTool());
            if (!tool || !tool->IsRunning() || tool->GetGuideMessage().empty()) return;
            busy = true;
            Shown s;
            if (grab) {
                view->ChangeViewDirection(Ky::VIEW_TOP);
                s.redPixels = RedPixels(Grab());
            }
            s.message = tool->GetGuideMessage();
            s.polylines = tool->GetPolylines().size();
            for (const auto& polyline : tool->GetPolylines())
                s.allRed = s.allRed &&
                           static_cast<unsigned>(polyline.second) == static_cast<unsigned>(ON_Color(255, 0, 0, 255));
            const Ky::KycPickFilter& filter = *tool->GetPickFilter();
            s.pickingOff =
                !(filter.m_bFace || filter.m_bEdge || filter.m_bVertex || filter.m_bPolyline || filter.m_bAnnotation ||
                  filter.m_bMesh || filter.m_bPointSet || filter.m_bLineSet || filter.m_bVolume);
            UpdateCalls ui;
            command.DoUpdateCommand(&ui);
            s.update = ui.calls;
            shown.push_back(s);
            // The tool is not cleared between lists of one run: the message tells them apart.
            tool->SetGuideMessage(L"");
            const Qt::Key key = shown.size() <= keys.size() ? keys[shown.size() - 1] : Qt::Key_Escape;
            if (shown.size() > keys.size()) ADD_FAILURE() << "more highlights than expected";
            QWindow* window = view->KyHostedWindow();
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &down);
            busy = false;
        });
        poll.start(50);
        command.DoCommand();
        EXPECT_TRUE(command.GetError().empty());
        return shown;
    }
};

const std::wstring kPrompt = L"\nPress Enter to continue. Press ESC to exit.";

// A closed unit box, faces outward.
void PlaceBox(Fixture& fx, bool visible = true, ON_3dPoint origin = ON_3dPoint::Origin)
{
    KyBrepTest::Polyhedron box;
    KyBrepTest::AddBox(*fx.model, box, origin);
    fx.Place({}, {}, visible, &box);
}

const std::vector<ON_3dPoint> kSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<std::vector<int>> kSquareCycle{{0, 1, 2, 3}};

TEST(TopologyChild, NothingWrongShowsTheNoFaultBox)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ::SetThreadUILanguage(0x0409);
    struct Row {
        const char* what;
        std::function<void(Fixture&)> build;
    };
    const Row rows[] = {
        {"a closed box, and an open face under an invisible instance",
         [](Fixture& fx) {
             PlaceBox(fx);
             fx.Place({{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}}, kSquareCycle, false);
         }},
        {"an open face below an invisible root",
         [](Fixture& fx) {
             fx.Place(kSquare, kSquareCycle);
             fx.model->GetRootInstance()->SetVisible(false);
         }},
        {"a visible body of a mesh only",
         [](Fixture& fx) {
             auto body = fx.model->Create<Ky::KymBody>();
             body->AddShape(fx.model->Create<Ky::KymMesh>());
             fx.PlaceBody(body);
         }},
        {"an empty model", [](Fixture&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture fx;
        ASSERT_NE(fx.view, nullptr);
        row.build(fx);
        EXPECT_TRUE(fx.Run({}).empty());
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"No free edges and multipled edges found."});
    }
}

TEST(TopologyChild, NoModelIsAnErrorNotANoFaultBox)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ::SetThreadUILanguage(0x0409);
    Fixture fx;
    ASSERT_NE(fx.view, nullptr);
    // The active view shows free edges; a command made without a view does not check that one instead.
    fx.Place(kSquare, kSquareCycle);
    Ky::KyxCheckBrepTopologyCommand command(nullptr);
    command.DoCommand();
    EXPECT_EQ(command.GetError(), L"no model to check");
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"no model to check"});
}

TEST(TopologyChild, FreeEdgesShowInRedUntilEnter)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ::SetThreadUILanguage(0x0409);
    struct Row {
        const char* what;
        std::function<void(Fixture&)> build;
        std::wstring message;
        std::size_t polylines;
    };
    const Row rows[] = {
        {"one open face", [](Fixture& fx) { fx.Place(kSquare, kSquareCycle); }, L"4 Free edges found." + kPrompt, 4},
        {"an open face placed twice, counted and drawn twice",
         [](Fixture& fx) {
             KyBrepTest::Polyhedron p;
             fx.Place(kSquare, kSquareCycle, true, &p);
             fx.PlaceBody(p.body);
         },
         L"8 Free edges found." + kPrompt, 8},
        {"an open face hidden in one place and shown in another",
         [](Fixture& fx) {
             KyBrepTest::Polyhedron p;
             fx.Place(kSquare, kSquareCycle, false, &p);
             fx.PlaceBody(p.body);
         },
         L"4 Free edges found." + kPrompt, 4},
        {"an edge without a curve and one without geometry: counted, not drawn",
         [](Fixture& fx) {
             KyBrepTest::Polyhedron p;
             fx.Place(kSquare, kSquareCycle, true, &p);
             p.Edge(0, 1)->EraseCurve();
             p.Edge(1, 2)->GetCurve()->SetPrimitive(nullptr);
         },
         L"4 Free edges found." + kPrompt, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clear of the other tests' frames, which may lie on the same screen meanwhile.
        Fixture fx(CRect(720, 560, 1260, 1000));
        ASSERT_NE(fx.view, nullptr);
        row.build(fx);
        auto previousTool = std::make_shared<Ky::KycTool>();
        fx.view->SetCurrentTool(previousTool);
        const std::vector<Shown> shown = fx.Run({Qt::Key_Return}, true);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, row.message);
        EXPECT_EQ(shown[0].polylines, row.polylines);
        EXPECT_TRUE(shown[0].allRed);
        EXPECT_TRUE(shown[0].pickingOff);
        EXPECT_EQ(shown[0].update, std::vector<std::string>{"disable"}) << "greyed while it runs";
        EXPECT_GT(shown[0].redPixels, 500) << "the red curves are drawn in the view";
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(fx.view->GetCurrentTool(), previousTool);
        // Only the red point of the axis marker's X stays.
        EXPECT_LT(RedPixels(fx.Grab()), 20) << "the highlight is gone";
        UpdateCalls after;
        Ky::KyxCheckBrepTopologyCommand(fx.view).DoUpdateCommand(&after);
        EXPECT_TRUE(after.calls.empty()) << "left enabled once nothing runs";
    }
}

TEST(TopologyChild, EscAtTheFreeEdgesSkipsTheMultipleEdges)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ::SetThreadUILanguage(0x0409);
    // Three triangles on one edge: six free edges and one multiple edge.
    const std::vector<ON_3dPoint> points{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}};
    const std::vector<std::vector<int>> fan{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    // Two triangles running the same way along their shared edge, and the fan beside them.
    const std::vector<ON_3dPoint> twoPoints{{5, 0, 0}, {6, 0, 0}, {5.5, 1, 0}, {5.5, -1, 0}};
    const std::vector<std::vector<int>> sameWay{{0, 1, 2}, {0, 1, 3}};
    struct Row {
        const char* what;
        bool withSameWay;
        std::vector<Qt::Key> keys;
        std::vector<std::wstring> messages;
    };
    const std::wstring free6 = L"6 Free edges found." + kPrompt, free10 = L"10 Free edges found." + kPrompt,
                       multiple = L"1 multiple edges found." + kPrompt,
                       same = L"1  edges found which used to twice toward same direction." + kPrompt;
    const Row rows[] = {
        {"ESC at the free edges", false, {Qt::Key_Escape}, {free6}},
        {"Enter at the free edges", false, {Qt::Key_Return, Qt::Key_Escape}, {free6, multiple}},
        {"ESC at the same-direction edges", true, {Qt::Key_Return, Qt::Key_Escape}, {free10, same}},
        {"Enter throughout", true, {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return}, {free10, same, multiple}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture fx;
        ASSERT_NE(fx.view, nullptr);
        fx.Place(points, fan);
        if (row.withSameWay) fx.Place(twoPoints, sameWay);
        std::vector<std::wstring> messages;
        for (const Shown& s : fx.Run(row.keys)) messages.push_back(s.message);
        EXPECT_EQ(messages, row.messages);
        EXPECT_TRUE(Boxes().empty());
    }
}

class TopologyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TopologyTest, UnderX)
{
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    EXPECT_TRUE(
        KyRenderTest::RunChildTest(std::string("TopologyChild.") + GetParam(), {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, TopologyTest,
                         ::testing::Values("NothingWrongShowsTheNoFaultBox", "NoModelIsAnErrorNotANoFaultBox",
                                           "FreeEdgesShowInRedUntilEnter", "EscAtTheFreeEdgesSkipsTheMultipleEdges"));

}  // namespace

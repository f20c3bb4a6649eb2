// Pick passes in a 3D view under an X server (Xvfb in the test run): each case runs in a child process on Qt's xcb
// platform. The tests draw every pass themselves, as the drawer will: PickShape per shape and batch,
// PushInstance/PopInstance around a transformed instance, one GL name per triangle in a GL-selection pass.
#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PickHits.h"
#include "RenderTestSupport.h"
#include "kyfoundation/XformBuilders.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSetGrid.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvPickOperation.h"
#include "kyrender/KyvPickOperationAabbSsbo.h"
#include "kyrender/KyvPickOperationColorFbo.h"
#include "kyrender/KyvPickOperationGLSelect.h"
#include "kyrender/KyvPointSetGridShader.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/KyvView.h"
#include "kyrender/KywDocument.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/MdiViewFrame.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvPickOperation;
using Ky::KyvView;

constexpr UINT IDR_PICKTEST = 129;
const kywin32::StringResource kStrings[] = {{IDR_PICKTEST, L"PickTest", L"PickTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CPickTestApp : public CWinApp {
public:
    CPickTestApp() : CWinApp(L"PickTest") {}
};
CPickTestApp theApp;

boost::intrusive_ptr<Ky::KymModel>& TheModel()
{
    static boost::intrusive_ptr<Ky::KymModel> model;
    return model;
}

// Answers slot 16 with triangle portions, or with null for one chosen shape.
class TriangleDrawer : public Ky::KyvModelDrawer {
public:
    const Ky::KymShape* refuse = nullptr;
    int draws = 0;
    void Draw(boost::intrusive_ptr<Ky::KymModel> model, Ky::KyvRenderingContext* rc,
              Ky::KyvPickOperation* pick) override
    {
        ++draws;
        KyvModelDrawer::Draw(model, rc, pick);
    }
    Portion OnCreateShapeSelectionPortion(boost::intrusive_ptr<Ky::KymShape> shape, const std::vector<unsigned>& ids,
                                          const Ky::KycPickFilter&) override
    {
        if (shape.get() == refuse) return nullptr;
        auto portion = std::make_shared<Ky::KyvMeshSelectionTrianglePortion>();
        portion->SetIds(ids);
        return portion;
    }
};

class TestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChild)
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)

// An orthographic camera of 8 x 6 units over 400 x 300 pixels (50 pixels a unit), depth 1 to 20.
class TestView : public KyvView {
    DECLARE_DYNCREATE(TestView)
public:
    Ky::KyvModelDrawer* OnCreateModelDrawer() override { return new TriangleDrawer; }
    TriangleDrawer& Drawer() const { return *static_cast<TriangleDrawer*>(GetModelDrawer()); }
    bool OnCalcProjectionParams(const ON_Xform&, double& left, double& right, double& bottom, double& top,
                                double& nearValue, double& farValue, const CRect&) const override
    {
        left = -4, right = 4, bottom = -3, top = 3, nearValue = 1, farValue = 20;
        return true;
    }
};
IMPLEMENT_DYNCREATE(TestView, KyvView)

class ViewFixture : public KyTest::MdiViewFrame {
public:
    TestView* view = nullptr;

    ViewFixture() : MdiViewFrame(IDR_PICKTEST, RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView), CRect(0, 0, 700, 600))
    {
        TheModel() = Ky::KymModel::CreateModel();
    }
    ~ViewFixture() { TheModel().reset(); }

    // The view at 400 x 300, shown and painted once.
    TestView* Open()
    {
        view = OpenView<TestView>(TheModel());
        if (!view || !SizeViewClient(view, 400, 300, 10000)) return nullptr;
        Paint();
        return view;
    }
    // A frame with the model drawn (the background change defeats the frame cache); waits for it on a busy
    // machine, as the depth it leaves in the window is what the front-only picks compare with.
    void Paint()
    {
        auto bg = view->GetBGColor();
        bg[0].x = bg[0].x > 0.5f ? 0.3f : 0.7f;
        view->SetBGColor(bg);
        const int before = view->Drawer().draws;
        QElapsedTimer timer;
        timer.start();
        while (view->Drawer().draws == before && timer.elapsed() < 10000) {
            view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump(20);
        }
        EXPECT_GT(view->Drawer().draws, before) << "the view painted";
    }
};

// One placed mesh: its instance carries the transform when there is one.
struct Item {
    boost::intrusive_ptr<Ky::KymMesh> mesh;
    boost::intrusive_ptr<Ky::KymInstance> instance;
};

Item AddMesh(Ky::KymModel& model, boost::intrusive_ptr<Ky::KyaMesh> primitive,
             const boost::optional<ON_Xform>& transform = boost::none)
{
    auto body = model.Create<Ky::KymBody>();
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    instance->SetTransform(transform);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    auto mesh = model.Create<Ky::KymMesh>();
    mesh->SetPrimitive(primitive);
    body->AddShape(mesh);
    return {mesh, transform ? instance : nullptr};
}

boost::intrusive_ptr<Ky::KyaMesh> Box(const ON_3dPoint& a, const ON_3dPoint& b)
{
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(a, b));
    return primitive;
}

// A quad at depth z: triangle 0 below the diagonal from (x0, y0) to (x1, y1), triangle 1 above it.
boost::intrusive_ptr<Ky::KyaMesh> Quad(double x0, double y0, double x1, double y1, double z)
{
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(Ky::KyaMeshPrimitive::VertexArray{
        ON_3dPoint(x0, y0, z), ON_3dPoint(x1, y0, z), ON_3dPoint(x1, y1, z), ON_3dPoint(x0, y1, z)}));
    primitive->SetVertexIndexArray(std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(
        Ky::KyaMeshPrimitive::TriangleArray{{{0, 1, 2}}, {{0, 2, 3}}}));
    return primitive;
}

std::size_t TriangleCount(const Item& item)
{
    return item.mesh->GetPrimitive()->GetVertexIndexArray()->size();
}

// Draws one pick pass of the items as the drawer does: each item in `batches` batches (offset per batch), whole
// or per triangle, one GL name per triangle in a GL-selection pass.
void DrawItems(KyvPickOperation& op, KyvView* view, const std::vector<Item>& items, bool perTriangle,
               unsigned batches = 1)
{
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
    glColor4f(1, 1, 1, 1);
    for (const Item& item : items) {
        if (item.instance) {
            op.PushInstance(item.instance);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            double m[16];
            const ON_Xform& x = *item.instance->GetTransform();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) m[c * 4 + r] = x.m_xform[r][c];
            glMultMatrixd(m);
        }
        const auto* primitive = item.mesh->GetPrimitive().get();
        const std::size_t n = TriangleCount(item);
        for (unsigned b = 0; b < batches; ++b) {
            const unsigned first = static_cast<unsigned>(n * b / batches),
                           last = static_cast<unsigned>(n * (b + 1) / batches);
            const bool draw =
                op.PickShape(b == 0 ? boost::intrusive_ptr<Ky::KymShape>(item.mesh) : nullptr,
                             KyvPickOperation::PrimitiveTriangle, perTriangle ? last - first : 0, drawer, first);
            if (!draw) continue;
            if (op.IsGLSelect() && perTriangle) {
                for (unsigned t = first; t < last; ++t) {
                    glPushName(t);
                    rc->DrawMesh(primitive, boost::none, boost::none, boost::none, std::make_pair(t, t + 1));
                    glPopName();
                }
            } else {
                rc->DrawMesh(primitive, boost::none, boost::none, boost::none, std::make_pair(first, last));
            }
        }
        if (item.instance) {
            glPopMatrix();
            op.PopInstance(item.instance);
        }
    }
}

using PassDraw = std::function<void(KyvPickOperation&)>;

// BeginPick, the drawing, EndPick, again while EndPick asks for it; then Retrieve. `passes` counts the passes.
std::vector<Ky::KyvSelectionInfo> Pick(KyvPickOperation& op, KyvView* view, const CRect& rect, const PassDraw& draw,
                                       int* passes = nullptr)
{
    static const Ky::KycPickFilter filter;
    std::vector<Ky::KyvSelectionInfo> out;
    for (int pass = 1; pass <= 4; ++pass) {
        if (passes) *passes = pass;
        if (!op.BeginPick(view, rect, &filter)) return out;
        draw(op);
        if (op.EndPick()) {
            op.Retrieve(out);
            return out;
        }
    }
    ADD_FAILURE() << "the passes did not end";
    return out;
}

std::vector<Hit> Hits(const std::vector<Ky::KyvSelectionInfo>& infos)
{
    std::vector<Hit> hits;
    for (const auto& info : infos) {
        Hit hit;
        hit.element = info.GetElement().get();
        for (const auto& instance : info.GetInstancePath()) hit.path.push_back(instance.get());
        if (auto portion = std::dynamic_pointer_cast<Ky::KyvMeshSelectionTrianglePortion>(info.GetPortion()))
            hit.ids = portion->GetIds();
        else
            EXPECT_FALSE(info.GetPortion()) << "only triangle portions are made here";
        hits.push_back(hit);
    }
    return hits;
}

Hit Whole(const Item& item)
{
    Hit hit;
    hit.element = item.mesh.get();
    if (item.instance) hit.path.push_back(item.instance.get());
    return hit;
}

Hit Triangles(const Item& item, std::vector<unsigned> ids)
{
    Hit hit = Whole(item);
    hit.ids = std::move(ids);
    return hit;
}

// The triangle of a mesh whose projection holds the world point's projection along z (for faces facing +z).
unsigned TriangleAt(const Item& item, double x, double y)
{
    const auto primitive = item.mesh->GetPrimitive();
    const auto& v = *primitive->GetVertexArray();
    const auto& t = *primitive->GetVertexIndexArray();
    double best = -1e300;
    unsigned found = ~0u;
    for (unsigned i = 0; i < t.size(); ++i) {
        const ON_3dPoint& a = v[t[i].index[0]];
        const ON_3dPoint& b = v[t[i].index[1]];
        const ON_3dPoint& c = v[t[i].index[2]];
        auto side = [&](const ON_3dPoint& p, const ON_3dPoint& q) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        const bool inside = (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
        const double z = std::max({a.z, b.z, c.z});
        if (inside && z > best) best = z, found = i;
    }
    return found;
}

// Probes of the kinds' protected state.
template <class Kind>
class Probe : public Kind {
public:
    using Kind::GetOriginalPickRect;
    using Kind::Kind;
    using Kind::m_commands;
    using Kind::m_hits;
    using Kind::m_pickRect;
    using Kind::m_primitiveLists;
    // What Create does for the kind.
    void Init(KyvView* view)
    {
        this->m_view = view;
        Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
        auto dc = Ky::GetAutoReleaseDC(view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        this->OnInitializeShader();
        rc->EndDraw(nullptr, false);
    }
};

class SsboProbe : public Probe<Ky::KyvPickOperationAabbSsbo> {
public:
    using Ky::KyvPickOperationAabbSsbo::m_capacity;
    using Ky::KyvPickOperationAabbSsbo::m_storageBuffer;
};

class SelectProbe : public Probe<Ky::KyvPickOperationGLSelect> {
public:
    using Ky::KyvPickOperationGLSelect::m_selectBuffer;
    using Probe::Probe;
};

template <class Kind>
bool Is(const std::shared_ptr<KyvPickOperation>& op)
{
    return dynamic_cast<Kind*>(op.get()) != nullptr;
}

// Every op of the kinds a view can make, by (only front, GL selection).
struct Kinds {
    std::shared_ptr<KyvPickOperation> colour, frontSelect, ssbo, allSelect;
    explicit Kinds(KyvView* view)
        : colour(KyvPickOperation::Create(view, true, false)),
          frontSelect(KyvPickOperation::Create(view, true, true)),
          ssbo(KyvPickOperation::Create(view, false, false)),
          allSelect(KyvPickOperation::Create(view, false, true))
    {
    }
};

// After a failed pass: no context current, the frame lock free, the view draws and picks again.
void ExpectRecovered(ViewFixture& fx, KyvPickOperation& failed, const Item& item, const CRect& over)
{
    Ky::KyvRenderingContext* rc = fx.view->GetWindowRenderingContext();
    EXPECT_FALSE(rc->IsDrawing());
    EXPECT_FALSE(failed.IsPicking());
    {
        auto dc = Ky::GetAutoReleaseDC(fx.view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true)) << "the frame lock is free";
        EXPECT_TRUE(rc->EndDraw(nullptr, false));
    }
    const int draws = fx.view->Drawer().draws;
    fx.Paint();
    EXPECT_GT(fx.view->Drawer().draws, draws) << "the next frame draws";
    EXPECT_TRUE(fx.view->GetErrorText().empty());
    auto op = KyvPickOperation::Create(fx.view, false, true);
    EXPECT_EQ(Hits(Pick(*op, fx.view, over, [&](KyvPickOperation& o) { DrawItems(o, fx.view, {item}, false); })),
              std::vector<Hit>{Whole(item)})
        << "the next pick";
}

// The scene most cases look at, seen obliquely (no face parallel to the screen): box A in front, box B behind it
// and larger, so partly hidden, and box C under a translated instance.
struct Scene {
    Item a, b, c;
    std::vector<Item> All() const { return {a, b, c}; }
};

Scene MakeScene()
{
    Scene s;
    s.a = AddMesh(*TheModel(), Box(ON_3dPoint(-2, -1, -1), ON_3dPoint(0, 1, 1)));
    s.b = AddMesh(*TheModel(), Box(ON_3dPoint(-4, -2.5, -3.5), ON_3dPoint(2, 2.5, -2.5)));
    s.c = AddMesh(*TheModel(), Box(ON_3dPoint(-0.5, -0.5, -0.5), ON_3dPoint(0.5, 0.5, 0.5)),
                  Ky::TranslateMatrix(3, 0, 0));
    return s;
}

TestView* OpenOblique(ViewFixture& fx)
{
    TestView* view = fx.Open();
    if (!view) return nullptr;
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10) * Ky::RotateRadMatrix('x', 10 * ON_PI / 180) *
                             Ky::RotateRadMatrix('y', 20 * ON_PI / 180));
    fx.Paint();
    return view;
}

TEST(PickChild, PointPicksAgreeByColorBufferAndFrontOnlyGLSelection)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    Kinds kinds(view);
    ASSERT_TRUE(Is<Ky::KyvPickOperationColorFbo>(kinds.colour));
    ASSERT_TRUE(Is<Ky::KyvPickOperationGLSelect>(kinds.frontSelect));

    // Over A's front face where B lies behind it.
    const CPoint over = PixelOf(view, ON_3dPoint(-1.0, 0.2, 1.0));
    const unsigned front = TriangleAt(s.a, -1.0, 0.2);
    ASSERT_NE(front, ~0u);
    struct Case {
        const char* name;
        bool perTriangle;
        unsigned batches;
        Hit expected;
    };
    const Case cases[] = {
        {"whole elements", false, 1, Whole(s.a)},
        {"per triangle", true, 1, Triangles(s.a, {front})},
        {"per triangle in three batches", true, 3, Triangles(s.a, {front})},
    };
    for (const Case& c : cases) {
        for (auto* op : {kinds.colour.get(), kinds.frontSelect.get()}) {
            const auto hits = Hits(Pick(*op, view, Around(over), [&](KyvPickOperation& o) {
                DrawItems(o, view, s.All(), c.perTriangle, c.batches);
            }));
            EXPECT_EQ(hits, std::vector<Hit>{c.expected})
                << c.name << (op->IsGLSelect() ? ", GL selection" : ", colour");
        }
    }
    // Over the background nothing is found.
    for (auto* op : {kinds.colour.get(), kinds.frontSelect.get()})
        EXPECT_TRUE(Pick(*op, view, Around(CPoint(395, 5)), [&](KyvPickOperation& o) {
                        DrawItems(o, view, s.All(), true);
                    }).empty());
}

TEST(PickChild, RectanglePicksAgreeByStorageBufferAndAllHitGLSelection)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    Kinds kinds(view);
    ASSERT_TRUE(Is<Ky::KyvPickOperationAabbSsbo>(kinds.ssbo));
    ASSERT_TRUE(Is<Ky::KyvPickOperationGLSelect>(kinds.allSelect));

    // From inside A's front face to inside C: A, the hidden part of B and C.
    const CPoint from = PixelOf(view, ON_3dPoint(-0.7, -0.3, 1.0)), to = PixelOf(view, ON_3dPoint(3.1, 0.2, 0.5));
    const CRect rect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    for (bool perTriangle : {false, true}) {
        for (unsigned batches : {1u, 2u}) {
            const auto draw = [&](KyvPickOperation& o) { DrawItems(o, view, s.All(), perTriangle, batches); };
            const auto bySsbo = Hits(Pick(*kinds.ssbo, view, rect, draw));
            const auto bySelect = Hits(Pick(*kinds.allSelect, view, rect, draw));
            EXPECT_EQ(bySsbo, bySelect) << perTriangle << " " << batches;
            ASSERT_EQ(bySsbo.size(), 3u) << perTriangle << " " << batches;
            EXPECT_EQ(bySsbo[0].element, s.a.mesh.get());
            EXPECT_EQ(bySsbo[1].element, s.b.mesh.get()) << "hidden parts are found too";
            EXPECT_EQ(bySsbo[2].path, std::vector<const Ky::KymInstance*>{s.c.instance.get()});
            EXPECT_TRUE(bySsbo[0].path.empty());
            for (const Hit& hit : bySsbo) {
                EXPECT_EQ(hit.ids.has_value(), perTriangle);
                if (hit.ids) {
                    EXPECT_TRUE(std::is_sorted(hit.ids->begin(), hit.ids->end()));
                }
            }
        }
    }

    // A drawer that makes no portion for B: B yields no record, C's hit is still matched.
    view->Drawer().refuse = s.b.mesh.get();
    for (auto* op : {kinds.ssbo.get(), kinds.allSelect.get()}) {
        const auto hits = Hits(Pick(*op, view, rect, [&](KyvPickOperation& o) { DrawItems(o, view, s.All(), true); }));
        ASSERT_EQ(hits.size(), 2u) << op->IsGLSelect();
        EXPECT_EQ(hits[0].element, s.a.mesh.get());
        EXPECT_EQ(hits[1].element, s.c.mesh.get());
    }
    view->Drawer().refuse = nullptr;
}

// A line drawn in immediate mode as a null-shape batch of A, between A's own batch (nothing of it in the
// rectangle) and B's announcement: the GL may still hold the line when B is announced; it counts for A.
TEST(PickChild, ImmediateModeLineBetweenTwoShapesCountsForTheFirst)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    Kinds kinds(view);
    ASSERT_TRUE(Is<Ky::KyvPickOperationAabbSsbo>(kinds.ssbo));
    Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
    const CRect all(0, 0, 400, 300);
    for (auto* op : {kinds.ssbo.get(), kinds.allSelect.get()})
        for (unsigned bCount : {0u, 12u}) {
            const auto hits = Hits(Pick(*op, view, all, [&](KyvPickOperation& o) {
                glColor4f(1, 1, 1, 1);
                o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 0, drawer, 0);
                if (o.PickShape(nullptr, KyvPickOperation::PrimitiveLine, 0, drawer, 0)) {
                    glBegin(GL_LINES);
                    glVertex3d(-1, 0, 0);
                    glVertex3d(1, 0, 0);
                    glEnd();
                }
                // B is announced and draws nothing.
                o.PickShape(s.b.mesh, KyvPickOperation::PrimitiveTriangle, bCount, drawer, 0);
            }));
            EXPECT_EQ(hits, std::vector<Hit>{Whole(s.a)}) << op->IsGLSelect() << " " << bCount;
        }
}

// Near the left and the bottom edge, a point pick's rectangle crosses the window. The frame buffer of the colour
// pass covers the clipped part only; its pixels must line up with the depth copied under that part. The
// rectangles are 4 pixels wide and high, so that their centres fall on pixel corners and the pass samples pixel
// centres exactly.
TEST(PickChild, PointPicksOnePixelFromTheLeftAndBottomEdges)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    // A quad behind everything; P1 in front from pixel column 2 rightwards, P2 in front down to pixel row 297.
    const Item q = AddMesh(*TheModel(), Quad(-5, -4, 5, 4, -3));
    const Item p1 = AddMesh(*TheModel(), Quad(-3.96, -1, -3, 1, 0));
    const Item p2 = AddMesh(*TheModel(), Quad(1, -2.96, 2, -2, 0));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10));
    fx.Paint();
    Kinds kinds(view);
    struct Case {
        const char* name;
        CRect rect;
        Item expected;
        unsigned triangle;
    };
    // P1 and P2 lie in the last column and the top row of the clipped rectangles.
    const Case cases[] = {
        {"left edge", CRect(-1, 148, 3, 152), p1, 1},
        {"bottom edge", CRect(273, 297, 277, 301), p2, 0},
        {"inside", CRect(248, 148, 252, 152), q, 0},
    };
    for (const Case& c : cases) {
        for (bool perTriangle : {false, true}) {
            const Hit expected = perTriangle ? Triangles(c.expected, {c.triangle}) : Whole(c.expected);
            for (auto* op : {kinds.colour.get(), kinds.frontSelect.get()}) {
                const auto hits = Hits(Pick(*op, view, c.rect, [&](KyvPickOperation& o) {
                    DrawItems(o, view, {q, p1, p2}, perTriangle);
                }));
                EXPECT_EQ(hits, std::vector<Hit>{expected}) << c.name << (perTriangle ? " per triangle" : " whole")
                                                            << (op->IsGLSelect() ? ", GL selection" : ", colour");
            }
        }
    }
}

TEST(PickChild, PassRecordsAndRetrieve)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    SelectProbe probe(false);
    Ky::KycPickFilter filter;

    // Half outside: the clipped rectangle is stored; the matrix and viewport come from the full one.
    const CRect half(380, 280, 420, 310);
    ON_Xform modelView, projection;
    double n, f;
    ASSERT_TRUE(view->GetProjector(modelView, projection, n, f, nullptr));
    ASSERT_TRUE(probe.BeginPick(view, half, &filter));
    EXPECT_TRUE(probe.IsPicking());
    EXPECT_TRUE(rc->IsDrawing());
    EXPECT_EQ(probe.m_pickRect, CRect(380, 280, 400, 300));
    EXPECT_EQ(probe.GetOriginalPickRect(), CRect(380, 0, 400, 20));
    EXPECT_EQ(rc->GetViewport(), CRect(0, 0, 40, 30));
    ON_Xform pick(1.0);
    pick.m_xform[0][0] = 400.0 / 40;
    pick.m_xform[1][1] = 300.0 / 30;
    pick.m_xform[0][3] = (200 - 400) / 200.0 * pick.m_xform[0][0];
    pick.m_xform[1][3] = (295 - 150) / 150.0 * pick.m_xform[1][1];
    const ON_Xform expected = pick * projection;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(rc->GetProjectionMatrix().m_xform[r][c], expected.m_xform[r][c], 1e-12);
    EXPECT_EQ(probe.GetFilter(), &filter);

    // One drawer command for two shapes of one drawer; a null shape continues the element.
    Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
    probe.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 0, drawer, 0);
    probe.PickShape(nullptr, KyvPickOperation::PrimitiveTriangle, 0, drawer, 6);
    probe.PushInstance(s.c.instance);
    probe.PickShape(s.c.mesh, KyvPickOperation::PrimitiveTriangle, 12, drawer, 0);
    probe.PopInstance(s.c.instance);
    using C = KyvPickOperation::Command;
    Ky::KymShape* a = s.a.mesh.get();
    Ky::KymShape* c = s.c.mesh.get();
    Ky::KymInstance* instance = s.c.instance.get();
    const std::vector<C> commands = {{KyvPickOperation::CommandSetDrawer, drawer},
                                     {KyvPickOperation::CommandElement, a},
                                     {KyvPickOperation::CommandPushInstance, instance},
                                     {KyvPickOperation::CommandElementWithPrimitives, c},
                                     {KyvPickOperation::CommandPopInstance, instance}};
    EXPECT_EQ(probe.m_commands, commands);
    EXPECT_TRUE(probe.EndPick());
    EXPECT_FALSE(probe.IsPicking());
    EXPECT_FALSE(rc->IsDrawing());
    EXPECT_EQ(rc->GetViewport(), CRect(0, 0, 400, 300)) << "the frame's viewport is back";

    // Retrieve by the hit list alone: the whole element, then C with its ids through the drawer.
    probe.m_hits = {1, -2};
    probe.m_primitiveLists = {{7, 3}};
    std::vector<Ky::KyvSelectionInfo> out(1);
    probe.Retrieve(out);
    ASSERT_EQ(out.size(), 3u) << "appended";
    EXPECT_EQ(Hits({out[1], out[2]}), (std::vector<Hit>{Whole(s.a), Triangles(s.c, {3, 7})}));
    EXPECT_EQ(out[1].GetElementStamp(), s.a.mesh->GetChangedCount());
    EXPECT_TRUE(probe.m_commands.empty());
    EXPECT_EQ(probe.GetFilter(), nullptr);

    // Retrieve without hits appends nothing.
    ASSERT_TRUE(probe.BeginPick(view, CRect(0, 0, 5, 5), &filter));
    probe.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 0, drawer, 0);
    EXPECT_TRUE(probe.EndPick());
    out.clear();
    probe.Retrieve(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(probe.GetFilter(), nullptr);

    // A negative hit without a list.
    ASSERT_TRUE(probe.BeginPick(view, CRect(0, 0, 5, 5), &filter));
    probe.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 4, drawer, 0);
    EXPECT_TRUE(probe.EndPick());
    probe.m_hits = {-1};
    try {
        probe.Retrieve(out);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid selection portion");
    }

    // Wholly outside: false, no pass.
    for (const CRect& outside : {CRect(400, 0, 420, 20), CRect(-30, -30, 0, 0), CRect(10, 310, 20, 320)}) {
        EXPECT_FALSE(probe.BeginPick(view, outside, &filter));
        EXPECT_FALSE(probe.IsPicking());
        EXPECT_FALSE(rc->IsDrawing());
    }

    // A pass while a context is current is refused before any GL call.
    {
        auto dc = Ky::GetAutoReleaseDC(view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        try {
            probe.BeginPick(view, CRect(0, 0, 5, 5), &filter);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid pick");
        }
        EXPECT_FALSE(probe.IsPicking());
        rc->EndDraw(nullptr, false);
    }
}

TEST(PickChild, GLSelectionDoublesItsBufferAndKeepsTheFrontRecordOnly)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);

    // 110,000 triangles with two names each need 550,000 entries: one pass overflows, the second holds them.
    SelectProbe select(false);
    const CPoint centre = PixelOf(view, ON_3dPoint(-1.0, 0.2, 1.0));
    const unsigned count = 110000;
    int passes = 0;
    const auto hits = Hits(Pick(
        select, view, Around(centre),
        [&](KyvPickOperation& o) {
            o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, count, view->GetModelDrawer(), 0);
            glColor4f(1, 1, 1, 1);
            for (unsigned t = 0; t < count; ++t) {
                glPushName(t);
                glBegin(GL_TRIANGLES);
                glVertex3d(-1.2, 0, 1);
                glVertex3d(-0.8, 0, 1);
                glVertex3d(-1.0, 0.4, 1);
                glEnd();
                glPopName();
            }
        },
        &passes));
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(select.m_selectBuffer.size(), 1048576u);
    ASSERT_EQ(hits.size(), 1u);
    ASSERT_TRUE(hits[0].ids);
    EXPECT_EQ(hits[0].ids->size(), count);
    EXPECT_EQ(hits[0].ids->back(), count - 1);

    // Only front: B hidden behind A in the frame is not found alone; behind A it loses; over the background
    // (depth at the far plane) nothing drawn in the pass is found.
    auto front = KyvPickOperation::Create(view, true, true);
    const auto draw = [&](std::vector<Item> items) {
        return [=](KyvPickOperation& o) { DrawItems(o, view, items, true); };
    };
    EXPECT_TRUE(Pick(*front, view, Around(centre), draw({s.b})).empty()) << "behind the frame's surface";
    EXPECT_EQ(Hits(Pick(*front, view, Around(centre), draw({s.b, s.a}))),
              std::vector<Hit>{Triangles(s.a, {TriangleAt(s.a, -1.0, 0.2)})});
    EXPECT_EQ(Hits(Pick(*front, view, Around(centre), draw({s.a, s.b}))),
              std::vector<Hit>{Triangles(s.a, {TriangleAt(s.a, -1.0, 0.2)})});
    EXPECT_TRUE(Pick(*front, view, Around(CPoint(395, 5)), [&](KyvPickOperation& o) {
                    o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 0, view->GetModelDrawer(), 0);
                    // A triangle over the background corner, in front of everything.
                    glBegin(GL_TRIANGLES);
                    glVertex3d(-10, 10, 5);
                    glVertex3d(10, 10, 5);
                    glVertex3d(10, -10, 5);
                    glEnd();
                }).empty());
}

TEST(PickChild, StorageBufferGrowsSkipsWholeElementsAndLosesNoIds)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    SsboProbe ssbo;
    ssbo.Init(view);
    EXPECT_EQ(ssbo.m_capacity, 1u);
    Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();

    // Everything in a rectangle around the whole scene.
    const CRect all(0, 0, 400, 300);
    std::vector<unsigned> every(12);
    for (unsigned i = 0; i < 12; ++i) every[i] = i;
    std::vector<bool> drawn;
    const auto hits = Hits(Pick(ssbo, view, all, [&](KyvPickOperation& o) {
        // A: its 12 triangles unread in the buffer.
        o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 12, drawer, 0);
        rc->DrawMesh(s.a.mesh->GetPrimitive().get(), boost::none, boost::none, boost::none, boost::none);
        // B as a whole in two batches: the second is skipped once the first hit.
        drawn.push_back(o.PickShape(s.b.mesh, KyvPickOperation::PrimitiveTriangle, 0, drawer, 0));
        rc->DrawMesh(s.b.mesh->GetPrimitive().get(), boost::none, boost::none, boost::none, std::make_pair(0u, 6u));
        drawn.push_back(o.PickShape(nullptr, KyvPickOperation::PrimitiveTriangle, 0, drawer, 6));
        // C announced as 3,000,000 primitives: more than the buffer holds after A's ids.
        drawn.push_back(o.PickShape(s.c.mesh, KyvPickOperation::PrimitiveTriangle, 3000000, drawer, 0));
        rc->DrawMesh(s.c.mesh->GetPrimitive().get(), boost::none, boost::none, boost::none, boost::none);
    }));
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ssbo.m_capacity, 4194304u);
    Hit b = Whole(s.b);
    EXPECT_EQ(hits, (std::vector<Hit>{Triangles(s.a, every), b, Hit{s.c.mesh.get(), {}, every}}))
        << "C's instance was not pushed here";

    // Two batches of one element hit: one list with the ids of both, also after a read-back between them.
    const auto twoBatches = [&](unsigned secondCount) {
        return Hits(Pick(ssbo, view, all, [&](KyvPickOperation& o) {
            o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 6, drawer, 0);
            rc->DrawMesh(s.a.mesh->GetPrimitive().get(), boost::none, boost::none, boost::none, std::make_pair(0u, 6u));
            o.PickShape(nullptr, KyvPickOperation::PrimitiveTriangle, secondCount, drawer, 6);
            rc->DrawMesh(s.a.mesh->GetPrimitive().get(), boost::none, boost::none, boost::none,
                         std::make_pair(6u, 12u));
        }));
    };
    EXPECT_EQ(twoBatches(6), std::vector<Hit>{Triangles(s.a, every)}) << "the run grows";
    EXPECT_EQ(twoBatches(4194304), std::vector<Hit>{Triangles(s.a, every)}) << "the list continues after a read-back";
}

// With a user clip plane on, the storage buffer's clipping programs and GL selection drop the same primitives:
// triangles, lines and points of box A cut by a plane, and all of A when the plane leaves nothing of it.
TEST(PickChild, UserClipPlanesCutHitsAlike)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    Kinds kinds(view);
    ASSERT_TRUE(Is<Ky::KyvPickOperationAabbSsbo>(kinds.ssbo));
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
    const auto primitive = s.a.mesh->GetPrimitive();
    const auto& vertices = *primitive->GetVertexArray();
    std::vector<ON_Line> lines;
    for (const auto& t : *primitive->GetVertexIndexArray())
        for (int c = 0; c < 3; ++c) lines.emplace_back(vertices[t.index[c]], vertices[t.index[(c + 1) % 3]]);

    // One batch of A's primitives of one kind, per primitive.
    const auto drawA = [&](KyvPickOperation& o, KyvPickOperation::Primitive kind) {
        const unsigned n = kind == KyvPickOperation::PrimitivePoint  ? static_cast<unsigned>(vertices.size())
                           : kind == KyvPickOperation::PrimitiveLine ? static_cast<unsigned>(lines.size())
                                                                     : static_cast<unsigned>(TriangleCount(s.a));
        if (!o.PickShape(s.a.mesh, kind, n, drawer, 0)) return;
        const auto one = [&](unsigned first, unsigned last) {
            const auto range = std::make_pair(first, last);
            if (kind == KyvPickOperation::PrimitivePoint)
                rc->DrawPointSet(vertices, boost::none, boost::none, boost::none, boost::none, boost::none, range);
            else if (kind == KyvPickOperation::PrimitiveLine)
                rc->DrawLineSet(lines, boost::optional<const std::vector<ON_Color>&>(), boost::none, boost::none,
                                boost::none, range);
            else
                rc->DrawMesh(primitive.get(), boost::none, boost::none, boost::none, range);
        };
        if (!o.IsGLSelect()) return one(0, n);
        for (unsigned i = 0; i < n; ++i) {
            glPushName(i);
            one(i, i + 1);
            glPopName();
        }
    };
    const CRect all(0, 0, 400, 300);
    struct Case {
        const char* name;
        KyvPickOperation::Primitive kind;
        double plane[4];  // world coordinates, kept where a x + b y + c z + d >= 0
        bool some;        // some of A remains
    };
    const Case cases[] = {
        {"triangles cut", KyvPickOperation::PrimitiveTriangle, {1, 0, 0, 1}, true},
        {"triangles cut obliquely", KyvPickOperation::PrimitiveTriangle, {1, 1, 0.5, 0.7}, true},
        {"triangles gone", KyvPickOperation::PrimitiveTriangle, {1, 0, 0, -0.5}, false},
        {"lines cut", KyvPickOperation::PrimitiveLine, {1, 1, 0.5, 0.7}, true},
        {"lines gone", KyvPickOperation::PrimitiveLine, {0, 1, 0, -1.5}, false},
        {"points cut", KyvPickOperation::PrimitivePoint, {1, 0, 0, 1}, true},
        {"points gone", KyvPickOperation::PrimitivePoint, {-1, 0, 0, -2.5}, false},
    };
    for (const Case& c : cases) {
        std::map<bool, std::vector<Hit>> byKind;
        std::vector<Hit> unclipped;
        for (auto* op : {kinds.ssbo.get(), kinds.allSelect.get()}) {
            unclipped = Hits(Pick(*op, view, all, [&](KyvPickOperation& o) { drawA(o, c.kind); }));
            byKind[op->IsGLSelect()] = Hits(Pick(*op, view, all, [&](KyvPickOperation& o) {
                glClipPlane(GL_CLIP_PLANE0, c.plane);
                glEnable(GL_CLIP_PLANE0);
                o.SyncClipSetting();
                drawA(o, c.kind);
                glDisable(GL_CLIP_PLANE0);
                o.SyncClipSetting();
            }));
        }
        EXPECT_EQ(byKind[false], byKind[true]) << c.name;
        ASSERT_EQ(unclipped.size(), 1u) << c.name;
        if (!c.some) {
            EXPECT_TRUE(byKind[false].empty()) << c.name;
            continue;
        }
        ASSERT_EQ(byKind[false].size(), 1u) << c.name;
        EXPECT_LT(byKind[false][0].ids->size(), unclipped[0].ids->size()) << c.name << ": some are cut away";
        EXPECT_FALSE(byKind[false][0].ids->empty()) << c.name;
    }
}

// A point-set grid shown as voxels is picked by its cells through the grid programs; shown as points, by its
// points only.
TEST(PickChild, ColorBufferPicksGridCells)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto body = TheModel()->Create<Ky::KymBody>();
    auto instance = TheModel()->Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    TheModel()->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    auto grid = TheModel()->Create<Ky::KymPointSetGrid>();
    grid->SetGridAxis({ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)});
    grid->SetPoints({ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0), ON_3fPoint(2, 0, 0)});
    body->AddShape(grid);
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10));
    fx.Paint();
    auto colour = KyvPickOperation::Create(view, true, false);
    ASSERT_TRUE(Is<Ky::KyvPickOperationColorFbo>(colour));
    Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(false);
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    // Inside the cell of point 1, away from the point itself.
    const CRect rect = Around(PixelOf(view, ON_3dPoint(1.3, 0.3, 0)));
    const auto pick = [&](bool clip) {
        std::vector<Ky::KyvSelectionInfo> out = Pick(*colour, view, rect, [&](KyvPickOperation& o) {
            const double keep[4] = {0, 0, 1, 5};
            if (clip) {
                glClipPlane(GL_CLIP_PLANE0, keep);
                glEnable(GL_CLIP_PLANE0);
                o.SyncClipSetting();
            }
            glColor4f(1, 1, 1, 1);
            o.PickShape(grid, KyvPickOperation::PrimitivePoint, 3, view->GetModelDrawer(), 0);
            rc->DrawPointSet(grid->GetPoints(), boost::none, boost::none, boost::none, boost::none, boost::none,
                             boost::none);
            if (clip) {
                glDisable(GL_CLIP_PLANE0);
                o.SyncClipSetting();
            }
        });
        return Hits(out);
    };
    Hit cell;
    cell.element = grid.get();
    cell.ids = std::vector<unsigned>{1};
    view->GetModelDrawer()->SetDrawPointSetGridAsVoxel(true);
    EXPECT_EQ(pick(false), std::vector<Hit>{cell});
    EXPECT_EQ(pick(true), std::vector<Hit>{cell}) << "the clipping grid program";
    view->GetModelDrawer()->SetDrawPointSetGridAsVoxel(false);
    EXPECT_TRUE(pick(false).empty()) << "as points";
    Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(true);
}

class ColorProbe : public Probe<Ky::KyvPickOperationColorFbo> {
public:
    using Ky::KyvPickOperationColorFbo::m_fbo;
};

// Single primitives against the pick box, the alpha rule, large primitive ids and the reuse of the colour pass's
// frame buffer.
TEST(PickChild, PrimitiveTestsIdsAndFrameBufferReuse)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    Kinds kinds(view);
    Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
    const CRect over = Around(PixelOf(view, ON_3dPoint(-1.0, 0.2, 1.0)));
    Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(false);
    struct Case {
        const char* name;
        ON_3dPoint corners[3];
        float alpha;
        bool bySsbo;
        std::optional<bool> byColor;  // degenerate triangles are not rasterised
    };
    const Case cases[] = {
        {"a large triangle over the box, no corner in it", {{-6, -4.8, 1}, {4, -4.8, 1}, {-1, 5.2, 1}}, 1, true, true},
        {"the same, transparent", {{-6, -4.8, 1}, {4, -4.8, 1}, {-1, 5.2, 1}}, 0, false, false},
        {"degenerate, its longest edge through the box", {{-3, 0.2, 1}, {-3, 0.2, 1}, {1, 0.2, 1}}, 1, true, {}},
        {"degenerate, beside the box", {{-3, 2, 1}, {-3, 2, 1}, {1, 2, 1}}, 1, false, {}},
    };
    for (const Case& c : cases) {
        for (auto* op : {kinds.ssbo.get(), kinds.colour.get()}) {
            const std::optional<bool> expected = op == kinds.ssbo.get() ? std::optional<bool>(c.bySsbo) : c.byColor;
            if (!expected) continue;
            const auto hits = Hits(Pick(*op, view, over, [&](KyvPickOperation& o) {
                o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 1, drawer, 5);
                glColor4f(1, 1, 1, c.alpha);
                glBegin(GL_TRIANGLES);
                for (const ON_3dPoint& p : c.corners) glVertex3d(p.x, p.y, p.z);
                glEnd();
            }));
            EXPECT_EQ(hits, *expected ? std::vector<Hit>{Triangles(s.a, {5})} : std::vector<Hit>{})
                << c.name << (op == kinds.ssbo.get() ? ", storage buffer" : ", colour");
        }
    }

    // Primitive ids above 16 bits survive the colour channels; offsets apply per batch.
    const unsigned front = TriangleAt(s.a, -1.0, 0.2);
    const unsigned offset = 0x12345;
    const auto drawOffset = [&](KyvPickOperation& o) {
        glColor4f(1, 1, 1, 1);
        o.PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 12, drawer, offset);
        view->GetWindowRenderingContext()->DrawMesh(s.a.mesh->GetPrimitive().get(), boost::none, boost::none,
                                                    boost::none, boost::none);
    };
    EXPECT_EQ(Hits(Pick(*kinds.colour, view, over, drawOffset)), std::vector<Hit>{Triangles(s.a, {offset + front})});
    const auto bySsbo = Hits(Pick(*kinds.ssbo, view, over, drawOffset));
    ASSERT_EQ(bySsbo.size(), 1u);
    const std::vector<unsigned>& ids = *bySsbo[0].ids;
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), offset + front));
    EXPECT_GE(ids.front(), offset);
    EXPECT_LT(ids.back(), offset + 12);

    // The frame buffer grows for a larger rectangle and is kept for a smaller one.
    ColorProbe probe;
    probe.Init(view);
    const auto drawA = [&](KyvPickOperation& o) { DrawItems(o, view, {s.a}, false); };
    Pick(probe, view, over, drawA);
    ASSERT_TRUE(probe.m_fbo);
    EXPECT_EQ(probe.m_fbo->width, 5);
    Pick(probe, view, Around(over.CenterPoint(), 10), drawA);
    auto grown = probe.m_fbo;
    EXPECT_EQ(grown->width, 21);
    EXPECT_EQ(Hits(Pick(probe, view, over, drawA)), std::vector<Hit>{Whole(s.a)});
    EXPECT_EQ(probe.m_fbo, grown);
    Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(true);

    // Released outside a frame, the frame buffer and the storage buffers are deleted in a frame opened for it.
    const unsigned frameBuffer = grown->frameBuffer;
    SsboProbe ssbo;
    ssbo.Init(view);
    const unsigned storage = *ssbo.m_storageBuffer;
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    const auto isObject = [&](unsigned name, bool frameBufferName) {
        auto dc = Ky::GetAutoReleaseDC(view);
        EXPECT_TRUE(rc->BeginDraw(dc.get(), true));
        const bool is = frameBufferName ? glIsFramebuffer(name) : glIsBuffer(name);
        rc->EndDraw(nullptr, false);
        return is;
    };
    EXPECT_TRUE(isObject(frameBuffer, true));
    EXPECT_TRUE(isObject(storage, false));
    probe.m_fbo.reset();
    grown.reset();
    ssbo.m_storageBuffer.reset();
    EXPECT_FALSE(rc->IsDrawing());
    EXPECT_FALSE(isObject(frameBuffer, true));
    EXPECT_FALSE(isObject(storage, false));
}

TEST(PickChild, ColorBufferAgainstTheFramesDepth)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    auto colour = KyvPickOperation::Create(view, true, false);
    ASSERT_TRUE(Is<Ky::KyvPickOperationColorFbo>(colour));
    const CRect over = Around(PixelOf(view, ON_3dPoint(-1.0, 0.2, 1.0)));
    const auto draw = [&](std::vector<Item> items) {
        return [=](KyvPickOperation& o) { DrawItems(o, view, items, false); };
    };
    EXPECT_FLOAT_EQ(Ky::KyvPickOperationColorFbo::GetDepthOffset(), 0.001f);
    ASSERT_TRUE(Ky::KyvPickOperationColorFbo::IsTransformPrevDepthBuffer());
    EXPECT_EQ(Hits(Pick(*colour, view, over, draw({s.a}))), std::vector<Hit>{Whole(s.a)}) << "its own surface";
    EXPECT_TRUE(Pick(*colour, view, over, draw({s.b})).empty()) << "hidden in the frame";

    Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(false);
    EXPECT_EQ(Hits(Pick(*colour, view, over, draw({s.b}))), std::vector<Hit>{Whole(s.b)}) << "no copy";
    EXPECT_EQ(Hits(Pick(*colour, view, over, draw({s.b, s.a}))), std::vector<Hit>{Whole(s.a)}) << "nearest wins";
    Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(true);
    // A larger rectangle and then a smaller one reuse one frame buffer once it is large enough.
    EXPECT_EQ(Hits(Pick(*colour, view, over, draw({s.a, s.b}))), std::vector<Hit>{Whole(s.a)});
}

// A kind whose buffer preparation fails after it entered selection mode.
class FailingBuffer : public Ky::KyvPickOperationGLSelect {
public:
    FailingBuffer() : KyvPickOperationGLSelect(false) {}
    void OnInitializeBuffer() override
    {
        KyvPickOperationGLSelect::OnInitializeBuffer();
        throw Ky::KyvGLException(GL_INVALID_OPERATION, "test");
    }
};

TEST(PickChild, FailedPassesLeaveTheContextFree)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = OpenOblique(fx);
    ASSERT_NE(view, nullptr);
    const CRect over = Around(PixelOf(view, ON_3dPoint(-1.0, 0.2, 1.0)));
    Ky::KycPickFilter filter;

    FailingBuffer failing;
    EXPECT_THROW(failing.BeginPick(view, over, &filter), Ky::KyvGLException);
    ExpectRecovered(fx, failing, s.a, over);

    // A third name on the stack: EndPick throws "invalid name".
    auto select = KyvPickOperation::Create(view, false, true);
    ASSERT_TRUE(select->BeginPick(view, over, &filter));
    select->PickShape(s.a.mesh, KyvPickOperation::PrimitiveTriangle, 12, view->GetModelDrawer(), 0);
    glPushName(1);
    glPushName(2);
    view->GetWindowRenderingContext()->DrawMesh(s.a.mesh->GetPrimitive().get(), boost::none, boost::none, boost::none,
                                                boost::none);
    glPopName();
    glPopName();
    try {
        select->EndPick();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid name");
    }
    ExpectRecovered(fx, *select, s.a, over);
}

// Create's choice by the GL and GLSL versions the driver reports (set per child process).
TEST(PickChild, CreateChoosesByVersion)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Item box = AddMesh(*TheModel(), Box(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10));
    fx.Paint();
    const char* override = std::getenv("MESA_GL_VERSION_OVERRIDE");
    const std::string gl = override ? override : "";
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    {
        auto dc = Ky::GetAutoReleaseDC(view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        std::printf("GL %s GLSL %s\n", glGetString(GL_VERSION), glGetString(GL_SHADING_LANGUAGE_VERSION));
        rc->EndDraw(nullptr, false);
    }
    const auto front = KyvPickOperation::Create(view, true, false);
    const auto all = KyvPickOperation::Create(view, false, false);
    EXPECT_FALSE(rc->IsDrawing()) << "Create ends the frame it began";
    for (bool onlyFront : {false, true}) {
        const auto asked = KyvPickOperation::Create(view, onlyFront, true);
        EXPECT_TRUE(Is<Ky::KyvPickOperationGLSelect>(asked));
        EXPECT_EQ(asked->IsOnlyFront(), onlyFront);
    }
    EXPECT_FALSE(all->IsOnlyFront());
    EXPECT_TRUE(front->IsOnlyFront());
    if (gl.empty()) {
        EXPECT_TRUE(Is<Ky::KyvPickOperationColorFbo>(front));
        EXPECT_TRUE(Is<Ky::KyvPickOperationAabbSsbo>(all));
    } else if (gl == "4.2COMPAT" || gl == "3.3COMPAT") {
        EXPECT_TRUE(Is<Ky::KyvPickOperationColorFbo>(front));
        EXPECT_TRUE(Is<Ky::KyvPickOperationGLSelect>(all)) << "no storage buffers below 4.3";
    } else if (gl == "3.0") {
        // The colour kind is chosen first, but its grid programs' geometry shader cannot be made on 3.0.
        auto dc = Ky::GetAutoReleaseDC(view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        EXPECT_TRUE(Ky::KyvPickOperationColorFbo::IsAvailableGLVersion());
        EXPECT_FALSE(Ky::KyvPickOperationAabbSsbo::IsAvailableGLVersion());
        try {
            rc->GetPointSetGridShader()->GetGeometryShader(true, false);
            ADD_FAILURE() << "a geometry shader on GL 3.0";
        } catch (const Ky::KyvGLSLException& e) {
            EXPECT_STREQ(e.what(), "cannot create glsl object");
        }
        rc->EndDraw(nullptr, false);
        EXPECT_TRUE(Is<Ky::KyvPickOperationGLSelect>(front));
        EXPECT_TRUE(Is<Ky::KyvPickOperationGLSelect>(all));
    } else {
        ADD_FAILURE() << "no expectation for " << gl;
    }
    // Whatever was chosen picks. Under a version override the window's context comes from GLX (Qt's EGL
    // integration does not fall back below the version it asks for), whose depth format the frame buffer's does
    // not match: no depth copy there.
    if (!gl.empty()) Ky::KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(false);
    const CRect centre = Around(CPoint(200, 150));
    for (const auto& op : {front, all}) {
        EXPECT_EQ(Hits(Pick(*op, view, centre, [&](KyvPickOperation& o) { DrawItems(o, view, {box}, false); })),
                  std::vector<Hit>{Whole(box)});
    }
}

struct ChildCase {
    const char* test;
    std::vector<std::pair<std::string, std::string>> env;
};

void PrintTo(const ChildCase& c, std::ostream* os)
{
    *os << c.test;
}

std::vector<std::pair<std::string, std::string>> Override(const char* gl, const char* glsl)
{
    return {
        {"MESA_GL_VERSION_OVERRIDE", gl}, {"MESA_GLSL_VERSION_OVERRIDE", glsl}, {"QT_XCB_GL_INTEGRATION", "xcb_glx"}};
}

class PickTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(PickTest, UnderX)
{
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    std::vector<std::pair<std::string, std::string>> env = {{"QT_QPA_PLATFORM", "xcb"}};
    env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
    KyTest::ProcessResult result;
    EXPECT_TRUE(RunChildTest(std::string("PickChild.") + GetParam().test, env, &result))
        << result.output << result.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickTest,
    ::testing::Values(ChildCase{"PointPicksAgreeByColorBufferAndFrontOnlyGLSelection", {}},
                      ChildCase{"RectanglePicksAgreeByStorageBufferAndAllHitGLSelection", {}},
                      ChildCase{"PointPicksOnePixelFromTheLeftAndBottomEdges", {}},
                      ChildCase{"PassRecordsAndRetrieve", {}},
                      ChildCase{"GLSelectionDoublesItsBufferAndKeepsTheFrontRecordOnly", {}},
                      ChildCase{"ImmediateModeLineBetweenTwoShapesCountsForTheFirst", {}},
                      ChildCase{"StorageBufferGrowsSkipsWholeElementsAndLosesNoIds", {}},
                      ChildCase{"ColorBufferAgainstTheFramesDepth", {}}, ChildCase{"UserClipPlanesCutHitsAlike", {}},
                      ChildCase{"ColorBufferPicksGridCells", {}}, ChildCase{"PrimitiveTestsIdsAndFrameBufferReuse", {}},
                      ChildCase{"FailedPassesLeaveTheContextFree", {}}, ChildCase{"CreateChoosesByVersion", {}},
                      ChildCase{"CreateChoosesByVersion", Override("4.2COMPAT", "420")},
                      ChildCase{"CreateChoosesByVersion", Override("3.3COMPAT", "330")},
                      ChildCase{"CreateChoosesByVersion", Override("3.0", "150")}),
    [](const ::testing::TestParamInfo<ChildCase>& info) {
        std::string name = info.param.test;
        for (const auto& [key, value] : info.param.env)
            if (key == "MESA_GL_VERSION_OVERRIDE")
                for (char ch : value) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

}  // namespace

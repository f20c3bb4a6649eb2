// Picking through the view and the model drawer under an X server (Xvfb in the test run): each case runs in a
// child process on Qt's xcb platform. The drawer announces and draws every shape itself; the colour buffer, the
// storage buffer and GL selection must find the same elements and primitive ids.
#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../PickHits.h"
#include "../RenderTestSupport.h"
#include "kyfoundation/XformBuilders.h"
#include "kymodel/KymAnnotation.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymLineSet.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvPickOperation.h"
#include "kyrender/KyvPickOperationAabbSsbo.h"
#include "kyrender/KyvPickOperationColorFbo.h"
#include "kyrender/KyvPickOperationGLSelect.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/KyvView.h"
#include "kyrender/KywDocument.h"
#include "kyrender/ShapeDowncast.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/MdiViewFrame.h"
#include "kytest/QtTest.h"
#include "kytest/SolidBodies.h"
#include "kywin32/StringTable.h"

namespace {

using namespace KyRenderTest;
using boost::intrusive_ptr;
using Ky::KycPickFilter;
using Ky::KyvPickOperation;
using Ky::KyvView;
using T = Ky::KyaMeshPrimitive::TriangleIndex;

constexpr UINT IDR_PICKELEMENTS = 129;
const kywin32::StringResource kStrings[] = {{IDR_PICKELEMENTS, L"PickElements", L"PickElements"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CPickElementsApp : public CWinApp {
public:
    CPickElementsApp() : CWinApp(L"PickElements") {}
};
CPickElementsApp theApp;

intrusive_ptr<Ky::KymModel>& TheModel()
{
    static intrusive_ptr<Ky::KymModel> model;
    return model;
}

// Notes the raw ids of every portion it makes, and can fail in the middle of a pick pass.
class RecordingDrawer : public Ky::KyvModelDrawer {
public:
    std::map<const Ky::KymShape*, std::vector<unsigned>> ids;
    bool failInPick = false;
    int draws = 0;
    void Draw(intrusive_ptr<Ky::KymModel> model, Ky::KyvRenderingContext* rc, KyvPickOperation* pick) override
    {
        ++draws;
        KyvModelDrawer::Draw(model, rc, pick);
    }
    void OnDrawMesh_impl(Ky::KymMesh* mesh) override
    {
        if (failInPick && m_pPickOperation) throw std::runtime_error("drawer broke");
        KyvModelDrawer::OnDrawMesh_impl(mesh);
    }
    Portion OnCreateShapeSelectionPortion(intrusive_ptr<Ky::KymShape> shape, const std::vector<unsigned>& list,
                                          const KycPickFilter& filter) override
    {
        auto& kept = ids[shape.get()];
        kept = list;
        std::sort(kept.begin(), kept.end());
        return KyvModelDrawer::OnCreateShapeSelectionPortion(shape, list, filter);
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
    Ky::KyvModelDrawer* OnCreateModelDrawer() override { return new RecordingDrawer; }
    Ky::KyvModelDrawer* OnCreateSymbolModelDrawer() override { return new RecordingDrawer; }
    RecordingDrawer& Drawer() const { return *static_cast<RecordingDrawer*>(GetModelDrawer()); }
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

    ViewFixture()
        : MdiViewFrame(IDR_PICKELEMENTS, RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView), CRect(0, 0, 700, 600))
    {
        TheModel() = Ky::KymModel::CreateModel();
    }
    ~ViewFixture() { TheModel().reset(); }
    // The view at 400 x 300 seen straight along -z, shown and painted once.
    TestView* Open()
    {
        view = OpenView<TestView>(TheModel());
        if (!view || !SizeViewClient(view, 400, 300)) return nullptr;
        view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10));
        Paint(view);
        return view;
    }
    // A frame with the model drawn (the background change defeats the frame cache).
    static void Paint(TestView* v)
    {
        auto bg = v->GetBGColor();
        bg[0].x = bg[0].x > 0.5f ? 0.3f : 0.7f;
        v->SetBGColor(bg);
        v->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

// One placed shape; its instance carries the transform when there is one.
struct Item {
    intrusive_ptr<Ky::KymShape> shape;
    intrusive_ptr<Ky::KymInstance> instance;
};

Item Place(Ky::KymModel& model, intrusive_ptr<Ky::KymShape> shape, const boost::optional<ON_Xform>& transform = {})
{
    auto body = model.Create<Ky::KymBody>();
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    instance->SetTransform(transform);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    body->AddShape(shape);
    return {shape, transform ? instance : nullptr};
}

Item AddMesh(Ky::KymModel& model, intrusive_ptr<Ky::KyaMesh> primitive, const boost::optional<ON_Xform>& transform = {})
{
    auto mesh = model.Create<Ky::KymMesh>();
    mesh->SetPrimitive(primitive);
    return Place(model, mesh, transform);
}

intrusive_ptr<Ky::KyaMesh> Box(const ON_3dPoint& a, const ON_3dPoint& b)
{
    intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(a, b));
    return primitive;
}

// n x n squares over [x0, x1] x [y0, y1] at depth z, two triangles each (the lower-right one first).
intrusive_ptr<Ky::KyaMesh> Grid(int n, double x0, double y0, double x1, double y1, double z)
{
    intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto faces = std::make_shared<std::vector<T>>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) vertices->emplace_back(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n, z);
    auto at = [n](int i, int j) { return static_cast<std::size_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            faces->push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            faces->push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    mesh->SetVertexArray(vertices);
    mesh->SetVertexIndexArray(faces);
    return mesh;
}

template <class P>
bool IdsOf(const std::shared_ptr<Ky::KyvSelectionPortion>& portion, std::optional<std::vector<unsigned>>& ids)
{
    auto p = std::dynamic_pointer_cast<P>(portion);
    if (p) ids = p->GetIds();
    return p != nullptr;
}

std::vector<Hit> Hits(const std::vector<Ky::KyvSelectionInfo>& infos)
{
    std::vector<Hit> hits;
    for (const auto& info : infos) {
        Hit hit;
        hit.element = info.GetElement().get();
        for (const auto& instance : info.GetInstancePath()) hit.path.push_back(instance.get());
        const auto portion = info.GetPortion();
        if (portion && !IdsOf<Ky::KyvMeshSelectionTrianglePortion>(portion, hit.ids) &&
            !IdsOf<Ky::KyvMeshSelectionVertexPortion>(portion, hit.ids) &&
            !IdsOf<Ky::KyvPointSetSelectionPortion>(portion, hit.ids) &&
            !IdsOf<Ky::KyvLineSetSelectionPortion>(portion, hit.ids))
            ADD_FAILURE() << "a portion of another kind";
        hits.push_back(hit);
    }
    return hits;
}

Hit Whole(const Item& item)
{
    Hit hit;
    hit.element = item.shape.get();
    if (item.instance) hit.path.push_back(item.instance.get());
    return hit;
}

Hit With(const Item& item, std::vector<unsigned> ids)
{
    Hit hit = Whole(item);
    hit.ids = std::move(ids);
    return hit;
}

// The front-most triangle of a mesh over the world point (x, y), seen along -z; ~0u when none.
unsigned TriangleAt(const Item& item, double x, double y, const ON_3dVector& offset = ON_3dVector(0, 0, 0))
{
    const auto primitive = static_cast<const Ky::KymMesh*>(item.shape.get())->GetPrimitive();
    const auto& v = *primitive->GetVertexArray();
    const auto& t = *primitive->GetVertexIndexArray();
    double best = -1e300;
    unsigned found = ~0u;
    for (unsigned i = 0; i < t.size(); ++i) {
        const ON_3dPoint a = v[t[i].index[0]] + offset, b = v[t[i].index[1]] + offset, c = v[t[i].index[2]] + offset;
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

KycPickFilter Filter(std::function<void(KycPickFilter&)> set = {})
{
    KycPickFilter filter;
    if (set) set(filter);
    return filter;
}

std::vector<Ky::KyvSelectionInfo> Pick(KyvView* view, const CRect& rect, KycPickFilter filter, bool onlyFront,
                                       bool glSelect)
{
    std::vector<Ky::KyvSelectionInfo> out;
    EXPECT_TRUE(view->PickElements(rect, &filter, out, onlyFront, glSelect));
    return out;
}

const char* KindName(bool onlyFront, bool glSelect)
{
    return glSelect ? (onlyFront ? "GL selection, front" : "GL selection, all") : (onlyFront ? "colour" : "storage");
}

// Box A in front, box B behind it and larger (partly hidden), box C under a translated instance.
struct Scene {
    Item a, b, c;
};

Scene MakeScene()
{
    Scene s;
    s.a = AddMesh(*TheModel(), Box(ON_3dPoint(-2, -1, -1), ON_3dPoint(0, 1, 1)));
    s.b = AddMesh(*TheModel(), Box(ON_3dPoint(-3, -2, -3.5), ON_3dPoint(2, 2, -2.5)));
    s.c = AddMesh(*TheModel(), Box(ON_3dPoint(-0.5, -0.5, -0.5), ON_3dPoint(0.5, 0.5, 0.5)),
                  Ky::TranslateMatrix(3, 0, 0));
    return s;
}

TEST(PickChild, FrontPicksAgreeByColorBufferAndGLSelection)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    const auto perTriangle = Filter([](KycPickFilter& f) { f.m_bMeshFace = true; });
    struct Case {
        const char* name;
        ON_3dPoint at;
        Item item;
        ON_3dVector offset;
    };
    const Case cases[] = {
        {"A over B", ON_3dPoint(-1.5, 0.2, 1), s.a, {}},
        {"B beside A", ON_3dPoint(1.0, -0.6, -2.5), s.b, {}},
        {"C under its instance", ON_3dPoint(3.25, -0.05, 0.5), s.c, ON_3dVector(3, 0, 0)},
    };
    for (const Case& c : cases) {
        const unsigned front = TriangleAt(c.item, c.at.x, c.at.y, c.offset);
        ASSERT_NE(front, ~0u) << c.name;
        for (bool glSelect : {false, true}) {
            const CRect over = Around(PixelOf(view, c.at));
            EXPECT_EQ(Hits(Pick(view, over, Filter(), true, glSelect)), std::vector<Hit>{Whole(c.item)})
                << c.name << ", " << KindName(true, glSelect);
            EXPECT_EQ(Hits(Pick(view, over, perTriangle, true, glSelect)), std::vector<Hit>{With(c.item, {front})})
                << c.name << ", " << KindName(true, glSelect);
        }
    }
    // One pixel from the left and the bottom edge of the window.
    const Item left = AddMesh(*TheModel(), Grid(1, -3.99, -1, -3.5, 1, 2));
    const Item bottom = AddMesh(*TheModel(), Grid(1, 1, -2.99, 1.5, -2.5, 2));
    ViewFixture::Paint(view);
    for (bool glSelect : {false, true}) {
        EXPECT_EQ(Hits(Pick(view, Around(CPoint(1, 150), 1), perTriangle, true, glSelect)),
                  std::vector<Hit>{With(left, {1})})
            << KindName(true, glSelect);
        EXPECT_EQ(Hits(Pick(view, Around(CPoint(260, 298), 1), perTriangle, true, glSelect)),
                  std::vector<Hit>{With(bottom, {0})})
            << KindName(true, glSelect);
    }
    // Over the background nothing is found.
    for (bool glSelect : {false, true})
        EXPECT_TRUE(Pick(view, Around(CPoint(395, 5)), perTriangle, true, glSelect).empty());
}

TEST(PickChild, AllHitsAgreeByStorageBufferAndGLSelection)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Scene s = MakeScene();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    // Slightly oblique, so that no face is seen edge-on.
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10) * Ky::RotateRadMatrix('x', 10 * ON_PI / 180) *
                             Ky::RotateRadMatrix('y', 20 * ON_PI / 180));
    ViewFixture::Paint(view);
    const CPoint from = PixelOf(view, ON_3dPoint(-0.7, -0.3, 1.0)), to = PixelOf(view, ON_3dPoint(3.1, 0.2, 0.5));
    const CRect rect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    for (bool perTriangle : {false, true}) {
        const auto filter = Filter([&](KycPickFilter& f) { f.m_bMeshFace = perTriangle; });
        const auto bySsbo = Hits(Pick(view, rect, filter, false, false));
        const auto bySelect = Hits(Pick(view, rect, filter, false, true));
        EXPECT_EQ(bySsbo, bySelect) << perTriangle;
        ASSERT_EQ(bySsbo.size(), 3u) << perTriangle;
        EXPECT_EQ(bySsbo[0].element, s.a.shape.get());
        EXPECT_EQ(bySsbo[1].element, s.b.shape.get()) << "hidden parts are found too";
        EXPECT_EQ(bySsbo[2].path, std::vector<const Ky::KymInstance*>{s.c.instance.get()});
        for (const Hit& hit : bySsbo) {
            EXPECT_EQ(hit.ids.has_value(), perTriangle);
            if (hit.ids) {
                EXPECT_TRUE(std::is_sorted(hit.ids->begin(), hit.ids->end()));
            }
        }
    }
}

TEST(PickChild, MeshVertexAndEdgeIds)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    // Two triangles (0, 1, 2) and (0, 2, 3) sharing the edge (0, 2).
    const Item quad = AddMesh(*TheModel(), Grid(1, -1, -1, 1, 1, 0));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    const CRect all(150, 75, 251, 226);
    const auto vertices = Filter([](KycPickFilter& f) { f.m_bMeshVertex = true; });
    const auto edges = Filter([](KycPickFilter& f) { f.m_bMeshEdge = true; });
    const auto& ids = view->Drawer().ids;
    // GL selection names each vertex once, under its first corner: vertex 3 is corner 2 of triangle 1.
    EXPECT_EQ(Hits(Pick(view, all, vertices, false, true)), std::vector<Hit>{With(quad, {0, 1, 2, 3})});
    EXPECT_EQ(ids.at(quad.shape.get()), (std::vector<unsigned>{0, 1, 2, 5}));
    // The storage buffer sees every corner; the portion is the same.
    EXPECT_EQ(Hits(Pick(view, all, vertices, false, false)), std::vector<Hit>{With(quad, {0, 1, 2, 3})});
    EXPECT_EQ(ids.at(quad.shape.get()), (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    // GL selection names the shared edge twice: (2 -> 0) as 2 and (0 -> 2) as 3.
    for (bool glSelect : {true, false}) {
        const auto hits = Pick(view, all, edges, false, glSelect);
        ASSERT_EQ(hits.size(), 1u);
        const auto portion = std::dynamic_pointer_cast<Ky::KyvMeshSelectionEdgePortion>(hits[0].GetPortion());
        ASSERT_TRUE(portion);
        EXPECT_EQ(portion->GetIds().size(), 5u) << KindName(false, glSelect);
        EXPECT_EQ(ids.at(quad.shape.get()), (std::vector<unsigned>{0, 1, 2, 3, 4, 5})) << KindName(false, glSelect);
    }
    // Near vertex 1 only; the front vertex by colour is that one too.
    const CRect corner = Around(PixelOf(view, ON_3dPoint(1, -1, 0)), 3);
    for (bool glSelect : {true, false})
        EXPECT_EQ(Hits(Pick(view, corner, vertices, true, glSelect)), std::vector<Hit>{With(quad, {1})})
            << KindName(true, glSelect);
}

TEST(PickChild, SecondChunkIdsStartAtItsFirstTriangle)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Item grid = AddMesh(*TheModel(), Grid(2, -2, -1, 2, 1, 0));  // 8 triangles
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    // The mesh's cache split in two chunks at triangle 3, as a mesh of more than 2^30 bytes would be.
    auto* cache =
        dynamic_cast<Ky::KyvModelDrawer::MeshDisplayCache*>(view->Drawer().FindLinkedDisplayCache(grid.shape.get()));
    ASSERT_TRUE(cache);
    cache->chunkEnds = {3};
    cache->chunkHolders.assign(2, Ky::KyvVboHolder());
    cache->edgeIndexHolders.assign(2, Ky::KyvVboHolder());
    ViewFixture::Paint(view);
    const CRect all(90, 95, 311, 206);
    const auto& ids = view->Drawer().ids;
    std::vector<unsigned> every(24);
    for (unsigned i = 0; i < 24; ++i) every[i] = i;
    for (bool glSelect : {false, true}) {
        Pick(view, all, Filter([](KycPickFilter& f) { f.m_bMeshEdge = true; }), false, glSelect);
        EXPECT_EQ(ids.at(grid.shape.get()), every) << KindName(false, glSelect);
    }
    Pick(view, all, Filter([](KycPickFilter& f) { f.m_bMeshVertex = true; }), false, false);
    EXPECT_EQ(ids.at(grid.shape.get()), every);
    // Triangle 6 (in the second chunk) by colour.
    const unsigned t = TriangleAt(grid, 1.7, 0.2);
    ASSERT_EQ(t, 6u);
    EXPECT_EQ(Hits(Pick(view, Around(PixelOf(view, ON_3dPoint(1.7, 0.2, 0))),
                        Filter([](KycPickFilter& f) { f.m_bMeshFace = true; }), true, false)),
              std::vector<Hit>{With(grid, {t})});
}

TEST(PickChild, PointSegmentAnnotationAndFaceIds)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto points = TheModel()->Create<Ky::KymPointSet>();
    points->GetModifiablePoints() = {{-3, 2, 0}, {-2, 2, 0}, {-1, 2, 0}};
    points->SetColor(ON_Color(255, 255, 255, 255));
    const Item pointItem = Place(*TheModel(), points);
    // Every colour at alpha 0: neither drawn nor picked.
    auto hidden = TheModel()->Create<Ky::KymPointSet>();
    hidden->GetModifiablePoints() = {{-3, 0, 0}};
    hidden->GetModifiableColors() = {ON_Color(255, 255, 255, 0)};
    Place(*TheModel(), hidden);
    auto lines = TheModel()->Create<Ky::KymLineSet>();
    lines->SetLines({ON_Line(ON_3dPoint(1, 2.5, 0), ON_3dPoint(3, 2.5, 0)),
                     ON_Line(ON_3dPoint(1, 2, 0), ON_3dPoint(3, 2, 0)),
                     ON_Line(ON_3dPoint(1, 1.5, 0), ON_3dPoint(3, 1.5, 0))});
    const Item lineItem = Place(*TheModel(), lines);
    auto note = TheModel()->Create<Ky::KymAnnotation>();
    note->SetText(L"Note");
    note->SetTextPosition(ON_3dPoint(-3, -2, 0));
    note->SetArrowHeads({ON_3dPoint(-1, -2, 0)});
    const Item noteItem = Place(*TheModel(), note);
    // A B-rep box without tessellation: its faces are iso-curves.
    KyTest::SolidBody solid = KyTest::MakeBoxSolid(*TheModel(), ON_3dPoint(1, -2.5, -1), ON_3dVector(2, 2, 2));
    auto instance = TheModel()->Create<Ky::KymInstance>();
    instance->SetChildBody(solid.body);
    TheModel()->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    intrusive_ptr<Ky::KymFace> front;
    for (const auto& shape : solid.body->GetShapes())
        if (auto face = Ky::ShapeDowncast<Ky::KymFace>(shape)) {
            ON_BoundingBox box;
            face->CalcBoundingBox(box);
            if (box.m_min.z > 0.9) front = face;
        }
    ASSERT_TRUE(front);
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    view->Drawer().SetPointSetSize(5.0);
    ViewFixture::Paint(view);

    const auto pointFilter = Filter([](KycPickFilter& f) { f.m_bPointSetPoint = true; });
    const auto lineFilter = Filter([](KycPickFilter& f) { f.m_bLineSetSegment = true; });
    // Front-only GL selection keeps records no deeper than the last frame's depth buffer over the rectangle: points
    // and lines match that depth only to its rounding, screen text leaves none, so they are not asked of it.
    auto depthMatched = [](bool onlyFront, bool glSelect) { return !(onlyFront && glSelect); };
    for (bool onlyFront : {true, false})
        for (bool glSelect : {false, true}) {
            const char* kind = KindName(onlyFront, glSelect);
            EXPECT_TRUE(
                Pick(view, Around(PixelOf(view, ON_3dPoint(-3, 0, 0)), 3), Filter(), onlyFront, glSelect).empty())
                << kind;
            if (depthMatched(onlyFront, glSelect)) {
                EXPECT_EQ(
                    Hits(Pick(view, Around(PixelOf(view, ON_3dPoint(-2, 2, 0))), pointFilter, onlyFront, glSelect)),
                    std::vector<Hit>{With(pointItem, {1})})
                    << kind;
                EXPECT_EQ(
                    Hits(Pick(view, Around(PixelOf(view, ON_3dPoint(2, 2, 0)), 1), lineFilter, onlyFront, glSelect)),
                    std::vector<Hit>{With(lineItem, {1})})
                    << kind;
            }
            // The annotation's arrow (kind 1) finds the annotation, not the element announced after it.
            if (depthMatched(onlyFront, glSelect)) {
                EXPECT_EQ(
                    Hits(Pick(view, Around(PixelOf(view, ON_3dPoint(-1.6, -2, 0)), 1), Filter(), onlyFront, glSelect)),
                    std::vector<Hit>{Whole(noteItem)})
                    << kind << ", arrow";
            }
            // The face's iso-curves count for the face, with or without pickable edges.
            for (bool edgesToo : {false, true}) {
                const auto faces = Filter([&](KycPickFilter& f) {
                    f.SetAll(false);
                    f.m_bFace = true;
                    f.m_bEdge = edgesToo;
                });
                const auto hits =
                    Hits(Pick(view, Around(PixelOf(view, ON_3dPoint(2, -1.5, 1)), 1), faces, onlyFront, glSelect));
                ASSERT_FALSE(hits.empty()) << kind;
                EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const Hit& h) {
                    return h.element == front.get();
                })) << kind;
                for (const Hit& hit : hits)
                    EXPECT_TRUE(Ky::ShapeDowncast<Ky::KymFace>(
                        intrusive_ptr<Ky::KymShape>(const_cast<Ky::KymShape*>(hit.element))))
                        << kind;
            }
        }
    // The text box: a filled box in a pick pass, found over its middle.
    CRect box;
    {
        auto* rc = view->GetWindowRenderingContext();
        auto dc = Ky::GetAutoReleaseDC(view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        ON_Xform modelView, projection;
        double n, f;
        view->GetProjector(modelView, projection, n, f, nullptr);
        rc->SetupMatrix(modelView, projection, CRect(0, 0, 400, 300), nullptr);
        const float white[4] = {1, 1, 1, 1};
        const CPoint at = PixelOf(view, ON_3dPoint(-3, -2, 0));
        rc->DrawScreenText(L"Note", at.x, at.y, white, true, &box);
        rc->EndDraw(nullptr, false);
    }
    ASSERT_FALSE(box.IsRectEmpty());
    for (bool onlyFront : {true, false})
        for (bool glSelect : {false, true})
            if (depthMatched(onlyFront, glSelect)) {
                EXPECT_EQ(Hits(Pick(view, Around(box.CenterPoint(), 1), Filter(), onlyFront, glSelect)),
                          std::vector<Hit>{Whole(noteItem)})
                    << KindName(onlyFront, glSelect) << ", text box";
            }
}

TEST(PickChild, PickElementsFiltersOperationsAndFailures)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Item model = AddMesh(*TheModel(), Box(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    const Item symbol = AddMesh(*view->GetSymbolModel(), Box(ON_3dPoint(-0.5, -0.5, 2), ON_3dPoint(0.5, 0.5, 3)));
    ViewFixture::Paint(view);
    const CRect centre = Around(CPoint(200, 150));
    const CRect aside = Around(PixelOf(view, ON_3dPoint(0.8, 0.8, 1)));
    // The symbol model alone, the model alone.
    for (bool glSelect : {false, true}) {
        EXPECT_EQ(Hits(Pick(view, centre, Filter([](KycPickFilter& f) {
                                f.m_bModel = false;
                                f.m_bSymbolModel = true;
                            }),
                            false, glSelect)),
                  std::vector<Hit>{Whole(symbol)});
        EXPECT_EQ(Hits(Pick(view, centre, Filter(), false, glSelect)), std::vector<Hit>{Whole(model)});
        EXPECT_EQ(Hits(Pick(view, aside, Filter([](KycPickFilter& f) { f.m_bSymbolModel = true; }), true, glSelect)),
                  std::vector<Hit>{Whole(model)});
    }
    // A body pick with a part flag is refused before anything is drawn.
    std::vector<Ky::KyvSelectionInfo> out(1);
    auto bad = Filter([](KycPickFilter& f) {
        f.m_bBody = true;
        f.m_bPointSetPoint = true;
    });
    const int draws = view->Drawer().draws;
    try {
        view->PickElements(centre, &bad, out, true, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid pick filter");
    }
    EXPECT_EQ(view->Drawer().draws, draws);
    // One operation for each flag pair, kept between picks.
    const auto colour = view->GetPickOperation(true, false);
    ASSERT_TRUE(colour);
    EXPECT_TRUE(dynamic_cast<Ky::KyvPickOperationColorFbo*>(colour.get()));
    EXPECT_TRUE(dynamic_cast<Ky::KyvPickOperationAabbSsbo*>(view->GetPickOperation(false, false).get()));
    EXPECT_TRUE(dynamic_cast<Ky::KyvPickOperationGLSelect*>(view->GetPickOperation(true, true).get()));
    EXPECT_TRUE(dynamic_cast<Ky::KyvPickOperationGLSelect*>(view->GetPickOperation(false, true).get()));
    EXPECT_NE(view->GetPickOperation(true, true), view->GetPickOperation(false, true));
    Pick(view, centre, Filter(), true, false);
    EXPECT_EQ(view->GetPickOperation(true, false), colour);

    // A view sharing the GL resources picks through the owner's operations.
    CDocument* doc = view->GetDocument();
    CFrameWnd* sharerFrame = fx.docTemplate->CreateNewFrame(doc, nullptr);
    ASSERT_NE(sharerFrame, nullptr);
    TestView* sharer = nullptr;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
        if (CView* v = doc->GetNextView(pos); v != view) sharer = static_cast<TestView*>(v);
    ASSERT_NE(sharer, nullptr);
    sharer->ShareGLResource(view);
    fx.docTemplate->InitialUpdateFrame(sharerFrame, doc);
    ASSERT_TRUE(SizeViewClient(sharer, 400, 300));
    sharer->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, -10));
    ViewFixture::Paint(sharer);
    EXPECT_EQ(Hits(Pick(sharer, centre, Filter(), true, false)), std::vector<Hit>{Whole(model)});
    EXPECT_EQ(sharer->GetPickOperation(true, false), colour);
    EXPECT_EQ(Hits(Pick(sharer, centre, Filter(), false, true)), std::vector<Hit>{Whole(model)});
    EXPECT_EQ(sharer->GetPickOperation(false, true), view->GetPickOperation(false, true));
    sharer->GetParentFrame()->DestroyWindow();
    Pump(30);

    // A drawer failing in the middle of a pass leaves the view drawing and picking.
    for (bool onlyFront : {true, false})
        for (bool glSelect : {false, true}) {
            view->Drawer().failInPick = true;
            EXPECT_THROW(Pick(view, centre, Filter(), onlyFront, glSelect), std::runtime_error);
            view->Drawer().failInPick = false;
            auto* rc = view->GetWindowRenderingContext();
            EXPECT_FALSE(rc->IsDrawing()) << KindName(onlyFront, glSelect);
            EXPECT_FALSE(view->GetPickOperation(onlyFront, glSelect)->IsPicking());
            const int before = view->Drawer().draws;
            ViewFixture::Paint(view);
            EXPECT_GT(view->Drawer().draws, before) << "the next frame draws";
            // Beside the symbol box, which hides the model's box at the centre for front-only picks.
            EXPECT_EQ(Hits(Pick(view, aside, Filter(), onlyFront, glSelect)), std::vector<Hit>{Whole(model)})
                << KindName(onlyFront, glSelect);
        }
}

TEST(PickChild, ViewHighlightsModelAndSymbolElements)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    const Item model = AddMesh(*TheModel(), Box(ON_3dPoint(-2, -1, -1), ON_3dPoint(0, 1, 1)));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    const Item symbol = AddMesh(*view->GetSymbolModel(), Box(ON_3dPoint(1, -1, -1), ON_3dPoint(3, 1, 1)));
    auto* rc = view->GetWindowRenderingContext();
    auto highlight = [&](const Item& item) {
        Ky::KyvSelectionInfo info;
        info.SetElement(item.shape, [](intrusive_ptr<Ky::KymShape> s) { return s->GetChangedCount(); });
        auto dc = Ky::GetAutoReleaseDC(view);
        EXPECT_TRUE(rc->BeginDraw(dc.get(), true));
        ON_Xform modelView, projection;
        double n, f;
        view->GetProjector(modelView, projection, n, f, nullptr);
        rc->SetupMatrix(modelView, projection, CRect(0, 0, 400, 300), nullptr);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view->DrawSelectedElement(info, ON_Color(0, 255, 0, 255), rc, false, true);
        auto read = [](const CPoint& p) {
            unsigned char px[4] = {};
            glReadPixels(p.x, 299 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            return std::array<int, 3>{px[0], px[1], px[2]};
        };
        const auto left = read(PixelOf(view, ON_3dPoint(-1, 0, 1))), right = read(PixelOf(view, ON_3dPoint(2, 0, 1)));
        rc->EndDraw(nullptr, false);
        return std::make_pair(left, right);
    };
    const std::array<int, 3> green{0, 255, 0}, black{0, 0, 0};
    EXPECT_EQ(highlight(model), std::make_pair(green, black));
    EXPECT_EQ(highlight(symbol), std::make_pair(black, green));
}

struct ChildCase {
    const char* test;
};

void PrintTo(const ChildCase& c, std::ostream* os)
{
    *os << c.test;
}

class PickElementsTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(PickElementsTest, UnderX)
{
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    EXPECT_TRUE(RunChildTest(std::string("PickChild.") + GetParam().test, {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, PickElementsTest,
                         ::testing::Values(ChildCase{"FrontPicksAgreeByColorBufferAndGLSelection"},
                                           ChildCase{"AllHitsAgreeByStorageBufferAndGLSelection"},
                                           ChildCase{"MeshVertexAndEdgeIds"},
                                           ChildCase{"SecondChunkIdsStartAtItsFirstTriangle"},
                                           ChildCase{"PointSegmentAnnotationAndFaceIds"},
                                           ChildCase{"PickElementsFiltersOperationsAndFailures"},
                                           ChildCase{"ViewHighlightsModelAndSymbolElements"}),
                         [](const ::testing::TestParamInfo<ChildCase>& info) { return std::string(info.param.test); });

}  // namespace

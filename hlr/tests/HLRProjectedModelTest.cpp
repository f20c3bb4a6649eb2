#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "HLRScenes.h"
#include "kyfoundation/WindowsHelpers.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRHidingContext.h"
#include "kyhlr/WindowQueryThreads.h"
#include "kymodel/KymModel.h"

using namespace HLRTest;
using namespace KyHLR;

namespace {

View identityOrtho()
{
    View v{GLMatrix(), ortho(-3, 3, -3, 3, 0.5, 40), 0.5, 40};
    for (int i = 0; i < 4; ++i) v.modelView.at(i, i) = 1;
    return v;
}

}  // namespace

TEST(HLRProjectedModel, FacingOfCollinearAndEdgeOnTriangles)
{
    Polygon3D p;
    p.m_vertices = {ON_3dPoint(0, 0, -2), ON_3dPoint(1, 0, -2), ON_3dPoint(2, 0, -2),  // collinear
                    ON_3dPoint(0, 1, -2), ON_3dPoint(0, 1, -3),                        // with 0: the plane x = 0
                    ON_3dPoint(1, 1, -2)};
    p.m_triangles = {{0, 1, 2}, {0, 3, 4}, {0, 1, 5}, {0, 5, 1}};
    HidingRun const run(p, identityOrtho());
    auto const& tris = run.projected.triangleData().front()->m_triangles;
    ASSERT_EQ(tris.size(), 4u);
    EXPECT_EQ(tris[0].facing(), HLRProjectedTriangle::FACING_DEGENERATE);
    EXPECT_EQ(tris[1].facing(), HLRProjectedTriangle::FACING_BACK);
    EXPECT_EQ(tris[2].facing(), HLRProjectedTriangle::FACING_FRONT);
    EXPECT_EQ(tris[3].facing(), HLRProjectedTriangle::FACING_BACK);
    // Without free edges the edge count is that of the triangle edges.
    EXPECT_EQ(run.projected.edgeCount(), run.model.triangleData().front().m_edges.size());
    EXPECT_TRUE(run.projected.shells().front()->m_freeEdgeData.m_vertices.empty());
}

TEST(HLRProjectedModel, OnlyValidUnhiddenFeatureEdgesAreQueried)
{
    Polygon3D p;
    p.m_vertices = {ON_3dPoint(0, 0, -2), ON_3dPoint(1, 0, -2), ON_3dPoint(1, 1, -2), ON_3dPoint(0, 1, -2)};
    p.m_triangles = {{0, 1, 2}, {0, 2, 3}};
    HidingRun run(p, identityOrtho());
    auto& edges = run.projected.triangleData().front()->m_edges;
    ASSERT_EQ(edges.size(), 5u);
    auto queried = run.projected.edgesToHide();
    EXPECT_EQ(queried.size(), 4u);  // the smooth diagonal is no line
    for (auto* e : queried) EXPECT_TRUE(e->type() & HLRProjectedTriangleEdge::BOUNDARY_EDGE);
    queried[0]->hideAll();
    queried[1]->setValid(false);
    EXPECT_EQ(run.projected.edgesToHide().size(), 2u);
}

TEST(HLRProjectedModel, NearPlaneCutsTheModelInPerspectiveOnly)
{
    Polygon3D p;
    addBox(p, {0, 0, 0}, {1, 1, 1});
    double const eye[3] = {0.5, 0.5, 1.6}, target[3] = {0.5, 0.5, 0}, up[3] = {0, 1, 0};
    View const perspective{lookAt(eye, target, up), frustum(-1, 1, -1, 1, 1, 40), 1.0, 40};
    HidingRun const cut(p, perspective);
    auto const& data = *cut.projected.triangleData().front();
    for (HLRProjectedTriangle const& t : data.m_triangles) {
        double zmax = -1e9;
        for (int k = 0; k < 3; ++k) zmax = std::max(zmax, t.vertex(k)->m_view.z());
        EXPECT_EQ(t.isNearClipped(), zmax > -1.0) << zmax;
    }
    for (HLRProjectedTriangleEdge const& e : data.m_edges) {
        bool const far = e.startVertex()->m_view.z() < -1.1 && e.endVertex()->m_view.z() < -1.1;
        EXPECT_EQ(e.isValid(), far);
    }
    View const flat{perspective.modelView, ortho(-1, 1, -1, 1, 1, 40), 1.0, 40};
    HidingRun const whole(p, flat);
    for (HLRProjectedTriangle const& t : whole.projected.triangleData().front()->m_triangles)
        EXPECT_FALSE(t.isNearClipped());
    for (HLRProjectedTriangleEdge const& e : whole.projected.triangleData().front()->m_edges) EXPECT_TRUE(e.isValid());
}

namespace {

// Hides a fresh copy of the edge, which the pass has hidden, by the single-edge path and expects the same hidden
// stretches. The visiting order differs, so it compares what is hidden, not how the intervals were merged.
void expectSingleEdgeHidingAgrees(HLRProjectedModel& projected, HLRProjectedTriangleEdge const& e,
                                  HLRProjectedEdgeArrays const& arrays)
{
    auto const position = [](auto const* p, auto const* base) {
        return p ? static_cast<std::uint32_t>(p - base) : HLRProjectedTriangleEdge::NONE;
    };
    HLRProjectedTriangleEdge fresh(
        &arrays, position(e.startVertex(), arrays.m_pVertices), position(e.endVertex(), arrays.m_pVertices),
        position(e.leftTriangle(), arrays.m_pTriangles), position(e.rightTriangle(), arrays.m_pTriangles));
    if (e.type() == HLRProjectedTriangleEdge::FREE_EDGE)
        fresh.setTypeAsFreeEdge();
    else
        fresh.setType(135 * M_PI / 180);
    fresh.setBoundingBox2D();
    fresh.setBoundingBox3D();
    projected.hideEdge(fresh);
    for (double t = 0.005; t < 1.0; t += 0.01) {
        if (nearAnIntervalEnd(e, t, 0.002) || nearAnIntervalEnd(fresh, t, 0.002)) continue;
        EXPECT_EQ(hiddenAt(fresh, t), hiddenAt(e, t)) << t;
    }
}

}  // namespace

TEST(HLRProjectedModel, SingleEdgeHidingAgreesWithThePass)
{
    Polygon3D p;
    addBox(p, {0, 0, 0}, {1, 1, 1});
    addBox(p, {-1.6, -0.9, -0.7}, {-0.5, 0.6, 1.4});
    HidingRun run(p, orthographicView({6.0, 4.5, 3.5}));
    int compared = 0;
    HLRProjectedTriangleData const& data = *run.projected.triangleData().front();
    for (HLRProjectedTriangleEdge const& e : data.m_edges) {
        if (!e.isFeatureLine()) continue;
        expectSingleEdgeHidingAgrees(run.projected, e, data.m_edgeArrays);
        ++compared;
    }
    EXPECT_EQ(compared, 24);
}

TEST(HLRProjectedModel, PassReachesTheEdgesOfEveryArray)
{
    // Three solids, one shell each, over one triangle data; the first and the last shell carry polylines behind
    // their box, the middle one none, so the pass's edges come from three arrays with an empty one between.
    boost::intrusive_ptr<Ky::KymModel> const shapes = Ky::KymModel::CreateModel();
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
    for (double x : {-2.5, -0.5, 1.5}) {
        Polygon3D box;
        addBox(box, {x, -0.5, -3}, {x + 1, 0.5, -2});
        meshes.push_back(shapes->Create<Ky::KymMesh>());
        meshes.back()->SetPrimitive(meshOf(box));
    }
    HLRModel model;
    model.build(meshes, false);
    ASSERT_EQ(model.shells().size(), 3u);
    std::vector<std::vector<ON_3dPoint>> const polylines[3] = {
        {{ON_3dPoint(-2.8, 0, -5), ON_3dPoint(-2, 0.2, -5), ON_3dPoint(-1.2, 0, -5)}},
        {},
        {{ON_3dPoint(0, -0.8, -5), ON_3dPoint(0, 0.8, -5)},
         {ON_3dPoint(1.2, 0.1, -5), ON_3dPoint(2.8, 0.1, -5)},
         {ON_3dPoint(2, -1, -1), ON_3dPoint(2, 1, -1)}},  // in front
    };
    std::size_t s = 0;
    for (HLRShell const& shell : model.shells())
        for (auto const& points : polylines[s++])
            const_cast<HLRShell&>(shell).m_freeEdges.emplace_back().m_points = points;
    HLRProjector const projector(identityOrtho().modelView.m, identityOrtho().projection.m, 0.5, 40);
    HLRProjectedModel projected;
    projected.set(model, projector, 135 * M_PI / 180, true, 800);
    projected.build();
    projected.execute();
    HLRProjectedTriangleData const& data = *projected.triangleData().front();
    for (HLRProjectedTriangleEdge const& e : data.m_edges)
        if (e.isFeatureLine()) expectSingleEdgeHidingAgrees(projected, e, data.m_edgeArrays);
    std::size_t hidden = 0, free = 0;
    for (auto const& shell : projected.shells())
        for (HLRProjectedTriangleEdge const& e : shell->m_freeEdgeData.m_edges) {
            expectSingleEdgeHidingAgrees(projected, e, shell->m_freeEdgeData.m_edgeArrays);
            hidden += !e.hiddenIntervals().empty() && !e.isAllHidden();
            ++free;
        }
    EXPECT_EQ(free, 5u);
    EXPECT_EQ(hidden, 4u);  // each polyline behind a box is hidden in its middle; the one in front is not
}

TEST(HLRProjectedModel, HidingObjectsRefuseSingleBoxes)
{
    HLRProjectedTriangle t;
    EXPECT_THROW(t.setBoundingBox2D(), HLRError);
    try {
        t.setBoundingBox3D();
        FAIL();
    } catch (HLRError const& e) {
        EXPECT_STREQ(e.what(), "HLRHidingObject::setBoundingBox3D(): Invalid call");
    }
}

TEST(HLRProjectedModel, ToleranceOfFreeEdgesIsTenThousandTimesLarger)
{
    Polygon3D p;
    addBox(p, {0, 0, 0}, {1, 2, 3});
    HidingRun const run(p, orthographicView({6.0, 4.5, 3.5}));
    HLRHidingContext const& c = hidingContext();
    EXPECT_GT(c.depthTolerance, 0.0);
    EXPECT_DOUBLE_EQ(c.freeEdgeDepthTolerance, 10000 * c.depthTolerance);
    EXPECT_DOUBLE_EQ(c.screenTolerance, 1e-6 * run.projected.box2D().minExtent());
    EXPECT_TRUE(c.orthographic);
}

namespace {

// Everything the build decides per triangle and per edge, as numbers that must match bit for bit.
std::vector<double> buildOutcome(Polygon3D const& p, View const& view, int threads)
{
    int const saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    HLRModel model;
    model.build(p);
    HLRProjector const projector(view.modelView.m, view.projection.m, view.nearDepth, view.farDepth);
    HLRProjectedModel projected(model, projector, 135 * M_PI / 180, false, 800);
    projected.build();
    omp_set_num_threads(saved);
    std::vector<double> out;
    auto const codes = [&out](HLRHiddenObject const& o) {
        for (std::uint32_t c : {o.m_box2D.m_minCode, o.m_box2D.m_maxCode, o.m_box3D.m_minCode, o.m_box3D.m_maxCode})
            out.push_back(c);
    };
    auto const& data = *projected.triangleData().front();
    for (HLRProjectedTriangle const& t : data.m_triangles) {
        out.insert(out.end(),
                   {double(t.facing()), double(t.isNearClipped()), t.normal()[0], t.normal()[2], t.planeConstant()});
        codes(t);
    }
    for (HLRProjectedTriangleEdge const& e : data.m_edges) {
        out.insert(out.end(), {double(e.type()), double(e.isValid())});
        codes(e);
    }
    out.insert(out.end(), {projected.box2D().min().x(), projected.box2D().max().y(), projected.box3D().min().z(),
                           projected.box3D().max().z()});
    return out;
}

}  // namespace

TEST(HLRProjectedModel, BuildDoesNotDependOnTheThreadCount)
{
    // Large enough to be built on several threads; the near plane cuts it, so some triangles are near-clipped.
    Polygon3D const p =
        gridMesh(120, -2.0, 4.0, [](double x, double y) { return 0.3 * std::sin(3 * x) * std::cos(2 * y); });
    View const view = perspectiveView({1.5, -1.0, 1.0});
    std::vector<double> const one = buildOutcome(p, view, 1);
    std::vector<double> const eight = buildOutcome(p, view, 8);
    ASSERT_EQ(one.size(), eight.size());
    for (std::size_t k = 0; k < one.size(); ++k)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(one[k]), std::bit_cast<std::uint64_t>(eight[k])) << k;
    std::size_t clipped = 0;
    for (std::size_t k = 0; k < 2 * 119 * 119; ++k) clipped += one[9 * k + 1] != 0.0;
    EXPECT_GT(clipped, 0u);
    EXPECT_LT(clipped, 2u * 119 * 119);
}

TEST(HLRProjectedModel, FreeEdgesReachTheirPointsInOrder)
{
    Polygon3D p;
    addBox(p, {0, 0, -3}, {1, 1, -2});
    HLRModel model;
    model.build(p);
    // The model takes free edges from its callers, through the shell.
    auto& shell = const_cast<HLRShell&>(model.shells().front());
    std::vector<std::vector<ON_3dPoint>> const polylines = {
        {ON_3dPoint(-2, 0.5, -5), ON_3dPoint(0.5, 0.5, -5), ON_3dPoint(2, 0.5, -5)},
        {ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 2, -1.5)},
    };
    for (auto const& points : polylines) shell.m_freeEdges.emplace_back().m_points = points;
    HLRProjector const projector(identityOrtho().modelView.m, identityOrtho().projection.m, 0.5, 40);
    HLRProjectedModel projected;
    projected.set(model, projector, 135 * M_PI / 180, true, 800);
    projected.build();
    HLRProjectedFreeEdgeData const& free = projected.shells().front()->m_freeEdgeData;
    ASSERT_EQ(free.m_vertices.size(), 5u);
    ASSERT_EQ(free.m_edges.size(), 3u);
    EXPECT_EQ(projected.edgeCount(), model.triangleData().front().m_edges.size() + 3);
    struct Segment {
        ON_3dPoint from, to;
    } const segments[] = {
        {polylines[0][0], polylines[0][1]}, {polylines[0][1], polylines[0][2]}, {polylines[1][0], polylines[1][1]}};
    for (std::size_t k = 0; k < 3; ++k) {
        HLRProjectedTriangleEdge const& e = free.m_edges[k];
        EXPECT_EQ(e.type(), HLRProjectedTriangleEdge::FREE_EDGE);
        EXPECT_EQ(e.leftTriangle(), nullptr);
        EXPECT_EQ(e.rightTriangle(), nullptr);
        // Identity model view: view points are the points themselves.
        HLRVector3D const s = e.coordinate3DAt(0), t = e.coordinate3DAt(1);
        EXPECT_EQ(s.x(), segments[k].from.x);
        EXPECT_EQ(s.y(), segments[k].from.y);
        EXPECT_EQ(s.z(), segments[k].from.z);
        EXPECT_EQ(t.x(), segments[k].to.x);
        EXPECT_EQ(t.y(), segments[k].to.y);
        EXPECT_EQ(t.z(), segments[k].to.z);
        EXPECT_EQ(e.startVertex() + 1, e.endVertex());
    }
    // The first polyline passes behind the box, the second in front of it.
    projected.execute();
    EXPECT_FALSE(free.m_edges[0].hiddenIntervals().empty() && free.m_edges[1].hiddenIntervals().empty() &&
                 !free.m_edges[0].isAllHidden() && !free.m_edges[1].isAllHidden());
    EXPECT_TRUE(free.m_edges[2].hiddenIntervals().empty());
    EXPECT_FALSE(free.m_edges[2].isAllHidden());
}

namespace {

std::atomic<int> g_windowQueryStarts{0};

std::thread countStart(std::function<void()> work)
{
    ++g_windowQueryStarts;
    return std::thread(std::move(work));
}

}  // namespace

// The window-query team is the processors, fewer where the user's OMP_NUM_THREADS asks for fewer, never more.
TEST(HLRProjectedModel, OmpNumThreadsLowersTheWindowQueryTeam)
{
    int const processors = static_cast<int>(Ky::GetNumberOfProcessors());
    if (processors < 3) GTEST_SKIP() << "needs three processors or more";
    Polygon3D const p =
        gridMesh(60, -2.0, 4.0, [](double x, double y) { return 0.3 * std::sin(3 * x) * std::cos(2 * y); });
    View const view = orthographicView(kFromAbove);
    char const* before = std::getenv("OMP_NUM_THREADS");
    std::string const saved = before ? before : "";
    auto& starter = WindowQuery::Imple::ThreadManager::threadStarter();
    auto const savedStarter = starter;
    starter = &countStart;
    struct Case {
        char const* value;  // nullptr: unset
        int starts;         // threads started beside the calling one
    };
    Case const cases[] = {{nullptr, processors - 1}, {"2", 1}, {"1", 0}, {"1000", processors - 1}};
    for (Case const& c : cases) {
        if (c.value)
            ::setenv("OMP_NUM_THREADS", c.value, 1);
        else
            ::unsetenv("OMP_NUM_THREADS");
        g_windowQueryStarts = 0;
        HLRModel model;
        model.build(p);
        HLRProjector const projector(view.modelView.m, view.projection.m, view.nearDepth, view.farDepth);
        HLRProjectedModel projected(model, projector, 135 * M_PI / 180, true, 800);
        projected.build();
        projected.execute();
        EXPECT_EQ(g_windowQueryStarts.load(), c.starts) << "OMP_NUM_THREADS=" << (c.value ? c.value : "(unset)");
    }
    starter = savedStarter;
    if (before)
        ::setenv("OMP_NUM_THREADS", saved.c_str(), 1);
    else
        ::unsetenv("OMP_NUM_THREADS");
}

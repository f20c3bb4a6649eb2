#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "HLRRepeatedPoints.h"
#include "HLRScenes.h"
#include "kyhlr/HLRCalcSilhouette.h"
#include "kyhlr/HLREdgeKinds.h"
#include "kyhlr/HLRPolyAlgo.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"

using namespace KyHLR;
using namespace HLRTest;

namespace {

ON_Xform toXform(GLMatrix const& m)
{
    ON_Xform x;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x.m_xform[r][c] = m.at(r, c);
    return x;
}

ViewInfoCriteria viewInfo(View const& v)
{
    ViewInfoCriteria info;
    info.m_modelView = toXform(v.modelView);
    info.m_projection = toXform(v.projection);
    info.m_dNear = v.nearDepth;
    info.m_dFar = v.farDepth;
    info.m_viewport = {0, 0, 800, 800};
    return info;
}

ProjectorCriteria allKinds()
{
    ProjectorCriteria c;
    c.m_bSilhouette = c.m_bConcaveSharpEdge = c.m_bConvexSharpEdge = c.m_bHiddenLine = true;
    return c;
}

// An L-shaped prism along y: a step whose inner edge at x = z = 0.5 is concave.
void addStep(Polygon3D& p)
{
    auto const base = static_cast<std::int32_t>(p.m_vertices.size());
    double const profile[6][2] = {{0, 0}, {1, 0}, {1, 0.5}, {0.5, 0.5}, {0.5, 1}, {0, 1}};
    for (double y : {0.0, 1.0})
        for (auto const& q : profile) p.m_vertices.emplace_back(q[0], y, q[1]);
    std::size_t const first = p.m_triangles.size();
    // Both caps as fans from the concave corner, the far cap reversed; sides run each profile edge backwards.
    for (int k : {4, 5, 0, 1}) {
        std::int32_t const a = k, b = (k + 1) % 6;
        p.m_triangles.push_back({base + 3, base + a, base + b});
        p.m_triangles.push_back({base + 9, base + 6 + b, base + 6 + a});
    }
    for (std::int32_t k = 0; k < 6; ++k) {
        std::int32_t const a0 = base + k, b0 = base + (k + 1) % 6, a1 = a0 + 6, b1 = b0 + 6;
        p.m_triangles.push_back({b0, a0, a1});
        p.m_triangles.push_back({b0, a1, b1});
    }
    // Outward facing: a positive enclosed volume.
    double volume = 0;
    for (std::size_t t = first; t < p.m_triangles.size(); ++t) {
        ON_3dPoint const& A = p.m_vertices[static_cast<std::size_t>(p.m_triangles[t][0])];
        ON_3dPoint const& B = p.m_vertices[static_cast<std::size_t>(p.m_triangles[t][1])];
        ON_3dPoint const& C = p.m_vertices[static_cast<std::size_t>(p.m_triangles[t][2])];
        volume += ON_DotProduct(ON_3dVector(A), ON_CrossProduct(ON_3dVector(B), ON_3dVector(C)));
    }
    if (volume < 0)
        for (std::size_t t = first; t < p.m_triangles.size(); ++t) std::swap(p.m_triangles[t][1], p.m_triangles[t][2]);
}

// The solids of a scene: a cube, a cylinder, two interpenetrating boxes, a step, a bar through a plate, a cylinder
// into a block.
std::vector<Polygon3D> solids(int which)
{
    if (which == 2) return solidsInEachOther(Overlap::TwoBoxes);
    if (which == 4) return solidsInEachOther(Overlap::BarThroughPlate);
    if (which == 5) return solidsInEachOther(Overlap::CylinderIntoBlock);
    std::vector<Polygon3D> out(1);
    if (which == 0) addBox(out[0], {0, 0, 0}, {1, 1, 1});
    if (which == 1) addCylinder(out[0], 0.5, 0.5, 0.5, 24);
    if (which == 3) addStep(out[0]);
    return out;
}

// All solids of a scene in one triangle list.
Polygon3D scene(int which)
{
    return joined(solids(which));
}

// One mesh shape per solid of the scene, made in a model that the shapes keep alive.
std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshShapes(Ky::KymModel& model, int which)
{
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> shapes;
    for (Polygon3D const& s : solids(which)) {
        shapes.push_back(model.Create<Ky::KymMesh>());
        shapes.back()->SetPrimitive(meshOf(s));
    }
    return shapes;
}

struct Scale {
    double sx, sy;
};

Scale viewScale(ViewInfoCriteria const& info)
{
    ON_Xform inv = info.m_projection * info.m_modelView;
    inv.Invert();
    ON_3dPoint const p0 = inv * ON_3dPoint(0, 0, 0);
    return {p0.DistanceTo(inv * ON_3dPoint(1, 0, 0)), p0.DistanceTo(inv * ON_3dPoint(0, 1, 0))};
}

ON_2dPoint screenOf(ViewInfoCriteria const& info, Scale s, ON_3dPoint const& w)
{
    ON_4dPoint const c = (info.m_projection * info.m_modelView) * ON_4dPoint(w.x, w.y, w.z, 1.0);
    return {c.x / c.w * s.sx, c.y / c.w * s.sy};
}

// Does some model edge pass through q with the visibility the stroke claims (or one the oracle cannot decide)?
bool consistent(Polygon3D const& poly, View const& view, ViewInfoCriteria const& info, Scale s, bool orthographic,
                ON_2dPoint q, bool hidden, bool& decided)
{
    double const eps = 1e-6 * (s.sx + s.sy);
    decided = false;
    bool any = false;
    for (auto const& t : poly.m_triangles)
        for (int c = 0; c < 3; ++c) {
            ON_3dPoint const A = poly.m_vertices[static_cast<std::size_t>(t[c])];
            ON_3dPoint const B = poly.m_vertices[static_cast<std::size_t>(t[(c + 1) % 3])];
            // The edge point projecting nearest to q, by bisection on the projected distance.
            double lo = 0, hi = 1;
            for (int it = 0; it < 60; ++it) {
                double const m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                double const d1 = screenOf(info, s, A + (B - A) * m1).DistanceTo(q);
                double const d2 = screenOf(info, s, A + (B - A) * m2).DistanceTo(q);
                (d1 < d2 ? hi : lo) = d1 < d2 ? m2 : m1;
            }
            ON_3dPoint const w = A + (B - A) * lo;
            if (screenOf(info, s, w).DistanceTo(q) > eps) continue;
            any = true;
            Seen const seen = oracle(poly, view, orthographic, toView(view, {w.x, w.y, w.z}));
            if (seen == Seen::Unknown) return true;
            decided = true;
            if ((seen == Seen::Hidden) == hidden) return true;
        }
    return !any;
}

struct Case {
    int scene;
    bool perspective;
    bool meshes;  // the scene as mesh shapes, one per solid, instead of one triangle list
};

class CalcSilhouetteScenes : public ::testing::TestWithParam<Case> {};

std::vector<StrokeLine> run(int which, bool meshes, ViewInfoCriteria const& info, int threads,
                            ProjectorCriteria const& criteria = allKinds())
{
    int const saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<StrokeLine> strokes;
    if (meshes) {
        boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
        EXPECT_TRUE(CalcSilhouette(criteria, info, meshShapes(*model, which), {}, strokes, nullptr));
    } else {
        Polygon3D poly = scene(which);
        EXPECT_TRUE(CalcSilhouette(criteria, info, poly, {}, strokes, nullptr));
    }
    omp_set_num_threads(saved);
    return strokes;
}

double distanceToSegment(ON_2dPoint q, ON_2dPoint a, ON_2dPoint b)
{
    ON_2dVector const ab = b - a;
    double const t = std::clamp(((q - a) * ab) / (ab * ab), 0.0, 1.0);
    return q.DistanceTo(a + t * ab);
}

}  // namespace

TEST_P(CalcSilhouetteScenes, StrokesAgreeWithBruteForceVisibility)
{
    auto const [which, perspective, meshes] = GetParam();
    Polygon3D const poly = scene(which);
    std::array<double, 3> const eye = which >= 4 ? kFromAbove : std::array<double, 3>{4.2, -3.1, 2.6};
    View const view = perspective ? perspectiveView(eye) : orthographicView(eye);
    ViewInfoCriteria const info = viewInfo(view);
    auto const strokes = run(which, meshes, info, 1);
    std::map<int, int> byType;
    for (auto const& l : strokes) ++byType[l.m_type];
    EXPECT_GT(byType[SILHOUETTE_LINE], 0);
    EXPECT_GT(byType[HIDDEN_LINE], 0);
    if (which != 1) {
        EXPECT_GT(byType[CONVEX_SHARP_LINE], 0);
    }
    Scale const s = viewScale(info);
    if (which == 3) {
        // The step's only concave edge is its inner edge, seen from this side.
        ASSERT_GT(byType[CONCAVE_SHARP_LINE], 0);
        ON_2dPoint const a = screenOf(info, s, {0.5, 0, 0.5}), b = screenOf(info, s, {0.5, 1, 0.5});
        for (auto const& l : strokes) {
            if (l.m_type != CONCAVE_SHARP_LINE) continue;
            for (ON_2dPoint const& q : l.m_points) {
                EXPECT_LT(distanceToSegment(q, a, b), 1e-6 * (s.sx + s.sy));
            }
        }
    } else {
        EXPECT_EQ(byType[CONCAVE_SHARP_LINE], 0);  // convex solids
    }

    int checked = 0, wrong = 0;
    for (auto const& l : strokes)
        for (std::size_t i = 1; i < l.m_points.size(); ++i)
            for (double f : {0.3, 0.5, 0.7}) {
                ON_2dPoint const q = l.m_points[i - 1] + (l.m_points[i] - l.m_points[i - 1]) * f;
                bool decided = false;
                if (!consistent(poly, view, info, s, !perspective, q, l.m_type == HIDDEN_LINE, decided)) ++wrong;
                checked += decided;
            }
    EXPECT_GT(checked, 20);
    EXPECT_LE(wrong, checked / 50) << wrong << " of " << checked << " samples disagree";

    auto const eight = run(which, meshes, info, 8);
    ASSERT_EQ(eight.size(), strokes.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(eight[i].m_type, strokes[i].m_type);
        ASSERT_EQ(eight[i].m_points.size(), strokes[i].m_points.size());
        for (std::size_t k = 0; k < strokes[i].m_points.size(); ++k)
            EXPECT_EQ(eight[i].m_points[k], strokes[i].m_points[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CalcSilhouetteScenes, ::testing::ValuesIn([] {
                             std::vector<Case> cases;
                             for (int which = 0; which < 6; ++which)
                                 for (bool perspective : {false, true})
                                     for (bool meshes : {false, true}) cases.push_back({which, perspective, meshes});
                             return cases;
                         }()));

TEST(CalcSilhouette, OneSolidGivesTheSameStrokesAsMeshOrTriangleList)
{
    ViewInfoCriteria const info = viewInfo(perspectiveView({4.2, -3.1, 2.6}));
    for (int which : {0, 1, 3}) {
        auto const fromList = run(which, false, info, 2), fromMesh = run(which, true, info, 2);
        ASSERT_EQ(fromList.size(), fromMesh.size()) << which;
        for (std::size_t i = 0; i < fromList.size(); ++i) {
            EXPECT_EQ(fromList[i].m_type, fromMesh[i].m_type);
            EXPECT_EQ(fromList[i].m_points, fromMesh[i].m_points);
        }
    }
}

TEST(CalcSilhouette, MeshInputWithoutMeshesOrPrimitives)
{
    ViewInfoCriteria const info = viewInfo(orthographicView({4, -3, 2}));
    std::vector<StrokeLine> strokes(1);  // an empty record left by the caller
    std::vector<UserPolyline> const user = {{{ON_3dPoint(0, 0, 0)}, 9}};
    EXPECT_TRUE(
        CalcSilhouette(allKinds(), info, std::vector<boost::intrusive_ptr<Ky::KymMesh>>{}, user, strokes, nullptr));
    EXPECT_EQ(strokes.size(), 1u);

    // A null shape and a shape without a mesh are skipped; the user line is still converted.
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> const shapes = {nullptr, model->Create<Ky::KymMesh>()};
    EXPECT_TRUE(CalcSilhouette(allKinds(), info, shapes, user, strokes, nullptr));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].m_type, 9);
}

TEST(CalcSilhouette, EmptyInputAndCallerRecords)
{
    ViewInfoCriteria const info = viewInfo(orthographicView({4, -3, 2}));
    Polygon3D noTriangles;
    noTriangles.m_vertices.emplace_back(0, 0, 0);
    std::vector<StrokeLine> strokes(1);
    strokes[0].m_type = 7;  // an empty record left by the caller
    std::vector<UserPolyline> user = {{{ON_3dPoint(0, 0, 0)}, 9}, {{}, 8}};
    EXPECT_TRUE(CalcSilhouette(allKinds(), info, noTriangles, user, strokes, nullptr));
    EXPECT_EQ(strokes.size(), 1u);
    EXPECT_EQ(noTriangles.m_vertices.size(), 1u);

    Polygon3D box = scene(0);
    EXPECT_TRUE(CalcSilhouette(allKinds(), info, box, user, strokes, nullptr));
    EXPECT_TRUE(box.m_triangles.empty());
    EXPECT_TRUE(box.m_vertices.empty());
    ASSERT_GT(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].m_type, 9);  // the empty caller record and the empty user line are gone
    EXPECT_EQ(strokes[0].m_points.size(), 1u);
    std::size_t const first = strokes.size();
    box = scene(0);
    EXPECT_TRUE(CalcSilhouette(allKinds(), info, box, {}, strokes, nullptr));
    EXPECT_EQ(strokes.size(), 2 * first - 1);
}

namespace {

// Resident and peak resident kibibytes of the process.
std::pair<long, long> residentKiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return {0, 0};
    char line[256];
    long rss = 0, hwm = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strncmp(line, "VmRSS:", 6)) rss = std::atol(line + 6);
        if (!std::strncmp(line, "VmHWM:", 6)) hwm = std::atol(line + 6);
    }
    std::fclose(f);
    return {rss, hwm};
}

}  // namespace

TEST(CalcSilhouette, LargeRequestHandsItsMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
#endif
    Polygon3D poly =
        gridMesh(500, -1.0, 2.0, [](double x, double y) { return 0.3 * std::sin(7 * x) * std::cos(5 * y); });
    ViewInfoCriteria const info = viewInfo(orthographicView({4, -3, 2}));
    std::vector<StrokeLine> strokes;
    long const before = residentKiB().first;
    if (before == 0) GTEST_SKIP() << "no /proc/self/status";
    ASSERT_TRUE(CalcSilhouette(allKinds(), info, poly, {}, strokes, nullptr));
    auto const [after, peak] = residentKiB();
    ASSERT_GT(peak - before, 100 * 1024) << "the request should need some 100 MiB at its peak";
    // What stays resident is the strokes and the allocator's small change, not the model's blocks.
    EXPECT_LT(after - before, (peak - before) / 20)
        << "before " << before << " KiB, peak " << peak << " KiB, after " << after << " KiB";
}

TEST(CalcSilhouette, MaskAndTyping)
{
    using K = HLREdgeKinds;
    ProjectorCriteria const on = allKinds();
    ProjectorCriteria const off;
    EXPECT_EQ(postProcessorMask(on), 0x673);
    EXPECT_EQ(postProcessorMask(off), 0x680);
    int const both = K::LEFT_FACE_FRONT | K::CONVEX_TEND_EDGE | K::CONVEX_SHARP_EDGE | K::VISIBLE_EDGE;
    EXPECT_EQ(strokeType(on, both), SILHOUETTE_LINE);
    ProjectorCriteria noSil = on;
    noSil.m_bSilhouette = false;
    EXPECT_EQ(strokeType(noSil, both), -1);
    EXPECT_EQ(strokeType(on, K::CONVEX_SHARP_EDGE), HIDDEN_LINE);
    EXPECT_EQ(strokeType(off, K::VISIBLE_EDGE | K::FREE_EDGE), OTHER_LINE);
}

TEST(CalcSilhouette, CancelledRunKeepsTheResult)
{
    ViewInfoCriteria const info = viewInfo(orthographicView({4, -3, 2}));
    Polygon3D box = scene(0);
    std::vector<StrokeLine> strokes(1);
    strokes[0].m_points.emplace_back(1, 2);
    EXPECT_FALSE(CalcSilhouette(allKinds(), info, box, {}, strokes, [](long, long) { return 0; }));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].m_points[0], ON_2dPoint(1, 2));
}

TEST(CalcSilhouette, OrthographicScaleIsHalfTheViewBox)
{
    // Ortho box of [-3, 3]²: one normalised unit is 3 model units.
    ViewInfoCriteria const info = viewInfo(orthographicView({4, -3, 2}));
    Scale const s = viewScale(info);
    EXPECT_NEAR(s.sx, 3.0, 1e-9);
    EXPECT_NEAR(s.sy, 3.0, 1e-9);
}

TEST(CalcSilhouette, ReversedWindingKeepsConvexEdgesConvex)
{
    ViewInfoCriteria const info = viewInfo(orthographicView({4.2, -3.1, 2.6}));
    auto const types = [&](bool reversed) {
        Polygon3D poly = scene(2);
        if (reversed)
            for (auto& t : poly.m_triangles) std::swap(t[1], t[2]);
        std::vector<StrokeLine> strokes;
        EXPECT_TRUE(CalcSilhouette(allKinds(), info, poly, {}, strokes, nullptr));
        std::map<int, std::size_t> points;
        for (auto const& l : strokes) points[l.m_type] += l.m_points.size();
        return points;
    };
    auto const normal = types(false), reversed = types(true);
    EXPECT_GT(normal.at(CONVEX_SHARP_LINE), 0u);
    EXPECT_EQ(reversed.count(CONCAVE_SHARP_LINE), 0u);
    EXPECT_EQ(reversed, normal);
}

// Two cylinders that touch, finely divided, drawn into an 800-pixel viewport as the drawing maps them: ends of
// their fine strokes lie a fraction of a pixel beside other strokes, and no stroke of any kind may come out
// shorter than one pixel.
TEST(CalcSilhouette, TouchingCylindersGiveNoStrokeShorterThanAPixel)
{
    struct Touching {
        char const* what;
        std::function<void(Polygon3D&)> build;
    };
    Touching const pairs[] = {
        {"shaft on a wider disc",
         [](Polygon3D& p) {
             addCylinder(p, 0.5, 0.5, 1.2, 128, -0.2, 0.5);
             addCylinder(p, 0.5, 0.5, 0.3, 96, 0.5, 1.8, 0.02);
         }},
        {"side by side along a line",
         [](Polygon3D& p) {
             addCylinder(p, 0.0, 0.5, 0.5, 96);
             addCylinder(p, 1.0, 0.5, 0.5, 128);
         }},
    };
    struct Eye {
        std::array<double, 3> at;
        bool perspective;
    };
    Eye const eyes[] = {
        {{4.2, -3.1, 2.6}, false}, {{4.2, -3.1, 2.6}, true}, {{-3.3, -4.0, 3.1}, false}, {{-3.3, -4.0, 3.1}, true}};
    for (Touching const& pair : pairs)
        for (Eye const& eye : eyes) {
            SCOPED_TRACE(testing::Message() << pair.what << (eye.perspective ? ", perspective " : ", orthographic ")
                                            << eye.at[0] << "," << eye.at[1] << "," << eye.at[2]);
            ViewInfoCriteria const info =
                viewInfo(eye.perspective ? perspectiveView(eye.at) : orthographicView(eye.at));
            Scale const scale = viewScale(info);
            Polygon3D poly;
            pair.build(poly);
            std::vector<StrokeLine> strokes;
            ASSERT_TRUE(CalcSilhouette(allKinds(), info, poly, {}, strokes, nullptr));
            ASSERT_FALSE(strokes.empty());
            std::map<int, int> shortOnes;
            for (StrokeLine const& line : strokes) {
                double pixels = 0;
                for (std::size_t i = 1; i < line.m_points.size(); ++i) {
                    ON_2dPoint const a = line.m_points[i - 1], b = line.m_points[i];
                    // Normalized coordinates times the scale; 400 pixels a unit in an 800-pixel viewport.
                    pixels += std::hypot((b.x - a.x) / scale.sx, (b.y - a.y) / scale.sy) * 400;
                }
                if (pixels < 1.0) ++shortOnes[line.m_type];
            }
            EXPECT_TRUE(shortOnes.empty()) << "short strokes of " << shortOnes.size() << " kinds, first kind "
                                           << shortOnes.begin()->first << ": " << shortOnes.begin()->second;
        }
}

TEST(HLRPolyAlgo, WithoutAModelNothingIsMade)
{
    HLRPolyAlgo algo;
    algo.execute();
    EXPECT_TRUE(algo.shortStrokeGroups().empty());
    EXPECT_TRUE(algo.silhouetteStrokes().empty());
    EXPECT_FALSE(algo.polygonsReversed());
    algo.renewStrokeNetwork(HLREdgeKinds::ALL_MASK, 1e-6);  // no silhouette: nothing to renew
}

TEST(HLRPolyAlgo, ModelReleasedOnceProjectedGivesTheSameStrokes)
{
    Polygon3D const poly = scene(2);  // interpenetrating boxes: hidden and visible strokes of several kinds
    View const view = orthographicView({4, -3, 2});
    HLRProjector const projector(view.modelView.m, view.projection.m, view.nearDepth, view.farDepth);
    // Each short stroke's kind and end points, list by list.
    auto const run = [&](bool release) {
        HLRModel model;
        model.build(poly);
        HLRPolyAlgo algo(model, projector, 135.0 * M_PI / 180.0, true, 800, nullptr);
        if (release) algo.releaseModelWhenProjected(model);
        algo.preProcess();
        HLRTriangleData const& d = model.triangleData().front();
        std::size_t held = d.m_vertices.capacity() + d.m_edges.capacity() + d.m_triangles.capacity();
        for (HLRShell const& s : model.shells())
            for (HLRFace const& f : s.m_faces) held += f.m_triangles.capacity();
        EXPECT_EQ(held == 0, release) << held;
        algo.mainProcess();
        algo.postProcess();
        std::vector<std::array<double, 5>> out;
        for (auto const* list : {&algo.silhouetteStrokes(), &algo.hiddenStrokes(), &algo.convexSharpEdgeStrokes(),
                                 &algo.concaveSharpEdgeStrokes()})
            for (HLRShortStroke const* s : *list)
                out.push_back({double(s->kind()), s->startEnd()->position().x(), s->startEnd()->position().y(),
                               s->endEnd()->position().x(), s->endEnd()->position().y()});
        return out;
    };
    auto const kept = run(false);
    ASSERT_GT(kept.size(), 10u);
    EXPECT_EQ(run(true), kept);
}

namespace {

std::vector<std::pair<long, long>> g_progress;

int recordProgress(long done, long total)
{
    g_progress.emplace_back(done, total);
    return 1;  // go on
}

}  // namespace

// Keeping only the feature edges past their classification changes what the triangle data holds, not what is made:
// the same short strokes, the same progress reports, and the kept edges are the full run's feature edges in order.
TEST(HLRPolyAlgo, OnlyFeatureEdgesKeptGivesTheSameStrokesAndProgress)
{
    struct Case {
        char const* name;
        Polygon3D poly;
        View view;
    };
    Polygon3D const hill =
        gridMesh(24, 0.0, 1.0, [](double x, double y) { return 0.3 * std::sin(3 * x) * std::cos(2 * y); });
    Case const cases[] = {
        {"cylinder, orthographic", scene(1), orthographicView({4, -3, 2})},
        {"interpenetrating boxes, perspective", scene(2), perspectiveView({4, -3, 2})},
        {"step, orthographic", scene(3), orthographicView({-2, -4, 3})},
        {"smooth grid, orthographic", hill, orthographicView({3, -2, 4})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HLRProjector const projector(c.view.modelView.m, c.view.projection.m, c.view.nearDepth, c.view.farDepth);
        struct Result {
            std::vector<std::array<double, 5>> strokes;  // each short stroke's kind and end points, list by list
            std::vector<std::array<double, 5>> lines;    // each feature edge's kind and end points, in order
            std::size_t edges = 0, dropped = 0;
            std::vector<std::pair<long, long>> progress;
        };
        auto const run = [&](bool featureOnly) {
            HLRModel model;
            model.build(c.poly);
            g_progress.clear();
            HLRPolyAlgo algo(model, projector, 135.0 * M_PI / 180.0, true, 800, recordProgress);
            if (featureOnly) algo.keepOnlyFeatureEdges();
            algo.execute();
            Result r;
            for (auto const* list : {&algo.silhouetteStrokes(), &algo.hiddenStrokes(), &algo.convexSharpEdgeStrokes(),
                                     &algo.concaveSharpEdgeStrokes()})
                for (HLRShortStroke const* s : *list)
                    r.strokes.push_back({double(s->kind()), s->startEnd()->position().x(),
                                         s->startEnd()->position().y(), s->endEnd()->position().x(),
                                         s->endEnd()->position().y()});
            for (auto const& data : algo.getModel().triangleData()) {
                r.edges += data->m_edges.size();
                r.dropped += data->m_droppedEdges;
                for (HLRProjectedTriangleEdge const& e : data->m_edges)
                    if (e.isFeatureLine())
                        r.lines.push_back({double(e.type()), e.startVertex()->m_screen.x(),
                                           e.startVertex()->m_screen.y(), e.endVertex()->m_screen.x(),
                                           e.endVertex()->m_screen.y()});
            }
            r.progress = g_progress;
            return r;
        };
        Result const all = run(false), lines = run(true);
        ASSERT_GT(all.strokes.size(), 4u);
        EXPECT_EQ(lines.strokes, all.strokes);
        EXPECT_EQ(lines.progress, all.progress);
        EXPECT_EQ(lines.lines, all.lines);
        EXPECT_EQ(lines.edges, all.lines.size());  // nothing but feature edges kept
        EXPECT_EQ(all.dropped, 0u);
        EXPECT_EQ(lines.edges + lines.dropped, all.edges);
        EXPECT_GT(lines.dropped, 0u);  // each scene has smooth edges
    }
}

// Meshes that store a point of the shape more than once draw as the shape: a box whose faces store their own
// corners as the box with shared corners (convex edges, not outlines of six loose faces), a sphere seen along its
// axis without the star of strokes at its poles that pole triangles on their own pole points gave.
TEST(CalcSilhouette, PointsStoredMoreThanOnceDrawAsTheShape)
{
    ViewInfoCriteria const info = viewInfo(orthographicView({4.2, -3.1, 2.6}));
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    auto const draw = [&](Polygon3D const& mesh) {
        std::vector<boost::intrusive_ptr<Ky::KymMesh>> const shapes = {model->Create<Ky::KymMesh>()};
        shapes[0]->SetPrimitive(meshOf(mesh));
        std::vector<StrokeLine> strokes;
        EXPECT_TRUE(CalcSilhouette(allKinds(), info, shapes, {}, strokes, nullptr));
        return strokes;
    };
    {
        SCOPED_TRACE("a box of loose faces");
        auto const shared = run(0, false, info, 1), loose = draw(facesApart(scene(0), 2, 1e-15));
        EXPECT_EQ(loose.size(), shared.size());
        for (std::size_t i = 0; i < std::min(shared.size(), loose.size()); ++i) {
            EXPECT_EQ(loose[i].m_type, shared[i].m_type);
            EXPECT_EQ(loose[i].m_points, shared[i].m_points);
        }
    }
    SCOPED_TRACE("a sphere seen along its axis");
    ON_3dPoint const centre(0.5, 0.5, 0.5);
    double const radius = 0.8;
    Polygon3D sphere = uvSphere(ON_3dPoint(0, 0, 0), radius, 12, 16);
    ON_3dVector eye(3.7, -3.6, 2.1);
    eye.Unitize();
    ON_3dVector axis = ON_CrossProduct(ON_3dVector(0, 0, 1), eye);
    axis.Unitize();
    ON_Xform turn;
    turn.Rotation(std::acos(eye.z), axis, ON_3dPoint(0, 0, 0));
    for (ON_3dPoint& p : sphere.m_vertices) {
        p.Transform(turn);
        p = p + ON_3dVector(centre);
    }
    Scale const s = viewScale(info);
    ON_2dPoint const pole = screenOf(info, s, centre);
    auto const strokes = draw(sphere);
    ASSERT_FALSE(strokes.empty());
    for (StrokeLine const& line : strokes)
        for (ON_2dPoint const& q : line.m_points)
            EXPECT_GT(q.DistanceTo(pole), 0.5 * radius) << "a stroke of type " << line.m_type << " at the pole";
}

/*
 * Meshes trimmed domains over the cells of a surface tree and checks that the triangles cover
 * exactly what the loops enclose. TriangulateLoops turns loops into points and constraints, runs
 * the mesher and measures area, flipped triangles and cracks. The loops come from hand-made
 * squares or, through SampleLoops, from the trims of B-rep faces in sample files; LoopsCross picks
 * out the faces whose loops intersect, which have to be reported and not meshed. The surface tree
 * must be created before its root is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DelaunayOutput.h"
#include "kygeometry/DelaunayTriangulator.h"
#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace DT = Ky::DelaunayTriangulator;
using DT::Constraint;
using DT::Point;

namespace {

using Output = KyTest::DelaunayOutput;
using KyTest::Corner;

// Twice the signed area of o, a, b, positive when they turn counter-clockwise: (0, 0), (1, 0), (0,
// 1) gives 1.
double Cross(ON_2dPoint const& o, ON_2dPoint const& a, ON_2dPoint const& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The measurements are filled in only when ok is true; after a failed run they keep their zeros,
// so check ok first. loopIntersected is set either way.
struct Result {
    bool ok = false;
    // Signed sum, so overlapping or flipped triangles show up as a difference from the enclosed
    // area.
    double area = 0;
    // Half-edges with neither a twin nor a constraint: a border where no loop asked for one, as
    // when two cells do not join.
    int cracks = 0;
    int flipped = 0;
    bool loopIntersected = false;
};

// Triangulates the loops over the surface's tree and checks the output against them.
Result TriangulateLoops(ON_NurbsSurface const& surface, Ky::Tessellator::Factory const& factory,
                        std::vector<std::vector<ON_2dPoint>> const& loops, double* enclosed)
{
    std::vector<Point> pts;
    std::vector<Constraint> cons;
    *enclosed = 0;
    for (size_t l = 0; l < loops.size(); ++l) {
        // Point numbers run on over all loops, so first turns an index within the loop into a
        // global one.
        const size_t first = pts.size(), n = loops[l].size();
        for (size_t i = 0; i < n; ++i) {
            // The size is read before the push, so attributes start at 1 and none is null.
            pts.push_back({loops[l][i], reinterpret_cast<void*>(pts.size() + 1)});
            // The modulo joins the last point to the first, so loops must not repeat their start.
            // Loop numbers start at 1 because 0 marks a free segment.
            cons.push_back({first + i, first + (i + 1) % n, l + 1, 0});
            *enclosed += Cross(loops[l][0], loops[l][i], loops[l][(i + 1) % n]) / 2;
        }
    }
    DT::DelaunayTriangulator t(false, false);
    Result r;
    // Both conditions matter: the run must succeed and no loops may intersect. The root belongs to
    // the surface's tree, so the surface has to outlive this call.
    r.ok = t.MeshTriangulate(surface.SurfaceTree()->Root(), &factory, pts, cons) && !t.IsLoopIntersected();
    r.loopIntersected = t.IsLoopIntersected();
    if (!r.ok) return r;
    Output o;
    t.RetrieveTriangles(o.faces, o.halfEdges, o.vertices, o.constraints);
    std::set<int> constrained;
    // Constraint records name half-edges by index, which lets the crack test below look them up
    // directly.
    for (auto const& c : o.constraints) constrained.insert(c.halfEdge);
    for (size_t f = 0; f < o.faces.size(); ++f) {
        const double a = Cross(Corner(o, f, 0), Corner(o, f, 1), Corner(o, f, 2)) / 2;
        // Zero-area triangles count as flipped too.
        r.flipped += a <= 0;
        r.area += a;
    }
    for (size_t h = 0; h < o.halfEdges.size(); ++h)
        if (o.halfEdges[h].twin < 0 && !constrained.count(static_cast<int>(h))) ++r.cracks;
    return r;
}

// Turns the trims of a face into closed polygons in parameter space, leaving out the repeated
// start point. Loops left with fewer than three points are dropped, so the result can be shorter
// than the face's loop list, or empty.
std::vector<std::vector<ON_2dPoint>> SampleLoops(ON_Brep const& brep, ON_BrepFace const& face, ON_Interval const dom[2])
{
    std::vector<std::vector<ON_2dPoint>> loops;
    for (int li = 0; li < face.LoopCount(); ++li) {
        ON_BrepLoop const& loop = brep.m_L[face.m_li[li]];
        std::vector<ON_2dPoint> pts;
        for (int k = 0; k < loop.TrimCount(); ++k) {
            ON_BrepTrim const& trim = brep.m_T[loop.m_ti[k]];
            const ON_Interval d = trim.Domain();
            // A straight trim needs only its start, since the next trim supplies its end; a curved
            // one is sampled at 0, 1/24, ... 23/24 of its domain.
            const int n = trim.IsLinear() ? 1 : 24;
            for (int i = 0; i < n; ++i) {
                ON_3dPoint p = trim.PointAt(d.ParameterAt(double(i) / n));
                // Trim curves can stray slightly past the surface's domain, and the mesher refuses
                // points outside it.
                ON_2dPoint uv(std::clamp(p.x, dom[0].Min(), dom[0].Max()), std::clamp(p.y, dom[1].Min(), dom[1].Max()));
                // Skips points that coincide with the last one kept, as at trim joints. The limit
                // scales with the domain: 2e-9 for a unit square.
                if (pts.empty() || uv.DistanceTo(pts.back()) > 1e-9 * (dom[0].Length() + dom[1].Length()))
                    pts.push_back(uv);
            }
        }
        // The last trim can end on the loop's start; such points go, because the closing
        // constraint already joins the ends.
        while (pts.size() > 1 && pts.back().DistanceTo(pts.front()) <= 1e-9 * (dom[0].Length() + dom[1].Length()))
            pts.pop_back();
        if (pts.size() >= 3) loops.push_back(pts);
    }
    return loops;
}

// Whether two segments of the loops cross properly (shared ends of neighbours aside).
bool LoopsCross(std::vector<std::vector<ON_2dPoint>> const& loops)
{
    struct Seg {
        ON_2dPoint a, b;
    };
    std::vector<Seg> segs;
    for (auto const& l : loops)
        for (size_t i = 0; i < l.size(); ++i) segs.push_back({l[i], l[(i + 1) % l.size()]});
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size(); ++j) {
            // Tests each pair once, so the cost grows with the square of the segment count.
            auto const& p = segs[i];
            auto const& q = segs[j];
            const double d1 = Cross(p.a, p.b, q.a), d2 = Cross(p.a, p.b, q.b);
            const double d3 = Cross(q.a, q.b, p.a), d4 = Cross(q.a, q.b, p.b);
            // Each segment must have the other's ends strictly on opposite sides. Neighbours share
            // an end, which gives a cross product of exactly zero, so they never count; nor do
            // touching or collinear segments.
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
        }
    return false;
}

// The plane z = 0 over the unit square of parameters, a single cell of the surface tree.
void UnitSquarePlane(ON_NurbsSurface& plane)
{
    // Dimension 3, not rational, order 2 and two control points each way: a bilinear patch.
    // openNURBS then expects two knots per direction.
    plane.Create(3, false, 2, 2, 2, 2);
    // Control points at (i, j, 0) make the parameters equal to x and y, so areas in the domain can
    // be checked by hand.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    for (int dir = 0; dir < 2; ++dir) {
        plane.SetKnot(dir, 0, 0.0);
        plane.SetKnot(dir, 1, 1.0);
    }
}

}  // namespace

TEST(DelaunayMeshTriangulate, SingleCellSquareAndFailures)
{
    ON_NurbsSurface plane;
    UnitSquarePlane(plane);
    Ky::Tessellator::Factory factory(0.0, plane, nullptr, nullptr);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, plane, &factory));
    // A leaf as root means a single cell, which the expected counts below rely on.
    ASSERT_TRUE(plane.SurfaceTree()->Root()->IsLeaf());
    std::vector<ON_2dPoint> square;
    // Sixteen points counter-clockwise, four to a side. Each side leaves out its end corner, which
    // the next one starts with.
    for (int i = 0; i < 4; ++i) square.emplace_back(i * 0.25, 0);
    for (int i = 0; i < 4; ++i) square.emplace_back(1, i * 0.25);
    for (int i = 0; i < 4; ++i) square.emplace_back(1 - i * 0.25, 1);
    for (int i = 0; i < 4; ++i) square.emplace_back(0, 1 - i * 0.25);
    double enclosed = 0;
    for (uint32_t seed : {1u, 2u}) {
        DT::DelaunayTriangulator::SeedShuffle(seed);
        Result r =
            TriangulateLoops(plane, factory, {square, {{0.3, 0.3}, {0.3, 0.6}, {0.6, 0.6}, {0.6, 0.3}}}, &enclosed);
        ASSERT_TRUE(r.ok);
        // The hole is given clockwise, so its 0.3 * 0.3 is subtracted from the unit square.
        EXPECT_NEAR(enclosed, 1 - 0.09, 1e-12);
        EXPECT_NEAR(r.area, enclosed, 1e-12);
        EXPECT_EQ(r.cracks, 0);
        EXPECT_EQ(r.flipped, 0);
    }
    DT::DelaunayTriangulator t;
    std::vector<Point> pts = {{{0.2, 0.2}, nullptr}, {{0.8, 0.2}, nullptr}, {{0.5, 0.8}, nullptr}};
    std::vector<Constraint> tri = {{0, 1, 1, 0}, {1, 2, 1, 0}, {2, 0, 1, 0}};
    ON_SurfaceTreeNode const* root = plane.SurfaceTree()->Root();
    // With the third side missing, the loop is open inside the cell and cannot bound a region, so
    // the run fails.
    EXPECT_FALSE(t.MeshTriangulate(root, &factory, pts, {tri[0], tri[1]}));
    EXPECT_TRUE(t.MeshTriangulate(root, &factory, pts, tri));
    // No global root: the search answers -1.
    DT::DelaunayTriangulator searching(true);
    ASSERT_TRUE(searching.MeshTriangulate(root, &factory, pts, tri));
    // The point is well inside the triangle, so -1 does not come from a miss.
    EXPECT_EQ(searching.FindIncludingTriangle(ON_2dPoint(0.5, 0.4), 1e-16), -1);
    // An open chain of loop edges along the border: nothing to remove, but the loop does not close.
    std::vector<Point> corners = {{{0, 0}, (void*)1}, {{1, 0}, (void*)2}, {{1, 1}, (void*)3}, {{0, 1}, (void*)4}};
    std::vector<Constraint> chain = {{0, 1, 9, 0}, {1, 2, 9, 0}, {2, 3, 9, 0}};
    ASSERT_TRUE(t.MeshTriangulate(root, &factory, corners, chain));
    std::vector<DT::TriangleFace> f;
    std::vector<DT::TriangleHalfEdge> he;
    std::vector<DT::TriangleVertex> vs;
    std::vector<DT::ConstraintOutput> co;
    t.RetrieveTriangles(f, he, vs, co);
    // The run itself succeeds; the open loop is reported only through this flag.
    EXPECT_TRUE(t.IsFailedToTraceLoop());
    ASSERT_EQ(co.size(), 3u);
    // The whole square remains, as two triangles.
    EXPECT_EQ(f.size(), 2u);
    std::set<void*> starts;
    // Follows constraint to half-edge to start vertex to attribute. The starts are corners 1, 2
    // and 3, so the records keep the direction of the chain; corner 4 only ends it.
    for (auto const& c : co) starts.insert(vs[he[c.halfEdge].vertex].attribute);
    EXPECT_EQ(starts, (std::set<void*>{(void*)1, (void*)2, (void*)3}));
    // No constraint uses this point, yet lying outside the unit domain is enough to refuse the
    // whole input.
    pts.push_back({{1.5, 0.5}, nullptr});
    EXPECT_FALSE(t.MeshTriangulate(root, &factory, pts, tri));
}

// Every B-rep face of the sample files: the trimmed domain comes out whole, with no crack between cells.
TEST(DelaunayMeshTriangulate, BrepFacesOfSampleFiles)
{
    std::vector<std::string> files = {"3dm/V4/v4_MechPartB.3dm", "3dm/V4/v4_WishBone.3dm", "3dm/V4/v4_example_file.3dm",
                                      "3dm/samples/gearbox-v4.3dm"};
    int faces = 0, crossing = 0;
    std::vector<std::string> failed;
    bool any = false;
    for (auto const& name : files) {
        auto file = KyTest::FindTestData(name);
        // A missing sample file is passed over; the test is skipped only when none is found.
        if (!file) continue;
        any = true;
        ONX_Model model;
        ASSERT_TRUE(model.Read(file->c_str())) << name;
        const double tol = model.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance;
        for (int i = 0; i < model.m_object_table.Count(); ++i) {
            ON_Brep const* brep = ON_Brep::Cast(model.m_object_table[i].m_object);
            if (!brep) continue;
            for (int fi = 0; fi < brep->m_F.Count(); ++fi) {
                ON_BrepFace const& face = brep->m_F[fi];
                ON_NurbsSurface nurbs;
                // Faces without a surface, or whose surface has no NURBS form, are left out and
                // not counted.
                if (!brep->m_S[face.m_si] || !brep->m_S[face.m_si]->GetNurbForm(nurbs)) continue;
                Ky::Tessellator::Factory factory(0.0, nurbs, nullptr, nullptr);
                ASSERT_TRUE(Ky::CreateSurfaceTree(tol, nurbs, &factory));
                ON_SurfaceTreeNode const* root = nurbs.SurfaceTree()->Root();
                // Sampling uses the root's domain, the same bounds the mesher works in.
                const auto loops = SampleLoops(*brep, face, root->m_domain);
                if (loops.empty()) continue;
                ++faces;
                double enclosed = 0;
                Result r = TriangulateLoops(nurbs, factory, loops, &enclosed);
                const std::string id = name + " object " + std::to_string(i) + " face " + std::to_string(fi);
                // The parameter-space area of the domain, which makes the area check below
                // relative to the face's size.
                const double scale = root->m_domain[0].Length() * root->m_domain[1].Length();
                // Some sample faces carry inner trims that cross their outer loop: reported, not meshed.
                if (LoopsCross(loops)) {
                    ++crossing;
                    // Checked before r.ok, because intersecting loops also leave ok false and
                    // would otherwise be listed as failures.
                    EXPECT_TRUE(r.loopIntersected) << id;
                    continue;
                }
                if (!r.ok) {
                    // Collected instead of asserted, so one bad face does not hide those after it.
                    failed.push_back(id);
                    continue;
                }
                EXPECT_NEAR(r.area, enclosed, 1e-9 * scale) << id;
                EXPECT_EQ(r.cracks, 0) << id;
                EXPECT_EQ(r.flipped, 0) << id;
            }
        }
    }
    if (!any) GTEST_SKIP() << "no sample files";
    // Guards against passing with files that were read but gave no usable face.
    EXPECT_GT(faces, 0);
    for (auto const& f : failed) ADD_FAILURE() << "failed: " << f;
    // Keeps the crossing exception rare, so it cannot swallow real failures. The division is
    // whole: 95 faces give 9, allowing at most 8.
    EXPECT_LT(crossing, faces / 10);
}

// A loop whose side along the border of the domain overshoots the start of the next trim and comes back to it (trim
// ends of a real file 1.4e-8 apart, here far more than the tolerance): the way back has nothing beside it, and the
// loop meshes whole at every seed.
TEST(DelaunayMeshTriangulate, LoopBackAlongTheBorderMeshes)
{
    ON_NurbsSurface plane;
    UnitSquarePlane(plane);
    Ky::Tessellator::Factory factory(0.0, plane, nullptr, nullptr);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, plane, &factory));
    // The left side runs down to 0.4 and returns to 0.45 before turning right. That 0.05 detour
    // encloses nothing, so the area is 1 * (1 - 0.45) = 0.55.
    const std::vector<ON_2dPoint> loop = {{0, 1},      {0, 0.7},  {0, 0.4}, {0, 0.45},
                                          {0.5, 0.45}, {1, 0.45}, {1, 1},   {0.5, 1}};
    // The insertion order depends on the seed, and so does the moment at which the detour's points
    // go in.
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DT::DelaunayTriangulator::SeedShuffle(seed);
        double enclosed = 0;
        const Result r = TriangulateLoops(plane, factory, {loop}, &enclosed);
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.area, 0.55, 1e-12);
        EXPECT_EQ(r.flipped, 0);
    }
    // The seed is shared static state; setting it to 0 keeps the loop's last seed from reaching
    // later tests.
    DT::DelaunayTriangulator::SeedShuffle(0);
}

/*
 * Feeds point sets and constraint edges to the triangulator and checks the mesh that comes back. A
 * constraint names its two ends by index into the point list, then a loop value: non-zero edges
 * bound an area kept on their left, zero marks a free segment that only has to appear as edges.
 * Most tests go through Triangulate, then Retrieve, then the helpers below, which measure the kept
 * area and follow the loop records. Input points mostly carry non-null attributes, so that a null
 * attribute in the output marks a vertex the triangulator made itself. The shuffle seed is set
 * through the class rather than an object, so tests that depend on it set it before they
 * triangulate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DelaunayOutput.h"
#include "kygeometry/DelaunayTriangulator.h"
#include "kytest/TempDir.h"

namespace DT = Ky::DelaunayTriangulator;
using DT::Constraint;
using DT::Point;

namespace {

using Output = KyTest::DelaunayOutput;
using KyTest::Corner;
using KyTest::Retrieve;

// Sums signed triangle areas and also expects each to be positive, so a flipped or flat triangle
// is reported by itself and cannot hide in a total that happens to match.
double TotalArea(Output const& o)
{
    double sum = 0;
    for (size_t f = 0; f < o.faces.size(); ++f) {
        ON_2dPoint a = Corner(o, f, 0), b = Corner(o, f, 1), c = Corner(o, f, 2);
        // Half the cross product of the two sides leaving a: positive when a, b, c run
        // counter-clockwise. For (0,0), (1,0), (1,1) it gives (1 * 1 - 0 * 1) / 2 = 0.5.
        const double area = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        EXPECT_GT(area, 0);
        sum += area;
    }
    return sum;
}

// Appends n edges that close a loop over the consecutive points first to first + n - 1. With
// reverse each edge swaps its ends, which moves the kept side to the other side of the loop; the
// tests use this for holes. The points themselves stay in the same order.
void AddLoop(std::vector<Constraint>& c, size_t first, size_t n, uint64_t loop, bool reverse = false)
{
    for (size_t i = 0; i < n; ++i) {
        // The modulo brings the last edge back to the start: with first = 40 and n = 24, i = 23
        // gives the edge 63 to 40.
        size_t a = first + i, b = first + (i + 1) % n;
        c.push_back(reverse ? Constraint{b, a, loop, 0} : Constraint{a, b, loop, 0});
    }
}

// Places n points counter-clockwise, starting at angle zero, so that AddLoop without reverse keeps
// the inside. Attributes count up from firstAttr, which must not be 0, or the first point would
// look like a vertex made by the triangulator.
std::vector<Point> Circle(ON_2dPoint centre, double r, int n, uintptr_t firstAttr)
{
    std::vector<Point> p;
    for (int i = 0; i < n; ++i)
        p.push_back({centre + ON_2dVector(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)),
                     reinterpret_cast<void*>(firstAttr + i)});
    return p;
}

// Counter-clockwise unit square; AddLoop(c, 0, 4, loop) over it keeps the inside.
const std::vector<Point> kSquare = {{ON_2dPoint(0, 0), (void*)1},
                                    {ON_2dPoint(1, 0), (void*)2},
                                    {ON_2dPoint(1, 1), (void*)3},
                                    {ON_2dPoint(0, 1), (void*)4}};

// Each loop's records run end to start in order and close.
void CheckLoopChains(Output const& o)
{
    size_t i = 0;
    // Stops at the first record without a loop, so only the leading loop records are checked. This
    // relies on free records coming after them.
    while (i < o.constraints.size() && o.constraints[i].loop) {
        const size_t first = i;
        auto start = [&](size_t r) { return o.halfEdges[o.constraints[r].halfEdge].vertex; };
        // A half-edge stores only the vertex it starts at; its end is the start of the next one in
        // the same face.
        auto end = [&](size_t r) { return o.halfEdges[o.halfEdges[o.constraints[r].halfEdge].next].vertex; };
        // One pass follows one chain, until a record ends where the chain's first record began.
        while (end(i) != start(first)) {
            // Guards the read of record i + 1 when a chain never closes. A failed ASSERT leaves
            // only this helper, which is why it returns void; the calling test carries on.
            ASSERT_LT(i + 1, o.constraints.size());
            ASSERT_EQ(end(i), start(i + 1));
            ++i;
        }
        // Steps past the closing record, so the next outer pass begins a new chain.
        ++i;
    }
}

}  // namespace

// The direction of a loop decides what is kept: counter-clockwise leaves the square's two
// triangles, clockwise leaves nothing, since the area on its left is outside the square.
TEST(DelaunayConstraints, SquareBothWays)
{
    DT::DelaunayTriangulator t;
    std::vector<Constraint> ccw;
    AddLoop(ccw, 0, 4, 1);
    ASSERT_TRUE(t.Triangulate(kSquare, ccw));
    Output o = Retrieve(t);
    EXPECT_EQ(o.faces.size(), 2u);
    ASSERT_EQ(o.constraints.size(), 4u);
    EXPECT_FALSE(t.IsFailedToTraceLoop());
    CheckLoopChains(o);
    // Walking order from the first record.
    for (auto const& c : o.constraints) EXPECT_EQ(c.loop, 1u);
    EXPECT_NEAR(TotalArea(o), 1.0, 1e-12);

    std::vector<Constraint> cw;
    AddLoop(cw, 0, 4, 1, true);
    // The same object is used again, so the empty result also shows that nothing of the first
    // triangulation stays behind.
    ASSERT_TRUE(t.Triangulate(kSquare, cw));
    o = Retrieve(t);
    EXPECT_TRUE(o.faces.empty());
    EXPECT_TRUE(o.vertices.empty());
}

// Two squares that touch at one corner: there the tracing must stay on its own loop, whether the loops carry
// values of their own (the one of the same value) or one value for both (the sharper left turn).
TEST(DelaunayConstraints, LoopsTouchingAtACornerAreTracedOneByOne)
{
    // Index 2, the point (1, 1), belongs to both squares. The first loop uses indices 0 to 3, the
    // second 2, 4, 5, 6.
    const std::vector<Point> pts = {{ON_2dPoint(0, 0), (void*)1}, {ON_2dPoint(1, 0), (void*)2},
                                    {ON_2dPoint(1, 1), (void*)3}, {ON_2dPoint(0, 1), (void*)4},
                                    {ON_2dPoint(2, 1), (void*)5}, {ON_2dPoint(2, 2), (void*)6},
                                    {ON_2dPoint(1, 2), (void*)7}};
    const std::set<void*> squares[2] = {{(void*)1, (void*)2, (void*)3, (void*)4},
                                        {(void*)3, (void*)5, (void*)6, (void*)7}};
    // With 2 the loops differ in value; with 1 all eight edges share one, and only the geometry at
    // the shared corner can tell them apart.
    for (uint64_t second : {2u, 1u}) {
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            SCOPED_TRACE("second loop " + std::to_string(second) + " seed " + std::to_string(seed));
            std::vector<Constraint> c;
            AddLoop(c, 0, 4, 1);
            // AddLoop cannot build this loop because its indices are not consecutive. For k = 0 to
            // 3 the edges are 2-4, 4-5, 5-6 and 6-2, counter-clockwise round the upper right
            // square.
            for (size_t k = 0; k < 4; ++k) c.push_back({k ? 3 + k : 2, k == 3 ? 2 : 4 + k, second, 0});
            DT::DelaunayTriangulator::SeedShuffle(seed);
            DT::DelaunayTriangulator t;
            ASSERT_TRUE(t.Triangulate(pts, c));
            EXPECT_FALSE(t.IsLoopIntersected());
            Output o = Retrieve(t);
            ASSERT_FALSE(t.IsFailedToTraceLoop());
            EXPECT_NEAR(TotalArea(o), 2.0, 1e-12);
            ASSERT_EQ(o.constraints.size(), 8u);
            CheckLoopChains(o);
            // A walk that took the wrong turn at the shared corner would mix the squares' corners.
            for (size_t chain = 0; chain < 2; ++chain) {
                // Each chain has four records, so chain 0 is records 0 to 3 and chain 1 is 4 to 7.
                // Either square may come first, hence the comparison with both sets.
                std::set<void*> corners;
                for (size_t r = 4 * chain; r < 4 * chain + 4; ++r)
                    corners.insert(o.vertices[o.halfEdges[o.constraints[r].halfEdge].vertex].attribute);
                EXPECT_TRUE(corners == squares[0] || corners == squares[1]) << "chain " << chain;
            }
        }
    }
}

// The outer loop runs counter-clockwise and the inner one clockwise, so the area left of both is
// the band between them. The inner circle is off centre, which makes the band uneven.
TEST(DelaunayConstraints, RingKeepsOnlyTheBandAndFreeRecordsComeLast)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        DT::DelaunayTriangulator::SeedShuffle(seed);
        std::vector<Point> pts = Circle(ON_2dPoint(0, 0), 2.0, 40, 1);
        // Attributes start at 100, clear of the outer circle's 1 to 40.
        auto inner = Circle(ON_2dPoint(0.1, 0), 1.0, 24, 100);
        pts.insert(pts.end(), inner.begin(), inner.end());
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> d(-2, 2);
        // Drawn from the whole square from -2 to 2, so points can also fall in the hole or outside
        // the circle, where they must be removed with their triangles.
        for (int i = 0; i < 200; ++i) pts.push_back({ON_2dPoint(d(rng), d(rng)), (void*)(uintptr_t)(1000 + i)});
        pts.push_back({ON_2dPoint(1.2, 0.0), (void*)5000});
        pts.push_back({ON_2dPoint(1.8, 0.1), (void*)5001});
        std::vector<Constraint> c;
        AddLoop(c, 0, 40, 1);
        AddLoop(c, 40, 24, 2, true);
        // A free segment inside the band between the two points just added, indices 264 and 265,
        // so that at least one record without a loop must survive.
        c.push_back({pts.size() - 2, pts.size() - 1, 0, 0});
        // The flag turns on the point search used at the end of this test; without it
        // FindIncludingTriangle throws.
        DT::DelaunayTriangulator t(true);
        ASSERT_TRUE(t.Triangulate(pts, c));
        EXPECT_FALSE(t.IsLoopIntersected());
        Output o = Retrieve(t);
        EXPECT_FALSE(t.IsFailedToTraceLoop());
        // A regular polygon with n corners on radius r has the area n / 2 * r * r * sin(2 * pi /
        // n). Here that is about 12.515 outside and 3.106 for the hole, leaving 9.409. Using the
        // circles' own areas would miss the 1e-9 tolerance.
        const double outer = 40 * 0.5 * 4.0 * std::sin(2 * M_PI / 40);
        const double hole = 24 * 0.5 * 1.0 * std::sin(2 * M_PI / 24);
        EXPECT_NEAR(TotalArea(o), outer - hole, 1e-9);
        // Splits where an edge could not be flipped add records; every loop edge is there at least once.
        size_t loopRecords = 0;
        for (auto const& r : o.constraints) loopRecords += r.loop != 0;
        // 64 is the 40 outer edges plus the 24 inner ones.
        EXPECT_GE(loopRecords, 64u);
        EXPECT_GE(o.constraints.size() - loopRecords, 1u);
        CheckLoopChains(o);
        EXPECT_EQ(o.constraints.back().loop, 0u);
        // No kept vertex lies inside the hole or outside the outer circle.
        for (auto const& v : o.vertices) {
            // The hole is a polygon, so the middle of its sides lies nearer the centre than its
            // corners: cos(pi / 24), about 0.991, is the least distance a vertex on its border can
            // have.
            EXPECT_GE(v.point.DistanceTo(ON_2dPoint(0.1, 0)), 1.0 * std::cos(M_PI / 24) - 1e-9);
            EXPECT_LE(v.point.DistanceTo(ON_2dPoint(0, 0)), 2.0 + 1e-9);
        }
        // The search answers in exported triangle numbers.
        const int f = t.FindIncludingTriangle(ON_2dPoint(1.5, 0.05), 1e-16);
        ASSERT_GE(f, 0);
        EXPECT_EQ(t.FindIncludingTriangle(ON_2dPoint(0.1, 0.0), 1e-16), -1);
    }
}

// The records on a few thousand points, so that the retrieval's look-ahead is in play: every face names its third
// record, every vertex the last record that starts at it, every pair of opposite records is linked, and the
// shorter retrievals give the same records.
TEST(DelaunayConstraints, RecordsOfTheThreeRetrievals)
{
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DT::DelaunayTriangulator::SeedShuffle(seed);
        std::vector<Point> pts = Circle(ON_2dPoint(0, 0), 2.0, 120, 1);
        auto inner = Circle(ON_2dPoint(0.1, 0), 0.7, 60, 200);
        pts.insert(pts.end(), inner.begin(), inner.end());
        std::mt19937 rng(seed);
        // The farthest corner of this square is about 1.98 from the origin, still inside the
        // 120-sided outer polygon, so these points are lost only where they fall in the hole.
        std::uniform_real_distribution<double> d(-1.4, 1.4);
        for (int i = 0; i < 3000; ++i) pts.push_back({ON_2dPoint(d(rng), d(rng)), (void*)(uintptr_t)(1000 + i)});
        std::vector<Constraint> c;
        AddLoop(c, 0, 120, 1);
        AddLoop(c, 120, 60, 2, true);
        // Free segments that cross each other make vertices of their own.
        for (int i = 0; i < 8; ++i) {
            // These eight segments are parallel and do not meet each other. They rise from y = 1.0
            // to 1.3, and the ninth one added after the loop runs from y = 1.2 down to 1.05
            // through them all, giving eight crossings.
            const double x = -1.3 + 0.1 * i;
            pts.push_back({ON_2dPoint(x, 1.0), (void*)(uintptr_t)(9000 + 2 * i)});
            pts.push_back({ON_2dPoint(x + 0.25, 1.3), (void*)(uintptr_t)(9001 + 2 * i)});
            c.push_back({pts.size() - 2, pts.size() - 1, 0, 0});
        }
        pts.push_back({ON_2dPoint(-1.35, 1.2), (void*)(uintptr_t)9100});
        pts.push_back({ON_2dPoint(-0.3, 1.05), (void*)(uintptr_t)9101});
        c.push_back({pts.size() - 2, pts.size() - 1, 0, 0});
        DT::DelaunayTriangulator t;
        ASSERT_TRUE(t.Triangulate(pts, c));
        Output o = Retrieve(t);
        EXPECT_FALSE(t.IsFailedToTraceLoop());
        ASSERT_GT(o.faces.size(), 1000u);
        const double outer = 120 * 0.5 * 4.0 * std::sin(2 * M_PI / 120);
        const double hole = 60 * 0.5 * 0.49 * std::sin(2 * M_PI / 60);
        EXPECT_NEAR(TotalArea(o), outer - hole, 1e-9);
        size_t created = 0;
        // All input points here have an attribute, so this counts the crossing vertices.
        for (auto const& v : o.vertices) created += v.attribute == nullptr;
        EXPECT_GE(created, 8u);
        std::vector<int> last(o.vertices.size(), -1);
        std::set<std::pair<int, int>> unlinked;
        for (size_t f = 0; f < o.faces.size(); ++f) {
            // Face f owns records 3f to 3f + 2 and names the last of them: face 2 names record 8.
            ASSERT_EQ(o.faces[f].halfEdge, int(3 * f + 2));
            for (int i = 0; i < 3; ++i) EXPECT_EQ(o.halfEdges[3 * f + i].face, int(f));
        }
        for (size_t r = 0; r < o.halfEdges.size(); ++r) {
            auto const& h = o.halfEdges[r];
            // Overwritten on each visit, so after the loop it holds the highest record that starts
            // at the vertex, to be compared with the vertex's own halfEdge below.
            last[h.vertex] = int(r);
            const int a = h.vertex, b = o.halfEdges[h.next].vertex;
            // A record without a twin must lie on the border of the kept area. Its directed ends
            // are stored; if the opposite pair turns up too, the two should have been linked.
            if (h.twin < 0) {
                unlinked.insert({a, b});
                continue;
            }
            ASSERT_EQ(o.halfEdges[h.twin].twin, int(r));
            ASSERT_EQ(o.halfEdges[h.twin].vertex, b);
        }
        for (auto [a, b] : unlinked)
            EXPECT_EQ(unlinked.count({b, a}), 0u) << "records " << a << "-" << b << " not linked";
        for (size_t v = 0; v < o.vertices.size(); ++v) ASSERT_EQ(o.vertices[v].halfEdge, last[v]) << "vertex " << v;

        // One shorter retrieval leaves out the constraints, the other the faces. The sizes are
        // asserted first because the comparisons below index all the outputs together.
        Output withoutRecords, withoutFaces;
        t.RetrieveTriangles(withoutRecords.faces, withoutRecords.halfEdges, withoutRecords.vertices);
        t.RetrieveTriangles(withoutFaces.halfEdges, withoutFaces.vertices, withoutFaces.constraints);
        ASSERT_EQ(withoutRecords.halfEdges.size(), o.halfEdges.size());
        ASSERT_EQ(withoutFaces.halfEdges.size(), o.halfEdges.size());
        ASSERT_EQ(withoutRecords.faces.size(), o.faces.size());
        ASSERT_EQ(withoutFaces.constraints.size(), o.constraints.size());
        for (size_t r = 0; r < o.halfEdges.size(); ++r) {
            auto const& h = o.halfEdges[r];
            for (auto const* other : {&withoutRecords.halfEdges[r], &withoutFaces.halfEdges[r]}) {
                EXPECT_EQ(other->vertex, h.vertex);
                EXPECT_EQ(other->twin, h.twin);
                EXPECT_EQ(other->next, h.next);
                EXPECT_EQ(other->prev, h.prev);
            }
            EXPECT_EQ(withoutRecords.halfEdges[r].face, h.face);
            // Without a face list there is nothing to number, so the face field is 0 rather than
            // -1.
            EXPECT_EQ(withoutFaces.halfEdges[r].face, 0);
        }
        for (auto const* other : {&withoutRecords.vertices, &withoutFaces.vertices}) {
            ASSERT_EQ(other->size(), o.vertices.size());
            for (size_t v = 0; v < o.vertices.size(); ++v) {
                EXPECT_EQ((*other)[v].attribute, o.vertices[v].attribute);
                EXPECT_EQ((*other)[v].halfEdge, o.vertices[v].halfEdge);
            }
        }
        for (size_t r = 0; r < o.constraints.size(); ++r)
            EXPECT_EQ(withoutFaces.constraints[r].halfEdge, o.constraints[r].halfEdge);
    }
}

// Covers four ways a constraint can meet what is already there: passing through a vertex, crossing
// another constraint, collapsing to a point and lying along a loop edge.
TEST(DelaunayConstraints, CrossingsThroughVerticesAndExistingEdges)
{
    DT::DelaunayTriangulator::SeedShuffle(3);
    std::vector<Point> pts = {{ON_2dPoint(0, 0), (void*)1},    {ON_2dPoint(2, 0), (void*)2},
                              {ON_2dPoint(2, 2), (void*)3},    {ON_2dPoint(0, 2), (void*)4},
                              {ON_2dPoint(1, 1), (void*)5},    {ON_2dPoint(0.5, 0.2), (void*)6},
                              {ON_2dPoint(1.2, 1.9), (void*)7}};
    std::vector<Constraint> c;
    AddLoop(c, 0, 4, 1);
    c.push_back({0, 2, 0, 0});  // through vertex 4 at (1, 1)
    c.push_back({5, 6, 0, 0});  // crosses the diagonal
    DT::DelaunayTriangulator t;
    ASSERT_TRUE(t.Triangulate(pts, c));
    EXPECT_FALSE(t.IsLoopIntersected());
    Output o = Retrieve(t);
    EXPECT_NEAR(TotalArea(o), 4.0, 1e-12);
    int created = 0;
    for (auto const& v : o.vertices)
        if (!v.attribute) {
            ++created;
            // On both the diagonal and the segment 6-7.
            EXPECT_NEAR(v.point.x, v.point.y, 1e-12);
            // The segment is (0.5 + 0.7t, 0.2 + 1.7t), which meets x = y at t = 0.3, that is at
            // 0.71.
            EXPECT_NEAR(v.point.x, 0.71, 1e-12);
        }
    // The diagonal runs through the existing vertex at (1, 1) and must reuse it, so only the
    // crossing with the other segment adds one.
    EXPECT_EQ(created, 1);

    // Crossing constraints without a loop leave the loop flag clear.
    std::vector<Constraint> cross = {{0, 2, 0, 0}, {1, 3, 0, 0}};
    std::vector<Point> four(pts.begin(), pts.begin() + 4);
    ASSERT_TRUE(t.Triangulate(four, cross));
    EXPECT_FALSE(t.IsLoopIntersected());
    std::vector<DT::TriangleHalfEdge> he;
    std::vector<DT::TriangleVertex> vs;
    std::vector<DT::ConstraintOutput> co;
    t.RetrieveTriangles(he, vs, co);
    // The four corners plus the crossing at (1, 1). Each diagonal is cut in two, and each piece
    // gives one record, not one per half-edge, hence four.
    EXPECT_EQ(vs.size(), 5u);
    EXPECT_EQ(co.size(), 4u);
    for (auto const& h : he) EXPECT_EQ(h.face, 0);

    // A constraint whose ends coincide after duplicate mapping gives no edge an id.
    std::vector<Point> dup = {kSquare[0], kSquare[1], kSquare[2], {ON_2dPoint(1, 0), nullptr}};
    ASSERT_TRUE(t.Triangulate(dup, {{1, 3, 0, 0}}));
    t.RetrieveTriangles(he, vs, co);
    // The vector still held four records from the retrieval before, so this also shows that a
    // retrieval replaces its output.
    EXPECT_TRUE(co.empty());

    // A constraint along an existing loop edge overwrites its id: the loop is reported as touched.
    std::vector<Constraint> again;
    AddLoop(again, 0, 4, 1);
    again.push_back({0, 1, 0, 0});
    ASSERT_TRUE(t.Triangulate(kSquare, again));
    EXPECT_TRUE(t.IsLoopIntersected());
}

// The outside removal starts from the half-edges that were given a loop's id: every half-edge that carries one
// at the end must be among them, also the halves of loop edges split where other constraints cross them.
TEST(DelaunayConstraints, EveryHalfEdgeOfALoopIsASeedOfTheOutsideRemoval)
{
    // On the half-edge structure, whose seeds are kept in a list.
    struct Open : DT::DelaunayTriangulator {
        // Set in the constructor, so that it takes effect before Triangulate builds anything.
        explicit Open(bool search) : DT::DelaunayTriangulator(search) { indexForm = false; }
        DT::Factory const& Elements() const { return factory; }
    };
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> d(-1.0, 3.0);
    std::vector<Point> scattered(kSquare);
    for (int i = 0; i < 400; ++i) scattered.push_back({ON_2dPoint(d(rng), d(rng)), (void*)(uintptr_t)(10 + i)});
    std::vector<Point> twoSquares(kSquare);
    // Shifts the square by half its side, so the two outlines cross at (1, 0.5) and (0.5, 1). The
    // attributes become 9 to 12, distinct from the first square's 1 to 4.
    for (Point p : kSquare)
        twoSquares.push_back({p.point + ON_2dVector(0.5, 0.5), (void*)(uintptr_t)(5 + twoSquares.size())});
    const std::vector<Point> outsider = {
        {ON_2dPoint(0.5, 0.5), (void*)5}, {ON_2dPoint(0.5, -1), (void*)6}, {ON_2dPoint(1.5, 0.3), (void*)7}};
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<Constraint> constraints;
        // Whether the case must create vertices. A segment along a loop edge crosses nothing, so
        // that case clears it.
        bool crosses = true;
    };
    std::vector<Case> cases;
    {
        // A free segment out of the square crosses its bottom edge and one to the right its right edge.
        Case c{"loop edges cut by free segments", scattered, {}};
        AddLoop(c.constraints, 0, 4, 1);
        for (Point const& p : outsider) c.points.push_back(p);
        // Index of the first outsider, 404, taken from the list before they were appended. The
        // segments leave (0.5, 0.5) and cut the bottom edge at (0.5, 0) and the right edge at (1,
        // 0.4).
        const size_t o = scattered.size();
        c.constraints.push_back({o, o + 1, 0, 0});
        c.constraints.push_back({o, o + 2, 0, 0});
        cases.push_back(c);
    }
    {
        Case c{"two loops across each other", twoSquares, {}};
        AddLoop(c.constraints, 0, 4, 1);
        AddLoop(c.constraints, 4, 4, 2);
        cases.push_back(c);
    }
    {
        Case c{"a free segment along a loop edge", scattered, {}};
        AddLoop(c.constraints, 0, 4, 1);
        c.constraints.push_back({0, 1, 0, 0});
        c.crosses = false;
        cases.push_back(c);
    }
    for (Case const& c : cases)
        for (bool search : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (search ? ", history kept" : ", plain"));
            Open t(search);
            ASSERT_TRUE(t.Triangulate(c.points, c.constraints));
            DT::Factory const& f = t.Elements();
            const std::set<DT::HalfEdgeT const*> seeds(f.LoopHalfEdges().begin(), f.LoopHalfEdges().end());
            size_t carrying = 0;
            for (size_t k = 0; k < f.FaceCount(); ++k) {
                DT::HalfEdgeT const* h = f.FaceAt(k)->edge;
                for (int i = 0; i < 3; ++i, h = h->next) {
                    // A negative attribute marks a half-edge that carries a loop's id; the others
                    // need not be seeds.
                    if (h->attribute >= 0) continue;
                    ++carrying;
                    EXPECT_TRUE(seeds.count(h)) << "face " << k << " side " << i;
                }
            }
            // Keeps the check above from passing merely because no loop half-edge was met.
            EXPECT_GT(carrying, 4u);
            // The crossings made vertices of their own.
            Output o = Retrieve(t);
            size_t created = 0;
            for (auto const& v : o.vertices) created += v.attribute == nullptr;
            if (c.crosses) {
                EXPECT_GE(created, 1u);
            }
        }
}

TEST(DelaunayConstraints, WalkThatRunsOutOfStepsFails)
{
    struct Short : DT::DelaunayTriangulator {
        // One step is too few for the long constraint below, which has to cross a band of small
        // triangles.
        Short() { maxConstraintSteps = 1; }
    };
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) pts.push_back({ON_2dPoint(i * 0.1, 0.0), (void*)(uintptr_t)(i + 1)});
    for (int i = 0; i < 10; ++i)
        pts.push_back({ON_2dPoint(0.05 + i * 0.1, (i % 2 ? 0.5 : -0.5)), (void*)(uintptr_t)(20 + i)});
    // Indices 20 and 21, the ends of the only constraint. The line from (0, 1) to (1, -1) crosses
    // the zigzag of points and passes through the one at (0.5, 0).
    pts.push_back({ON_2dPoint(0, 1), (void*)100});
    pts.push_back({ON_2dPoint(1, -1), (void*)101});
    Short t;
    std::vector<Constraint> c = {{20, 21, 1, 0}};
    EXPECT_FALSE(t.Triangulate(pts, c));
    EXPECT_TRUE(t.IsFailedToInsertConstraint());
    // The same input under the normal limit succeeds, which ties the failure above to the step
    // limit and not to the points.
    DT::DelaunayTriangulator full;
    EXPECT_TRUE(full.Triangulate(pts, c));
    EXPECT_FALSE(full.IsFailedToInsertConstraint());
}

// Searching without the constructor flag is a usage error and throws, while searching with it
// before anything was triangulated only finds nothing.
TEST(DelaunayConstraints, SearchNeedsTheFlagAndARoot)
{
    DT::DelaunayTriangulator off;
    EXPECT_THROW(off.FindIncludingTriangle(ON_2dPoint(0, 0), 0), std::runtime_error);
    DT::DelaunayTriangulator on(true);
    EXPECT_EQ(on.FindIncludingTriangle(ON_2dPoint(0, 0), 0), -1);
}

TEST(DelaunayConstraints, DebugSvg)
{
    KyTest::TempDir dir;
    const auto path = dir.Path() / "c.svg";
    std::vector<Constraint> c;
    AddLoop(c, 0, 4, 1);
    c.push_back({0, 2, 0, 0});
    DT::DelaunayTriangulator::DebugSVG(path.wstring(), kSquare, c);
    // Read straight after the call, so DebugSVG must have written the file out completely by the
    // time it returns.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    EXPECT_NE(text.find("viewBox=\"0 0 1 1\""), std::string::npos);
    // The line for the free diagonal 0-2. Its coordinates are those of the points, with y not
    // flipped.
    EXPECT_NE(text.find("<line stroke=\"black\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>"), std::string::npos);
    // The closing tag must be the very end of the file, with no line break after it.
    EXPECT_EQ(text.substr(text.size() - 6), "</svg>");

    DT::DelaunayTriangulator t;
    ASSERT_TRUE(t.Triangulate(kSquare, {}));
    Output o = Retrieve(t);
    DT::DelaunayTriangulator::DebugSVG((dir.Path() / "t.svg").wstring(), o.faces, o.halfEdges, o.vertices);
    std::ifstream in2(dir.Path() / "t.svg");
    std::stringstream s2;
    s2 << in2.rdbuf();
    EXPECT_NE(s2.str().find("<polygon fill=\"cyan\" stroke=\"black\" points=\""), std::string::npos);
    // With no points there is no extent, and the box must come out as zeros.
    DT::DelaunayTriangulator::DebugSVG((dir.Path() / "e.svg").wstring(), {}, {});
    std::ifstream in3(dir.Path() / "e.svg");
    std::stringstream s3;
    s3 << in3.rdbuf();
    EXPECT_NE(s3.str().find("viewBox=\"0 0 0 0\""), std::string::npos);
    // An unopenable path writes nothing and raises nothing.
    DT::DelaunayTriangulator::DebugSVG((dir.Path() / "missing" / "x.svg").wstring(), kSquare, c);
    // The parent folder must not be created as a side effect either.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

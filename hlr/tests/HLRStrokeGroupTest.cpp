/*
 * Takes small hand-made drawings through the stages from projected edges to long strokes. Edges
 * are cut into short strokes by their hidden intervals, the renewer merges near ends and splits
 * strokes at ends lying on them, and the post processor joins short strokes into long ones until
 * they close or meet a junction. The tests share the algo, group and ends of a Fixture, linking
 * strokes by hand where no edge is processed. Before the post processor runs, the renewer's
 * postProcess has to number the ends.
 */
#include <gtest/gtest.h>

#include "kyhlr/HLRPolyAlgo.h"
#include "kyhlr/HLRPostProcessor.h"
#include "kyhlr/HLRShortStrokeGroup.h"
#include "kyhlr/HLRStrokeNetworkRenewer.h"

using namespace KyHLR;
using K = HLREdgeKinds;

namespace {

HLRProjectedTriangleVertex vertex(double x, double y)
{
    HLRProjectedTriangleVertex v;
    v.m_screen = HLRVector2D(x, y);
    return v;
}

// Members are constructed in the order declared, so source exists before data takes its address.
// The groups and their strokes live in algo, and the pointers handed out by link are used only
// while the Fixture lives.
struct Fixture {
    Fixture() : data(&source, nullptr, 0.0) {}
    HLRShortStrokeGroup& group() { return algo.shortStrokeGroups().emplace_back(data); }
    HLRShortStroke* link(HLRShortStrokeGroup& g, HLRShortStrokeEnd* a, HLRShortStrokeEnd* b, int kind)
    {
        // Making a stroke does not enter it at its ends. Without the two addLink calls the ends
        // would not know the stroke, and link counts and junctions would come out wrong.
        HLRShortStroke* s = g.newShortStroke(a, b, kind, algo);
        a->addLink(*s);
        b->addLink(*s);
        return s;
    }
    HLRTriangleData source;
    HLRProjectedTriangleData data;
    HLRPolyAlgo algo;
};

// Intervals to hide, as parameters from 0 to 1 along the edge, with the visibility expected of
// each piece from start to end. The pieces are contiguous and share their ends, so there is one
// end more than there are pieces: hiding 0.3 to 0.6 gives visible, hidden, visible and 4 ends.
struct IntervalCase {
    std::vector<std::pair<double, double>> hidden;
    std::vector<bool> visibleSequence;
    std::size_t ends;
};

class EdgePieces : public ::testing::TestWithParam<IntervalCase> {};

}  // namespace

TEST_P(EdgePieces, AlternateVisibleAndHidden)
{
    Fixture f;
    auto& g = f.group();
    // The edge runs from x = 0 to x = 1, so a piece's x is also its parameter on the edge.
    HLRProjectedTriangleVertex const ends[] = {vertex(0, 0), vertex(1, 0)};
    HLRProjectedEdgeArrays const arrays{ends};
    HLRProjectedTriangleEdge edge(&arrays, 0, 1);
    edge.setTypeAsFreeEdge();
    for (auto [from, to] : GetParam().hidden) edge.hideFromTo(from, to);
    g.processHiddenStatusOfEdge(edge, f.algo);
    // Pieces in the order made: visible ones are in the visible free-edge list, hidden ones in the hidden one.
    std::vector<bool> seen;
    std::vector<HLRShortStroke const*> all;
    for (auto const& s : g.m_freeEdgeStrokes) all.push_back(&s);
    for (auto const& s : g.m_hiddenFreeEdgeStrokes) all.push_back(&s);
    // Pieces are kept in separate lists by visibility, so sorting by starting x brings back their
    // order along the edge.
    std::sort(all.begin(), all.end(),
              [](auto* x, auto* y) { return x->startEnd()->position().x() < y->startEnd()->position().x(); });
    for (auto* s : all) seen.push_back(s->kind() & K::VISIBLE_EDGE);
    EXPECT_EQ(seen, GetParam().visibleSequence);
    EXPECT_EQ(g.m_ends.size(), GetParam().ends);
    EXPECT_EQ(f.algo.shortStrokeEnds().size(), GetParam().ends);
}

// The last case hides two overlapping intervals that together cover the edge up to rounding, so
// they have to give one hidden piece, not a cut at 0.4 or 0.6.
INSTANTIATE_TEST_SUITE_P(Intervals, EdgePieces,
                         ::testing::Values(IntervalCase{{}, {true}, 2},
                                           IntervalCase{{{0.3, 0.6}}, {true, false, true}, 4},
                                           IntervalCase{{{0.0, 0.5}}, {false, true}, 3},
                                           IntervalCase{{{0.5, 1.0}}, {true, false}, 3},
                                           IntervalCase{{{0.0, 1.0}}, {false}, 2},
                                           IntervalCase{{{0.2, 0.4}, {0.6, 0.8}}, {true, false, true, false, true}, 6},
                                           // Within rounding of the edge's end points: no visible sliver beside
                                           // them, no end of its own.
                                           IntervalCase{{{1e-9, 0.5}}, {false, true}, 3},
                                           IntervalCase{{{0.5, 1.0 - 1e-9}}, {true, false}, 3},
                                           IntervalCase{{{1e-9, 0.6}, {0.4, 1.0 - 1e-9}}, {false}, 2}));

TEST(HLRShortStrokeGroup, SharedVertexEndsAndSkippedEdges)
{
    Fixture f;
    auto& g = f.group();
    HLRProjectedTriangleVertex const points[] = {vertex(0, 0), vertex(1, 0), vertex(1, 1)};
    // A reference, not a copy: the end is looked up by the vertex's address, which must be the one
    // the edges use.
    HLRProjectedTriangleVertex const& b = points[1];
    HLRProjectedEdgeArrays const arrays{points};
    HLRProjectedTriangleEdge e1(&arrays, 0, 1), e2(&arrays, 1, 2), none(&arrays, 0, 2);
    e1.setTypeAsFreeEdge();
    e2.setTypeAsFreeEdge();
    g.processHiddenStatusOfEdge(e1, f.algo);
    g.processHiddenStatusOfEdge(e2, f.algo);
    g.processHiddenStatusOfEdge(none, f.algo);  // kind 0
    // The two edges have four end points between them, but points[1] is common to both and gets a
    // single end, which therefore carries two links.
    EXPECT_EQ(g.m_ends.size(), 3u);
    HLRShortStrokeEnd* shared = g.uniqueShortStrokeEndFor(&b, f.algo);
    EXPECT_EQ(shared->linkedStrokes(K::VISIBLE_FREE_EDGE_MASK).validCount(), 2);
}

TEST(HLRStrokeNetworkRenewer, SplitsAtEndsOnAStrokeAndMergesNearEnds)
{
    Fixture f;
    auto& g = f.group();
    int const sil = K::VISIBLE_EDGE | K::LEFT_FACE_FRONT;
    double const t = 1e-6;
    auto* a = g.newShortStrokeEnd({0, 0}, f.algo);
    auto* b = g.newShortStrokeEnd({1, 0}, f.algo);
    auto* m = g.newShortStrokeEnd({0.5, 0}, f.algo);
    auto* up = g.newShortStrokeEnd({0.5, 1}, f.algo);
    // Five tolerances from a, close enough to be merged with it.
    auto* near = g.newShortStrokeEnd({5 * t, 0}, f.algo);
    auto* side = g.newShortStrokeEnd({0, -1}, f.algo);
    HLRShortStroke* s = f.link(g, a, b, sil);
    f.link(g, m, up, sil);
    HLRShortStroke* moved = f.link(g, near, side, sil);
    HLRStrokeNetworkRenewer(f.algo, g, K::VISIBLE_EDGE | K::SILHOUETTE_MASK, t).execute();
    EXPECT_FALSE(near->isValid());
    EXPECT_EQ(moved->startEnd(), a);
    // The merged end lies midway between the two: (0 + 5t) / 2 = 2.5t.
    EXPECT_DOUBLE_EQ(a->position().x(), 2.5 * t);
    EXPECT_EQ(s->endEnd(), m);
    // Three strokes went in and the split at m adds one: a to m, m to b, m to up and a to side.
    // Three of them meet at m.
    EXPECT_EQ(g.m_silhouetteStrokes.size(), 4u);
    EXPECT_EQ(m->linkedStrokes(sil).validCount(), 3);
    std::vector<int> indices;
    for (auto const& e : g.m_ends) indices.push_back(e.m_index);
    // Six numbers for six ends: near is invalid after the merge but stays in the list and is
    // numbered too.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// A stroke much shorter than one unit and an end 150 tolerances beside its middle: near by the cross product of
// the two (distance times length), far by distance. The stroke is not split there.
TEST(HLRStrokeNetworkRenewer, AnEndBesideAShortStrokeDoesNotSplitIt)
{
    Fixture f;
    auto& g = f.group();
    int const sil = K::VISIBLE_EDGE | K::LEFT_FACE_FRONT;
    double const t = 1e-6;
    auto* a = g.newShortStrokeEnd({0, 0}, f.algo);
    // Aslant, so that the end lies in the box of the stroke where candidates are looked for.
    auto* b = g.newShortStrokeEnd({0.01, 0.01}, f.algo);
    // Moving by off in both x and y, in opposite directions, is a step of 150t at right angles to
    // the stroke. The cross product with the stroke is 0.02 * off, about 2.1e-6 or some two
    // tolerances, although the distance is 1.5e-4.
    double const off = 150 * t / std::sqrt(2.0);
    auto* beside = g.newShortStrokeEnd({0.005 - off, 0.005 + off}, f.algo);
    auto* away = g.newShortStrokeEnd({0.005, 1}, f.algo);
    HLRShortStroke* s = f.link(g, a, b, sil);
    f.link(g, beside, away, sil);
    HLRStrokeNetworkRenewer(f.algo, g, K::VISIBLE_EDGE | K::SILHOUETTE_MASK, t).execute();
    EXPECT_EQ(s->startEnd(), a);
    EXPECT_EQ(s->endEnd(), b);
    EXPECT_EQ(g.m_silhouetteStrokes.size(), 2u);
    EXPECT_EQ(beside->linkedStrokes(sil).validCount(), 1);
}

TEST(HLRLongStrokeGroup, LongChainBecomesOneClosedStrokeWithoutDeepRecursion)
{
    Fixture f;
    auto& g = f.group();
    // A walk that recursed once per stroke would go 100000 calls deep here.
    int const n = 100000;
    std::vector<HLRShortStrokeEnd*> ends;
    for (int i = 0; i < n; ++i) {
        double const a = 2 * M_PI * i / n;
        ends.push_back(g.newShortStrokeEnd({std::cos(a), std::sin(a)}, f.algo));
    }
    // The modulo links the last end back to the first, which closes the ring. Every end then has
    // exactly two strokes, so no junction interrupts the chain.
    for (int i = 0; i < n; ++i) f.link(g, ends[i], ends[(i + 1) % n], 0);
    HLRStrokeNetworkRenewer(f.algo, g, 0, 1e-9).postProcess();  // numbers the ends only
    HLRPostProcessor post(f.algo, 1, nullptr);
    post.execute(K::ALL_MASK);
    ASSERT_EQ(post.featureLines().size(), 1u);
    HLRLongStroke const& L = *post.featureLines().front();
    EXPECT_TRUE(L.m_bClosed);
    // A closed stroke repeats its first point at the end, hence n + 1 points.
    EXPECT_EQ(L.points.size(), static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(L.points.front(), L.points.back());
    EXPECT_EQ(L.startEnd(), L.endEnd());
    // The long stroke takes the place of the short ones at this end, and is listed once even
    // though it both starts and ends there.
    EXPECT_EQ(L.startEnd()->linkedStrokes(0).strokes().size(), 1u);
}

TEST(HLRLongStrokeGroup, ThreeHiddenStrokesAtOneEndStopThere)
{
    Fixture f;
    auto& g = f.group();
    auto* c = g.newShortStrokeEnd({0, 0}, f.algo);
    for (HLRVector2D p : {HLRVector2D(1, 0), HLRVector2D(0, 1), HLRVector2D(-1, -1)})
        f.link(g, c, g.newShortStrokeEnd(p, f.algo), 0);
    HLRStrokeNetworkRenewer(f.algo, g, 0, 1e-9).postProcess();
    HLRPostProcessor post(f.algo, 1, nullptr);
    post.execute(K::ALL_MASK | K::VISIBLE_MASK);
    EXPECT_TRUE(post.featureLines().empty());  // visible only: hidden strokes wait
    post.execute(K::ALL_MASK);
    // With three strokes at c there is no unique continuation, so each stays a line of two points.
    ASSERT_EQ(post.featureLines().size(), 3u);
    for (auto* L : post.featureLines()) EXPECT_EQ(L->points.size(), 2u);
}

TEST(HLRShortStrokeGroup, EndsWalkInEndOrderWhateverTheOrderMade)
{
    Fixture f;
    // The vertices are all added before any end is requested, since a growing vector could move
    // them and leave earlier addresses dangling.
    for (int i = 0; i < 40; ++i) f.data.m_vertices.push_back(vertex(i, 0));
    auto& g = f.group();
    HLRProjectedTriangleVertex outside = vertex(-1, -1);
    std::vector<HLRShortStrokeEnd*> made;
    made.push_back(g.newShortStrokeEnd({5, 5}, f.algo));
    for (int i : {37, 3, 20, 0, 39}) made.push_back(g.uniqueShortStrokeEndFor(&f.data.m_vertices[i], f.algo));
    made.push_back(g.uniqueShortStrokeEndFor(&outside, f.algo));
    made.push_back(g.newShortStrokeEnd({6, 6}, f.algo));
    // Asking again for a vertex gives its end back.
    EXPECT_EQ(g.uniqueShortStrokeEndFor(&f.data.m_vertices[20], f.algo), made[3]);
    EXPECT_EQ(g.uniqueShortStrokeEndFor(&outside, f.algo), made[6]);
    EXPECT_EQ(g.m_ends.size(), made.size());
    std::vector<HLRShortStrokeEnd const*> walked;
    for (auto const& e : g.m_ends) walked.push_back(&e);
    std::vector<HLRShortStrokeEnd const*> sorted(made.begin(), made.end());
    // The group's own walk is held against an independent sort with isLessThan.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->isLessThan(*b); });
    EXPECT_EQ(walked, sorted);
    EXPECT_EQ(walked.back(), made.back());  // ends off vertices come last, in the order made
}

TEST(HLRLongStrokeGroup, AStrokeLinkedBetweenExecutionsMakesAJunction)
{
    Fixture f;
    auto& g = f.group();
    auto* c = g.newShortStrokeEnd({0, 0}, f.algo);
    f.link(g, c, g.newShortStrokeEnd({1, 0}, f.algo), 0);
    f.link(g, c, g.newShortStrokeEnd({-1, 0}, f.algo), 0);
    HLRStrokeNetworkRenewer(f.algo, g, 0, 1e-9).postProcess();
    HLRPostProcessor post(f.algo, 1, nullptr);
    post.execute(K::ALL_MASK | K::VISIBLE_MASK);  // visible kinds only: looks at the ends, joins nothing
    // Until now c had two strokes, which would be joined through it into one line of three points.
    // The third makes c a junction, so what the first execution found at the ends must not be
    // reused.
    f.link(g, c, g.newShortStrokeEnd({0, 1}, f.algo), 0);
    post.execute(K::ALL_MASK);
    ASSERT_EQ(post.featureLines().size(), 3u);  // the three hidden strokes stop at their common end
    for (auto* L : post.featureLines()) EXPECT_EQ(L->points.size(), 2u);
}

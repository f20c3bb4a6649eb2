#include <gtest/gtest.h>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRLongStroke.h"
#include "kyhlr/HLRPolyAlgo.h"
#include "kyhlr/HLRShortStrokeGroup.h"
#include "kyhlr/HLRStrokeConnector.h"

using namespace KyHLR;
using K = HLREdgeKinds;

namespace {

int const kSil = K::VISIBLE_EDGE | K::LEFT_FACE_FRONT;

struct Net {
    HLRShortStrokeEnd& end(double x, double y) { return ends.emplace_back(HLRVector2D(x, y)); }
    HLRShortStroke& stroke(HLRShortStrokeEnd& a, HLRShortStrokeEnd& b, int kind)
    {
        HLRShortStroke& s = strokes.emplace_back(&a, &b, kind);
        a.addLink(s);
        b.addLink(s);
        return s;
    }
    std::list<HLRShortStrokeEnd> ends;
    std::list<HLRShortStroke> strokes;
};

}  // namespace

TEST(HLRStroke, LinkSetsCountValidStrokes)
{
    Net n;
    auto& a = n.end(0, 0);
    auto& b = n.end(1, 0);
    auto& s = n.stroke(a, b, kSil);
    auto& set = a.linkedStrokes(kSil);
    EXPECT_EQ(set.validCount(), 1);
    s.setValid(false);
    EXPECT_EQ(set.validCount(), 0);
    EXPECT_EQ(b.linkedStrokes(kSil).validCount(), 0);
    s.setValid(true);
    EXPECT_EQ(set.validCount(), 1);
    a.removeLink(s);
    EXPECT_EQ(set.validCount(), 0);
    ASSERT_EQ(set.strokes().size(), 1u);
    EXPECT_EQ(set.strokes()[0], nullptr);
    EXPECT_TRUE(set.empty());
    EXPECT_THROW(a.linkedStrokes(K::VISIBLE_EDGE), HLRError);
}

TEST(HLRStroke, OppositeEndAndDeadEnds)
{
    Net n;
    auto& a = n.end(0, 0);
    auto& b = n.end(2, 0);
    auto& s = n.stroke(a, b, kSil);
    HLRShortStrokeEnd mid(HLRVector2D(1, 0));
    EXPECT_EQ(s.oppositeEndOf(a), &b);
    EXPECT_EQ(s.oppositeEndOf(mid), &b);  // a tie gives the end end
    EXPECT_TRUE(s.endsAt(mid));
    EXPECT_TRUE(s.hasDeadEndFrom(a));
    auto& c = n.end(3, 1);
    n.stroke(b, c, kSil);
    EXPECT_FALSE(s.hasDeadEndFrom(a));
    HLRShortStroke loop(&a, &a, kSil);
    EXPECT_TRUE(loop.hasDeadEndFrom(a));
}

TEST(HLRStroke, ShortStrokeDirection)
{
    HLRPolyAlgo::sm_bPolygonsReversed = false;
    EXPECT_FALSE(HLRShortStroke(K::BOUNDARY_EDGE | K::LEFT_FACE_FRONT | K::RIGHT_FACE_FRONT).isForward());
    EXPECT_TRUE(HLRShortStroke(K::BOUNDARY_EDGE | K::RIGHT_FACE_FRONT).isForward());
    EXPECT_TRUE(HLRShortStroke(K::LEFT_FACE_FRONT).isForward());
    EXPECT_FALSE(HLRShortStroke(K::LEFT_FACE_FRONT | K::CONVEX_TEND_EDGE).isForward());
    HLRPolyAlgo::sm_bPolygonsReversed = true;
    EXPECT_TRUE(HLRShortStroke(K::LEFT_FACE_FRONT | K::CONVEX_TEND_EDGE).isForward());
    HLRPolyAlgo::sm_bPolygonsReversed = false;
}

TEST(HLRStroke, ReversedPolygonsKeepSharpStrokesFindable)
{
    HLRPolyAlgo::sm_bPolygonsReversed = true;
    {
        Net n;
        auto& a = n.end(0, 0);
        auto& b = n.end(1, 0);
        int const convex = K::VISIBLE_EDGE | K::CONVEX_SHARP_EDGE;
        auto& s = n.stroke(a, b, convex);
        EXPECT_EQ(a.links(HLRStrokeEnd::SECOND_SHARP_LINKS).validCount(), 1);
        EXPECT_TRUE(a.linkedStrokes(convex).contains(&s));
    }
    HLRPolyAlgo::sm_bPolygonsReversed = false;
}

TEST(HLRStroke, MergingInvalidatesJoiningAndDuplicateStrokes)
{
    Net n;
    auto& e = n.end(0, 0);
    auto& o = n.end(0.001, 0);
    auto& far = n.end(5, 0);
    auto& joining = n.stroke(e, o, kSil);
    auto& kept = n.stroke(e, far, kSil);
    auto& duplicate = n.stroke(o, far, kSil);
    auto& other = n.end(0, 5);
    auto& moved = n.stroke(o, other, kSil);
    e.mergeWith(o);
    EXPECT_FALSE(joining.isValid());
    EXPECT_TRUE(kept.isValid());
    EXPECT_FALSE(duplicate.isValid());
    EXPECT_TRUE(moved.isValid());
    EXPECT_EQ(moved.startEnd(), &e);
    EXPECT_DOUBLE_EQ(e.position().x(), 0.0005);
}

TEST(HLRStroke, ConnectorsChooseByTurn)
{
    Net n;
    auto& in = n.end(-1, 0);
    auto& c = n.end(0, 0);
    auto& up = n.end(0, 1);
    auto& down = n.end(0, -1);
    auto& ahead = n.end(1, 0);
    auto& s = n.stroke(in, c, kSil);
    auto& sUp = n.stroke(c, up, kSil);
    auto& sDown = n.stroke(c, down, kSil);
    auto& sAhead = n.stroke(c, ahead, kSil);
    EXPECT_EQ(HLRLeftMostConnector(false).nextStroke(c, s), &sUp);
    EXPECT_EQ(HLRRightMostConnector(false).nextStroke(c, s), &sDown);
    EXPECT_EQ(HLRSimpleConnector().nextStroke(c, s), &sUp);
    // Every candidate is a dead end.
    EXPECT_EQ(HLRLeftMostConnector(true).nextStroke(c, s), nullptr);
    c.m_bStop = true;
    EXPECT_EQ(HLRSimpleConnector().nextStroke(c, s), nullptr);
    EXPECT_EQ(HLRLeftMostConnector(false).nextStroke(c, s), nullptr);
    (void)sAhead;
}

TEST(HLRStroke, LongStrokeAppendsAndReplaces)
{
    Net n;
    auto& a = n.end(0, 0);
    auto& b = n.end(1, 0);
    HLRLongStroke L(kSil);
    L.addStrokeEnd_onAdvice(a, false);
    auto& s = n.stroke(a, b, kSil);
    s.appendTo_from_onAdvice(L, a, true);
    ASSERT_EQ(L.points.size(), 2u);
    EXPECT_EQ(L.points[1], b.position());
    EXPECT_DOUBLE_EQ(L.length(), 1.0);
    HLRLongStrokeEnd la(a), lb(b), lc(b);
    L.setStartEnd(&la);
    L.setEndEnd(&lb);
    EXPECT_THROW(L.replaceLinkFrom_to(&lc, &la), HLRError);
    EXPECT_THROW(s.addStrokeEnd_onAdvice(a, true), HLRError);
}

TEST(HLRStrokePointers, KeepsItsEntriesThroughGrowthAndErasure)
{
    int cells[12] = {};
    HLRStrokePointers<int*> p;
    std::vector<int*> expected;
    auto const same = [&] { return std::vector<int*>(p.begin(), p.end()) == expected; };
    for (int i = 0; i < 5; ++i) p.push_back(&cells[i]), expected.push_back(&cells[i]);
    EXPECT_TRUE(same());
    // Down to one entry and up again past the first allocation: the shrunken size must not hide the buffer's room.
    while (p.size() > 1) p.erase(p.begin()), expected.erase(expected.begin());
    EXPECT_TRUE(same());
    for (int i = 5; i < 12; ++i) p.push_back(&cells[i]), expected.push_back(&cells[i]);
    EXPECT_TRUE(same());
    p.push_back(&cells[0]);
    p.push_back(&cells[0]);
    p.eraseAll(&cells[0]);
    EXPECT_TRUE(same());
}

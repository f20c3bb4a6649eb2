/*
 * Checks that interpolation over a triangulation reproduces a linear function, which barycentric
 * weights do exactly up to rounding. ScalarInterpolator keeps one number per datum and ties it to
 * a vertex through an index packed into the attribute pointer. Build fills the numbers and
 * triangulates, Value and Face query the result, and vertices created at crossings get their
 * number through InterpolateDatum. Build has to run before any query.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "kygeometry/DelaunayInterpolatorImple.h"

namespace DT = Ky::DelaunayTriangulator;
using DT::Constraint;
using DT::Point;

namespace {

double Linear(ON_2dPoint const& p)
{
    return 2.0 * p.x - 3.0 * p.y + 0.5;
}

// Scalar datums.
class ScalarInterpolator : public DT::DelaunayInterpolatorImple {
public:
    // Indexed by datum; entries are only appended between builds, so indices already handed out
    // stay valid.
    std::vector<double> values;

    void Build(std::vector<ON_2dPoint> const& pts, std::vector<Constraint> const& c)
    {
        std::vector<Point> input;
        values.clear();
        for (auto const& p : pts) {
            // The index is taken before the value is pushed, so the attribute and the entry agree:
            // the first point gets index 0.
            input.push_back({p, IndexToAttr(values.size())});
            values.push_back(Linear(p));
        }
        TriangulateBaseDatum(input, c);
    }
    double Value(ON_2dPoint const& p) const
    {
        std::array<size_t, 3> d;
        ON_2dPoint uv;
        GetNearestTriangleDatumUV(p, d, uv);
        // uv weighs the second and third corners and the first takes the rest: uv = (0.25, 0.5)
        // gives weights 0.25, 0.25 and 0.5.
        return (1 - uv.x - uv.y) * values[d[0]] + uv.x * values[d[1]] + uv.y * values[d[2]];
    }
    std::vector<DT::TriangleVertex> Face(Ky::TrimmedFace2D const& f, std::vector<std::vector<ON_2dPoint>> const& lines)
    {
        std::vector<DT::TriangleFace> faces;
        std::vector<DT::TriangleHalfEdge> he;
        std::vector<DT::TriangleVertex> vs;
        std::vector<DT::ConstraintOutput> co;
        InterpolateFaceImple(f, lines, faces, he, vs, co);
        return vs;
    }
    std::vector<DT::VertexT*> const& Vertices() const { return factory.vertices; }
    using DelaunayInterpolatorImple::AttrToIndex;
    using DelaunayInterpolatorImple::IndexToAttr;

protected:
    // Appends the blend of two data and returns its index; ratio 0 gives the first, 1 the second.
    // The sum is complete before push_back can move the storage it was read from.
    size_t InterpolateDatum(size_t first, size_t second, double ratio) override
    {
        values.push_back((1 - ratio) * values[first] + ratio * values[second]);
        return values.size() - 1;
    }
};

}  // namespace

TEST(DelaunayInterpolator, ReproducesALinearFunction)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        DT::DelaunayTriangulator::SeedShuffle(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> d(0, 1);
        // The unit square's corners put all the random queries below inside the hull of the input.
        std::vector<ON_2dPoint> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 100; ++i) pts.emplace_back(d(rng), d(rng));
        pts.emplace_back(0.1, 0.2);
        pts.emplace_back(0.9, 0.7);
        pts.emplace_back(0.2, 0.8);
        pts.emplace_back(0.8, 0.1);
        const size_t n = pts.size();
        // Two crossing constraints: the crossing vertex gets a datum along the lower-numbered one.
        ScalarInterpolator s;
        // The segments, (0.1, 0.2)-(0.9, 0.7) and (0.2, 0.8)-(0.8, 0.1), meet at (0.5, 0.45). The
        // first has 0.1 and 0.2 at its ends, so halfway it gives 0.15, which is also Linear there.
        s.Build(pts, {{n - 4, n - 3, 0, 0}, {n - 2, n - 1, 0, 0}});
        for (auto* v : s.Vertices()) {
            ASSERT_NE(v->attribute, nullptr);
            if (v->index >= n && v->index < n + 3) continue;  // enclosing corners copy a neighbour's datum
            EXPECT_NEAR(s.values[s.AttrToIndex(v->attribute)], Linear(v->point), 1e-12);
        }
        EXPECT_GT(s.Vertices().size(), n + 3);  // at least one crossing
        for (int i = 0; i < 200; ++i) {
            ON_2dPoint q(d(rng), d(rng));
            EXPECT_NEAR(s.Value(q), Linear(q), 1e-12);
        }
        // Outside the enclosing triangle: clamped in, still answered.
        EXPECT_NO_THROW(s.Value(ON_2dPoint(1e3, 1e3)));

        Ky::TrimmedFace2D face;
        face.m_outerLoop = {{0.05, 0.05}, {0.95, 0.05}, {0.95, 0.95}, {0.05, 0.95}};
        // The hole runs clockwise, against the outer loop.
        face.m_innerLoops = {{{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}}};
        // A polyline across the face cuts it: the part to its right goes.
        auto vs = s.Face(face, {{{0.0, 0.3}, {0.5, 0.32}, {1.0, 0.3}}});
        // Without this, an empty result would pass the checks in the loop below.
        ASSERT_FALSE(vs.empty());
        for (auto const& v : vs) {
            // A vertex without a datum of its own is valued through the base triangulation
            // instead.
            if (v.attribute) {
                EXPECT_NEAR(s.values[s.AttrToIndex(v.attribute)], Linear(v.point), 1e-12);
            } else {
                EXPECT_NEAR(s.Value(v.point), Linear(v.point), 1e-12);
            }
            // The height of the polyline at x: 0.3 at both ends, 0.31 at x = 0.25 and 0.32 in the
            // middle. Travelling towards +x, the right side is below it.
            EXPECT_GE(v.point.y, 0.3 + 0.04 * std::min(v.point.x, 1 - v.point.x) - 1e-12);
            EXPECT_FALSE(v.point.x > 0.4 + 1e-12 && v.point.x < 0.6 - 1e-12 && v.point.y > 0.4 + 1e-12 &&
                         v.point.y < 0.6 - 1e-12);
        }
    }
}

TEST(DelaunayInterpolator, IndicesAndFailures)
{
    for (size_t i : {size_t(0), size_t(1), size_t(12345)})
        EXPECT_EQ(ScalarInterpolator::AttrToIndex(ScalarInterpolator::IndexToAttr(i)), i);
    // Null is kept apart from index 0, which therefore has to be packed as a non-null pointer.
    EXPECT_EQ(ScalarInterpolator::AttrToIndex(nullptr), ~size_t(0));
    ScalarInterpolator s;
    try {
        // Nothing has been built yet, so the search has no triangle to find.
        s.Value(ON_2dPoint(0, 0));
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "cannot find triangle node");
    }
    // Coincident points at the origin leave no extent to triangulate.
    EXPECT_THROW(s.Build({{0, 0}, {0, 0}}, {}), std::runtime_error);
}

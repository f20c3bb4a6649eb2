/*
 * Tests how GetPolylineAndUpdatePrimitive treats the curve it samples: a plain primitive is
 * replaced by a KyaNurbsCurve, a cache that is empty or too coarse is refined in place, and a
 * finer one is thinned for the answer but kept as it is. The table test records the primitive, its
 * cached polyline and the change counters before the call, then compares them according to the
 * expected outcome. A second test makes the same call without outputs.
 */
#include <kybrep/CurvePolyline.h>
#include <kygeometry/KyaNurbsCurve.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "BrepTestModel.h"

namespace {

using namespace KyBrepTest;

// Half circle of radius 10 from (10, 0, 0) to (-10, 0, 0).
std::shared_ptr<ON_Curve> Arc()
{
    return std::make_shared<ON_ArcCurve>(ON_Arc(ON_Circle(ON_Plane::World_xy, 10.0), ON_PI));
}

// A primitive that already holds a polyline for the given tolerance, so a case can ask for the
// same, a finer or a coarser one.
std::shared_ptr<ON_Curve> Cached(std::shared_ptr<ON_Curve> curve, double tolerance)
{
    return std::make_shared<Ky::KyaNurbsCurve>(tolerance, *curve, 1.0);
}

// A KyaNurbsCurve filled through ON_NurbsCurve's own assignment: NURBS data but no cache.
std::shared_ptr<ON_Curve> Uncached()
{
    auto curve = std::make_shared<Ky::KyaNurbsCurve>();
    ON_NurbsCurve nurbs;
    Arc()->GetNurbForm(nurbs);
    static_cast<ON_NurbsCurve&>(*curve) = nurbs;
    return curve;
}

// SameAsCache and Thinned must leave the curve and its counters untouched; Upgraded replaces the
// primitive, and Refined changes the existing object.
enum class Outcome { Fails, Upgraded, SameAsCache, Refined, Thinned };

struct Case {
    std::string name;
    // A function rather than a finished curve, so the primitive is built when its case runs.
    std::function<std::shared_ptr<ON_Curve>()> primitive;
    double tolerance;
    Outcome outcome;
};

TEST(CurvePolyline, Table)
{
    const std::vector<Case> cases = {
        {"line upgraded", [] { return std::make_shared<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0)); }, 0.01,
         Outcome::Upgraded},
        {"arc upgraded", Arc, 0.01, Outcome::Upgraded},
        {"equal tolerance", [] { return Cached(Arc(), 0.01); }, 0.01, Outcome::SameAsCache},
        {"finer", [] { return Cached(Arc(), 0.1); }, 0.001, Outcome::Refined},
        {"coarser", [] { return Cached(Arc(), 0.001); }, 0.5, Outcome::Thinned},
        {"zero length", [] { return std::make_shared<ON_LineCurve>(ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, 3)); }, 0.01,
         Outcome::Upgraded},
        {"no primitive", [] { return std::shared_ptr<ON_Curve>(); }, 0.01, Outcome::Fails},
        {"empty cache at 1.0", Uncached, 1.0, Outcome::Refined},
        {"empty cache coarser", Uncached, 5.0, Outcome::Refined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Ky::KymModel::CreateModel();
        auto curve = MakeCurve(*model, c.primitive());
        // Holding the old primitive keeps it alive after an upgrade, for the pointer and geometry
        // checks below. A refinement changes this same object, so its polyline and parameters are
        // copied out beforehand.
        const std::shared_ptr<const ON_Curve> before = curve->GetPrimitive();
        const auto* cachedBefore = dynamic_cast<const Ky::KyaNurbsCurve*>(before.get());
        const std::vector<ON_3dPoint> cacheBefore =
            cachedBefore ? cachedBefore->GetPolyline() : std::vector<ON_3dPoint>();
        std::vector<double> fullParams;
        if (cachedBefore) cachedBefore->GetPolylineParam(fullParams);
        const long long countBefore = curve->GetChangedCount();
        const auto primitiveCountBefore = curve->GetPrimitiveChangedCount();

        // Marker values: a failing call must leave them alone, and a successful one must replace
        // them rather than append, or params would still start with 42.
        std::vector<ON_3dPoint> points{ON_3dPoint(9, 9, 9)};
        std::vector<double> params{42.0};
        const bool ok = Ky::GetPolylineAndUpdatePrimitive(c.tolerance, 8.0, curve, &points, &params);
        if (c.outcome == Outcome::Fails) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(points.size(), 1u);
            EXPECT_EQ(params, std::vector<double>{42.0});
            continue;
        }
        ASSERT_TRUE(ok);
        const auto* cached = dynamic_cast<const Ky::KyaNurbsCurve*>(curve->GetPrimitive().get());
        ASSERT_NE(cached, nullptr);
        ASSERT_GE(points.size(), 2u);
        ASSERT_EQ(points.size(), params.size());
        EXPECT_EQ(params.front(), 0.0);
        EXPECT_EQ(params.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(params.begin(), params.end()));
        EXPECT_LT(points.front().DistanceTo(before->PointAtStart()), 1e-9);
        EXPECT_LT(points.back().DistanceTo(before->PointAtEnd()), 1e-9);

        // The second tolerance has no effect: a second call with another one answers the same.
        std::vector<ON_3dPoint> again;
        std::vector<double> againParams;
        // The repeated call asks for the tolerance just served, so it must not change the curve
        // either; the counters are read after both calls.
        ASSERT_TRUE(Ky::GetPolylineAndUpdatePrimitive(c.tolerance, 0.25, curve, &again, &againParams));
        EXPECT_EQ(again, points);
        EXPECT_EQ(againParams, params);

        switch (c.outcome) {
            case Outcome::Upgraded:
                EXPECT_NE(curve->GetPrimitive().get(), before.get());
                EXPECT_EQ(cached->GetDistTole(), c.tolerance);
                EXPECT_GT(curve->GetChangedCount(), countBefore);
                EXPECT_EQ(points, cached->GetPolyline());
                // A line of zero length still yields two points, both the same, so callers can
                // rely on a first and a last one.
                if (before->PointAtStart() == before->PointAtEnd()) {
                    EXPECT_EQ(points.size(), 2u);
                    EXPECT_EQ(points[0], points[1]);
                }
                // The polyline lies on the original geometry.
                for (const ON_3dPoint& p : points) {
                    if (const auto* arc = ON_ArcCurve::Cast(before.get())) {
                        // Checks the polyline's points, not its chords: each must be at distance
                        // 10 from the centre.
                        EXPECT_NEAR(p.DistanceTo(arc->m_arc.Center()), arc->m_arc.Radius(), 1e-9);
                    } else if (const auto* line = ON_LineCurve::Cast(before.get())) {
                        EXPECT_LT(line->m_line.DistanceTo(p), 1e-9);
                    }
                }
                break;
            case Outcome::SameAsCache:
                EXPECT_EQ(curve->GetPrimitive().get(), before.get());
                EXPECT_EQ(points, cacheBefore);
                EXPECT_EQ(params, fullParams);
                EXPECT_EQ(curve->GetChangedCount(), countBefore);
                EXPECT_EQ(curve->GetPrimitiveChangedCount(), primitiveCountBefore);
                break;
            case Outcome::Refined:
                EXPECT_EQ(curve->GetPrimitive().get(), before.get());
                EXPECT_EQ(cached->GetDistTole(), c.tolerance);
                // Exactly one step, although two calls were made: the second found the cache fine
                // enough.
                EXPECT_EQ(curve->GetChangedCount(), countBefore + 1);
                EXPECT_EQ(curve->GetPrimitiveChangedCount(), primitiveCountBefore + 1);
                // An empty cache has size 0, so the lower bound is then the 2 points that a
                // polyline needs.
                EXPECT_GE(points.size(), std::max<size_t>(cacheBefore.size(), 2));
                EXPECT_EQ(points, cached->GetPolyline());
                break;
            case Outcome::Thinned: {
                EXPECT_EQ(curve->GetPrimitive().get(), before.get());
                // The stored polyline stays fine; the coarser request affects the output alone.
                EXPECT_EQ(cached->GetPolyline(), cacheBefore);
                EXPECT_EQ(curve->GetChangedCount(), countBefore);
                EXPECT_EQ(curve->GetPrimitiveChangedCount(), primitiveCountBefore);
                EXPECT_LT(points.size(), cacheBefore.size());
                // Walks the cache once to show that the answer is a selection from it in the same
                // order. With A B C D cached and A C D returned, k stops at 0, 2 and 3, and each
                // parameter must be the one stored for that entry.
                size_t k = 0;
                for (size_t i = 0; i < points.size(); ++i) {
                    while (k < cacheBefore.size() && !(cacheBefore[k] == points[i])) ++k;
                    ASSERT_LT(k, cacheBefore.size()) << "point " << i << " is not in the cache, in order";
                    EXPECT_EQ(params[i], fullParams[k]);
                }
                break;
            }
            // Not reached, since failing cases leave through the continue above; the label
            // completes the switch.
            case Outcome::Fails:
                break;
        }
    }
}

// With null outputs the call is used for its effect on the curve: the first one upgrades the arc
// at 0.1, the second refines it to 0.001.
TEST(CurvePolyline, NullOutputsStillUpgradeAndRefine)
{
    auto model = Ky::KymModel::CreateModel();
    auto curve = MakeCurve(*model, Arc());
    ASSERT_TRUE(Ky::GetPolylineAndUpdatePrimitive(0.1, 8.0, curve, nullptr, nullptr));
    auto cached = std::dynamic_pointer_cast<const Ky::KyaNurbsCurve>(curve->GetPrimitive());
    ASSERT_TRUE(cached);
    const size_t coarseCount = cached->GetPolyline().size();
    ASSERT_TRUE(Ky::GetPolylineAndUpdatePrimitive(0.001, 8.0, curve, nullptr, nullptr));
    // Refinement keeps the same object, so the pointer taken after the first call shows the new
    // tolerance and the longer polyline.
    EXPECT_EQ(curve->GetPrimitive(), cached);
    EXPECT_EQ(cached->GetDistTole(), 0.001);
    EXPECT_GT(cached->GetPolyline().size(), coarseCount);
}

}  // namespace

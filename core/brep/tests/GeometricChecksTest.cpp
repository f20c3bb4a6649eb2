/*
 * Runs the geometric checks on small models with known answers, most of them through a table of
 * lambdas that is walked by one loop. Each table row gives the verdict and the deviation that the
 * check must write through its pointer. Faces for the seam rows come from CreateFullBoundaryFace
 * and then get a stricter surface, which refuses iso-curves outside its domain. The loop
 * intersection check has its own test, because it needs a face that grows between calls.
 */
#include <kybrep/FullBoundaryFace.h>
#include <kybrep/GeometricChecks.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kymodel/KymFace.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "BrepTestModel.h"
#include "PolygonFaces.h"
#include "SampleSurfaces.h"

namespace {

using namespace KyBrepTest;

// Gives no iso-curve outside its domain, as openNURBS does; ours extends the curve's parameter instead.
class StrictIsoSurface : public ON_NurbsSurface {
public:
    explicit StrictIsoSurface(ON_NurbsSurface const& surface) : ON_NurbsSurface(surface) {}
    ON_Curve* IsoCurve(int dir, double c) const override
    {
        // The constant c belongs to the direction that does not vary, hence Domain(1 - dir). On a
        // cylinder with v in [10, 12], IsoCurve(0, 0.0) gives null because 0 is no valid v.
        if (dir < 0 || dir > 1 || !Domain(1 - dir).Includes(c)) return nullptr;
        return ON_NurbsSurface::IsoCurve(dir, c);
    }
};

// A full-boundary face of the surface, whose seam side reuses its edge.
intrusive_ptr<Ky::KymFace> BoundaryFace(Ky::KymModel& model, ON_NurbsSurface const& surface)
{
    intrusive_ptr<Ky::KymFace> face;
    EXPECT_TRUE(Ky::CreateFullBoundaryFace(surface, &model, face));
    // The swap comes after the face is built, so the edges and UV curves are made from the plain
    // surface. The strict copy has the same shape and domain, and they still fit it.
    face->GetSurface()->SetPrimitive(std::make_shared<StrictIsoSurface>(surface));
    return face;
}

// Changes only the parameter range in v, not the shape, so the rows for [0, 2] and [10, 12] must
// measure the same seam.
std::shared_ptr<ON_NurbsSurface> CylinderAlong(double v0, double v1)
{
    auto cylinder = CylinderSurface(1.0, 2.0);
    cylinder->SetDomain(1, v0, v1);
    return cylinder;
}

TEST(GeometricChecks, Table)
{
    auto model = Ky::KymModel::CreateModel();
    auto line = [](ON_3dPoint a, ON_3dPoint b) { return std::make_shared<ON_LineCurve>(a, b); };
    // One row of the table. The check takes the output pointer as its argument so that the loop
    // can also pass null.
    struct Case {
        const char* name;
        std::function<bool(double*)> check;
        bool expected;
        double measured;  // -1: left unmeasured
        double precision;
    };
    // The points lie 5 apart (3-4-5 triangle), which is the deviation expected when an edge's
    // vertices are swapped.
    const ON_3dPoint a(0, 0, 0), b(3, 4, 0);
    auto va = MakeVertex(*model, a), vb = MakeVertex(*model, b);
    auto plane = PlaneSurface(10, 10);
    auto cone = Revolved(new ON_LineCurve(ON_3dPoint(0, 0, 2), ON_3dPoint(1, 0, 0)));
    // The lambdas capture by reference and run twice each, so they build their edges, curves and
    // faces anew on every call. The two width rows pin a strict comparison: a 10 by 6 plane
    // measures 6, which passes at tolerance 5 and fails at 6.
    const Case cases[] = {
        {"edge vertex: no curve",
         [&](double* m) { return Ky::CheckEdgeVertex(0.1, MakeEdge(*model, va, vb, nullptr), m); }, false, -1.0, 0.0},
        {"edge vertex: no edge", [&](double* m) { return Ky::CheckEdgeVertex(0.1, nullptr, m); }, false, -1.0, 0.0},
        {"edge vertex: on the ends",
         [&](double* m) { return Ky::CheckEdgeVertex(0.1, MakeEdge(*model, va, vb, line(a, b)), m); }, true, 0.0,
         1e-12},
        {"edge vertex: swapped",
         [&](double* m) { return Ky::CheckEdgeVertex(0.1, MakeEdge(*model, vb, va, line(a, b)), m); }, false, 5.0,
         1e-12},
        {"curve in the plane",
         [&](double* m) {
             Ky::KyaNurbsCurve curve(0.01, ON_LineCurve(ON_3dPoint(1, 1, 0), ON_3dPoint(8, 3, 0)), 1.0);
             return Ky::CheckCurveSurface(1e-6, *plane, curve, m);
         },
         true, 0.0, 1e-9},
        {"curve in the plane, tolerance 0",
         [&](double* m) {
             // With tolerance 0 even a curve lying in the plane is refused, but its deviation of
             // about 0 is still reported.
             Ky::KyaNurbsCurve curve(0.01, ON_LineCurve(ON_3dPoint(1, 1, 0), ON_3dPoint(8, 3, 0)), 1.0);
             return Ky::CheckCurveSurface(0.0, *plane, curve, m);
         },
         false, 0.0, 1e-9},
        {"curve above the plane",
         [&](double* m) {
             // The line runs at z = 0.5, parallel to the plane, so the deviation is 0.5 along its
             // whole length and exceeds the tolerance of 0.1.
             Ky::KyaNurbsCurve curve(0.01, ON_LineCurve(ON_3dPoint(1, 1, 0.5), ON_3dPoint(8, 3, 0.5)), 1.0);
             return Ky::CheckCurveSurface(0.1, *plane, curve, m);
         },
         false, 0.5, 1e-9},
        {"seam: plane face of four edges",
         [&](double* m) {
             return Ky::CheckSeem(0.01, PolygonFace(*model, {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, {}}}),
                                  m);
         },
         true, -1.0, 0.0},
        {"seam: no surface", [&](double* m) { return Ky::CheckSeem(0.01, model->Create<Ky::KymFace>(), m); }, false,
         -1.0, 0.0},
        {"seam: cylinder along [0, 2]",
         [&](double* m) { return Ky::CheckSeem(0.01, BoundaryFace(*model, *CylinderAlong(0, 2)), m); }, true, 0.0,
         1e-9},
        {"seam: cylinder along [10, 12]",
         [&](double* m) { return Ky::CheckSeem(0.01, BoundaryFace(*model, *CylinderAlong(10, 12)), m); }, true, 0.0,
         1e-9},
        // The apex side is singular: only the seam direction is measured.
        {"seam: cone", [&](double* m) { return Ky::CheckSeem(0.01, BoundaryFace(*model, *cone), m); }, true, 0.0, 1e-9},
        {"width: above the tolerance", [&](double* m) { return Ky::CheckSurfaceWidth(5.0, *PlaneSurface(10, 6), m); },
         true, 6.0, 1e-12},
        {"width: equal to the tolerance",
         [&](double* m) { return Ky::CheckSurfaceWidth(6.0, *PlaneSurface(10, 6), m); }, false, 6.0, 1e-12},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 123, so a check that leaves the output untouched is caught. The rows with
        // -1 need that value written by the check itself.
        double measured = 123.0;
        EXPECT_EQ(c.check(&measured), c.expected);
        EXPECT_NEAR(measured, c.measured, c.precision);
        // The measurement is optional: without a pointer the verdict must stay the same.
        EXPECT_EQ(c.check(nullptr), c.expected);
    }
}

TEST(GeometricChecks, IntersectLoop)
{
    auto model = Ky::KymModel::CreateModel();
    EXPECT_FALSE(Ky::CheckIntersectLoop(0.01, nullptr, nullptr));
    // No surface: the tessellation's status is 1, which passes.
    EXPECT_TRUE(Ky::CheckIntersectLoop(0.01, model->Create<Ky::KymFace>(), nullptr));
    intrusive_ptr<Ky::KymFace> face;
    ASSERT_TRUE(Ky::CreateFullBoundaryFace(*PlaneSurface(4, 4), model, face));
    std::shared_ptr<ON_NurbsSurface> surface;
    // The surface starts out null, so the next line shows that the check hands one back through
    // its last argument.
    EXPECT_TRUE(Ky::CheckIntersectLoop(0.01, face, &surface));
    EXPECT_TRUE(surface);
    // Two inner loops (clockwise squares) crossing each other.
    auto addSquare = [&](double u0, double v0, double u1, double v1) {
        auto inner = model->Create<Ky::KymLoop>();
        // The same four points serve as UV and as 3D coordinates. Going up in v first makes the
        // square clockwise, and the index (k + 1) % 4 leads the last side back to the first
        // corner.
        const ON_3dPoint corners[4] = {{u0, v0, 0}, {u0, v1, 0}, {u1, v1, 0}, {u1, v0, 0}};
        for (int k = 0; k < 4; ++k) {
            ON_3dPoint const& p = corners[k];
            ON_3dPoint const& q = corners[(k + 1) % 4];
            auto tedge = model->Create<Ky::KymTEdge>();
            auto uv = model->Create<Ky::KymUVCurve>();
            uv->SetPrimitive(std::make_shared<ON_LineCurve>(p, q));
            tedge->SetUVCurve(uv);
            tedge->SetEdge(
                MakeEdge(*model, MakeVertex(*model, p), MakeVertex(*model, q), std::make_shared<ON_LineCurve>(p, q)));
            inner->AddTEdge(tedge);
        }
        face->AddLoop(inner);
    };
    // This square lies well inside the 4 by 4 boundary and touches nothing, so the face still
    // passes.
    addSquare(1, 1, 2.5, 2.5);
    EXPECT_TRUE(Ky::CheckIntersectLoop(0.01, face, nullptr));
    // Covers [2, 3] in both directions and overlaps the first square, whose sides it crosses at
    // (2, 2.5) and (2.5, 2).
    addSquare(2, 2, 3, 3);
    EXPECT_FALSE(Ky::CheckIntersectLoop(0.01, face, nullptr));
}

}  // namespace

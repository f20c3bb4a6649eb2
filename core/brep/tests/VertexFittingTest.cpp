/*
 * Hangs edges with chosen curves on a vertex, calls FitVertexToCurveTerminal and checks where the
 * vertex ends up. The curve ends are deliberately placed away from the vertex, so the new position
 * shows which ends were counted. The vertex's change count tells a real move from a call that left
 * it alone.
 */
#include <kybrep/VertexFitting.h>

#include <functional>
#include <string>

#include "BrepTestModel.h"

namespace {

using namespace KyBrepTest;

std::shared_ptr<ON_Curve> Line(ON_3dPoint a, ON_3dPoint b)
{
    return std::make_shared<ON_LineCurve>(a, b);
}

struct FittingCase {
    std::string name;
    // Builds the edges at `v` (which starts at (9, 9, 9)) in `model`; returns what must hold them.
    std::function<std::vector<intrusive_ptr<Ky::KymEdge>>(Ky::KymModel&, intrusive_ptr<Ky::KymVertex>)> build;
    // A value equal to the start position also means that the vertex must not be marked as
    // changed.
    ON_3dPoint expected;
};

TEST(VertexFitting, MovesToTheMeanOfTheCurveEndsThatMeetThere)
{
    // Far from the curve ends used below, so a vertex that was not moved cannot pass for a fitted
    // one.
    const ON_3dPoint start(9, 9, 9);
    const std::vector<FittingCase> cases = {
        {"no edges",
         [](Ky::KymModel&, intrusive_ptr<Ky::KymVertex>) { return std::vector<intrusive_ptr<Ky::KymEdge>>{}; }, start},
        {"start of one edge, end of another",
         [](Ky::KymModel& m, intrusive_ptr<Ky::KymVertex> v) {
             // The ends at v are (0.1, 0, 0) and (-0.1, 0, 0), with mean 0. The far ends at a and
             // b must not enter it.
             auto a = MakeVertex(m, ON_3dPoint(-5, 0, 0)), b = MakeVertex(m, ON_3dPoint(5, 0, 0));
             return std::vector{MakeEdge(m, v, b, Line(ON_3dPoint(0.1, 0, 0), b->GetPoint())),
                                MakeEdge(m, a, v, Line(a->GetPoint(), ON_3dPoint(-0.1, 0, 0)))};
         },
         ON_3dPoint(0, 0, 0)},
        {"an edge without a curve counts nothing",
         [](Ky::KymModel& m, intrusive_ptr<Ky::KymVertex> v) {
             auto a = MakeVertex(m, ON_3dPoint(0, 0, 0));
             return std::vector{MakeEdge(m, v, a, nullptr),
                                MakeEdge(m, a, v, Line(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 4, 6)))};
         },
         ON_3dPoint(2, 4, 6)},
        {"no edge has a curve",
         [](Ky::KymModel& m, intrusive_ptr<Ky::KymVertex> v) {
             auto a = MakeVertex(m, ON_3dPoint(0, 0, 0));
             return std::vector{MakeEdge(m, v, a, nullptr), MakeEdge(m, a, v, nullptr)};
         },
         start},
        {"a closed edge alone goes by its start",
         [](Ky::KymModel& m, intrusive_ptr<Ky::KymVertex> v) {
             // The curve's two ends differ on purpose: the start gives (1, 0, 0), while their mean
             // would give (2, 0, 0).
             return std::vector{MakeEdge(m, v, v, Line(ON_3dPoint(1, 0, 0), ON_3dPoint(3, 0, 0)))};
         },
         ON_3dPoint(1, 0, 0)},
        // The vertex lists the closed edge twice; counted twice the mean would be (1, 0, 0).
        {"a closed edge counts once beside another",
         [](Ky::KymModel& m, intrusive_ptr<Ky::KymVertex> v) {
             // The closed edge gives its start at the origin and the other edge its end at x = 3,
             // so the mean is 3 / 2 = 1.5.
             auto a = MakeVertex(m, ON_3dPoint(5, 0, 0));
             return std::vector{MakeEdge(m, v, v, Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0))),
                                MakeEdge(m, a, v, Line(a->GetPoint(), ON_3dPoint(3, 0, 0)))};
         },
         ON_3dPoint(1.5, 0, 0)},
    };
    for (const FittingCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Ky::KymModel::CreateModel();
        auto v = MakeVertex(*model, start);
        const auto edges = c.build(*model, v);
        // Read after the edges are built, so that only changes made by the fitting are compared.
        const long long before = v->GetChangedCount();
        Ky::FitVertexToCurveTerminal(v);
        EXPECT_LT(v->GetPoint().DistanceTo(c.expected), 1e-12) << v->GetPoint().x << " " << v->GetPoint().y;
        if (c.expected == start) {
            EXPECT_EQ(v->GetChangedCount(), before);
        } else {
            EXPECT_GT(v->GetChangedCount(), before);
        }
    }
}

}  // namespace

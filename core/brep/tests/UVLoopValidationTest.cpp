/*
 * Builds the full-boundary face of a square plane, alters its loop in one respect and compares the
 * answer of IsFineUVLoop with the expected one. The change functions work on the trims in loop
 * order and may touch the UV line, the 3D edge or the trim's flags. The surface gets its domain
 * before the face is made, so the same table can run at another parameter scale. A loop without
 * trims is tested apart.
 */
#include <kybrep/FullBoundaryFace.h>
#include <kybrep/UVLoopValidation.h>

#include <functional>
#include <string>

#include "PolygonFaces.h"
#include "SampleSurfaces.h"

namespace {

using namespace KyBrepTest;

using TEdges = std::vector<intrusive_ptr<Ky::KymTEdge>>;

// Replaces only the geometry inside the trim's existing UV curve. The 3D edge stays as it was, so
// the two can be made to disagree.
void SetUVLine(Ky::KymTEdge& tedge, ON_2dPoint a, ON_2dPoint b)
{
    tedge.GetUVCurve()->SetPrimitive(std::make_shared<ON_LineCurve>(a, b));
}

struct LoopCase {
    std::string name;
    double domain;                                      // the parameter length of both directions of a 10 x 10 plane
    std::function<void(TEdges const&, double)> change;  // with the domain / 10
    bool outer;
    bool fine;
};

// A 10 x 10 square at tolerance 0.01. Its UV tolerance is 0.01 × domain / 10, at most 100.
TEST(UVLoopValidation, Cases)
{
    const auto none = [](TEdges const&, double) {};
    // The gap du is in plain parameter units, while the far end scales with the domain: at domain
    // 1e6 and du 50 the line runs from (50, 0) to (1e6, 0).
    const auto moveFirstStart = [](double du) {
        return [du](TEdges const& te, double s) { SetUVLine(*te[0], {du, 0}, {10 * s, 0}); };
    };
    const auto moveFirstEnd = [](double du) {
        return [du](TEdges const& te, double s) { SetUVLine(*te[0], {0, 0}, {10 * s - du, 0}); };
    };
    const std::vector<LoopCase> cases = {
        {"full boundary outer", 10, none, true, true},
        {"full boundary as inner loop", 10, none, false, false},
        {"inner loop turning clockwise", 10,
         [](TEdges const& te, double) {
             // The same loop reversed: the UV curves and the flags turn.
             auto loop = te[0]->GetLoop();
             loop->Reverse();
         },
         false, true},
        {"junction last to first within uTol", 10, moveFirstStart(0.005), true, true},
        {"junction last to first past uTol", 10, moveFirstStart(0.015), true, false},
        {"junction first to second past uTol", 10, moveFirstEnd(0.015), true, false},
        {"side just outside the domain", 10,
         [](TEdges const& te, double) {
             // Three sides move together so that the junctions stay closed. The overrun of 0.005
             // against a UV tolerance of 0.01 is then the only deviation.
             SetUVLine(*te[0], {0, 0}, {10.005, 0});
             SetUVLine(*te[1], {10.005, 0}, {10.005, 10});
             SetUVLine(*te[2], {10.005, 10}, {0, 10});
         },
         true, true},
        {"side past the domain", 10,
         [](TEdges const& te, double) {
             SetUVLine(*te[0], {0, 0}, {10.02, 0});
             SetUVLine(*te[1], {10.02, 0}, {10.02, 10});
             SetUVLine(*te[2], {10.02, 10}, {0, 10});
         },
         true, false},
        {"degenerate trim spanning two points", 10,
         [](TEdges const& te, double) {
             // The trim loses its edge, but its UV line still joins two corners of the square,
             // which a plane does not map to one point.
             te[3]->EraseEdge();
             te[3]->SetDegenerate(true);
         },
         true, false},
        {"straight UV line under a bulging edge", 10,
         [](TEdges const& te, double) {
             // The ends agree; only the three interior samples of the two-point line see the bulge.
             ON_Arc bulge(ON_3dPoint(0, 0, 0), ON_3dPoint(5, -0.05, 0), ON_3dPoint(10, 0, 0));
             // The arc leaves the straight side by 0.05 at its middle, five times the tolerance.
             te[0]->GetEdge()->GetCurve()->SetPrimitive(std::make_shared<ON_ArcCurve>(bulge));
         },
         true, false},
        {"edge without curve", 10, [](TEdges const& te, double) { te[1]->GetEdge()->EraseCurve(); }, true, false},
        {"trim without UV curve", 10, [](TEdges const& te, double) { te[2]->EraseUVCurve(); }, true, false},
        // 1e6 parameter units over 10 would give a UV tolerance of 1000: capped at 100.
        {"UV tolerance capped, gap below it", 1e6, moveFirstStart(50), true, true},
        {"UV tolerance capped, gap above it", 1e6, moveFirstStart(150), true, false},
    };
    for (LoopCase const& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = PlaneSurface(10, 10);
        surface->SetDomain(0, 0.0, c.domain);
        surface->SetDomain(1, 0.0, c.domain);
        auto model = Ky::KymModel::CreateModel();
        intrusive_ptr<Ky::KymFace> face;
        ASSERT_TRUE(Ky::CreateFullBoundaryFace(*surface, model, face));
        auto loop = face->GetLoops().front();
        // A copy of the trim pointers, so a change may reorder the loop or strip a trim without
        // disturbing the indices used by the table.
        TEdges tedges(loop->GetTEdges().begin(), loop->GetTEdges().end());
        c.change(tedges, c.domain / 10);
        EXPECT_EQ(Ky::IsFineUVLoop(0.01, *surface, c.outer, loop, 1.0), c.fine);
    }
}

TEST(UVLoopValidation, EmptyLoopIsNeverFine)
{
    auto surface = PlaneSurface(1, 1);
    auto model = Ky::KymModel::CreateModel();
    auto loop = model->Create<Ky::KymLoop>();
    EXPECT_FALSE(Ky::IsFineUVLoop(0.01, *surface, true, loop, 1.0));
    EXPECT_FALSE(Ky::IsFineUVLoop(0.01, *surface, false, loop, 1.0));
}

}  // namespace

/*
 * Sweeps a face along a straight vector into a shell: a moved, reversed copy as the far cap, and
 * one ruled side face for each trimming edge that is not degenerate. The duplicate map filled
 * while copying the cap links each trimming edge to its copy, and a side edge map per loop lets
 * neighbouring side faces share their straight edges.
 */
#include "kybrep/FaceExtrusion.h"

#include <kymodel/KymModel.h>

#include <memory>

#include "FaceSweep.h"

namespace Ky {

namespace {

using namespace FaceSweep;

Edge CreateLineEdge(Vertex const& start, Vertex const& end)
{
    return CreateEdgeWithCurve(start, end, std::make_shared<ON_LineCurve>(start->GetPoint(), end->GetPoint()));
}

// The ruled face between t0's edge and the edge of its copy t1 on the far cap: a -> b along t0's edge
// (against t0), b -> b' up, b' -> a' along the copy, a' -> a down.
Face CreateExtrudeSideFace(KymTEdge const& t0, KymTEdge const& t1, SideEdgeMap& sideEdges)
{
    KymModel* model = t0.GetModel();
    if (!model || !HasSweepableEdge(t0) || !HasSweepableEdge(t1)) return nullptr;
    auto face = model->Create<KymFace>();
    auto surface = model->Create<KymSurface>();
    face->SetSurface(surface);

    // Works on duplicates, because the reversals below must not turn the curves the edges still
    // use.
    std::unique_ptr<ON_Curve> curveA(t0.GetEdge()->GetCurve()->GetPrimitive()->DuplicateCurve());
    std::unique_ptr<ON_Curve> curveB(t1.GetEdge()->GetCurve()->GetPrimitive()->DuplicateCurve());
    if (!curveA || !curveB) return nullptr;
    // Both profiles must run the same way or the ruled surface twists. Curve A runs against t0,
    // from a to b; curve B runs along t1, which the cap's reversal has turned, so from a' to b'.
    if (!t0.IsReverse3D()) curveA->Reverse();
    if (t1.IsReverse3D()) curveB->Reverse();
    auto ruled = std::make_shared<ON_NurbsSurface>();
    if (!ruled->CreateRuledSurface(*curveA, *curveB)) return nullptr;
    surface->SetPrimitive(ruled);

    auto loop = model->Create<KymLoop>();
    face->AddLoop(loop);
    boost::intrusive_ptr<KymTEdge> te[4];
    for (auto& tedge : te) {
        tedge = model->Create<KymTEdge>();
        loop->AddTEdge(tedge);
    }
    te[0]->SetEdge(t0.GetEdge());
    te[0]->SetReverse3D(!t0.IsReverse3D());
    te[2]->SetEdge(t1.GetEdge());
    te[2]->SetReverse3D(!t1.IsReverse3D());
    // Reads the edges and reverse flags set just above, so it has to come after them.
    const Vertex a = TEdgeVertex(*te[0], false), b = TEdgeVertex(*te[0], true);
    const Vertex bCopy = TEdgeVertex(*te[2], false), aCopy = TEdgeVertex(*te[2], true);
    KymEdge const& colorOf = *t0.GetEdge();
    // The run b to b' is stored for the side face of the trimming edge that ends at b; that face
    // runs b' to b as its te[3] and finds it.
    if (!TakeSideEdge(*te[1], b, bCopy, sideEdges, colorOf, CreateLineEdge) ||
        !TakeSideEdge(*te[3], aCopy, a, sideEdges, colorOf, CreateLineEdge))
        return nullptr;
    return face;
}

}  // namespace

bool ExtrudeFace(boost::intrusive_ptr<KymFace> face, ON_3dVector const& direction,
                 std::vector<boost::intrusive_ptr<KymFace>>& faces)
{
    KyuDuplicateMap map;
    ON_Xform xform(1);
    xform.Translation(direction);
    Face cap = CreateTransformedReversedFace(face, xform, map);
    if (!cap) return false;
    faces.push_back(cap);

    for (auto const& loop : face->GetLoops()) {
        // A fresh map for each loop keeps side edges from being shared between loops.
        SideEdgeMap sideEdges;
        for (auto const& t0 : loop->GetTEdges()) {
            if (t0->IsDegenerate()) continue;
            auto t1 = FindCopy(map, *t0);
            if (!t1) return false;
            Face side = CreateExtrudeSideFace(*t0, *t1, sideEdges);
            // On failure `faces` keeps the cap and the side faces added so far.
            if (!side) return false;
            faces.push_back(side);
        }
    }
    // Reaches whatever `faces` held before the call too, not just the new faces.
    CopyMaterialAndName(*face, faces);
    return true;
}

}  // namespace Ky

#include "kybrep/FaceRevolution.h"

#include <kymodel/KymModel.h>

#include <cmath>
#include <memory>
#include <optional>

#include "FaceSweep.h"

namespace Ky {

namespace {

using namespace FaceSweep;

// Angles this close to 0 or a full turn sweep nothing: no arc has an axis then.
constexpr double kAngleTolerance = 1e-12;
// An edge straighter than this that lies on the axis sweeps no area.
constexpr double kLinearTolerance = 1e-12;

struct Revolution {
    double halfTurnTolerance;
    double axisTolerance;
    ON_Arc const& arc;

    ON_3dPoint Origin() const { return arc.plane.origin; }
    ON_3dVector Normal() const { return arc.plane.zaxis; }
    double Angle() const { return arc.AngleRadians(); }
    bool IsOnAxis(KymVertex const& vertex) const
    {
        return ON_Line(Origin(), Origin() + Normal()).DistanceTo(vertex.GetPoint()) < axisTolerance;
    }
};

// The three-point arc that rotating `start` by the angle about `axis` through `centre` sweeps.
std::optional<ON_Arc> CreateArcByRotation(ON_3dPoint const& centre, ON_3dPoint const& start, ON_3dVector const& axis,
                                          double angle)
{
    ON_Xform xform(1);
    xform.Rotation(angle * 0.5, axis, centre);
    const ON_3dPoint mid = xform * start;
    const ON_3dPoint end = xform * mid;
    ON_Arc result;
    if (!result.Create(start, mid, end)) return std::nullopt;
    return result;
}

// The arc of the run from p to q: from a vertex to its copy (toCopy) it turns about the normal, from a
// copy back to its vertex against it, as the cap and the side surfaces do.
std::optional<ON_Arc> CreateRunArc(Revolution const& revolution, ON_3dPoint const& p, ON_3dPoint const& q, bool toCopy)
{
    const ON_3dVector normal = revolution.Normal();
    ON_3dVector rP = p - revolution.Origin(), rQ = q - revolution.Origin();
    const double hP = rP * normal, hQ = rQ * normal;
    rP = rP - hP * normal;
    rQ = rQ - hQ * normal;
    if (!rP.Unitize() || !rQ.Unitize()) return std::nullopt;
    const double c = rP * rQ;
    ON_3dVector axis;
    if (c < 0.0 && std::abs(c + 1.0) < revolution.halfTurnTolerance) {
        // rP and rQ are opposite and their cross product tells nothing of the way round.
        axis = toCopy ? normal : -normal;
    } else {
        axis = ON_CrossProduct(rP, rQ);
        if (axis.Unitize() && revolution.Angle() > ON_PI) axis = -axis;
    }
    return CreateArcByRotation(revolution.Origin() + hP * normal, p, axis, revolution.Angle());
}

std::shared_ptr<ON_NurbsSurface> CreateRevolvedSurface(ON_Curve const& curve, ON_Arc const& arc)
{
    ON_RevSurface revolved;
    const ON_3dPoint centre = arc.Center();
    if (!revolved.Create(curve.DuplicateCurve(), ON_Line(centre, centre + arc.Normal()), 0.0, arc.AngleRadians()))
        return nullptr;
    ON_NurbsSurface nurbs;
    if (!revolved.GetNurbForm(nurbs, 0.0)) return nullptr;
    return std::make_shared<ON_NurbsSurface>(nurbs);
}

// The side face swept by t0, whose copy on the far cap is t1: vS -> vE along t0's edge (against t0),
// vE -> vE' on an arc unless vE is on the axis, vE' -> vS' along the copy, vS' -> vS on an arc unless
// vS is on the axis.
Face CreateRotateExtrudeSideFace(Revolution const& revolution, KymTEdge const& t0, bool off0, bool off1,
                                 KymTEdge const& t1, SideEdgeMap& sideEdges)
{
    KymModel* model = t0.GetModel();
    if (!model || !HasSweepableEdge(t1)) return nullptr;
    std::unique_ptr<ON_Curve> curveA(t0.GetEdge()->GetCurve()->GetPrimitive()->DuplicateCurve());
    if (!curveA) return nullptr;
    // The profile runs along t0, against te0: with the angle as first parameter the loop then turns
    // counter-clockwise about the surface's normal, which points out of the shell as the caps' do.
    if (t0.IsReverse3D()) curveA->Reverse();
    auto nurbs = CreateRevolvedSurface(*curveA, revolution.arc);
    if (!nurbs) return nullptr;
    auto face = model->Create<KymFace>();
    auto surface = model->Create<KymSurface>();
    face->SetSurface(surface);
    surface->SetPrimitive(nurbs);
    auto loop = model->Create<KymLoop>();
    face->AddLoop(loop);

    const bool te0Reverse = !t0.IsReverse3D();
    // vE is vertex 0 of the edge when te0 runs against it.
    const bool endOff = te0Reverse ? off0 : off1;
    const bool startOff = te0Reverse ? off1 : off0;
    const size_t count = 2 + (endOff ? 1 : 0) + (startOff ? 1 : 0);
    std::vector<boost::intrusive_ptr<KymTEdge>> te(count);
    for (auto& tedge : te) {
        tedge = model->Create<KymTEdge>();
        loop->AddTEdge(tedge);
    }
    te[0]->SetEdge(t0.GetEdge());
    te[0]->SetReverse3D(te0Reverse);
    const size_t k = endOff ? 2 : 1;
    te[k]->SetEdge(t1.GetEdge());
    te[k]->SetReverse3D(!t1.IsReverse3D());

    const Vertex vS = TEdgeVertex(*te[0], false), vE = TEdgeVertex(*te[0], true);
    const Vertex vECopy = TEdgeVertex(*te[k], false), vSCopy = TEdgeVertex(*te[k], true);
    auto arcEdge = [&revolution](bool toCopy) {
        return [&revolution, toCopy](Vertex const& start, Vertex const& end) -> Edge {
            auto arc = CreateRunArc(revolution, start->GetPoint(), end->GetPoint(), toCopy);
            if (!arc) return nullptr;
            return CreateEdgeWithCurve(start, end, std::make_shared<ON_ArcCurve>(*arc));
        };
    };
    KymEdge const& colorOf = *t0.GetEdge();
    if (endOff && !TakeSideEdge(*te[1], vE, vECopy, sideEdges, colorOf, arcEdge(true))) return nullptr;
    if (startOff && !TakeSideEdge(*te[k + 1], vSCopy, vS, sideEdges, colorOf, arcEdge(false))) return nullptr;
    return face;
}

// The cap's copies of vertices on the axis sit where their originals are: the cap takes the originals,
// so that the side loops chain through them.
void ShareOnAxisVertices(Revolution const& revolution, KymFace const& face, KyuDuplicateMap const& map)
{
    for (auto const& loop : face.GetLoops())
        for (auto const& tedge : loop->GetTEdges()) {
            auto edge = tedge->GetEdge();
            auto copy = edge ? FindCopy(map, *edge) : nullptr;
            if (!copy) continue;
            for (size_t i = 0; i < 2; ++i) {
                auto vertex = edge->GetVertex(i);
                if (vertex && revolution.IsOnAxis(*vertex) && copy->GetVertex(i) != vertex &&
                    copy->GetVertex(i) == FindCopy(map, *vertex))
                    copy->SetVertex(i, vertex);
            }
        }
}

}  // namespace

bool RotateExtrudeFace(double halfTurnTolerance, double axisTolerance, boost::intrusive_ptr<KymFace> face,
                       ON_Arc const& arc, std::vector<boost::intrusive_ptr<KymFace>>& faces)
{
    const Revolution revolution{halfTurnTolerance, axisTolerance, arc};
    const double angle = revolution.Angle();
    if (!(angle > kAngleTolerance && angle < 2.0 * ON_PI - kAngleTolerance)) return false;

    KyuDuplicateMap map;
    ON_Xform xform(1);
    xform.Rotation(angle, revolution.Normal(), revolution.Origin());
    Face cap = CreateTransformedReversedFace(face, xform, map);
    if (!cap) return false;
    faces.push_back(cap);
    ShareOnAxisVertices(revolution, *face, map);

    for (auto const& loop : face->GetLoops()) {
        SideEdgeMap sideEdges;
        for (auto const& t0 : loop->GetTEdges()) {
            if (t0->IsDegenerate()) continue;
            if (!HasSweepableEdge(*t0)) return false;
            auto edge = t0->GetEdge();
            auto v0 = edge->GetVertex(0);
            auto v1 = edge->GetOtherSide(v0);
            const bool on0 = revolution.IsOnAxis(*v0), on1 = revolution.IsOnAxis(*v1);
            if (on0 && on1 && edge->GetCurve()->GetPrimitive()->IsLinear(kLinearTolerance)) continue;
            auto t1 = FindCopy(map, *t0);
            if (!t1) return false;
            Face side = CreateRotateExtrudeSideFace(revolution, *t0, !on0, !on1, *t1, sideEdges);
            if (!side) return false;
            faces.push_back(side);
        }
    }
    CopyMaterialAndName(*face, faces);
    return true;
}

}  // namespace Ky

/*
 * Supplies the steps that sweeping a face needs whatever the path: copying the far cap, reading
 * trimming edge ends, sharing side edges and passing on material and name. The caller keeps the
 * duplicate map and the side edge map between calls, and the sharing rests on neighbours running a
 * side edge in opposite directions.
 */
#include "FaceSweep.h"

#include <kymodel/KymModel.h>

#include <set>

namespace Ky {
namespace FaceSweep {

// Without reversal the start is vertex 0 and the end vertex 1; with it the start is 1 and the end
// 0. The edge must be set.
Vertex TEdgeVertex(KymTEdge const& tedge, bool end)
{
    return tedge.GetEdge()->GetVertex(tedge.IsReverse3D() != end ? 1 : 0);
}

// Callers follow the edge, curve and primitive pointers unchecked once this holds.
bool HasSweepableEdge(KymTEdge const& tedge)
{
    auto edge = tedge.GetEdge();
    if (!edge || !edge->GetVertex(0) || !edge->GetVertex(1)) return false;
    auto curve = edge->GetCurve();
    return curve && curve->GetPrimitive();
}

Face CreateTransformedReversedFace(Face const& face, ON_Xform const& xform, KyuDuplicateMap& map)
{
    if (!face->GetModel()) return nullptr;
    auto copy = face->Duplicate(map, nullptr);
    if (!copy || !IsKindOfModelClass(*copy, RUNTIME_CLASS(KymFace))) return nullptr;
    Face cap(static_cast<KymFace*>(copy.get()));
    std::set<void*> visited;
    if (!cap->Transform(xform, visited) || !cap->Reverse()) return nullptr;
    return cap;
}

// For a loop of one closed edge at P with copy P', the run (P, P') makes an edge and stores it
// under (P', P). The same face's run back finds it there and uses it reversed, as a seam.
bool TakeSideEdge(KymTEdge& tedge, Vertex const& start, Vertex const& end, SideEdgeMap& map, KymEdge const& colorOf,
                  std::function<Edge(Vertex const&, Vertex const&)> const& make)
{
    if (auto found = map.find({start, end}); found != map.end()) {
        tedge.SetEdge(found->second);
        tedge.SetReverse3D(true);
        return true;
    }
    Edge edge = make(start, end);
    if (!edge) return false;
    edge->SetColor(colorOf.GetColor());
    map[{end, start}] = edge;
    tedge.SetEdge(edge);
    return true;
}

Edge CreateEdgeWithCurve(Vertex const& start, Vertex const& end, std::shared_ptr<ON_Curve> primitive)
{
    KymModel* model = start->GetModel();
    if (!model) return nullptr;
    auto edge = model->Create<KymEdge>();
    edge->SetVertex(0, start);
    edge->SetVertex(1, end);
    auto curve = model->Create<KymCurve>();
    edge->SetCurve(curve);
    curve->SetPrimitive(std::move(primitive));
    return edge;
}

void CopyMaterialAndName(KymFace const& face, std::vector<Face> const& faces)
{
    auto source = face.GetSurface();
    for (auto const& target : faces) {
        // Without a surface on either side the material is skipped, but the name is still set.
        if (auto surface = target->GetSurface(); surface && source) surface->SetMaterial(source->GetMaterial());
        target->SetName(face.GetName());
    }
}

}  // namespace FaceSweep
}  // namespace Ky

/*
 * Changes the topology around edges and vertices while keeping the loops that use them in order.
 * SplitEdge replaces one edge by two that meet in a new vertex, and rebuilds each loop that ran
 * along the old edge. SplitSharedVertexInDifferentLoop gives loops of a face that touch in a
 * vertex separate vertices, then lets FitVertexToCurveTerminal place them by the curve ends.
 */
#include "kybrep/EdgeSplitting.h"

#include <kymodel/KymFace.h>
#include <kymodel/KymModel.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kybrep/VertexFitting.h"

namespace Ky {

namespace {

boost::intrusive_ptr<KymEdge> DuplicateEdge(KymEdge const& edge)
{
    // A map of its own for each copy: one shared map would answer the second copy with the first.
    KyuDuplicateMap map;
    auto copy = edge.Duplicate(map, nullptr);
    if (!copy || !copy->IsKindOf(RUNTIME_CLASS(KymEdge))) return nullptr;
    return boost::intrusive_ptr<KymEdge>(static_cast<KymEdge*>(copy.get()));
}

// Takes ownership of `piece`, which is why SplitEdge releases its unique_ptr in the call.
boost::intrusive_ptr<KymCurve> MakeCurve(KymModel& model, ON_Curve* piece)
{
    auto curve = model.Create<KymCurve>();
    curve->SetPrimitive(std::shared_ptr<ON_Curve>(piece));
    return curve;
}

// SetVertex refuses null: a missing end stays empty, as the duplicate has it.
void SetEnd(KymEdge& edge, size_t index, boost::intrusive_ptr<KymVertex> const& vertex)
{
    if (vertex) edge.SetVertex(index, vertex);
}

}  // namespace

// The loops are changed only once both curve pieces and both duplicates exist, so a false return
// leaves them as they were. `vertex` may by then already hold the new vertex, while `edge0` and
// `edge1` are still untouched.
bool SplitEdge(boost::intrusive_ptr<KymEdge> edge, double t, boost::intrusive_ptr<KymVertex>& vertex,
               boost::intrusive_ptr<KymEdge>& edge0, boost::intrusive_ptr<KymEdge>& edge1)
{
    KymModel* model = edge->GetModel();
    auto curve = edge->GetCurve();
    if (!model || !curve) return false;
    std::shared_ptr<const ON_Curve> primitive = curve->GetPrimitive();
    if (!primitive) return false;

    vertex = model->Create<KymVertex>();
    vertex->SetPoint(primitive->PointAt(t));

    ON_Curve* left = nullptr;
    ON_Curve* right = nullptr;
    const bool split = primitive->Split(t, left, right);
    // Owns the pieces before the check, so that a lone piece is freed on the early return.
    std::unique_ptr<ON_Curve> leftPiece(left), rightPiece(right);
    if (!split || !leftPiece || !rightPiece) return false;

    auto first = DuplicateEdge(*edge), second = DuplicateEdge(*edge);
    if (!first || !second) return false;
    first->SetCurve(MakeCurve(*model, leftPiece.release()));
    SetEnd(*first, 0, edge->GetVertex(0));
    first->SetVertex(1, vertex);
    second->SetCurve(MakeCurve(*model, rightPiece.release()));
    second->SetVertex(0, vertex);
    SetEnd(*second, 1, edge->GetVertex(1));
    edge0 = first;
    edge1 = second;

    // The old trimming edges leave their loops; hold them while the loops are rebuilt.
    const std::vector<boost::intrusive_ptr<KymTEdge>> uses(edge->GetTEdges().begin(), edge->GetTEdges().end());
    // An edge used twice by one loop is handled in two passes, the second reading the loop as the
    // first rebuilt it.
    for (auto const& old : uses) {
        KymLoop* loop = old->GetLoop();
        if (!loop) continue;
        std::vector<boost::intrusive_ptr<KymTEdge>> sequence;
        sequence.reserve(loop->GetTEdges().size() + 1);
        for (auto const& tedge : loop->GetTEdges()) {
            if (tedge != old) {
                sequence.push_back(tedge);
                continue;
            }
            auto ta = model->Create<KymTEdge>(), tb = model->Create<KymTEdge>();
            ta->SetEdge(first);
            tb->SetEdge(second);
            // With the edge running V0 to V1 and split at M, a forward use passes V0, M, V1 and
            // takes `first` before `second`. A reversed use passes V1, M, V0, so the order of the
            // halves swaps as well as their flags.
            if (old->IsReverse3D()) {
                ta->SetReverse3D(true);
                tb->SetReverse3D(true);
                sequence.push_back(tb);
                sequence.push_back(ta);
            } else {
                sequence.push_back(ta);
                sequence.push_back(tb);
            }
        }
        // `sequence` still holds the kept trimming edges, so they outlive the clearing.
        loop->ClearTEdges();
        for (auto const& tedge : sequence) loop->AddTEdge(tedge);
    }
    return true;
}

void SplitSharedVertexInDifferentLoop(boost::intrusive_ptr<KymFace> face)
{
    std::set<boost::intrusive_ptr<KymVertex>> seen;
    std::map<boost::intrusive_ptr<KymVertex>, boost::intrusive_ptr<KymVertex>> replacements;
    for (auto const& loop : face->GetLoops()) {
        // Collected apart from `seen` and merged after the loop, so that a vertex met twice within
        // one loop, as neighbouring edges do, is not taken for a shared one.
        std::vector<boost::intrusive_ptr<KymVertex>> met;
        for (auto const& tedge : loop->GetTEdges()) {
            auto edge = tedge->GetEdge();
            if (!edge) continue;
            for (size_t i = 0; i < 2; ++i) {
                auto v = edge->GetVertex(i);
                if (!v) continue;
                met.push_back(v);
                if (!seen.count(v)) continue;
                auto& replacement = replacements[v];
                // One replacement serves each original: if loops 1, 2 and 3 share a vertex, loop 1
                // keeps it and loops 2 and 3 both get the same new one.
                if (!replacement) {
                    replacement = v->GetModel()->Create<KymVertex>();
                    replacement->SetPoint(v->GetPoint());
                    met.push_back(replacement);
                }
                edge->SetVertex(i, replacement);
            }
        }
        seen.insert(met.begin(), met.end());
    }
    // Waits until every edge has its final vertices, because the fit averages over the edges a
    // vertex has at that moment.
    for (auto const& [original, replacement] : replacements) {
        FitVertexToCurveTerminal(original);
        FitVertexToCurveTerminal(replacement);
    }
}

}  // namespace Ky

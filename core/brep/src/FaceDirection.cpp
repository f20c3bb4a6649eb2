#include "kybrep/FaceDirection.h"

#include <kyfoundation/InsertionOrderedMap.h>
#include <kymodel/KymFace.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kybrep/ModelElements.h"

namespace Ky {

namespace {

KymFace* FaceOf(KymTEdge const& tedge)
{
    if (tedge.IsDegenerate()) return nullptr;
    KymLoop* loop = tedge.GetLoop();
    return loop ? loop->GetFace() : nullptr;
}

// For each neighbour of `face` (in the order first met along its loops): whether it must be reversed to agree with it.
// Where two faces meet more than once the last pair met decides.
std::vector<std::pair<KymFace*, bool>> NeighbourTable(KymFace& face)
{
    InsertionOrderedMap<KymFace*, bool> table;
    for (auto const& loop : face.GetLoops())
        for (auto const& tedge : loop->GetTEdges()) {
            if (tedge->IsDegenerate()) continue;
            auto edge = tedge->GetEdge();
            if (!edge) continue;
            for (KymTEdge const* other : edge->GetTEdges()) {
                KymFace* neighbour = other ? FaceOf(*other) : nullptr;
                if (!neighbour || neighbour == &face) continue;
                table[neighbour] = other->IsReverse3D() == tedge->IsReverse3D();
            }
        }
    return {table.begin(), table.end()};
}

// Two trimming edges of two faces on one edge that run the same way.
bool HasDisagreement(std::vector<boost::intrusive_ptr<KymFace>> const& faces)
{
    for (auto const& face : faces)
        for (auto const& loop : face->GetLoops())
            for (auto const& tedge : loop->GetTEdges()) {
                auto edge = tedge->GetEdge();
                if (!edge || edge->GetTEdges().size() != 2) continue;
                KymTEdge const* a = edge->GetTEdges().front();
                KymTEdge const* b = edge->GetTEdges().back();
                KymFace* fa = a ? FaceOf(*a) : nullptr;
                KymFace* fb = b ? FaceOf(*b) : nullptr;
                if (fa && fb && fa != fb && a->IsReverse3D() == b->IsReverse3D()) return true;
            }
    return false;
}

}  // namespace

bool AlignFaceDirection(boost::intrusive_ptr<KymBody> body)
{
    const std::vector<boost::intrusive_ptr<KymFace>> faces = CollectFaces(body);
    std::set<KymFace*> visited;
    bool reversed = true;

    // The depth-first spreading on an explicit stack: a chain of faces is as deep as the body is large.
    struct Frame {
        std::vector<std::pair<KymFace*, bool>> neighbours;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    for (auto const& seed : faces) {
        if (!visited.insert(seed.get()).second) continue;
        stack.push_back(Frame{NeighbourTable(*seed)});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.neighbours.size()) {
                stack.pop_back();
                continue;
            }
            auto const [neighbour, reverse] = top.neighbours[top.next++];
            if (!visited.insert(neighbour).second) continue;
            if (reverse && !neighbour->Reverse()) reversed = false;
            stack.push_back(Frame{NeighbourTable(*neighbour)});  // `top` is not used past here
        }
    }
    return reversed && !HasDisagreement(faces);
}

}  // namespace Ky

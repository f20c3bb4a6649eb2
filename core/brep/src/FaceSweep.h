#pragma once
// What face extrusion and face revolution share: the far cap, the side edges between neighbouring side
// faces and the final material and name.
#include <KyuDuplicateMap.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymFace.h>

#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Ky {
namespace FaceSweep {

using Vertex = boost::intrusive_ptr<KymVertex>;
using Edge = boost::intrusive_ptr<KymEdge>;
using Face = boost::intrusive_ptr<KymFace>;

// The side edges of one loop. A run from p to q looks up (p, q); a new edge runs from p to q and is
// stored under (q, p), where the neighbouring side face, which runs it from q to p, finds it.
using SideEdgeMap = std::map<std::pair<Vertex, Vertex>, Edge>;

// The start (end = false) or end vertex of a trimming edge, by its reverse flag.
Vertex TEdgeVertex(KymTEdge const& tedge, bool end);

// Whether the trimming edge's edge has both vertices and a curve with geometry.
bool HasSweepableEdge(KymTEdge const& tedge);

// The copy `map` recorded for `source`, null when none or not of the source's class.
template <class T>
boost::intrusive_ptr<T> FindCopy(KyuDuplicateMap const& map, T const& source)
{
    boost::intrusive_ptr<KymModelObject> copy;
    if (!map.Find(static_cast<KymModelObject const*>(&source), copy) || !copy ||
        !IsKindOfModelClass(*copy, RUNTIME_CLASS(T)))
        return nullptr;
    return boost::intrusive_ptr<T>(static_cast<T*>(copy.get()));
}

// A copy of `face` through `map`, transformed and reversed; null when any step fails.
Face CreateTransformedReversedFace(Face const& face, ON_Xform const& xform, KyuDuplicateMap& map);

// Gives `tedge` the side edge of the run (start, end): the neighbour's edge reversed when the map has
// it, else a new edge from `make`, coloured like `colorOf` and stored for the neighbour. False when
// `make` gives none.
bool TakeSideEdge(KymTEdge& tedge, Vertex const& start, Vertex const& end, SideEdgeMap& map, KymEdge const& colorOf,
                  std::function<Edge(Vertex const&, Vertex const&)> const& make);

// A new edge from start to end in start's model, with a new curve holding `primitive`.
Edge CreateEdgeWithCurve(Vertex const& start, Vertex const& end, std::shared_ptr<ON_Curve> primitive);

// Every face of `faces` takes the material of `face`'s surface and `face`'s name.
void CopyMaterialAndName(KymFace const& face, std::vector<Face> const& faces);

}  // namespace FaceSweep
}  // namespace Ky

/*
 * Moves a vertex to the mean of its edges' curve ends; with no usable curve it stays put. Ends at
 * x = 0 and x = 0.2 put it at 0.1.
 */
#include "kybrep/VertexFitting.h"

#include <kymodel/KymEdge.h>

#include <set>

namespace Ky {

void FitVertexToCurveTerminal(boost::intrusive_ptr<KymVertex> vertex)
{
    // The vertex lists a closed edge once per end; it counts once.
    std::set<KymEdge const*> counted;
    ON_3dVector sum(0.0, 0.0, 0.0);
    int ends = 0;
    for (KymEdge const* edge : vertex->GetEdges()) {
        if (!edge || !counted.insert(edge).second) continue;
        auto curve = edge->GetCurve();
        if (!curve) continue;
        auto primitive = curve->GetPrimitive();
        if (!primitive) continue;
        // A closed edge has the vertex at both ends and contributes its start.
        const ON_3dPoint end = edge->GetVertex(0) == vertex ? primitive->PointAtStart() : primitive->PointAtEnd();
        sum += ON_3dVector(end);
        ++ends;
    }
    if (ends == 0) return;
    vertex->SetPoint(ON_3dPoint(sum / ends));
}

}  // namespace Ky

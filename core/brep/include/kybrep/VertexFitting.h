#pragma once
// Moves a vertex to where the curves of its edges actually end.
#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymVertex;

// Sets the vertex to the mean of the matching curve ends of its edges (the start where the edge's
// vertex 0 is this vertex, else the end; a closed edge counts once, by its start). Edges without a
// curve add nothing; with no curve end at all the vertex stays. `vertex` must not be null.
void FitVertexToCurveTerminal(boost::intrusive_ptr<KymVertex> vertex);

}  // namespace Ky

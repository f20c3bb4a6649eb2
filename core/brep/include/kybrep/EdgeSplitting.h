#pragma once
// Topology edits that split an edge at a curve parameter and separate vertices that different loops
// of one face share.
#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymEdge;
class KymFace;
class KymVertex;

// Cuts `edge` at parameter t of its curve's geometry: `vertex` receives the new vertex at the cut (made
// before the split is tried), `edge0` the part from the start to t, `edge1` the part from t to the end.
// In every loop that uses the edge its trimming edge gives way to one on each part, in the loop's
// direction. False, with the edge and its loops unchanged, when the edge has no curve geometry or the
// curve cannot be split at t (then `vertex` already holds a vertex no edge uses). The old edge stays
// in the model. Each trimming edge of `edge` must belong to a loop.
bool SplitEdge(boost::intrusive_ptr<KymEdge> edge, double t, boost::intrusive_ptr<KymVertex>& vertex,
               boost::intrusive_ptr<KymEdge>& edge0, boost::intrusive_ptr<KymEdge>& edge1);

// Gives every loop of the face after the first its own copy of each vertex that an earlier loop uses
// (one copy per vertex, shared by all later loops), then fits the vertices and their copies to the
// ends of their edges' curves.
void SplitSharedVertexInDifferentLoop(boost::intrusive_ptr<KymFace> face);

}  // namespace Ky

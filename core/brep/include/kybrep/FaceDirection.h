#pragma once
// Turns the faces of a body to one consistent orientation.
#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymBody;

// Keeps the first face (in shape-list order) of each group of faces joined through edges and reverses
// every neighbour whose trimming edge runs the same way as the face's along their common edge,
// spreading depth first; a face is decided once, when first reached. False when a reversal failed
// or the body stays inconsistent (an edge used by two trimming edges of two faces that run the same
// way, as on a one-sided surface). `body` must not be null.
bool AlignFaceDirection(boost::intrusive_ptr<KymBody> body);

}  // namespace Ky

#pragma once
// Sweeping a face along a vector into a closed shell.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace Ky {

class KymFace;

// Appends to `faces` the far cap (a copy of `face` moved by `direction` and reversed) and then one
// ruled side face per non-degenerate trimming edge, loop by loop. `face` is the near cap and stays as it
// is; side faces share their edges with it, with the cap and with each other. The new faces live in the
// face's model and in no body. Afterwards every face in `faces` (also those held before) takes the
// material of the face's surface and the face's name. False when the cap cannot be made (nothing is
// appended), a trimming edge lacks its copy, its edge, vertices or curve, or a ruled surface fails
// (what was appended stays).
bool ExtrudeFace(boost::intrusive_ptr<KymFace> face, ON_3dVector const& direction,
                 std::vector<boost::intrusive_ptr<KymFace>>& faces);

}  // namespace Ky

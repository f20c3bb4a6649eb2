#pragma once
// Sweeping a face about an axis into a shell.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace Ky {

class KymFace;

// Revolves `face` about the axis of `arc` (its centre along its plane's normal) by the arc's angle.
// Appends to `faces` the far cap (a rotated, reversed copy of the face) and one side face of revolution
// per trimming edge that is neither degenerate nor a straight edge on the axis, loop by loop; vertices on
// the axis (closer than axisTolerance) sweep no arc, and the cap shares them with the face. A vertex and
// its copy count as a half turn apart when the cosine c of their angle about the axis is negative and
// |c + 1| < halfTurnTolerance. Then as ExtrudeFace. False, with nothing appended, for an angle of 0 or a
// full turn; false as well when a radial direction or an arc cannot be made.
bool RotateExtrudeFace(double halfTurnTolerance, double axisTolerance, boost::intrusive_ptr<KymFace> face,
                       ON_Arc const& arc, std::vector<boost::intrusive_ptr<KymFace>>& faces);

}  // namespace Ky

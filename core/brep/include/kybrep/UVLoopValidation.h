#pragma once
// Whether the UV curves of one face loop are a faithful trimming loop on a NURBS surface.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymLoop;

// True when consecutive UV curves meet within the UV tolerances, the loop turns counter-clockwise
// (isOuter) or clockwise, every UV point lies in the surface tree's domain grown by the UV tolerances,
// and every UV point maps within `tolerance` of its trimming edge's 3-D edge, measured in the surface's
// tangent plane. A degenerate trimming edge (no edge) only needs its two end points to map within
// `tolerance` of each other. Changes no UV curve; the edge curves' polylines are refined on the way.
// secondTolerance is handed to the curve polyline update.
bool IsFineUVLoop(double tolerance, ON_NurbsSurface const& surface, bool isOuter,
                  boost::intrusive_ptr<const KymLoop> loop, double secondTolerance);

}  // namespace Ky

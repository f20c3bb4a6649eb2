#pragma once
// Whether the geometry of a B-rep is consistent within a tolerance. Each check takes the tolerance
// first and, where it measures something, an optional out value last: −1.0 on entry, the measured
// value once the check has measured, whether it passes or not.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace Ky {

class KyaNurbsCurve;
class KymEdge;
class KymFace;

// True when every point of the curve's polyline (refined to tolerance) is nearer the surface than
// tolerance. Builds the surface's tree and refines the curve's polyline.
bool CheckCurveSurface(double tolerance, ON_NurbsSurface& surface, KyaNurbsCurve& curve, double* maxDistance);

// True when vertex 0 lies within tolerance of the curve's start and vertex 1 of its end.
bool CheckEdgeVertex(double tolerance, boost::intrusive_ptr<const KymEdge> edge, double* maxDistance);

// False only when tessellating the face finds crossing trimming loops; every other outcome passes.
// surfaceOut (may be null) receives the NURBS form of the face's surface from the tessellation.
bool CheckIntersectLoop(double tolerance, boost::intrusive_ptr<KymFace> face,
                        std::shared_ptr<ON_NurbsSurface>* surfaceOut);

// True when no edge is used twice by the face, or when the two boundaries of a parameter direction
// whose sides are not poles coincide within tolerance; deviation gets the smaller of the two
// boundaries' distances.
bool CheckSeem(double tolerance, boost::intrusive_ptr<const KymFace> face, double* deviation);

// True when the smaller of the surface's two sizes exceeds tolerance.
bool CheckSurfaceWidth(double tolerance, ON_NurbsSurface& surface, double* width);

}  // namespace Ky

#pragma once
// A surface closed in one direction rebuilt as three periods side by side, so that work near the seam
// needs no wrapping; the middle period is the base domain.
#include <opennurbs.h>

namespace Ky {

// dir 0 = u, 1 = v. False and no change when the surface is not closed in dir or is extended already.
// Throws std::runtime_error when an openNURBS step fails; the surface is then left as it was.
bool ExtendPeriodicSurface(double tolerance, int dir, ON_NurbsSurface& surface);

// True when the points at the start, the thirds and the end of the domain in dir (across the middle of
// the other direction) coincide within tolerance.
bool IsExtendPeriodicSurface(double tolerance, int dir, const ON_NurbsSurface& surface);

// The domain in dir, or its middle third for a closed, extended surface.
ON_Interval GetBaseDomain(double tolerance, int dir, const ON_NurbsSurface& surface);

}  // namespace Ky

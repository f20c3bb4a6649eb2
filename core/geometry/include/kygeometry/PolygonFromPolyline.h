#pragma once
// Flat ribbon meshes of a given width along a polyline, with mitred joints.
#include <boost/intrusive_ptr.hpp>
#include <vector>

#include "opennurbs.h"

namespace Ky {

class KyaMesh;

// Offsets are made in the XY plane, each vertex keeping its point's z. False, with mesh untouched, for
// fewer than two points, two consecutive points closer than 1e-12 in XY, or a texture list of another size.
bool CreatePolygonFromPolyline(std::vector<ON_3dPoint> const& polyline, double width,
                               boost::intrusive_ptr<KyaMesh>& mesh,
                               std::vector<ON_2dPoint> const* textureCoordinates = nullptr);

}  // namespace Ky

#pragma once
// A face bounded by the whole parameter rectangle of an untrimmed surface.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymFace;
class KymModel;

// Builds in `model` a face on a copy of `surface` with one loop of four trimming edges, one per side of
// the domain rectangle (south, east, north, west, counter-clockwise), each with a 2-D line as UV curve.
// A side that collapses to a point is a degenerate trimming edge without edge; the second side of a seam
// shares the first one's edge, reversed; the ends of consecutive edges share their vertex. The face is
// stored in `face` at once. Always true; model must not be null.
bool CreateFullBoundaryFace(ON_Surface const& surface, boost::intrusive_ptr<KymModel> model,
                            boost::intrusive_ptr<KymFace>& face);

}  // namespace Ky

#pragma once
// The world meshes of a line drawing, made from the bodies' cached tessellations without writing those caches.
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

// The second key of the drawing's cached tessellations.
inline constexpr double kDrawingBoundaryStep = 8.0;

// 0.0002 times the largest side of the root instance's box: the first key of the drawing's cached tessellations.
double DrawingTolerance(const Ky::KymModel& model);

// One mesh per visible body and instance path: the body's cached tessellation of the key (tolerance, 8.0), or
// without one each of its mesh shapes, placed by the path's composition. Each is a new mesh of `scratch` whose
// vertices are a moved copy and whose other arrays are the cached ones, shared: a body on several paths stands at
// every place at once, and the caches are only read.
std::vector<boost::intrusive_ptr<Ky::KymMesh>> CollectPlacedDrawingMeshes(const Ky::KymModel& model, double tolerance,
                                                                          Ky::KymModel& scratch);

// A new mesh of `scratch` holding the vertices of `source` moved by `xform` and sharing every other array of
// `arrays` (default: `source`; a body mesh joins its faces' triangles anew on each call, a copy made before need not).
boost::intrusive_ptr<Ky::KymMesh> MovedMeshCopy(const Ky::KyaMesh& source, const ON_Xform& xform, Ky::KymModel& scratch,
                                                const Ky::KyaMesh* arrays = nullptr);

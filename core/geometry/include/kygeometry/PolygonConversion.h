#pragma once
// Triangle meshes and triangle lists as half-edge structures and back, and containment of plane loops.
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional.hpp>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "kygeometry/DoublyConnectedEdgeList.h"

namespace Ky::Polygon {

using PolygonTraits = DoublyConnectedEdgeList::Polygon_DoublyConnectedEdgeList_traits<ON_3dPoint>;
using TriangleTraits = DoublyConnectedEdgeList::Triangle_DoublyConnectedEdgeList_traits<ON_3dPoint>;
using IndexTraits = DoublyConnectedEdgeList::Triangle_DoublyConnectedEdgeList_traits<std::size_t>;
using PolygonFactory = DoublyConnectedEdgeList::Factory<PolygonTraits>;
using TriangleFactory = DoublyConnectedEdgeList::Factory<TriangleTraits>;
using IndexFactory = DoublyConnectedEdgeList::Factory<IndexTraits>;

using IndexOutput = boost::optional<std::vector<std::size_t>&>;
using PairOutput = boost::optional<std::vector<std::pair<std::size_t, std::size_t>>&>;

// Fills the factory with one face and three half-edges per triangle that has three different corners (face r,
// half-edges 3r .. 3r + 2 for the r-th kept one), twins over shared edges; edges of three or more triangles
// are paired fan by fan. The point forms make one vertex per point, the id form one per used id in order of
// first use. degenerateOut is cleared and gets the skipped triangles; nonManifoldOut gets, sorted and
// without repeats, vertices at resolved non-manifold edges; pairsOut is left as it is.
// False for a corner not below the point count, an id of 2^32 or more, or non-manifold edges left unresolved.
template <class Traits>
bool BuildFromTriangles(std::vector<ON_3dPoint> const& points,
                        std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                        DoublyConnectedEdgeList::Factory<Traits>& factory, IndexOutput degenerateOut,
                        IndexOutput nonManifoldOut, PairOutput pairsOut);
bool BuildFromTriangles(std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles, IndexFactory& factory,
                        IndexOutput degenerateOut, IndexOutput nonManifoldOut, PairOutput pairsOut);

// A new structure over the mesh's vertices and triangles; empty when it cannot be built.
std::shared_ptr<PolygonFactory> ConvertPolygon(boost::intrusive_ptr<const KyaMeshPrimitive> mesh,
                                               IndexOutput degenerateOut = boost::none,
                                               IndexOutput nonManifoldOut = boost::none,
                                               PairOutput pairsOut = boost::none);
std::shared_ptr<TriangleFactory> ConvertTriPolygon(boost::intrusive_ptr<const KyaMeshPrimitive> mesh,
                                                   IndexOutput degenerateOut = boost::none,
                                                   IndexOutput nonManifoldOut = boost::none,
                                                   PairOutput pairsOut = boost::none);
std::shared_ptr<IndexFactory> ConvertTriPolygonIndex(std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                                                     IndexOutput degenerateOut = boost::none,
                                                     IndexOutput nonManifoldOut = boost::none,
                                                     PairOutput pairsOut = boost::none);

// A new mesh of the structure's vertices (in list order; points the triangulator adds follow) and of its
// faces' outer boundaries as triangles with the faces' winding. Faces that give no triangles are left out.
boost::intrusive_ptr<KyaMeshPrimitive> ConvertPolygon(std::shared_ptr<PolygonFactory const> polygon);

// True inside the closed loop or on it (onBoundary 1, else 0); false outside or for an empty loop.
bool InsidePolygonUV(double const& tolerance, ON_2dPoint point, std::vector<ON_2dPoint> const& loop, int& onBoundary);

// 0 undecided (a loop without corners), 1 apart, 2 b within a, 3 a within b, 4 crossing, 5 same outline;
// judged from the corners only.
void JudgePolygonRelationUV(double tolerance, std::vector<ON_2dPoint> const& a, std::vector<ON_2dPoint> const& b,
                            int& relation);

}  // namespace Ky::Polygon

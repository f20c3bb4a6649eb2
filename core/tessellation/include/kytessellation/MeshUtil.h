#pragma once
// Free functions over triangle meshes: grouping of triangles connected through shared edges and division of a
// mesh by group, sharp, free and non-manifold edges, separation of vertices that coincide in single precision,
// and direct meshes of surfaces and spheres.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Ky {

class KymMesh;

namespace MeshUtil {

// The label of a triangle in no group.
constexpr unsigned kUnlabelled = 0xFFFFFFFFu;

class LabelingObserver {
public:
    virtual ~LabelingObserver() = default;
    virtual void OnBegin(std::size_t triangleCount) = 0;
    virtual void OnGroupCreated() = 0;
    virtual void OnProgress(std::size_t waveSize) = 0;
    virtual bool IsCanceled() = 0;
};

// (triangle being expanded, unlabelled neighbour): false keeps the neighbour from joining through this edge.
// Called from several threads at once.
using LinkFilter = std::function<bool(std::size_t, std::size_t)>;
// Renumbers labels in place and returns the number of groups they use afterwards.
using RelabelFunction = std::function<unsigned(std::vector<unsigned>&)>;

// Keeps the largest groups: the rest are merged into the last kept label, or unlabelled when discarding.
class LimitMaxLabel {
public:
    LimitMaxLabel(std::size_t maxLabelCount, bool discard) : m_maxLabelCount(maxLabelCount), m_discard(discard) {}
    unsigned operator()(std::vector<unsigned>& labels) const;

private:
    std::uint64_t m_maxLabelCount;
    bool m_discard;
};

// One label per triangle (groups connected through shared edges, numbered in seed order); returns the group
// count, or the relabel function's result. Throws std::runtime_error "canceled" when the observer asks.
unsigned CreateNeighborMeshGroups(boost::intrusive_ptr<const KyaMesh> mesh, std::vector<unsigned>& labels,
                                  LabelingObserver* observer, LinkFilter const& filter, RelabelFunction const& relabel);
// One mesh per group, sharing the source's vertex, normal and colour arrays; the source itself when all
// triangles are in group 0. A relabel result not above a label it leaves throws std::out_of_range first.
void DivideMeshPrimitivesByGroup(boost::intrusive_ptr<KyaMesh> mesh, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes,
                                 LabelingObserver* observer, std::vector<unsigned>& labels, LinkFilter const& filter,
                                 RelabelFunction const& relabel);
// Renumbers labels so that label 0 has the most triangles; returns the label count.
unsigned SortLabelByTriangleNum(std::vector<unsigned>& labels);

using EdgePairs = std::vector<std::pair<std::size_t, std::size_t>>;
// Appends edges between two triangles meeting at an angle of at least `degrees` (every such edge for a negative
// angle), edges of one triangle and edges of three or more, each as (smaller, larger) vertex index.
void GetSharpFreeMultiEdges(boost::intrusive_ptr<const KyaMesh> mesh, double degrees, EdgePairs& sharp, EdgePairs& free,
                            EdgePairs& multiple);
// Moves vertices that would fall on one single-precision point one single-precision step towards their true
// positions; the last of each such run stays.
void SeparateFloatDegenVertex(boost::intrusive_ptr<KymMesh> mesh);
// Fills the mesh with two triangles per flat leaf of the surface's refined tree; false leaves it unchanged.
bool SetDataAsSurface(boost::intrusive_ptr<KyaMeshPrimitive> mesh, ON_Surface const& surface, double angleTolerance,
                      double distanceTolerance);
bool SetDataAsSphere(boost::intrusive_ptr<KyaMeshPrimitive> mesh, ON_3dPoint const& center, double radius,
                     double distanceTolerance);

}  // namespace MeshUtil
}  // namespace Ky

// The octree leaf samplers: volume values and segment ids of the store's leaves.
#include <boost/throw_exception.hpp>

#include "kyvoxel/OctreeVoxelSampler.h"

namespace Ky {

namespace detail {

template <class Leaf>
const std::vector<Leaf>* FindOctreeLeaves(const KyaOctreeVoxel& store)
{
    const auto* leaves = boost::any_cast<std::vector<Leaf>>(&store.GetLeaves());
    if (!leaves) boost::throw_exception(boost::bad_any_cast());
    return leaves;
}

std::array<std::size_t, 3> OctreeFullShape(const KyaOctreeVoxel& store)
{
    // The store caches its shapes as they are asked for; the sampler only reads them.
    return const_cast<KyaOctreeVoxel&>(store).VoxelShape(store.DepthMax());
}

}  // namespace detail

template <class Leaf>
OctreeVolumeSampler<Leaf>::OctreeVolumeSampler(std::shared_ptr<const KyaOctreeVoxel> octree, Slice::ShapeType shapeType)
    : OctreeVoxelSampler<float>(std::move(octree), shapeType),
      m_shape(detail::OctreeFullShape(*m_octree)),
      m_leaves(detail::FindOctreeLeaves<Leaf>(*m_octree))
{
}

template <class Leaf>
OctreeSegmentSampler<Leaf>::OctreeSegmentSampler(std::shared_ptr<const KyaOctreeVoxel> octree,
                                                 Slice::ShapeType shapeType)
    : OctreeVoxelSampler<unsigned short>(std::move(octree), shapeType),
      m_shape(detail::OctreeFullShape(*m_octree)),
      m_leaves(detail::FindOctreeLeaves<Leaf>(*m_octree))
{
}

template class OctreeVolumeSampler<OctreeLeafBaseType>;
template class OctreeVolumeSampler<OctreeLeafSegmentType>;
template class OctreeVolumeSampler<OctreeLeafCellType>;
template class OctreeSegmentSampler<OctreeLeafSegmentType>;
template class OctreeSegmentSampler<OctreeLeafCellType>;

}  // namespace Ky

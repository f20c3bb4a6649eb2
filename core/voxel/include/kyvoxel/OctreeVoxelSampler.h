#pragma once
// Samplers over the leaves of an octree voxel store: volume values and segment ids by leaf id.
#include <kyrender/KySliceTypes.h>
#include <boost/any.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/OctreeRecords.h"
#include "kyvoxel/VoxelSampler.h"

namespace Ky {

// Positions are leaf ids; the store and the depth turn a packed key into one (GetOctreeLeafIdOfKey).
template <class T>
class OctreeVoxelSampler : public VoxelSampler<T> {
public:
    // Shape type 1 resolves at the store's reduced depth when it has one, else at its maximum depth.
    OctreeVoxelSampler(std::shared_ptr<const KyaOctreeVoxel> octree, Slice::ShapeType shapeType)
        : m_octree(std::move(octree))
    {
        if (!m_octree) throw std::runtime_error("empty octree");
        const auto reduced = m_octree->ReducedDepth();
        m_depth = reduced && shapeType == 1 ? *reduced : m_octree->DepthMax();
    }

    using VoxelSampler<T>::Sampling;
    T Sampling(std::array<int, 3>&) const override
    {
        throw std::runtime_error("OctreeVoxelSampler::Sampling(std::array<int, 3>&) is not implemented.");
    }

    const std::shared_ptr<const KyaOctreeVoxel>& GetOctree() const { return m_octree; }
    unsigned char GetDepth() const { return m_depth; }
    GetOctreeLeafIdOfKey LeafIdOfKey() const { return {m_octree.get(), m_depth}; }

protected:
    std::shared_ptr<const KyaOctreeVoxel> m_octree;
    unsigned char m_depth = 0;
};

namespace detail {
// The store's leaf vector when it holds Leaf values, else boost::bad_any_cast.
template <class Leaf>
const std::vector<Leaf>* FindOctreeLeaves(const KyaOctreeVoxel& store);
// The store's cell counts at its maximum depth.
std::array<std::size_t, 3> OctreeFullShape(const KyaOctreeVoxel& store);
}  // namespace detail

// The float value of a leaf (Leaf = OctreeLeafBaseType, OctreeLeafSegmentType, OctreeLeafCellType).
template <class Leaf>
class OctreeVolumeSampler final : public OctreeVoxelSampler<float> {
public:
    OctreeVolumeSampler(std::shared_ptr<const KyaOctreeVoxel> octree, Slice::ShapeType shapeType);

    using OctreeVoxelSampler<float>::Sampling;
    float Sampling(std::uint64_t index) const override { return (*m_leaves)[index].value; }
    const std::array<std::size_t, 3>& GetShape() const { return m_shape; }

private:
    std::array<std::size_t, 3> m_shape;
    const std::vector<Leaf>* m_leaves;
};

// The segment id of a leaf (Leaf = OctreeLeafSegmentType, OctreeLeafCellType).
template <class Leaf>
class OctreeSegmentSampler final : public OctreeVoxelSampler<unsigned short> {
public:
    OctreeSegmentSampler(std::shared_ptr<const KyaOctreeVoxel> octree, Slice::ShapeType shapeType);

    using OctreeVoxelSampler<unsigned short>::Sampling;
    unsigned short Sampling(std::uint64_t index) const override { return (*m_leaves)[index].segment; }
    const std::array<std::size_t, 3>& GetShape() const { return m_shape; }

private:
    std::array<std::size_t, 3> m_shape;
    const std::vector<Leaf>* m_leaves;
};

extern template class OctreeVolumeSampler<OctreeLeafBaseType>;
extern template class OctreeVolumeSampler<OctreeLeafSegmentType>;
extern template class OctreeVolumeSampler<OctreeLeafCellType>;
extern template class OctreeSegmentSampler<OctreeLeafSegmentType>;
extern template class OctreeSegmentSampler<OctreeLeafCellType>;

}  // namespace Ky

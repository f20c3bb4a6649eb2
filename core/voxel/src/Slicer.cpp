// The bare slicer (voxel counts of a shape) and the axis slicers.
#include <kymodel/KymOctree.h>

#include <stdexcept>

#include "kyvoxel/Slicer.h"
#include "kyvoxel/VoxelDowncast.h"

namespace Ky {

// Fixes the voxel counts that derived slicers take their raster size from. A null voxel is refused
// before it is used.
ISlicer::ISlicer(boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType)
{
    if (!voxel) throw std::runtime_error("unsupported voxel type.");
    const auto octree = VoxelDowncast<KymOctree>(voxel);
    // The shape type matters for octrees only; with a value of 1 they report their voxel view
    // counts.
    m_shape = octree && shapeType == 1 ? octree->VoxelShapeInVoxelView() : voxel->VoxelShape();
}

ISlicer::~ISlicer() = default;

// A bare slicer only knows its shape, so this and the three getters below throw unless a derived
// class overrides them.
std::array<int, 3> ISlicer::GetVoxelPosition(int, int) const
{
    throw std::runtime_error("unsupported ");
}
const ON_3dPoint& ISlicer::GetRasterOrigin() const
{
    throw std::runtime_error("unsupported ");
}
const ON_3dVector& ISlicer::GetPixelStepX() const
{
    throw std::runtime_error("unsupported ");
}
const ON_3dVector& ISlicer::GetPixelStepY() const
{
    throw std::runtime_error("unsupported ");
}

template <int K>
AxisSlicer<K>::AxisSlicer(boost::intrusive_ptr<const KymIVoxel> voxel, int index, Slice::ShapeType shapeType)
    : ISlicer(std::move(voxel), shapeType), m_index(index)
{
    // The raster's columns and rows run along the next axis and the one after it.
    m_width = m_shape[(K + 1) % 3];
    // The modulo wraps the axes: for K = 1 the width is m_shape[2] and the height m_shape[0].
    m_height = m_shape[(K + 2) % 3];
}

template <int K>
std::array<int, 3> AxisSlicer<K>::GetVoxelPosition(int x, int y) const
{
    // The three indices differ for each K, so every element gets set. With K = 2 and index 5,
    // pixel (3, 4) gives {3, 4, 5}.
    std::array<int, 3> position;
    position[K] = m_index;
    position[(K + 1) % 3] = x;
    position[(K + 2) % 3] = y;
    return position;
}

template class AxisSlicer<0>;
template class AxisSlicer<1>;
template class AxisSlicer<2>;

}  // namespace Ky

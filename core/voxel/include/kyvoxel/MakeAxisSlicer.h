#pragma once
// The slicer of one voxel layer, chosen by a run-time direction.
#include <memory>
#include <stdexcept>

#include "kyvoxel/Slicer.h"

namespace Ky {

// AxisSlicer<dir> of layer index; a direction outside 0..2 is "invalid dir", before anything is made.
inline std::shared_ptr<ISlicer> MakeAxisSlicer(int dir, boost::intrusive_ptr<const KymIVoxel> voxel, int index,
                                               Slice::ShapeType shapeType)
{
    switch (dir) {
    case 0: return std::make_shared<AxisSlicer<0>>(std::move(voxel), index, shapeType);
    case 1: return std::make_shared<AxisSlicer<1>>(std::move(voxel), index, shapeType);
    case 2: return std::make_shared<AxisSlicer<2>>(std::move(voxel), index, shapeType);
    default: throw std::runtime_error("invalid dir");
    }
}

}  // namespace Ky

#pragma once
// The slicer of one voxel layer, chosen by a run-time direction.
#include <memory>
#include <stdexcept>

#include "kyvoxel/Slicer.h"

namespace Ky {

// AxisSlicer<dir> of layer index; a direction outside 0..2 is "invalid dir", before anything is made, and a
// layer outside the voxel along it "invalid index" (never one clamped into it).
inline std::shared_ptr<ISlicer> MakeAxisSlicer(int dir, boost::intrusive_ptr<const KymIVoxel> voxel, int index,
                                               Slice::ShapeType shapeType)
{
    std::shared_ptr<ISlicer> slicer;
    switch (dir) {
        case 0:
            slicer = std::make_shared<AxisSlicer<0>>(std::move(voxel), index, shapeType);
            break;
        case 1:
            slicer = std::make_shared<AxisSlicer<1>>(std::move(voxel), index, shapeType);
            break;
        case 2:
            slicer = std::make_shared<AxisSlicer<2>>(std::move(voxel), index, shapeType);
            break;
        default:
            throw std::runtime_error("invalid dir");
    }
    if (index < 0 || static_cast<std::size_t>(index) >= slicer->m_shape[static_cast<std::size_t>(dir)])
        throw std::runtime_error("invalid index");
    return slicer;
}

}  // namespace Ky

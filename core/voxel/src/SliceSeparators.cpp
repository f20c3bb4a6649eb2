// The creator's separator operations: segment borders of raster images and octrees, and octree cell borders
// from Morton-order ids.
#include <kymodel/KymOctree.h>
#include <kymodel/KymRasterImage3D.h>
#include <boost/any.hpp>

#include <stdexcept>
#include <utility>

#include "kyvoxel/CachedSamplerSlice.h"
#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/MakeAxisSlicer.h"
#include "kyvoxel/MortonOrderSampler.h"
#include "kyvoxel/SegmentSeparator.h"
#include "kyvoxel/SliceSegmentIds.h"
#include "kyvoxel/Slicer.h"
#include "kyvoxel/VoxelDowncast.h"

namespace Ky {

namespace {

using SeparatorImage = std::shared_ptr<boost::multi_array<unsigned char, 2>>;

// The store's sampler is trusted with the cache's key and the raster's keys: check it is one.
const MortonOrderSampler& MortonSamplerOf(const VoxelSamplerBase* sampler)
{
    // A null sampler is refused here too: dynamic_cast on a null pointer yields null, so null and
    // a sampler of another class end in the same error.
    const auto* morton = dynamic_cast<const MortonOrderSampler*>(sampler);
    if (!morton) throw std::runtime_error("invalid sampler");
    return *morton;
}

}  // namespace

// The plane form of the segment border image. It differs from the axis form only in what it puts
// into the request, a ready slicer instead of an axis pair; the choice of id type is left to the
// shared dispatch.
SeparatorImage KyaRasterSliceImageCreator::GetRasterSliceSegmentSeparator(const ON_Plane& plane,
                                                                          boost::intrusive_ptr<const KymIVoxel> voxel,
                                                                          Slice::ShapeType shapeType,
                                                                          const VoxelSamplerBase* segmentSampler) const
{
    Params request;
    // voxel is passed without a move because the next statement still hands it to the dispatch.
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, shapeType);
    return GetRasterSliceSegmentSeparator_DispatchSegmentType(request, std::move(voxel), segmentSampler, shapeType);
}

// The axis form fills m_axisSlice and leaves m_slicer unset, so code that takes this request must
// cope with a missing slicer. The image pointer converts to the common KymIVoxel pointer on the
// way into the dispatch.
SeparatorImage KyaRasterSliceImageCreator::GetRasterSliceSegmentSeparator(
    int axis, int index, boost::intrusive_ptr<const KymRasterImage3D> image, Slice::ShapeType shapeType,
    const VoxelSamplerBase* segmentSampler) const
{
    Params request;
    request.m_axisSlice = std::make_pair(axis, index);
    return GetRasterSliceSegmentSeparator_DispatchSegmentType(request, std::move(image), segmentSampler, shapeType);
}

// Chooses the id type in two stages: first the kind of voxel, then the element type that
// IsSegmentType reports for the voxel and sampler together. Each branch builds an id slice of that
// type and turns it into borders at once, so the id type does not show in the result. A new id
// type needs a branch for each kind of voxel that can carry it.
SeparatorImage KyaRasterSliceImageCreator::GetRasterSliceSegmentSeparator_DispatchSegmentType(
    Params& request, boost::intrusive_ptr<const KymIVoxel> voxel, const VoxelSamplerBase* segmentSampler,
    Slice::ShapeType shapeType) const
{
    // The downcast gives a second pointer and leaves voxel usable, which the type tests below rely
    // on. Moving image inside a branch is fine because each of those branches returns, so no later
    // test sees the emptied pointer.
    if (auto image = VoxelDowncast<KymRasterImage3D>(voxel)) {
        if (IsSegmentType<unsigned char>(voxel, segmentSampler))
            return MakeSegmentSeparator(
                *GetRasterSegmentIdSlice<unsigned char>(*this, request, std::move(image), segmentSampler, shapeType));
        if (IsSegmentType<unsigned short>(voxel, segmentSampler))
            return MakeSegmentSeparator(
                *GetRasterSegmentIdSlice<unsigned short>(*this, request, std::move(image), segmentSampler, shapeType));
        if (IsSegmentType<unsigned int>(voxel, segmentSampler))
            return MakeSegmentSeparator(
                *GetRasterSegmentIdSlice<unsigned int>(*this, request, std::move(image), segmentSampler, shapeType));
        // A raster image with other ids stops here and does not go on to the octree test, so the
        // message names the segment type and not the voxel type.
        throw std::runtime_error("unsupported segment type");
    }
    // Ids that test as unsigned char match neither branch below and end in the segment type error.
    if (auto octree = VoxelDowncast<KymOctree>(voxel)) {
        // An octree's own ids are 16-bit; no 8-bit branch.
        if (IsSegmentType<unsigned short>(voxel, segmentSampler))
            return MakeSegmentSeparator(
                *GetOctreeSegmentIdSlice<unsigned short>(*this, request, std::move(octree), segmentSampler, shapeType));
        if (IsSegmentType<unsigned int>(voxel, segmentSampler))
            return MakeSegmentSeparator(
                *GetOctreeSegmentIdSlice<unsigned int>(*this, request, std::move(octree), segmentSampler, shapeType));
        throw std::runtime_error("unsupported segment type");
    }
    throw std::runtime_error("unsupported voxel type");
}

// Borders between octree cells come from the same MakeSegmentSeparator as segment borders, with
// 64-bit Morton-order ids in the place of segment ids.
SeparatorImage KyaRasterSliceImageCreator::GetOctreeSliceSeparator(const ON_Plane& plane,
                                                                   boost::intrusive_ptr<const KymOctree> octree,
                                                                   const VoxelSamplerBase* sampler,
                                                                   Slice::ShapeType shapeType) const
{
    // The sampler is checked before any slicer is built, so a wrong one fails without further
    // work.
    const MortonOrderSampler& morton = MortonSamplerOf(sampler);
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, octree, shapeType);
    return MakeSegmentSeparator(*GetSliceMortonOrderImage(request, std::move(octree), &morton, shapeType));
}

// Only the axis pair is recorded here; GetSliceMortonOrderImage builds the slicer from it, whereas
// the plane form brings its own.
SeparatorImage KyaRasterSliceImageCreator::GetOctreeSliceSeparator(int axis, int index,
                                                                   boost::intrusive_ptr<const KymOctree> octree,
                                                                   const VoxelSamplerBase* sampler,
                                                                   Slice::ShapeType shapeType) const
{
    const MortonOrderSampler& morton = MortonSamplerOf(sampler);
    Params request;
    request.m_axisSlice = std::make_pair(axis, index);
    return MakeSegmentSeparator(*GetSliceMortonOrderImage(request, std::move(octree), &morton, shapeType));
}

// Makes the id image for both cell border forms. An axis request gets its slicer here, replacing
// one it already had; a request without an axis pair must arrive with m_slicer set. The octree
// itself is needed only for building that slicer.
std::shared_ptr<boost::multi_array<unsigned long long, 2>> KyaRasterSliceImageCreator::GetSliceMortonOrderImage(
    Params& request, boost::intrusive_ptr<const KymOctree> octree, const MortonOrderSampler* sampler,
    Slice::ShapeType shapeType) const
{
    // Without a slicer resampling would have no raster: a bad direction is refused before the cache is read.
    if (request.m_axisSlice)
        request.m_slicer = MakeAxisSlicer(request.m_axisSlice->first, octree, request.m_axisSlice->second, shapeType);
    // The image comes back through request.m_result and not as a return value.
    CachedOctreeSamplerSlice<unsigned long long, unsigned long long>(*this, request, sampler);
    // The any_cast needs exactly this shared pointer type and throws boost::bad_any_cast for
    // another, so the template arguments above and this type must change together. The cast copies
    // the pointer, not the pixels.
    return boost::any_cast<std::shared_ptr<boost::multi_array<unsigned long long, 2>>>(request.m_result);
}

}  // namespace Ky

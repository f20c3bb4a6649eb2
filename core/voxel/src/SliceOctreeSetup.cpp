// The octree's grayscale and colour plane slices: volume values and segment ids resampled by the samplers of
// the store's leaf kind, then cut as one layer along Z.
#include <kymodel/KymOctree.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "kyvoxel/HoldsOctreeLeaves.h"
#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/OctreeRecords.h"
#include "kyvoxel/OctreeVoxelSampler.h"
#include "kyvoxel/SliceVolumeSetup.h"

namespace Ky {

namespace {

// The sampler lives for the resampling only; it holds its own reference to the store.
template <class Sampler, class V>
std::shared_ptr<boost::multi_array<V, 3>> ResampleLeaves(const KyaRasterSliceImageCreator& creator, Params& request,
                                                         const std::shared_ptr<const KyaOctreeVoxel>& store,
                                                         Slice::ShapeType shapeType)
{
    // The sampler is a stack object passed by address, so it must stay in scope until the
    // resampling returns. The result is an array with its own shared ownership and can be kept
    // after the sampler is gone.
    const Sampler sampler(store, shapeType);
    return creator.ResampleOctreeSlice<V>(request, &sampler);
}

// Leaf kinds tried in the order Base, Segment, Cell.
std::shared_ptr<boost::multi_array<float, 3>> ResampleOctreeValues(const KyaRasterSliceImageCreator& creator,
                                                                   Params& request,
                                                                   const std::shared_ptr<const KyaOctreeVoxel>& store,
                                                                   Slice::ShapeType shapeType)
{
    // Each branch names a different sampler type, because the leaf kind is a template argument
    // while the store reveals its kind only at run time. The first test that holds wins.
    if (HoldsOctreeLeaves<OctreeLeafBaseType>(*store))
        return ResampleLeaves<OctreeVolumeSampler<OctreeLeafBaseType>, float>(creator, request, store, shapeType);
    if (HoldsOctreeLeaves<OctreeLeafSegmentType>(*store))
        return ResampleLeaves<OctreeVolumeSampler<OctreeLeafSegmentType>, float>(creator, request, store, shapeType);
    if (HoldsOctreeLeaves<OctreeLeafCellType>(*store))
        return ResampleLeaves<OctreeVolumeSampler<OctreeLeafCellType>, float>(creator, request, store, shapeType);
    // This call stands where a return would be, so it has to throw: falling off the end of a
    // function that returns a value is undefined.
    ThrowUnsupportedOctreeType();
}

// Leaf kinds tried in the order Segment, Cell.
std::shared_ptr<boost::multi_array<unsigned short, 3>> ResampleOctreeSegments(
    const KyaRasterSliceImageCreator& creator, Params& request, const std::shared_ptr<const KyaOctreeVoxel>& store,
    Slice::ShapeType shapeType)
{
    if (HoldsOctreeLeaves<OctreeLeafSegmentType>(*store))
        return ResampleLeaves<OctreeSegmentSampler<OctreeLeafSegmentType>, unsigned short>(creator, request, store,
                                                                                           shapeType);
    // There is no Base branch here, unlike in ResampleOctreeValues. A store that matches only the
    // Base test yields values but ends in the throw below when its segments are requested.
    if (HoldsOctreeLeaves<OctreeLeafCellType>(*store))
        return ResampleLeaves<OctreeSegmentSampler<OctreeLeafCellType>, unsigned short>(creator, request, store,
                                                                                        shapeType);
    ThrowUnsupportedOctreeType();
}

}  // namespace

// Resamples the values, picks the layer, then cuts with or without segments. The octree must not
// be null, since it is dereferenced at once. The request is changed on the way: m_axisSlice is
// overwritten.
template <class Out>
void SliceOctreeSetup(const KyaRasterSliceImageCreator& creator, Params& request,
                      boost::intrusive_ptr<const KymOctree> octree, Slice::ShapeType shapeType)
{
    // This local reference keeps the store alive across both resamplings.
    const std::shared_ptr<const KyaOctreeVoxel> store = octree->GetOctreeVoxel();
    if (!store) throw std::runtime_error("empty voxel");
    // An unsupported leaf kind throws here, before m_axisSlice has been changed.
    const auto values = ResampleOctreeValues(creator, request, store, shapeType);
    // The pair is axis and index: axis 2 is Z, and index 0 is its first layer. It addresses the
    // resampled array, not the octree's own layers.
    request.m_axisSlice = std::pair{2, 0};
    // Only an octree whose segment type is exactly unsigned short gets ids. With any other type
    // the slice is made from the values alone, and no error is raised.
    if (octree->GetSegmentType() == typeid(unsigned short)) {
        const auto segments = ResampleOctreeSegments(creator, request, store, shapeType);
        // Values and ids come from the same request, store and shape type, so that they describe
        // the same slice.
        SliceAxisDispatch<float, 1, unsigned short, Out>(creator, request, *values, *segments);
    } else {
        SliceAxisDispatch<float, 1, NoSegment, Out>(creator, request, *values, nullptr);
    }
}

// The template body lives in this source file, so other files can link only against the outputs
// instantiated here. A further output type needs its own line.
template void SliceOctreeSetup<Gray>(const KyaRasterSliceImageCreator&, Params&, boost::intrusive_ptr<const KymOctree>,
                                     Slice::ShapeType);
template void SliceOctreeSetup<Color>(const KyaRasterSliceImageCreator&, Params&, boost::intrusive_ptr<const KymOctree>,
                                      Slice::ShapeType);

}  // namespace Ky

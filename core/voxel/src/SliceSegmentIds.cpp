// Segment-id images of slices: the segment-type test, the raster and octree workers and the plane entry.
#include "kyvoxel/SliceSegmentIds.h"

#include <kymodel/KymOctree.h>
#include <kymodel/KymRasterImage3D.h>
#include <boost/any.hpp>

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "kyvoxel/CachedSamplerSlice.h"
#include "kyvoxel/HoldsOctreeLeaves.h"
#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/MakeAxisSlicer.h"
#include "kyvoxel/OctreeVoxelSampler.h"
#include "kyvoxel/SliceVolumeSetup.h"
#include "kyvoxel/Slicer.h"
#include "kyvoxel/VoxelDowncast.h"

namespace Ky {

// Drops the entry filed under a sampler's address. Such a key is meaningful only while that
// sampler lives, so a short-lived sampler needs its entry erased before the address can be used
// again.
void EraseCachedSlice(const KyaRasterSliceImageCreator& creator, const VoxelSamplerBase* key)
{
    creator.m_sliceCache.erase(key);
}

namespace {

template <class T>
const VoxelSampler<T>& SegmentSamplerOf(const VoxelSamplerBase& sampler)
{
    // The cast goes through a pointer so that a mismatch gives null and this file's own error
    // rather than std::bad_cast.
    const auto* typed = dynamic_cast<const VoxelSampler<T>*>(&sampler);
    if (!typed) throw std::runtime_error("invalid segment type");
    return *typed;
}

// Fetches the image that the preceding slice call left in m_result. T must be the element type
// that call produced, as any_cast converts nothing and throws on another type. The shared pointer
// is copied, so the request still holds its reference.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> TakeIdImage(Params& request)
{
    return boost::any_cast<std::shared_ptr<boost::multi_array<T, 2>>>(request.m_result);
}

// A segment array sliced like a volume without segments: cut along the axis slice, or resampled through the
// slicer and cut at (2, 0).
template <class T>
void SliceSegmentArray(const KyaRasterSliceImageCreator& creator, Params& request, const boost::multi_array<T, 3>& ids)
{
    // Positions index the volume: a segment array of other extents would be read past its end.
    if (request.m_slicer && !std::equal(ids.shape(), ids.shape() + 3, request.m_slicer->m_shape.begin()))
        throw std::runtime_error("invalid segment shape");
    // The ids take the place of the volume values, and the null pointer says that no segments
    // accompany them.
    SliceVolumeWithoutSegment<T, 1, T>(creator, request, ids, nullptr);
}

// The octree's own segment ids through a segment sampler that lives for this call only.
template <class Leaf, class T>
void SliceOctreeLeafSegments(const KyaRasterSliceImageCreator& creator, Params& request,
                             std::shared_ptr<const KyaOctreeVoxel> store, Slice::ShapeType shapeType)
{
    // The sampler takes over the store reference, which keeps the leaves alive for the whole
    // slice.
    const OctreeSegmentSampler<Leaf> sampler(std::move(store), shapeType);
    // Declared after the sampler, the guard is destroyed before it, so the entry goes while the
    // address still belongs to this sampler. It also runs when the slice throws. Without it, a
    // later sampler placed at the same stack address could meet this one's entry.
    struct EraseEntry {
        const KyaRasterSliceImageCreator& creator;
        const VoxelSamplerBase* key;
        ~EraseEntry() { EraseCachedSlice(creator, key); }
    } erase{creator, &sampler};
    // The leaf ids are read as unsigned short and written as T, the type TakeIdImage expects
    // afterwards.
    CachedOctreeSamplerSlice<unsigned short, T>(creator, request, &sampler);
}

}  // namespace

// Tells whether ids of type S can be had from the given source. A sampler, when present, decides
// alone and the voxel is ignored. Without one the voxel's own segment type counts, and a null
// voxel gives false.
template <class S>
bool IsSegmentType(boost::intrusive_ptr<const KymIVoxel> voxel, const VoxelSamplerBase* sampler)
{
    if (sampler) return dynamic_cast<const VoxelSampler<S>*>(sampler) != nullptr;
    return voxel && voxel->GetSegmentType() == typeid(S);
}

// Ids come from one of two sources: the caller's sampler, or the image's own segment array. Either
// way the slice call leaves its image in m_result and TakeIdImage hands it out.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> GetRasterSegmentIdSlice(const KyaRasterSliceImageCreator& creator,
                                                                  Params& request,
                                                                  boost::intrusive_ptr<const KymRasterImage3D> image,
                                                                  const VoxelSamplerBase* segmentSampler,
                                                                  Slice::ShapeType shapeType)
{
    if (!image) throw std::runtime_error("unsupported voxel type.");
    // With a sampler the image's own segment type is not checked; only the sampler's type has to
    // match T.
    if (segmentSampler) {
        const VoxelSampler<T>& sampler = SegmentSamplerOf<T>(*segmentSampler);
        // The sampler path works through a slicer, so a layer request is first turned into one
        // from its axis and index. This replaces any slicer already in the request. A plane
        // request keeps its own.
        if (request.m_axisSlice)
            request.m_slicer =
                MakeAxisSlicer(request.m_axisSlice->first, image, request.m_axisSlice->second, shapeType);
        CachedRasterSamplerSlice<T, T>(creator, request, &sampler);
        return TakeIdImage<T>(request);
    }
    if (image->GetSegmentType() != typeid(T)) throw std::runtime_error("invalid segment type");
    // Ids of type unsigned int are served only through a sampler. Since the test is constexpr, the
    // array branch is not even instantiated for that type.
    if constexpr (std::is_same_v<T, unsigned int>) {
        throw std::runtime_error("unsupported segment type");
    } else {
        // This reference keeps the array alive while ids, a plain pointer into it, is in use. If
        // the image returns no segments, the cast below gives null as well and ends in the same
        // error.
        const std::shared_ptr<const KyaAnyVoxel> segments = image->GetAnySegments();
        const auto* ids = dynamic_cast<const KyaVoxel<T, 1>*>(segments.get());
        if (!ids) throw std::runtime_error("invalid voxel type");
        SliceSegmentArray<T>(creator, request, ids->GetArray());
        return TakeIdImage<T>(request);
    }
}

// The octree counterpart accepts only requests with a slicer. All conditions on the request are
// checked before the store is fetched.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> GetOctreeSegmentIdSlice(const KyaRasterSliceImageCreator& creator,
                                                                  Params& request,
                                                                  boost::intrusive_ptr<const KymOctree> octree,
                                                                  const VoxelSamplerBase* segmentSampler,
                                                                  Slice::ShapeType shapeType)
{
    if (!octree) throw std::runtime_error("unsupported voxel type.");
    // The octree's own type matters only when its own ids are to be read; a sampler is checked
    // against T further down.
    if (!segmentSampler && octree->GetSegmentType() != typeid(T)) throw std::runtime_error("invalid segment type");
    // A layer request is refused even if a slicer is set too.
    if (request.m_axisSlice) throw std::runtime_error("unsupported octree layer.");
    if (!request.m_slicer) throw std::runtime_error("invalid.");
    if (segmentSampler) {
        // The sampler belongs to the caller and outlives this call, so no cache entry is erased
        // here, unlike for the local sampler in SliceOctreeLeafSegments.
        CachedOctreeSamplerSlice<T, T>(creator, request, &SegmentSamplerOf<T>(*segmentSampler));
        return TakeIdImage<T>(request);
    }
    std::shared_ptr<const KyaOctreeVoxel> store = octree->GetOctreeVoxel();
    if (!store) throw std::runtime_error("empty voxel");
    // Both tests read the store before either branch moves it away, and only one branch runs.
    // Leaves that are neither Segment nor Cell end in the throw.
    if (HoldsOctreeLeaves<OctreeLeafSegmentType>(*store))
        SliceOctreeLeafSegments<OctreeLeafSegmentType, T>(creator, request, std::move(store), shapeType);
    else if (HoldsOctreeLeaves<OctreeLeafCellType>(*store))
        SliceOctreeLeafSegments<OctreeLeafCellType, T>(creator, request, std::move(store), shapeType);
    else
        ThrowUnsupportedOctreeType();
    return TakeIdImage<T>(request);
}

// Entry for a free plane: it builds a request of its own, so nothing is shared between calls
// except what the creator holds.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> GetSliceSegmentIds(const KyaRasterSliceImageCreator& creator,
                                                             const ON_Plane& plane,
                                                             boost::intrusive_ptr<const KymIVoxel> voxel,
                                                             Slice::ShapeType shapeType,
                                                             const VoxelSamplerBase* segmentSampler)
{
    if (!voxel) throw std::runtime_error("unsupported voxel type.");
    Params request;
    // The slicer must be set before the dispatch, because the octree path rejects a request
    // without one.
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, shapeType);
    // The voxel kind is settled by trying the casts in turn, raster first. A voxel that is neither
    // raster nor octree reaches the final throw.
    if (auto image = VoxelDowncast<KymRasterImage3D>(voxel))
        return GetRasterSegmentIdSlice<T>(creator, request, std::move(image), segmentSampler, shapeType);
    if (auto octree = VoxelDowncast<KymOctree>(voxel))
        return GetOctreeSegmentIdSlice<T>(creator, request, std::move(octree), segmentSampler, shapeType);
    throw std::runtime_error("unsupported voxel type.");
}

// One use instantiates all four public templates for an id type, so that other files can link
// against them. A new id type needs one more line below.
#define KY_SLICE_SEGMENT_IDS(T)                                                                                      \
    template bool IsSegmentType<T>(boost::intrusive_ptr<const KymIVoxel>, const VoxelSamplerBase*);                  \
    template std::shared_ptr<boost::multi_array<T, 2>> GetSliceSegmentIds<T>(                                        \
        const KyaRasterSliceImageCreator&, const ON_Plane&, boost::intrusive_ptr<const KymIVoxel>, Slice::ShapeType, \
        const VoxelSamplerBase*);                                                                                    \
    template std::shared_ptr<boost::multi_array<T, 2>> GetRasterSegmentIdSlice<T>(                                   \
        const KyaRasterSliceImageCreator&, Params&, boost::intrusive_ptr<const KymRasterImage3D>,                    \
        const VoxelSamplerBase*, Slice::ShapeType);                                                                  \
    template std::shared_ptr<boost::multi_array<T, 2>> GetOctreeSegmentIdSlice<T>(                                   \
        const KyaRasterSliceImageCreator&, Params&, boost::intrusive_ptr<const KymOctree>, const VoxelSamplerBase*,  \
        Slice::ShapeType);
KY_SLICE_SEGMENT_IDS(unsigned char)
KY_SLICE_SEGMENT_IDS(unsigned short)
KY_SLICE_SEGMENT_IDS(unsigned int)
#undef KY_SLICE_SEGMENT_IDS

}  // namespace Ky

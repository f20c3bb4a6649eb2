#pragma once
// Block downsampling of a raster image: each result voxel takes the first voxel or the mean of
// its block of fx x fy x fz source voxels; remainders along an axis are dropped.
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>

#include <array>
#include <cstddef>
#include <memory>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/KyaVoxel.h"

namespace Ky {

class KymRasterImage3D;

// `first` true keeps the first voxel of every block, false the mean; the segments always keep
// the first voxel. Throws "null image", "invalid scale" (a zero factor) and the dispatch's
// messages. Both new containers are made before either is stored: a failure leaves the image and
// its change counts as they were.
void ReduceVoxel(boost::intrusive_ptr<KymRasterImage3D> image, bool first, const std::array<std::size_t, 3>& scale);

struct ReduceVoxelRequest {
    bool flag;
    std::array<std::size_t, 3> factors;
    std::shared_ptr<KyaAnyVoxel>& result;
};

std::shared_ptr<KyaAnyVoxel> ReduceVoxelImpl(const std::array<std::size_t, 3>& scale,
                                             std::shared_ptr<const KyaAnyVoxel> voxel, bool first);

void ReduceVoxelDispatch(const KyaAnyVoxel& voxel, ReduceVoxelRequest& request);

template <class T, std::size_t N>
void ReduceVoxelResult(ReduceVoxelRequest& request, const typename KyaVoxel<T, N>::array_type& source);

// `result` gets extents source / factors and every voxel; `result` may be `source` itself. Both
// arrays must be dense with x fastest and index bases 0, as the volumes' arrays are. "invalid
// scale" for a zero factor, before `result` changes.
template <class E>
void ReduceVoxelArray(const boost::multi_array<E, 3>& source, boost::multi_array<E, 3>& result, bool first,
                      const std::array<std::size_t, 3>& factors);

// The parallel block loop over the result's z slices. Means add in single precision in block
// order (z, y, x) and multiply by 1.0f / (fx fy fz); integer means round half away and saturate.
template <class E>
void ReduceVoxelBlocks(const E* source, const std::array<std::size_t, 3>& sourceExtents, E* result,
                       const std::array<std::size_t, 3>& resultExtents, bool first,
                       const std::array<std::size_t, 3>& factors);

// The extents of a reduction; "invalid scale" for a zero factor.
std::array<std::size_t, 3> ReducedExtents(const std::array<std::size_t, 3>& extents,
                                          const std::array<std::size_t, 3>& factors);

#define KY_REDUCE_VOXEL_EXTERN(T, N)                                                                      \
    extern template void ReduceVoxelResult<T, N>(ReduceVoxelRequest&, const KyaVoxel<T, N>::array_type&); \
    extern template void ReduceVoxelBlocks<VoxelElement<T, N>>(                                           \
        const VoxelElement<T, N>*, const std::array<std::size_t, 3>&, VoxelElement<T, N>*,                \
        const std::array<std::size_t, 3>&, bool, const std::array<std::size_t, 3>&);
KY_VOXEL_FOR_ALL(KY_REDUCE_VOXEL_EXTERN)
// The array reductions of the voxel display's byte and 16-bit arrays.
extern template void ReduceVoxelArray<unsigned char>(const boost::multi_array<unsigned char, 3>&,
                                                     boost::multi_array<unsigned char, 3>&, bool,
                                                     const std::array<std::size_t, 3>&);
extern template void ReduceVoxelArray<unsigned short>(const boost::multi_array<unsigned short, 3>&,
                                                      boost::multi_array<unsigned short, 3>&, bool,
                                                      const std::array<std::size_t, 3>&);
#undef KY_REDUCE_VOXEL_EXTERN

}  // namespace Ky

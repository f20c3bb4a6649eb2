#pragma once
// Integer-factor upsampling of a raster image: the volumes with the caller's interpolation, the
// segments always by nearest neighbour, one axis pass per scaled axis.
#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <memory>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/InterpolationType.h"
#include "kyvoxel/KyaVoxel.h"

namespace Ky {

class KymRasterImage3D;

// Factors along x, y, z. Throws "null image", "invalid scale" (a zero factor, or new extents,
// element counts or byte sizes beyond the arrays' signed 64-bit range), the dispatch's
// "unsupported voxel channel" / "unsupported voxel type" and "invalid interporation type". Both
// new containers are made before either is stored: a failure leaves the image and its change
// counts as they were. All factors 1 changes nothing.
void IncreaseVoxel(boost::intrusive_ptr<KymRasterImage3D> image, InterpolationType type,
                   const std::array<std::size_t, 3>& scale);

struct IncreaseVoxelRequest {
    InterpolationType type;
    std::array<std::size_t, 3> scale;
    std::shared_ptr<KyaAnyVoxel>* result;
};

// A new container of the source's voxel type, its extents multiplied by the factors.
std::shared_ptr<KyaAnyVoxel> IncreaseVoxelImpl(const std::array<std::size_t, 3>& scale,
                                               std::shared_ptr<const KyaAnyVoxel> voxel, InterpolationType type);

// Channel count, then value size, then the typed worker.
void IncreaseVoxelDispatch(const KyaAnyVoxel& voxel, IncreaseVoxelRequest& request);

template <class T, std::size_t N>
void IncreaseVoxelResult(IncreaseVoxelRequest& request, const typename KyaVoxel<T, N>::array_type& source);

// `result` gets the source's extents times the factors (the volume's own Resize sizes every
// destination, so that the arrays' resize is compiled once, with the volumes). The scaled axes run in increasing order
// of new extent (ties to the lower axis, three equal keys x, y, z), the largest last, through at
// most two intermediate arrays; all factors 1 copy the source. `result` may hold `source` itself.
template <class T, std::size_t N>
void IncreaseVoxelScale(const typename KyaVoxel<T, N>::array_type& source, KyaVoxel<T, N>& result,
                        InterpolationType type, const std::array<std::size_t, 3>& scale);

// One pass: `destination` gets the source's extents with `axis` multiplied by `factor`, filled by
// the interpolation of `type` along that axis. `destination` may hold `source` itself (the pass then
// writes a volume of its own first).
template <class T, std::size_t N>
void IncreaseVoxelAxis(const typename KyaVoxel<T, N>::array_type& source, KyaVoxel<T, N>& destination,
                       InterpolationType type, std::size_t factor, std::size_t axis);

// The new extents; "invalid scale" for a zero factor or extents, element counts or byte sizes
// that the arrays cannot index.
std::array<std::size_t, 3> UpsampledExtents(const std::array<std::size_t, 3>& extents,
                                            const std::array<std::size_t, 3>& scale, std::size_t elementSize);

#define KY_INCREASE_VOXEL_EXTERN(T, N)                                                                                 \
    extern template void IncreaseVoxelResult<T, N>(IncreaseVoxelRequest&, const typename KyaVoxel<T, N>::array_type&); \
    extern template void IncreaseVoxelScale<T, N>(const typename KyaVoxel<T, N>::array_type&, KyaVoxel<T, N>&,         \
                                                  InterpolationType, const std::array<std::size_t, 3>&);               \
    extern template void IncreaseVoxelAxis<T, N>(const typename KyaVoxel<T, N>::array_type&, KyaVoxel<T, N>&,          \
                                                 InterpolationType, std::size_t, std::size_t);
KY_VOXEL_FOR_ALL(KY_INCREASE_VOXEL_EXTERN)
#undef KY_INCREASE_VOXEL_EXTERN

}  // namespace Ky

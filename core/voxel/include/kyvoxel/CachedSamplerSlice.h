#pragma once
// A sampler's identifier image on the request's raster, through the creator's slice cache: the sampler is
// resampled once per creator, raster and sampler, and later requests copy the cached layer.
#include "kyvoxel/SliceParams.h"
#include "kyvoxel/VoxelSampler.h"

namespace Ky {

class KyaRasterSliceImageCreator;

// Sets the request's axis slice to (2, 0), takes the sampler's layer from the cache or resamples it through
// the request's slicer (raster offsets, or octree keys) and files it under the sampler, then leaves a
// std::shared_ptr<boost::multi_array<Out,2>> of the raster's extents in request.m_result. Out = S copies the
// identifiers; another Out is "unsuported conversion" (the layer stays cached). A null sampler is "invalid."
// before the cache is read; a cached layer of another element type is boost::bad_any_cast.
// Raster instances: (unsigned char, unsigned char), (unsigned short, unsigned short), (unsigned int,
// unsigned int). Octree instances: those, and (unsigned short, unsigned char), (unsigned short, unsigned int),
// (unsigned long long, unsigned long long).
template <class S, class Out>
void CachedRasterSamplerSlice(const KyaRasterSliceImageCreator& creator, Params& request,
                              const VoxelSampler<S>* sampler);
template <class S, class Out>
void CachedOctreeSamplerSlice(const KyaRasterSliceImageCreator& creator, Params& request,
                              const VoxelSampler<S>* sampler);

}  // namespace Ky

// The cached sampler slices of the identifier images.
#include "kyvoxel/CachedSamplerSlice.h"

#include <stdexcept>
#include <utility>

#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/SliceAxisDispatch.h"

namespace Ky {

namespace {

// Looks for a stored layer of this sampler, makes and stores one on a miss, and passes it to the
// slice dispatch with NoSegment and a null last argument. S is the type the sampler yields, Out
// the one given to the dispatch.
template <class S, class Out, class Resample>
void CachedSamplerSlice(const KyaRasterSliceImageCreator& creator, Params& request, const VoxelSampler<S>* sampler,
                        Resample resample)
{
    // The null key holds the image's own segment layer, never a sampler's.
    if (!sampler) throw std::runtime_error("invalid.");
    // Set before the lookup, so that lookup, resampling and dispatch work from the same pair. The
    // caller's request keeps it after the return.
    request.m_axisSlice = std::make_pair(2, 0);
    // A layer of another raster is a miss: resampling through this one drops it with the old positions.
    auto layer = creator.FindCachedSlice<S>(sampler, request);
    if (!layer) {
        // If resampling throws, nothing is stored. The callback must return a layer, because it is
        // dereferenced below.
        layer = resample(request, sampler);
        StoreCachedSlice<S>(creator, sampler, layer);
    }
    SliceAxisDispatch<S, 1, NoSegment, Out>(creator, request, *layer, nullptr);
}

}  // namespace

template <class S, class Out>
void CachedRasterSamplerSlice(const KyaRasterSliceImageCreator& creator, Params& request,
                              const VoxelSampler<S>* sampler)
{
    // Capturing the creator by reference is enough: the callback runs, at most once, before this
    // call returns.
    CachedSamplerSlice<S, Out>(creator, request, sampler, [&](Params& r, const VoxelSampler<S>* s) {
        return creator.ResampleRasterSlice<S>(r, s);
    });
}

template <class S, class Out>
void CachedOctreeSamplerSlice(const KyaRasterSliceImageCreator& creator, Params& request,
                              const VoxelSampler<S>* sampler)
{
    CachedSamplerSlice<S, Out>(creator, request, sampler, [&](Params& r, const VoxelSampler<S>* s) {
        return creator.ResampleOctreeSlice<S>(r, s);
    });
}

// The templates are defined in this source, so other sources can link only to the pairs listed
// here; a new pair needs its own line.
#define KY_CACHED_SAMPLER_SLICE(Form, S, Out) \
    template void Form<S, Out>(const KyaRasterSliceImageCreator&, Params&, const VoxelSampler<S>*);
KY_CACHED_SAMPLER_SLICE(CachedRasterSamplerSlice, unsigned char, unsigned char)
KY_CACHED_SAMPLER_SLICE(CachedRasterSamplerSlice, unsigned short, unsigned short)
KY_CACHED_SAMPLER_SLICE(CachedRasterSamplerSlice, unsigned int, unsigned int)
KY_CACHED_SAMPLER_SLICE(CachedOctreeSamplerSlice, unsigned char, unsigned char)
KY_CACHED_SAMPLER_SLICE(CachedOctreeSamplerSlice, unsigned short, unsigned char)
KY_CACHED_SAMPLER_SLICE(CachedOctreeSamplerSlice, unsigned short, unsigned short)
KY_CACHED_SAMPLER_SLICE(CachedOctreeSamplerSlice, unsigned short, unsigned int)
KY_CACHED_SAMPLER_SLICE(CachedOctreeSamplerSlice, unsigned int, unsigned int)
KY_CACHED_SAMPLER_SLICE(CachedOctreeSamplerSlice, unsigned long long, unsigned long long)
#undef KY_CACHED_SAMPLER_SLICE

}  // namespace Ky

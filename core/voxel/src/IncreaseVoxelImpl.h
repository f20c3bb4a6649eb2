#pragma once
// The per-type upsampling templates, instantiated per value type by the IncreaseVoxel*.cpp files.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "IncreaseVoxelAxisLoops.h"
#include "kyvoxel/IncreaseVoxel.h"

namespace Ky {

template <class T, std::size_t N>
void IncreaseVoxelResult(IncreaseVoxelRequest& request, const typename KyaVoxel<T, N>::array_type& source)
{
    std::shared_ptr<KyaVoxel<T, N>> result = MakeVoxel<T, N>();
    IncreaseVoxelScale<T, N>(source, *result, request.type, request.scale);
    *request.result = std::move(result);
}

template <class T, std::size_t N>
void IncreaseVoxelScale(const typename KyaVoxel<T, N>::array_type& source, KyaVoxel<T, N>& result,
                        InterpolationType type, const std::array<std::size_t, 3>& scale)
{
    using E = typename KyaVoxel<T, N>::element_type;
    const std::array<std::size_t, 3> extents = {source.shape()[0], source.shape()[1], source.shape()[2]};
    const std::array<std::size_t, 3> target = UpsampledExtents(extents, scale, sizeof(E));
    if (std::max({scale[0], scale[1], scale[2]}) == 1) {
        if (&result.GetArray() == &source) return;
        result.Resize(extents);
        // Both arrays are dense and x fastest: equal indices are equal offsets.
        std::copy(source.data(), source.data() + source.num_elements(), result.GetArray().data());
        return;
    }
    if (type == InterpolationType::Nearest && &result.GetArray() != &source &&
        detail::JoinsNearestAxes(extents.data(), scale.data())) {
        result.ResizeForOverwrite(target);
        IncreaseVoxelNearestAxes<T, N>(source.data(), extents.data(), result.GetArray().data(), scale.data());
        return;
    }
    std::array<std::size_t, 3> key{};
    for (std::size_t a = 0; a < 3; ++a) key[a] = scale[a] == 1 ? 1 : target[a];
    const std::size_t first = static_cast<std::size_t>(std::min_element(key.begin(), key.end()) - key.begin());
    std::size_t last = static_cast<std::size_t>(std::max_element(key.begin(), key.end()) - key.begin());
    if (first == last) last = 2;
    const std::size_t order[3] = {first, 3 - first - last, last};

    // The array a pass reads: the source, or the intermediate the previous pass wrote.
    const typename KyaVoxel<T, N>::array_type* read = &source;
    std::shared_ptr<KyaVoxel<T, N>> held;
    bool wroteResult = false;
    for (std::size_t place = 0; place < 3; ++place) {
        const std::size_t axis = order[place];
        if (scale[axis] == 1) continue;
        // Linear passes along x (or none), y and then z at once: no volumes between them.
        const std::array<std::size_t, 3> readExtents = {read->shape()[0], read->shape()[1], read->shape()[2]};
        const std::size_t fx = place == 0 ? scale[0] : 1;
        if (place < 2 && axis == place && order[1] == 1 && order[2] == 2 && scale[1] > 1 && scale[2] > 1 &&
            type == InterpolationType::Linear && &result.GetArray() != read &&
            detail::FusesLinearAxes<E>(readExtents.data(), fx, scale[1])) {
            result.ResizeForOverwrite({readExtents[0] * fx, readExtents[1] * scale[1], readExtents[2] * scale[2]});
            detail::IncreaseVoxelLinearAxes<E>(read->data(), readExtents.data(), result.GetArray().data(), fx, scale[1],
                                               scale[2]);
            wroteResult = true;
            break;
        }
        if (place == 2) {
            IncreaseVoxelAxis<T, N>(*read, result, type, scale[axis], axis);
            wroteResult = true;
        } else {
            auto next = MakeVoxel<T, N>();
            IncreaseVoxelAxis<T, N>(*read, *next, type, scale[axis], axis);
            read = &next->GetArray();
            held = std::move(next);  // frees the intermediate this pass read
        }
    }
    held.reset();
    // A factor-1 axis at the last place needs a scaled axis of extent 0: no voxels, but the
    // result still gets every extent times its factor.
    if (!wroteResult) result.Resize(target);
}

template <class T, std::size_t N>
void IncreaseVoxelAxis(const typename KyaVoxel<T, N>::array_type& source, KyaVoxel<T, N>& destination,
                       InterpolationType type, std::size_t factor, std::size_t axis)
{
    if (type != InterpolationType::Nearest && type != InterpolationType::Linear &&
        type != InterpolationType::CubicSpline)
        throw std::runtime_error("invalid interporation type");
    const std::size_t srcExtents[3] = {source.shape()[0], source.shape()[1], source.shape()[2]};
    std::size_t dstExtents[3], axisFactors[3];
    for (std::size_t i = 0; i < 3; ++i) {
        dstExtents[i] = i == axis ? srcExtents[i] * factor : srcExtents[i];
        axisFactors[i] = i == axis ? factor : 1;
    }
    // A destination that is the source: the pass reads the old cells while it writes, so it writes a new
    // volume, which then takes the old one's place.
    if (&destination.GetArray() == &source) {
        KyaVoxel<T, N> upsampled;
        IncreaseVoxelAxis<T, N>(source, upsampled, type, factor, axis);
        destination.ResizeForOverwrite({dstExtents[0], dstExtents[1], dstExtents[2]});
        std::copy(upsampled.GetArray().data(), upsampled.GetArray().data() + upsampled.GetArray().num_elements(),
                  destination.GetArray().data());
        return;
    }
    // The loop writes every destination cell.
    destination.ResizeForOverwrite({dstExtents[0], dstExtents[1], dstExtents[2]});
    const auto* src = source.data();
    auto* dst = destination.GetArray().data();
    switch (type) {
        case InterpolationType::Nearest:
            IncreaseVoxelAxisNearest<T, N>(src, srcExtents, dst, dstExtents, factor, axis, axisFactors);
            break;
        case InterpolationType::Linear:
            IncreaseVoxelAxisLinear<T, N>(src, srcExtents, dst, dstExtents, factor, axis, axisFactors);
            break;
        case InterpolationType::CubicSpline:
            IncreaseVoxelAxisSpline<T, N>(src, srcExtents, dst, dstExtents, factor, axis, axisFactors);
            break;
    }
}

#define KY_INCREASE_VOXEL_INSTANTIATE(T, N)                                                                       \
    template void IncreaseVoxelResult<T, N>(IncreaseVoxelRequest&, const KyaVoxel<T, N>::array_type&);            \
    template void IncreaseVoxelScale<T, N>(const KyaVoxel<T, N>::array_type&, KyaVoxel<T, N>&, InterpolationType, \
                                           const std::array<std::size_t, 3>&);                                    \
    template void IncreaseVoxelAxis<T, N>(const KyaVoxel<T, N>::array_type&, KyaVoxel<T, N>&, InterpolationType,  \
                                          std::size_t, std::size_t);

}  // namespace Ky

// The upsampling entry: both containers are made before either replaces the image's own.
#include "kyvoxel/IncreaseVoxel.h"

#include <kymodel/KymRasterImage3D.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

// Gives the per-axis products extents * scale, or throws when an axis, or the whole volume at
// elementSize bytes per element, would pass the signed limit: {100, 50, 20} by {2, 2, 1} gives
// {200, 100, 20}.
std::array<std::size_t, 3> UpsampledExtents(const std::array<std::size_t, 3>& extents,
                                            const std::array<std::size_t, 3>& scale, std::size_t elementSize)
{
    if (std::min({scale[0], scale[1], scale[2]}) == 0) throw std::runtime_error("invalid scale");
    // The arrays index with signed 64-bit values: extents, cell counts and byte sizes stay below.
    constexpr auto kLimit = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
    std::array<std::size_t, 3> target{};
    for (std::size_t a = 0; a < 3; ++a)
        if (__builtin_mul_overflow(extents[a], scale[a], &target[a]) || target[a] > kLimit)
            throw std::runtime_error("invalid scale");
    // An empty volume leaves before the products below: {2^40, 2^40, 0} holds nothing, yet its
    // first two extents alone would overflow count and throw.
    if (target[0] == 0 || target[1] == 0 || target[2] == 0) return target;
    std::size_t count = 0, bytes = 0;
    if (__builtin_mul_overflow(target[0], target[1], &count) || __builtin_mul_overflow(count, target[2], &count) ||
        __builtin_mul_overflow(count, elementSize, &bytes) || bytes > kLimit)
        throw std::runtime_error("invalid scale");
    return target;
}

// Dereferences voxel unchecked, so callers pass a non-null source.
std::shared_ptr<KyaAnyVoxel> IncreaseVoxelImpl(const std::array<std::size_t, 3>& scale,
                                               std::shared_ptr<const KyaAnyVoxel> voxel, InterpolationType type)
{
    std::shared_ptr<KyaAnyVoxel> result;
    // The request carries the address of result, through which the dispatched call hands back the
    // new container.
    IncreaseVoxelRequest request{type, scale, &result};
    IncreaseVoxelDispatch(*voxel, request);
    voxel.reset();
    return result;
}

void IncreaseVoxelDispatch(const KyaAnyVoxel& voxel, IncreaseVoxelRequest& request)
{
    detail::DispatchVoxel(voxel, [&request](const auto& typed) {
        using Voxel = std::remove_cvref_t<decltype(typed)>;
        IncreaseVoxelResult<typename Voxel::value_type, Voxel::channels>(request, typed.GetArray());
    });
}

void IncreaseVoxel(boost::intrusive_ptr<KymRasterImage3D> image, InterpolationType type,
                   const std::array<std::size_t, 3>& scale)
{
    if (!image) throw std::runtime_error("null image");
    if (std::min({scale[0], scale[1], scale[2]}) == 0) throw std::runtime_error("invalid scale");
    // Zeros are already refused, so a maximum of 1 means every factor is 1 and the image stays
    // untouched.
    if (std::max({scale[0], scale[1], scale[2]}) == 1) return;
    const std::array<std::size_t, 3> factors = scale;
    std::shared_ptr<KyaAnyVoxel> volumes, segments;
    if (auto source = image->GetAnyVolumes()) volumes = IncreaseVoxelImpl(factors, std::move(source), type);
    // Segments ignore the requested type: blending 2 and 4 could give 3, a value the source may
    // not hold, while nearest copies existing elements.
    if (auto source = image->GetAnySegments())
        segments = IncreaseVoxelImpl(factors, std::move(source), InterpolationType::Nearest);
    // Null here means the image had no such container, and its setter is then not called.
    if (volumes) image->SetAnyVolumes(std::move(volumes));
    if (segments) image->SetAnySegments(std::move(segments));
}

}  // namespace Ky

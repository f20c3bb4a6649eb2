// The downsampling entry: both containers are made before either replaces the image's own.
#include "kyvoxel/ReduceVoxel.h"

#include <kymodel/KymRasterImage3D.h>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

// The dispatch returns nothing: ReduceVoxelResult leaves the new container in the request's
// result.
std::shared_ptr<KyaAnyVoxel> ReduceVoxelImpl(const std::array<std::size_t, 3>& scale,
                                             std::shared_ptr<const KyaAnyVoxel> voxel, bool first)
{
    std::shared_ptr<KyaAnyVoxel> result;
    ReduceVoxelRequest request{first, scale, result};
    ReduceVoxelDispatch(*voxel, request);
    voxel.reset();
    return result;
}

void ReduceVoxelDispatch(const KyaAnyVoxel& voxel, ReduceVoxelRequest& request)
{
    detail::DispatchVoxel(voxel, [&request](const auto& typed) {
        using Voxel = std::remove_cvref_t<decltype(typed)>;
        // Turns the run-time voxel type into template arguments; the reference and const are
        // stripped above so that value_type and channels can be named.
        ReduceVoxelResult<typename Voxel::value_type, Voxel::channels>(request, typed.GetArray());
    });
}

// With `first` each block gives its first voxel, otherwise its mean. Extents are divided rounding
// down, so 5 voxels by a factor of 2 give 2 and the last is dropped.
void ReduceVoxel(boost::intrusive_ptr<KymRasterImage3D> image, bool first, const std::array<std::size_t, 3>& scale)
{
    if (!image) throw std::runtime_error("null image");
    // Every extent is divided by its factor: a zero factor is refused before anything is made.
    if (std::min({scale[0], scale[1], scale[2]}) == 0) throw std::runtime_error("invalid scale");
    const std::array<std::size_t, 3> factors = scale;
    std::shared_ptr<KyaAnyVoxel> volumes, segments;
    if (auto source = image->GetAnyVolumes()) volumes = ReduceVoxelImpl(factors, std::move(source), first);
    // Segments always take the first voxel: a mean of labels 3 and 7 would be 5, a label neither
    // voxel has. If this throws, the image still has both old containers.
    if (auto source = image->GetAnySegments()) segments = ReduceVoxelImpl(factors, std::move(source), true);
    if (volumes) image->SetAnyVolumes(std::move(volumes));
    if (segments) image->SetAnySegments(std::move(segments));
}

}  // namespace Ky

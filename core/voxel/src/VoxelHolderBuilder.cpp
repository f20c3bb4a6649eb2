// Which holder serves which volume: the choice tables by element type and channel count, in the order of their
// refusals (channel count, value size, quantizer, then the new holder's segment and conversion guards).
#include <stdexcept>
#include <type_traits>

#include "VoxelHolder.h"
#include "kyrender/ShapeDowncast.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky::detail {

namespace {

// Float values and float arrays: the quantizer's answer chooses the output width.
template <class E>
std::shared_ptr<VoxelHolder> MakeQuantizedVoxelHolder(const VoxelHolderRequest& request,
                                                      const boost::multi_array<E, 3>* storage)
{
    // Must precede the call on the quantizer in the next condition.
    if (!request.quantizer) throw std::runtime_error("empty quantizer");
    if (request.quantizer->IsByteQuantizer())
        return std::make_shared<VoxelHolderProxy<E, unsigned char>>(request.shape, storage, request.quantizer,
                                                                    request.blender);
    return std::make_shared<VoxelHolderProxy<E, unsigned short>>(request.shape, storage, request.quantizer,
                                                                 request.blender);
}

}  // namespace

// DispatchVoxel turns the volume's runtime type into a static one, so each branch below is
// compiled only for the element types it fits.
void BuildVoxelHolder(const KyaAnyVoxel& volumes, VoxelHolderRequest& request)
{
    std::shared_ptr<VoxelHolder> holder =
        DispatchVoxel(volumes, [&](const auto& voxel) -> std::shared_ptr<VoxelHolder> {
            using Voxel = std::decay_t<decltype(voxel)>;
            using T = typename Voxel::value_type;
            using E = typename Voxel::element_type;
            // The holder receives this address and no copy of the cells, so the volume must
            // outlive it.
            const boost::multi_array<E, 3>* storage = &voxel.GetArray();
            if constexpr (std::is_same_v<T, float>) {
                return MakeQuantizedVoxelHolder<E>(request, storage);
            } else if constexpr (Voxel::channels == 1) {
                // The quantizer and blender are not passed on here, so they may be null for such a
                // volume, and the holder's getters for them return empty pointers.
                return std::make_shared<VoxelHolderRef<T>>(request.shape, storage);
            } else {
                // The output type is the channel type T itself, so the quantizer has no say in the
                // width.
                return std::make_shared<VoxelHolderProxy<E, T>>(request.shape, storage, request.quantizer,
                                                                request.blender);
            }
        });
    request.result = std::move(holder);
}

std::shared_ptr<VoxelHolder> MakeRasterImageVoxelHolder(boost::intrusive_ptr<const KymRasterImage3D> image,
                                                        std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                                                        std::shared_ptr<const VoxelElementBlender> blender)
{
    const std::shared_ptr<const KyaAnyVoxel> volumes = image->GetAnyVolumes();
    if (!volumes) throw std::runtime_error("empty volume");
    std::shared_ptr<VoxelHolder> result;
    // The request's result member is a reference to the local above, which BuildVoxelHolder fills;
    // that local has to be declared first.
    VoxelHolderRequest request{image, std::move(quantizer), std::move(blender), result};
    BuildVoxelHolder(*volumes, request);
    return result;
}

std::shared_ptr<VoxelHolder> MakeVoxelHolder(boost::intrusive_ptr<const KymIVoxel> voxel,
                                             std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                                             std::shared_ptr<const VoxelElementBlender> blender)
{
    if (auto image = ShapeDowncast<const KymRasterImage3D>(voxel))
        return MakeRasterImageVoxelHolder(image, std::move(quantizer), std::move(blender));
    auto octree = ShapeDowncast<const KymOctree>(voxel);
    if (!octree) throw std::runtime_error("invalid voxel");
    // A null quantizer, a byte quantizer and values other than float all end in the exception
    // below. The blender plays no part for an octree.
    if (quantizer && !quantizer->IsByteQuantizer() && octree->GetVolumeType() == typeid(float))
        return std::make_shared<OctreeHolder<float, unsigned short>>(octree, std::move(quantizer));
    throw std::runtime_error("unsupported voxel type");
}

// Extents (512, 512, 100) with level 3 halve x to 256, then y to 256, then x again on the tie,
// which gives the factors (4, 2, 1). Their product is 2 to the power of level; a level of 0 or
// less gives (1, 1, 1).
VoxelExtents GetReductionFactors(const VoxelExtents& extents, int level)
{
    VoxelExtents factors = {1, 1, 1};
    VoxelExtents remaining = extents;
    for (int step = 0; step < level; ++step) {
        std::size_t axis = 0;
        // The strict comparison keeps the earlier axis on a tie.
        for (std::size_t a = 1; a < 3; ++a)
            if (remaining[a] > remaining[axis]) axis = a;
        factors[axis] *= 2;
        // Repeated halving rounds down to the same value as one division by the final factor (7 to
        // 3 to 1, and 7 / 4 = 1), so remaining matches the extents ReduceHolderGrid produces.
        remaining[axis] /= 2;
    }
    return factors;
}

}  // namespace Ky::detail

#pragma once
// The display caches of voxel shapes drawn as volumes: the box's clip planes, and the renderer with the stamps of
// what was last uploaded into it.
#include <opennurbs.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "VoxelHolder.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyvoxel/KyvVoxelRenderer.h"

namespace Ky::detail {

constexpr std::uint32_t kUnsetCount32 = 0xFFFFFFFFu;
constexpr std::uint64_t kUnsetCount64 = ~std::uint64_t{0};

struct ClippingDisplayCache : KyvModelDrawer::DisplayCache {
    // The box faces, normals into the box: x-low, y-low, z-low, x-high, y-high, z-high.
    std::array<ON_Plane, 6> m_clipPlanes;
    // The same planes moved outward by 1e-5 of their edge vector, as glClipPlane takes them.
    std::array<std::array<double, 4>, 6> m_clipEquations{};
};

struct VoxelDisplayCache : ClippingDisplayCache {
    KyvVboHolder m_octreeVbo;
    std::shared_ptr<KyvVoxelRenderer> m_renderer;
    std::shared_ptr<const VoxelPrimitiveQuantizer> m_quantizer;
    std::shared_ptr<const VoxelElementBlender> m_blender;
    std::uint32_t m_volumeChangedCount = kUnsetCount32;
    std::uint32_t m_segmentChangedCount = kUnsetCount32;
    std::uint64_t m_volumeColorTableCount = kUnsetCount64;
    std::uint64_t m_segmentColorTableCount = kUnsetCount64;
    std::uint64_t m_quantizerChangedCount = kUnsetCount64;
    std::uint64_t m_blenderChangedCount = kUnsetCount64;
    std::int32_t m_level = -1;
    VoxelExtents m_holderShape;
    VoxelExtents m_reducedShape;

    VoxelDisplayCache(const std::shared_ptr<VoxelHolder>& holder, std::shared_ptr<KyvVoxelRenderer> renderer,
                      std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                      std::shared_ptr<const VoxelElementBlender> blender)
        : m_renderer(std::move(renderer)),
          m_quantizer(std::move(quantizer)),
          m_blender(std::move(blender)),
          m_holderShape(holder->VoxelShape()),
          m_reducedShape(holder->VoxelShape())
    {
    }

    using DisplayCache::IsValid;
    // Valid while the drawer draws volumes; the volume drawing itself replaces a cache of other counts.
    bool IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const override;
};

class VoxelDisplayCacheCreator : public KyvModelDrawer::DisplayCacheCreator {
public:
    VoxelDisplayCacheCreator(std::shared_ptr<VoxelHolder> holder, std::shared_ptr<KyvVoxelRenderer> renderer,
                             std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                             std::shared_ptr<const VoxelElementBlender> blender)
        : m_holder(std::move(holder)),
          m_renderer(std::move(renderer)),
          m_quantizer(std::move(quantizer)),
          m_blender(std::move(blender))
    {
    }
    std::unique_ptr<KyvModelDrawer::DisplayCache> Create(const KymShape* shape) override;

private:
    std::shared_ptr<VoxelHolder> m_holder;
    std::shared_ptr<KyvVoxelRenderer> m_renderer;
    std::shared_ptr<const VoxelPrimitiveQuantizer> m_quantizer;
    std::shared_ptr<const VoxelElementBlender> m_blender;
};

// The six face planes and the clip equations of the shape's box.
void SetClippingBox(ClippingDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> shape);

// The process-wide values of the volume drawing, each found once; tests set them beforehand.
struct VoxelVolumeDrawingState {
    // Megabytes: 0 not asked yet, -1 unknown.
    double videoMemoryMB = 0.0;
    // 0: not asked yet.
    int max3DTextureSize = 0;
    // Set for the rest of the process by a GLSL failure of a set-up.
    bool failed = false;
    // Test seam: runs before each upload of a set-up try with the level the try uploads at.
    std::function<void(int level)> beforeSetupUpload;
};
VoxelVolumeDrawingState& GetVoxelVolumeDrawingState();

// The set-up's halvings before the first upload: halve the largest count while it exceeds the largest 3-D texture
// size, then halve while the estimate reaches 2867.2 MB or exceeds 40 % of a known video memory. Counts the tries
// it uses; -1 when the tries run out.
int ChooseVoxelReductionLevel(VoxelExtents counts, double megabytes, int max3DTextureSize, double videoMemoryMB,
                              int& tries);
double EstimateVoxelMemoryMB(const VoxelHolder& holder);

}  // namespace Ky::detail

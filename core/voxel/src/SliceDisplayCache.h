#pragma once
// The display cache of a voxel shape drawn as one textured slice: the slice plane and rectangle, the colour image
// and its texture, the border lines, the picking images and the slice-image creator that makes them.
#include <boost/multi_array.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "VoxelDisplayCache.h"
#include "kygl/Wgl.h"
#include "kyinteraction/KyvRasterImage3DSelectionPortion.h"
#include "kyrender/KySliceTypes.h"
#include "kyrender/KyuLimitPlane.h"
#include "kyvoxel/KyaRasterSliceImageCreator.h"

namespace Ky::detail {

using SliceColorImage = boost::multi_array<ON_Color, 2>;
// Bit 0: a boundary towards the next pixel along the first index; bit 1 along the second.
using SliceSeparatorImage = boost::multi_array<unsigned char, 2>;
constexpr std::uint32_t kSliceClipPlaneCount = 6;

struct SliceDisplayCache : ClippingDisplayCache {
    VoxelExtents m_voxelShape{0, 0, 0};
    ON_Plane m_plane;
    Slice::Axis m_axis{};
    Slice::Type m_sliceType{};
    std::uint64_t m_volumeColorTableCount = kUnsetCount64;
    std::uint64_t m_segmentColorTableCount = kUnsetCount64;
    std::uint64_t m_segmentSamplerCount = kUnsetCount64;
    std::uint64_t m_quantizerChangedCount = kUnsetCount64;
    std::uint64_t m_blenderChangedCount = kUnsetCount64;
    std::uint32_t m_volumeChangedCount = kUnsetCount32;
    std::uint32_t m_segmentChangedCount = kUnsetCount32;
    std::uint32_t m_segmentBorderChangedCount = kUnsetCount32;
    std::shared_ptr<const VoxelPrimitiveQuantizer> m_quantizer;
    std::shared_ptr<const VoxelElementBlender> m_blender;
    KyuLimitPlane m_limitPlane;
    std::vector<ON_Line> m_borderLines;
    std::vector<ON_Line> m_octreeLines;
    unsigned int m_texture = 0;
    // The context current when the texture was made: the only one that may delete it.
    HGLRC m_textureOwner = nullptr;
    KyvVboHolder m_borderVbo;
    KyvVboHolder m_octreeVbo;
    KyvVboHolder m_tileVbo;
    std::vector<KyvVboHolder> m_cellVbos;
    std::shared_ptr<SliceColorImage> m_colorImage;
    std::shared_ptr<boost::multi_array<unsigned long long, 2>> m_sliceIds;
    std::shared_ptr<boost::multi_array<unsigned int, 2>> m_segmentIdImage;
    std::shared_ptr<KyvRasterImage3DSelectionPortion::SegmentTable> m_segmentTable;
    bool m_ignoreAlpha = true;
    KyaRasterSliceImageCreator m_creator;
    Slice::ShapeType m_shapeType{};
    // The segment sampler of the last border update, whose slices a new sampler clears from the creator.
    std::shared_ptr<const VoxelSamplerBase> m_segmentSampler;
    // The drawer's model transform the slice was sampled under: the plane goes into the shape's coordinates by its
    // inverse, so another transform needs another slice.
    ON_Xform m_modelTransform{1.0};

    using DisplayCache::IsValid;
    // Valid while the drawer's plane, axis, slice type and ignore-alpha switch and the voxel counts under its
    // current shape type are the ones the cache was made for.
    bool IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const override;
    // Deletes the texture now when its own context is current, else at that context's next slice drawing.
    void OnDestory(KyvRenderingContext* rc) override;
};

class SliceDisplayCacheCreator : public KyvModelDrawer::DisplayCacheCreator {
public:
    std::unique_ptr<KyvModelDrawer::DisplayCache> Create(const KymShape* shape) override;
};

// The creator's segment borders of the slice, of the sampler's ids or the shape's own, for slice types 0 and 1;
// empty for other types.
std::shared_ptr<SliceSeparatorImage> GetSliceSegmentSeparator(SliceDisplayCache& cache,
                                                              boost::intrusive_ptr<const KymIVoxel> shape,
                                                              const ON_Xform& transform,
                                                              const std::shared_ptr<const VoxelSamplerBase>& sampler);
// The creator's borders of the octree cells the slice crosses, through the octree's Morton-order sampler, for
// slice types 0 and 1; empty for other types.
std::shared_ptr<SliceSeparatorImage> GetSliceOctreeSeparator(SliceDisplayCache& cache,
                                                             boost::intrusive_ptr<const KymOctree> octree,
                                                             const ON_Xform& transform,
                                                             const std::shared_ptr<const VoxelSamplerBase>& sampler);
// The octree's cell borders over the slice without depth test, made once per cache at the depth the shape type
// chooses for the store's Morton-order sampler.
void DrawSliceOctreeLines(KyvRenderingContext& rc, SliceDisplayCache& cache,
                          boost::intrusive_ptr<const KymOctree> octree, const ON_Xform& transform);
// Each boundary along the far edge of the pixel that carries its bit, in the order of the image.
void BuildSeparatorLines(const SliceDisplayCache& cache, const SliceSeparatorImage& image, std::vector<ON_Line>& lines);

// The slice's segment-id image and its pixels grouped by segment, unless the cache has a table already; none
// when no id type applies: the sampler's value type, else the shape's own segment type.
void EnsureSliceSegmentTable(SliceDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> voxel,
                             const std::shared_ptr<const VoxelSamplerBase>& segmentSampler,
                             const ON_Xform& modelTransform);
template <class T>
std::shared_ptr<boost::multi_array<unsigned int, 2>> WidenSegmentIdImage(const boost::multi_array<T, 2>& image);

// The selected element's highlight on the slice: its cells or segments outlined, or the whole slice.
void DrawSliceHighlight(const KyvModelDrawer& drawer, KyvRenderingContext& rc, SliceDisplayCache& cache,
                        KyvSelectionPortion* selected, const float* color);

// The voxel under every slice pixel, made once per cache.
void EnsureSliceIds(SliceDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> shape, const ON_Xform& transform);

// The voxel counts a slicer of the shape sees under the shape type.
VoxelExtents SliceVoxelShape(boost::intrusive_ptr<const KymIVoxel> shape, Slice::ShapeType shapeType);

}  // namespace Ky::detail

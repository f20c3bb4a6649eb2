// Voxel shapes drawn as one textured slice through the drawer's slice plane: the slice display cache, its colour
// image and texture, and the slice frame.
#include <GL/glew.h>

#include <ppl.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "PendingGLObjects.h"
#include "SliceDisplayCache.h"
#include "kyfoundation/ScopeExit.h"
#include "kyinteraction/KyvRasterImage3DSelectionPortion.h"
#include "kymodel/KymOctree.h"
#include "kymodel/KymRasterImage3D.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvPickOperation.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"
#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/MortonOrderSampler.h"
#include "kyvoxel/SliceSegmentIds.h"
#include "kyvoxel/Slicer.h"
#include "kyvoxel/VoxelDowncast.h"

namespace Ky {

namespace detail {

namespace {

// The creator is asked for colour, id and separator images and for the limit plane only for these
// types. With another type the cache gets no texture, and OnDrawVolumeAsSlice returns before
// drawing.
bool IsSliceDrawingType(Slice::Type type)
{
    return type == 0 || type == 1;
}

// The drawer's plane in the shape's own coordinates, where the creator samples it.
ON_Plane ShapeSlicePlane(const ON_Plane& plane, const ON_Xform& transform)
{
    ON_Xform inverse = transform;
    // A singular transform has no inverse; the plane is then used as it stands.
    if (!inverse.Invert()) return plane;
    ON_Plane local = plane;
    local.Transform(inverse);
    return local;
}

// Whether the slice shows segment borders: a raster image's segment sampler or 8-bit or 16-bit segments, an
// octree's segment leaves.
bool HasSliceSegments(const boost::intrusive_ptr<const KymIVoxel>& shape, const VoxelSamplerBase* sampler)
{
    // A sampler alone is enough for a raster image, but an octree needs segment ids of its own
    // with 8 or 16 bits.
    const std::type_info& type = shape->GetSegmentType();
    const bool ownIds = type == typeid(unsigned char) || type == typeid(unsigned short);
    if (VoxelDowncast<KymRasterImage3D>(shape)) return sampler || ownIds;
    return VoxelDowncast<KymOctree>(shape) && ownIds;
}

// Tells whether the colour image still matches its inputs by comparing the counts stored at the
// last update. Segment border changes are not tested here; SliceCacheFor checks them apart, so a
// border change does not rebuild the texture.
bool IsSliceImageCurrent(const SliceDisplayCache& cache, const KyvModelDrawer& drawer, const KymIVoxel& shape)
{
    const KyvModelDrawerStatus& status = *drawer.GetStatus();
    if (status.GetVolumeColorTableCount() != cache.m_volumeColorTableCount) return false;
    if (status.GetSegmentColorTableCount() != cache.m_segmentColorTableCount) return false;
    const auto quantizer = drawer.GetVoxelQuantizer();
    // Pointer and count are both needed: the pointer catches a replaced quantizer whose count
    // happens to be equal, the count one that was modified in place. The blender below is tested
    // the same way.
    if (quantizer != cache.m_quantizer || (quantizer && quantizer->GetChangedCount() != cache.m_quantizerChangedCount))
        return false;
    const auto blender = drawer.GetVoxelBlender();
    if (blender != cache.m_blender || (blender && blender->GetChangedCount() != cache.m_blenderChangedCount))
        return false;
    return shape.GetVolumeChangedCount() == cache.m_volumeChangedCount &&
           shape.GetSegmentChangedCount() == cache.m_segmentChangedCount;
}

// Deletes the texture directly only when a rendering context is given and the owner context is
// current; otherwise the name is queued for the owner, since the same number may belong to another
// texture elsewhere. Clearing m_texture makes a repeated call harmless.
void ReleaseSliceTexture(SliceDisplayCache& cache, KyvRenderingContext* rc)
{
    if (cache.m_texture == 0) return;
    if (rc && cache.m_textureOwner == wglGetCurrentContext()) {
        rc->DeleteTexture(cache.m_texture);
    } else {
        const unsigned int names[] = {cache.m_texture};
        DeleteGLObjectsLater(cache.m_textureOwner, names);
    }
    cache.m_texture = 0;
}

void BuildSliceTexture(SliceDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> shape, const ON_Xform& transform,
                       const KyvModelDrawer& drawer, KyvRenderingContext& rc)
{
    // The old texture goes first, so if one of the exits below is taken m_texture is 0 and the
    // slice is not drawn with outdated colours.
    ReleaseSliceTexture(cache, &rc);
    if (!IsSliceDrawingType(cache.m_sliceType)) return;
    std::shared_ptr<SliceColorImage> image = cache.m_creator.GetRasterSliceColorImage(
        ShapeSlicePlane(cache.m_plane, transform), false, shape, &drawer, cache.m_shapeType);
    if (!image) return;
    if (!drawer.IsIgnoreAlphaForSliceVoxel()) {
        // Only fully transparent pixels stay transparent.
        ON_Color* pixels = image->data();
        // An alpha of 128 becomes 255 while 0 stays 0, so cut-out areas remain open and the rest
        // of the slice is opaque. When alpha is ignored the pixels are left alone and
        // CreateTexture is told so.
        for (std::size_t i = 0; i < image->num_elements(); ++i)
            if (pixels[i].Alpha() != 0 && pixels[i].Alpha() != 255) pixels[i].SetAlpha(255);
    }
    cache.m_voxelShape = SliceVoxelShape(shape, drawer.GetSliceShapeType());
    cache.m_colorImage = image;
    // The owner is recorded together with the texture, because ReleaseSliceTexture later compares
    // it with the current context.
    cache.m_textureOwner = wglGetCurrentContext();
    NoteGLObjectContext(cache.m_textureOwner);
    cache.m_texture = rc.CreateTexture(*image, drawer.IsIgnoreAlphaForSliceVoxel());
}

// Refreshes the colour image and texture of a cache whose plane and type still fit. The counts are
// stored along with the rebuild, so IsSliceImageCurrent holds until an input changes again.
void UpdateSliceImage(const KyvModelDrawer& drawer, boost::intrusive_ptr<const KymIVoxel> shape,
                      SliceDisplayCache& cache, const ON_Xform& transform, KyvRenderingContext& rc)
{
    // This must come before the counts are overwritten, as it compares the old ones. A change of
    // colour table, quantizer or blender alone does not clear the creator's slices; only the
    // colours are made again.
    if (shape->GetSegmentChangedCount() != cache.m_segmentChangedCount ||
        SliceVoxelShape(shape, drawer.GetSliceShapeType()) != cache.m_voxelShape)
        cache.m_creator.ClearSliceCache(nullptr);
    const KyvModelDrawerStatus& status = *drawer.GetStatus();
    cache.m_volumeChangedCount = shape->GetVolumeChangedCount();
    cache.m_segmentChangedCount = shape->GetSegmentChangedCount();
    cache.m_volumeColorTableCount = status.GetVolumeColorTableCount();
    cache.m_segmentColorTableCount = status.GetSegmentColorTableCount();
    cache.m_quantizer = drawer.GetVoxelQuantizer();
    // Without a quantizer the count gets the unset value, and IsSliceImageCurrent does not read it
    // while the pointer is null.
    cache.m_quantizerChangedCount = cache.m_quantizer ? cache.m_quantizer->GetChangedCount() : kUnsetCount64;
    cache.m_blender = drawer.GetVoxelBlender();
    cache.m_blenderChangedCount = cache.m_blender ? cache.m_blender->GetChangedCount() : kUnsetCount64;
    BuildSliceTexture(cache, shape, transform, drawer, rc);
}

// Rebuilds the border lines, and drops the segment table and id image when the sampler, the
// borders or the voxel extents changed. The table is not rebuilt here but on demand by
// EnsureSliceSegmentTable.
void UpdateSliceSegmentBorders(const KyvModelDrawer& drawer, boost::intrusive_ptr<const KymIVoxel> shape,
                               SliceDisplayCache& cache, const ON_Xform& transform)
{
    const std::shared_ptr<const VoxelSamplerBase> sampler = drawer.GetSegmentSamplerForSlice();
    const std::uint64_t samplerCount = drawer.GetStatus()->GetSegmentSamplerCount();
    // A new sampler makes other segment ids: its table and the previous sampler's slices go too.
    const bool newSampler = samplerCount != cache.m_segmentSamplerCount;
    if (newSampler || shape->GetSegmentBorderChangedCount() != cache.m_segmentBorderChangedCount ||
        SliceVoxelShape(shape, drawer.GetSliceShapeType()) != cache.m_voxelShape) {
        cache.m_creator.ClearSliceCache(sampler.get());
        // Needs the previous sampler, so it must run before m_segmentSampler is replaced below. If
        // the sampler object is the same and only its count moved, the call above has already
        // cleared it.
        if (newSampler && cache.m_segmentSampler != sampler)
            cache.m_creator.ClearSliceCache(cache.m_segmentSampler.get());
        cache.m_segmentTable.reset();
        cache.m_segmentIdImage.reset();
    }
    cache.m_segmentBorderChangedCount = shape->GetSegmentBorderChangedCount();
    cache.m_segmentSamplerCount = samplerCount;
    cache.m_segmentSampler = sampler;
    // Lines and their buffer are dropped together: a buffer left valid would still hold the old
    // lines when the new ones are drawn. If the shape has no segments, the empty list makes
    // DrawSliceSegmentBorders return at once.
    cache.m_borderLines.clear();
    cache.m_borderVbo = KyvVboHolder();
    if (!HasSliceSegments(shape, sampler.get())) return;
    const auto separator = GetSliceSegmentSeparator(cache, shape, transform, sampler);
    if (separator) BuildSeparatorLines(cache, *separator, cache.m_borderLines);
}

void DrawSliceFrame(const KyvRenderingContext& rc, const SliceDisplayCache& cache, const KyuLimitPlane& rect,
                    const std::array<ON_3dPoint, 4>& c)
{
    glLineWidth(1.0f);
    // An axis of 3 or a type other than 0 has no pair of axis colours, so the outline is drawn in
    // white where the clip planes cut the slice plane.
    if (cache.m_axis == 3 || cache.m_sliceType != 0) {
        glColor4ub(255, 255, 255, 255);
        const double reach = rect.Width() + rect.Height();
        for (const ON_Plane& face : cache.m_clipPlanes) {
            ON_Line line;
            // A clip plane parallel to the slice does not cut it in a line and is skipped.
            if (!ON_Intersect(face, rect, line)) continue;
            double t = 0.0;
            if (!line.ClosestPointTo(rect.origin, &t)) continue;
            // The intersection line has no ends, so a piece is drawn around its point nearest the
            // slice origin, reaching width plus height to both sides in line parameters. The clip
            // planes enabled by OnDrawVolumeAsSlice are still on and trim what sticks out.
            rc.DrawLine(line.PointAt(t - reach), line.PointAt(t + reach));
        }
        return;
    }
    static constexpr unsigned char kGreen[4] = {0, 255, 0, 255};
    static constexpr unsigned char kBlue[4] = {0, 0, 255, 255};
    static constexpr unsigned char kRed[4] = {255, 0, 0, 255};
    // The colours go round in a cycle: axis 0 uses green and blue, axis 1 blue and red, axis 2 red
    // and green. The first is for the two edges along the width of the slice, the second for those
    // along its height.
    const unsigned char* first = cache.m_axis == 0 ? kGreen : cache.m_axis == 1 ? kBlue : kRed;
    const unsigned char* second = cache.m_axis == 0 ? kBlue : cache.m_axis == 1 ? kRed : kGreen;
    glColor4ubv(first);
    rc.DrawLine(c[0], c[1]);
    rc.DrawLine(c[2], c[3]);
    glColor4ubv(second);
    rc.DrawLine(c[0], c[2]);
    rc.DrawLine(c[1], c[3]);
}

}  // namespace

template <class T>
std::shared_ptr<boost::multi_array<unsigned int, 2>> WidenSegmentIdImage(const boost::multi_array<T, 2>& image)
{
    // The copy keeps the storage order of the source, so the flat copy below is right and a cell
    // index into data() means the same pixel in both images.
    boost::general_storage_order<2> order(image.storage_order());
    auto wide = std::make_shared<boost::multi_array<unsigned int, 2>>(
        boost::extents[image.shape()[0]][image.shape()[1]], order);
    std::copy_n(image.data(), image.num_elements(), wide->data());
    return wide;
}

// Groups the slice's cells by segment id, for ids of type T. It returns false with the cache
// untouched when the voxel's ids are of another type or there is no id image, which lets the
// caller try the next type.
template <class T>
bool BuildSliceSegmentTable(SliceDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> voxel,
                            const std::shared_ptr<const VoxelSamplerBase>& segmentSampler,
                            const ON_Xform& modelTransform)
{
    if (!IsSegmentType<T>(voxel, segmentSampler.get())) return false;
    std::shared_ptr<boost::multi_array<T, 2>> image;
    if (IsSliceDrawingType(cache.m_sliceType))
        image = GetSliceSegmentIds<T>(cache.m_creator, ShapeSlicePlane(cache.m_plane, modelTransform), voxel,
                                      cache.m_shapeType, segmentSampler.get());
    if (!image) return false;
    if constexpr (std::is_same_v<T, unsigned int>)
        cache.m_segmentIdImage = image;
    else
        cache.m_segmentIdImage = WidenSegmentIdImage(*image);
    auto table = std::make_shared<KyvRasterImage3DSelectionPortion::SegmentTable>();
    cache.m_segmentTable = table;
    const T* keys = image->data();
    std::vector<unsigned int>& cells = table->m_cells;
    cells.resize(image->num_elements());
    std::iota(cells.begin(), cells.end(), 0u);
    // Sorts cell indices, not ids. The sort is not stable, so the order of cells within one
    // segment is not fixed and nothing may depend on it.
    concurrency::parallel_buffered_sort(cells.begin(), cells.end(),
                                        [keys](unsigned int a, unsigned int b) { return keys[a] < keys[b]; });
    // Each new id is recorded with the position in m_cells where its run starts. Ids 5, 3, 5, 3
    // give cells 1 and 3 first, then 0 and 2, and the segments (3, 0) and (5, 2). The test for i
    // == 0 keeps back() from being called on an empty list.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i == 0 || keys[cells[i]] != table->m_segments.back().first)
            table->m_segments.emplace_back(unsigned(keys[cells[i]]), unsigned(i));
    return true;
}

// Builds the table on first use by trying the id types from narrow to wide. If none fits,
// m_segmentTable stays null, and callers have to test for that. An existing table is kept until
// UpdateSliceSegmentBorders resets it.
void EnsureSliceSegmentTable(SliceDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> voxel,
                             const std::shared_ptr<const VoxelSamplerBase>& segmentSampler,
                             const ON_Xform& modelTransform)
{
    if (cache.m_segmentTable) return;
    if (!BuildSliceSegmentTable<unsigned char>(cache, voxel, segmentSampler, modelTransform) &&
        !BuildSliceSegmentTable<unsigned short>(cache, voxel, segmentSampler, modelTransform))
        BuildSliceSegmentTable<unsigned int>(cache, voxel, segmentSampler, modelTransform);
}

// Only the two narrow types are instantiated, since an unsigned int image is stored as it is.
template std::shared_ptr<boost::multi_array<unsigned int, 2>> WidenSegmentIdImage(
    const boost::multi_array<unsigned char, 2>&);
template std::shared_ptr<boost::multi_array<unsigned int, 2>> WidenSegmentIdImage(
    const boost::multi_array<unsigned short, 2>&);

std::shared_ptr<SliceSeparatorImage> GetSliceSegmentSeparator(SliceDisplayCache& cache,
                                                              boost::intrusive_ptr<const KymIVoxel> shape,
                                                              const ON_Xform& transform,
                                                              const std::shared_ptr<const VoxelSamplerBase>& sampler)
{
    // Null means no separators, and the callers then leave their line list empty.
    if (!IsSliceDrawingType(cache.m_sliceType)) return nullptr;
    return cache.m_creator.GetRasterSliceSegmentSeparator(ShapeSlicePlane(cache.m_plane, transform), std::move(shape),
                                                          cache.m_shapeType, sampler.get());
}

std::shared_ptr<SliceSeparatorImage> GetSliceOctreeSeparator(SliceDisplayCache& cache,
                                                             boost::intrusive_ptr<const KymOctree> octree,
                                                             const ON_Xform& transform,
                                                             const std::shared_ptr<const VoxelSamplerBase>& sampler)
{
    if (!IsSliceDrawingType(cache.m_sliceType)) return nullptr;
    return cache.m_creator.GetOctreeSliceSeparator(ShapeSlicePlane(cache.m_plane, transform), std::move(octree),
                                                   sampler.get(), cache.m_shapeType);
}

// Draws the octree cell borders over the slice with the depth test off, since they lie in the same
// plane. The lines are built at the first draw and kept in the cache; an empty list counts as not
// built.
void DrawSliceOctreeLines(KyvRenderingContext& rc, SliceDisplayCache& cache,
                          boost::intrusive_ptr<const KymOctree> octree, const ON_Xform& transform)
{
    rc.DisableDepthTest();
    Ky::ScopeExit depth([&] { rc.EnableDepthTest(); });
    if (cache.m_octreeLines.empty()) {
        const std::shared_ptr<const KyaOctreeVoxel> store = octree->GetOctreeVoxel();
        if (!store) return;
        const std::shared_ptr<MortonOrderSampler> sampler = store->GetMortonOrderSampler();
        // The depth is chosen on the sampler before the separator image is made, because that
        // image is sampled through it.
        KyvModelDrawer::SelectOctreeLineDepth(*sampler, cache.m_shapeType);
        if (const auto image = GetSliceOctreeSeparator(cache, std::move(octree), transform, sampler))
            BuildSeparatorLines(cache, *image, cache.m_octreeLines);
    }
    if (cache.m_octreeLines.empty()) return;
    rc.DrawLineSet(cache.m_octreeLines, boost::none, boost::none, cache.m_octreeVbo, boost::none, boost::none);
}

// Turns the flag bits of each pixel into line segments on the slice rectangle and appends them to
// lines without clearing it. Bit 1 stands for the pixel's edge at higher x and bit 2 for the one
// at higher y.
void BuildSeparatorLines(const SliceDisplayCache& cache, const SliceSeparatorImage& image, std::vector<ON_Line>& lines)
{
    const KyuLimitPlane& rect = cache.m_limitPlane;
    const std::size_t nx = image.shape()[0], ny = image.shape()[1];
    // An empty image has no pixels and would divide by zero below.
    if (nx == 0 || ny == 0) return;
    const double w = rect.Width() / 2, h = rect.Height() / 2;
    const ON_3dPoint a = rect.PointAt(-w, -h), b = rect.PointAt(w, -h), c = rect.PointAt(-w, h);
    const ON_3dVector dx = (b - a) / double(nx), dy = (c - a) / double(ny);
    for (std::size_t j = 0; j < ny; ++j) {
        // The far corner of pixel (0, j).
        ON_3dPoint q = a + double(j + 1) * dy + dx;
        for (std::size_t i = 0; i < nx; ++i, q += dx) {
            const unsigned char v = image[i][j];
            if (v & 1) lines.emplace_back(q, q - dy);
            if (v & 2) lines.emplace_back(q, q - dx);
        }
    }
}

// Draws a selection on the slice: the whole plane if the portion is not a raster slice portion,
// else its cells outlined, or only the borders of its segments. Buffers in the portion are reused
// when valid, which skips building the tile lists.
void DrawSliceHighlight(const KyvModelDrawer& drawer, KyvRenderingContext& rc, SliceDisplayCache& cache,
                        KyvSelectionPortion* selected, const float* color)
{
    rc.DisableLighting();
    rc.DisableDepthTest();
    Ky::ScopeExit restore([&] {
        rc.EnableDepthTest();
        rc.EnableLighting();
    });
    glColor4fv(color);
    const KyuLimitPlane& rect = cache.m_limitPlane;
    auto* portion = dynamic_cast<KyvRasterImage3DSelectionPortion*>(selected);
    if (!portion) {
        rc.DrawPlane(rect);
        return;
    }
    const long nx = long(cache.m_colorImage->shape()[0]), ny = long(cache.m_colorImage->shape()[1]);
    const CSize size(nx, ny);
    const bool borderOnly = drawer.IsDrawSelectedSegmentBorderOnly();
    const double borderWidth = drawer.GetVoxelSegmentBorderWidth();
    const std::vector<unsigned int>& ids = portion->GetIds();
    auto segmentColor = [&](unsigned int id) {
        // The low 16 bits index the colour table, so id 65537 uses entry 1. Alpha is forced to 255
        // so a segment that is hidden by its colour still shows when selected.
        ON_Color c = drawer.GetSegmentColorTable()[id & 0xFFFFu];
        c.SetAlpha(255);
        return c;
    };
    auto outlined = [&](const std::vector<CPoint>& tiles, boost::optional<KyvVboHolder&> holder) {
        // Draws the tiles as outlines. The fill mode has to come back on every exit, or later
        // polygons would be drawn as wires too.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        Ky::ScopeExit fill([] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); });
        rc.DrawTile(rect, size, tiles, cache.geometry, holder);
    };
    if (!borderOnly && portion->m_holder.IsValid()) {
        outlined({}, portion->m_holder);
        return;
    }
    // Buffers are matched to ids by position, so they are reused only when the counts agree and
    // each buffer is valid. Otherwise the lists are built below.
    if (borderOnly && portion->m_holders.size() == ids.size()) {
        bool made = !ids.empty();
        for (const KyvVboHolder& h : portion->m_holders) made = made && h.IsValid();
        if (made) {
            glLineWidth(float(borderWidth));
            for (std::size_t i = 0; i < ids.size(); ++i) {
                rc.SetColor(segmentColor(ids[i]));
                rc.DrawTileBorder(rect, size, {}, cache.geometry, portion->m_holders[i]);
            }
            glLineWidth(1.0f);
            return;
        }
    }
    // Tile lists; cells past the slice are dropped, the tile drawing refuses them.
    const std::size_t cellCount = std::size_t(nx) * std::size_t(ny);
    // Cells are numbered along x first: with nx = 5, cell 13 is tile (3, 2).
    auto tileOf = [&](unsigned int c) { return CPoint(long(c % unsigned(nx)), long(c / unsigned(nx))); };
    // Border drawing with a segment table needs a list per id, as each segment has its own colour.
    // Otherwise all cells share one list, which exists even when there are no ids.
    std::vector<std::vector<CPoint>> lists(portion->m_segmentTable && borderOnly ? std::max<std::size_t>(ids.size(), 1)
                                                                                 : 1);
    if (!portion->m_segmentTable) {
        for (unsigned int c : ids)
            if (c < cellCount) lists[0].push_back(tileOf(c));
    } else {
        for (std::size_t i = 0; i < ids.size(); ++i)
            for (unsigned int c : portion->m_segmentTable->FindCellRange(ids[i]))
                if (c < cellCount) lists[std::min(i, lists.size() - 1)].push_back(tileOf(c));
    }
    if (!borderOnly) {
        // Small selections are drawn directly each time; only those above the portion's limit are
        // worth a buffer.
        const bool useHolder = lists[0].size() > portion->GetMinimumCountToUseVbo();
        outlined(lists[0], useHolder ? boost::optional<KyvVboHolder&>(portion->m_holder) : boost::none);
        return;
    }
    if (borderWidth == 0) return;
    glLineWidth(float(borderWidth));
    // One buffer per id, which is the size the reuse test above expects on the next draw.
    portion->m_holders.resize(ids.size());
    KY_GL_CHECK();
    for (std::size_t i = 0; i < lists.size() && i < ids.size(); ++i) {
        if (lists[i].empty()) continue;
        rc.SetColor(segmentColor(ids[i]));
        rc.DrawTileBorder(rect, size, lists[i], cache.geometry, portion->m_holders[i]);
    }
    glLineWidth(1.0f);
}

// Made on the first pick and kept, since normal drawing does not need these ids.
// CreateRasterImage3DSelectionPortion copies them when they are there.
void EnsureSliceIds(SliceDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> shape, const ON_Xform& transform)
{
    if (!cache.m_sliceIds && IsSliceDrawingType(cache.m_sliceType))
        cache.m_sliceIds =
            cache.m_creator.GetSliceId(ShapeSlicePlane(cache.m_plane, transform), shape, cache.m_shapeType);
}

VoxelExtents SliceVoxelShape(boost::intrusive_ptr<const KymIVoxel> shape, Slice::ShapeType shapeType)
{
    // Reads the extents from a temporary slicer, so that caches are compared by the size the
    // slicer sees for this shape type.
    return ISlicer(std::move(shape), shapeType).m_shape;
}

// Tests what cannot be refreshed in place: plane, axis, slice type, alpha handling and voxel
// extents. A mismatch makes SliceCacheFor build a new cache. The model transform is compared there
// as well, not here.
bool SliceDisplayCache::IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const
{
    const auto& [plane, axis] = drawer->GetDrawSliceRasterImage3DPlane();
    if (!(plane == m_plane) || axis != m_axis) return false;
    if (drawer->GetDrawSliceType() != m_sliceType) return false;
    if (drawer->GetStatus()->IsIgnoreAlphaForSliceVoxel() != m_ignoreAlpha) return false;
    const auto* voxel = dynamic_cast<const KymIVoxel*>(shape);
    return voxel && SliceVoxelShape(voxel, drawer->GetSliceShapeType()) == m_voxelShape;
}

void SliceDisplayCache::OnDestory(KyvRenderingContext* rc)
{
    // rc may be null or belong to another context; the texture is then queued for its owner
    // instead of being deleted here.
    ReleaseSliceTexture(*this, rc);
}

std::unique_ptr<KyvModelDrawer::DisplayCache> SliceDisplayCacheCreator::Create(const KymShape* shape)
{
    auto cache = std::make_unique<SliceDisplayCache>();
    // Only the link to the shape is set here. SliceCacheFor fills in plane, type, transform and
    // images once the cache is linked.
    cache->SetData(shape);
    return cache;
}

}  // namespace detail

namespace detail {
namespace {

// The pick pass's tiles of a slice's parts under GL selection: one name per segment, its cells drawn together
// (a large segment's from a buffer of its own).
void DrawSliceSegmentTiles(KyvRenderingContext& rc, SliceDisplayCache& cache, const KyuLimitPlane& rect, long nx,
                           const CSize& size)
{
    const auto& table = *cache.m_segmentTable;
    // One buffer slot per segment, in table order. The segment table must have been built by the
    // caller.
    cache.m_cellVbos.resize(table.m_segments.size());
    std::vector<CPoint> tiles;
    for (std::size_t i = 0; i < table.m_segments.size(); ++i) {
        const auto range = table.GetCellRange(i);
        if (range.empty()) continue;
        const std::size_t cells = std::size_t(std::distance(range.begin(), range.end()));
        // A segment of 1024 cells or fewer is drawn without a buffer; one cell more and it gets
        // its own, kept for the next pick.
        KyvVboHolder* holder = cells > 1024 ? &cache.m_cellVbos[i] : nullptr;
        tiles.clear();
        // A valid buffer already holds the tiles, so the list stays empty then.
        if (!holder || !holder->IsValid())
            for (unsigned int c : range) tiles.push_back(CPoint(long(c % unsigned(nx)), long(c / unsigned(nx))));
        // Names follow the triangle codes, two for each cell. A segment starting with cell 7 gets
        // 14, which OnCreateRasterImage3DSelectionPortion halves to 7 and looks up in the id
        // image. Any cell of the segment would lead to the same id.
        glPushName(GLuint(2 * *range.begin()));
        rc.DrawTile(rect, size, tiles, cache.geometry, holder ? boost::optional<KyvVboHolder&>(*holder) : boost::none);
        glPopName();
    }
}

// The pick pass's tiles of a slice under GL selection: one name per cell.
void DrawSliceCellTiles(KyvRenderingContext& rc, SliceDisplayCache& cache, const KyuLimitPlane& rect, long nx, long ny)
{
    const CSize size(nx, ny);
    std::vector<CPoint> tile(1);
    for (long y = 0; y < ny; ++y)
        for (long x = 0; x < nx; ++x) {
            tile[0] = CPoint(x, y);
            // Twice the cell number, the code of the first of its two triangles: with nx = 5, cell
            // (3, 2) is 13 and its name 26.
            glPushName(GLuint(2 * (y * nx + x)));
            rc.DrawTile(rect, size, tile, cache.geometry, boost::none);
            glPopName();
        }
}

// The slice's colour image as a texture on the quad of its corners, unlit and without filtering.
void DrawSliceTexture(KyvRenderingContext& rc, const SliceDisplayCache& cache, const std::array<ON_3dPoint, 4>& corners)
{
    rc.DisableLighting();
    rc.EnableAlphaTest();
    rc.EnableTexture2D();
    rc.BindTexture2D(cache.m_texture);
    Ky::ScopeExit restore([&] {
        rc.EnableLighting();
        rc.DisableAlphaTest();
        rc.DisableTexture2D();
        rc.BindTexture2D(0);
    });
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Takes the colours from the texture alone, so whatever colour was set before does not tint
    // the slice.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The corners are stored row by row, so the fan visits them as 0, 1, 3, 2 to go round the
    // edge. In stored order the outline would cross itself.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2d(0, 0);
    glVertex3dv(&corners[0].x);
    glTexCoord2d(1, 0);
    glVertex3dv(&corners[1].x);
    glTexCoord2d(1, 1);
    glVertex3dv(&corners[3].x);
    glTexCoord2d(0, 1);
    glVertex3dv(&corners[2].x);
    glEnd();
}

// The segments' borders over the slice, on top of everything.
void DrawSliceSegmentBorders(KyvRenderingContext& rc, SliceDisplayCache& cache, double width, const ON_Color& color)
{
    // Zero width, a fully transparent colour or an empty line list draws nothing and changes no GL
    // state.
    if (!(width > 0 && color.Alpha() != 0 && !cache.m_borderLines.empty())) return;
    rc.DisableDepthTest();
    glLineWidth(static_cast<float>(width));
    rc.SetColor(color);
    rc.DrawLineSet(cache.m_borderLines, boost::none, boost::none, cache.m_borderVbo, boost::none, boost::none);
    rc.EnableDepthTest();
}

}  // namespace
}  // namespace detail

// Draws the voxel's slice for one of three purposes: picking, highlighting a selection, or normal
// display with image, borders, octree lines and frame. The cache is brought up to date first, and
// the clip planes are on for all three.
void KyvModelDrawer::OnDrawVolumeAsSlice(boost::intrusive_ptr<KymIVoxel> voxel)
{
    // Textures of caches let go outside a frame of this context.
    detail::DeletePendingGLObjects();
    auto* cache = static_cast<detail::SliceDisplayCache*>(SliceCacheFor(voxel));
    const KyuLimitPlane& rect = cache->m_limitPlane;
    // BuildSliceTexture sets m_colorImage before m_texture, so past this test the pick and
    // highlight code can read the image size.
    if (rect.Width() == 0 || rect.Height() == 0 || cache->m_texture == 0) return;

    for (std::uint32_t i = 0; i < detail::kSliceClipPlaneCount; ++i) {
        // GL transforms the equation by the modelview matrix current at this call, so the matrix
        // for the shape has to be in place already.
        glClipPlane(GL_CLIP_PLANE0 + i, cache->m_clipEquations[i].data());
        glEnable(GL_CLIP_PLANE0 + i);
    }
    if (m_pPickOperation) m_pPickOperation->SyncClipSetting();
    // Turns the planes off on each return below and then tells the pick operation again, so its
    // clip state follows the GL state both ways.
    Ky::ScopeExit planesOff([&] {
        for (std::uint32_t i = 0; i < detail::kSliceClipPlaneCount; ++i) glDisable(GL_CLIP_PLANE0 + i);
        if (m_pPickOperation) m_pPickOperation->SyncClipSetting();
    });
    if (m_pPickOperation) {
        DrawSlicePick(voxel, *cache);
        return;
    }
    if (IsDrawingSelectedElement()) {
        DrawSliceHighlight(*this, *m_pRC, *cache, m_pDrawingSelection->GetPortion().get(), m_selectionColor);
        return;
    }

    const double w = rect.Width() / 2, h = rect.Height() / 2;
    // Order: low x and low y, high x and low y, low x and high y, both high. DrawSliceTexture and
    // DrawSliceFrame rely on it.
    const std::array<ON_3dPoint, 4> corners = {rect.PointAt(-w, -h), rect.PointAt(w, -h), rect.PointAt(-w, h),
                                               rect.PointAt(w, h)};
    detail::DrawSliceTexture(*m_pRC, *cache, corners);
    // DrawSliceTexture switches lighting back on when it returns, so it must be turned off again
    // for the lines.
    m_pRC->DisableLighting();
    const double borderWidth = GetVoxelSegmentBorderWidth();
    const ON_Color borderColor = GetVoxelSegmentBorderColor();
    detail::DrawSliceSegmentBorders(*m_pRC, *cache, borderWidth, borderColor);
    OnDrawOctreeLines(voxel);
    if (IsShowBoundingBox()) detail::DrawSliceFrame(*m_pRC, *cache, rect, corners);
    m_pRC->EnableLighting();
}

// The voxel's slice cache, brought up to date or made anew; a remade cache of the same image size keeps the
// old one's tile buffer.
KyvModelDrawer::DisplayCache* KyvModelDrawer::SliceCacheFor(boost::intrusive_ptr<KymIVoxel> voxel)
{
    detail::SliceDisplayCache* cache = nullptr;
    KyvVboHolder keptTiles;
    std::array<std::size_t, 2> keptSize{0, 0};
    bool keep = false;
    // A cache that is still valid under the same transform is refreshed in place, with image and
    // borders updated independently, since each has its own counts.
    if (auto it = m_displayCaches.find(voxel.get()); it != m_displayCaches.end()) {
        auto* slice = dynamic_cast<detail::SliceDisplayCache*>(it->second.get());
        if (slice && IsValidDisplayCache(voxel.get(), *slice) && slice->m_modelTransform == m_xform) {
            cache = slice;
            if (!detail::IsSliceImageCurrent(*cache, *this, *voxel))
                detail::UpdateSliceImage(*this, voxel, *cache, m_xform, *m_pRC);
            if (m_status->GetSegmentSamplerCount() != cache->m_segmentSamplerCount ||
                voxel->GetSegmentBorderChangedCount() != cache->m_segmentBorderChangedCount)
                detail::UpdateSliceSegmentBorders(*this, voxel, *cache, m_xform);
            return cache;
        }
        if (slice) {
            // The tile buffer and image size are taken out before DestroyDisplayCache, which ends
            // the old cache.
            keptTiles = std::move(slice->m_tileVbo);
            if (slice->m_colorImage) keptSize = {slice->m_colorImage->shape()[0], slice->m_colorImage->shape()[1]};
            keep = true;
        }
        DestroyDisplayCache(it);
    }
    detail::SliceDisplayCacheCreator creator;
    cache = static_cast<detail::SliceDisplayCache*>(LinkDisplayCache(voxel.get(), &creator));
    cache->m_shapeType = GetSliceShapeType();
    std::tie(cache->m_plane, cache->m_axis) = GetDrawSliceRasterImage3DPlane();
    cache->m_sliceType = GetDrawSliceType();
    cache->m_modelTransform = m_xform;
    detail::SetClippingBox(*cache, voxel);
    // Fills m_limitPlane, which must be done before the borders are built, as BuildSeparatorLines
    // places its lines on that rectangle.
    if (detail::IsSliceDrawingType(cache->m_sliceType))
        cache->m_creator.GetSlicePlane(detail::ShapeSlicePlane(cache->m_plane, m_xform), voxel, cache->m_limitPlane);
    cache->m_ignoreAlpha = IsIgnoreAlphaForSliceVoxel();
    detail::UpdateSliceImage(*this, voxel, *cache, m_xform, *m_pRC);
    detail::UpdateSliceSegmentBorders(*this, voxel, *cache, m_xform);
    if (keep && cache->m_colorImage && cache->m_colorImage->shape()[0] == keptSize[0] &&
        cache->m_colorImage->shape()[1] == keptSize[1])
        cache->m_tileVbo = std::move(keptTiles);
    return cache;
}

// The pick pass of a slice: the whole plane as one shape, or its cells (two triangles each) by tile buffer, by
// segment or one by one under GL selection.
void KyvModelDrawer::DrawSlicePick(boost::intrusive_ptr<KymIVoxel> voxel, DisplayCache& sliceCache)
{
    // OnDrawVolumeAsSlice calls this only with a texture present, so m_colorImage is set for the
    // size below.
    auto& cache = static_cast<detail::SliceDisplayCache&>(sliceCache);
    const KyuLimitPlane& rect = cache.m_limitPlane;
    m_pRC->DisableLighting();
    Ky::ScopeExit relight([&] { m_pRC->EnableLighting(); });
    const KycPickFilter& filter = *GetPickFilter();
    // With neither slice filter on, only the voxel as a whole can be picked, so one plane is
    // enough and no cell numbering is needed.
    if (!filter.m_bVolumeSlice && !filter.m_bVolumeSlicePart) {
        if (PickShape(voxel, 2, 0, 0)) m_pRC->DrawPlane(rect);
        return;
    }
    // Made now so that a selection portion created from this pick finds the slice ids in the
    // cache.
    detail::EnsureSliceIds(cache, voxel, m_xform);
    const long nx = long(cache.m_colorImage->shape()[0]), ny = long(cache.m_colorImage->shape()[1]);
    const CSize size(nx, ny);
    // Announces two triangles for each cell: a slice of 100 by 50 pixels gives 10000.
    if (!PickShape(voxel, 2, unsigned(nx * ny * 2), 0)) return;
    if (filter.m_bVolumeSlicePart) {
        detail::EnsureSliceSegmentTable(cache, voxel, GetSegmentSamplerForSlice(), m_xform);
        if (!cache.m_segmentTable) throw std::runtime_error("invalid segment");
    }
    // Without GL selection all cells go out in one buffered draw. Under GL selection each name
    // needs its own draw; the segment branch implies m_bVolumeSlicePart, so the table checked
    // above is there. If both filters are on, cells win.
    if (!IsGLSelectPick())
        m_pRC->DrawTile(rect, size, boost::none, cache.geometry, cache.m_tileVbo);
    else if (!filter.m_bVolumeSlice)
        detail::DrawSliceSegmentTiles(*m_pRC, cache, rect, nx, size);
    else
        detail::DrawSliceCellTiles(*m_pRC, cache, rect, nx, ny);
}

// Turns the triangle codes of a pick into cell numbers, or into segment ids if segment is set, and
// builds the portion from them. Without a cache or colour image the result is null.
KyvModelDrawer::Portion KyvModelDrawer::OnCreateRasterImage3DSelectionPortion(boost::intrusive_ptr<KymIVoxel> voxel,
                                                                              const std::vector<unsigned>& codes,
                                                                              bool segment, KyvRenderingContext* rc)
{
    auto* cache = dynamic_cast<detail::SliceDisplayCache*>(FindLinkedDisplayCache(voxel.get()));
    if (!cache || !cache->m_colorImage) return nullptr;
    // Codes are two triangles a pixel; a remade cache may be smaller than the pass the codes came from.
    const std::size_t pixels = cache->m_colorImage->num_elements();
    std::vector<unsigned> mapped;
    mapped.reserve(codes.size());
    if (segment) {
        if (!cache->m_segmentIdImage)
            detail::EnsureSliceSegmentTable(*cache, voxel, GetSegmentSamplerForSlice(), cache->m_modelTransform);
        // The id image must have as many pixels as the colour image the codes refer to; if not, no
        // code is mapped and the portion ends up empty.
        if (cache->m_segmentIdImage && cache->m_segmentIdImage->num_elements() == pixels) {
            const unsigned int* ids = cache->m_segmentIdImage->data();
            for (unsigned c : codes)
                if ((c >> 1) < pixels) mapped.push_back(ids[c >> 1]);
        }
    } else {
        for (unsigned c : codes)
            if ((c >> 1) < pixels) mapped.push_back(c >> 1);
    }
    return CreateRasterImage3DSelectionPortion(voxel, mapped, segment, rc);
}

// Builds a portion from cell numbers or segment ids. If the voxel has no slice cache yet and rc is
// given, the slice is drawn once to create it; without either, the result is null.
KyvModelDrawer::Portion KyvModelDrawer::CreateRasterImage3DSelectionPortion(boost::intrusive_ptr<KymIVoxel> voxel,
                                                                            const std::vector<unsigned>& ids,
                                                                            bool segment, KyvRenderingContext* rc)
{
    KyvRenderingContext* const previous = m_pRC;
    // The drawing functions work through m_pRC, so it is switched to rc for this call and put back
    // on every exit.
    m_pRC = rc;
    Ky::ScopeExit restore([&] { m_pRC = previous; });
    auto find = [&] { return dynamic_cast<detail::SliceDisplayCache*>(FindLinkedDisplayCache(voxel.get())); };
    detail::SliceDisplayCache* cache = find();
    if (!cache && rc) {
        // A frame is started only if none is running, and only a frame started here is ended here.
        const bool begun = !rc->IsDrawing();
        if (begun) {
            auto dc = GetAutoReleaseDC(rc->GetView());
            if (!rc->BeginDraw(dc.get(), true)) return nullptr;
        }
        Ky::ScopeExit end([&] {
            if (begun) rc->EndDraw(nullptr, false);
        });
        OnDrawVolumeAsSlice(voxel);
        cache = find();
    }
    if (!cache) return nullptr;
    auto portion = std::make_shared<KyvRasterImage3DSelectionPortion>();
    portion->m_plane = cache->m_limitPlane;
    // The ids are there only if a pick pass made them; otherwise the portion has none. The storage
    // order is kept so the flat copy leaves each id at its pixel.
    if (const auto& ids64 = cache->m_sliceIds) {
        // The portion keeps its ids as std::uint64_t, a type of its own.
        boost::general_storage_order<2> order(ids64->storage_order());
        portion->m_sliceIds = std::make_shared<boost::multi_array<std::uint64_t, 2>>(
            boost::extents[ids64->shape()[0]][ids64->shape()[1]], order);
        std::copy_n(ids64->data(), ids64->num_elements(), portion->m_sliceIds->data());
    }
    std::vector<unsigned> sorted = ids;
    if (!segment) {
        // Cells past the slice would be refused by the tile drawing of every highlight.
        const std::size_t pixels = cache->m_colorImage ? cache->m_colorImage->num_elements() : 0;
        std::erase_if(sorted, [pixels](unsigned c) { return c >= pixels; });
    } else {
        // Outside a frame the slice's own transform, not whatever the drawer was left with.
        if (!cache->m_segmentTable)
            detail::EnsureSliceSegmentTable(*cache, voxel, GetSegmentSamplerForSlice(), cache->m_modelTransform);
        // The portion shares the table with the cache. When the cache resets its pointer, the
        // portion keeps the old table alive.
        portion->m_segmentTable = cache->m_segmentTable;
    }
    concurrency::parallel_buffered_sort(sorted.begin(), sorted.end());
    // unique removes only neighbours, hence the sort before it: 7, 3, 7 becomes 3, 7. The
    // highlight buffers are matched to ids by position, so the order must stay fixed afterwards.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    portion->SetIds(std::move(sorted));
    return portion;
}

}  // namespace Ky

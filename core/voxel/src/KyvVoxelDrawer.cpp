// The model drawer's voxel shapes: the entry of the shape walk, the voxel box frame, the volume drawing through
// the GLSL renderer with its display cache, the octree cell lines over the volume, and the renderer accessors.
#include <GL/glew.h>

#include <afx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "SliceDisplayCache.h"
#include "VoxelDisplayCache.h"
#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyfoundation/ScopeExit.h"
#include "kymodel/KymOctree.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/ShapeDowncast.h"
#include "kyrender/VideoMemory.h"
#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/MortonOrderSampler.h"

namespace Ky {

namespace detail {

namespace {

// Draws voxel shapes either as slices or as a volume rendered from 3D textures, then adds the box
// frame. For a volume, OnDrawVolumeAsVoxel finds or makes a display cache per shape; the first
// drawing searches for a reduction level that fits the GPU, and later ones upload only what the
// stored change counts show to be out of date. Memory limits and a shader failure are kept in one
// state shared by the drawers. Octree lines come last, cut by the voxel box and drawn from a
// buffer in the same cache.
constexpr int kVoxelSetupTries = 20;
constexpr double kVoxelMemoryCapMB = 2867.2;
constexpr double kVoxelVideoMemoryShare = 0.4;
constexpr unsigned int kGLOutOfMemory = 1285;
constexpr std::uint32_t kClipPlaneCount = 6;
const wchar_t* const kVoxelGLFailureText =
    L"このメッセージが呼ばれないように改良する予定です。\nこのメッセージを見た方は他の開発者に連絡して下さい。";

// On a tie the lower axis wins, since only a strictly larger count replaces it.
std::size_t LargestAxis(const VoxelExtents& counts)
{
    std::size_t m = 0;
    for (std::size_t a = 1; a < 3; ++a)
        if (counts[a] > counts[m]) m = a;
    return m;
}

void ReduceVolumeToLevel(VoxelHolder& holder, int level)
{
    if (level > 0) holder.Reduce(GetReductionFactors(holder.VoxelShape(), level));
}

// The segments have their own extents, so their factors are worked out separately from the
// volume's. A holder without segments is left alone.
void ReduceSegmentsToLevel(VoxelHolder& holder, int level)
{
    SegmentHolder* segments = holder.GetSegmentHolder();
    if (level > 0 && segments) segments->Reduce(GetReductionFactors(segments->VoxelShape(), level));
}

bool HasZeroCount(const VoxelExtents& counts)
{
    return counts[0] == 0 || counts[1] == 0 || counts[2] == 0;
}

template <std::size_t N>
std::array<ON_Color, N> FirstColors(const KyvModelDrawer::ColorTable& table)
{
    std::array<ON_Color, N> first;
    std::copy_n(table.begin(), N, first.begin());
    return first;
}

// Files the change counts and the quantizer and blender in use, which NeedsVolumeUpload compares
// on the next drawing. The cell type picks the 8-bit or 16-bit overload; a volume with an empty
// axis is sent as a null pointer without asking for its data.
void UploadVolumes(VoxelDisplayCache& cache, VoxelHolder& holder, bool linear)
{
    cache.m_volumeChangedCount = holder.GetShape()->GetVolumeChangedCount();
    cache.m_quantizer = holder.GetVoxelQuantizer();
    cache.m_quantizerChangedCount = cache.m_quantizer ? cache.m_quantizer->GetChangedCount() : kUnsetCount64;
    cache.m_blender = holder.GetVoxelBlender();
    cache.m_blenderChangedCount = cache.m_blender ? cache.m_blender->GetChangedCount() : kUnsetCount64;
    const VoxelExtents counts = holder.VoxelShape();
    if (HasZeroCount(counts))
        cache.m_renderer->SetVolumes(static_cast<const unsigned char*>(nullptr), counts, linear);
    else if (holder.IsByte())
        cache.m_renderer->SetVolumes(static_cast<const unsigned char*>(holder.GetData()), counts, linear);
    else
        cache.m_renderer->SetVolumes(static_cast<const unsigned short*>(holder.GetData()), counts, linear);
}

// Missing or empty segments are sent as a null pointer. With a segment type other than these two
// nothing is sent, yet the count is filed, so the drawing doesn't try again each time.
void UploadSegments(VoxelDisplayCache& cache, VoxelHolder& holder)
{
    const KymIVoxel& shape = *holder.GetShape();
    cache.m_segmentChangedCount = shape.GetSegmentChangedCount();
    SegmentHolder* segments = holder.GetSegmentHolder();
    const VoxelExtents counts = segments ? segments->VoxelShape() : VoxelExtents{0, 0, 0};
    const void* data = segments && !HasZeroCount(counts) ? segments->GetData() : nullptr;
    if (shape.GetSegmentType() == typeid(unsigned char))
        cache.m_renderer->SetSegments(static_cast<const unsigned char*>(data), counts);
    else if (shape.GetSegmentType() == typeid(unsigned short))
        cache.m_renderer->SetSegments(static_cast<const unsigned short*>(data), counts);
}

// Byte cells can address only 256 colours, so just the start of the table is sent for them.
void UploadVolumeColors(VoxelDisplayCache& cache, const VoxelHolder& holder, const KyvModelDrawerStatus& status,
                        const KyvModelDrawer::ColorTable& table)
{
    cache.m_volumeColorTableCount = status.GetVolumeColorTableCount();
    if (holder.IsByte())
        cache.m_renderer->SetVolumeColors(FirstColors<256>(table));
    else
        cache.m_renderer->SetVolumeColors(table);
}

void UploadSegmentColors(VoxelDisplayCache& cache, const VoxelHolder& holder, const KyvModelDrawerStatus& status,
                         const KyvModelDrawer::ColorTable& table)
{
    cache.m_segmentColorTableCount = status.GetSegmentColorTableCount();
    const std::type_info& type = holder.GetShape()->GetSegmentType();
    if (type == typeid(unsigned char))
        cache.m_renderer->SetSegmentColors(FirstColors<256>(table));
    else if (type == typeid(unsigned short))
        cache.m_renderer->SetSegmentColors(table);
}

bool IsVolumeColorTableChanged(const VoxelDisplayCache& cache, const KyvModelDrawerStatus& status)
{
    return cache.m_volumeColorTableCount != status.GetVolumeColorTableCount();
}

bool IsSegmentColorTableChanged(const VoxelDisplayCache& cache, const KyvModelDrawerStatus& status)
{
    return cache.m_segmentColorTableCount != status.GetSegmentColorTableCount();
}

bool NeedsVolumeUpload(const VoxelDisplayCache& cache, const VoxelHolder& holder,
                       const std::shared_ptr<const VoxelPrimitiveQuantizer>& quantizer,
                       const std::shared_ptr<const VoxelElementBlender>& blender, bool linear)
{
    // The pointers are compared first, so a quantizer that has since become null returns true
    // before it could be dereferenced.
    if (cache.m_quantizer &&
        (quantizer != cache.m_quantizer || quantizer->GetChangedCount() != cache.m_quantizerChangedCount))
        return true;
    if (cache.m_blender && (blender != cache.m_blender || blender->GetChangedCount() != cache.m_blenderChangedCount))
        return true;
    // The filter mode is handed over together with the cells, so switching it takes a new upload
    // even when the data is unchanged.
    if (cache.m_renderer->IsVolumeLinier() != linear) return true;
    return holder.GetShape()->GetVolumeChangedCount() != cache.m_volumeChangedCount;
}

void ExecVoxelRenderer(VoxelDisplayCache& cache, const KyvModelDrawer::ScreeningOperator* screening,
                       const KymIVoxel& shape, KyvRenderingContext* context)
{
    // The unit cube onto the voxel box: columns X, Y, Z and the origin.
    const ON_3dVector& x = shape.GetVectorX();
    const ON_3dVector& y = shape.GetVectorY();
    const ON_3dVector& z = shape.GetVectorZ();
    const ON_3dPoint& o = shape.GetOrigin();
    const float model[16] = {float(x.x), float(x.y), float(x.z), 0, float(y.x), float(y.y), float(y.z), 0,
                             float(z.x), float(z.y), float(z.z), 0, float(o.x), float(o.y), float(o.z), 1};
    KyvVoxelRenderer& renderer = *cache.m_renderer;
    const std::size_t saved = renderer.GetNumOfLayers();
    // Screening lowers the layer count for this pass only. Without the restore, the next pass
    // would take the lowered count as its starting point and thin the layers again. The scope exit
    // also covers an exception from Exec, after which setup may retry with the same renderer.
    Ky::ScopeExit restoreLayers([&] { renderer.SetNumOfLayers(saved); });
    if (screening) renderer.SetNumOfLayers(screening->GetScreenedCount(2, false, static_cast<unsigned>(saved)));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Sets the matrix mode again before popping, in case Exec left another one current; the pop
    // has to hit the stack that was pushed.
    Ky::ScopeExit pop([] {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    });
    glMultMatrixf(model);
    renderer.Exec(context);
}

}  // namespace

// A function-local static, so a shader failure met by one drawer stops volume drawing in the
// others too.
VoxelVolumeDrawingState& GetVoxelVolumeDrawingState()
{
    static VoxelVolumeDrawingState state;
    return state;
}

// Counts one byte per cell for byte data and two otherwise. A 1024 x 1024 x 512 volume of 16-bit
// cells gives 1024 MB, and byte segments of the same extents bring it to 1536 MB.
double EstimateVoxelMemoryMB(const VoxelHolder& holder)
{
    auto bytes = [](const VoxelExtents& counts, bool byte) {
        return counts[0] == 0 ? 0.0 : double(counts[0]) * double(counts[1]) * double(counts[2]) * (byte ? 1.0 : 2.0);
    };
    double total = bytes(holder.VoxelShape(), holder.IsByte());
    if (const SegmentHolder* segments = holder.GetSegmentHolder(); segments && segments->VoxelShape()[0] != 0)
        total += bytes(segments->VoxelShape(), segments->IsByte());
    return total / (1024.0 * 1024.0);
}

// Returns how many reduction steps to apply, or -1 when the tries run out. Each step is taken to
// halve the memory. For 4096 x 512 x 512 cells of 2048 MB, a texture limit of 2048 and 2048 MB of
// video memory, the first step halves the long axis; 1024 MB still exceeds 40 percent, 819.2 MB,
// so a second follows and 512 MB fits. The tries are shared with the caller's upload attempts, so
// both draw on one budget.
int ChooseVoxelReductionLevel(VoxelExtents counts, double megabytes, int max3DTextureSize, double videoMemoryMB,
                              int& tries)
{
    int pending = 0;
    for (; tries < kVoxelSetupTries; ++tries) {
        const std::size_t m = LargestAxis(counts);
        if (max3DTextureSize > 0 && counts[m] > static_cast<std::size_t>(max3DTextureSize)) {
            counts[m] /= 2;
            ++pending;
            continue;
        }
        const double share = megabytes / std::pow(2.0, pending);
        // A video memory of zero or less means the size is unknown, and then the fixed cap decides
        // alone.
        if (share >= kVoxelMemoryCapMB || (videoMemoryMB > 0 && share > kVoxelVideoMemoryShare * videoMemoryMB)) {
            ++pending;
            continue;
        }
        return pending;
    }
    return -1;
}

// Type 2 is the mode in which OnDrawVolume takes the voxel path, so the cache becomes invalid when
// the drawer changes to slices.
bool VoxelDisplayCache::IsValid(const KymShape*, const KyvModelDrawer* drawer) const
{
    return drawer->GetDrawSliceType() == 2;
}

std::unique_ptr<KyvModelDrawer::DisplayCache> VoxelDisplayCacheCreator::Create(const KymShape* shape)
{
    auto cache = std::make_unique<VoxelDisplayCache>(m_holder, m_renderer, m_quantizer, m_blender);
    cache->SetData(shape);
    return cache;
}

// Fills six planes facing into the box, the low sides at 0 to 2 and the high sides at 3 to 5.
// OpenGL keeps points where the equation is zero or more.
void SetClippingBox(ClippingDisplayCache& cache, boost::intrusive_ptr<const KymIVoxel> shape)
{
    // The margin is a share of each edge, not a length: an edge of 200 moves its two planes
    // outward by 0.002. Without it, rounding could cut away lines that lie exactly on a face.
    constexpr double kMargin = 1e-5;
    const ON_3dPoint o = shape->GetOrigin();
    const ON_3dVector v[3] = {shape->GetVectorX(), shape->GetVectorY(), shape->GetVectorZ()};
    for (int k = 0; k < 3; ++k) {
        ON_3dVector unit = v[k];
        unit.Unitize();
        // The equations keep what lies on a face; the planes themselves lie on the faces.
        const ON_Plane low(o - kMargin * v[k], unit);
        const ON_Plane high(o + v[k] + kMargin * v[k], -unit);
        const ON_Plane* moved[2] = {&low, &high};
        for (int side = 0; side < 2; ++side) {
            const ON_PlaneEquation& e = moved[side]->plane_equation;
            cache.m_clipEquations[static_cast<std::size_t>(k + 3 * side)] = {e.x, e.y, e.z, e.d};
        }
        cache.m_clipPlanes[static_cast<std::size_t>(k)] = ON_Plane(o, unit);
        cache.m_clipPlanes[static_cast<std::size_t>(k + 3)] = ON_Plane(o + v[k], -unit);
    }
}

}  // namespace detail

void KyvModelDrawer::OnDrawVolume(boost::intrusive_ptr<KymIVoxel> voxel)
{
    if (IsDrawn(voxel.get())) return;
    // Stamped ahead of the pick filter, so a volume the filter leaves out carries this drawing's
    // id as well.
    voxel->SetLastDrawer(this, m_drawID);
    if (m_pPickOperation) {
        const KycPickFilter& filter = *GetPickFilter();
        // Either flag is enough to let the volume through.
        if (!filter.m_bVolume && !filter.m_bBody) return;
    }
    if (GetDrawSliceType() == 2)
        OnDrawVolumeAsVoxel(voxel);
    else
        OnDrawVolumeAsSlice(voxel);
    // The voxel path has switched its clip planes off by the time it returns, so they can't cut
    // the frame.
    OnDrawVoxelFrame(voxel->GetOrigin(), {voxel->GetVectorX(), voxel->GetVectorY(), voxel->GetVectorZ()});
}

// Draws four parallel edges per direction, red along the first vector, green along the second and
// blue along the third. A corner is the origin plus the chosen vectors: corner(1, 0, 1) is origin
// + v[0] + v[2].
void KyvModelDrawer::OnDrawVoxelFrame(const ON_3dPoint& origin, const std::array<ON_3dVector, 3>& v)
{
    if (m_pPickOperation || IsDrawingSelectedElement() || !IsShowBoundingBox()) return;
    auto corner = [&](int i, int j, int k) { return origin + double(i) * v[0] + double(j) * v[1] + double(k) * v[2]; };
    m_pRC->DisableLighting();
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            glColor4ub(255, 0, 0, 255);
            m_pRC->DrawLine(corner(0, a, b), corner(1, a, b));
        }
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            glColor4ub(0, 255, 0, 255);
            m_pRC->DrawLine(corner(a, 0, b), corner(a, 1, b));
        }
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            glColor4ub(0, 0, 255, 255);
            m_pRC->DrawLine(corner(a, b, 0), corner(a, b, 1));
        }
    m_pRC->EnableLighting();
}

// Uploads what is needed, renders the volume, then draws the octree lines inside the clip planes.
// Picking takes the early return, so no volume is rendered for it.
void KyvModelDrawer::OnDrawVolumeAsVoxel(boost::intrusive_ptr<KymIVoxel> voxel)
{
    detail::VoxelVolumeDrawingState& state = detail::GetVoxelVolumeDrawingState();
    if (state.failed || !KyvVoxelRenderer::IsAvailableGLVersion() || m_pPickOperation) return;
    const std::shared_ptr<detail::VoxelHolder> holder =
        detail::MakeVoxelHolder(voxel, GetVoxelQuantizer(), GetVoxelBlender());

    DisplayCache* found = FindLinkedDisplayCache(voxel.get());
    auto* cache = dynamic_cast<detail::VoxelDisplayCache*>(found);
    // A cache of the other kind or for other extents can't be reused. The comparison has to come
    // before the holder is reduced further down; reduced extents would look like a new volume and
    // rebuild the cache at each drawing.
    if (found && (!cache || cache->m_holderShape != holder->VoxelShape())) {
        // A slice cache frees its texture on the way out as well.
        DestroyDisplayCache(m_displayCaches.find(voxel.get()));
        cache = nullptr;
    }
    if (!cache) {
        auto renderer = std::make_shared<KyvVoxelRenderer>(GetVoxelLayerNum(), false, 0.0f);
        detail::VoxelDisplayCacheCreator creator(holder, renderer, GetVoxelQuantizer(), GetVoxelBlender());
        // The cast relies on the creator above, which makes nothing but voxel display caches.
        cache = static_cast<detail::VoxelDisplayCache*>(LinkDisplayCache(voxel.get(), &creator));
        detail::SetClippingBox(*cache, voxel);
    }

    const KyvModelDrawerStatus& status = *m_status;
    const bool linear = IsVolumeRenderingLiniear();
    const ScreeningOperator* screening = IsScreening() ? GetScreeningOperator().get() : nullptr;
    // Each upload files its count, so a second setup attempt skips the tables that have already
    // gone out.
    auto uploadColors = [&] {
        if (detail::IsVolumeColorTableChanged(*cache, status))
            detail::UploadVolumeColors(*cache, *holder, status, m_volumeColorTable);
        if (detail::IsSegmentColorTableChanged(*cache, status))
            detail::UploadSegmentColors(*cache, *holder, status, m_segmentColorTable);
    };
    // A negative level marks a cache that hasn't been set up yet.
    if (cache->m_level < 0) {
        // Zero means not asked yet. The first query reports kilobytes, so 8388608 becomes 8192 MB;
        // if it fails, -1 leads to the second query. The answer stays in the shared state for
        // later caches.
        if (state.videoMemoryMB == 0) {
            // The NVX query's error is read at once, so none is left for the first upload.
            GLint kilobytes = 0;
            glGetIntegerv(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, &kilobytes);
            state.videoMemoryMB = glGetError() == GL_NO_ERROR ? kilobytes / 1024.0 : -1.0;
            if (state.videoMemoryMB < 0) QueryVideoMemory(&state.videoMemoryMB);
        }
        if (state.max3DTextureSize == 0) glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &state.max3DTextureSize);
        int level = 0;
        // Set before the first attempt, so a setup that fails midway isn't repeated at the next
        // drawing, which takes the other branch.
        cache->m_level = 0;
        int tries = 0;
        bool choose = true;
        // The estimate picks a starting level once. After that, only an out-of-memory error from
        // the upload or the rendering lowers the resolution, one level per attempt.
        while (tries < detail::kVoxelSetupTries) {
            try {
                if (choose) {
                    const int pending =
                        detail::ChooseVoxelReductionLevel(holder->VoxelShape(), detail::EstimateVoxelMemoryMB(*holder),
                                                          state.max3DTextureSize, state.videoMemoryMB, tries);
                    if (pending < 0) break;
                    choose = false;
                    if (pending > 0) {
                        level += pending;
                        detail::ReduceVolumeToLevel(*holder, pending);
                        detail::ReduceSegmentsToLevel(*holder, pending);
                        cache->m_level = level;
                        cache->m_reducedShape = holder->VoxelShape();
                    }
                }
                // Counted before the upload, so an attempt that throws still uses up a try and the
                // loop must end.
                ++tries;
                // Called inside the try block, so an exception from this hook is handled like one
                // from the upload itself.
                if (state.beforeSetupUpload) state.beforeSetupUpload(level);
                detail::UploadVolumes(*cache, *holder, linear);
                detail::UploadSegments(*cache, *holder);
                uploadColors();
                detail::ExecVoxelRenderer(*cache, screening, *voxel, m_pRC);
                break;
            } catch (const KyvGLSLException&) {
                // Kept in the shared state: later calls return at the top instead of running into
                // the same shader error.
                state.failed = true;
                break;
            } catch (const KyvGLException& e) {
                KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(detail::kVoxelGLFailureText));
                // Lower resolution can only help against a lack of memory, so another GL error
                // ends the setup.
                if (e.GetCode() != detail::kGLOutOfMemory) break;
                ++level;
                // This holder already carries the earlier reductions, so a single further step is
                // applied while level holds the running total.
                detail::ReduceVolumeToLevel(*holder, 1);
                detail::ReduceSegmentsToLevel(*holder, 1);
                cache->m_level = level;
                // OnDrawOctreeLines compares these extents with the full ones to choose the depth
                // of its lines.
                cache->m_reducedShape = holder->VoxelShape();
            } catch (...) {
                break;
            }
        }
    } else {
        const int level = cache->m_level;
        if (detail::NeedsVolumeUpload(*cache, *holder, GetVoxelQuantizer(), GetVoxelBlender(), linear)) {
            // The holder was made anew for this call, so the whole stored level is applied at
            // once. It must happen before the upload, or full-size data would go to a GPU that
            // setup found too small for it.
            detail::ReduceVolumeToLevel(*holder, level);
            detail::UploadVolumes(*cache, *holder, linear);
        }
        // Segments have a change count of their own, so editing them doesn't resend the volume,
        // nor the other way round.
        if (voxel->GetSegmentChangedCount() != cache->m_segmentChangedCount) {
            detail::ReduceSegmentsToLevel(*holder, level);
            detail::UploadSegments(*cache, *holder);
        }
        uploadColors();
        detail::ExecVoxelRenderer(*cache, screening, *voxel, m_pRC);
    }

    m_pRC->SyncCachedGLStatus(false);
    // The volume is already drawn at this point, so here the planes cut only the octree lines.
    // glClipPlane transforms an equation by the current modelview matrix; ExecVoxelRenderer has
    // popped its unit cube matrix, so the equations are read in the coordinates of the voxel box.
    for (std::uint32_t i = 0; i < detail::kClipPlaneCount; ++i) {
        glClipPlane(GL_CLIP_PLANE0 + i, cache->m_clipEquations[i].data());
        glEnable(GL_CLIP_PLANE0 + i);
    }
    // Runs on an exception too; planes left enabled would clip whatever is drawn next.
    Ky::ScopeExit planesOff([] {
        for (std::uint32_t i = 0; i < detail::kClipPlaneCount; ++i) glDisable(GL_CLIP_PLANE0 + i);
    });
    OnDrawOctreeLines(voxel);
}

// Draws the cell lines to match whichever cache the voxel has, slice or volume. A voxel that isn't
// an octree or has no cache gets no lines.
void KyvModelDrawer::OnDrawOctreeLines(boost::intrusive_ptr<const KymIVoxel> voxel)
{
    if (m_pPickOperation || IsDrawingSelectedElement() || !IsShowOctreeLines()) return;
    const auto octree = ShapeDowncast<const KymOctree>(voxel);
    if (!octree) return;
    // Remembered because the function has several early returns, and the scope exit puts the
    // lighting back on each of them.
    const bool lit = m_pRC->IsEnabledLighting();
    Ky::ScopeExit relight([&] {
        if (lit)
            m_pRC->EnableLighting();
        else
            m_pRC->DisableLighting();
    });
    m_pRC->DisableLighting();
    m_pRC->SetColor(GetOctreeLinesColor());
    glLineWidth(GetOctreeLinesWidth());
    const auto it = m_displayCaches.find(voxel.get());
    if (it == m_displayCaches.end()) return;
    if (auto* slice = dynamic_cast<detail::SliceDisplayCache*>(it->second.get())) {
        detail::DrawSliceOctreeLines(*m_pRC, *slice, octree, m_xform);
        return;
    }
    auto* cache = dynamic_cast<detail::VoxelDisplayCache*>(it->second.get());
    if (!cache) return;
    // Once the buffer is valid the lines are drawn from it with an empty list, which saves
    // building and placing them again.
    if (cache->m_octreeVbo.IsValid()) {
        m_pRC->DrawLineSet({}, boost::none, boost::none, cache->m_octreeVbo, boost::none, boost::none);
        return;
    }
    const std::shared_ptr<const KyaOctreeVoxel> store = octree->GetOctreeVoxel();
    if (!store) return;
    const std::size_t full = voxel->VoxelShape()[0];
    // The lower bound of 1 keeps the division below from dividing by zero.
    const std::size_t shown = std::max<std::size_t>(cache->m_reducedShape[0], 1);
    const std::size_t factor = std::max<std::size_t>(full / shown, 1);
    // Each halving of the volume takes one level off the lines, so they match the cells on screen.
    // With 512 cells reduced to 128, the factor is 4 and a maximum depth of 9 becomes 7. A factor
    // between two powers rounds down, so 3 takes off one level, and the depth stops at 0.
    const int depth = std::max(0, int(store->DepthMax()) - int(std::log2(double(factor))));
    // The line cache behind GetOctreeLines is the store's own bookkeeping, not its data.
    const std::vector<ON_Line> lines =
        const_cast<KyaOctreeVoxel&>(*store).GetOctreeLines(voxel, static_cast<unsigned char>(depth));
    m_pRC->DrawLineSet(lines, boost::none, boost::none, cache->m_octreeVbo, boost::none, boost::none);
}

// Shape type 0 uses the maximum depth; other types use the store's reduced depth when it has one.
// Without a store the sampler's depth is left unchanged.
void KyvModelDrawer::SelectOctreeLineDepth(MortonOrderSampler& sampler, int shapeType)
{
    if (!sampler.m_store) return;
    const boost::optional<unsigned char> reduced = sampler.m_store->ReducedDepth();
    sampler.m_depth = reduced && shapeType != 0 ? *reduced : sampler.m_store->DepthMax();
}

// Gives null when the voxel has no display cache or has a slice cache, because the dynamic cast
// fails for both.
std::shared_ptr<const KyvVoxelRenderer> KyvModelDrawer::GetVoxelRenderer(
    boost::intrusive_ptr<const KymIVoxel> voxel) const
{
    const auto* cache = dynamic_cast<const detail::VoxelDisplayCache*>(FindLinkedDisplayCache(voxel.get()));
    return cache ? cache->m_renderer : nullptr;
}

std::shared_ptr<KyvVoxelRenderer> KyvModelDrawer::GetModifiableVoxelRenderer(
    boost::intrusive_ptr<const KymIVoxel> voxel)
{
    // The caller may alter the renderer's colours, so raising the count makes the next volume
    // drawing send the drawer's own table again. The count belongs to the drawer's status, so its
    // other volumes resend their tables too, and it rises even when the result is null.
    m_status->IncVolumeColorTableCount();
    // as_const picks the const overload of the lookup, the same one GetVoxelRenderer uses.
    const auto* cache =
        dynamic_cast<const detail::VoxelDisplayCache*>(std::as_const(*this).FindLinkedDisplayCache(voxel.get()));
    return cache ? cache->m_renderer : nullptr;
}

}  // namespace Ky

// Display caches: validity by change counters, chunking of large vertex data, the screened subset and the
// drawer's map of caches by shape.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawerDisplayCache.h"

#include <cmath>
#include <cstring>

#include "kymodel/KymBody.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymPointSet.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"

namespace Ky {

// Keeps GL data per shape from frame to frame and decides when it must be rebuilt. A creator
// builds a cache and SetData stamps it with the change counters of the shape and its body. The
// non-const lookup compares that stamp with the present state and discards a cache that no longer
// matches, so drawing code sees null and links a new one. Large vertex data is split into chunks
// with a buffer holder each, and DrawScreened draws a thinned-out set over the same chunks. Caches
// of deleted shapes wait for the next Draw, which brings a context.
void KyvModelDrawer::DisplayCache::SetData(const KymShape* shape)
{
    shapeChangedCount = static_cast<std::uint64_t>(shape->GetChangedCount());
    if (const KymBody* body = shape->GetBodyBelongTo()) {
        bodyChangedCount = static_cast<std::uint64_t>(body->GetChangedCount());
        bodyUuid = body->GetUUID();
    }
}

bool KyvModelDrawer::DisplayCache::IsValid(const KymShape* shape) const
{
    if (static_cast<std::uint64_t>(shape->GetChangedCount()) != shapeChangedCount) return false;
    // With bodyCheck off, changes elsewhere in the body do not cost this shape its buffers.
    if (!bodyCheck) return true;
    const KymBody* body = shape->GetBodyBelongTo();
    if (!body) return true;
    // The identity is compared as well as the counter, since a shape moved to another body could
    // meet the same count there by chance.
    return std::memcmp(&body->GetUUID(), &bodyUuid, sizeof bodyUuid) == 0 &&
           static_cast<std::uint64_t>(body->GetChangedCount()) == bodyChangedCount;
}

bool KyvModelDrawer::DisplayCache::IsValid(const KymShape* shape, const KyvModelDrawer*) const
{
    return IsValid(shape);
}

// The hook for releasing what needs the context; it runs before the cache leaves the map. The base
// has nothing to do here.
void KyvModelDrawer::DisplayCache::OnDestory(KyvRenderingContext*) {}

KyvModelDrawer::NormalScreeningDisplayCache::NormalScreeningDisplayCache(const KyvModelDrawer* drawer)
{
    const KyvModelDrawerStatus& status = drawer->Status();
    // A length of 0 stands for normals switched off; UpdateNormalLength relies on this.
    normalLength = status.IsShowNormalVectors() ? drawer->ScreenLengthToWorld(status.GetPointSetNormalSize()) : 0.0;
}

std::vector<unsigned int> KyvModelDrawer::NormalScreeningDisplayCache::CalcChunkEnds(std::uint64_t bytesPerItem,
                                                                                     std::uint64_t count)
{
    // One split for each full GiB, so that a chunk stays at about 1 GiB or less. With 72 bytes per
    // triangle and 40,000,000 triangles, 2.88e9 bytes give 2 splits, and the ends are 13,333,333
    // and 26,666,666. Data below 1 GiB gives no ends at all.
    const std::uint64_t splits = (bytesPerItem * count) >> 30;
    std::vector<unsigned int> ends(splits);
    for (std::uint64_t k = 0; k < splits; ++k) ends[k] = static_cast<unsigned int>((k + 1) * count / (splits + 1));
    return ends;
}

void KyvModelDrawer::NormalScreeningDisplayCache::SetChunks(std::uint64_t bytesPerItem, std::uint64_t count)
{
    chunkEnds = CalcChunkEnds(bytesPerItem, count);
    // One holder more than there are ends, so even empty data has one chunk and loops over
    // chunkHolders run at least once.
    chunkHolders.assign(chunkEnds.size() + 1, KyvVboHolder());
}

std::pair<unsigned int, unsigned int> KyvModelDrawer::NormalScreeningDisplayCache::ChunkRange(std::size_t i,
                                                                                              unsigned int total) const
{
    // The range is half open and the last chunk ends at total: ends 10 and 20 with a total of 30
    // give 0 to 10, 10 to 20 and 20 to 30. The index must be below the number of chunk holders.
    const unsigned int begin = i == 0 ? 0u : chunkEnds[i - 1];
    const unsigned int end = i < chunkEnds.size() ? chunkEnds[i] : total;
    return {begin, end};
}

boost::optional<std::pair<unsigned int, unsigned int>> KyvModelDrawer::NormalScreeningDisplayCache::DrawRange(
    std::size_t i, unsigned int total) const
{
    // No range at all stands for the whole data, the usual case of a single chunk.
    if (chunkEnds.empty()) return boost::none;
    return ChunkRange(i, total);
}

bool KyvModelDrawer::NormalScreeningDisplayCache::DrawScreened(KyvModelDrawer* drawer, unsigned kind, unsigned count)
{
    if (!drawer->IsScreening() || !drawer->m_screeningOperator) return false;
    UpdateScreenedIndexes(drawer, kind, count);
    // The list stays empty when the operator keeps everything. False tells the caller that nothing
    // was drawn here, so the full draw is still to be done.
    if (screenedIndexes.empty()) return false;
    // The update may have emptied the screened holders; the loops below need one for each chunk.
    screenedHolders.resize(chunkHolders.size());
    KyvRenderingContext* rc = drawer->m_pRC;
    if (kind == 0) {
        CullBackScope cull(true);
        // No primitive: a chunk whose buffer a full draw never filled draws nothing.
        for (std::size_t i = 0; i < chunkHolders.size(); ++i)
            rc->DrawMesh(nullptr, screenedIndexes, chunkHolders[i], screenedHolders[i], DrawRange(i, count));
        return true;
    }
    if (kind == 1) {
        // Points are drawn unlit, and lighting is switched on again only if it was on before.
        const bool lit = rc->IsEnabledLighting();
        rc->DisableLighting();
        const std::vector<ON_3dPoint> none;
        for (std::size_t i = 0; i < chunkHolders.size(); ++i)
            rc->DrawPointSet(none, boost::none, boost::none, screenedIndexes, chunkHolders[i], screenedHolders[i],
                             DrawRange(i, count));
        if (lit) rc->EnableLighting();
        return true;
    }
    return false;
}

void KyvModelDrawer::NormalScreeningDisplayCache::UpdateScreenedIndexes(KyvModelDrawer* drawer, unsigned kind,
                                                                        unsigned count)
{
    const std::uint64_t generation = drawer->Status().GetScreeningOperatorCount();
    // The list is built once for each state of the screening operator; until the count in the
    // status moves, the indexes and their buffers are used again.
    if (screeningGeneration == generation) return;
    screenedIndexes.clear();
    screenedHolders.clear();
    screeningGeneration = generation;
    const ScreeningOperator& op = *drawer->m_screeningOperator;
    const unsigned m = op.GetScreenedCount(kind, false, count);
    // When nothing is screened out the list is left empty rather than filled with every index,
    // which sends DrawScreened back with false.
    if (m != count) op.GetScreenedIndexes(false, count, m, screenedIndexes);
}

void KyvModelDrawer::NormalScreeningDisplayCache::UpdateNormalLength(KyvModelDrawer* drawer)
{
    const KyvModelDrawerStatus& status = drawer->Status();
    const double length =
        status.IsShowNormalVectors() ? drawer->ScreenLengthToWorld(status.GetPointSetNormalSize()) : 0.0;
    // Small zoom changes keep the normal lines: from 2.0 to 2.001 is 0.05 % and passes, to 2.01 is
    // 0.5 % and rebuilds them. The test for zero comes first to keep the division defined;
    // switching normals off gives a ratio of 0 and drops the lines.
    if (normalLength != 0.0 && std::abs(length / normalLength - 1.0) < 0.001) return;
    if (normalLength == 0.0 && length == 0.0) return;
    normalLineHolders.clear();
    normalLength = length;
}

std::uint64_t KyvModelDrawer::MeshDisplayCache::BytesPerCorner(const KyaMeshPrimitive& primitive)
{
    // Three floats of position make 12 bytes, and a normal doubles that. Colour adds 4 and texture
    // coordinates 8, so a corner with everything takes 36.
    std::uint64_t bytes = primitive.GetNormalArray() ? 24 : 12;
    if (primitive.GetColorArray()) bytes += 4;
    if (primitive.GetTextureUVArray()) bytes += 8;
    return bytes;
}

KyvModelDrawer::MeshDisplayCache::MeshDisplayCache(const KyvModelDrawer* drawer, const KyaMeshPrimitive* primitive,
                                                   const KymShape* shape)
    : NormalScreeningDisplayCache(drawer)
{
    const auto faces = primitive ? primitive->GetVertexIndexArray() : nullptr;
    const std::uint64_t triangles = faces ? faces->size() : 0;
    // Chunks are counted in triangles, hence three corners to an item. Without a primitive the
    // size is 0 and a single empty chunk results.
    SetChunks(primitive ? 3 * BytesPerCorner(*primitive) : 0, triangles);
    // Follows SetChunks because the edge buffers are matched to the chunks one to one.
    edgeIndexHolders.assign(chunkHolders.size(), KyvVboHolder());
    if (const auto* mesh = dynamic_cast<const KymMesh*>(shape))
        primitiveChangedCount = mesh->GetPrimitiveChangedCount();
}

// A mesh shape is judged by its primitive's counter alone: a change that raises only the shape's
// or the body's counter leaves the large vertex buffers in place.
bool KyvModelDrawer::MeshDisplayCache::IsValid(const KymShape* shape, const KyvModelDrawer*) const
{
    // Faces drawn through a mesh cache have no primitive counter of their own: their shape counter decides.
    if (const auto* mesh = dynamic_cast<const KymMesh*>(shape))
        return mesh->GetPrimitiveChangedCount() == primitiveChangedCount;
    return DisplayCache::IsValid(shape);
}

KyvModelDrawer::PointSetDisplayCache::PointSetDisplayCache(const KyvModelDrawer* drawer, const KymPointSet* pointSet)
    : NormalScreeningDisplayCache(drawer), segmentTableCount(drawer->Status().GetSegmentColorTableCount())
{
    SetChunks(kBytesPerPoint, pointSet ? pointSet->GetPoints().size() : 0);
}

KyvModelDrawer::PointSetDisplayCache::PointSetDisplayCache(const PointSetDisplayCache& other)
    : NormalScreeningDisplayCache(other),
      colors(other.colors),
      commonColor(other.commonColor),
      segmentTableCount(other.segmentTableCount)
{
    // The reference names this cache's own colours.
    if (other.individualColors) individualColors = colors;
}

KyvModelDrawer::PointSetDisplayCache& KyvModelDrawer::PointSetDisplayCache::operator=(const PointSetDisplayCache& other)
{
    if (this == &other) return *this;
    NormalScreeningDisplayCache::operator=(other);
    colors = other.colors;
    commonColor = other.commonColor;
    segmentTableCount = other.segmentTableCount;
    // Cleared first, so that no reference from the old state remains when the other cache has only
    // a common colour.
    individualColors = boost::none;
    if (other.individualColors) individualColors = colors;
    return *this;
}

bool KyvModelDrawer::PointSetDisplayCache::IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const
{
    // A new segment colour table also makes the cache stale, even if the point set itself did not
    // change.
    return IsValid(shape) && drawer->Status().GetSegmentColorTableCount() == segmentTableCount;
}

std::unique_ptr<KyvModelDrawer::DisplayCache> KyvModelDrawer::DisplayCacheCreator::Create(const KymShape* shape)
{
    auto cache = std::make_unique<DisplayCache>();
    // Stamped before it is handed out, as the first lookup already compares these counters.
    cache->SetData(shape);
    return cache;
}

std::unique_ptr<KyvModelDrawer::DisplayCache> KyvModelDrawer::MeshDisplayCacheCreator::Create(const KymShape* shape)
{
    auto cache = std::make_unique<MeshDisplayCache>(m_drawer, m_primitive, shape);
    cache->SetData(shape);
    return cache;
}

std::unique_ptr<KyvModelDrawer::DisplayCache> KyvModelDrawer::PointSetDisplayCacheCreator::Create(const KymShape* shape)
{
    // A shape that is not a point set gives null here, which the constructor takes as zero points.
    auto cache = std::make_unique<PointSetDisplayCache>(m_drawer, dynamic_cast<const KymPointSet*>(shape));
    cache->SetData(shape);
    return cache;
}

std::unique_ptr<KyvModelDrawer::DisplayCache> KyvModelDrawer::SurfaceDisplayCacheCreator::Create(const KymShape* shape)
{
    auto cache = std::make_unique<SurfaceDisplayCache>();
    cache->SetData(shape);
    return cache;
}

void KyvModelDrawer::ScreeningOperator::GetScreenedIndexes(bool triangles, unsigned total, unsigned count,
                                                           std::vector<unsigned>& out) const
{
    const std::size_t wanted = triangles ? 3 * static_cast<std::size_t>(count) : count;
    if (out.capacity() < wanted) out.reserve(wanted);
    // Spreads the picks evenly: a total of 10 and a count of 4 give a step of 2.5 and the elements
    // 0, 2, 5 and 7.
    const double step = static_cast<double>(total) / count;
    // The small start value pushes the sum just past total after count steps, so the example stops
    // at four picks and does not add a fifth.
    for (double x = 1e-8; x < total; x += step) {
        const auto k = static_cast<unsigned>(x);
        if (triangles) {
            // A picked triangle stands for its three corners: triangle 2 gives 6, 7 and 8.
            out.push_back(3 * k);
            out.push_back(3 * k + 1);
            out.push_back(3 * k + 2);
        } else {
            out.push_back(k);
        }
    }
}

// Notes the culling state and changes only what differs from back-face culling; the destructor
// undoes just those changes. An inactive scope touches no GL state.
CullBackScope::CullBackScope(bool active) : m_active(active)
{
    if (!m_active) return;
    m_enabled = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &m_mode);
    if (!m_enabled) glEnable(GL_CULL_FACE);
    if (m_mode != GL_BACK) glCullFace(GL_BACK);
}

CullBackScope::~CullBackScope()
{
    if (!m_active) return;
    if (!m_enabled) glDisable(GL_CULL_FACE);
    if (m_mode != GL_BACK) glCullFace(static_cast<GLenum>(m_mode));
}

KyvModelDrawer::DisplayCache* KyvModelDrawer::FindLinkedDisplayCache(const KymShape* shape)
{
    const auto it = m_displayCaches.find(shape);
    if (it == m_displayCaches.end()) return nullptr;
    if (IsValidDisplayCache(shape, *it->second)) return it->second.get();
    // A stale cache goes at once, so callers need only test for null. The hook gets m_pRC, which
    // is null once Draw has ended, so this lookup belongs inside a frame.
    DestroyDisplayCache(it);
    return nullptr;
}

const KyvModelDrawer::DisplayCache* KyvModelDrawer::FindLinkedDisplayCache(const KymShape* shape) const
{
    const auto it = m_displayCaches.find(shape);
    // A const lookup may not change the map: a stale cache is reported as missing but stays until
    // the other overload or a clean-up removes it.
    if (it == m_displayCaches.end() || !IsValidDisplayCache(shape, *it->second)) return nullptr;
    return it->second.get();
}

KyvModelDrawer::DisplayCache* KyvModelDrawer::LinkDisplayCache(const KymShape* shape, DisplayCacheCreator* creator)
{
    DisplayCacheCreator base;
    // Built before the map is touched, so an exception from the creator leaves the present entry
    // as it was. The returned pointer is not owning: it lasts as long as the map keeps this cache.
    std::shared_ptr<DisplayCache> cache((creator ? creator : &base)->Create(shape));
    DisplayCache* result = cache.get();
    m_displayCaches[shape] = std::move(cache);
    return result;
}

void KyvModelDrawer::DestroyDisplayCache(DisplayCacheMap::iterator it)
{
    // The hook has to come first, since erasing may free the cache.
    it->second->OnDestory(m_pRC);
    m_displayCaches.erase(it);
}

void KyvModelDrawer::DestroyUnusedDisplayCaches()
{
    for (const KymObject* object : m_unusedObjects) {
        // The address is looked up anew, because the cache may have been removed since the notice;
        // an object noted twice is simply not found the second time.
        const auto it = m_displayCaches.find(object);
        if (it != m_displayCaches.end()) DestroyDisplayCache(it);
    }
    m_unusedObjects.clear();
}

void KyvModelDrawer::DestroyAllDisplayCaches()
{
    while (!m_displayCaches.empty()) {
        // Erasing invalidates the iterator, so each round starts again from the beginning of the
        // map.
        const auto it = m_displayCaches.begin();
        it->second->OnDestory(m_pRC);
        m_displayCaches.erase(it);
    }
}

bool KyvModelDrawer::IsValidDisplayCache(const KymShape* shape, const DisplayCache& cache) const
{
    return cache.IsValid(shape, this);
}

boost::optional<ON_Color> KyvModelDrawer::GetCommonPointSetColor(const KymPointSet* pointSet) const
{
    const auto* cache = dynamic_cast<const PointSetDisplayCache*>(FindLinkedDisplayCache(pointSet));
    // No colour is reported without a valid cache or when the points have their own colours;
    // GetIndividualPointSetColor answers in that second case.
    if (!cache || cache->individualColors) return boost::none;
    return cache->commonColor;
}

boost::optional<const std::vector<ON_Color>&> KyvModelDrawer::GetIndividualPointSetColor(
    const KymPointSet* pointSet) const
{
    const auto* cache = dynamic_cast<const PointSetDisplayCache*>(FindLinkedDisplayCache(pointSet));
    if (!cache || !cache->individualColors) return boost::none;
    // The result refers to the vector inside the cache, so a caller that needs the colours beyond
    // the cache's life has to copy them.
    return boost::optional<const std::vector<ON_Color>&>(*cache->individualColors);
}

}  // namespace Ky

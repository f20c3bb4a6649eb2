// Point sets in the ordinary frame, the highlight and the pick pass: colours decoded once per cache from the
// segment colour table, points drawn per chunk from the cache's buffers, grids as cells, normals as lines.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <cmath>

#include "kyfoundation/ScopeExit.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPointSetGrid.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/PortionElements.h"
#include "kyrender/ShapeDowncast.h"

namespace Ky {

namespace {

// OnDrawPointSet is the way in: it skips sets already drawn in this pass, announces the set to a
// running pick, gets the display cache and hands over to the selection, pick or frame routine. The
// three share the cache's chunk buffers, so whichever runs first fills them with the same kind of
// records and the others reuse them. Colours are resolved once, when the cache is made, into
// either one colour per point or one common colour. Normals either light the points or appear as
// lines, not both at once, and changing between the two drops the buffers.
constexpr int kOwnColors = 141;
constexpr int kSegmentWithOwnAlpha = 251;
constexpr int kVolumeOpacityFirst = 40;
constexpr int kVolumeOpacityLast = 140;

// An empty list counts as transparent too, so callers test for n > 0 first.
bool AllTransparent(const std::vector<ON_Color>& colors)
{
    return std::all_of(colors.begin(), colors.end(), [](const ON_Color& c) { return c.Alpha() == 0; });
}

// On an empty list the lambda never runs, so front() is not reached.
bool AllAlphasEqual(const std::vector<ON_Color>& colors)
{
    return std::all_of(colors.begin(), colors.end(),
                       [&](const ON_Color& c) { return c.Alpha() == colors.front().Alpha(); });
}

// The result points into the point set itself and owns nothing. It is null while normals are shown
// as lines, or when there is not exactly one normal per point, and the points are then drawn
// without normals.
const std::vector<ON_3fVector>* LitNormals(const KymPointSet& pointSet, bool showNormalVectors)
{
    const auto& normals = pointSet.GetNormals();
    return !showNormalVectors && normals.size() == pointSet.GetPoints().size() ? &normals : nullptr;
}

// Turns a pointer that may be null into the optional reference the context's draw calls take. The
// vector is not copied and must outlive the call.
template <class T>
boost::optional<const std::vector<T>&> Optional(const std::vector<T>* v)
{
    if (!v) return boost::none;
    return boost::optional<const std::vector<T>&>(*v);
}

// Rounds up to whole pixels, so 2.3 gives 3. OpenGL rejects a size of zero or less, so 0 becomes
// 0.1.
float PointSize(double size)
{
    return static_cast<float>(std::max(std::ceil(size), 0.1));
}

}  // namespace

// The colours a point set is drawn with, from its segment numbers and the segment colour table.
static void InitPointSetColors(KyvModelDrawer::PointSetDisplayCache& cache, const KymPointSet& pointSet,
                               const KyvModelDrawer::ColorTable& table)
{
    const std::size_t n = pointSet.GetPoints().size();
    const auto& colors = pointSet.GetColors();
    const auto& segments = pointSet.GetSegments();
    auto decode = [](const ON_Color& c, const ON_Color& e) { return KyvModelDrawer::DecodeSegmentColor(c, e); };
    std::vector<ON_Color>& decoded = cache.colors;
    decoded.clear();
    // One segment number per point: each point is decoded with its own table entry, starting from
    // its own colour if there is one per point and from the set's colour otherwise.
    if (segments.size() == n) {
        decoded.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            decoded[i] = decode(colors.size() == n ? colors[i] : pointSet.GetColor(), table[segments[i]]);
    } else if (segments.size() == 1) {
        const ON_Color& e = table[segments[0]];
        const int a = e.Alpha();
        // Decides whether one segment for the whole set still needs a colour per point. With entry
        // alpha 251 it does only if the point alphas differ: 255, 128, 255 gives three decoded
        // colours, while 255, 255, 255 gives one, made from the first. Entry alphas from 40 to 140
        // decode every listed colour in any case.
        const bool perColor = (a == kSegmentWithOwnAlpha && colors.size() == n && !AllAlphasEqual(colors)) ||
                              (a >= kVolumeOpacityFirst && a <= kVolumeOpacityLast);
        // Nothing is decoded here on purpose: the empty list lets the choice below fall through to
        // the set's own colours.
        if (a == kOwnColors) {
        } else if (perColor) {
            decoded.reserve(colors.size());
            for (const ON_Color& c : colors) decoded.push_back(decode(c, e));
        } else {
            decoded.push_back(decode(colors.empty() ? pointSet.GetColor() : colors.front(), e));
        }
    }
    cache.individualColors = boost::none;
    // The size of the decoded list selects the outcome: n entries are colours per point, one entry
    // is the common colour, anything else falls back to the undecoded colours. A set with a single
    // point takes this first branch. Fully transparent lists collapse to a common colour of alpha
    // 0, which PointSetCacheFor reads as nothing to draw.
    if (decoded.size() == n && n > 0) {
        if (AllTransparent(decoded))
            cache.commonColor = ON_Color(0u);
        else
            cache.individualColors = decoded;
    } else if (decoded.size() == 1) {
        cache.commonColor = decoded.front();
    } else if (colors.size() == n && n > 0 && !AllTransparent(colors)) {
        decoded = colors;
        cache.individualColors = decoded;
    } else if (colors.size() == n && n > 0) {
        cache.commonColor = ON_Color(0u);
    } else {
        // Reached when no usable list exists, for example 5 colours for 10 points; a partial
        // decoded list is discarded so it can't be taken for colours per point.
        decoded.clear();
        cache.commonColor = pointSet.GetColor();
    }
}

void KyvModelDrawer::OnDrawPointSet(boost::intrusive_ptr<KymPointSet> pointSet)
{
    // A set reached twice under the same draw id is drawn once. DrawSelectedElement raises the id
    // first, so a highlight is not mistaken for the frame's drawing of the same set.
    if (pointSet->IsEqualLastDrawer(this, m_drawID)) return;
    pointSet->SetLastDrawer(this, m_drawID);
    const auto& points = pointSet->GetPoints();
    if (points.empty()) return;
    // Throws if the count does not fit in unsigned, which lets the routines below use a plain
    // static_cast on the same size.
    const unsigned n = boost::numeric_cast<unsigned>(points.size());
    const KycPickFilter* filter = GetPickFilter();
    // While a highlight is drawn nothing is announced to the pick operation, and the selection
    // branch below wins over the pick branch.
    if (m_pPickOperation && !m_pDrawingSelection) {
        if (!filter->m_bPointSet && !filter->m_bBody) return;
        // Announces the set with offset 0, which also covers its first chunk. The count is 0 when
        // points are not pickable one by one, and a false answer skips the set.
        if (!PickShape(pointSet, 0, filter->m_bPointSetPoint ? n : 0u, 0)) return;
    }
    PointSetDisplayCache* cache = PointSetCacheFor(pointSet);
    if (!cache) return;

    KyvRenderingContext& rc = *m_pRC;
    // Runs on every way out from here, including an exception, so the next shape does not inherit
    // the point size, colour material or lighting chosen below.
    Ky::ScopeExit exit([&rc] {
        glPointSize(1.0f);
        rc.DisableColorMaterial();
        rc.EnableLighting();
    });
    rc.DisableTexture2D();
    // Stays null unless the status asks for cells and the shape really is a grid; null means plain
    // points.
    const auto grid = m_status->IsDrawPointSetGridAsVoxel() ? ShapeDowncast<KymPointSetGrid>(pointSet) : nullptr;
    if (m_pDrawingSelection)
        DrawPointSetSelection(*pointSet, *cache, grid.get());
    else if (m_pPickOperation)
        DrawPointSetPick(*pointSet, *cache);
    else
        DrawPointSetFrame(*pointSet, *cache, grid.get());
}

// The point set's cache, made at its first drawing; null when every point is transparent. Normals are drawn
// lit only while their lines are not shown: switching re-uploads the points.
KyvModelDrawer::PointSetDisplayCache* KyvModelDrawer::PointSetCacheFor(boost::intrusive_ptr<KymPointSet> pointSet)
{
    auto* cache = dynamic_cast<PointSetDisplayCache*>(FindLinkedDisplayCache(pointSet.get()));
    if (!cache) {
        PointSetDisplayCacheCreator creator(this);
        cache = static_cast<PointSetDisplayCache*>(LinkDisplayCache(pointSet.get(), &creator));
        cache->normals = LitNormals(*pointSet, m_status->IsShowNormalVectors());
        // The colours are worked out only here, so an existing cache keeps them even when its
        // buffers are dropped below.
        InitPointSetColors(*cache, *pointSet, m_segmentColorTable);
    }
    if (!cache->individualColors && cache->commonColor.Alpha() == 0) return nullptr;
    const bool showNormals = m_status->IsShowNormalVectors();
    // A normalLength of 0 stands for lines hidden, so this is true exactly when the cache and the
    // switch disagree: length 0 with lines wanted, or length 0.4 with lines off. The chunk buffers
    // are emptied because their records hold normals in one state and not in the other.
    if ((cache->normalLength == 0.0) == showNormals) {
        for (KyvVboHolder& holder : cache->chunkHolders) holder = KyvVboHolder();
        cache->normalLineHolders.clear();
        cache->normalLength = showNormals ? ScreenLengthToWorld(m_status->GetPointSetNormalSize()) : 0.0;
        cache->normals = LitNormals(*pointSet, showNormals);
    }
    return cache;
}

// Every chunk of the points from the cache's buffers, with the given colours.
static void DrawPointSetChunks(KyvRenderingContext& rc, const KymPointSet& pointSet,
                               KyvModelDrawer::PointSetDisplayCache& cache,
                               boost::optional<const std::vector<ON_Color>&> colors)
{
    const auto& points = pointSet.GetPoints();
    const unsigned n = static_cast<unsigned>(points.size());
    for (std::size_t i = 0; i < cache.chunkHolders.size(); ++i)
        rc.DrawPointSet(points, Optional(cache.normals), colors, boost::none, cache.chunkHolders[i], boost::none,
                        cache.DrawRange(i, n));
}

static boost::optional<const std::vector<ON_Color>&> PointSetColors(const KyvModelDrawer::PointSetDisplayCache& cache)
{
    return Optional<ON_Color>(cache.individualColors ? &*cache.individualColors : nullptr);
}

// The highlight: the selected portion's points, or the whole set, larger and in the selection colour.
void KyvModelDrawer::DrawPointSetSelection(const KymPointSet& pointSet, PointSetDisplayCache& cache,
                                           const KymPointSetGrid* grid)
{
    KyvRenderingContext& rc = *m_pRC;
    const auto& points = pointSet.GetPoints();
    const unsigned n = static_cast<unsigned>(points.size());
    const std::size_t chunks = cache.chunkHolders.size();
    // Null when the selection has no portion or one of another class; the whole set is then
    // highlighted.
    auto* portion = dynamic_cast<KyvPointSetSelectionPortion*>(m_pDrawingSelection->GetPortion().get());
    boost::optional<const std::vector<unsigned>&> elements;
    std::vector<KyvVboHolder>* holders = nullptr;
    // Held until the function ends, because elements is only a reference and may refer to this
    // list.
    std::shared_ptr<const std::vector<unsigned>> thinned;
    if (portion) thinned = GetPortionTriangleElements(this, 1, portion, elements, holders);
    rc.EnableColorMaterial();
    rc.DisableLighting();
    KyvVboManager* vbo = rc.GetVboMan();
    // With the colour array ignored, OpenGL uses the current colour from glColor4fv below for
    // every point. The guard takes both settings back on any exit, otherwise later draws would
    // lose their normals and colours.
    vbo->SetIgnorePointer(GL_NORMAL_ARRAY, true);
    vbo->SetIgnorePointer(GL_COLOR_ARRAY, true);
    struct Unignore {
        KyvVboManager* vbo;
        ~Unignore()
        {
            vbo->SetIgnorePointer(GL_NORMAL_ARRAY, false);
            vbo->SetIgnorePointer(GL_COLOR_ARRAY, false);
        }
    } unignore{vbo};
    // Two pixels above the set size, so a size of 3 is highlighted at 5 and shows around the
    // ordinary points.
    glPointSize(static_cast<float>(m_status->GetPointSetSize() + 2.0));
    glColor4fv(m_selectionColor);
    if (grid) BeginPointSetGridShader(m_pointSetGridGuard, &rc, grid->GetGridAxis());
    if (!portion) {
        if (!cache.DrawScreened(this, 1, n)) DrawPointSetChunks(rc, pointSet, cache, PointSetColors(cache));
    } else {
        // One index buffer per chunk, made room for the first time this portion is drawn.
        if (holders && holders->empty()) holders->resize(chunks);
        for (std::size_t i = 0; i < chunks; ++i) {
            // With neither ids nor a filled index buffer there is no list of points for this
            // chunk. Going on would pass no elements, which elsewhere means the whole chunk.
            if (!elements && !(holders && (*holders)[i].IsValid())) continue;
            boost::optional<KyvVboHolder&> index;
            if (holders) index = (*holders)[i];
            // The colours are ignored; given, a buffer made here has the records a frame would make.
            rc.DrawPointSet(points, Optional(cache.normals), PointSetColors(cache), elements, cache.chunkHolders[i],
                            index, cache.DrawRange(i, n));
        }
    }
    EndPointSetGridShader(m_pointSetGridGuard);
}

// The pick pass: each point by name under GL selection, otherwise the chunks as batches of point ids.
void KyvModelDrawer::DrawPointSetPick(const KymPointSet& pointSet, PointSetDisplayCache& cache)
{
    KyvRenderingContext& rc = *m_pRC;
    const auto& points = pointSet.GetPoints();
    const unsigned n = static_cast<unsigned>(points.size());
    const KycPickFilter* filter = GetPickFilter();
    rc.DisableColorMaterial();
    rc.DisableLighting();
    KyvVboManager* vbo = rc.GetVboMan();
    vbo->SetIgnorePointer(GL_NORMAL_ARRAY, true);
    struct Unignore {
        KyvVboManager* vbo;
        ~Unignore() { vbo->SetIgnorePointer(GL_NORMAL_ARRAY, false); }
    } unignore{vbo};
    glPointSize(PointSize(m_status->GetPointSetSize()));
    if (IsGLSelectPick() && filter->m_bPointSetPoint) {
        for (unsigned i = 0; i < n; ++i) {
            // The name has to be pushed and popped outside glBegin and glEnd, so each point needs
            // its own pair. The name is the point's index in the set.
            glPushName(i);
            glBegin(GL_POINTS);
            glVertex3f(points[i].x, points[i].y, points[i].z);
            glEnd();
            glPopName();
        }
        return;
    }
    const unsigned count = filter->m_bPointSetPoint ? n : 0u;
    for (std::size_t i = 0; i < cache.chunkHolders.size(); ++i) {
        const auto range = cache.ChunkRange(i, n);
        // OnDrawPointSet has already announced chunk 0. Later chunks pass no shape and give their
        // first point as offset, so a chunk starting at point 1000 is announced with 1000. A
        // refusal ends the whole set.
        if (i > 0 && !PickShape(nullptr, 0, count, range.first)) return;
        // A set never drawn in a frame gets its buffer here, with the records a frame would make.
        rc.DrawPointSet(points, Optional(cache.normals), PointSetColors(cache), boost::none, cache.chunkHolders[i],
                        boost::none, cache.DrawRange(i, n));
    }
}

// The ordinary frame: the points, lit when they have normals and point lighting is on, then the normals' lines.
void KyvModelDrawer::DrawPointSetFrame(const KymPointSet& pointSet, PointSetDisplayCache& cache,
                                       const KymPointSetGrid* grid)
{
    KyvRenderingContext& rc = *m_pRC;
    const unsigned n = static_cast<unsigned>(pointSet.GetPoints().size());
    const bool screening = IsScreening();
    if (cache.normals)
        rc.EnableLighting();
    else
        rc.DisableLighting();
    // Only needed without colours per point; those come from the buffers instead.
    if (!cache.individualColors) rc.SetColor(cache.commonColor);
    rc.EnableColorMaterial();
    glPointSize(PointSize(m_status->GetPointSetSize()));
    if (grid) BeginPointSetGridShader(m_pointSetGridGuard, &rc, grid->GetGridAxis());
    if (!cache.DrawScreened(this, 1, n)) {
        // Remembers the state so lighting comes back after the points only if it was on. Screening
        // draws unlit whatever the point lighting switch says.
        const bool lit = rc.IsEnabledLighting();
        const bool unlit = !m_status->IsPointLighting() || screening;
        if (unlit) rc.DisableLighting();
        DrawPointSetChunks(rc, pointSet, cache, PointSetColors(cache));
        if (unlit && lit) rc.EnableLighting();
    }
    // Ended before the normals are drawn, so the lines do not go through the grid shader.
    EndPointSetGridShader(m_pointSetGridGuard);
    if (!screening) DrawPointSetNormalLines(pointSet, cache);
}

// The normals as lines of the cache's length while they are shown.
void KyvModelDrawer::DrawPointSetNormalLines(const KymPointSet& pointSet, PointSetDisplayCache& cache)
{
    const auto& points = pointSet.GetPoints();
    const auto& pointNormals = pointSet.GetNormals();
    if (!m_status->IsShowNormalVectors() || pointNormals.size() != points.size()) return;
    const unsigned n = static_cast<unsigned>(points.size());
    const std::size_t chunks = cache.chunkHolders.size();
    // Must come before the lines are built, as their end points use cache.normalLength.
    cache.UpdateNormalLength(this);
    std::vector<ON_Line> lines;
    // The lines are computed only while no buffers exist. Afterwards the list stays empty and the
    // draw call below relies on the filled holders.
    if (cache.normalLineHolders.empty()) {
        cache.normalLineHolders.resize(chunks);
        lines.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            const ON_3dPoint p(points[i].x, points[i].y, points[i].z);
            const ON_3dVector v(pointNormals[i].x, pointNormals[i].y, pointNormals[i].z);
            // A point (1, 2, 3) with normal (0, 0, 1) and length 0.5 gives a line ending at (1, 2,
            // 3.5). The normal is not normalised, so a longer one gives a longer line.
            lines[i] = ON_Line(p, p + v * cache.normalLength);
        }
    }
    for (std::size_t i = 0; i < chunks; ++i)
        m_pRC->DrawLineSet(lines, PointSetColors(cache), boost::none, cache.normalLineHolders[i], boost::none,
                           cache.ChunkRange(i, n));
}

}  // namespace Ky

#include "kyhlr/HLRProjectedModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include "kyfoundation/ParallelPolicy.h"
#include "kyfoundation/WindowsHelpers.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRHidingContext.h"
#include "kyhlr/LargeBlockCache.h"

#include "HLRTriangleStorage.h"
#include "kyfoundation/FreedMemory.h"

namespace KyHLR {

void HLRProjectedFace::hide(HLRProjectedTriangleEdge& edge)
{
    if (!m_box2D.overlaps(edge.m_box2D)) return;
    for (HLRProjectedTriangle& t : m_triangles) {
        t.hide(edge);
        if (edge.isAllHidden()) return;
    }
}

namespace {

struct Boxes {
    HLRBox2D box2D;
    HLRBox3D box3D;
};

void mergeBoxes(Boxes& into, Boxes const& part)
{
    into.box2D.add(part.box2D);
    into.box3D.add(part.box3D);
}

// Each part sets its own coded boxes; the float boxes grow over the parts block by block in part order, and the
// owner's coded boxes are set from them when any part gave a box. part(k) is the k-th of n parts.
template <class Part>
void setBoxesOver(std::size_t n, Part const& part, HLRHiddenObject& owner, HLRBox2D& box2D, HLRBox3D& box3D)
{
    Boxes const own = Storage::foldInBlocks(
        n, Boxes(), [&](Boxes& b, std::size_t k) { part(k).setBoundingBoxes(b.box2D, b.box3D); }, mergeBoxes);
    if (own.box2D.isValid()) {
        owner.m_box2D.setFromBox(own.box2D);
        owner.m_box3D.setFromBox(own.box3D);
    }
    box2D.add(own.box2D);
    box3D.add(own.box3D);
}

bool touchesNearRegion(HLRBoundingBox3D const& box)
{
    HLRHidingContext const& context = hidingContext();
    return !context.orthographic && box.overlaps(context.nearRegion);
}

}  // namespace

void HLRProjectedFace::setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D)
{
    setBoxesOver(
        m_triangles.size(), [this](std::size_t k) -> HLRProjectedTriangle& { return m_triangles[k]; }, *this, box2D,
        box3D);
}

HLRProjectedTriangleData::HLRProjectedTriangleData(HLRTriangleData const* source, HLRProjector const* projector,
                                                   double creaseAngle)
    : m_pSource(source), m_pProjector(projector), m_dCreaseAngle(creaseAngle)
{
    m_vertices.reserve(source->m_vertices.size());
    m_triangles.reserve(source->m_triangles.size());
    // The edges are sized when built: a request may keep only some of them.
}

void HLRProjectedTriangleData::checkNextTriangle(HLRTriangle const* source, std::size_t appended) const
{
    // Edges find their triangles by the source index; appending out of order or beyond the reserve would break that.
    if (static_cast<std::size_t>(source->index) != appended || appended == m_triangles.capacity())
        throw HLRError("HLRProjectedTriangleData::addTriangle(): Illegal path.", "HLRProjectedTriangleData", __LINE__);
}

HLRProjectedTriangle& HLRProjectedTriangleData::addTriangle(HLRTriangle const* source)
{
    checkNextTriangle(source, m_triangles.size());
    return m_triangles.emplace_back(HLRProjectedTriangle());  // built: a bare emplace leaves it unbuilt
}

HLRProjectedShell::HLRProjectedShell(HLRShell const* source, HLRProjectedTriangleData* data,
                                     HLRProjector const* projector)
    : m_pSource(source), m_pTriangleData(data), m_pProjector(projector)
{
    m_freeEdgeData.m_pProjector = projector;
}

void HLRProjectedShell::hideEdge(HLRProjectedTriangleEdge& edge)
{
    for (HLRProjectedFace& face : m_faces) {
        face.hide(edge);
        if (edge.isAllHidden()) return;
    }
}

void HLRProjectedShell::hide(HLRProjectedTriangleEdge& edge)
{
    if (!m_box2D.overlaps(edge.m_box2D)) return;
    if (isGridReady() && cellsPerSide() >= 1)
        hideInBuckets(edge);
    else
        hideEdge(edge);
}

void HLRProjectedShell::setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D)
{
    std::vector<HLRProjectedFace*> faces;
    faces.reserve(m_faces.size());
    for (HLRProjectedFace& f : m_faces) faces.push_back(&f);
    setBoxesOver(
        faces.size(), [&faces](std::size_t k) -> HLRProjectedFace& { return *faces[k]; }, *this, box2D, box3D);
}

bool HLRWindowQueryTraverser::visit(Slot element)
{
    HLRProjectedTriangle* t = *element;
    // Wholly behind the edge: it cannot hide it.
    if (HLRBoundingBox::zField(t->m_box3D.m_maxCode) < HLRBoundingBox::zField(m_pEdge->m_box3D.m_minCode)) return true;
    t->hide(*m_pEdge);
    return !m_pEdge->isAllHidden();
}

HLRProjectedModel::HLRProjectedModel(HLRModel const& model, HLRProjector const& projector, double creaseAngle,
                                     bool withFreeEdges, short viewportWidth)
{
    set(model, projector, creaseAngle, withFreeEdges, viewportWidth);
}

HLRProjectedModel::~HLRProjectedModel() = default;

void HLRProjectedModel::set(HLRModel const& model, HLRProjector const& projector, double creaseAngle,
                            bool withFreeEdges, short /*viewportWidth: not used*/)
{
    m_pModel = &model;
    m_pProjector = &projector;
    m_dCreaseAngle = creaseAngle;
    m_bFreeEdges = withFreeEdges;
    m_dNearClippingZ = -projector.nearPlaneDepth();
    hidingContext().orthographic = projector.isOrthoGraphic();
}

void HLRProjectedModel::project(HLRVector3D const& world, HLRProjectedTriangleVertex& out) const
{
    HLRVector4D q, s;
    m_pProjector->WC2VC(HLRVector4D(world.x(), world.y(), world.z(), 1.0), q);
    m_pProjector->VC2SC(q, s);
    out.m_view = HLRVector3D(q.x() / q.w(), q.y() / q.w(), q.z() / q.w());
    out.m_screen = HLRVector2D(s.x() / s.w(), s.y() / s.w());
}

void HLRProjectedModel::build()
{
    HLRProgressSession session("HLRProjectedModel::build", 1);
    {
        HLRProgressSession step("HLRProjectedModel::preBuild", 1);
        preBuild();
        step.end();
    }
    {
        HLRProgressSession step("HLRProjectedModel::mainBuild", 1);
        mainBuild();
        step.end();
    }
    {
        HLRProgressSession step("HLRProjectedModel::postBuild", 1);
        postBuild();
        step.end();
    }
    session.end();
}

void HLRProjectedModel::preBuild()
{
    if (!m_pModel) return;
    // One projected triangle data per distinct source data: shells that share their data share its projection.
    std::map<HLRTriangleData const*, HLRProjectedTriangleData*> projected;
    for (HLRShell const& shell : m_pModel->shells()) {
        HLRProjectedTriangleData*& data = projected[shell.m_pTriangleData];
        if (!data) {
            m_triangleData.push_back(
                std::make_unique<HLRProjectedTriangleData>(shell.m_pTriangleData, m_pProjector, m_dCreaseAngle));
            data = m_triangleData.back().get();
        }
        m_shells.push_back(std::make_unique<HLRProjectedShell>(&shell, data, m_pProjector));
        if (m_bFreeEdges) {
            std::size_t const points = shell.numberOfFreeEdgePoints();
            m_shells.back()->m_freeEdgeData.m_vertices.reserve(points);
            m_shells.back()->m_freeEdgeData.m_edges.reserve(points);
        }
    }
}

void HLRProjectedModel::mainBuild()
{
    m_edgeCount = 0;
    bool const orthographic = m_pProjector && m_pProjector->isOrthoGraphic();
    // The faces list their triangles in the order of the triangle data, as appending them would check; the triangles
    // are sized here and built below at once on all threads, each with its corners, plane and facing in one sweep.
    std::map<HLRProjectedTriangleData*, std::size_t> appended;
    for (auto& shell : m_shells) {
        auto const [it, added] =
            appended.try_emplace(shell->m_pTriangleData, shell->m_pTriangleData->m_triangles.size());
        std::size_t& count = it->second;
        for (HLRFace const& face : shell->m_pSource->m_faces)
            for (HLRTriangle const* t : face.m_triangles) shell->m_pTriangleData->checkNextTriangle(t, count++);
    }
    std::set<HLRProjectedTriangleData*> unbuilt;
    for (auto& [data, count] : appended) {
        if (!data->m_triangles.empty()) continue;  // built before, and the checks found nothing to add
        data->m_triangles.resize(count);           // builds nothing
        unbuilt.insert(data);
    }
    for (auto& shell : m_shells) {
        for (HLRFace const& face : shell->m_pSource->m_faces) {
            HLRProjectedFace& projectedFace = shell->m_faces.emplace_back();
            // The checks above found the face's triangles side by side in the data, in the face's order.
            if (!face.m_triangles.empty())
                projectedFace.m_triangles = std::span<HLRProjectedTriangle>(
                    &shell->m_pTriangleData->m_triangles[face.m_triangles.front()->index], face.m_triangles.size());
        }
        if (!m_bFreeEdges) continue;
        HLRProjectedFreeEdgeData& free = shell->m_freeEdgeData;
        for (HLRFreeEdge const& edge : shell->m_pSource->m_freeEdges) {
            std::size_t const first = free.m_vertices.size();
            for (ON_3dPoint const& p : edge.m_points) {
                project(HLRVector3D(p.x, p.y, p.z), free.m_vertices.emplace_back());
            }
            for (std::size_t k = first + 1; k < free.m_vertices.size(); ++k) {
                free.m_edges
                    .emplace_back(&free.m_edgeArrays, static_cast<std::uint32_t>(k - 1), static_cast<std::uint32_t>(k))
                    .setTypeAsFreeEdge();
                ++m_edgeCount;
            }
        }
        // Set once every point is in: the edges reach their ends through it.
        free.m_edgeArrays.m_pVertices = free.m_vertices.data();
    }
    for (auto& data : m_triangleData) {
        auto const& sourceVertices = data->m_pSource->m_vertices;
        Storage::resizeForParallelFill(data->m_vertices, sourceVertices.size());
        Storage::forEachIndex(sourceVertices.size(), [&](std::size_t k) {
            HLRProjectedTriangleVertex& v = data->m_vertices[k];
            HLRTriangleVertex const& source = sourceVertices[k];
            project(HLRVector3D(source.x, source.y, source.z), v);
        });
        bool const build = unbuilt.contains(data.get());
        Storage::forEachIndex(data->m_triangles.size(), [&](std::size_t k) {
            HLRProjectedTriangle* t = &data->m_triangles[k];
            if (build) t = ::new (static_cast<void*>(t)) HLRProjectedTriangle();
            std::uint32_t const* corners = data->m_pSource->m_triangles[k].m_iVertices;
            t->setVertices(data->m_vertices.data(), corners[0], corners[1], corners[2]);
            t->setPlaneAndFacing(orthographic);
        });
        static_assert(HLRTriangleEdge::NONE == HLRProjectedTriangleEdge::NONE);
        data->m_edgeArrays = {data->m_vertices.data(), data->m_triangles.data()};
        auto const& sourceEdges = data->m_pSource->m_edges;
        double const threshold = HLRProjectedTriangleEdge::creaseThreshold(m_dCreaseAngle);
        auto const make = [&](std::size_t k) {
            HLRTriangleEdge const& e = sourceEdges[k];
            HLRProjectedTriangleEdge edge(&data->m_edgeArrays, e.m_iStart, e.m_iEnd, e.m_iLeftTriangle,
                                          e.m_iRightTriangle);
            edge.setTypeByThreshold(threshold);
            return edge;
        };
        if (m_bFeatureEdgesOnly) {
            // Classified first, then only the feature lines built, in their order: the full array would be the
            // request's largest, and it would be read back only to be skipped.
            std::vector<unsigned char> line(sourceEdges.size());
            Storage::Selection const lines(
                sourceEdges.size(), [&](std::size_t k) { return (line[k] = make(k).isFeatureLine() ? 1 : 0) != 0; });
            std::vector<std::uint32_t> kept(lines.size());
            lines.forEach([&line](std::size_t k) { return line[k] != 0; },
                          [&kept](std::size_t k, std::size_t at) { kept[at] = static_cast<std::uint32_t>(k); });
            Storage::constructInParallel(data->m_edges, kept.size(), [&](std::size_t at) { return make(kept[at]); });
            data->m_droppedEdges = sourceEdges.size() - kept.size();
        } else {
            // Built and classified in one sweep: a second one over the large edge array would read it back.
            Storage::constructInParallel(data->m_edges, sourceEdges.size(), make);
        }
        m_edgeCount += static_cast<std::uint32_t>(sourceEdges.size());
    }
}

void HLRProjectedModel::postBuild()
{
    m_area.clear();
    m_box3D.clear();
    for (auto& data : m_triangleData) {
        Boxes const boxes = Storage::foldInBlocks(
            data->m_vertices.size(), Boxes(),
            [&](Boxes& b, std::size_t k) {
                b.box2D.add(data->m_vertices[k].m_screen);
                b.box3D.add(data->m_vertices[k].m_view);
            },
            mergeBoxes);
        data->m_box2D = boxes.box2D;
        m_box3D.add(boxes.box3D);
        m_area.add(data->m_box2D);
    }
    for (auto& shell : m_shells) {
        HLRProjectedFreeEdgeData& free = shell->m_freeEdgeData;
        free.m_box2D.clear();
        for (HLRProjectedTriangleVertex const& v : free.m_vertices) {
            free.m_box2D.add(v.m_screen);
            m_box3D.add(v.m_view);
        }
        m_area.add(free.m_box2D);
    }
    setFrame2D(m_area);
    setFrame3D(m_box3D);

    HLRHidingContext& context = hidingContext();
    if (m_box3D.isValid() && m_box3D.max().z() >= m_dNearClippingZ) {
        context.nearRegion =
            HLRBoundingBox3D(HLRVector3D(m_box3D.min().x(), m_box3D.min().y(), m_dNearClippingZ), m_box3D.max());
    } else {
        context.nearRegion = HLRBoundingBox3D();  // overlaps no box of the model
    }

    auto const boxEdge = [](HLRProjectedTriangleEdge& e) {
        e.setBoundingBox2D();
        e.setBoundingBox3D();
        if (touchesNearRegion(e.m_box3D)) e.setValid(false);
    };
    for (auto& shell : m_shells) {
        HLRBox3D scratch;
        HLRBox2D area;
        shell->setBoundingBoxes(area, scratch);
        int const g = static_cast<int>(std::sqrt(static_cast<double>(shell->m_faces.size()) / 5.0));
        if (g >= 5) {
            shell->setUpGrid(area, g);
            for (HLRProjectedFace& face : shell->m_faces) shell->addObject(&face);
        }
        if (m_bFreeEdges)
            for (HLRProjectedTriangleEdge& e : shell->m_freeEdgeData.m_edges) boxEdge(e);
    }
    for (auto& data : m_triangleData)
        Storage::forEachIndex(data->m_edges.size(), [&](std::size_t k) { boxEdge(data->m_edges[k]); });
}

void HLRProjectedModel::preProcess()
{
    HLRHidingContext& context = hidingContext();
    double const screen = m_area.isValid() ? m_area.minExtent() : 0.0;
    double const depth = m_box3D.isValid() ? m_box3D.minExtent() : 0.0;
    context.screenTolerance = 1e-6 * screen;
    context.depthTolerance = 1e-6 * depth;
    context.freeEdgeDepthTolerance = 0.01 * depth;
}

template <class Take>
void HLRProjectedModel::forEachEdgeToHide(Take const& take) const
{
    auto const takeFrom = [&take](HLRProjectedArray<HLRProjectedTriangleEdge>& edges) {
        for (std::size_t k = 0; k < edges.size(); ++k) {
            HLRProjectedTriangleEdge const& e = edges[k];
            if (e.isValid() && !e.isAllHidden() && (e.type() & HLRProjectedTriangleEdge::ALL_MASK)) take(edges, k);
        }
    };
    for (auto const& data : m_triangleData) takeFrom(data->m_edges);
    for (auto const& shell : m_shells) takeFrom(shell->m_freeEdgeData.m_edges);
}

std::vector<HLRProjectedTriangleEdge*> HLRProjectedModel::edgesToHide() const
{
    std::vector<HLRProjectedTriangleEdge*> edges;
    forEachEdgeToHide([&edges](auto& array, std::size_t k) { edges.push_back(&array[k]); });
    return edges;
}

namespace {

// The pass's edges as 32-bit positions in their arrays, half the size of pointers: the list lives through the
// tree's build and the pass, at the peak of the request. A run holds the edges of one array.
class PassEdges {
public:
    explicit PassEdges(std::size_t most) { m_positions.reserve(most); }  // pages past the last taken stay untouched
    void take(HLRProjectedArray<HLRProjectedTriangleEdge>& array, std::size_t k)
    {
        if (m_runs.empty() || m_runs.back().base != array.data()) m_runs.push_back({array.data(), m_positions.size()});
        m_positions.push_back(static_cast<std::uint32_t>(k));
    }
    // Each run's edges in the order of the cells of their boxes' low corners along a Z-order curve, equal cells in
    // the order of the array: neighbouring queries then find mostly the same triangles, still in cache. Each edge is
    // hidden on its own, so the order changes no result.
    void orderOnTheScreen()
    {
        std::vector<std::uint64_t> keyed;
        for (std::size_t r = 0; r < m_runs.size(); ++r) {
            std::size_t const from = m_runs[r].first;
            std::size_t const to = r + 1 < m_runs.size() ? m_runs[r + 1].first : m_positions.size();
            HLRProjectedTriangleEdge const* const base = m_runs[r].base;
            keyed.resize(to - from);
            for (std::size_t k = from; k < to; ++k) {
                std::uint32_t const code = base[m_positions[k]].m_box2D.m_minCode;
                keyed[k - from] = std::uint64_t(zOrder(HLRBoundingBox::xField(code), HLRBoundingBox::yField(code)))
                                      << 32 |
                                  m_positions[k];
            }
            std::sort(keyed.begin(), keyed.end());
            for (std::size_t k = from; k < to; ++k) m_positions[k] = static_cast<std::uint32_t>(keyed[k - from]);
        }
    }
    std::size_t size() const { return m_positions.size(); }
    HLRProjectedTriangleEdge& operator[](std::size_t k) const
    {
        auto const run =
            std::upper_bound(m_runs.begin(), m_runs.end(), k, [](std::size_t n, Run const& r) { return n < r.first; }) -
            1;
        return run->base[m_positions[k]];
    }

private:
    // The bits of x and y interleaved, x in the even places.
    static std::uint32_t zOrder(std::uint32_t x, std::uint32_t y)
    {
        auto const spread = [](std::uint32_t v) {
            v &= 0xFFFFu;
            v = (v | v << 8) & 0x00FF00FFu;
            v = (v | v << 4) & 0x0F0F0F0Fu;
            v = (v | v << 2) & 0x33333333u;
            return (v | v << 1) & 0x55555555u;
        };
        return spread(x) | spread(y) << 1;
    }

    struct Run {
        HLRProjectedTriangleEdge* base;
        std::size_t first;  // of its edges in the list
    };
    std::vector<Run> m_runs;
    std::vector<std::uint32_t> m_positions;
};

// The hiding pass's traverser. A candidate that passes the depth cull waits in a short ring while its triangle
// and then the triangle's corners are fetched ahead; candidates are tested in the order they came, and the tests
// stop at the candidate that hides the edge wholly, as they did without the ring, so every edge sees the same
// tests. Final, so that the tree's queries call its visit directly.
class PassTraverser final : public HLRWindowQueryTraverser {
public:
    // farDepth: the depth field of each element's triangle's far corner, in the elements' order.
    explicit PassTraverser(std::uint16_t const* farDepth) : m_farDepth(farDepth) {}

    void setEdge(HLRProjectedTriangleEdge& edge)
    {
        m_pEdge = &edge;
        m_nearDepth = HLRBoundingBox::zField(edge.m_box3D.m_minCode);
    }
    void beginQuery(std::size_t elementCount, Slot elementBase) override
    {
        HLRWindowQueryTraverser::beginQuery(elementCount, elementBase);
        m_taken = m_tested = 0;
    }
    bool visit(Slot element) override
    {
        // At equal fields the edge is wholly in front as well, which the occlusion test would find first thing,
        // after loading the triangle.
        if (m_farDepth[static_cast<std::size_t>(element - m_elementBase)] <= m_nearDepth) return true;
        __builtin_prefetch(element);
        m_waiting[m_taken % kRing].slot = element;
        ++m_taken;
        if (m_taken > kTriangleAhead) fetchTriangle(m_taken - 1 - kTriangleAhead);
        if (m_taken > kCornersAhead) fetchCorners(m_taken - 1 - kCornersAhead);
        if (m_taken <= kTestAhead) return true;
        return test(m_taken - 1 - kTestAhead);
    }
    // The candidates still waiting, in order, until the edge is wholly hidden.
    void endQuery() override
    {
        while (m_tested < m_taken && !m_pEdge->isAllHidden()) test(m_tested);
    }

private:
    static constexpr std::size_t kTriangleAhead = 3, kCornersAhead = 6, kTestAhead = 9;
    static constexpr std::size_t kRing = 16;  // more than kTestAhead, a power of two
    static_assert(kTriangleAhead < kCornersAhead && kCornersAhead < kTestAhead && kTestAhead < kRing);

    struct Waiting {
        Slot slot;
        HLRProjectedTriangle const* triangle;
    };

    static void fetch(void const* object, std::size_t size)
    {
        __builtin_prefetch(object);
        __builtin_prefetch(static_cast<char const*>(object) + size - 1);
    }
    void fetchTriangle(std::size_t k)
    {
        Waiting& w = m_waiting[k % kRing];
        w.triangle = *w.slot;
        fetch(w.triangle, sizeof(HLRProjectedTriangle));
    }
    void fetchCorners(std::size_t k) const
    {
        HLRProjectedTriangle const* t = m_waiting[k % kRing].triangle;
        for (int c = 0; c < 3; ++c) fetch(t->vertex(c), sizeof(HLRProjectedTriangleVertex));
    }
    // Tests candidate k, the next in order; false once the edge is wholly hidden.
    bool test(std::size_t k)
    {
        m_tested = k + 1;
        return HLRWindowQueryTraverser::visit(m_waiting[k % kRing].slot);
    }

    std::uint16_t const* m_farDepth;
    std::uint32_t m_nearDepth = 0;  // of the current edge
    std::size_t m_taken = 0, m_tested = 0;
    Waiting m_waiting[kRing];
};

}  // namespace

void HLRProjectedModel::mainProcess()
{
    HLRProgressSession execute("HLRProjectedModel::execute", 1);
    HLRProgressSession pass("HLRProjectedModel::mainProcess", static_cast<int>(m_edgeCount));
    // Filled in parallel into a buffer sized ahead: a growing vector filled serially took longer than the tree's copy.
    std::size_t total = 0;
    for (auto const& data : m_triangleData) total += data->m_triangles.size();
    // The tree's large arrays are of the order of this list: where it is too small to reuse a kept block, they are
    // too, and kept blocks would only stand beside the tree's own. They then go back as the model's release meant
    // them to, heap pages included.
    if (total * sizeof(HLRProjectedTriangle*) < WindowQuery::Imple::LargeBlockCache::kSmallestBlock &&
        WindowQuery::Imple::LargeBlockCache::stopKeeping())
        Ky::HandFreedMemoryBack();
    WindowQuery::Imple::LargeVector<HLRProjectedTriangle*> elements(total);
    std::size_t offset = 0;
    for (auto const& data : m_triangleData) {
        HLRProjectedTriangle** const to = elements.data() + offset;
        Storage::forEachIndex(data->m_triangles.size(), [&](std::size_t k) { to[k] = &data->m_triangles[k]; });
        offset += data->m_triangles.size();
    }
    // What the pass needs besides the tree is gathered on a thread of its own while the tree's build, serial at
    // its start, leaves processors idle.
    PassEdges edges(m_edgeCount);
    WindowQuery::Imple::LargeVector<std::uint16_t> farDepth(total);
    std::exception_ptr gatherError;
    auto const gather = [&] {
        try {
            forEachEdgeToHide([&edges](auto& array, std::size_t k) { edges.take(array, k); });
            edges.orderOnTheScreen();
            // The depth field of each triangle's far corner, side by side, in the order of the elements: many
            // candidates lie wholly behind their edge, and this rejects them without loading the triangle. A
            // triangle that hides nothing gets the nearest field, so that every edge rejects it the same way.
            bool const orthographic = hidingContext().orthographic;
            std::size_t k = 0;
            for (auto const& data : m_triangleData)
                for (HLRProjectedTriangle const& t : data->m_triangles)
                    farDepth[k++] = orthographic && t.hidesNothingOrthographic()
                                        ? std::uint16_t(0)
                                        : static_cast<std::uint16_t>(HLRBoundingBox::zField(t.m_box3D.m_maxCode));
        } catch (...) {
            gatherError = std::current_exception();
        }
    };
    WindowQuery::RootTree<HLRWindowQueryTraits> tree;
    {
        std::jthread side;
        try {
            side = std::jthread(gather);
        } catch (std::system_error const&) {
            gather();
        }
        tree.buildFrom(std::move(elements), Ky::Parallel::Threads(static_cast<int>(Ky::GetNumberOfProcessors())));
    }
    // The tree's arrays were the last to reuse the model's blocks; what the rest of the request frees goes back as
    // it did, to the heap that its strokes then grow in.
    WindowQuery::Imple::LargeBlockCache::stopKeeping();
    if (gatherError) std::rethrow_exception(gatherError);
    long const count = static_cast<long>(edges.size());
    // Each edge is written by one thread only; triangles, the tree and the hiding context are only read. So the
    // result does not depend on which thread takes an edge, and the edges are handed out in runs as threads come
    // free: their costs differ widely across the scene, and equal shares left threads idle for a third of the pass.
#pragma omp parallel if (Ky::Parallel::Worth(edges.size(), Ky::Parallel::kHeavyUnits))
    {
        PassTraverser traverser(farDepth.data());
#pragma omp for schedule(dynamic, 1024)
        for (long k = 0; k < count; ++k) {
            traverser.setEdge(edges[static_cast<std::size_t>(k)]);
            tree.windowQuery(*traverser.m_pEdge, traverser);
        }
    }
    m_windowQueryMemory = tree.memoryUsage();
    pass.end();
    execute.end();
}

void HLRProjectedModel::hideEdge(HLRProjectedTriangleEdge& edge)
{
    for (auto& shell : m_shells) {
        shell->hide(edge);
        if (edge.isAllHidden()) return;
    }
}

}  // namespace KyHLR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <locale>
#include <utility>

#include "DelaunayIndexTriangulation.h"
#include "kyfoundation/HugePages.h"
#include "kygeometry/DelaunayTriangulator.h"
#include "kywin32/Utf16.h"

namespace Ky::DelaunayTriangulator {

namespace {

// A face of a run without history, whose nodes are gone, is always its own leaf.
bool IsLeaf(FaceT const* face, bool history)
{
    auto const* node = static_cast<TriangleNode const*>(face->attribute);
    return node ? node->face == face : !history;
}

// How many faces ahead of the one exported each stage of the retrieval asks for its lines.
constexpr std::size_t kFaceAhead = 88;
constexpr std::size_t kEdgeAhead = 72;
constexpr std::size_t kSecondAhead = 56;
constexpr std::size_t kThirdAhead = 44;
constexpr std::size_t kEndsAhead = 32;
constexpr std::size_t kSlotsAhead = 16;
constexpr std::size_t kOutputAhead = 6;
// And how far ahead the pass that gathers the vertices' half-edges asks.
constexpr std::size_t kGatherAhead = 32;

// A half-edge spans two cache lines more often than not.
void PrefetchHalfEdge(HalfEdgeT const* h)
{
    __builtin_prefetch(h);
    __builtin_prefetch(&h->index);
}

// The list index of a vertex. The leading run of the list that lies in one block (the input points of a run)
// is told by the address alone, which spares a miss on the vertex; any other vertex is asked.
class VertexIndexer {
public:
    explicit VertexIndexer(std::vector<VertexT*> const& list)
    {
        if (list.empty()) return;
        m_base = reinterpret_cast<std::uintptr_t>(list[0]);
        std::size_t run = 0;
        while (run < list.size() && reinterpret_cast<std::uintptr_t>(list[run]) == m_base + run * sizeof(VertexT))
            ++run;
        m_end = m_base + run * sizeof(VertexT);
    }
    bool InBlock(VertexT const* v) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(v);
        return a >= m_base && a < m_end;
    }
    std::size_t operator()(VertexT const* v) const
    {
        return InBlock(v) ? (reinterpret_cast<std::uintptr_t>(v) - m_base) / sizeof(VertexT) : v->index;
    }

private:
    std::uintptr_t m_base = 0, m_end = 0;
};

// Puts the loop records in walking order from position 0 and the free records from the end backwards.
// False when a loop cannot be followed back to its start; the order is then left alone.
bool TraceLoops(std::vector<ConstraintOutput>& records, std::vector<TriangleHalfEdge> const& halfEdges,
                std::vector<TriangleVertex> const& vertices)
{
    const std::size_t n = records.size();
    auto endVertex = [&](std::size_t r) { return halfEdges[halfEdges[records[r].halfEdge].next].vertex; };
    auto startVertex = [&](std::size_t r) { return halfEdges[records[r].halfEdge].vertex; };
    // Each vertex's candidates, the loop records that start there in emission order, as runs of one array;
    // a taken record is struck out rather than erased.
    std::vector<std::uint32_t> runStart(vertices.size() + 1, 0);
    for (std::size_t r = 0; r < n; ++r)
        if (records[r].loop) ++runStart[startVertex(r) + 1];
    for (std::size_t v = 1; v < runStart.size(); ++v) runStart[v] += runStart[v - 1];
    std::vector<std::uint32_t> entries(runStart.back());
    {
        std::vector<std::uint32_t> fill(runStart.begin(), runStart.end() - 1);
        for (std::size_t r = 0; r < n; ++r)
            if (records[r].loop) entries[fill[startVertex(r)]++] = static_cast<std::uint32_t>(r);
    }
    auto run = [&](int v) { return std::pair(entries.data() + runStart[v], entries.data() + runStart[v + 1]); };
    constexpr std::size_t unplaced = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> position(n, unplaced);
    // 1 placed, 2 placed and struck out of its candidate list.
    std::vector<char> state(n, 0);
    std::size_t loopNext = 0;
    std::size_t freeNext = n;
    bool ok = true;
    for (std::size_t r = 0; r < n; ++r) {
        if (state[r]) continue;
        state[r] = 1;
        if (records[r].loop == 0) {
            position[r] = --freeNext;
            continue;
        }
        position[r] = loopNext++;
        const std::uint64_t loop = records[r].loop;
        const int start = startVertex(r);
        int previous = start;
        int current = endVertex(r);
        while (current != start) {
            auto [b, e] = run(current);
            std::size_t live = 0, same = 0;
            std::uint32_t firstLive = 0, lastLive = 0, lastSame = 0;
            for (auto p = b; p < e; ++p) {
                if (state[*p] == 2) continue;
                if (live++ == 0) firstLive = *p;
                lastLive = *p;
                if (records[*p].loop == loop) {
                    ++same;
                    lastSame = *p;
                }
            }
            if (live == 0) {
                ok = false;
                break;
            }
            std::uint32_t taken = lastLive;
            if (live > 1 && same == 1) {
                taken = lastSame;
            } else if (live > 1 && same > 1) {
                // The one that turns most to the left; the first wins ties.
                taken = firstLive;
                ON_2dVector in = vertices[current].point - vertices[previous].point;
                in.Unitize();
                double bestAngle = -std::numeric_limits<double>::infinity();
                for (auto p = b; p < e; ++p) {
                    if (state[*p] == 2 || records[*p].loop != loop) continue;
                    ON_2dVector o = vertices[endVertex(*p)].point - vertices[current].point;
                    o.Unitize();
                    double angle = std::acos(std::clamp(in.x * o.x + in.y * o.y, -1.0, 1.0));
                    if (in.x * o.y - in.y * o.x < 0.0) angle = -angle;
                    if (angle > bestAngle) {
                        bestAngle = angle;
                        taken = *p;
                    }
                }
            }
            // A record taken twice means the walk went round a loop other than its own.
            const bool again = state[taken] != 0;
            state[taken] = 2;
            if (again) {
                ok = false;
                break;
            }
            position[taken] = loopNext++;
            previous = current;
            current = endVertex(taken);
        }
    }
    if (!ok) return false;
    std::vector<ConstraintOutput> ordered(n);
    for (std::size_t r = 0; r < n; ++r) ordered[position[r]] = records[r];
    records.swap(ordered);
    return true;
}

// Outside removal: a fill from the right side of every loop edge that never crosses a loop edge, started from the
// half-edges that were given a loop's id (those that still carry one). The fill reaches the same faces from its
// seeds in any order. Every face is also marked as not yet out: while the retrieval runs, a half-edge of a face
// that is out holds its record's number.
void MarkOutsideFaces(Factory const& factory)
{
    std::vector<FaceT*> stack;
    for (HalfEdgeT const* h : factory.LoopHalfEdges())
        if (h->attribute < 0 && h->twin && h->twin->face) stack.push_back(h->twin->face);
    for (std::size_t i = 0, n = factory.FaceCount(); i < n; ++i) factory.FaceAt(i)->exported = false;
    while (!stack.empty()) {
        FaceT* f = stack.back();
        stack.pop_back();
        if (f->visited) continue;
        f->visited = true;
        HalfEdgeT* h = f->edge;
        for (int i = 0; i < 3; ++i, h = h->next) {
            HalfEdgeT* t = h->twin;
            if (t && t->attribute >= 0 && t->face && !t->face->visited) stack.push_back(t->face);
        }
    }
}

// The leaf faces inside go out, in list order.
bool IsKept(FaceT const* f, bool history)
{
    return IsLeaf(f, history) && !f->visited;
}

// The retrieval's lookups from the edge list to the records going out.
struct RetrievalWork {
    // Per vertex of the list: its output number and the last record that starts at it.
    struct VertexSlot {
        int out = -1;
        int last = -1;
    };
    explicit RetrievalWork(std::vector<VertexT*> const& listVertices) : vertexIndex(listVertices)
    {
        ReserveInHugePages(slots, listVertices.size());
        slots.resize(listVertices.size());
    }
    const VertexIndexer vertexIndex;
    std::vector<VertexSlot> slots;
};

// The records going out, and what the face records take from the run.
struct RetrievalOutput {
    std::vector<TriangleFace>* faces;
    std::vector<TriangleHalfEdge>& halfEdges;
    std::vector<TriangleVertex>& vertices;
    std::vector<ConstraintOutput>* constraintOutputs;
    std::vector<Constraint> const& constraints;
    std::map<FaceT const*, int>* faceIndices;  // null when the search is off
};

void ThreeSides(FaceT const* f, HalfEdgeT const* (&e)[3])
{
    e[0] = f->edge;
    e[1] = e[0]->next;
    e[2] = e[1]->next;
}

// Each face reads a chain of lines, each found through the one before: the face, its half-edges, their
// origins and twins, then the vertex slots and the faces across, then the records of the twins out before.
// Every stage asks for its lines a fixed number of faces before they are read, so the misses of some eighty
// faces are in flight together; faces that stay out are asked for too. Always inlined: a call of a function
// that only prefetches has no effect the compiler keeps, and would be dropped whole.
[[gnu::always_inline]] inline void PrefetchRetrievalAhead(Factory const& factory, std::size_t k, bool history,
                                                          RetrievalWork const& work, TriangleHalfEdge const* records)
{
    const std::size_t n = factory.FaceCount();
    auto faces = [&factory](std::size_t i) { return factory.FaceAt(i); };
    if (k + kFaceAhead < n) __builtin_prefetch(faces(k + kFaceAhead));
    if (k + kEdgeAhead < n) {
        PrefetchHalfEdge(faces(k + kEdgeAhead)->edge);
        if (history) __builtin_prefetch(faces(k + kEdgeAhead)->attribute);
    }
    if (k + kSecondAhead < n) PrefetchHalfEdge(faces(k + kSecondAhead)->edge->next);
    if (k + kThirdAhead < n) PrefetchHalfEdge(faces(k + kThirdAhead)->edge->next->next);
    if (k + kEndsAhead < n) {
        HalfEdgeT const* e[3];
        ThreeSides(faces(k + kEndsAhead), e);
        for (HalfEdgeT const* h : e) {
            if (h->twin) PrefetchHalfEdge(h->twin);
            if (!work.vertexIndex.InBlock(h->origin)) {
                __builtin_prefetch(h->origin);
                __builtin_prefetch(&h->origin->index);
            }
        }
    }
    if (k + kSlotsAhead < n) {
        HalfEdgeT const* e[3];
        ThreeSides(faces(k + kSlotsAhead), e);
        for (HalfEdgeT const* h : e) {
            __builtin_prefetch(&work.slots[work.vertexIndex(h->origin)], 1);
            if (h->twin && h->twin->face) __builtin_prefetch(h->twin->face);
        }
    }
    if (k + kOutputAhead < n) {
        HalfEdgeT const* e[3];
        ThreeSides(faces(k + kOutputAhead), e);
        for (HalfEdgeT const* h : e) {
            // A corner not yet out is read for its position and attribute.
            if (work.slots[work.vertexIndex(h->origin)].out < 0) {
                __builtin_prefetch(h->origin);
                __builtin_prefetch(&h->origin->attribute);
            }
            if (h->twin && h->twin->face && h->twin->face->exported) __builtin_prefetch(records + h->twin->index, 1);
        }
    }
}

// One face's records: its corners the first time a face uses them, its three half-edges, its loop sides. A face
// on a corner of the enclosing triangle stays out. A record's twin is linked both ways when the second of the
// two goes out; the vertices' last half-edges wait for a pass of their own.
template <class IsSpecial>
inline void RetrieveFace(FaceT* f, IsSpecial isSpecial, RetrievalWork& work, RetrievalOutput& out)
{
    HalfEdgeT* h = f->edge;
    std::size_t source[3];
    for (int i = 0; i < 3; ++i, h = h->next) {
        VertexT* v = h->origin;
        if (isSpecial(v)) return;
        source[i] = work.vertexIndex(v);
    }
    // Corners go out only with a face that uses them.
    int corner[3];
    h = f->edge;
    for (int i = 0; i < 3; ++i, h = h->next) {
        RetrievalWork::VertexSlot& slot = work.slots[source[i]];
        if (slot.out < 0) {
            slot.out = static_cast<int>(out.vertices.size());
            out.vertices.push_back({h->origin->point, h->origin->attribute, static_cast<std::int32_t>(source[i])});
        }
        corner[i] = slot.out;
    }
    int number = 0;
    if (out.faces) {
        number = static_cast<int>(out.faces->size());
        out.faces->push_back({});
    }
    if (out.faceIndices) out.faceIndices->emplace_hint(out.faceIndices->end(), f, number);
    const int base = static_cast<int>(out.halfEdges.size());
    h = f->edge;
    for (int i = 0; i < 3; ++i, h = h->next) {
        const int index = base + i;
        int twin = -1;
        if (HalfEdgeT const* t = h->twin; t && t->face && t->face->exported) {
            twin = static_cast<int>(t->index);
            out.halfEdges[static_cast<std::size_t>(twin)].twin = index;
        }
        out.halfEdges.push_back(
            {corner[i], number, twin, i == 2 ? index - 2 : index + 1, i == 0 ? index + 2 : index - 1});
        work.slots[source[i]].last = index;
        h->index = static_cast<std::uint32_t>(index);
        if (out.constraintOutputs && IsConstraintId(h->attribute)) {
            Constraint const& c = out.constraints[static_cast<std::size_t>(std::abs(h->attribute)) - 1];
            out.constraintOutputs->push_back({index, c.loop, c.userData});
        }
    }
    if (out.faces) (*out.faces)[number].halfEdge = base + 2;
    f->exported = true;
}

// Until every record is out, a vertex's half-edge field holds its own list index: each vertex then names the
// last record that starts at it.
void ResolveVertexHalfEdges(RetrievalWork const& work, std::vector<TriangleVertex>& vertices)
{
    for (std::size_t c = 0, m = vertices.size(); c < m; ++c) {
        if (c + kGatherAhead < m)
            __builtin_prefetch(&work.slots[static_cast<std::size_t>(vertices[c + kGatherAhead].halfEdge)]);
        vertices[c].halfEdge = work.slots[static_cast<std::size_t>(vertices[c].halfEdge)].last;
    }
}

}  // namespace

void DelaunayTriangulator::RetrieveTriangles(std::vector<TriangleFace>& faces, std::vector<TriangleHalfEdge>& halfEdges,
                                             std::vector<TriangleVertex>& vertices,
                                             std::vector<ConstraintOutput>& constraintOutputs)
{
    RetrieveImple(&faces, halfEdges, vertices, &constraintOutputs);
}

void DelaunayTriangulator::RetrieveTriangles(std::vector<TriangleFace>& faces, std::vector<TriangleHalfEdge>& halfEdges,
                                             std::vector<TriangleVertex>& vertices)
{
    RetrieveImple(&faces, halfEdges, vertices, nullptr);
}

void DelaunayTriangulator::RetrieveTriangles(std::vector<TriangleHalfEdge>& halfEdges,
                                             std::vector<TriangleVertex>& vertices,
                                             std::vector<ConstraintOutput>& constraintOutputs)
{
    RetrieveImple(nullptr, halfEdges, vertices, &constraintOutputs);
}

void DelaunayTriangulator::RetrieveImple(std::vector<TriangleFace>* faces, std::vector<TriangleHalfEdge>& halfEdges,
                                         std::vector<TriangleVertex>& vertices,
                                         std::vector<ConstraintOutput>* constraintOutputs)
{
    loopTracingFailed = false;
    if (faces) faces->clear();
    halfEdges.clear();
    vertices.clear();
    if (constraintOutputs) constraintOutputs->clear();
    faceIndices.clear();
    if (indexRun) {
        indexRun->Retrieve(faces, halfEdges, vertices, constraintOutputs, constraints);
        if (constraintOutputs && !TraceLoops(*constraintOutputs, halfEdges, vertices)) loopTracingFailed = true;
        return;
    }

    // The output takes the nodes' room: a run without history inserts nothing more.
    factory.DropNodes();
    const bool history = factory.KeepsHistory();

    MarkOutsideFaces(factory);
    RetrievalWork work(factory.vertices);
    // Room for every face's records: what the faces outside leave is never touched.
    const std::size_t faceCount = factory.FaceCount();
    ReserveInHugePages(halfEdges, faceCount * 3);
    ReserveInHugePages(vertices, factory.vertices.size());
    if (faces) ReserveInHugePages(*faces, faceCount);

    RetrievalOutput out{
        faces, halfEdges, vertices, constraintOutputs, constraints, searchEnabled ? &faceIndices : nullptr};
    const auto isSpecial = [this](VertexT const* v) { return GetSpecialVertexIndex(v) != 0; };
    for (std::size_t k = 0; k < faceCount; ++k) {
        PrefetchRetrievalAhead(factory, k, history, work, halfEdges.data());
        if (FaceT* f = factory.FaceAt(k); IsKept(f, history)) RetrieveFace(f, isSpecial, work, out);
    }
    ResolveVertexHalfEdges(work, vertices);
    if (constraintOutputs && !TraceLoops(*constraintOutputs, halfEdges, vertices)) loopTracingFailed = true;
}

namespace {

template <class Range, class Get>
void WriteViewBox(std::ostream& out, Range const& items, Get get)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (auto const& item : items) {
        ON_2dPoint const& p = get(item);
        if (first) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            first = false;
        }
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg width=\"100%\" height=\"100%\" viewBox=\"" << x0 << ' ' << y0 << ' ' << (x1 - x0) << ' ' << (y1 - y0)
        << "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
    out.precision(15);
}

}  // namespace

void DelaunayTriangulator::DebugSVG(std::wstring const& path, std::vector<Point> const& points,
                                    std::vector<Constraint> const& constraints)
{
    std::ofstream out(kywin32::PathToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.imbue(std::locale::classic());
    WriteViewBox(out, points, [](Point const& p) -> ON_2dPoint const& { return p.point; });
    for (Constraint const& c : constraints) {
        if (c.start >= points.size() || c.end >= points.size()) continue;
        ON_2dPoint const& a = points[c.start].point;
        ON_2dPoint const& b = points[c.end].point;
        out << "<line stroke=\"" << (c.loop ? "red" : "black") << "\" x1=\"" << a.x << "\" y1=\"" << a.y << "\" x2=\""
            << b.x << "\" y2=\"" << b.y << "\"/>\n";
    }
    out << "</svg>";
}

void DelaunayTriangulator::DebugSVG(std::wstring const& path, std::vector<TriangleFace> const& faces,
                                    std::vector<TriangleHalfEdge> const& halfEdges,
                                    std::vector<TriangleVertex> const& vertices)
{
    std::ofstream out(kywin32::PathToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.imbue(std::locale::classic());
    WriteViewBox(out, vertices, [](TriangleVertex const& v) -> ON_2dPoint const& { return v.point; });
    for (TriangleFace const& f : faces) {
        out << "<polygon fill=\"cyan\" stroke=\"black\" points=\"";
        for (char k = 2; k >= 0; --k) {
            ON_2dPoint const& p = vertices[f.GetVertex(halfEdges, k)].point;
            out << p.x << ',' << p.y << ' ';
        }
        out << "\"/>\n";
    }
    out << "</svg>";
}

}  // namespace Ky::DelaunayTriangulator

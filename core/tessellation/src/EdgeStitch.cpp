/*
 * Closes the seam between face meshes that share a B-rep edge. StitchEdge sorts the edge vertices
 * of all uses by curve parameter, gathers close ones into clusters, moves the members of a cluster
 * to one point and records them as one vertex in the merge table. Where a face has no vertex in a
 * cluster, SplitTriangleAtEdgeVertex inserts one by cutting the triangle on that stretch of the
 * edge. Vertex indices go from one face to another unchanged, so the faces must already use one
 * common numbering with their points reachable through every proxy. Triangles keep the old indices
 * of merged vertices until the table is applied.
 */
#include "EdgeStitch.h"

#include <kybrep/CurvePolyline.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kymodel/KymEdge.h>

#include <algorithm>
#include <optional>

#include "kytessellation/MergeTable.h"

namespace Ky {

namespace {

constexpr double kParameterEpsilon = 1e-12;
// Lies above the end parameter 1.0, so the split test stays false until a real split is found.
constexpr double kNoSplit = 2.0;
constexpr double kShortestSplit = 1e-12;
// Up to 10000 pairs of incident triangles are compared directly; larger products are sorted and
// intersected.
constexpr std::size_t kNestedSearchLimit = 10001;

// NOLINTNEXTLINE(bugprone-exception-escape): its small vector's move throws only past its size limit
struct Cluster {
    // The members point into the sorted record array, which must not grow or be reordered while
    // clusters exist.
    ON_3dPoint position;
    boost::container::small_vector<const EdgeVertexRecord*, 32> members;
};

const ON_3dPoint& PointOf(const MeshFaceProxy& face, std::size_t v)
{
    return face.m_vertices->at(v);
}

// The curve point nearest p, searched around seed; p itself when the search fails.
bool NearestOnCurve(const KyaNurbsCurve& curve, double tolerance, const ON_3dPoint& p, double seed, ON_3dPoint& out)
{
    // When the search fails, out stays untouched and the caller picks the fallback: StitchEdge
    // uses the plain mean, CanMoveEdgeVertex accepts the segment.
    double t = seed;
    if (!curve.CalcLocalClosestPointByBezier(tolerance, p, seed, &t)) return false;
    out = curve.GetPointByBezier(t);
    return true;
}

}  // namespace

MeshFaceProxy::MeshFaceProxy(boost::intrusive_ptr<KyaMeshFace> face) : m_face(std::move(face))
{
    // The hold members keep the arrays alive behind the raw pointers used for access. A missing
    // array throws the same boost::bad_get as a normal index array of another variant type, so
    // callers have one exception to handle. Texture arrays are optional and may stay null.
    m_holdTriangles = m_face->GetModifiableVertexIndexArray();
    m_holdNormals = m_face->GetModifiableNormalIndexArray();
    if (!m_holdNormals || !m_holdTriangles) throw boost::bad_get();
    m_triangles = m_holdTriangles.get();
    m_normalCorners = &boost::get<std::vector<TriangleIndex>>(*m_holdNormals);
    m_textureIndices = m_face->GetModifiableTextureUVIndexArray();
    m_holdVertices = m_face->GetModifiableVertexArray();
    m_holdNormalArray = m_face->GetModifiableNormalArray();
    m_holdUV = m_face->GetModifiableUVArray();
    if (!m_holdVertices || !m_holdNormalArray || !m_holdUV) throw boost::bad_get();
    m_vertices = m_holdVertices.get();
    m_normals = m_holdNormalArray.get();
    m_uv = m_holdUV.get();
    m_textureUV = m_face->GetModifiableTextureUVArray();
    m_edgeLists = &m_face->GetModifiableEdgeLists();
    // Indexes the list entries by vertex, because one vertex can appear in several lists, as at a
    // corner where two edges meet. List iterators survive insertions, so the index stays valid
    // while splits add entries.
    for (auto& [tedge, list] : *m_edgeLists)
        for (auto it = list->begin(); it != list->end(); ++it) m_entries.emplace(it->m_nIndex, it);
}

// Tells whether the vertex may move to p without harming its own face. The midpoints of the
// segments to its list neighbours must stay within tolerance of the curve, and no incident
// triangle may turn over. Neighbours are read at their present positions, which is why StitchEdge
// writes no position until clustering is done.
bool CanMoveEdgeVertex(const EdgeVertexRecord& r, double tolerance, const ON_3dPoint& p, const KyaNurbsCurve& curve)
{
    const MeshFaceProxy& face = *r.proxy;
    const auto segmentStaysNear = [&](KyaMeshFace::EdgeList::iterator other) {
        const ON_3dPoint mid = 0.5 * (p + PointOf(face, other->m_nIndex));
        const double tm = 0.5 * (other->m_dValue + r.Parameter());
        ON_3dPoint onCurve;
        return !NearestOnCurve(curve, 0.1 * tolerance, mid, tm, onCurve) || mid.DistanceTo(onCurve) <= tolerance;
    };
    if (r.pos != r.list->begin() && !segmentStaysNear(std::prev(r.pos))) return false;
    if (const auto next = std::next(r.pos); next != r.list->end() && !segmentStaysNear(next)) return false;

    for (std::size_t t : r.pos->m_indices) {
        if (t >= face.m_triangles->size()) continue;
        const auto& tri = (*face.m_triangles)[t];
        int corner = -1;
        for (int k = 0; k < 3; ++k)
            if (tri.index[k] == r.Vertex()) corner = k;
        if (corner < 0) continue;
        ON_3dPoint c[3] = {PointOf(face, tri.index[0]), PointOf(face, tri.index[1]), PointOf(face, tri.index[2])};
        const ON_3dVector before = ON_CrossProduct(c[1] - c[0], c[2] - c[1]);
        c[corner] = p;
        const ON_3dVector after = ON_CrossProduct(c[1] - c[0], c[2] - c[1]);
        // The cross products are the triangle's normals before and after the move, so a negative
        // dot product means it flipped. Zero passes, which lets a triangle that is already flat,
        // or becomes flat, through.
        if (ON_DotProduct(before, after) < 0.0) return false;
    }
    return true;
}

// Puts v between pos and the next entry by cutting their common triangle in two. All returns of
// false come before the first change to the mesh arrays, though the incident lists may have been
// reordered by then.
bool SplitTriangleAtEdgeVertex(MeshFaceProxy& F, std::size_t v, KyaMeshFace::EdgeList& list,
                               KyaMeshFace::EdgeList::iterator pos)
{
    using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
    if (pos == list.end()) return false;
    const auto next = std::next(pos);
    if (next == list.end()) return false;
    const std::size_t a = pos->m_nIndex, b = next->m_nIndex;

    // The one triangle both entries lie on.
    std::optional<std::size_t> common;
    auto& A = pos->m_indices;
    auto& B = next->m_indices;
    if (A.size() * B.size() < kNestedSearchLimit) {
        for (std::size_t t : A) {
            if (std::find(B.begin(), B.end(), t) == B.end()) continue;
            if (common && *common != t) return false;
            common = t;
        }
    } else {
        std::sort(A.begin(), A.end());
        std::sort(B.begin(), B.end());
        std::vector<std::size_t> shared;
        std::set_intersection(A.begin(), A.end(), B.begin(), B.end(), std::back_inserter(shared));
        // Repeats are dropped so that the size test counts distinct triangles, as the nested
        // search does; two different shared triangles leave the choice open and are refused.
        shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
        if (shared.size() != 1) return false;
        common = shared.front();
    }
    if (!common || *common >= F.m_triangles->size()) return false;
    const std::size_t t = *common;

    const TriangleIndex old = (*F.m_triangles)[t];
    int ka = -1, kb = -1;
    for (int k = 0; k < 3; ++k) {
        if (old.index[k] == a) ka = k;
        if (old.index[k] == b) kb = k;
    }
    if (ka < 0 || kb < 0 || ka == kb) return false;
    // The corner numbers add up to 3, so corners 2 and 0 leave corner 1 as the opposite one.
    const int kc = 3 - ka - kb;
    const std::size_t c = old.index[kc];

    const ON_3dPoint Pa = PointOf(F, a), Pb = PointOf(F, b), Pv = PointOf(F, v);
    const double ab = Pa.DistanceTo(Pb);
    if (ab < kShortestSplit) return false;
    // The share of the way from a to b: with ab = 4 and v at distance 1 from a, s is 0.25 and the
    // new attributes take 0.75 of a and 0.25 of b.
    const double s = Pa.DistanceTo(Pv) / ab;

    const TriangleIndex oldNormals = F.m_normalCorners->at(t);
    ON_3dVector normal = (1.0 - s) * F.m_normals->at(oldNormals.index[ka]) + s * F.m_normals->at(oldNormals.index[kb]);
    normal.Unitize();
    const ON_2dPoint uv = (1.0 - s) * F.m_uv->at(3 * t + ka) + s * F.m_uv->at(3 * t + kb);
    const bool textured = F.m_textureUV != nullptr;
    TriangleIndex oldTexture{{0, 0, 0}};
    if (textured && F.m_textureIndices) oldTexture = F.m_textureIndices->at(t);
    const auto textureAt = [&](std::size_t i) {
        return i < F.m_textureUV->size() ? (*F.m_textureUV)[i] : ON_2dPoint(0, 0);
    };
    const ON_2dPoint texture =
        textured ? (1.0 - s) * textureAt(oldTexture.index[ka]) + s * textureAt(oldTexture.index[kb]) : ON_2dPoint(0, 0);
    // These are the positions the appended normal, texture point and triangle will get, so they
    // must be read before anything is pushed.
    const std::size_t nn = F.m_normals->size();
    const std::size_t nt = textured ? F.m_textureUV->size() : 0;
    const std::size_t t2 = F.m_triangles->size();

    // Replacing one corner in place keeps the winding of both halves. With a = 10, b = 20, c = 30
    // and v = 40, triangle t becomes (10, 40, 30) and the new one (40, 20, 30).
    TriangleIndex second = old;
    second.index[ka] = v;
    (*F.m_triangles)[t].index[kb] = v;
    F.m_triangles->push_back(second);
    TriangleIndex secondNormals = oldNormals;
    secondNormals.index[ka] = nn;
    (*F.m_normalCorners)[t].index[kb] = nn;
    F.m_normalCorners->push_back(secondNormals);
    if (textured && F.m_textureIndices) {
        TriangleIndex secondTexture = oldTexture;
        secondTexture.index[ka] = nt;
        (*F.m_textureIndices)[t].index[kb] = nt;
        F.m_textureIndices->push_back(secondTexture);
    }
    // Copied first, because b's coordinates are about to be overwritten in t but are still needed
    // for the new half, and the pushes may reallocate the array.
    const ON_2dPoint oldUV[3] = {F.m_uv->at(3 * t), F.m_uv->at(3 * t + 1), F.m_uv->at(3 * t + 2)};
    (*F.m_uv)[3 * t + kb] = uv;
    for (int k = 0; k < 3; ++k) F.m_uv->push_back(k == ka ? uv : oldUV[k]);
    F.m_normals->push_back(normal);
    if (textured) F.m_textureUV->push_back(texture);

    KyaMeshPrimitive::MeshVertex entry;
    entry.m_nIndex = v;
    entry.m_dValue = -1.0;
    entry.m_indices = {t, t2};
    const auto inserted = list.insert(next, std::move(entry));
    // Corner b now belongs only to the new half, so its entries swap t for t2. The opposite corner
    // c lies on both halves and gains t2, while a keeps t. Later splits find their common triangle
    // through these lists.
    for (auto [it, end] = F.m_entries.equal_range(b); it != end; ++it) {
        auto& incident = it->second->m_indices;
        if (const auto found = std::find(incident.begin(), incident.end(), t); found != incident.end()) *found = t2;
    }
    for (auto [it, end] = F.m_entries.equal_range(c); it != end; ++it) it->second->m_indices.push_back(t2);
    F.m_entries.emplace(v, inserted);

    // A vertex off the segment's side of the opposite corner would turn one of the halves over.
    const ON_3dPoint Pc = PointOf(F, c);
    const ON_3dVector N = ON_CrossProduct(Pa - Pc, Pb - Pc);
    const ON_3dVector Na = ON_CrossProduct(Pa - Pc, Pv - Pc);
    const ON_3dVector Nb = ON_CrossProduct(Pv - Pc, Pb - Pc);
    if (ON_DotProduct(Na, N) < 0.0 || ON_DotProduct(Nb, N) < 0.0) {
        double lt = 0.0;
        const ON_Line line(Pa, Pb);
        if (line.ClosestPointTo(Pv, &lt)) (*F.m_vertices)[v] = line.PointAt(lt);
    }
    return true;
}

// Returns false, with no vertex moved, when the edge has no usable NURBS curve. The lists must run
// in rising curve parameter, because records are sorted by parameter while neighbours and cursors
// step forward through the list. A split that is refused later does not change the result.
bool StitchEdge(double distTole, double curveTole, const KymEdge& edge, const std::vector<EdgeUse>& uses,
                MergeTable& table)
{
    if (uses.size() < 2) return true;
    const auto curve = edge.GetCurve();
    if (!curve) return false;
    if (!GetPolylineAndUpdatePrimitive(distTole, curveTole, curve, nullptr, nullptr)) return false;
    const auto geometry = curve->GetPrimitive();
    const KyaNurbsCurve* C = KyaNurbsCurve::Cast(geometry.get());
    if (!C) return false;

    std::size_t total = 0;
    for (const EdgeUse& use : uses) total += use.list->size();
    std::vector<EdgeVertexRecord> records;
    records.reserve(total);
    for (const EdgeUse& use : uses)
        for (auto it = use.list->begin(); it != use.list->end(); ++it)
            records.push_back({use.proxy.get(), use.list.get(), it});
    std::sort(records.begin(), records.end(),
              [](const EdgeVertexRecord& x, const EdgeVertexRecord& y) { return x.Parameter() < y.Parameter(); });
    if (records.empty()) return true;

    const auto positionOf = [](const EdgeVertexRecord& r) { return PointOf(*r.proxy, r.Vertex()); };
    std::vector<Cluster> clusters;
    clusters.reserve(records.size() + 1);
    clusters.emplace_back();
    double split = kNoSplit, first = 0.0;
    // A record that does not fit the current cluster opens a new one and goes round again; there
    // first equals t and split is reset, so it is placed on the second pass.
    for (std::size_t ri = 0; ri < records.size(); ++ri) {
        const EdgeVertexRecord& r = records[ri];
        const double t = r.Parameter();
        for (;;) {
            Cluster& current = clusters.back();
            if (current.members.empty()) current.position = positionOf(r);
            if (t >= split) {
                clusters.emplace_back();
                split = kNoSplit;
                first = t;
                continue;
            }
            // Records within the epsilon of the cluster's first parameter join without any test or
            // move. Others get a new common position: the first cluster keeps its starting point,
            // a record at exactly 1.0 supplies its own, and the rest use the mean pulled onto the
            // curve. Parameters 0.50 and 0.52 joined by 0.54 start that search at 0.52.
            if (t > first + kParameterEpsilon) {
                const ON_3dPoint previous = current.position;
                if (clusters.size() > 1) {
                    if (t == 1.0) {
                        current.position = positionOf(r);
                    } else {
                        double tm = t;
                        ON_3dVector pm(positionOf(r));
                        for (const EdgeVertexRecord* m : current.members) {
                            tm += m->Parameter();
                            pm += ON_3dVector(positionOf(*m));
                        }
                        const double count = static_cast<double>(current.members.size() + 1);
                        tm /= count;
                        const ON_3dPoint mean(pm / count);
                        if (!NearestOnCurve(*C, 0.1 * distTole, mean, tm, current.position)) current.position = mean;
                    }
                }
                bool movable = CanMoveEdgeVertex(r, distTole, current.position, *C);
                for (std::size_t m = 0; movable && m < current.members.size(); ++m)
                    movable = CanMoveEdgeVertex(*current.members[m], distTole, current.position, *C);
                if (!movable) {
                    // The members were tested at the old position only: they keep it.
                    current.position = previous;
                    clusters.emplace_back();
                    split = kNoSplit;
                    first = t;
                    continue;
                }
            }
            current.members.push_back(&r);
            break;
        }
        // Keeps consecutive vertices of one list out of the same cluster by splitting halfway
        // between them. With vertices at 0.2 and 0.4 the split is 0.3, so another face's vertex at
        // 0.25 may still join but one at 0.35 starts the next cluster. A neighbour already beyond
        // the split needs no further limit.
        const auto after = std::next(r.pos);
        for (std::size_t q = ri + 1; q < records.size(); ++q) {
            const double tq = records[q].Parameter();
            if (tq > split) break;
            if (tq >= t + kParameterEpsilon && records[q].list == r.list && records[q].pos == after) {
                split = std::min(0.5 * (t + tq), split);
                break;
            }
        }
    }

    for (const Cluster& cluster : clusters) {
        if (cluster.members.size() < 2) continue;
        const EdgeVertexRecord& head = *cluster.members.front();
        (*head.proxy->m_vertices)[head.Vertex()] = cluster.position;
        // The point is written to all members, not just the head, because the table represents a
        // group by its smallest index, which may be any of them.
        for (std::size_t m = 1; m < cluster.members.size(); ++m) {
            const EdgeVertexRecord& other = *cluster.members[m];
            if (other.Vertex() == head.Vertex()) continue;
            table.Merge(head.Vertex(), other.Vertex());
            (*other.proxy->m_vertices)[other.Vertex()] = cluster.position;
        }
    }

    // A cursor holds the last entry passed in its use's list and stays empty until that use has a
    // member in some cluster, so nothing is inserted before that.
    std::vector<std::optional<KyaMeshFace::EdgeList::iterator>> cursors(uses.size());
    for (const Cluster& cluster : clusters) {
        if (cluster.members.empty()) continue;
        const std::size_t rep = cluster.members.front()->Vertex();
        for (std::size_t k = 0; k < uses.size(); ++k) {
            const EdgeUse& use = uses[k];
            // The list is compared as well as the proxy, so a face that uses the edge twice along
            // a seam has both sides handled separately.
            const auto own = std::find_if(
                cluster.members.begin(), cluster.members.end(),
                [&](const EdgeVertexRecord* m) { return m->proxy == use.proxy.get() && m->list == use.list.get(); });
            if (own != cluster.members.end()) {
                cursors[k] = (*own)->pos;
            } else if (cursors[k] && SplitTriangleAtEdgeVertex(*use.proxy, rep, *use.list, *cursors[k])) {
                // Steps onto the entry just inserted, so a further missing vertex is placed after
                // it and the list keeps the order of the clusters.
                cursors[k] = std::next(*cursors[k]);
            }
        }
    }
    return true;
}

}  // namespace Ky

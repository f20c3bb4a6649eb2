/*
 * Stores, loads and copies a face mesh, and keeps its edge lists in step when triangles or
 * degenerate vertices are removed. An edge list belongs to one KymTEdge and holds indices into the
 * vertex array plus the triangles at each entry, so a change to either array has to be repeated in
 * the lists. The base class handles the mesh arrays; its place in the sequence matters, because
 * some methods need the arrays before the change and others after it. Older stored forms are
 * converted to the present lists on loading.
 */
#include <KyaMeshDegenJudge.h>
#include <KymArchive.h>
#include <KymArchiveOperators.h>
#include <kymodel/KymFace.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "kytessellation/KyaMeshFace.h"

namespace Ky {

namespace KyaMeshFace_Old {
// An edge-list element of the oldest stored form: the side of a triangle from one corner to the next.
struct MeshEdge {
    std::uint64_t triangle = 0;
    // Corner 2 stands for the side from corner 2 back to corner 0.
    BYTE corner = 0;
};
}  // namespace KyaMeshFace_Old

namespace {

// Checks the count before the caller's loop starts, so a count larger than the container could
// ever hold fails at once with std::length_error.
std::uint64_t LoadCount(KymArchive& ar, std::size_t maxSize)
{
    ULONGLONG count = 0;
    ar >> count;
    if (count > maxSize) throw std::length_error("list too long");
    return count;
}

// Only the vertex index of an entry is stored; a loaded entry has no parameter and no triangles.
struct EdgeListCodec {
    static void Store(KymArchive& ar, const KyaMeshFace::EdgeList& list)
    {
        // Counts and indices are stored as 64-bit values, which keeps the format independent of
        // the width of size_t.
        ar << static_cast<ULONGLONG>(list.size());
        for (const auto& entry : list) ar << static_cast<ULONGLONG>(entry.m_nIndex);
    }
    static void Load(KymArchive& ar, KyaMeshFace::EdgeList& list)
    {
        const std::uint64_t count = LoadCount(ar, list.max_size());
        for (std::uint64_t i = 0; i < count; ++i) {
            ULONGLONG index = 0;
            ar >> index;
            KyaMeshPrimitive::MeshVertex entry;
            entry.m_nIndex = static_cast<std::size_t>(index);
            list.push_back(std::move(entry));
        }
    }
};

using OldEdgeList = std::list<KyaMeshFace_Old::MeshEdge>;

struct OldEdgeListCodec {
    static void Store(KymArchive& ar, const OldEdgeList& list)
    {
        ar << static_cast<ULONGLONG>(list.size());
        for (const auto& e : list) ar << static_cast<ULONGLONG>(e.triangle) << e.corner;
    }
    static void Load(KymArchive& ar, OldEdgeList& list)
    {
        const std::uint64_t count = LoadCount(ar, list.max_size());
        for (std::uint64_t i = 0; i < count; ++i) {
            KyaMeshFace_Old::MeshEdge e;
            ULONGLONG triangle = 0;
            // The operand types fix how much is read: a 64-bit triangle index, then a single byte
            // for the corner, as Store writes them.
            ar >> triangle >> e.corner;
            e.triangle = triangle;
            list.push_back(e);
        }
    }
};

struct UVArrayCodec {
    static void Store(KymArchive& ar, const KyaMeshPrimitive::PointArray2d& v)
    {
        ar << static_cast<ULONGLONG>(v.size());
        for (const ON_2dPoint& p : v) ar << p;
    }
    static void Load(KymArchive& ar, KyaMeshPrimitive::PointArray2d& v)
    {
        ULONGLONG count = 0;
        ar >> count;
        ReserveBounded(ar, v, count, 16);
        for (ULONGLONG i = 0; i < count; ++i) {
            ON_2dPoint p;
            ar >> p;
            v.push_back(p);
        }
    }
};

}  // namespace

// The first KymTEdge of the edge with a list of at least two entries in this face decides the
// result. The caller gets a fresh vector in list order, or null if there is no such list; later
// changes to the mesh do not reach it.
std::shared_ptr<const std::vector<size_t>> KyaMeshFace::GetTessellatedEdge(
    boost::intrusive_ptr<const KymEdge> edge) const
{
    if (!edge) return nullptr;
    for (KymTEdge* tedge : edge->GetTEdges()) {
        const auto it = m_edgeLists.find(tedge);
        if (it == m_edgeLists.end() || !it->second || it->second->size() < 2) continue;
        auto indices = std::make_shared<std::vector<size_t>>();
        indices->reserve(it->second->size());
        for (const MeshVertex& entry : *it->second) indices->push_back(entry.m_nIndex);
        return indices;
    }
    return nullptr;
}

size_t KyaMeshFace::DeleteFacetFaces(const std::vector<size_t>& listed)
{
    // Callers collect the list edge by edge: it need not be ascending and may repeat an index.
    std::vector<size_t> triangles(listed);
    std::sort(triangles.begin(), triangles.end());
    // The cursor below needs ascending, distinct indices: with 1, 1, 3 it would stay on the second
    // 1 and miss 3.
    triangles.erase(std::unique(triangles.begin(), triangles.end()), triangles.end());
    const auto triangleArray = GetVertexIndexArray();
    if (m_edgeLists.empty() || triangles.empty() || !triangleArray) return KyaMesh::DeleteFacetFaces(triangles);

    constexpr size_t kDeleted = static_cast<size_t>(-1);
    // Maps old triangle numbers to new ones. Deleting 1 and 3 out of five triangles gives 0,
    // deleted, 1, deleted, 2, so an entry listing triangles 1, 2 and 4 ends up with 1 and 2.
    std::vector<size_t> renumbered(triangleArray->size());
    size_t cursor = 0, next = 0;
    for (size_t t = 0; t < renumbered.size(); ++t) {
        if (cursor < triangles.size() && triangles[cursor] == t) {
            renumbered[t] = kDeleted;
            ++cursor;
        } else {
            renumbered[t] = next++;
        }
    }
    for (auto& [tedge, list] : m_edgeLists)
        for (MeshVertex& entry : *list) {
            // Compacts the vector in place; the write position cannot pass the read position,
            // because at most one value is written for each one read.
            auto out = entry.m_indices.begin();
            for (size_t t : entry.m_indices) {
                const size_t n = t < renumbered.size() ? renumbered[t] : t;
                if (n != kDeleted) *out++ = n;
            }
            entry.m_indices.erase(out, entry.m_indices.end());
        }
    // Called last, since the renumbering above relies on the triangle count before the deletion.
    return KyaMesh::DeleteFacetFaces(triangles);
}

bool KyaMeshFace::OnRemoveDegenerateMesh(KyaMeshDegenJudge& judge, bool bJudge)
{
    // The base class runs first and the judge's answers are then replayed for the arrays kept
    // here. If it fails, the UV array and the edge lists stay untouched.
    if (!KyaMesh::OnRemoveDegenerateMesh(judge, bJudge)) return false;
    if (!judge.IsExistDegen()) return true;
    judge.SetMode(KyaMeshDegenJudge::Replay);
    if (const auto uv = GetModifiableUVArray()) {
        auto out = uv->begin();
        // The judge is asked once for each element in array order; skipping or repeating a call
        // would shift the answers against the points.
        for (const ON_2dPoint& p : *uv)
            if (!judge(p)) *out++ = p;
        uv->erase(out, uv->end());
    }
    judge.ResetIndex();
    for (auto& [tedge, list] : m_edgeLists) {
        judge.SetMode(KyaMeshDegenJudge::Replay);
        // The entry is passed by non-const reference, so the judge can alter an entry that stays
        // as well as have one removed. std::list::remove_if asks exactly once per entry, in order.
        list->remove_if([&](MeshVertex& entry) { return judge(entry); });
        judge.ResetIndex();
    }
    return true;
}

// The face and its KymTEdges must already be in the map. Otherwise the copy has no face pointer,
// and lists of unmapped KymTEdges are left out.
bool KyaMeshFace::DeepCopy(boost::intrusive_ptr<KyaMeshFace> target, KyuDuplicateMap& map) const
{
    if (!KyaMesh::DeepCopy(target, map)) return false;
    boost::intrusive_ptr<KymFace> face;
    target->m_pFace = m_pFace && map.Find(m_pFace, face) ? face.get() : nullptr;
    target->m_dDistTole = m_dDistTole;
    target->m_dCurveTole = m_dCurveTole;
    for (const auto& [tedge, list] : m_edgeLists) {
        boost::intrusive_ptr<KymTEdge> tedgeCopy;
        if (!map.Find(tedge, tedgeCopy)) continue;
        std::shared_ptr<EdgeList> listCopy;
        // A list shared by several owners in the source is copied once and shared again in the
        // target; the map remembers which copy belongs to it.
        if (list && !map.FindShared(list.get(), listCopy)) {
            listCopy = std::make_shared<EdgeList>(*list);
            map.InsertShared(list.get(), listCopy);
        }
        target->m_edgeLists[tedgeCopy.get()] = listCopy;
    }
    return true;
}

boost::intrusive_ptr<KyaMeshPrimitive> KyaMeshFace::OnDuplicate(KyuDuplicateMap& map) const
{
    // Creating the object through its runtime class lets a derived mesh duplicate as its own type.
    boost::intrusive_ptr<KyaMeshFace> copy(static_cast<KyaMeshFace*>(GetRuntimeClass()->CreateObject()));
    if (!copy || !DeepCopy(copy, map)) return nullptr;
    return copy;
}

void KyaMeshFace::SerializeEdgeLists(CArchive& archive)
{
    KymArchive& ar = AsKymArchive(archive);
    if (ar.IsStoring()) {
        ar << static_cast<ULONGLONG>(m_edgeLists.size());
        for (auto& [tedge, list] : m_edgeLists) {
            ar.WriteObject(tedge);
            SerializeSharedPtr<EdgeListCodec>(ar, list);
        }
        return;
    }
    const std::uint64_t count = LoadCount(ar, m_edgeLists.max_size());
    for (std::uint64_t i = 0; i < count; ++i) {
        KymTEdge* tedge = nullptr;
        ar >> tedge;
        std::shared_ptr<EdgeList> list;
        SerializeSharedPtr<EdgeListCodec>(ar, list);
        // Other methods dereference the lists without a test, so an absent one is replaced by an
        // empty one. If a KymTEdge occurs twice, emplace keeps the first list.
        if (!list) list = std::make_shared<EdgeList>();
        m_edgeLists.emplace(tedge, std::move(list));
    }
}

// Turns triangle sides into vertex indices, so the triangle array must be loaded before this is
// called. The sides are taken as a chain: the first gives its start and end, the others just their
// end, and n sides become n + 1 entries. For a triangle with indices 7, 8, 9, a first side at
// corner 2 yields 9 and then 7.
void KyaMeshFace::LoadOldEdgeLists(CArchive& archive)
{
    KymArchive& ar = AsKymArchive(archive);
    std::vector<std::pair<KymTEdge*, std::shared_ptr<OldEdgeList>>> old;
    const std::uint64_t count = LoadCount(ar, m_edgeLists.max_size());
    for (std::uint64_t i = 0; i < count; ++i) {
        KymTEdge* tedge = nullptr;
        ar >> tedge;
        std::shared_ptr<OldEdgeList> list;
        SerializeSharedPtr<OldEdgeListCodec>(ar, list);
        old.emplace_back(tedge, std::move(list));
    }
    const auto triangles = GetVertexIndexArray();
    const auto vertexOf = [&](std::uint64_t triangle, unsigned corner) {
        // A corner names one of the triangle's three indices; anything else is a damaged stream.
        if (corner > 2) AfxThrowArchiveException(CArchiveException::badIndex);
        if (!triangles) throw std::out_of_range("edge list without triangles");
        return triangles->at(static_cast<size_t>(triangle)).index[corner];
    };
    for (const auto& [tedge, elements] : old) {
        auto list = std::make_shared<EdgeList>();
        // Registered before the null test, so a KymTEdge without stored sides still gets an empty
        // list.
        m_edgeLists[tedge] = list;
        if (!elements) continue;
        bool first = true;
        for (const auto& e : *elements) {
            if (first) {
                list->push_back(MeshVertex{vertexOf(e.triangle, e.corner), -1.0, {}});
                first = false;
            }
            list->push_back(MeshVertex{vertexOf(e.triangle, (e.corner + 1u) % 3u), -1.0, {}});
        }
        if (tedge && tedge->IsReverse3D()) list->reverse();
    }
}

void KyaMeshFace::Serialize(CArchive& archive)
{
    KymArchive& ar = AsKymArchive(archive);
    // The conversion of old lists and the index check at the end both use the arrays loaded here.
    KyaMesh::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pFace);
        ar << m_dDistTole;
    } else {
        KymFace* face = nullptr;
        ar >> face;
        m_pFace = face;
        ar >> m_dDistTole;
    }
    // The top bit is masked off before the schema is compared. Among 10 to 19, schema 10 carries a
    // UV array and triangle-side lists, 11 a UV array and vertex lists, and 12 to 19 vertex lists
    // alone. Other schemas, and storing in general, use vertex lists without this UV block.
    const std::uint32_t s = ar.GetKymObjectSchema() & 0x7FFFFFFFu;
    const bool old = s >= 10 && s <= 19;
    if (old && s % 10 < 2 && ar.IsLoading()) {
        std::shared_ptr<PointArray2d> uv;
        SerializeSharedPtr<UVArrayCodec>(ar, uv);
        SetUVArray(uv);
    }
    if (old && s % 10 == 0 && ar.IsLoading())
        LoadOldEdgeLists(ar);
    else
        SerializeEdgeLists(ar);
    if (ar.IsLoading()) {
        // The drawer indexes the vertex array with these: an index beyond it is a damaged stream.
        const auto vertices = GetVertexArray();
        // Without a vertex array n is 0, so a single entry in a list is enough to reject the
        // stream.
        const size_t n = vertices ? vertices->size() : 0;
        for (const auto& [tedge, list] : m_edgeLists)
            if (list)
                for (const MeshVertex& entry : *list)
                    if (entry.m_nIndex >= n) AfxThrowArchiveException(CArchiveException::badIndex);
    }
}

}  // namespace Ky

/*
 * Answers the body's index queries by joining the arrays of its face meshes, and copies and
 * serializes the body mesh. Triangles are stored in the face meshes alone: a query walks m_faces
 * in map order and builds a new array, so a triangle's number holds only while that map and its
 * meshes stay unchanged. Indices are joined unshifted, because Merge has already moved them to the
 * positions of the shared vertex, normal and colour arrays. The first face decides for the whole
 * body whether normals and colours are indexed per corner or per triangle.
 */
#include <KymArchive.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymFace.h>

#include <stdexcept>

#include "kytessellation/KyaMeshBody.h"

namespace Ky {

namespace {

// The faces' arrays of one kind joined in face-map order; a face of the other kind throws bad_get.
template <class Get>
std::shared_ptr<KyaMeshPrimitive::IndexArray> JoinIndexArrays(const KyaMeshBody::FaceMap& faces, bool perCorner,
                                                              Get get)
{
    using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
    if (faces.empty()) return nullptr;
    // The variant's kind is fixed here, before any face is seen, so that the boost::get calls on
    // the joined array below match it.
    auto joined = perCorner ? std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<TriangleIndex>())
                            : std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<std::size_t>());
    std::size_t total = 0;
    for (const auto& [face, mesh] : faces) {
        const std::shared_ptr<const KyaMeshPrimitive::IndexArray> part = get(*mesh);
        if (!part) continue;
        if (perCorner) {
            const auto& from = boost::get<std::vector<TriangleIndex>>(*part);
            auto& to = boost::get<std::vector<TriangleIndex>>(*joined);
            to.insert(to.end(), from.begin(), from.end());
            total = to.size();
        } else {
            const auto& from = boost::get<std::vector<std::size_t>>(*part);
            auto& to = boost::get<std::vector<std::size_t>>(*joined);
            to.insert(to.end(), from.begin(), from.end());
            total = to.size();
        }
    }
    // Null stands for no indices at all, also when faces have arrays but these are empty.
    return total ? joined : nullptr;
}

}  // namespace

bool KyaMeshBody::IsNormalPerVertex() const
{
    // Merge relies on this answer to shift the indices, so a body whose faces differ in kind ends
    // in bad_get there.
    return !m_faces.empty() && m_faces.begin()->second->IsNormalPerVertex();
}

bool KyaMeshBody::IsColorPerVertex() const
{
    return !m_faces.empty() && m_faces.begin()->second->IsColorPerVertex();
}

bool KyaMeshBody::IsEmpty() const
{
    return m_faces.empty() || m_faces.begin()->second->IsEmpty();
}

// The body's index arrays are always the faces': what a caller sets is dropped.
void KyaMeshBody::SetVertexIndexArray(std::shared_ptr<TriangleArray>) {}
void KyaMeshBody::SetNormalIndexArray(std::shared_ptr<IndexArray>) {}
void KyaMeshBody::SetColorIndexArray(std::shared_ptr<IndexArray>) {}

// The result is a fresh copy, also when reached through GetModifiableVertexIndexArray: changes to
// it do not reach the faces. Code that edits triangles has to go through the face meshes, as Merge
// and Stitch do.
std::shared_ptr<KyaMeshPrimitive::TriangleArray> KyaMeshBody::GetVertexIndexArray_impl() const
{
    if (m_faces.empty()) return nullptr;
    auto joined = std::make_shared<TriangleArray>();
    for (const auto& [face, mesh] : m_faces)
        if (const auto part = mesh->GetVertexIndexArray()) joined->insert(joined->end(), part->begin(), part->end());
    return joined->empty() ? nullptr : joined;
}

double KyaMeshBody::GetTriangleArea(size_t nTriangle) const
{
    // Triangles are numbered as in the joined array: the faces' in map order.
    for (const auto& [face, mesh] : m_faces) {
        const auto part = mesh->GetVertexIndexArray();
        const size_t count = part ? part->size() : 0;
        // With faces of 10 and 5 triangles, number 12 skips the first face and becomes triangle 2
        // of the second; number 15 passes both and gives -1.
        if (nTriangle < count) return mesh->GetTriangleArea(nTriangle);
        nTriangle -= count;
    }
    return -1.0;
}

std::shared_ptr<KyaMeshPrimitive::IndexArray> KyaMeshBody::GetNormalIndexArray_impl() const
{
    return JoinIndexArrays(m_faces, IsNormalPerVertex(), [](const KyaMeshFace& f) { return f.GetNormalIndexArray(); });
}

std::shared_ptr<KyaMeshPrimitive::IndexArray> KyaMeshBody::GetColorIndexArray_impl() const
{
    return JoinIndexArrays(m_faces, IsColorPerVertex(), [](const KyaMeshFace& f) { return f.GetColorIndexArray(); });
}

std::shared_ptr<const KyaMeshPrimitive::TriangleArray> KyaMeshBody::GetVertexIndexArray() const
{
    return GetVertexIndexArray_impl();
}
std::shared_ptr<KyaMeshPrimitive::TriangleArray> KyaMeshBody::GetModifiableVertexIndexArray()
{
    return GetVertexIndexArray_impl();
}
std::shared_ptr<const KyaMeshPrimitive::IndexArray> KyaMeshBody::GetNormalIndexArray() const
{
    return GetNormalIndexArray_impl();
}
std::shared_ptr<KyaMeshPrimitive::IndexArray> KyaMeshBody::GetModifiableNormalIndexArray()
{
    return GetNormalIndexArray_impl();
}
std::shared_ptr<const KyaMeshPrimitive::IndexArray> KyaMeshBody::GetColorIndexArray() const
{
    return GetColorIndexArray_impl();
}
std::shared_ptr<KyaMeshPrimitive::IndexArray> KyaMeshBody::GetModifiableColorIndexArray()
{
    return GetColorIndexArray_impl();
}

bool KyaMeshBody::OnRemoveDegenerateMesh(KyaMeshDegenJudge&, bool)
{
    bool ok = true;
    // The call stands before the && so that a failure in one face does not keep the later ones
    // from being processed.
    for (auto& [face, mesh] : m_faces) ok = mesh->RemoveDegenerateMesh() && ok;
    return ok;
}

bool KyaMeshBody::DeepCopy(boost::intrusive_ptr<KyaMeshBody> target, KyuDuplicateMap& map) const
{
    if (!KyaMesh::DeepCopy(target, map)) return false;
    boost::intrusive_ptr<KymBody> body;
    // The copy refers to the duplicated body, never to the source's; without an entry in the map
    // it starts with none.
    target->m_pBody = m_pBody && map.Find(m_pBody, body) ? body.get() : nullptr;
    target->m_dDistTole = m_dDistTole;
    target->m_dCurveTole = m_dCurveTole;
    for (const auto& [face, mesh] : m_faces) {
        boost::intrusive_ptr<KymFace> faceCopy;
        // A face that was not duplicated has no key for the copy, so its mesh is left out.
        if (!map.Find(face, faceCopy)) continue;
        boost::intrusive_ptr<KyaMeshPrimitive> meshCopy = mesh->Duplicate(map);
        auto* faceMesh = dynamic_cast<KyaMeshFace*>(meshCopy.get());
        if (!faceMesh) continue;
        target->m_faces[faceCopy.get()] = faceMesh;
        // Where the body itself was not in the map, the first copied face with a parent body
        // supplies it.
        if (!target->m_pBody) target->m_pBody = faceCopy->GetParentBody();
    }
    return true;
}

boost::intrusive_ptr<KyaMeshPrimitive> KyaMeshBody::OnDuplicate(KyuDuplicateMap& map) const
{
    // Creating through the runtime class gives a derived mesh its own type, which a plain new
    // would lose.
    boost::intrusive_ptr<KyaMeshBody> copy(static_cast<KyaMeshBody*>(GetRuntimeClass()->CreateObject()));
    if (!copy || !DeepCopy(copy, map)) return nullptr;
    return copy;
}

void KyaMeshBody::Serialize(CArchive& archive)
{
    KymArchive& ar = AsKymArchive(archive);
    KyaMesh::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pBody);
        ar << m_dDistTole;
        // Written with a fixed 64-bit type, so the stored width does not depend on size_t.
        ar << static_cast<ULONGLONG>(m_faces.size());
        for (const auto& [face, mesh] : m_faces) {
            ar.WriteObject(face);
            ar.WriteObject(mesh.get());
        }
        // The curve tolerance comes after the faces, and loading must keep to the same order.
        ar << m_dCurveTole;
        return;
    }
    KymBody* body = nullptr;
    ar >> body;
    m_pBody = body;
    ar >> m_dDistTole;
    ULONGLONG count = 0;
    ar >> count;
    for (ULONGLONG i = 0; i < count; ++i) {
        KymFace* face = nullptr;
        KyaMeshFace* mesh = nullptr;
        ar >> face;
        ar >> mesh;
        boost::intrusive_ptr<KyaMeshFace> held(mesh);
        // For a repeated face emplace leaves the stored entry alone and returns false; held is
        // passed as an lvalue, so it still owns the second mesh afterwards.
        if (!m_faces.emplace(face, held).second && held)
            // A repeated face keeps its first mesh; the other lives as long as the archive may refer to it.
            ar.HoldUntilDestroyed(std::shared_ptr<void>(held.get(), [held](void*) {}));
    }
    // The mask clears the top bit, which MFC uses for the VERSIONABLE_SCHEMA flag, leaving the
    // plain number.
    const std::uint32_t s = ar.GetKymObjectSchema() & 0x7FFFFFFFu;
    // Schemas 10 to 13 carry no curve tolerance and get 8.0; reading one would consume bytes of
    // whatever follows. Schema 12 gives 12 % 10 = 2 and takes the default, 16 gives 6 and reads
    // the value, and 22 lies outside the range and reads it too.
    if (s >= 10 && s <= 19 && s % 10 < 4)
        m_dCurveTole = 8.0;
    else
        ar >> m_dCurveTole;
}

}  // namespace Ky

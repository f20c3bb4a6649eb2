/*
 * Manages lifetime, copying and array sharing for meshes that keep their data in separately shared
 * arrays. Triangles and normal indices may occupy one storage, which TrianglesWithNormalIndices
 * sets up and the two modifying index getters split before handing either out. Duplicate runs
 * through OnDuplicate to DeepCopy with one map, so an array met twice is copied once; ShallowCopy
 * passes on the pointers themselves.
 */
#include "KyaMeshPrimitive.h"

namespace Ky {

IMPLEMENT_SERIAL(KyaMeshPrimitive, CObject, VERSIONABLE_SCHEMA | 16)
IMPLEMENT_SERIAL(KyaMesh, KyaMeshPrimitive, VERSIONABLE_SCHEMA | 16)

KyaMeshPrimitive::VertexNormalWeightType KyaMeshPrimitive::s_eVertexNormalWeightType = KyaMeshPrimitive::Area;

KyaMeshPrimitive::KyaMeshPrimitive() = default;
KyaMeshPrimitive::~KyaMeshPrimitive() = default;

void KyaMeshPrimitive::AddRef() const
{
    // Relaxed order is enough, since a new reference is taken through one that already keeps the
    // object alive.
    m_nRefCount.fetch_add(1, std::memory_order_relaxed);
}

void KyaMeshPrimitive::Release() const
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference has gone.
    // Acquire-release order makes the other threads' writes visible before the delete.
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool KyaMeshPrimitive::IsNormalPerVertex() const
{
    // Alternative 1 of the variant holds three indices per triangle, alternative 0 a single one;
    // with no index array the answer is false.
    return m_pNormalIndexArray && m_pNormalIndexArray->which() == 1;
}

bool KyaMeshPrimitive::IsColorPerVertex() const
{
    return m_pColorIndexArray && m_pColorIndexArray->which() == 1;
}

bool KyaMeshPrimitive::IsEmpty() const
{
    return !m_pVertexIndexArray || m_pVertexIndexArray->empty();
}

std::pair<std::shared_ptr<KyaMeshPrimitive::TriangleArray>, std::shared_ptr<KyaMeshPrimitive::IndexArray>>
KyaMeshPrimitive::TrianglesWithNormalIndices(TriangleArray triangles)
{
    auto normalIndices = std::make_shared<IndexArray>(std::move(triangles));
    // The triangles live as long as either pointer does: the view shares the normal indices' ownership.
    std::shared_ptr<TriangleArray> view(normalIndices, &boost::get<TriangleArray>(*normalIndices));
    return {std::move(view), std::move(normalIndices)};
}

bool KyaMeshPrimitive::SharesTrianglesWithNormalIndices() const
{
    // The pointer form of boost::get yields null for per-triangle indices, which never equals the
    // non-null triangle pointer, so that case gives false without throwing.
    return m_pVertexIndexArray && m_pNormalIndexArray &&
           boost::get<TriangleArray>(m_pNormalIndexArray.get()) == m_pVertexIndexArray.get();
}

void KyaMeshPrimitive::ShrinkArraysToFit()
{
    const auto shrink = [](auto& array) {
        if (array) array->shrink_to_fit();
    };
    const auto shrinkIndices = [](const std::shared_ptr<IndexArray>& indices) {
        if (indices) boost::apply_visitor([](auto& v) { v.shrink_to_fit(); }, *indices);
    };
    shrink(m_pVertexArray);
    shrink(m_pNormalArray);
    shrink(m_pColorArray);
    shrink(m_pVertexIndexArray);
    shrinkIndices(m_pNormalIndexArray);
    shrinkIndices(m_pColorIndexArray);
    shrink(m_pTextureUVIndexArray);
    shrink(m_pUVArray);
    shrink(m_pTextureUVArray);
}

// Without this split, writing normal indices would rewire the triangles, and the reverse. It does
// nothing when the two are already separate, so repeated calls copy once.
void KyaMeshPrimitive::SeparateNormalIndices()
{
    // The triangles keep their storage (and whoever holds it); the normal indices take a copy.
    if (SharesTrianglesWithNormalIndices()) m_pNormalIndexArray = std::make_shared<IndexArray>(*m_pVertexIndexArray);
}

std::shared_ptr<KyaMeshPrimitive::TriangleArray> KyaMeshPrimitive::GetModifiableVertexIndexArray()
{
    SeparateNormalIndices();
    return m_pVertexIndexArray;
}

std::shared_ptr<KyaMeshPrimitive::IndexArray> KyaMeshPrimitive::GetModifiableNormalIndexArray()
{
    SeparateNormalIndices();
    return m_pNormalIndexArray;
}

boost::intrusive_ptr<KyaMeshPrimitive> KyaMeshPrimitive::Duplicate() const
{
    KyuDuplicateMap map;
    return Duplicate(map);
}

// An object already in the map returns its earlier copy. A new one is recorded only after
// OnDuplicate succeeds, so a failed copy is never found later.
boost::intrusive_ptr<KyaMeshPrimitive> KyaMeshPrimitive::Duplicate(KyuDuplicateMap& map) const
{
    boost::intrusive_ptr<KyaMeshPrimitive> copy;
    if (map.Find(this, copy)) return copy;
    copy = OnDuplicate(map);
    if (copy) map.Insert(this, copy.get());
    return copy;
}

boost::intrusive_ptr<KyaMeshPrimitive> KyaMeshPrimitive::OnDuplicate(KyuDuplicateMap& map) const
{
    // The runtime class is that of the actual object, so duplicating a KyaMesh through a base
    // pointer still creates a KyaMesh.
    boost::intrusive_ptr<KyaMeshPrimitive> copy(static_cast<KyaMeshPrimitive*>(GetRuntimeClass()->CreateObject()));
    if (!copy || !DeepCopy(copy, map)) return nullptr;
    return copy;
}

namespace {

// A copy of `source` for this duplication: the one made earlier for the same array, or a new one.
template <class T>
void CopyShared(const std::shared_ptr<T>& source, std::shared_ptr<T>& target, KyuDuplicateMap& map)
{
    // The source's address is the key: two meshes holding one vertex array, duplicated with the
    // same map, end up holding one new array. A null source leaves the target untouched.
    if (!source) return;
    if (map.FindShared(source.get(), target)) return;
    target = std::make_shared<T>(*source);
    map.InsertShared(source.get(), target);
}

}  // namespace

bool KyaMeshPrimitive::DeepCopy(boost::intrusive_ptr<KyaMeshPrimitive> copy, KyuDuplicateMap& map) const
{
    copy->m_dCreaseAngle = m_dCreaseAngle;
    CopyShared(m_pVertexArray, copy->m_pVertexArray, map);
    CopyShared(m_pNormalArray, copy->m_pNormalArray, map);
    CopyShared(m_pColorArray, copy->m_pColorArray, map);
    CopyShared(m_pVertexIndexArray, copy->m_pVertexIndexArray, map);
    CopyShared(m_pTextureUVIndexArray, copy->m_pTextureUVIndexArray, map);
    CopyShared(m_pTextureUVArray, copy->m_pTextureUVArray, map);
    CopyShared(m_pNormalIndexArray, copy->m_pNormalIndexArray, map);
    CopyShared(m_pColorIndexArray, copy->m_pColorIndexArray, map);
    // Copies carry the surface parameters too, so a copied face mesh keeps its UV layout.
    CopyShared(m_pUVArray, copy->m_pUVArray, map);
    return true;
}

// Not const, because fetching the triangles may first split this mesh's normal indices from them;
// the target then receives two separate arrays. No elements are copied for the target, so later
// edits to an array show in both meshes.
void KyaMeshPrimitive::ShallowCopy(boost::intrusive_ptr<KyaMeshPrimitive> target)
{
    target->m_dCreaseAngle = m_dCreaseAngle;
    target->m_pVertexArray = GetModifiableVertexArray();
    target->m_pNormalArray = GetModifiableNormalArray();
    target->m_pColorArray = GetModifiableColorArray();
    target->m_pVertexIndexArray = GetModifiableVertexIndexArray();
    target->m_pTextureUVArray = GetModifiableTextureUVArray();
    target->m_pTextureUVIndexArray = GetModifiableTextureUVIndexArray();
    target->m_pNormalIndexArray = GetModifiableNormalIndexArray();
    target->m_pColorIndexArray = GetModifiableColorIndexArray();
    target->m_pUVArray = GetModifiableUVArray();
}

KyaMesh::KyaMesh() = default;
KyaMesh::~KyaMesh() = default;

// The parameter type differs from the base's, so this is an overload, not an override:
// OnDuplicate, which runs in the base, calls the base's DeepCopy instead.
bool KyaMesh::DeepCopy(boost::intrusive_ptr<KyaMesh> copy, KyuDuplicateMap& map) const
{
    return KyaMeshPrimitive::DeepCopy(copy, map);
}

void KyaMesh::Serialize(CArchive& ar)
{
    KyaMeshPrimitive::Serialize(ar);
}

boost::intrusive_ptr<KyaMeshPrimitive> KyaMesh::OnDuplicate(KyuDuplicateMap& map) const
{
    return KyaMeshPrimitive::OnDuplicate(map);
}

}  // namespace Ky

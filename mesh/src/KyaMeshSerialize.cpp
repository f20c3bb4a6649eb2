/*
 * Reads and writes a mesh as its crease angle followed by a fixed sequence of shared arrays.
 * Serialize passes each array to SerializeSharedPtr with a codec; the codec writes a count and
 * then the elements, through the StoreElement and LoadElement overloads. Loading mirrors storing
 * step by step, so any change of order, width or count must be made on both sides, and older
 * documents need a schema test.
 */
#include "KyaMeshPrimitive.h"
#include "KymArchive.h"
#include "KymArchiveOperators.h"

namespace Ky {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using IndexArray = KyaMeshPrimitive::IndexArray;

// Element encodings of the stored arrays. Points and vectors are three raw doubles, indices raw
// 64-bit values; colours and 2D points are written by openNURBS.
void StoreElement(KymArchive& ar, const ON_3dPoint& p)
{
    ar << p.x << p.y << p.z;
}
void LoadElement(KymArchive& ar, ON_3dPoint& p)
{
    ar >> p.x >> p.y >> p.z;
}
void StoreElement(KymArchive& ar, const ON_3dVector& v)
{
    ar << v.x << v.y << v.z;
}
void LoadElement(KymArchive& ar, ON_3dVector& v)
{
    ar >> v.x >> v.y >> v.z;
}
void StoreElement(KymArchive& ar, const size_t& i)
{
    // The cast fixes the stored width at 64 bits, whatever size_t is on the platform.
    ar << static_cast<ULONGLONG>(i);
}
void LoadElement(KymArchive& ar, size_t& i)
{
    ULONGLONG v = 0;
    ar >> v;
    i = static_cast<size_t>(v);
}
void StoreElement(KymArchive& ar, const TriangleIndex& t)
{
    for (size_t i : t.index) StoreElement(ar, i);
}
void LoadElement(KymArchive& ar, TriangleIndex& t)
{
    for (size_t& i : t.index) LoadElement(ar, i);
}
void StoreElement(KymArchive& ar, const ON_Color& c)
{
    ar << c;
}
void LoadElement(KymArchive& ar, ON_Color& c)
{
    ar >> c;
}
void StoreElement(KymArchive& ar, const ON_2dPoint& p)
{
    ar << p;
}
void LoadElement(KymArchive& ar, ON_2dPoint& p)
{
    ar >> p;
}

// The fewest bytes one element takes in the stream, to bound reservations by the file.
template <class T>
constexpr size_t StoredBytes()
{
    // A type without its own line counts as 24 bytes, which fits three doubles as well as three
    // 64-bit indices.
    if constexpr (std::is_same_v<T, ON_Color>) return 4;
    if constexpr (std::is_same_v<T, size_t>) return 8;
    if constexpr (std::is_same_v<T, ON_2dPoint>) return 16;
    return 24;
}

// The element overloads must stay above these templates: they are in an unnamed namespace, where
// argument-dependent lookup does not find ones declared later.
template <class T>
void StoreVector(KymArchive& ar, const std::vector<T>& v)
{
    ar << static_cast<ULONGLONG>(v.size());
    for (const T& e : v) StoreElement(ar, e);
}

template <class T>
void LoadVector(KymArchive& ar, std::vector<T>& v)
{
    ULONGLONG count = 0;
    ar >> count;
    ReserveBounded(ar, v, count, StoredBytes<T>());
    // Elements are appended one at a time, so the vector grows only with what has been read, not
    // with the count the stream claims.
    for (ULONGLONG i = 0; i < count; ++i) {
        T e{};
        LoadElement(ar, e);
        v.push_back(e);
    }
}

struct VectorCodec {
    template <class T>
    static void Store(KymArchive& ar, const std::vector<T>& v)
    {
        StoreVector(ar, v);
    }
    template <class T>
    static void Load(KymArchive& ar, std::vector<T>& v)
    {
        LoadVector(ar, v);
    }
};

// Form byte 1: per triangle; 0: per corner. Any other byte read means per triangle.
struct IndexArrayCodec {
    static void Store(KymArchive& ar, const IndexArray& a)
    {
        // The form byte runs opposite to the variant's own numbering: per-triangle indices are
        // alternative 0 but are stored as 1.
        if (const auto* perTriangle = boost::get<std::vector<size_t>>(&a)) {
            ar << static_cast<BYTE>(1);
            StoreVector(ar, *perTriangle);
        } else {
            ar << static_cast<BYTE>(0);
            StoreVector(ar, boost::get<std::vector<TriangleIndex>>(a));
        }
    }
    static void Load(KymArchive& ar, IndexArray& a)
    {
        BYTE form = 1;
        ar >> form;
        if (form == 0) {
            // Assigning an empty vector first switches the variant to this alternative; otherwise
            // the boost::get below would throw when it held the other.
            a = std::vector<TriangleIndex>();
            LoadVector(ar, boost::get<std::vector<TriangleIndex>>(a));
        } else {
            a = std::vector<size_t>();
            LoadVector(ar, boost::get<std::vector<size_t>>(a));
        }
    }
};

// Documents of schemas 0, 1, 10 and 11 have no surface-parameter array.
bool HasUVArray(std::uint32_t schema)
{
    // The mask drops the VERSIONABLE_SCHEMA bit. Schema 11 gives 11 % 10 = 1 and has no array; 16
    // gives 6 and has one; from 20 on the remainder no longer matters.
    const std::uint32_t s = schema & 0x7FFFFFFFu;
    return !(s < 20 && s % 10 < 2);
}

}  // namespace

void KyaMeshPrimitive::Serialize(CArchive& archive)
{
    KymArchive& ar = AsKymArchive(archive);
    ar.CommunicateToObserver();
    if (ar.IsStoring())
        ar << m_dCreaseAngle;
    else
        ar >> m_dCreaseAngle;
    SerializeSharedPtr<VectorCodec>(ar, m_pVertexArray);
    SerializeSharedPtr<VectorCodec>(ar, m_pNormalArray);
    SerializeSharedPtr<VectorCodec>(ar, m_pColorArray);
    SerializeSharedPtr<VectorCodec>(ar, m_pVertexIndexArray);
    SerializeSharedPtr<IndexArrayCodec>(ar, m_pNormalIndexArray);
    SerializeSharedPtr<IndexArrayCodec>(ar, m_pColorIndexArray);
    // Returning here leaves the stream just after the colour indices, where an older mesh ends;
    // reading on would consume bytes of whatever follows.
    if (ar.IsLoading() && !HasUVArray(ar.GetKymObjectSchema())) return;
    SerializeSharedPtr<VectorCodec>(ar, m_pUVArray);
}

}  // namespace Ky

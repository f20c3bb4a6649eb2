// Brep region topology in archives: a chunk holding the face-side array then the region array. From archive
// version 60 on each side and region is an object record; before, a bare record.
#include "ChunkUtil.h"
#include "opennurbs.h"

ON_OBJECT_IMPLEMENT(ON_BrepFaceSide, ON_Object, "30930370-0D5B-4ee4-8083-BD635C7398A4");
ON_OBJECT_IMPLEMENT(ON_BrepRegion, ON_Object, "CA7A0092-7EE6-4f99-B9D2-E1D6AA798AA1");

namespace {

using on_topology::ReadInVersionedChunk;
using on_topology::WriteInVersionedChunk;

bool InRange(int i, int count)
{
    return i >= 0 && i < count;
}

// A count, then the elements: object records from version 60 on, bare records before.
template <class E>
bool WriteElements(ON_BinaryArchive& ar, const ON_ClassArray<E>& a)
{
    return WriteInVersionedChunk(ar, 1, 0, [&] {
        if (!ar.WriteInt(a.Count())) return false;
        for (const E& e : a)
            if (!(ar.Archive3dmVersion() >= 60 ? ar.WriteObject(e) : e.Write(ar))) return false;
        return true;
    });
}

template <class E>
bool ReadElements(ON_BinaryArchive& ar, ON_ClassArray<E>& a)
{
    a.Empty();
    return ReadInVersionedChunk(ar, [&] {
        int count = 0;
        if (!ar.ReadInt(&count)) return false;
        // Each element takes at least a chunk header.
        if (count < 0 || std::uint64_t(count) * 8 > ar.BytesLeftInChunk()) {
            ar.ReportError("brep region topology of %d elements is larger than the data left", count);
            return false;
        }
        a.Reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            E& e = a.AppendNew();
            if (ar.Archive3dmVersion() >= 60 ? ar.ReadObject(e) != 1 : !e.Read(ar)) return false;
        }
        return true;
    });
}

}  // namespace

bool ON_BrepFaceSide::Write(ON_BinaryArchive& ar) const
{
    return WriteInVersionedChunk(ar, 1, 0, [&] {
        return ar.WriteInt(m_faceside_index) && ar.WriteInt(m_ri) && ar.WriteInt(m_fi) && ar.WriteInt(m_srf_dir);
    });
}

bool ON_BrepFaceSide::Read(ON_BinaryArchive& ar)
{
    return ReadInVersionedChunk(ar, [&] {
        return ar.ReadInt(&m_faceside_index) && ar.ReadInt(&m_ri) && ar.ReadInt(&m_fi) && ar.ReadInt(&m_srf_dir);
    });
}

bool ON_BrepRegion::Write(ON_BinaryArchive& ar) const
{
    return WriteInVersionedChunk(ar, 1, 0, [&] {
        return ar.WriteInt(m_region_index) && ar.WriteInt(m_type) && ar.WriteArray(m_fsi) &&
               ar.WriteBoundingBox(m_bbox);
    });
}

bool ON_BrepRegion::Read(ON_BinaryArchive& ar)
{
    return ReadInVersionedChunk(ar, [&] {
        return ar.ReadInt(&m_region_index) && ar.ReadInt(&m_type) && ar.ReadArray(m_fsi) && ar.ReadBoundingBox(m_bbox);
    });
}

bool ON_BrepRegionTopology::Write(ON_BinaryArchive& ar) const
{
    return WriteInVersionedChunk(ar, 1, 0, [&] { return WriteElements(ar, m_FS) && WriteElements(ar, m_R); });
}

bool ON_BrepRegionTopology::Read(ON_BinaryArchive& ar)
{
    return ReadInVersionedChunk(ar, [&] { return ReadElements(ar, m_FS) && ReadElements(ar, m_R); });
}

bool ON_BrepRegionTopology::IsValid(int face_count, ON_TextLog* log) const
{
    auto bad = [&](const char* what, int i) {
        if (log) log->Print("brep region topology: %s %d is not valid\n", what, i);
        return false;
    };
    if (face_count <= 0 || m_FS.Count() != 2 * face_count) return bad("face side count", m_FS.Count());
    for (int i = 0; i < m_FS.Count(); ++i) {
        const ON_BrepFaceSide& fs = m_FS[i];
        if (!InRange(fs.m_fi, face_count) || (fs.m_ri != -1 && !InRange(fs.m_ri, m_R.Count())))
            return bad("face side", i);
    }
    for (int i = 0; i < m_R.Count(); ++i) {
        for (int fsi : m_R[i].m_fsi)
            if (!InRange(fsi, m_FS.Count())) return bad("region", i);
    }
    return true;
}

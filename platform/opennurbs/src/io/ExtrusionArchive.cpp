// Archive form of ON_Extrusion: one anonymous chunk 1.m holding the profile record and the path data.
#include "opennurbs.h"
#include "opennurbs_extrusion.h"

bool ON_Extrusion::Write(ON_BinaryArchive& ar) const
{
    const int minor = ar.Archive3dmVersion() >= 60 ? 3 : 2;
    bool ok = ar.BeginWrite3dmAnonymousChunk(minor);
    ok = ok && ar.WriteObject(m_profile) && ar.WriteLine(m_path) && ar.WriteInterval(m_t) && ar.WriteVector(m_up) &&
         ar.WriteBool(m_bHaveN[0]) && ar.WriteBool(m_bHaveN[1]) && ar.WriteVector(m_N[0]) && ar.WriteVector(m_N[1]) &&
         ar.WriteInterval(m_path_domain) && ar.WriteBool(m_bTransposed) && ar.WriteInt(m_profile_count) &&
         ar.WriteBool(m_bCap[0]) && ar.WriteBool(m_bCap[1]);
    if (ok && minor >= 3) {
        // No cached meshes: an empty list.
        ok = ar.BeginWrite3dmAnonymousChunk(0) && ar.WriteChar(static_cast<unsigned char>(0)) && ar.EndWrite3dmChunk();
    }
    return ar.EndWrite3dmChunk() && ok;
}

bool ON_Extrusion::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    bool ok = true;
    ON_Object* object = nullptr;
    if (ar.ReadObject(&object) != 1) {
        ok = false;
    } else if (object) {
        m_profile = ON_Curve::Cast(object);
        if (!m_profile) {
            delete object;
            ar.ReportError("extrusion profile is not a curve");
            ok = false;
        }
    }
    ok = ok && ar.ReadLine(m_path) && ar.ReadInterval(m_t) && ar.ReadVector(m_up) && ar.ReadBool(&m_bHaveN[0]) &&
         ar.ReadBool(&m_bHaveN[1]) && ar.ReadVector(m_N[0]) && ar.ReadVector(m_N[1]) &&
         ar.ReadInterval(m_path_domain) && ar.ReadBool(&m_bTransposed);
    if (ok) {
        if (minor >= 1) {
            ok = ar.ReadInt(&m_profile_count);
            if (ok && (m_profile_count < 0 || (m_profile_count > 0 && !m_profile))) {
                ar.ReportError("extrusion with %d profiles", m_profile_count);
                ok = false;
            }
        } else {
            m_profile_count = m_profile ? 1 : 0;
        }
    }
    if (ok) {
        if (minor >= 2) {
            ok = ar.ReadBool(&m_bCap[0]) && ar.ReadBool(&m_bCap[1]);
        } else {
            const ON_Curve* outer = Profile(0);
            const bool closed = outer && outer->IsClosed();
            m_bCap[0] = m_bCap[1] = closed;
        }
    }
    // The cached meshes of newer writers are skipped with the rest of the chunk.
    if (!ar.EndRead3dmChunk(true)) ok = false;
    if (!ok) Destroy();
    return ok;
}

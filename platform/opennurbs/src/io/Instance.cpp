#include "opennurbs.h"

#include "BoxMinMax.h"
#include "ComponentAttributes.h"

namespace {

// Version-6 builds after this one store definitions in the component form.
constexpr unsigned int kComponentIdefVersion = 2348834153u;

// The unit system of a definition: an anonymous chunk with the system, the custom scale and its name.
bool ReadUnitSystem(ON_BinaryArchive& ar, ON_InstanceDefinition& idef)
{
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    const bool ok = ar.ReadInt(&idef.m_us_unit_system) && ar.ReadDouble(&idef.m_us_custom_unit_scale) &&
                    ar.ReadString(idef.m_us_custom_unit_name);
    return ar.EndRead3dmChunk() && ok;
}

// The linked file of a definition: its full path is kept; the relative path, hash and status are skipped.
bool ReadFileReference(ON_BinaryArchive& ar, ON_wString& full_path)
{
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    const bool ok = ar.ReadString(full_path);
    return ar.EndRead3dmChunk() && ok;
}

}  // namespace

ON_OBJECT_IMPLEMENT(ON_InstanceDefinition, ON_Geometry, "26F8BFF6-2618-417f-A158-153D64A94989");
ON_OBJECT_IMPLEMENT(ON_InstanceRef, ON_Geometry, "F9CFB638-B9D4-4340-87E3-C56E7865D96A");

ON_InstanceDefinition::ON_InstanceDefinition()
{
    m_bbox.Destroy();
}
ON::object_type ON_InstanceDefinition::ObjectType() const
{
    return ON::instance_definition;
}
int ON_InstanceDefinition::Dimension() const
{
    return 3;
}

bool ON_InstanceDefinition::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    return on_io::BoxToMinMax(m_bbox, boxmin, boxmax, bGrowBox);
}

bool ON_InstanceDefinition::Transform(const ON_Xform&)
{
    return false;
}  // definitions are not moved

bool ON_InstanceDefinition::IsValid(ON_TextLog*) const
{
    return ON_UuidIsNotNil(m_uuid);
}

bool ON_InstanceDefinition::Write(ON_BinaryArchive& ar) const
{
    // Version 1.6, the form version-4 and version-5 files hold.
    bool ok = ar.Write3dmChunkVersion(1, 6) && ar.WriteUuid(m_uuid) && ar.WriteArray(m_object_uuid) &&
              ar.WriteString(m_name) && ar.WriteString(m_description) && ar.WriteString(m_url) &&
              ar.WriteString(m_url_tag) && ar.WriteBoundingBox(m_bbox) &&
              ar.WriteInt(static_cast<unsigned int>(m_idef_update_type)) && ar.WriteString(m_source_archive) &&
              ar.WriteByte(sizeof m_source_archive_checksum, m_source_archive_checksum) &&
              ar.WriteInt(m_us_unit_system) && ar.WriteDouble(m_us_custom_unit_scale) && ar.WriteBool(false);
    ok = ok && ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0) && ar.WriteInt(m_us_unit_system) &&
         ar.WriteDouble(m_us_custom_unit_scale) && ar.WriteString(m_us_custom_unit_name) && ar.EndWrite3dmChunk();
    return ok && ar.WriteInt(m_idef_update_depth) && ar.WriteInt(m_linked_component_appearance);
}

bool ON_InstanceDefinition::ReadComponentForm(ON_BinaryArchive& ar)
{
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    on_io::ComponentAttributes component;
    unsigned int update_type = 0;
    bool has_members = false, is_linked = false;
    bool ok = on_io::ReadModelAttributesChunk(ar, component) && ar.ReadInt(&update_type) && ReadUnitSystem(ar, *this) &&
              ar.ReadString(m_description) && ar.ReadString(m_url) && ar.ReadString(m_url_tag) &&
              ar.ReadBoundingBox(m_bbox) && ar.ReadBool(&has_members);
    if (ok && has_members) ok = ar.ReadArray(m_object_uuid);
    if (ok) ok = ar.ReadBool(&is_linked);
    if (ok && is_linked) {
        int lminor = 0;
        ok = ar.BeginRead3dmAnonymousChunk(&lminor);
        if (ok) {
            ok = ReadFileReference(ar, m_source_archive) && ar.ReadInt(&m_idef_update_depth) &&
                 ar.ReadInt(&m_linked_component_appearance);
            if (!ar.EndRead3dmChunk()) ok = false;
        }
    }
    if (!ar.EndRead3dmChunk()) ok = false;
    if (!ok) return false;
    if (component.has_id) m_uuid = component.id;
    m_name = component.name;
    // This form counts 1 static, 2 linked and embedded, 3 linked (0 unset).
    m_idef_update_type = (update_type == 2 || update_type == 3) && is_linked && !m_source_archive.IsEmpty()
                             ? static_cast<IDEF_UPDATE_TYPE>(update_type)
                             : static_def;
    return true;
}

bool ON_InstanceDefinition::Read(ON_BinaryArchive& ar)
{
    *this = ON_InstanceDefinition();
    if (ar.Archive3dmVersion() >= 60 && ar.ArchiveOpenNURBSVersion() > kComponentIdefVersion) {
        unsigned int tc = 0;
        if (ar.PeekAt3dmChunkType(&tc, nullptr) && tc == TCODE_ANONYMOUS_CHUNK) return ReadComponentForm(ar);
    }
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major != 1) {
        ar.ReportError("instance definition of version %d.%d", major, minor);
        return false;
    }
    unsigned int update_type = 0;
    bool ok = ar.ReadUuid(m_uuid) && ar.ReadArray(m_object_uuid) && ar.ReadString(m_name) &&
              ar.ReadString(m_description) && ar.ReadString(m_url) && ar.ReadString(m_url_tag) &&
              ar.ReadBoundingBox(m_bbox) && ar.ReadInt(&update_type) && ar.ReadString(m_source_archive);
    if (!ok) return false;
    // 1 is an old name of the static kind; a linked kind without a file is static too.
    m_idef_update_type = (update_type == 1 || m_source_archive.IsEmpty() || update_type > 3)
                             ? static_def
                             : static_cast<IDEF_UPDATE_TYPE>(update_type);
    if (minor >= 1 && !ar.ReadByte(sizeof m_source_archive_checksum, m_source_archive_checksum)) return false;
    if (minor >= 2 && !ar.ReadInt(&m_us_unit_system)) return false;
    if (minor >= 3) {
        bool relative = false;
        if (!ar.ReadDouble(&m_us_custom_unit_scale) || !ar.ReadBool(&relative)) return false;
    }
    if (minor >= 4) {
        int umajor = 0, uminor = 0;
        if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &umajor, &uminor)) return false;
        ok = ar.ReadInt(&m_us_unit_system) && ar.ReadDouble(&m_us_custom_unit_scale) &&
             ar.ReadString(m_us_custom_unit_name);
        if (!ar.EndRead3dmChunk() || !ok) return false;
    }
    if (minor >= 5 && !ar.ReadInt(&m_idef_update_depth)) return false;
    if (minor >= 6 && !ar.ReadInt(&m_linked_component_appearance)) return false;
    return true;
}

ON_InstanceRef::ON_InstanceRef() : m_xform(ON_Xform::IdentityTransformation)
{
    m_bbox.Destroy();
}
ON::object_type ON_InstanceRef::ObjectType() const
{
    return ON::instance_reference;
}
int ON_InstanceRef::Dimension() const
{
    return 3;
}

bool ON_InstanceRef::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The box the writer stored, taken as is.
    return on_io::BoxToMinMax(m_bbox, boxmin, boxmax, bGrowBox);
}

bool ON_InstanceRef::Transform(const ON_Xform& xform)
{
    m_xform = xform * m_xform;
    m_bbox.Transform(xform);
    return true;
}

bool ON_InstanceRef::IsValid(ON_TextLog*) const
{
    return ON_UuidIsNotNil(m_instance_definition_uuid) && m_xform.IsValid();
}

bool ON_InstanceRef::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 0) && ar.WriteUuid(m_instance_definition_uuid) && ar.WriteXform(m_xform) &&
           ar.WriteBoundingBox(m_bbox);
}

bool ON_InstanceRef::Read(ON_BinaryArchive& ar)
{
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor) || major != 1) return false;
    return ar.ReadUuid(m_instance_definition_uuid) && ar.ReadXform(m_xform) && ar.ReadBoundingBox(m_bbox);
}

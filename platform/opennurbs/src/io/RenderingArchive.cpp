/*
 * Stores rendering references as nested, versioned chunks: object attributes hold mapping
 * references, which in turn hold channels. Writers emit a count and let each element write itself.
 * Readers go through ReadAnonymous, which opens and closes the chunk around a lambda that picks
 * the fields by minor version. ON_UuidIndex is the exception, a bare pair with no chunk around it.
 */
#include "opennurbs.h"

// Per-renderer material and mapping references (layers and object attributes carry them) and uuid/index pairs.

namespace {

// An array of elements each stored by its own Write, after an int count.
template <class T, class Array>
bool ReadEach(ON_BinaryArchive& ar, Array& a)
{
    // Emptying first keeps a second read into the same object from appending to the old elements.
    a.Empty();
    int count = 0;
    if (!ar.ReadInt(&count)) return false;
    // Every element is at least a chunk header long.
    if (count > 0 && static_cast<std::uint64_t>(count) * 8 > ar.BytesLeftInChunk()) {
        // A count of 1000 needs at least 8000 bytes, so a damaged count is refused before the loop
        // starts adding elements.
        ar.ReportError("%d references are more than the data left", count);
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!a.AppendNew().Read(ar)) return false;
    return true;
}

template <class Array>
bool WriteEach(ON_BinaryArchive& ar, const Array& a)
{
    bool ok = ar.WriteInt(a.Count());
    for (int i = 0; ok && i < a.Count(); ++i) ok = a[i].Write(ar);
    return ok;
}

// Opens an anonymous chunk 1.x; `body` reads its fields given the minor version.
template <class Body>
bool ReadAnonymous(ON_BinaryArchive& ar, Body body)
{
    int major = 0, minor = 0;
    if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor)) return false;
    // The body's result is held until the chunk is closed, so a refused major version or a failed
    // field still leaves begin and end paired. Closing also passes over fields that a later minor
    // version appended.
    const bool ok = major == 1 && body(minor);
    return ar.EndRead3dmChunk() && ok;
}

}  // namespace

bool ON_MaterialRef::Write(ON_BinaryArchive& ar) const
{
    // The zero is the count of the obsolete channel list; writing it as empty is what lets Read go
    // on to the back face id and the source.
    return ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 1) && ar.WriteUuid(m_plugin_id) &&
           ar.WriteUuid(m_material_id) && ar.WriteInt(0) && ar.WriteUuid(m_material_backface_id) &&
           ar.WriteInt(static_cast<int>(m_material_source)) && ar.EndWrite3dmChunk();
}

bool ON_MaterialRef::Read(ON_BinaryArchive& ar)
{
    return ReadAnonymous(ar, [&](int minor) {
        // When the minor version is 0 or this count is not zero, the back face id and the source
        // keep the values they had before the call.
        int obsolete_channels = 0;
        if (!(ar.ReadUuid(m_plugin_id) && ar.ReadUuid(m_material_id) && ar.ReadInt(&obsolete_channels))) return false;
        // The obsolete channel list is skipped with the rest of the chunk.
        if (minor >= 1 && obsolete_channels == 0) {
            int source = 0;
            if (!(ar.ReadUuid(m_material_backface_id) && ar.ReadInt(&source))) return false;
            m_material_source = static_cast<unsigned char>(ON::ObjectMaterialSource(source));
        }
        return true;
    });
}

bool ON_MappingChannel::Write(ON_BinaryArchive& ar) const
{
    return ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 1) && ar.WriteInt(m_mapping_channel_id) &&
           ar.WriteUuid(m_mapping_id) && ar.WriteXform(m_object_xform) && ar.EndWrite3dmChunk();
}

bool ON_MappingChannel::Read(ON_BinaryArchive& ar)
{
    return ReadAnonymous(ar, [&](int minor) {
        if (!(ar.ReadInt(&m_mapping_channel_id) && ar.ReadUuid(m_mapping_id))) return false;
        // Set before the version test, so that a 1.0 channel, which stores no transform, ends up
        // with the identity and not with a value from earlier use.
        m_object_xform = ON_Xform::IdentityTransformation;
        if (minor >= 1) {
            if (!ar.ReadXform(m_object_xform)) return false;
            // Writers before 2006-10-03 stored zero for the identity.
            if (ar.ArchiveOpenNURBSVersion() < 200610030u && m_object_xform == ON_Xform::ZeroTransformation)
                m_object_xform = ON_Xform::IdentityTransformation;
        }
        return true;
    });
}

bool ON_MappingRef::Write(ON_BinaryArchive& ar) const
{
    return ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0) && ar.WriteUuid(m_plugin_id) &&
           WriteEach(ar, m_mapping_channels) && ar.EndWrite3dmChunk();
}

bool ON_MappingRef::Read(ON_BinaryArchive& ar)
{
    return ReadAnonymous(
        ar, [&](int) { return ar.ReadUuid(m_plugin_id) && ReadEach<ON_MappingChannel>(ar, m_mapping_channels); });
}

bool ON_RenderingAttributes::Write(ON_BinaryArchive& ar) const
{
    return ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0) && WriteEach(ar, m_materials) && ar.EndWrite3dmChunk();
}

bool ON_RenderingAttributes::Read(ON_BinaryArchive& ar)
{
    return ReadAnonymous(ar, [&](int) { return ReadEach<ON_MaterialRef>(ar, m_materials); });
}

bool ON_ObjectRenderingAttributes::Write(ON_BinaryArchive& ar) const
{
    // The order follows the version history that Read relies on: both lists, then the shadow flags
    // of minor 2, then the flag of minor 3. A new field has to go at the end with a higher minor
    // version.
    return ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 3) && WriteEach(ar, m_materials) &&
           WriteEach(ar, m_mappings) && ar.WriteBool(m_bCastsShadows) && ar.WriteBool(m_bReceivesShadows) &&
           ar.WriteBool((m_bits & 1) != 0) && ar.EndWrite3dmChunk();
}

bool ON_ObjectRenderingAttributes::Read(ON_BinaryArchive& ar)
{
    return ReadAnonymous(ar, [&](int minor) {
        if (minor < 1) return false;
        if (!(ReadEach<ON_MaterialRef>(ar, m_materials) && ReadEach<ON_MappingRef>(ar, m_mappings))) return false;
        // Version 1.1 data ends after the lists, so both shadow flags start as on.
        m_bCastsShadows = m_bReceivesShadows = true;
        if (minor >= 2 && !(ar.ReadBool(&m_bCastsShadows) && ar.ReadBool(&m_bReceivesShadows))) return false;
        if (minor >= 3) {
            bool preview = false;
            if (!ar.ReadBool(&preview)) return false;
            // Only bit 0 belongs to this flag and the other bits survive: an m_bits of 6 becomes 7
            // when the flag is set, and 7 becomes 6 when it is cleared.
            m_bits = static_cast<unsigned char>(preview ? (m_bits | 1) : (m_bits & ~1));
        }
        return true;
    });
}

bool ON_UuidIndex::Write(ON_BinaryArchive& ar) const
{
    // With no version stored beside the pair, a reader could not tell a changed layout from this
    // one.
    return ar.WriteUuid(m_id) && ar.WriteInt(m_i);
}
bool ON_UuidIndex::Read(ON_BinaryArchive& ar)
{
    return ar.ReadUuid(m_id) && ar.ReadInt(&m_i);
}

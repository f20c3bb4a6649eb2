#include "opennurbs.h"

// ON_Layer in the 3dm format: a version byte 1.m and the fields of each minor version in order.

namespace {

bool WriteObsoleteLineStyle(ON_BinaryArchive& ar)
{
    return ar.WriteShort(short{0}) && ar.WriteShort(short{0}) && ar.WriteDouble(0.0) && ar.WriteDouble(1.0);
}

}  // namespace

bool ON_Layer::Write(ON_BinaryArchive& ar) const
{
    const int mode = m_bVisible ? 0 : (m_bLocked ? 2 : 1);
    bool ok = ar.Write3dmChunkVersion(1, 8) && ar.WriteInt(mode) && ar.WriteInt(m_layer_index) &&
              ar.WriteInt(m_iges_level) && ar.WriteInt(m_material_index) && ar.WriteInt(0) && ar.WriteColor(m_color) &&
              WriteObsoleteLineStyle(ar) && ar.WriteString(m_name) && ar.WriteBool(m_bVisible) &&
              ar.WriteInt(m_linetype_index) && ar.WriteColor(m_plot_color) && ar.WriteDouble(m_plot_weight_mm) &&
              ar.WriteBool(m_bLocked) && ar.WriteUuid(m_layer_id) && ar.WriteUuid(m_parent_layer_id) &&
              ar.WriteBool(m_bExpanded);
    return ok && m_rendering_attributes.Write(ar) && ar.WriteUuid(m_display_material_id);
}

bool ON_Layer::Read(ON_BinaryArchive& ar)
{
    *this = ON_Layer();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major != 1) return false;
    int mode = 0, obsolete = 0;
    short s0 = 0, s1 = 0;
    double d0 = 0, d1 = 0;
    bool ok = ar.ReadInt(&mode) && ar.ReadInt(&m_layer_index) && ar.ReadInt(&m_iges_level) &&
              ar.ReadInt(&m_material_index) && ar.ReadInt(&obsolete) && ar.ReadColor(m_color) && ar.ReadShort(&s0) &&
              ar.ReadShort(&s1) && ar.ReadDouble(&d0) && ar.ReadDouble(&d1) && ar.ReadString(m_name);
    if (!ok) return false;
    m_bVisible = mode != 1;
    m_bLocked = mode == 2;
    if (minor >= 1 && !ar.ReadBool(&m_bVisible)) return false;
    if (minor >= 2 && !ar.ReadInt(&m_linetype_index)) return false;
    if (minor >= 3 && !(ar.ReadColor(m_plot_color) && ar.ReadDouble(&m_plot_weight_mm))) return false;
    if (minor >= 4 && !ar.ReadBool(&m_bLocked)) return false;
    if (minor >= 5) {
        if (!ar.ReadUuid(m_layer_id)) return false;
    } else {
        ON_CreateUuid(m_layer_id);
    }
    // Writers up to 2005-05-11 left garbage where the parent id goes; 1.7 did not exist yet.
    if (minor >= 6 && ar.ArchiveOpenNURBSVersion() > 200505110u) {
        if (!(ar.ReadUuid(m_parent_layer_id) && ar.ReadBool(&m_bExpanded))) return false;
    }
    if (minor >= 7 && !m_rendering_attributes.Read(ar)) return false;
    if (minor >= 8 && !ar.ReadUuid(m_display_material_id)) return false;
    // Old writers ignored alpha; an alpha of 255 there means opaque, not transparent.
    const unsigned int rgba = static_cast<unsigned int>(m_color);
    if (ar.Archive3dmVersion() < 70 && (rgba & 0xFF000000u) == 0xFF000000u && rgba != 0xFFFFFFFFu)
        m_color = ON_Color(rgba & 0x00FFFFFFu);
    return true;
}

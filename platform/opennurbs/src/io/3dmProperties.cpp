#include "opennurbs.h"

namespace {

// Reads the sub-chunks of a properties or settings table until its end; `each` handles one sub-chunk whose header
// has been read, and returns false on damaged data.
template <class Each>
bool ReadTableChunks(ON_BinaryArchive& ar, unsigned int table_typecode, Each each)
{
    unsigned int tc = 0;
    std::int64_t value = 0;
    if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
    bool ok = tc == table_typecode;
    if (!ok) ar.ReportError("expected table %08X, found chunk %08X", table_typecode, tc);
    while (ok) {
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) {
            ok = false;
            break;
        }
        const bool end = tc == TCODE_ENDOFTABLE;
        if (!end && !each(tc, value)) {
            ar.ReportError("damaged record %08X in table %08X", tc, table_typecode);
            ok = false;
        }
        if (!ar.EndRead3dmChunk(true)) ok = false;
        if (end) break;
    }
    return ar.EndRead3dmChunk(true) && ok;
}

bool WriteShortChunk(ON_BinaryArchive& ar, unsigned int tc, std::int64_t value)
{
    return ar.BeginWrite3dmBigChunk(tc, value) && ar.EndWrite3dmChunk();
}

}  // namespace

bool ON_3dmProperties::Read(ON_BinaryArchive& ar)
{
    *this = ON_3dmProperties();
    bool have_version = false;
    const bool ok = ReadTableChunks(ar, TCODE_PROPERTIES_TABLE, [&](unsigned int tc, std::int64_t value) {
        int major = 0, minor = 0;
        switch (tc) {
            case TCODE_PROPERTIES_OPENNURBS_VERSION:
                ar.SetArchiveOpenNURBSVersion(static_cast<unsigned int>(value));
                have_version = true;
                return true;
            case TCODE_PROPERTIES_REVISIONHISTORY:
                return ar.Read3dmChunkVersion(&major, &minor) && major == 1 &&
                       ar.ReadString(m_RevisionHistory.m_sCreatedBy) && ar.ReadTime(m_RevisionHistory.m_create_time) &&
                       ar.ReadString(m_RevisionHistory.m_sLastEditedBy) &&
                       ar.ReadTime(m_RevisionHistory.m_last_edit_time) &&
                       ar.ReadInt(&m_RevisionHistory.m_revision_count);
            case TCODE_PROPERTIES_NOTES: {
                int html = 0, visible = 0;
                const bool rc = ar.Read3dmChunkVersion(&major, &minor) && major == 1 && ar.ReadInt(&html) &&
                                ar.ReadString(m_Notes.m_notes) && ar.ReadInt(&visible) &&
                                ar.ReadInt(&m_Notes.m_window_left) && ar.ReadInt(&m_Notes.m_window_top) &&
                                ar.ReadInt(&m_Notes.m_window_right) && ar.ReadInt(&m_Notes.m_window_bottom);
                m_Notes.m_bHTML = html != 0;
                m_Notes.m_bVisible = visible != 0;
                return rc;
            }
            case TCODE_PROPERTIES_APPLICATION:
                return ar.Read3dmChunkVersion(&major, &minor) && major == 1 &&
                       ar.ReadString(m_Application.m_application_name) &&
                       ar.ReadString(m_Application.m_application_URL) &&
                       ar.ReadString(m_Application.m_application_details);
            default:
                return true;  // preview images, the saved-as name and newer records are skipped
        }
    });
    // Version-2 files may lack the openNURBS version.
    if (ok && !have_version && ar.Archive3dmVersion() == 2) ar.SetArchiveOpenNURBSVersion(200012210u);
    return ok;
}

bool ON_3dmProperties::Write(ON_BinaryArchive& ar) const
{
    bool ok = ar.BeginWrite3dmChunk(TCODE_PROPERTIES_TABLE, 0);
    ok = ok && WriteShortChunk(ar, TCODE_PROPERTIES_OPENNURBS_VERSION, ar.ArchiveOpenNURBSVersion());
    ON_3dmRevisionHistory history = m_RevisionHistory;
    if (history.m_revision_count == 0) {
        const std::time_t now = std::time(nullptr);
        gmtime_r(&now, &history.m_create_time);
        history.m_last_edit_time = history.m_create_time;
        history.m_revision_count = 1;
    }
    ok = ok && ar.BeginWrite3dmChunk(TCODE_PROPERTIES_REVISIONHISTORY, 0) && ar.Write3dmChunkVersion(1, 0) &&
         ar.WriteString(history.m_sCreatedBy) && ar.WriteTime(history.m_create_time) &&
         ar.WriteString(history.m_sLastEditedBy) && ar.WriteTime(history.m_last_edit_time) &&
         ar.WriteInt(history.m_revision_count) && ar.EndWrite3dmChunk();
    if (ok && !m_Notes.m_notes.IsEmpty()) {
        ok = ar.BeginWrite3dmChunk(TCODE_PROPERTIES_NOTES, 0) && ar.Write3dmChunkVersion(1, 0) &&
             ar.WriteInt(m_Notes.m_bHTML ? 1 : 0) && ar.WriteString(m_Notes.m_notes) &&
             ar.WriteInt(m_Notes.m_bVisible ? 1 : 0) && ar.WriteInt(m_Notes.m_window_left) &&
             ar.WriteInt(m_Notes.m_window_top) && ar.WriteInt(m_Notes.m_window_right) &&
             ar.WriteInt(m_Notes.m_window_bottom) && ar.EndWrite3dmChunk();
    }
    if (ok && !m_Application.m_application_name.IsEmpty()) {
        ok = ar.BeginWrite3dmChunk(TCODE_PROPERTIES_APPLICATION, 0) && ar.Write3dmChunkVersion(1, 0) &&
             ar.WriteString(m_Application.m_application_name) && ar.WriteString(m_Application.m_application_URL) &&
             ar.WriteString(m_Application.m_application_details) && ar.EndWrite3dmChunk();
    }
    return ok && WriteShortChunk(ar, TCODE_ENDOFTABLE, 0) && ar.EndWrite3dmChunk();
}

double ON_3dmUnitsAndTolerances::MetersPerUnit() const
{
    // The custom scale is custom units per metre, as ON::UnitScale uses it.
    if (m_unit_system == ON::LengthUnitSystem::CustomUnits)
        return m_custom_unit_scale > 0.0 ? 1.0 / m_custom_unit_scale : 1.0;
    return ON::MetersPerUnit(m_unit_system);
}

bool ON_3dmUnitsAndTolerances::Read(ON_BinaryArchive& ar)
{
    *this = ON_3dmUnitsAndTolerances();
    int version = 0;
    if (!ar.ReadInt(&version)) return false;
    if (version < 100 || version >= 200) {
        ar.ReportError("units record version %d", version);
        return false;
    }
    unsigned int unit_system = 0;
    bool ok = ar.ReadInt(&unit_system) && ar.ReadDouble(&m_absolute_tolerance) && ar.ReadDouble(&m_angle_tolerance) &&
              ar.ReadDouble(&m_relative_tolerance);
    m_unit_system = ON::LengthUnitSystemFromUnsigned(unit_system);
    if (ok && version >= 101) {
        ok = ar.ReadInt(&m_distance_display_mode) && ar.ReadInt(&m_distance_display_precision);
        if (m_distance_display_precision < 0 || m_distance_display_precision > 20) m_distance_display_precision = 3;
    }
    if (ok && version >= 102) ok = ar.ReadDouble(&m_custom_unit_scale) && ar.ReadString(m_custom_unit_name);
    return ok;
}

bool ON_3dmUnitsAndTolerances::Write(ON_BinaryArchive& ar) const
{
    return ar.WriteInt(102) && ar.WriteInt(static_cast<unsigned int>(m_unit_system)) &&
           ar.WriteDouble(m_absolute_tolerance) && ar.WriteDouble(m_angle_tolerance) &&
           ar.WriteDouble(m_relative_tolerance) && ar.WriteInt(m_distance_display_mode) &&
           ar.WriteInt(m_distance_display_precision) && ar.WriteDouble(m_custom_unit_scale) &&
           ar.WriteString(m_custom_unit_name);
}

bool ON_3dmSettings::Read(ON_BinaryArchive& ar)
{
    *this = ON_3dmSettings();
    return ReadTableChunks(ar, TCODE_SETTINGS_TABLE, [&](unsigned int tc, std::int64_t value) {
        switch (tc) {
            case TCODE_SETTINGS_UNITSANDTOLS:
                return m_ModelUnitsAndTolerances.Read(ar);
            case TCODE_SETTINGS_CURRENT_LAYER_INDEX:
                m_current_layer_index = static_cast<int>(value);
                return true;
            case TCODE_SETTINGS_CURRENT_WIRE_DENSITY:
                m_current_wire_density = static_cast<int>(value);
                return true;
            case TCODE_SETTINGS_CURRENT_FONT_INDEX:
                m_current_font_index = static_cast<int>(value);
                return true;
            case TCODE_SETTINGS_CURRENT_DIMSTYLE_INDEX:
                m_current_dimstyle_index = static_cast<int>(value);
                return true;
            case TCODE_SETTINGS_CURRENT_MATERIAL_INDEX:
                return ar.ReadInt(&m_current_material_index) && ar.ReadInt(&m_current_material_source);
            case TCODE_SETTINGS_CURRENT_COLOR:
                return ar.ReadColor(m_current_color) && ar.ReadInt(&m_current_color_source);
            case TCODE_SETTINGS_MODEL_URL:
                return ar.ReadString(m_model_URL);
            default:
                return true;  // views, render, mesh and annotation settings are skipped
        }
    });
}

bool ON_3dmSettings::Write(ON_BinaryArchive& ar) const
{
    bool ok = ar.BeginWrite3dmChunk(TCODE_SETTINGS_TABLE, 0);
    ok = ok && ar.BeginWrite3dmChunk(TCODE_SETTINGS_UNITSANDTOLS, 0) && m_ModelUnitsAndTolerances.Write(ar) &&
         ar.EndWrite3dmChunk();
    if (ok && !m_model_URL.IsEmpty())
        ok = ar.BeginWrite3dmChunk(TCODE_SETTINGS_MODEL_URL, 0) && ar.WriteString(m_model_URL) && ar.EndWrite3dmChunk();
    ok = ok && WriteShortChunk(ar, TCODE_SETTINGS_CURRENT_LAYER_INDEX, m_current_layer_index);
    ok = ok && ar.BeginWrite3dmChunk(TCODE_SETTINGS_CURRENT_MATERIAL_INDEX, 0) &&
         ar.WriteInt(m_current_material_index) && ar.WriteInt(m_current_material_source) && ar.EndWrite3dmChunk();
    ok = ok && ar.BeginWrite3dmChunk(TCODE_SETTINGS_CURRENT_COLOR, 0) && ar.WriteColor(m_current_color) &&
         ar.WriteInt(m_current_color_source) && ar.EndWrite3dmChunk();
    ok = ok && WriteShortChunk(ar, TCODE_SETTINGS_CURRENT_WIRE_DENSITY, m_current_wire_density);
    ok = ok && WriteShortChunk(ar, TCODE_SETTINGS_CURRENT_FONT_INDEX, m_current_font_index);
    ok = ok && WriteShortChunk(ar, TCODE_SETTINGS_CURRENT_DIMSTYLE_INDEX, m_current_dimstyle_index);
    return ok && WriteShortChunk(ar, TCODE_ENDOFTABLE, 0) && ar.EndWrite3dmChunk();
}

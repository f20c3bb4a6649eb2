#pragma once
// 3dm models: properties, settings and the ONX_Model tables.
#include <ctime>
#include <map>

#include "opennurbs_archive.h"

struct ON_3dmRevisionHistory {
    ON_wString m_sCreatedBy;
    ON_wString m_sLastEditedBy;
    struct tm m_create_time {};
    struct tm m_last_edit_time {};
    int m_revision_count = 0;
};

struct ON_3dmNotes {
    ON_wString m_notes;
    bool m_bVisible = false;
    bool m_bHTML = false;
    int m_window_left = 0, m_window_top = 0, m_window_right = 0, m_window_bottom = 0;
};

struct ON_3dmApplication {
    ON_wString m_application_name;
    ON_wString m_application_URL;
    ON_wString m_application_details;
};

class ON_3dmProperties {
public:
    ON_3dmRevisionHistory m_RevisionHistory;
    ON_3dmNotes m_Notes;
    ON_3dmApplication m_Application;
    // Read until the end of the properties table; the openNURBS version goes to the archive.
    bool Read(ON_BinaryArchive& archive);
    bool Write(ON_BinaryArchive& archive) const;
};

class ON_3dmUnitsAndTolerances {
public:
    ON::LengthUnitSystem m_unit_system = ON::LengthUnitSystem::Meters;
    double m_absolute_tolerance = 0.001;
    double m_angle_tolerance = ON_PI / 180.0;
    double m_relative_tolerance = 0.01;
    int m_distance_display_mode = 0;
    int m_distance_display_precision = 3;
    double m_custom_unit_scale = 1.0;  // custom units per metre; used with unit system 11 only
    ON_wString m_custom_unit_name;
    // Metres per unit of the unit system (custom: 1 / m_custom_unit_scale).
    double MetersPerUnit() const;
    bool Read(ON_BinaryArchive& archive);
    bool Write(ON_BinaryArchive& archive) const;
};

class ON_3dmSettings {
public:
    ON_3dmUnitsAndTolerances m_ModelUnitsAndTolerances;
    ON_wString m_model_URL;
    int m_current_layer_index = 0;
    int m_current_material_index = -1;
    int m_current_material_source = 0;
    ON_Color m_current_color;
    int m_current_color_source = 0;
    int m_current_wire_density = 1;
    int m_current_font_index = 0;
    int m_current_dimstyle_index = 0;
    // Read until the end of the settings table; unknown settings keep their defaults.
    bool Read(ON_BinaryArchive& archive);
    bool Write(ON_BinaryArchive& archive) const;
};

// One entry of the object table; the model deletes m_object when m_bDeleteObject is set.
class ONX_Model_Object {
public:
    ONX_Model_Object();
    ~ONX_Model_Object();
    ONX_Model_Object(const ONX_Model_Object& src);
    ONX_Model_Object& operator=(const ONX_Model_Object& src);
    void Destroy();

    bool m_bDeleteObject = false;
    const ON_Object* m_object = nullptr;
    ON_3dmObjectAttributes m_attributes;
};

class ONX_Model {
public:
    ONX_Model();
    ~ONX_Model();
    ONX_Model(const ONX_Model&) = delete;
    ONX_Model& operator=(const ONX_Model&) = delete;
    void Destroy();

    // Reads archive versions 1 to 70; false (with the reasons in error_log) when the file is refused or damaged.
    bool Read(ON_BinaryArchive& archive, ON_TextLog* error_log = nullptr);
    bool Read(const char* filename, ON_TextLog* error_log = nullptr);
    bool Read(const wchar_t* filename, ON_TextLog* error_log = nullptr);
    // Writes archive version 4 (0 means 4); other versions are refused.
    bool Write(ON_BinaryArchive& archive, int version = 4, const char* comment = nullptr,
               ON_TextLog* error_log = nullptr) const;
    bool Write(ON_BinaryArchive& archive, int version, ON_TextLog* error_log) const;
    bool Write(const char* filename, int version = 4, const char* comment = nullptr,
               ON_TextLog* error_log = nullptr) const;
    bool Write(const wchar_t* filename, int version = 4, const char* comment = nullptr,
               ON_TextLog* error_log = nullptr) const;

    // The render material of an object: its layer's, its own, or the default material.
    void GetRenderMaterial(const ON_3dmObjectAttributes& attributes, ON_Material& material) const;
    void GetRenderMaterial(int object_index, ON_Material& material) const;
    int IDefIndex(ON_UUID idef_uuid) const;
    int IDefIndex(const wchar_t* idef_name) const;
    int ObjectIndex(ON_UUID object_uuid) const;
    int LayerIndex(const wchar_t* layer_name) const;

    ON_String m_sStartSectionComments;
    int m_3dm_file_version = 0;
    unsigned int m_3dm_opennurbs_version = 0;
    ON_3dmProperties m_properties;
    ON_3dmSettings m_settings;
    ON_ObjectArray<ON_Material> m_material_table;
    ON_ObjectArray<ON_Layer> m_layer_table;
    ON_ObjectArray<ON_InstanceDefinition> m_idef_table;
    ON_ClassArray<ONX_Model_Object> m_object_table;
    // Counts of the tables kept only as a number (the system does not use their records).
    int m_group_count = 0;
    int m_linetype_count = 0;
    int m_light_count = 0;
    int m_view_count = 0;  // the viewports of a version-1 file (later views are not read)
    // Objects of classes this library does not read (annotations, hatches, ...), which are not in the object table:
    // their number by the object type their records give (ON::object_type).
    std::map<unsigned int, int> m_unread_objects;

private:
    // Object ids to table positions, built after reading; a lookup checks the entry it finds and falls back to a
    // scan when the table has changed since.
    std::map<ON_UUID, int> m_object_index;
    void IndexObjects();
};

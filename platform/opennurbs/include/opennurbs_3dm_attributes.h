#pragma once
// Per-object attributes of a model: layer, colour, material, visibility, groups.
#include "opennurbs_array.h"
#include "opennurbs_color.h"
#include "opennurbs_object.h"
#include "opennurbs_rendering.h"
#include "opennurbs_string.h"

// A display material used by an object in a viewport.
class ON_DisplayMaterialRef {
public:
    ON_UUID m_viewport_id = ON_nil_uuid;
    ON_UUID m_display_material_id = ON_nil_uuid;

    int Compare(const ON_DisplayMaterialRef& other) const;
    bool operator==(const ON_DisplayMaterialRef& other) const { return Compare(other) == 0; }
    bool operator!=(const ON_DisplayMaterialRef& other) const { return Compare(other) != 0; }
};

class ON_3dmObjectAttributes : public ON_Object {
    ON_OBJECT_DECLARE(ON_3dmObjectAttributes);

public:
    ON_3dmObjectAttributes();
    ON_3dmObjectAttributes(const ON_3dmObjectAttributes&) = default;
    ON_3dmObjectAttributes& operator=(const ON_3dmObjectAttributes&) = default;
    ~ON_3dmObjectAttributes() override = default;

    void Default();
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ModelObjectId() const override { return m_uuid; }
    bool operator==(const ON_3dmObjectAttributes& other) const;
    bool operator!=(const ON_3dmObjectAttributes& other) const { return !(*this == other); }

    ON::object_mode Mode() const;
    // Also makes the object visible unless the mode is hidden_object.
    void SetMode(ON::object_mode mode);
    bool IsInstanceDefinitionObject() const { return Mode() == ON::idef_object; }
    bool IsVisible() const { return m_bVisible; }
    // Outside instance definitions the mode follows: normal_object or hidden_object.
    void SetVisible(bool bVisible);

    ON::object_color_source ColorSource() const { return m_color_source; }
    void SetColorSource(ON::object_color_source source);
    void SetColorSource(int source) { SetColorSource(ON::ObjectColorSource(source)); }
    ON::object_linetype_source LinetypeSource() const { return m_linetype_source; }
    void SetLinetypeSource(ON::object_linetype_source source);
    void SetLinetypeSource(int source) { SetLinetypeSource(ON::ObjectLinetypeSource(source)); }
    ON::object_material_source MaterialSource() const { return m_material_source; }
    void SetMaterialSource(ON::object_material_source source);
    void SetMaterialSource(int source) { SetMaterialSource(ON::ObjectMaterialSource(source)); }
    ON::plot_color_source PlotColorSource() const { return m_plot_color_source; }
    void SetPlotColorSource(ON::plot_color_source source);
    void SetPlotColorSource(int source) { SetPlotColorSource(ON::PlotColorSource(source)); }
    ON::plot_weight_source PlotWeightSource() const { return m_plot_weight_source; }
    void SetPlotWeightSource(ON::plot_weight_source source);
    void SetPlotWeightSource(int source) { SetPlotWeightSource(ON::PlotWeightSource(source)); }

    int GroupCount() const { return m_group.Count(); }
    const int* GroupList() const { return m_group.Count() > 0 ? m_group.Array() : nullptr; }
    int GetGroupList(ON_SimpleArray<int>& group_list) const;
    void AddToGroup(int group_index);
    bool IsInGroup(int group_index) const;
    void RemoveFromGroup(int group_index);
    void RemoveFromAllGroups() { m_group.Destroy(); }

    // Moves the mapping frames and the user data with the object.
    bool Transform(const ON_Xform& xform);

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_UUID m_uuid;
    ON_wString m_name;
    ON_wString m_url;
    int m_layer_index = 0;
    int m_linetype_index = -1;
    int m_material_index = -1;
    ON_ObjectRenderingAttributes m_rendering_attributes;
    ON_Color m_color = ON_Color(0, 0, 0);
    ON_Color m_plot_color = ON_Color(0, 0, 0);
    int m_display_order = 0;
    double m_plot_weight_mm = 0.0;
    ON::object_decoration m_object_decoration = ON::no_object_decoration;
    int m_wire_density = 1;
    ON_UUID m_viewport_id;
    ON::active_space m_space = ON::model_space;
    ON_SimpleArray<ON_DisplayMaterialRef> m_dmref;

private:
    // The item list that version-5 and newer files hold, after its version byte 2.minor.
    bool ReadItems(ON_BinaryArchive& archive, int minor);

    bool m_bVisible = true;
    ON::object_mode m_mode = ON::normal_object;
    ON::object_color_source m_color_source = ON::color_from_layer;
    ON::plot_color_source m_plot_color_source = ON::plot_color_from_layer;
    ON::plot_weight_source m_plot_weight_source = ON::plot_weight_from_layer;
    ON::object_material_source m_material_source = ON::material_from_layer;
    ON::object_linetype_source m_linetype_source = ON::linetype_from_layer;
    ON_SimpleArray<int> m_group;
};

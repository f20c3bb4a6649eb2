#pragma once
// Layers of a model.
#include "opennurbs_color.h"
#include "opennurbs_object.h"
#include "opennurbs_rendering.h"
#include "opennurbs_string.h"

class ON_Layer : public ON_Object {
    ON_OBJECT_DECLARE(ON_Layer);

public:
    ON_Layer();
    ON_Layer(const ON_Layer&) = default;
    ON_Layer& operator=(const ON_Layer&) = default;
    ~ON_Layer() override = default;

    void Default();
    // A layer needs a name.
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON::object_type ObjectType() const override { return ON::layer_object; }
    ON_UUID ModelObjectId() const override { return m_layer_id; }

    bool SetLayerName(const wchar_t* name);
    bool SetLayerName(const char* name);
    const ON_wString& LayerName() const { return m_name; }
    bool GetLayerName(ON_wString& name) const;
    void SetLayerIndex(int index) { m_layer_index = index; }
    int LayerIndex() const { return m_layer_index; }
    void SetColor(ON_Color color) { m_color = color; }
    ON_Color Color() const { return m_color; }
    void SetPlotColor(ON_Color color) { m_plot_color = color; }
    // The layer colour when no plot colour is set.
    ON_Color PlotColor() const { return m_plot_color.IsUnset() ? m_color : m_plot_color; }
    void SetPlotWeight(double plot_weight_mm) { m_plot_weight_mm = plot_weight_mm; }
    double PlotWeight() const { return m_plot_weight_mm; }
    void SetRenderMaterialIndex(int index) { m_material_index = index; }
    int RenderMaterialIndex() const { return m_material_index; }
    void SetLinetypeIndex(int index) { m_linetype_index = index; }
    int LinetypeIndex() const { return m_linetype_index; }
    void SetIgesLevel(int level) { m_iges_level = level; }
    int IgesLevel() const { return m_iges_level; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    void SetLocked(bool bLocked) { m_bLocked = bLocked; }
    bool IsLocked() const { return m_bLocked; }
    bool IsVisibleAndNotLocked() const { return m_bVisible && !m_bLocked; }
    bool IsVisibleAndLocked() const { return m_bVisible && m_bLocked; }

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_UUID m_layer_id;
    ON_UUID m_parent_layer_id;
    int m_layer_index = ON_UNSET_INT_INDEX;
    int m_iges_level = -1;
    int m_material_index = -1;
    ON_RenderingAttributes m_rendering_attributes;
    int m_linetype_index = -1;
    ON_Color m_color = ON_Color(0, 0, 0);
    ON_UUID m_display_material_id;
    ON_Color m_plot_color = ON_Color(ON_UNSET_COLOR);
    double m_plot_weight_mm = 0.0;
    ON_wString m_name;
    bool m_bVisible = true;
    bool m_bLocked = false;
    bool m_bExpanded = true;
};

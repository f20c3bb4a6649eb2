/*
 * Compares, validates and edits the attributes that go with a model object. Visibility is held
 * twice, in m_mode and in m_bVisible, and SetMode and SetVisible update the two together, so
 * writing either field directly can make them disagree. The source setters pass their value
 * through the library's integer-to-enum converters. Group membership is a plain list of indices
 * that AddToGroup keeps free of duplicates, which the removal code relies on.
 */
#include "opennurbs_3dm_attributes.h"

ON_OBJECT_IMPLEMENT(ON_3dmObjectAttributes, ON_Object, "A828C015-09F5-477c-8665-F0482F5D6996")

int ON_DisplayMaterialRef::Compare(const ON_DisplayMaterialRef& other) const
{
    // The viewport decides the order and the material only breaks ties, so sorted references for
    // one viewport lie next to each other.
    const int rc = ON_UuidCompare(m_viewport_id, other.m_viewport_id);
    return rc ? rc : ON_UuidCompare(m_display_material_id, other.m_display_material_id);
}

ON_3dmObjectAttributes::ON_3dmObjectAttributes() : m_uuid(ON_nil_uuid), m_viewport_id(ON_nil_uuid) {}

void ON_3dmObjectAttributes::Default()
{
    *this = ON_3dmObjectAttributes();
}

bool ON_3dmObjectAttributes::IsValid(ON_TextLog*) const
{
    // A newly constructed object fails this test because its id is nil; it needs an id before it
    // counts as valid. The layer index is not checked against any layer table.
    return ON_UuidIsNotNil(m_uuid) && m_layer_index >= 0;
}

bool ON_3dmObjectAttributes::operator==(const ON_3dmObjectAttributes& o) const
{
    // Equal counts are established first because the loops index both arrays with one bound. Order
    // matters too: groups {1, 2} and {2, 1} compare as different.
    if (m_group.Count() != o.m_group.Count() || m_dmref.Count() != o.m_dmref.Count()) return false;
    for (int i = 0; i < m_group.Count(); ++i)
        if (m_group[i] != o.m_group[i]) return false;
    for (int i = 0; i < m_dmref.Count(); ++i)
        if (m_dmref[i] != o.m_dmref[i]) return false;
    return m_uuid == o.m_uuid && m_name == o.m_name && m_url == o.m_url && m_layer_index == o.m_layer_index &&
           m_linetype_index == o.m_linetype_index && m_material_index == o.m_material_index &&
           unsigned(m_color) == unsigned(o.m_color) && unsigned(m_plot_color) == unsigned(o.m_plot_color) &&
           m_display_order == o.m_display_order && m_plot_weight_mm == o.m_plot_weight_mm &&
           m_object_decoration == o.m_object_decoration && m_wire_density == o.m_wire_density &&
           m_viewport_id == o.m_viewport_id && m_space == o.m_space && m_bVisible == o.m_bVisible &&
           m_mode == o.m_mode && m_color_source == o.m_color_source && m_plot_color_source == o.m_plot_color_source &&
           m_plot_weight_source == o.m_plot_weight_source && m_material_source == o.m_material_source &&
           m_linetype_source == o.m_linetype_source;
}

ON::object_mode ON_3dmObjectAttributes::Mode() const
{
    // Only the low four bits hold the mode, so a stored 17 reads as 1.
    return ON::ObjectMode(int(m_mode) % 16);
}

void ON_3dmObjectAttributes::SetMode(ON::object_mode mode)
{
    m_mode = ON::ObjectMode(int(mode));
    // Every mode other than hidden counts as visible, a locked object included.
    m_bVisible = m_mode != ON::hidden_object;
}

void ON_3dmObjectAttributes::SetVisible(bool bVisible)
{
    // This must run before m_bVisible is overwritten, because the mode changes only when the flag
    // flips. Showing a locked object that is already visible leaves it locked, but hiding and then
    // showing it makes it normal. Instance definition objects keep their mode throughout.
    if (m_bVisible != bVisible && Mode() != ON::idef_object) m_mode = bVisible ? ON::normal_object : ON::hidden_object;
    m_bVisible = bVisible;
}

void ON_3dmObjectAttributes::SetColorSource(ON::object_color_source s)
{
    // The value goes through the converter instead of being stored directly; the four setters
    // below work the same way.
    m_color_source = ON::ObjectColorSource(int(s));
}
void ON_3dmObjectAttributes::SetLinetypeSource(ON::object_linetype_source s)
{
    m_linetype_source = ON::ObjectLinetypeSource(int(s));
}
void ON_3dmObjectAttributes::SetMaterialSource(ON::object_material_source s)
{
    m_material_source = ON::ObjectMaterialSource(int(s));
}
void ON_3dmObjectAttributes::SetPlotColorSource(ON::plot_color_source s)
{
    m_plot_color_source = ON::PlotColorSource(int(s));
}
void ON_3dmObjectAttributes::SetPlotWeightSource(ON::plot_weight_source s)
{
    m_plot_weight_source = ON::PlotWeightSource(int(s));
}

bool ON_3dmObjectAttributes::Transform(const ON_Xform& xform)
{
    TransformUserData(xform);
    for (ON_MappingRef& ref : m_rendering_attributes.m_mappings)
        for (ON_MappingChannel& channel : ref.m_mapping_channels)
            channel.m_object_xform = xform * channel.m_object_xform;
    return true;
}

int ON_3dmObjectAttributes::GetGroupList(ON_SimpleArray<int>& group_list) const
{
    // The caller's list is replaced, not extended.
    group_list = m_group;
    return group_list.Count();
}

void ON_3dmObjectAttributes::AddToGroup(int group_index)
{
    // Negative indices and repeats are ignored without notice. With no repeats in the list,
    // removing one match in RemoveFromGroup is enough.
    if (group_index >= 0 && !IsInGroup(group_index)) m_group.Append(group_index);
}

bool ON_3dmObjectAttributes::IsInGroup(int group_index) const
{
    return m_group.Search(group_index) >= 0;
}

void ON_3dmObjectAttributes::RemoveFromGroup(int group_index)
{
    const int i = m_group.Search(group_index);
    if (i >= 0) m_group.Remove(i);
}

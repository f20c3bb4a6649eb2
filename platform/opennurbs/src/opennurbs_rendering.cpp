#include "opennurbs_rendering.h"

bool ON_MaterialRef::operator==(const ON_MaterialRef& o) const
{
    return m_plugin_id == o.m_plugin_id && m_material_id == o.m_material_id &&
           m_material_backface_id == o.m_material_backface_id && m_material_source == o.m_material_source;
}

const ON_MappingChannel* ON_MappingRef::MappingChannel(int id) const
{
    for (const ON_MappingChannel& c : m_mapping_channels)
        if (c.m_mapping_channel_id == id) return &c;
    return nullptr;
}

bool ON_MappingRef::AddMappingChannel(int id, const ON_UUID& mapping_id)
{
    if (MappingChannel(id)) return false;
    ON_MappingChannel& c = m_mapping_channels.AppendNew();
    c.m_mapping_channel_id = id;
    c.m_mapping_id = mapping_id;
    c.m_object_xform = ON_Xform::IdentityTransformation;
    return true;
}

const ON_MaterialRef* ON_RenderingAttributes::MaterialRef(const ON_UUID& plugin_id) const
{
    for (const ON_MaterialRef& r : m_materials)
        if (r.m_plugin_id == plugin_id) return &r;
    return nullptr;
}

const ON_MappingRef* ON_ObjectRenderingAttributes::MappingRef(const ON_UUID& plugin_id) const
{
    for (const ON_MappingRef& r : m_mappings)
        if (r.m_plugin_id == plugin_id) return &r;
    return nullptr;
}

ON_MappingRef* ON_ObjectRenderingAttributes::AddMappingRef(const ON_UUID& plugin_id)
{
    for (ON_MappingRef& r : m_mappings)
        if (r.m_plugin_id == plugin_id) return &r;
    ON_MappingRef& r = m_mappings.AppendNew();
    r.m_plugin_id = plugin_id;
    return &r;
}

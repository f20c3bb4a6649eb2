/*
 * Resets a layer to its defaults and manages its name, which must not be empty for the layer to be
 * valid.
 */
#include "opennurbs_layer.h"

ON_OBJECT_IMPLEMENT(ON_Layer, ON_Object, "95809813-E985-11d3-BFE5-0010830122F0")

ON_Layer::ON_Layer() : m_layer_id(ON_nil_uuid), m_parent_layer_id(ON_nil_uuid), m_display_material_id(ON_nil_uuid) {}

void ON_Layer::Default()
{
    *this = ON_Layer();
}

bool ON_Layer::IsValid(ON_TextLog*) const
{
    return m_name.IsNotEmpty();
}

// The trimmed name replaces the old one even when nothing remains and the result is false.
bool ON_Layer::SetLayerName(const wchar_t* name)
{
    m_name = name;
    m_name.TrimLeftAndRight();
    return m_name.IsNotEmpty();
}

bool ON_Layer::SetLayerName(const char* name)
{
    return SetLayerName(ON_wString(name).Array());
}

bool ON_Layer::GetLayerName(ON_wString& name) const
{
    name = m_name;
    return name.IsNotEmpty();
}

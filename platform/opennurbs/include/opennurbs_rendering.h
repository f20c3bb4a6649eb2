#pragma once
// Material and texture-mapping references carried by layers and object attributes.
#include "opennurbs_array.h"
#include "opennurbs_uuid.h"
#include "opennurbs_xform.h"

class ON_BinaryArchive;

// A renderer's material for an object or layer.
class ON_MaterialRef {
public:
    ON_UUID m_plugin_id = ON_nil_uuid;
    ON_UUID m_material_id = ON_nil_uuid;
    ON_UUID m_material_backface_id = ON_nil_uuid;
    unsigned char m_material_source = 0;  // ON::object_material_source

    bool operator==(const ON_MaterialRef& other) const;
    bool operator!=(const ON_MaterialRef& other) const { return !(*this == other); }
    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

class ON_MappingChannel {
public:
    int m_mapping_channel_id = 0;
    ON_UUID m_mapping_id = ON_nil_uuid;
    ON_Xform m_object_xform = ON_Xform::IdentityTransformation;

    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

// A renderer's texture-mapping channels for an object.
class ON_MappingRef {
public:
    ON_UUID m_plugin_id = ON_nil_uuid;
    ON_SimpleArray<ON_MappingChannel> m_mapping_channels;

    const ON_MappingChannel* MappingChannel(int mapping_channel_id) const;
    bool AddMappingChannel(int mapping_channel_id, const ON_UUID& mapping_id);
    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

class ON_RenderingAttributes {
public:
    ON_ClassArray<ON_MaterialRef> m_materials;

    virtual ~ON_RenderingAttributes() = default;
    const ON_MaterialRef* MaterialRef(const ON_UUID& plugin_id) const;
    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

class ON_ObjectRenderingAttributes : public ON_RenderingAttributes {
public:
    ON_ClassArray<ON_MappingRef> m_mappings;
    bool m_bCastsShadows = true;
    bool m_bReceivesShadows = true;
    unsigned char m_bits = 0;

    const ON_MappingRef* MappingRef(const ON_UUID& plugin_id) const;
    ON_MappingRef* AddMappingRef(const ON_UUID& plugin_id);
    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

#include "opennurbs.h"

#include "ComponentAttributes.h"

// ON_Material and ON_Texture in the 3dm format. Version-2 and -3 files hold the 1.x layout with texture file names;
// version 4 holds 2.0 followed by an anonymous chunk 1.x with the texture objects.

namespace {

constexpr unsigned int kComponentMaterialVersion = 2348833910u;

bool SkipObsoleteLineStyle(ON_BinaryArchive& ar)
{
    short s0 = 0, s1 = 0;
    double d0 = 0, d1 = 0;
    return ar.ReadShort(&s0) && ar.ReadShort(&s1) && ar.ReadDouble(&d0) && ar.ReadDouble(&d1);
}

// One texture of the 1.x layout: file name, mode (2 decal, else modulate), obsolete index.
bool ReadV3Texture(ON_BinaryArchive& ar, ON_Material& material, ON_Texture::TYPE type, bool with_scale)
{
    ON_wString file;
    int mode = 0, index = 0;
    double scale = 1.0;
    if (!(ar.ReadString(file) && ar.ReadInt(&mode) && ar.ReadInt(&index))) return false;
    if (with_scale && !ar.ReadDouble(&scale)) return false;
    if (!file.IsEmpty()) {
        ON_Texture& t = material.m_textures.AppendNew();
        t.m_filename = file;
        t.m_type = type;
        t.m_mode = mode == 2 ? ON_Texture::decal_texture : ON_Texture::modulate_texture;
        if (with_scale) t.m_bump_scale.Set(0.0, scale);
    }
    return true;
}

bool ReadV3Material(ON_BinaryArchive& ar, ON_Material& m, int minor)
{
    unsigned char obsolete[4] = {};
    ON_Color wire;
    bool ok = ar.ReadColor(m.m_ambient) && ar.ReadColor(m.m_diffuse) && ar.ReadColor(m.m_emission) &&
              ar.ReadColor(m.m_specular) && ar.ReadDouble(&m.m_shine) && ar.ReadDouble(&m.m_transparency) &&
              ar.ReadChar(4, obsolete) && ar.ReadColor(wire) && SkipObsoleteLineStyle(ar) &&
              ReadV3Texture(ar, m, ON_Texture::bitmap_texture, false) &&
              ReadV3Texture(ar, m, ON_Texture::bump_texture, true) &&
              ReadV3Texture(ar, m, ON_Texture::emap_texture, false);
    int index = 0;
    ok = ok && ar.ReadInt(&index) && ar.ReadUuid(m.m_plugin_id) && ar.ReadString(m.m_flamingo_library) &&
         ar.ReadString(m.m_material_name);
    if (!ok) return false;
    if (minor >= 1) {
        if (!(ar.ReadUuid(m.m_material_id) && ar.ReadColor(m.m_reflection) && ar.ReadColor(m.m_transparent) &&
              ar.ReadDouble(&m.m_index_of_refraction)))
            return false;
    } else {
        ON_CreateUuid(m.m_material_id);
    }
    return true;
}

// The textures: an anonymous chunk with a count and that many texture objects.
bool ReadTextures(ON_BinaryArchive& ar, ON_Material& m)
{
    int minor = 0, count = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    bool ok = ar.ReadInt(&count) && count >= 0;
    for (int i = 0; ok && i < count; ++i) {
        ON_Object* object = nullptr;
        const int rc = ar.ReadObject(&object);
        if (const ON_Texture* t = ON_Texture::Cast(object))
            m.m_textures.Append(*t);
        else if (rc != 3)
            ok = false;
        delete object;
    }
    return ar.EndRead3dmChunk() && ok;
}

bool ReadColorsAndOptics(ON_BinaryArchive& ar, ON_Material& m)
{
    return ar.ReadColor(m.m_ambient) && ar.ReadColor(m.m_diffuse) && ar.ReadColor(m.m_emission) &&
           ar.ReadColor(m.m_specular) && ar.ReadColor(m.m_reflection) && ar.ReadColor(m.m_transparent) &&
           ar.ReadDouble(&m.m_index_of_refraction) && ar.ReadDouble(&m.m_reflectivity) && ar.ReadDouble(&m.m_shine) &&
           ar.ReadDouble(&m.m_transparency);
}

bool ReadFresnelAndGlossiness(ON_BinaryArchive& ar, ON_Material& m)
{
    return ar.ReadBool(&m.m_bFresnelReflections) && ar.ReadDouble(&m.m_reflection_glossiness) &&
           ar.ReadDouble(&m.m_refraction_glossiness) && ar.ReadDouble(&m.m_fresnel_index_of_refraction);
}

bool ReadV4Material(ON_BinaryArchive& ar, ON_Material& m)
{
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    bool ok = ar.ReadUuid(m.m_material_id) && ar.ReadInt(&m.m_material_index) && ar.ReadString(m.m_material_name) &&
              ar.ReadUuid(m.m_plugin_id) && ReadColorsAndOptics(ar, m) && ReadTextures(ar, m);
    if (ok && minor >= 1) ok = ar.ReadString(m.m_flamingo_library);
    if (ok && minor >= 2) ok = ar.ReadArray(m.m_material_channel);
    if (ok && minor >= 3) ok = ar.ReadBool(&m.m_bShared) && ar.ReadBool(&m.m_bDisableLighting);
    // Early version-6 builds wrote these in this form too.
    if (ok && minor >= 4) ok = ReadFresnelAndGlossiness(ar, m);
    if (ok && minor >= 5) ok = ar.ReadUuid(m.m_rdk_material_instance_id);
    if (ok && minor >= 6) ok = ar.ReadBool(&m.m_bUseDiffuseTextureAlphaForObjectTransparencyTexture);
    return ar.EndRead3dmChunk() && ok;
}

// Version-6 and newer files: id, index and name in a component block, then the material.
bool ReadV6Material(ON_BinaryArchive& ar, ON_Material& m)
{
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    on_io::ComponentAttributes component;
    bool ok = on_io::ReadModelComponentBlock(ar, component);
    if (ok) {
        if (component.has_id) m.m_material_id = component.id;
        if (component.has_index) m.m_material_index = component.index;
        m.m_material_name = component.name;
    }
    ok = ok && ar.ReadUuid(m.m_plugin_id) && ReadColorsAndOptics(ar, m) && ReadTextures(ar, m) &&
         ar.ReadArray(m.m_material_channel) && ar.ReadBool(&m.m_bShared) && ar.ReadBool(&m.m_bDisableLighting) &&
         ReadFresnelAndGlossiness(ar, m) && ar.ReadUuid(m.m_rdk_material_instance_id) &&
         ar.ReadBool(&m.m_bUseDiffuseTextureAlphaForObjectTransparencyTexture);
    return ar.EndRead3dmChunk() && ok;
}

}  // namespace

bool ON_Material::Write(ON_BinaryArchive& ar) const
{
    bool ok = ar.Write3dmChunkVersion(2, 0) && ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 3);
    ok = ok && ar.WriteUuid(m_material_id) && ar.WriteInt(m_material_index) && ar.WriteString(m_material_name) &&
         ar.WriteUuid(m_plugin_id) && ar.WriteColor(m_ambient) && ar.WriteColor(m_diffuse) &&
         ar.WriteColor(m_emission) && ar.WriteColor(m_specular) && ar.WriteColor(m_reflection) &&
         ar.WriteColor(m_transparent) && ar.WriteDouble(m_index_of_refraction) && ar.WriteDouble(m_reflectivity) &&
         ar.WriteDouble(m_shine) && ar.WriteDouble(m_transparency);
    ok = ok && ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0) && ar.WriteInt(m_textures.Count());
    for (int i = 0; ok && i < m_textures.Count(); ++i) ok = ar.WriteObject(m_textures[i]);
    ok = ok && ar.EndWrite3dmChunk();
    ok = ok && ar.WriteString(m_flamingo_library) && ar.WriteArray(m_material_channel) && ar.WriteBool(m_bShared) &&
         ar.WriteBool(m_bDisableLighting);
    return ar.EndWrite3dmChunk() && ok;
}

bool ON_Material::Read(ON_BinaryArchive& ar)
{
    *this = ON_Material();
    // Version-6 and newer writers use the component form; builds before it kept the version-5 form.
    if (ar.Archive3dmVersion() >= 60 && ar.ArchiveOpenNURBSVersion() >= kComponentMaterialVersion) {
        const bool ok = ReadV6Material(ar, *this);
        if (ok && m_material_id == ON_nil_uuid) ON_CreateUuid(m_material_id);
        return ok;
    }
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    bool ok;
    if (major == 1)
        ok = ReadV3Material(ar, *this, minor);
    else if (major == 2)
        ok = ReadV4Material(ar, *this);
    else {
        ar.ReportError("material of version %d.%d", major, minor);
        return false;
    }
    // Writers before 2009-12-01 stored grey where "no transparent colour" was meant.
    if (ok && ar.ArchiveOpenNURBSVersion() < 200912010u && static_cast<unsigned int>(m_transparent) == 0x00808080u)
        m_transparent = m_diffuse;
    return ok;
}

bool ON_Texture::Write(ON_BinaryArchive& ar) const
{
    bool ok = ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0);
    ok = ok && ar.WriteUuid(m_texture_id) && ar.WriteInt(m_mapping_channel_id) && ar.WriteString(m_filename) &&
         ar.WriteBool(m_bOn) && ar.WriteInt(static_cast<unsigned int>(m_type)) &&
         ar.WriteInt(static_cast<unsigned int>(m_mode)) && ar.WriteInt(static_cast<unsigned int>(m_minfilter)) &&
         ar.WriteInt(static_cast<unsigned int>(m_magfilter)) && ar.WriteInt(static_cast<unsigned int>(m_wrapu)) &&
         ar.WriteInt(static_cast<unsigned int>(m_wrapv)) && ar.WriteInt(static_cast<unsigned int>(m_wrapw)) &&
         ar.WriteXform(m_uvw) && ar.WriteColor(m_border_color) && ar.WriteColor(m_transparent_color) &&
         ar.WriteUuid(m_transparency_texture_id) && ar.WriteInterval(m_bump_scale) &&
         ar.WriteDouble(m_blend_constant_A) && ar.WriteDouble(4, m_blend_A) && ar.WriteColor(m_blend_constant_RGB) &&
         ar.WriteDouble(4, m_blend_RGB) && ar.WriteInt(m_blend_order);
    return ar.EndWrite3dmChunk() && ok;
}

bool ON_Texture::Read(ON_BinaryArchive& ar)
{
    *this = ON_Texture();
    int major = 0, minor = 0;
    if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor)) return false;
    unsigned int type = 0, mode = 0, minf = 0, magf = 0, wu = 0, wv = 0, ww = 0;
    bool ok = major == 1 && ar.ReadUuid(m_texture_id) && ar.ReadInt(&m_mapping_channel_id) &&
              ar.ReadString(m_filename) && ar.ReadBool(&m_bOn) && ar.ReadInt(&type) && ar.ReadInt(&mode) &&
              ar.ReadInt(&minf) && ar.ReadInt(&magf) && ar.ReadInt(&wu) && ar.ReadInt(&wv) && ar.ReadInt(&ww) &&
              ar.ReadXform(m_uvw) && ar.ReadColor(m_border_color) && ar.ReadColor(m_transparent_color) &&
              ar.ReadUuid(m_transparency_texture_id) && ar.ReadInterval(m_bump_scale) &&
              ar.ReadDouble(&m_blend_constant_A) && ar.ReadDouble(4, m_blend_A) && ar.ReadColor(m_blend_constant_RGB) &&
              ar.ReadDouble(4, m_blend_RGB) && ar.ReadInt(&m_blend_order);
    if (ok) {
        m_type = ON_Texture::TypeFromInt(static_cast<int>(type));
        m_mode = mode <= 3 ? static_cast<ON_Texture::MODE>(mode) : ON_Texture::modulate_texture;
        m_minfilter = minf == 0 ? ON_Texture::nearest_filter : ON_Texture::linear_filter;
        m_magfilter = magf == 0 ? ON_Texture::nearest_filter : ON_Texture::linear_filter;
        m_wrapu = wu == 1 ? ON_Texture::clamp_wrap : ON_Texture::repeat_wrap;
        m_wrapv = wv == 1 ? ON_Texture::clamp_wrap : ON_Texture::repeat_wrap;
        m_wrapw = ww == 1 ? ON_Texture::clamp_wrap : ON_Texture::repeat_wrap;
    }
    // Minor 1 adds a file reference (full and relative path) and minor 2 a linear flag: the name above is kept.
    return ar.EndRead3dmChunk() && ok;
}

/*
 * Keeps a render material's appearance values within range, orders materials for comparison and
 * manages their texture list. Both Compare overloads run down a chain of keys and stop at the
 * first difference, but they use different keys in a different order, so results from one can't
 * stand in for the other. The texture methods share m_textures and refer to its entries by index.
 * Deleting an entry shifts the ones after it, so an index held from an earlier call may then point
 * elsewhere.
 */
#include "opennurbs_material.h"

#include <algorithm>

ON_OBJECT_IMPLEMENT(ON_Material, ON_Object, "60B5DBBC-E660-11d3-BFE4-0010830122F0")

namespace {
template <class T>
int Cmp(const T& a, const T& b)
{
    // Needs only operator<, so it also orders bools, with false before true.
    return (a < b) ? -1 : ((b < a) ? 1 : 0);
}

// The colour fields in stored order, for the comparisons.
int CompareColors(const ON_Material& a, const ON_Material& b, bool diffuse_twice)
{
    // Pointers to members let one loop walk the same fields of both materials. Index 2 is the
    // second diffuse entry, which diffuse_twice switches on.
    const ON_Color ON_Material::*fields[] = {
        &ON_Material::m_ambient,  &ON_Material::m_diffuse,    &ON_Material::m_diffuse,    &ON_Material::m_emission,
        &ON_Material::m_specular, &ON_Material::m_reflection, &ON_Material::m_transparent};
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (i == 2 && !diffuse_twice) continue;
        if (const int rc = (a.*fields[i]).Compare(b.*fields[i])) return rc;
    }
    return 0;
}

bool SameFile(const ON_wString& a, const wchar_t* b)
{
    return a.CompareOrdinal(ON_wString(b), false) == 0;
}
}  // namespace

ON_Material::ON_Material()
    : m_material_id(ON_nil_uuid), m_rdk_material_instance_id(ON_nil_uuid), m_plugin_id(ON_nil_uuid)
{
}

void ON_Material::Default()
{
    *this = ON_Material();
}

bool ON_Material::IsValid(ON_TextLog*) const
{
    return true;
}

ON_Color ON_Material::Ambient() const
{
    // The trip through a Windows RGB value carries red, green and blue only, so the stored alpha
    // doesn't reach the caller. The other three getters work the same way.
    return ON_Color(m_ambient.WindowsRGB());
}
ON_Color ON_Material::Diffuse() const
{
    return ON_Color(m_diffuse.WindowsRGB());
}
ON_Color ON_Material::Emission() const
{
    return ON_Color(m_emission.WindowsRGB());
}
ON_Color ON_Material::Specular() const
{
    return ON_Color(m_specular.WindowsRGB());
}

void ON_Material::SetShine(double shine)
{
    // NaN fails both range tests below and would otherwise be stored.
    if (std::isnan(shine)) return;
    // In-range values are rounded to float precision, so 0.1 is stored as about 0.10000000149.
    m_shine = shine < 0.0 ? 0.0 : (shine > MaxShine() ? MaxShine() : double(float(shine)));
}

void ON_Material::SetTransparency(double t)
{
    m_transparency = std::clamp(t, 0.0, 1.0);
}
void ON_Material::SetReflectivity(double r)
{
    m_reflectivity = std::clamp(r, 0.0, 1.0);
}

int ON_Material::Compare(const ON_Material& a, const ON_Material& b)
{
    int rc = ON_UuidCompare(a.m_material_id, b.m_material_id);
    if (!rc) rc = a.m_material_name.CompareOrdinal(b.m_material_name, false);
    if (!rc) rc = ON_UuidCompare(a.m_rdk_material_instance_id, b.m_rdk_material_instance_id);
    // The counts are compared before any texture is, so the loops below can index b with a's
    // count.
    if (!rc) rc = Cmp(a.m_textures.Count(), b.m_textures.Count());
    for (int i = 0; !rc && i < a.m_textures.Count(); ++i)
        rc = ON_UuidCompare(a.m_textures[i].m_texture_id, b.m_textures[i].m_texture_id);
    if (rc) return rc;

    rc = CompareColors(a, b, false);
    if (!rc) rc = ON_CompareDouble(a.m_transparency, b.m_transparency);
    if (!rc) rc = Cmp(a.m_bDisableLighting, b.m_bDisableLighting);
    if (!rc) rc = a.m_reflection.Compare(b.m_reflection);
    if (!rc) rc = ON_CompareDouble(a.m_index_of_refraction, b.m_index_of_refraction);
    if (!rc) rc = ON_CompareDouble(a.m_reflectivity, b.m_reflectivity);
    if (!rc) rc = ON_CompareDouble(a.m_shine, b.m_shine);
    if (!rc) rc = Cmp(a.m_bFresnelReflections, b.m_bFresnelReflections);
    // The flags are equal by now, so testing a's alone is enough. With Fresnel off, differing
    // Fresnel indices don't separate two materials.
    if (!rc && a.m_bFresnelReflections)
        rc = ON_CompareDouble(a.m_fresnel_index_of_refraction, b.m_fresnel_index_of_refraction);
    if (!rc) rc = ON_CompareDouble(a.m_reflection_glossiness, b.m_reflection_glossiness);
    if (!rc) rc = ON_CompareDouble(a.m_refraction_glossiness, b.m_refraction_glossiness);
    if (rc) return rc;

    for (int i = 0; !rc && i < a.m_textures.Count(); ++i) rc = a.m_textures[i].CompareAppearance(b.m_textures[i]);
    if (!rc)
        rc = Cmp(a.m_bUseDiffuseTextureAlphaForObjectTransparencyTexture,
                 b.m_bUseDiffuseTextureAlphaForObjectTransparencyTexture);
    if (!rc) rc = ON_UuidCompare(a.m_plugin_id, b.m_plugin_id);
    return rc;
}

int ON_Material::Compare(const ON_Material& b) const
{
    // Leaves out the render instance id, lighting, Fresnel and glossiness fields that the static
    // overload looks at, and compares textures whole instead of ids first.
    int rc = ON_UuidCompare(m_material_id, b.m_material_id);
    if (!rc) rc = m_material_name.CompareOrdinal(b.m_material_name, true);
    if (!rc) rc = CompareColors(*this, b, true);
    if (!rc) rc = ON_CompareDouble(m_index_of_refraction, b.m_index_of_refraction);
    if (!rc) rc = ON_CompareDouble(m_reflectivity, b.m_reflectivity);
    if (!rc) rc = ON_CompareDouble(m_shine, b.m_shine);
    if (!rc) rc = ON_CompareDouble(m_transparency, b.m_transparency);
    if (!rc) rc = ON_UuidCompare(m_plugin_id, b.m_plugin_id);
    if (!rc) rc = Cmp(m_textures.Count(), b.m_textures.Count());
    for (int i = 0; !rc && i < m_textures.Count(); ++i) rc = m_textures[i].Compare(b.m_textures[i]);
    return rc;
}

int ON_Material::AddTexture(const ON_Texture& tx)
{
    // A texture with the same type and file is overwritten in place and keeps its index. Otherwise
    // i ends at the old count, which is the index Append fills.
    int i = 0;
    for (; i < m_textures.Count(); ++i)
        if (m_textures[i].m_type == tx.m_type && SameFile(m_textures[i].m_filename, tx.m_filename.Array())) break;
    if (i < m_textures.Count())
        m_textures[i] = tx;
    else
        m_textures.Append(tx);
    if (ON_UuidIsNil(m_textures[i].m_texture_id)) ON_CreateUuid(m_textures[i].m_texture_id);
    return i;
}

int ON_Material::AddTexture(const wchar_t* filename, ON_Texture::TYPE type)
{
    // The first texture of this type is reused whatever its file. It gets a fresh id, while fields
    // not set below keep their earlier values.
    int i = FindTexture(nullptr, type);
    if (i < 0) {
        m_textures.AppendNew();
        i = m_textures.Count() - 1;
    }
    ON_Texture& t = m_textures[i];
    t.m_filename = filename;
    t.m_type = type;
    t.m_mode = ON_Texture::modulate_texture;
    t.m_magfilter = ON_Texture::linear_filter;
    ON_CreateUuid(t.m_texture_id);
    return i;
}

int ON_Material::FindTexture(const wchar_t* filename, ON_Texture::TYPE type, int i0) const
{
    // The search starts after i0, so passing the last hit back finds the next one: -1 starts at 0,
    // 2 starts at 3. A null filename or no_texture_type matches anything.
    for (int i = std::max(i0 + 1, 0); i < m_textures.Count(); ++i) {
        const ON_Texture& t = m_textures[i];
        if (type != ON_Texture::no_texture_type && t.m_type != type) continue;
        if (filename && !SameFile(t.m_filename, filename)) continue;
        return i;
    }
    return -1;
}

int ON_Material::DeleteTexture(const wchar_t* filename, ON_Texture::TYPE type)
{
    if (!filename && type == ON_Texture::no_texture_type) {
        const int n = m_textures.Count();
        m_textures.Destroy();
        return n;
    }
    int removed = 0;
    // Going backwards means a removal shifts only entries already visited, so none is skipped.
    for (int i = m_textures.Count() - 1; i >= 0; --i) {
        const ON_Texture& t = m_textures[i];
        if ((type == ON_Texture::no_texture_type || t.m_type == type) &&
            (!filename || SameFile(t.m_filename, filename))) {
            m_textures.Remove(i);
            ++removed;
        }
    }
    return removed;
}

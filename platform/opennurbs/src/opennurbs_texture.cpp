/*
 * Checks and orders texture settings. The FromInt functions map a raw integer to a listed
 * enumerator or a fallback, and IsValid uses them to detect values outside the lists.
 * CompareAppearance orders textures by their settings, and Compare puts the texture id in front of
 * that.
 */
#include "opennurbs_texture.h"

#include <initializer_list>

ON_OBJECT_IMPLEMENT(ON_Texture, ON_Object, "D6FF106D-329B-4f29-97E2-FD282A618020")

namespace {
// Compares as unsigned, so a negative integer matches only an enumerator with the same bits. A new
// enumerator must be added to its list, or it is replaced by the fallback and IsValid rejects it.
template <class E>
E Listed(int i, E fallback, std::initializer_list<E> values)
{
    for (E e : values)
        if (static_cast<unsigned int>(e) == static_cast<unsigned int>(i)) return e;
    return fallback;
}

// First non-zero of a chain of comparisons.
template <class T>
int Cmp(const T& a, const T& b)
{
    // Needs nothing but operator<, and puts false before true for flags.
    return (a < b) ? -1 : ((b < a) ? 1 : 0);
}
}  // namespace

ON_Texture::TYPE ON_Texture::TypeFromInt(int i)
{
    return Listed(i, no_texture_type,
                  {no_texture_type, bitmap_texture, bump_texture, transparency_texture, emap_texture});
}
ON_Texture::MODE ON_Texture::ModeFromInt(int i)
{
    return Listed(i, no_texture_mode, {no_texture_mode, modulate_texture, decal_texture, blend_texture});
}
ON_Texture::FILTER ON_Texture::FilterFromInt(int i)
{
    return Listed(i, linear_filter, {nearest_filter, linear_filter});
}
ON_Texture::WRAP ON_Texture::WrapFromInt(int i)
{
    return Listed(i, repeat_wrap, {repeat_wrap, clamp_wrap});
}

ON_Texture::ON_Texture() : m_texture_id(ON_nil_uuid), m_transparency_texture_id(ON_nil_uuid) {}

void ON_Texture::Default()
{
    *this = ON_Texture();
}

bool ON_Texture::IsValid(ON_TextLog*) const
{
    // Each fallback is itself listed, so a value comes back unchanged exactly when it is listed;
    // an unknown wrap value comes back as repeat_wrap and fails the comparison.
    return TypeFromInt(int(m_type)) == m_type && ModeFromInt(int(m_mode)) == m_mode &&
           FilterFromInt(int(m_minfilter)) == m_minfilter && FilterFromInt(int(m_magfilter)) == m_magfilter &&
           WrapFromInt(int(m_wrapu)) == m_wrapu && WrapFromInt(int(m_wrapv)) == m_wrapv &&
           WrapFromInt(int(m_wrapw)) == m_wrapw;
}

// A later setting counts only when all earlier ones are equal, so the order of these lines defines
// the sort order. A setting left out would let textures that differ in it compare as 0.
// m_texture_id is not looked at, so textures with different ids can match.
int ON_Texture::CompareAppearance(const ON_Texture& b) const
{
    int rc = Cmp(m_mapping_channel_id, b.m_mapping_channel_id);
    if (!rc) rc = m_filename.CompareOrdinal(b.m_filename, false);
    if (!rc) rc = Cmp(m_bOn, b.m_bOn);
    if (!rc) rc = Cmp(unsigned(m_type), unsigned(b.m_type));
    if (!rc) rc = Cmp(unsigned(m_mode), unsigned(b.m_mode));
    if (!rc) rc = Cmp(unsigned(m_minfilter), unsigned(b.m_minfilter));
    if (!rc) rc = Cmp(unsigned(m_magfilter), unsigned(b.m_magfilter));
    if (!rc) rc = Cmp(unsigned(m_wrapu), unsigned(b.m_wrapu));
    if (!rc) rc = Cmp(unsigned(m_wrapv), unsigned(b.m_wrapv));
    if (!rc) rc = Cmp(unsigned(m_wrapw), unsigned(b.m_wrapw));
    if (!rc) rc = m_uvw.Compare(b.m_uvw);
    if (!rc) rc = Cmp(unsigned(m_border_color), unsigned(b.m_border_color));
    if (!rc) rc = Cmp(unsigned(m_transparent_color), unsigned(b.m_transparent_color));
    if (!rc) rc = m_bump_scale.Compare(b.m_bump_scale);
    if (!rc) rc = ON_CompareDouble(m_blend_constant_A, b.m_blend_constant_A);
    if (!rc) rc = ON_CompareDoubleArray(4, m_blend_A, b.m_blend_A);
    if (!rc) rc = ON_CompareDoubleArray(4, m_blend_RGB, b.m_blend_RGB);
    if (!rc) rc = Cmp(m_bTreatAsLinear, b.m_bTreatAsLinear);
    return rc;
}

int ON_Texture::Compare(const ON_Texture& b) const
{
    // Textures sort by id first, and appearance decides only between equal ids.
    const int rc = ON_UuidCompare(m_texture_id, b.m_texture_id);
    return rc ? rc : CompareAppearance(b);
}

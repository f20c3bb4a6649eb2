#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "opennurbs.h"

namespace {
TEST(Material, Defaults)
{
    const ON_Material m;
    EXPECT_EQ(m.m_material_index, ON_UNSET_INT_INDEX);
    EXPECT_TRUE(ON_UuidIsNil(m.m_material_id));
    EXPECT_TRUE(m.m_material_name.IsEmpty());
    EXPECT_EQ(m.m_ambient, ON_Color(0, 0, 0));
    EXPECT_EQ(m.m_diffuse, ON_Color(126, 126, 126));
    EXPECT_EQ(m.m_emission, ON_Color(0, 0, 0));
    EXPECT_EQ(m.m_specular, ON_Color(255, 255, 255));
    EXPECT_EQ(m.m_reflection, ON_Color(255, 255, 255));
    EXPECT_EQ(m.m_transparent, ON_Color(255, 255, 255));
    EXPECT_EQ(m.m_index_of_refraction, 1.0);
    EXPECT_EQ(m.m_fresnel_index_of_refraction, 1.56);
    EXPECT_EQ(m.m_reflectivity, 0.0);
    EXPECT_EQ(m.Shine(), 0.0);
    EXPECT_EQ(m.Transparency(), 0.0);
    EXPECT_FALSE(m.m_bShared);
    EXPECT_FALSE(m.m_bDisableLighting);
    EXPECT_EQ(m.m_textures.Count(), 0);
    EXPECT_EQ(m.ObjectType(), ON::material_object);
    EXPECT_EQ(ON_Material::MaxShine(), 255.0);

    ON_Material changed;
    changed.SetShine(12.0);
    changed.m_diffuse = ON_Color(1, 2, 3);
    changed.Default();
    EXPECT_EQ(ON_Material::Compare(changed, m), 0);
}

TEST(Material, ShineTransparencyAndColors)
{
    struct Case {
        double in, shine;
    } cases[] = {{-1.0, 0.0}, {300.0, 255.0}, {80.64, double(float(80.64))}, {255.0, 255.0}, {0.1, double(float(0.1))}};
    for (const Case& c : cases) {
        ON_Material m;
        m.SetShine(c.in);
        EXPECT_EQ(m.Shine(), c.shine) << c.in;
    }
    ON_Material m;
    m.SetShine(10.0);
    m.SetShine(std::nan(""));
    EXPECT_EQ(m.Shine(), 10.0);
    m.SetTransparency(1.5);
    EXPECT_EQ(m.Transparency(), 1.0);
    m.SetTransparency(0.3);
    EXPECT_EQ(m.Transparency(), 0.3);
    m.SetReflectivity(-2.0);
    EXPECT_EQ(m.Reflectivity(), 0.0);
    m.SetSpecular(ON_Color(128, 128, 128, 255));
    EXPECT_EQ(m.m_specular.Alpha(), 255);
    EXPECT_EQ(m.Specular(), ON_Color(128, 128, 128, 0));
    m.SetDiffuse(ON_Color(10, 20, 30, 40));
    EXPECT_EQ(unsigned(m.Diffuse()), 0x001E140Au);
}

TEST(Material, CompareDuplicateAndAssign)
{
    ON_Material a, b;
    EXPECT_EQ(ON_Material::Compare(a, b), 0);
    EXPECT_TRUE(a == b);
    b.m_material_name = L"b";
    EXPECT_LT(ON_Material::Compare(a, b), 0);
    a.m_material_name = L"B";
    EXPECT_LT(ON_Material::Compare(a, b), 0);  // case-sensitive
    EXPECT_EQ(a.Compare(b), 0);                // the member form ignores case
    a.m_material_name = L"b";
    a.m_material_index = 7;  // never compared
    EXPECT_EQ(ON_Material::Compare(a, b), 0);
    a.m_diffuse = ON_Color(127, 126, 126);
    EXPECT_GT(ON_Material::Compare(a, b), 0);
    a.m_diffuse = b.m_diffuse;
    a.SetShine(1.0);
    EXPECT_GT(ON_Material::Compare(a, b), 0);

    a.AddTexture(L"/tex/wood.png", ON_Texture::bitmap_texture);
    std::unique_ptr<ON_Material> d(a.Duplicate());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ON_Material::Compare(*d, a), 0);
    EXPECT_EQ(d->m_textures.Count(), 1);
    EXPECT_EQ(d->m_material_index, 7);
    std::unique_ptr<ON_Object> o(ON_ClassId::ClassId("ON_Material")->Create());
    EXPECT_NE(ON_Material::Cast(o.get()), nullptr);
}

TEST(Material, TexturesAddFindDelete)
{
    ON_Material m;
    ON_Texture alpha;
    alpha.m_filename = L"a.png";
    alpha.m_bOn = false;
    alpha.m_type = ON_Texture::transparency_texture;
    alpha.m_mode = ON_Texture::decal_texture;
    const int ia = m.AddTexture(alpha);
    EXPECT_EQ(ia, 0);
    EXPECT_TRUE(ON_UuidIsNotNil(m.m_textures[0].m_texture_id));
    const ON_UUID alpha_id = m.m_textures[0].m_texture_id;

    ON_Texture colour;
    colour.m_filename = L"c.png";
    colour.m_transparency_texture_id = alpha_id;
    EXPECT_EQ(m.AddTexture(colour), 1);
    alpha.m_bOn = true;
    EXPECT_EQ(m.AddTexture(alpha), 0);  // same file and type: replaced
    EXPECT_TRUE(m.m_textures[0].m_bOn);
    EXPECT_EQ(m.m_textures.Count(), 2);

    EXPECT_EQ(m.FindTexture(nullptr, ON_Texture::bitmap_texture), 1);
    EXPECT_EQ(m.FindTexture(L"a.png", ON_Texture::no_texture_type), 0);
    EXPECT_EQ(m.FindTexture(nullptr, ON_Texture::no_texture_type, 0), 1);
    EXPECT_EQ(m.FindTexture(L"x.png", ON_Texture::no_texture_type), -1);

    // The by-name form reuses the first texture of the type whatever its file.
    const ON_UUID before = m.m_textures[1].m_texture_id;
    EXPECT_EQ(m.AddTexture(L"d.png", ON_Texture::bitmap_texture), 1);
    EXPECT_EQ(m.m_textures[1].m_filename, L"d.png");
    EXPECT_NE(m.m_textures[1].m_texture_id, before);
    EXPECT_EQ(m.AddTexture(L"b.png", ON_Texture::bump_texture), 2);

    EXPECT_EQ(m.DeleteTexture(nullptr, ON_Texture::bump_texture), 1);
    EXPECT_EQ(m.DeleteTexture(nullptr, ON_Texture::no_texture_type), 2);
    EXPECT_EQ(m.m_textures.Count(), 0);
}

TEST(Texture, DefaultsEnumsAndCompare)
{
    const ON_Texture t;
    EXPECT_TRUE(ON_UuidIsNil(t.m_texture_id));
    EXPECT_EQ(t.m_mapping_channel_id, 1u);
    EXPECT_TRUE(t.m_bOn);
    EXPECT_EQ(t.m_type, ON_Texture::bitmap_texture);
    EXPECT_EQ(t.m_mode, ON_Texture::modulate_texture);
    EXPECT_EQ(t.m_minfilter, ON_Texture::linear_filter);
    EXPECT_EQ(t.m_wrapu, ON_Texture::repeat_wrap);
    EXPECT_TRUE(t.m_uvw.IsIdentity());
    EXPECT_TRUE(t.m_border_color.IsUnset());
    EXPECT_EQ(t.m_bump_scale, ON_Interval(0, 1));
    EXPECT_EQ(t.m_blend_A[1], 1.0);
    EXPECT_EQ(t.m_blend_RGB[2], 0.0);
    EXPECT_TRUE(t.IsValid());

    EXPECT_EQ(ON_Texture::TypeFromInt(86), ON_Texture::emap_texture);
    EXPECT_EQ(ON_Texture::TypeFromInt(7), ON_Texture::no_texture_type);
    EXPECT_EQ(ON_Texture::ModeFromInt(9), ON_Texture::no_texture_mode);
    EXPECT_EQ(ON_Texture::FilterFromInt(9), ON_Texture::linear_filter);
    EXPECT_EQ(ON_Texture::WrapFromInt(1), ON_Texture::clamp_wrap);

    ON_Texture a, b;
    ON_CreateUuid(a.m_texture_id);
    EXPECT_NE(a.Compare(b), 0);
    EXPECT_EQ(a.CompareAppearance(b), 0);
    b.m_blend_order = 3;  // not compared
    EXPECT_EQ(a.CompareAppearance(b), 0);
    b.m_wrapv = ON_Texture::clamp_wrap;
    EXPECT_LT(a.CompareAppearance(b), 0);
}
}  // namespace

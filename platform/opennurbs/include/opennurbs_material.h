#pragma once
// Render materials.
#include "opennurbs_array.h"
#include "opennurbs_color.h"
#include "opennurbs_object.h"
#include "opennurbs_string.h"
#include "opennurbs_texture.h"

class ON_Material : public ON_Object {
    ON_OBJECT_DECLARE(ON_Material);

public:
    ON_Material();
    ON_Material(const ON_Material&) = default;
    ON_Material& operator=(const ON_Material&) = default;
    ~ON_Material() override = default;

    // Resets every field to its default.
    void Default();
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON::object_type ObjectType() const override { return ON::material_object; }
    ON_UUID ModelObjectId() const override { return m_material_id; }

    // Colours with the alpha byte cleared; the fields keep theirs.
    ON_Color Ambient() const;
    ON_Color Diffuse() const;
    ON_Color Emission() const;
    ON_Color Specular() const;
    void SetAmbient(ON_Color c) { m_ambient = c; }
    void SetDiffuse(ON_Color c) { m_diffuse = c; }
    void SetEmission(ON_Color c) { m_emission = c; }
    void SetSpecular(ON_Color c) { m_specular = c; }

    // 0 to MaxShine(); stored at float precision.
    double Shine() const { return m_shine; }
    void SetShine(double shine);
    static double MaxShine() { return 255.0; }
    // 0 opaque to 1 transparent.
    double Transparency() const { return m_transparency; }
    void SetTransparency(double transparency);
    double Reflectivity() const { return m_reflectivity; }
    void SetReflectivity(double reflectivity);

    int MaterialIndex() const { return m_material_index; }
    void SetMaterialIndex(int index) { m_material_index = index; }
    ON_UUID MaterialPlugInId() const { return m_plugin_id; }
    void SetMaterialPlugInId(ON_UUID id) { m_plugin_id = id; }
    const ON_wString& MaterialName() const { return m_material_name; }
    void SetMaterialName(const wchar_t* name) { m_material_name = name; }
    void GetMaterialName(ON_wString& name) const { name = m_material_name; }

    // Name and ids first, then colours, reflection and textures; the index is never compared.
    static int Compare(const ON_Material& a, const ON_Material& b);
    // The older member order: id, name ignoring case, colours, optics, plug-in, textures.
    int Compare(const ON_Material& other) const;
    bool operator==(const ON_Material& other) const { return Compare(other) == 0; }
    bool operator!=(const ON_Material& other) const { return Compare(other) != 0; }

    // Replaces a texture with the same file and type, else appends; gives it an id when it has none.
    int AddTexture(const ON_Texture& texture);
    // Reuses the first texture of the type (whatever its file), else appends one.
    int AddTexture(const wchar_t* filename, ON_Texture::TYPE type);
    // First index > i0 whose type (no_texture_type matches any) and file (when given) match; -1 if none.
    int FindTexture(const wchar_t* filename, ON_Texture::TYPE type, int i0 = -1) const;
    // Removes every match; with no file and no type, removes all. Returns how many were removed.
    int DeleteTexture(const wchar_t* filename, ON_Texture::TYPE type);

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_UUID m_material_id;
    int m_material_index = ON_UNSET_INT_INDEX;
    ON_wString m_material_name;
    ON_wString m_flamingo_library;
    ON_Color m_ambient = ON_Color(0, 0, 0);
    ON_Color m_diffuse = ON_Color(126, 126, 126);
    ON_Color m_emission = ON_Color(0, 0, 0);
    ON_Color m_specular = ON_Color(255, 255, 255);
    ON_Color m_reflection = ON_Color(255, 255, 255);
    ON_Color m_transparent = ON_Color(255, 255, 255);
    double m_index_of_refraction = 1.0;
    double m_reflectivity = 0.0;
    double m_shine = 0.0;
    double m_transparency = 0.0;
    bool m_bShared = false;
    bool m_bDisableLighting = false;
    bool m_bFresnelReflections = false;
    double m_reflection_glossiness = 0.0;
    double m_refraction_glossiness = 0.0;
    double m_fresnel_index_of_refraction = 1.56;
    ON_UUID m_rdk_material_instance_id;
    bool m_bUseDiffuseTextureAlphaForObjectTransparencyTexture = false;
    ON_ObjectArray<ON_Texture> m_textures;
    ON_SimpleArray<ON_UuidIndex> m_material_channel;
    ON_UUID m_plugin_id;
};

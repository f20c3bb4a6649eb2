#pragma once
// Textures of a material.
#include "opennurbs_color.h"
#include "opennurbs_interval.h"
#include "opennurbs_object.h"
#include "opennurbs_string.h"
#include "opennurbs_xform.h"

class ON_Texture : public ON_Object {
    ON_OBJECT_DECLARE(ON_Texture);

public:
    enum TYPE : unsigned int {
        no_texture_type = 0,
        bitmap_texture = 1,
        bump_texture = 2,
        transparency_texture = 3,
        emap_texture = 86,
    };
    enum MODE : unsigned int { no_texture_mode = 0, modulate_texture = 1, decal_texture = 2, blend_texture = 3 };
    enum FILTER : unsigned int { nearest_filter = 0, linear_filter = 1 };
    enum WRAP : unsigned int { repeat_wrap = 0, clamp_wrap = 1 };
    enum MAPPING_CHANNEL : unsigned int {
        tc_channel = 0,
        default_channel = 1,
        srfp_channel = 0xFFFFFFFE,
        emap_channel = 0xFFFFFFFF,
    };
    // Unknown values read from files become no_texture_type / no_texture_mode / linear_filter / repeat_wrap.
    static TYPE TypeFromInt(int i);
    static MODE ModeFromInt(int i);
    static FILTER FilterFromInt(int i);
    static WRAP WrapFromInt(int i);

    ON_Texture();
    ON_Texture(const ON_Texture&) = default;
    ON_Texture& operator=(const ON_Texture&) = default;
    ~ON_Texture() override = default;

    void Default();
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    // Order: id, mapping channel, file name, on, type, mode, filters, wraps, uvw, colours, bump scale, blending.
    int Compare(const ON_Texture& other) const;
    // Compare without the texture id.
    int CompareAppearance(const ON_Texture& other) const;
    bool operator==(const ON_Texture& other) const { return Compare(other) == 0; }
    bool operator!=(const ON_Texture& other) const { return Compare(other) != 0; }

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_UUID m_texture_id;
    unsigned int m_mapping_channel_id = default_channel;
    ON_wString m_filename;
    bool m_filename_bRelativePath = false;
    bool m_bOn = true;
    TYPE m_type = bitmap_texture;
    MODE m_mode = modulate_texture;
    FILTER m_minfilter = linear_filter;
    FILTER m_magfilter = linear_filter;
    WRAP m_wrapu = repeat_wrap;
    WRAP m_wrapv = repeat_wrap;
    WRAP m_wrapw = repeat_wrap;
    ON_Xform m_uvw = ON_Xform::IdentityTransformation;
    ON_Color m_border_color = ON_Color(ON_UNSET_COLOR);
    ON_Color m_transparent_color = ON_Color(ON_UNSET_COLOR);
    ON_UUID m_transparency_texture_id;
    ON_Interval m_bump_scale = ON_Interval(0.0, 1.0);
    double m_blend_constant_A = 1.0;
    double m_blend_A[4] = {1.0, 1.0, 0.0, 0.0};
    ON_Color m_blend_constant_RGB = ON_Color(0, 0, 0);
    double m_blend_RGB[4] = {1.0, 1.0, 0.0, 0.0};
    int m_blend_order = 0;
    bool m_bTreatAsLinear = false;
};

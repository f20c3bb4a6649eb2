/*
 * Builds the GLSL text of the volume renderer from a feature key whose bits switch single steps
 * on. Declarations writes the uniforms and Steps the main function, and joining both for the same
 * key gives a complete fragment shader. The texts of all 64 keys are made together at the first
 * request and kept in a table. The override text is stored apart from that table, and the lookups
 * here do not consult it.
 */
#include "VolumeShaderSources.h"

#include <array>

namespace Ky::detail {

namespace {

// Eye-space slice corners in, texture coordinates out; the clip vertex stays in eye space so that the user clip
// planes cut the slices as they cut the rest of the model.
const char* const kVolumeVertexShader =
    "#version 110\n"
    "uniform mat4 modelview_matrix_inverse;\n"
    "varying vec3 t;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ProjectionMatrix * gl_Vertex;\n"
    "    t = (modelview_matrix_inverse * gl_Vertex).xyz;\n"
    "    gl_ClipVertex = gl_Vertex;\n"
    "}\n";

// Each uniform that Steps uses under a key bit has to be declared here under the same bit, or the
// shader of that key does not compile.
std::string Declarations(int key)
{
    const bool linear = (key & kVolumeLinear) != 0;
    std::string s =
        "#version 140\n"
        "in vec3 t;\n"
        "out vec4 frag_color;\n"
        "uniform vec3 clipping_min;\n"
        "uniform vec3 clipping_max;\n"
        "uniform samplerBuffer volume_color_texture;\n";
    // Integer textures (GL_R8UI, GL_R16UI) are read through unsigned samplers.
    s += linear ? "uniform sampler3D volume_data_texture;\nuniform float max_volume_data;\n"
                : "uniform usampler3D volume_data_texture;\n";
    if (key & kVolumeSegments)
        s += "uniform usampler3D segment_data_texture;\n"
             "uniform samplerBuffer segment_color_texture;\n";
    if (key & kVolumeSphereClip)
        s += "uniform vec3 voxel_size;\n"
             "uniform vec3 sphere_clip_origin;\n"
             "uniform float sphere_clip_radius;\n"
             "uniform float sphere_clip_out_alpha_scale;\n";
    // The radius is passed squared because the shader compares it with dot(d, d), which spares a
    // square root.
    if (key & kVolumeCylinderClip) s += "uniform float cylinder_clip_radius2;\n";
    s += "uniform float ambient_value;\n"
         "uniform vec3 light_dir;\n";
    // Gradient normals need no sampler of their own: they are worked out from the volume texture.
    if (key & kVolumeStoredNormals) s += "uniform sampler3D normal_data_texture;\n";
    return s;
}

// The offset is pasted in as text because GLSL requires a constant expression there. Unsigned
// samples are converted to float before they are subtracted, since 3 - 5 in unsigned arithmetic
// would wrap to a huge value.
std::string GradientSample(bool linear, const char* offset)
{
    return linear ? std::string("textureOffset(volume_data_texture, t, ivec3(") + offset + ")).r"
                  : std::string("float(textureOffset(volume_data_texture, t, ivec3(") + offset + ")).r)";
}

// The order of the steps matters: clipping comes before any texture read, segments may change
// colour and opacity before the test for zero alpha, and lighting comes last so that it acts on
// the final colour.
std::string Steps(int key)
{
    const bool linear = (key & kVolumeLinear) != 0;
    std::string s = "void main()\n{\n";
    // Texture coordinates run from 0 to 1, so the cylinder stands along z around the centre 0.5. A
    // squared radius of 0.25 just touches the sides of the box.
    if (key & kVolumeCylinderClip)
        s += "    vec2 d = t.xy - vec2(0.5);\n"
             "    if (dot(d, d) > cylinder_clip_radius2) discard;\n";
    s += "    if (any(lessThan(t, clipping_min)) || any(greaterThan(t, clipping_max))) discard;\n";
    // A filtered sample is a fraction that has to be scaled back and rounded to a table index:
    // with a maximum of 255, a sample of 0.4 gives 102. The integer texture already holds the
    // index.
    s += linear ? "    int v = int(texture(volume_data_texture, t).r * max_volume_data + 0.5);\n"
                : "    int v = int(texture(volume_data_texture, t).r);\n";
    s += "    vec4 c = texelFetch(volume_color_texture, v);\n";
    // The alpha of a segment's colour is a code, read back as a byte. 141 keeps the volume's
    // colour, 251 takes only the segment's rgb, and 40 and 150 hide the voxel. 41 to 140 set the
    // opacity and 151 to 250 set colour and opacity, in steps of 0.01: 90 gives the volume's
    // colour at 0.5, 200 the segment's colour at 0.5. Other codes give opaque white.
    if (key & kVolumeSegments)
        s += "    int s = int(texture(segment_data_texture, t).r);\n"
             "    vec4 cc = texelFetch(segment_color_texture, s);\n"
             "    int a = int(cc.a * 255.0 + 0.5);\n"
             "    if (a == 141) {\n"
             "    } else if (a == 251) {\n"
             "        c.rgb = cc.rgb;\n"
             "    } else if (a == 40 || a == 150) {\n"
             "        c.a = 0.0;\n"
             "    } else if (a >= 41 && a <= 140) {\n"
             "        c.a = float(a - 40) * 0.01;\n"
             "    } else if (a >= 151 && a <= 250) {\n"
             "        c = vec4(cc.rgb, float(a - 150) * 0.01);\n"
             "    } else {\n"
             "        c = vec4(1.0);\n"
             "    }\n";
    s += "    if (c.a == 0.0) discard;\n";
    // Scaling t by voxel_size first lets the distance be measured in the units of the sphere's
    // origin and radius. Fragments outside are faded, not discarded: alpha 0.8 with a scale of
    // 0.25 becomes 0.2.
    if (key & kVolumeSphereClip)
        s += "    float r = length(t * voxel_size - sphere_clip_origin);\n"
             "    if (sphere_clip_radius < r) c.a *= sphere_clip_out_alpha_scale;\n";
    if (key & (kVolumeStoredNormals | kVolumeGradientNormals)) {
        // Stored normals win when both normal bits are set.
        if (key & kVolumeStoredNormals) {
            // Stored components lie in 0 to 1 and are spread to -1 to 1, so 0.5 means zero.
            s += "    vec3 n = texture(normal_data_texture, t).rgb * 2.0 - 1.0;\n";
        } else {
            // Differences between the two neighbours on each axis; the vector points towards
            // rising values.
            s += "    vec3 n = vec3(" + GradientSample(linear, "1, 0, 0") + " - " + GradientSample(linear, "-1, 0, 0") +
                 ",\n                  " + GradientSample(linear, "0, 1, 0") + " - " +
                 GradientSample(linear, "0, -1, 0") + ",\n                  " + GradientSample(linear, "0, 0, 1") +
                 " - " + GradientSample(linear, "0, 0, -1") + ");\n";
        }
        // Normalizing a zero vector is undefined, so where the values are even around a voxel the
        // colour stays unlit. Otherwise an ambient value of 0.3 and a diffuse part of 0.5 scale
        // the colour by 0.8.
        s += "    if (n != vec3(0.0)) {\n"
             "        float diffuse = clamp(dot(light_dir, normalize(n)), 0.0, 1.0);\n"
             "        c.rgb *= ambient_value + diffuse;\n"
             "    }\n";
    }
    s += "    frag_color = c;\n}\n";
    return s;
}

std::string& FragmentShaderOverride()
{
    // A static inside the function is constructed on first use, so the setter works even during
    // the start-up of other files.
    static std::string text;
    return text;
}

}  // namespace

void SetVolumeFragmentShaderOverride(std::string text)
{
    FragmentShaderOverride() = std::move(text);
}
const std::string& GetVolumeFragmentShaderOverride()
{
    return FragmentShaderOverride();
}

const char* GetVolumeVertexShaderText()
{
    return kVolumeVertexShader;
}

std::string ComposeVolumeFragmentShader(int key)
{
    return Declarations(key) + Steps(key);
}

const std::string& GetVolumeFragmentShaderText(int key)
{
    // The first call composes all 64 texts; the language makes other threads wait until the table
    // is complete.
    static const std::array<std::string, 64> table = [] {
        std::array<std::string, 64> texts;
        for (int k = 0; k < 64; ++k) texts[static_cast<std::size_t>(k)] = ComposeVolumeFragmentShader(k);
        return texts;
    }();
    // The mask keeps the index inside the table by dropping higher bits, so key 65 returns the
    // text of key 1. The reference stays valid because the table does not change after it is
    // built.
    return table[static_cast<std::size_t>(key & 63)];
}

}  // namespace Ky::detail

// Cached GL state, lights, materials and clip planes of the rendering context.
#include <GL/glew.h>

#include "kyrender/KyvRenderingContext.h"

#include <cmath>
#include <limits>

#include "kyfoundation/Matrix.h"
#include "kymodel/KymMaterial.h"

namespace Ky {

namespace {

// One cached enable state: GL changes only when the wanted value differs from the copy.
void SetCached(bool& cached, GLenum cap, bool wanted)
{
    // This early return depends on the cached flag matching GL. Code that calls glEnable or
    // glDisable directly breaks that match until SyncCachedGLStatus reads the state back.
    if (cached == wanted) return;
    if (wanted)
        glEnable(cap);
    else
        glDisable(cap);
    cached = wanted;
}

// The alpha comes in apart from the colour, whose own alpha is ignored here: lights pass
// FractionAlpha of the same colour, while materials pass one alpha worked out from their
// transparency.
void Rgba(const ON_Color& color, float alpha, float out[4])
{
    out[0] = static_cast<float>(color.FractionRed());
    out[1] = static_cast<float>(color.FractionGreen());
    out[2] = static_cast<float>(color.FractionBlue());
    out[3] = alpha;
}

// GL numbers its lights consecutively, so slot 2 gives GL_LIGHT2. The slot must be a valid index
// of m_lights; callers rule out -1 first.
GLenum LightOf(int slot)
{
    return static_cast<GLenum>(GL_LIGHT0 + slot);
}

}  // namespace

// The enable and disable methods are const yet write m_cachedStatus, because it mirrors GL. Asking
// again for a state already set costs one comparison and no GL call.
void KyvRenderingContext::EnableDepthTest() const
{
    SetCached(m_cachedStatus.depthTest, GL_DEPTH_TEST, true);
}
void KyvRenderingContext::DisableDepthTest() const
{
    SetCached(m_cachedStatus.depthTest, GL_DEPTH_TEST, false);
}
void KyvRenderingContext::EnableLighting() const
{
    SetCached(m_cachedStatus.lighting, GL_LIGHTING, true);
}
void KyvRenderingContext::DisableLighting() const
{
    SetCached(m_cachedStatus.lighting, GL_LIGHTING, false);
}
void KyvRenderingContext::EnableBlending() const
{
    SetCached(m_cachedStatus.blending, GL_BLEND, true);
}
void KyvRenderingContext::DisableBlending() const
{
    SetCached(m_cachedStatus.blending, GL_BLEND, false);
}
// While this is on, GL copies the current colour into the material parameters it tracks, so a
// later SetColor can overwrite what SetupMaterial wrote there.
void KyvRenderingContext::EnableColorMaterial() const
{
    SetCached(m_cachedStatus.colorMaterial, GL_COLOR_MATERIAL, true);
}
void KyvRenderingContext::DisableColorMaterial() const
{
    SetCached(m_cachedStatus.colorMaterial, GL_COLOR_MATERIAL, false);
}
void KyvRenderingContext::EnableTexture2D() const
{
    SetCached(m_cachedStatus.texture2D, GL_TEXTURE_2D, true);
}
void KyvRenderingContext::DisableTexture2D() const
{
    SetCached(m_cachedStatus.texture2D, GL_TEXTURE_2D, false);
}
void KyvRenderingContext::EnableAlphaTest() const
{
    SetCached(m_cachedStatus.alphaTest, GL_ALPHA_TEST, true);
}
void KyvRenderingContext::DisableAlphaTest() const
{
    SetCached(m_cachedStatus.alphaTest, GL_ALPHA_TEST, false);
}

// GL keeps one binding per texture unit, but the cache holds a single name. After a change of the
// active unit, or a bind made elsewhere, SyncCachedGLStatus has to run first, or the early return
// could leave another texture in use.
void KyvRenderingContext::BindTexture2D(unsigned int name) const
{
    if (m_cachedStatus.boundTexture2D == static_cast<int>(name)) return;
    glBindTexture(GL_TEXTURE_2D, name);
    m_cachedStatus.boundTexture2D = static_cast<int>(name);
}

// Exact comparison is enough here: a value that differs by rounding merely costs one more
// glDepthRange call.
void KyvRenderingContext::SetDepthRange(double nearValue, double farValue) const
{
    if (m_cachedStatus.depthRange[0] == nearValue && m_cachedStatus.depthRange[1] == farValue) return;
    glDepthRange(nearValue, farValue);
    m_cachedStatus.depthRange[0] = nearValue;
    m_cachedStatus.depthRange[1] = farValue;
}

// Asks GL itself and not the cached copy, so the result holds even after GL calls that went past
// these setters. Such queries can stall the driver, so this does not belong in a drawing loop.
void KyvRenderingContext::GetCurrentGLStatus(CachedGLStatus& status) const
{
    status.depthTest = glIsEnabled(GL_DEPTH_TEST);
    status.lighting = glIsEnabled(GL_LIGHTING);
    status.blending = glIsEnabled(GL_BLEND);
    status.colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    status.texture2D = glIsEnabled(GL_TEXTURE_2D);
    status.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glGetDoublev(GL_DEPTH_RANGE, status.depthRange);
    // The parameters to read come from the status passed in, so an empty list reads none. The
    // values belong to whichever texture is bound at this moment.
    for (auto& [parameter, value] : status.textureParameters) glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &status.boundTexture2D);
}

// Call this after GL calls that bypass the cached setters. The bool argument has no effect.
void KyvRenderingContext::SyncCachedGLStatus(bool)
{
    GetCurrentGLStatus(m_cachedStatus);
}

// The stored 0 is a placeholder until the next SyncCachedGLStatus. Adding a parameter twice makes
// two entries, and both are queried.
void KyvRenderingContext::AddCachedTextureParameter(unsigned int parameter)
{
    m_cachedStatus.textureParameters.emplace_back(parameter, 0);
}

// Goes straight to GL and changes the texture bound now, so BindTexture2D has to come first. The
// value kept in textureParameters stays as it was until the next sync.
void KyvRenderingContext::SetTexParameter2D(unsigned int parameter, int value) const
{
    glTexParameteri(GL_TEXTURE_2D, parameter, value);
}
void KyvRenderingContext::SetTextureEnvMode(int mode) const
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}
// GL refuses a width of zero or less with an error and keeps the old one; the same holds for
// SetPointSize.
void KyvRenderingContext::SetLineWidth(float width) const
{
    glLineWidth(width);
}
void KyvRenderingContext::SetPointSize(float size) const
{
    glPointSize(size);
}
void KyvRenderingContext::SetColor(const ON_Color& color) const
{
    glColor4ub(static_cast<GLubyte>(color.Red()), static_cast<GLubyte>(color.Green()),
               static_cast<GLubyte>(color.Blue()), static_cast<GLubyte>(color.Alpha()));
}
// GL reads four floats from the pointer, so an RGB triple is too short.
void KyvRenderingContext::SetColor(const float* rgba) const
{
    glColor4fv(rgba);
}

// Takes the lowest free slot, marked by -1, and returns -1 if there is none. The id is kept as a
// 32-bit signed value, so it has to lie between 0 and 2147483647. Duplicates are not looked for
// here; LightSlot does that first.
int KyvRenderingContext::CreateLightNo(std::uint64_t id)
{
    for (int slot = 0; slot < static_cast<int>(m_lights.size()); ++slot) {
        if (m_lights[slot] != -1) continue;
        m_lights[slot] = static_cast<std::int32_t>(id);
        return slot;
    }
    return -1;
}

int KyvRenderingContext::FindLightNo(std::uint64_t id) const
{
    // Without this test the cast below would wrap large ids: 4294967295 would become -1 and match
    // a free slot.
    if (id > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return -1;
    for (int slot = 0; slot < static_cast<int>(m_lights.size()); ++slot)
        if (m_lights[slot] == static_cast<std::int32_t>(id)) return slot;
    return -1;
}

// Searching before creating keeps one id on one slot, so the geometry and the colours set by
// separate calls reach the same GL light. The result is -1 when the id is new and the slots are
// full.
int KyvRenderingContext::LightSlot(std::uint64_t id)
{
    const int slot = FindLightNo(id);
    return slot >= 0 ? slot : CreateLightNo(id);
}

// Sets the colours and the on/off state, which SetupPointLight, SetupSpotLight and the short
// SetupDirectionalLight leave alone; a light described by one of those needs this call too, under
// the same id. With color.x 0.8, ambientRatio 0.25 and diffuseRatio 0.5, the red parts are 0.2 and
// 0.4. color.w is not used.
bool KyvRenderingContext::SetupLight(std::uint64_t id, float ambientRatio, const vector4& color, float diffuseRatio,
                                     bool enable)
{
    const int slot = LightSlot(id);
    if (slot < 0) return false;
    const float ambient[4] = {color.x * ambientRatio, color.y * ambientRatio, color.z * ambientRatio, 1.0f};
    const float diffuse[4] = {color.x * diffuseRatio, color.y * diffuseRatio, color.z * diffuseRatio, 1.0f};
    glLightfv(LightOf(slot), GL_AMBIENT, ambient);
    glLightfv(LightOf(slot), GL_DIFFUSE, diffuse);
    // Specular shares the diffuse values, so highlights dim together with diffuseRatio.
    glLightfv(LightOf(slot), GL_SPECULAR, diffuse);
    if (enable)
        glEnable(LightOf(slot));
    else
        glDisable(LightOf(slot));
    return true;
}

bool KyvRenderingContext::SetupDirectionalLight(std::uint64_t id, const ON_3dVector& direction, const ON_Color& diffuse,
                                                const ON_Color& ambient, const ON_Color& specular, bool enable)
{
    const int slot = LightSlot(id);
    if (slot < 0) return false;
    ON_3dVector unit = direction;
    unit.Unitize();
    // GL wants the vector towards the light, and w = 0 puts the light at infinity. Light
    // travelling along (0, 0, -1) is therefore stored as (0, 0, 1).
    const float position[4] = {static_cast<float>(-unit.x), static_cast<float>(-unit.y), static_cast<float>(-unit.z),
                               0.0f};
    float a[4], d[4], s[4];
    Rgba(ambient, static_cast<float>(ambient.FractionAlpha()), a);
    Rgba(diffuse, static_cast<float>(diffuse.FractionAlpha()), d);
    Rgba(specular, static_cast<float>(specular.FractionAlpha()), s);
    // GL transforms the position by the model-view matrix in force at this call, so the matrix for
    // the space of the direction must already be loaded. The other light methods that set a
    // position or spot direction depend on this too.
    glLightfv(LightOf(slot), GL_POSITION, position);
    glLightfv(LightOf(slot), GL_AMBIENT, a);
    glLightfv(LightOf(slot), GL_DIFFUSE, d);
    glLightfv(LightOf(slot), GL_SPECULAR, s);
    if (enable)
        glEnable(LightOf(slot));
    else
        glDisable(LightOf(slot));
    return true;
}

// Changes the direction alone: colours and the enabled state of the slot stay as they were.
bool KyvRenderingContext::SetupDirectionalLight(std::uint64_t id, const vector3& direction)
{
    const int slot = LightSlot(id);
    if (slot < 0) return false;
    vector3 unit = direction;
    unit.normalize();
    const float position[4] = {-unit.x, -unit.y, -unit.z, 0.0f};
    glLightfv(LightOf(slot), GL_POSITION, position);
    return true;
}

// GL divides the light by x + y * d + z * d * d at distance d: attenuation (1, 0, 0.25) at
// distance 2 gives 1 / 2. The last argument is ignored. Spot values are not touched, so an id that
// was a spot light keeps its cone until EraseLight resets it.
bool KyvRenderingContext::SetupPointLight(std::uint64_t id, const vector3& attenuation, const vector3& position, float)
{
    const int slot = LightSlot(id);
    if (slot < 0) return false;
    glLightf(LightOf(slot), GL_CONSTANT_ATTENUATION, attenuation.x);
    glLightf(LightOf(slot), GL_LINEAR_ATTENUATION, attenuation.y);
    glLightf(LightOf(slot), GL_QUADRATIC_ATTENUATION, attenuation.z);
    // w = 1 makes this a light at a place; GL applies attenuation to such lights but not to
    // directional ones.
    const float p[4] = {position.x, position.y, position.z, 1.0f};
    glLightfv(LightOf(slot), GL_POSITION, p);
    return true;
}

// Both angles are in radians. The half-power angle must lie strictly between 0 and a quarter turn,
// so that the logarithm of its cosine is finite and not zero.
bool KyvRenderingContext::SetupSpotLight(std::uint64_t id, const vector3& attenuation, float halfPowerAngle,
                                         float cutoffAngle, const vector3& direction, const vector3& position, float)
{
    const int slot = LightSlot(id);
    if (slot < 0) return false;
    glLightf(LightOf(slot), GL_CONSTANT_ATTENUATION, attenuation.x);
    glLightf(LightOf(slot), GL_LINEAR_ATTENUATION, attenuation.y);
    glLightf(LightOf(slot), GL_QUADRATIC_ATTENUATION, attenuation.z);
    // cos(theta)^e falls to the square root of one half at the half-power angle.
    const double exponent = 0.5 * std::log(0.5) / std::log(std::cos(static_cast<double>(halfPowerAngle)));
    // A half-power angle of pi/4 has cosine 0.7071 and gives exponent 1; pi/3 has cosine 0.5 and
    // gives 0.5. Narrower beams give larger exponents, and GL accepts 0 to 128.
    glLightf(LightOf(slot), GL_SPOT_EXPONENT, static_cast<float>(exponent));
    // GL wants degrees measured from the axis to the edge: pi/6 becomes 30, a cone 60 degrees
    // wide. It accepts 0 to 90, or 180 for no cone.
    glLightf(LightOf(slot), GL_SPOT_CUTOFF, static_cast<float>(cutoffAngle * 180.0 / ON_PI));
    vector3 unit = direction;
    unit.normalize();
    // Not negated, unlike a directional light's position: the spot direction points the way the
    // light travels.
    const float d[3] = {unit.x, unit.y, unit.z};
    glLightfv(LightOf(slot), GL_SPOT_DIRECTION, d);
    const float p[4] = {position.x, position.y, position.z, 1.0f};
    glLightfv(LightOf(slot), GL_POSITION, p);
    return true;
}

// Resets the values before freeing the slot because the setup methods write just part of a light's
// state: the next owner would otherwise inherit an old cone or attenuation. An unknown id returns
// false without touching GL.
bool KyvRenderingContext::EraseLight(std::uint64_t id)
{
    const int slot = FindLightNo(id);
    if (slot < 0) return false;
    const GLenum light = LightOf(slot);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    const float direction[3] = {0.0f, 0.0f, -1.0f};
    const float position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, zero);
    glLightfv(light, GL_SPECULAR, zero);
    m_lights[slot] = -1;
    return true;
}

// The scene-wide ambient turns black even when id 0 has no slot and the result is false.
bool KyvRenderingContext::EraseDefaultLight()
{
    const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    return EraseLight(0);
}

// Uses id 0, the one EraseDefaultLight removes, so a caller's own light with id 0 would share this
// slot. m_defaultLightDir is used without negation and so points towards the light.
void KyvRenderingContext::SetupDefaultLight()
{
    const int slot = LightSlot(0);
    if (slot < 0) return;
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    matrix44 modelView;
    // GL returns the matrix column after column, so the translation in m[12] to m[14] lands in
    // modelView[3]. It has no effect on the light, whose w is 0.
    for (int c = 0; c < 4; ++c) modelView[c] = vector4(m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]);
    modelView.invert();
    // GL applies the model-view matrix to the position: the light keeps its direction in eye space.
    const vector4 eye(static_cast<float>(m_defaultLightDir.x), static_cast<float>(m_defaultLightDir.y),
                      static_cast<float>(m_defaultLightDir.z), 0.0f);
    vector4 world = modelView * eye;
    vector3 direction(world.x, world.y, world.z);
    direction.normalize();
    const GLenum light = LightOf(slot);
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float position[4] = {direction.x, direction.y, direction.z, 0.0f};
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, one);
    glLightfv(light, GL_SPECULAR, one);
    glLightfv(light, GL_POSITION, position);
    glEnable(light);
}

// With separate faces, the back material is applied last, so its alphas decide m_skipDrawing.
void KyvRenderingContext::SetupDefaultMaterial()
{
    if (KymMaterial::IsEnableDefaultBackFaceMaterial()) {
        SetupMaterial(&KymMaterial::GetDefaultMaterial(0), GL_FRONT);
        SetupMaterial(&KymMaterial::GetDefaultMaterial(1), GL_BACK);
    } else {
        SetupMaterial(&KymMaterial::GetDefaultMaterial(0), GL_FRONT_AND_BACK);
    }
}

// Decides whether draws made with this material are skipped, for drawing opaque and transparent
// parts in separate passes. Mode true skips opaque materials, false skips the rest. Alphas 1, 1, 1
// and 0.9 average 0.975, below the limit, so the material counts as transparent. With the test off
// nothing is skipped, and a flag left from an earlier material is cleared.
void KyvRenderingContext::TransparencyTest(const float alphas[4])
{
    m_skipDrawing = false;
    if (!m_transparencyTest) return;
    const float average = (alphas[0] + alphas[1] + alphas[2] + alphas[3]) / 4.0f;
    const bool opaque = average > 0.99f;
    m_skipDrawing = m_transparencyTestMode ? opaque : !opaque;
}

// The full material setups end here, so m_skipDrawing follows the material set last, whichever
// face it was for.
void KyvRenderingContext::ApplyMaterial(const float ambient[4], float shininess, const float diffuse[4],
                                        const float emission[4], const float specular[4], unsigned int face)
{
    const float alphas[4] = {ambient[3], diffuse[3], emission[3], specular[3]};
    TransparencyTest(alphas);
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialf(face, GL_SHININESS, shininess);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_EMISSION, emission);
    glMaterialfv(face, GL_SPECULAR, specular);
}

void KyvRenderingContext::SetupMaterial(float ambientRatio, float shininess, const vector4& color,
                                        const vector4& emission, const vector4& specular, unsigned int face)
{
    // The ratio scales the colour but not color.w, so a dim ambient does not make an opaque
    // material look transparent to TransparencyTest.
    const float ambient[4] = {color.x * ambientRatio, color.y * ambientRatio, color.z * ambientRatio, color.w};
    const float diffuse[4] = {color.x, color.y, color.z, color.w};
    const float e[4] = {emission.x, emission.y, emission.z, emission.w};
    const float s[4] = {specular.x, specular.y, specular.z, specular.w};
    ApplyMaterial(ambient, shininess, diffuse, e, s, face);
}

void KyvRenderingContext::SetupMaterial(double shininess, double transparency, const ON_Color& ambient,
                                        const ON_Color& diffuse, const ON_Color& emission, const ON_Color& specular,
                                        unsigned int face)
{
    // All four colours share this alpha, so the average in TransparencyTest equals it:
    // transparency 0.3 gives 0.7, and 0.005 gives 0.995, which still counts as opaque.
    const float alpha = static_cast<float>(1.0 - transparency);
    float a[4], d[4], e[4], s[4];
    Rgba(ambient, alpha, a);
    Rgba(diffuse, alpha, d);
    Rgba(emission, alpha, e);
    Rgba(specular, alpha, s);
    ApplyMaterial(a, static_cast<float>(shininess), d, e, s, face);
}

void KyvRenderingContext::SetupMaterial(const ON_Material* material, unsigned int face)
{
    // A null material leaves both the GL material and m_skipDrawing as the previous one set them.
    if (!material) return;
    const double maxShine = ON_Material::MaxShine();
    const double shininess = maxShine != 0.0 ? (1.0 - material->Shine() / maxShine) * 128.0 : 0.0;
    SetupMaterial(shininess, material->Transparency(), material->Ambient(), material->Diffuse(), material->Emission(),
                  material->Specular(), face);
}

// The single-value setters go straight to GL and skip TransparencyTest, so an alpha changed here
// does not alter m_skipDrawing.
void KyvRenderingContext::SetMaterialAmbient(const float* rgba, unsigned int face) const
{
    glMaterialfv(face, GL_AMBIENT, rgba);
}
void KyvRenderingContext::SetMaterialDiffuse(const float* rgba, unsigned int face) const
{
    glMaterialfv(face, GL_DIFFUSE, rgba);
}
void KyvRenderingContext::SetMaterialEmission(const float* rgba, unsigned int face) const
{
    glMaterialfv(face, GL_EMISSION, rgba);
}
void KyvRenderingContext::SetMaterialSpecular(const float* rgba, unsigned int face) const
{
    glMaterialfv(face, GL_SPECULAR, rgba);
}
void KyvRenderingContext::SetMaterialShininess(float shininess, unsigned int face) const
{
    glMaterialf(face, GL_SHININESS, shininess);
}

// The count doubles as the next plane index: the first call gives GL_CLIP_PLANE0, the second the
// one after it. GL transforms the equation by the model-view matrix in force now. Keep the result,
// which is a GL enum, for RemoveClipPlane.
int KyvRenderingContext::AddClipPlane(const double equation[4])
{
    const GLenum plane = static_cast<GLenum>(GL_CLIP_PLANE0 + m_clipPlaneCount);
    ++m_clipPlaneCount;
    glClipPlane(plane, equation);
    glEnable(plane);
    return static_cast<int>(plane);
}

void KyvRenderingContext::RemoveClipPlane(int plane)
{
    // Planes go last in, first out; any other plane only lowers the count.
    if (m_clipPlaneCount == 0) return;
    // Lowered first, so that the count names the plane added last: with two planes it drops to 1,
    // and GL_CLIP_PLANE0 + 1 is the one to disable. Callers remove planes in reverse order of
    // adding.
    --m_clipPlaneCount;
    if (plane == static_cast<int>(GL_CLIP_PLANE0 + m_clipPlaneCount)) glDisable(static_cast<GLenum>(plane));
}

}  // namespace Ky

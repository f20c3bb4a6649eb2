/*
 * Draws a volume as a stack of parallel, alpha-blended quads coloured by a GLSL program, and keeps
 * the textures that program reads. The setters upload volume, segment, normal and colour table
 * data into one VoxelRendererObjects, which copies of a renderer share. The textures present
 * there, together with the clipping radii, decide the shader variant. Exec builds or reuses that
 * variant for the current context, computes the eye-space box of the volume, binds the textures,
 * sets the uniforms and draws the layers. The volume fills the unit cube in model coordinates, and
 * both the setters and Exec need a current GL context.
 */
#include <GL/glew.h>

#include "kyvoxel/KyvVoxelRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "PendingGLObjects.h"
#include "VolumeShaderSources.h"
#include "kyfoundation/ScopeExit.h"
#include "kygl/Wgl.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

namespace detail {

// A zero name means that object is not made or was cleared. The size arrays hold the extents of
// the storage last allocated for each 3D texture and go back to zeros when it is cleared;
// UpdateTexture3D compares them with new extents to choose between refilling and reallocating.
struct VoxelRendererObjects {
    GLuint volumeTexture = 0;
    GLuint volumeColorTexture = 0;
    GLuint volumeColorBuffer = 0;
    GLuint segmentTexture = 0;
    GLuint segmentColorTexture = 0;
    GLuint segmentColorBuffer = 0;
    GLuint normalTexture = 0;
    std::array<std::size_t, 3> volumeSize{};
    std::array<std::size_t, 3> segmentSize{};
    std::array<std::size_t, 3> normalSize{};
    // Decides more than the filter: it also tells whether the volume texture holds normalised or
    // integer texels, so the shader key and the max_volume_data uniform depend on it.
    bool volumeLinear = true;
    bool volume8Bit = false;
    // The context current when the first object was made.
    HGLRC owner = nullptr;

    VoxelRendererObjects() = default;
    // The destructor deletes the names, so a second copy would delete them twice. Renderers share
    // one instance through a pointer instead.
    VoxelRendererObjects(const VoxelRendererObjects&) = delete;
    VoxelRendererObjects& operator=(const VoxelRendererObjects&) = delete;

    // Called before every GL call that may make an object.
    void Touch()
    {
        // The owner is taken once and kept for life, because the destructor needs to know in which
        // context the names mean something. If no context is current it stays null and the next
        // call tries again.
        if (!owner) {
            owner = wglGetCurrentContext();
            if (owner) NoteGLObjectContext(owner);
        }
        DeletePendingGLObjects();
    }

    static void DeleteTexture(GLuint name)
    {
        if (name != 0) glDeleteTextures(1, &name);
    }
    static void DeleteBuffer(GLuint name)
    {
        if (name != 0) glDeleteBuffers(1, &name);
    }

    // GL names can be deleted only while their context, or one sharing with it, is current. With
    // the owner current they go at once; otherwise they are handed to DeleteGLObjectsLater under
    // the owner.
    ~VoxelRendererObjects()
    {
        const GLuint textures[] = {volumeTexture, volumeColorTexture, segmentTexture, segmentColorTexture,
                                   normalTexture};
        const GLuint buffers[] = {volumeColorBuffer, segmentColorBuffer};
        // Without an owner no call made an object under a known context, so there is nothing to
        // delete.
        if (!owner) return;
        if (wglGetCurrentContext() == owner) {
            DeleteTexture(volumeTexture);
            DeleteBuffer(volumeColorBuffer);
            DeleteTexture(volumeColorTexture);
            DeleteTexture(segmentTexture);
            DeleteBuffer(segmentColorBuffer);
            DeleteTexture(segmentColorTexture);
            DeleteTexture(normalTexture);
            return;
        }
        DeleteGLObjectsLater(owner, textures, buffers);
    }
};

}  // namespace detail

namespace {

using detail::VoxelRendererObjects;

void UploadVolumeData(VoxelRendererObjects& objects, const void* data, const std::array<std::size_t, 3>& size,
                      bool linear, bool eightBit)
{
    objects.Touch();
    objects.volume8Bit = eightBit;
    // With linear set the texels are normalised, so a stored 8-bit 51 samples as 0.2. Without it
    // they stay integers, which GL does not filter linearly, hence GL_NEAREST and GL_RED_INTEGER
    // below.
    const GLint internalFormat = eightBit ? (linear ? GL_R8 : GL_R8UI) : (linear ? GL_R16 : GL_R16UI);
    // A change of linear is passed as refilter, since it swaps normalised and integer formats and
    // needs new storage. volumeLinear is written only after the call because the comparison needs
    // the previous value.
    UpdateTexture3D(data, size, objects.volumeSize, objects.volumeTexture, linear ? GL_LINEAR : GL_NEAREST,
                    internalFormat, linear ? GL_RED : GL_RED_INTEGER, eightBit ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT,
                    linear != objects.volumeLinear);
    objects.volumeLinear = linear;
}

void UploadSegmentData(VoxelRendererObjects& objects, const void* data, const std::array<std::size_t, 3>& size,
                       bool eightBit)
{
    objects.Touch();
    // Segment ids stay integers and are sampled with GL_NEAREST: blending neighbours 3 and 7 would
    // give 5, the id of an unrelated segment.
    UpdateTexture3D(data, size, objects.segmentSize, objects.segmentTexture, GL_NEAREST, eightBit ? GL_R8UI : GL_R16UI,
                    GL_RED_INTEGER, eightBit ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT, false);
}

// Column-major 4x4 times a point (w = 1).
ON_3dPoint TransformVoxelBoxCorner(const float* m, double x, double y, double z)
{
    // The bottom matrix row is left out and no division by w follows, so this holds for affine
    // matrices only.
    return ON_3dPoint(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                      m[2] * x + m[6] * y + m[10] * z + m[14]);
}

}  // namespace

// Creates, refills or deletes one 3D texture; texture and stored are in-out and change together. A
// null data pointer deletes the texture. Otherwise data must hold size[0] * size[1] * size[2]
// texels in the given format and type. The texture is left bound to the active unit, and the
// context that owns it must be current.
void UpdateTexture3D(const void* data, const std::array<std::size_t, 3>& size, std::array<std::size_t, 3>& stored,
                     unsigned int& texture, int filter, int internalFormat, unsigned int format, unsigned int type,
                     bool refilter)
{
    if (!data) {
        if (texture != 0) glDeleteTextures(1, &texture);
        texture = 0;
        // Zeroed extents make the next upload of a non-empty volume allocate storage, even if it
        // has the same size as the deleted one.
        stored = {0, 0, 0};
        return;
    }
    if (texture != 0) {
        glBindTexture(GL_TEXTURE_3D, texture);
        if (refilter) {
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter);
        }
    } else {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_3D, texture);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    const auto w = static_cast<GLsizei>(size[0]);
    const auto h = static_cast<GLsizei>(size[1]);
    const auto d = static_cast<GLsizei>(size[2]);
    // Equal extents let the existing storage be overwritten in place, which avoids a reallocation
    // on each update of a changing volume. A filter change goes to glTexImage3D even at equal
    // size, because the internal format changes with it.
    if (!refilter && stored == size) {
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, w, h, d, format, type, data);
    } else {
        stored = size;
        glTexImage3D(GL_TEXTURE_3D, 0, internalFormat, w, h, d, 0, format, type, data);
    }
    KY_GL_CHECK();
}

// Packs the table into RGBA bytes in a buffer object and exposes it as a buffer texture, so a
// shader can fetch entry i directly as texel i. A buffer texture also has room for 65536 entries
// in one row, where an ordinary 1D texture may hit the size limit.
template <std::size_t N>
void UpdateColorTableTexture(const std::array<ON_Color, N>& table, unsigned int& texture, unsigned int& buffer)
{
    std::vector<unsigned char> texels(N * 4);
    for (std::size_t i = 0; i < N; ++i) {
        texels[i * 4 + 0] = static_cast<unsigned char>(table[i].Red());
        texels[i * 4 + 1] = static_cast<unsigned char>(table[i].Green());
        texels[i * 4 + 2] = static_cast<unsigned char>(table[i].Blue());
        texels[i * 4 + 3] = static_cast<unsigned char>(table[i].Alpha());
    }
    if (buffer == 0) glGenBuffers(1, &buffer);
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    GLint bytes = 0;
    // A buffer that was just generated reports 0 bytes and so takes the glBufferData branch. The
    // same branch handles a switch between table sizes, for instance from 256 entries (1024 bytes)
    // to 65536 entries (262144 bytes).
    glGetBufferParameteriv(GL_TEXTURE_BUFFER, GL_BUFFER_SIZE, &bytes);
    if (static_cast<std::size_t>(bytes) == texels.size())
        glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(texels.size()), texels.data());
    else
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(texels.size()), texels.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    if (texture == 0) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA8, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    KY_GL_CHECK();
}

// The template body lives in this source file, so other translation units can link only to the
// sizes instantiated here.
template void UpdateColorTableTexture<256>(const std::array<ON_Color, 256>&, unsigned int&, unsigned int&);
template void UpdateColorTableTexture<65536>(const std::array<ON_Color, 65536>&, unsigned int&, unsigned int&);

// Inverts the current modelview matrix as an affine transform: the 3x3 part through its cofactors,
// then the translation. The 3x3 part must be invertible, and the bottom row is taken to be 0, 0,
// 0, 1 without being read. Input and result are both column-major.
std::array<float, 16> CalcModelViewMatrixInverse()
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // a(r, c) = m[c * 4 + r]
    auto a = [&](int r, int c) { return m[c * 4 + r]; };
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    float inv[3][3];
    inv[0][0] = c00 / det;
    inv[0][1] = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) / det;
    inv[0][2] = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) / det;
    inv[1][0] = c01 / det;
    inv[1][1] = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) / det;
    inv[1][2] = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) / det;
    inv[2][0] = c02 / det;
    inv[2][1] = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) / det;
    inv[2][2] = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) / det;
    std::array<float, 16> out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(c * 4 + r)] = inv[r][c];
        // The inverse of p' = R p + t is p = R^-1 p' - R^-1 t, so the translation column is the
        // negated product. A scale of 2 with an x translation of 3 gives 0.5 and -1.5.
        out[static_cast<std::size_t>(12 + r)] = -(inv[r][0] * a(0, 3) + inv[r][1] * a(1, 3) + inv[r][2] * a(2, 3));
    }
    out[15] = 1.0f;
    return out;
}

// Makes no GL call, so a renderer can be constructed before a context exists; the owner is picked
// up by the first setter or Exec.
KyvVoxelRenderer::KyvVoxelRenderer(std::size_t numOfLayers, bool drawFrame, float frameMarginRatio)
    : m_objects(std::make_shared<VoxelRendererObjects>()),
      m_numOfLayers(numOfLayers),
      m_drawFrame(drawFrame),
      m_frameMarginRatio(frameMarginRatio)
{
}

// The copy takes the pointer to the GL objects, not the objects: a volume or colour table set
// through one renderer shows in the other too. Clipping values and layer settings are separate in
// each.
KyvVoxelRenderer::KyvVoxelRenderer(const KyvVoxelRenderer& other) = default;
KyvVoxelRenderer& KyvVoxelRenderer::operator=(const KyvVoxelRenderer& other) = default;
KyvVoxelRenderer::~KyvVoxelRenderer() = default;

bool KyvVoxelRenderer::IsAvailableGLVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // atof reads the leading number and stops at the rest, so "4.6.0 vendor text" counts as 4.6.
    // glGetString gives null without a current context, which ends in false here.
    if (!version || std::atof(version) < 3.0) return false;
    return glsl && std::atof(glsl) >= 1.4;
}

void KyvVoxelRenderer::SetVolumes(const unsigned char* data, const std::array<std::size_t, 3>& size, bool linear)
{
    UploadVolumeData(*m_objects, data, size, linear, true);
}

void KyvVoxelRenderer::SetVolumes(const unsigned short* data, const std::array<std::size_t, 3>& size, bool linear)
{
    UploadVolumeData(*m_objects, data, size, linear, false);
}

void KyvVoxelRenderer::SetSegments(const unsigned char* data, const std::array<std::size_t, 3>& size)
{
    UploadSegmentData(*m_objects, data, size, true);
}

void KyvVoxelRenderer::SetSegments(const unsigned short* data, const std::array<std::size_t, 3>& size)
{
    UploadSegmentData(*m_objects, data, size, false);
}

// A null normals pointer removes the normal texture, which switches the shader key back to
// gradient normals. The size array is read before that test, so it must hold three values even
// when clearing.
void KyvVoxelRenderer::SetNormals(const ON_3fVector* normals, const std::size_t size[3])
{
    VoxelRendererObjects& objects = *m_objects;
    objects.Touch();
    const std::array<std::size_t, 3> extents = {size[0], size[1], size[2]};
    if (!normals) {
        UpdateTexture3D(nullptr, extents, objects.normalSize, objects.normalTexture, GL_LINEAR, GL_RGB, GL_RGB,
                        GL_UNSIGNED_BYTE, false);
        return;
    }
    const std::size_t n = size[0] * size[1] * size[2];
    std::vector<unsigned char> packed(n * 3);
    auto pack = [](float c) {
        // Maps -1 to 1 onto 0 to 255 and truncates: -1 gives 0, 0 gives 127 and 1 gives 255. The
        // mask wraps instead of clamping, so components must lie within the range; 1.01 comes out
        // as 256 and is stored as 0.
        return static_cast<unsigned char>(static_cast<long long>((static_cast<double>(c) + 1.0) * 0.5 * 255.0) & 0xFF);
    };
    for (std::size_t i = 0; i < n; ++i) {
        packed[i * 3 + 0] = pack(normals[i].x);
        packed[i * 3 + 1] = pack(normals[i].y);
        packed[i * 3 + 2] = pack(normals[i].z);
    }
    UpdateTexture3D(packed.data(), extents, objects.normalSize, objects.normalTexture, GL_LINEAR, GL_RGB, GL_RGB,
                    GL_UNSIGNED_BYTE, false);
}

void KyvVoxelRenderer::SetVolumeColors(const std::array<ON_Color, 256>& colors)
{
    m_objects->Touch();
    UpdateColorTableTexture(colors, m_objects->volumeColorTexture, m_objects->volumeColorBuffer);
}

// Uses the same texture and buffer as the 256-entry overload, so the table set last replaces the
// other, whatever its size.
void KyvVoxelRenderer::SetVolumeColors(const std::array<ON_Color, 65536>& colors)
{
    m_objects->Touch();
    UpdateColorTableTexture(colors, m_objects->volumeColorTexture, m_objects->volumeColorBuffer);
}

void KyvVoxelRenderer::SetSegmentColors(const std::array<ON_Color, 256>& colors)
{
    m_objects->Touch();
    UpdateColorTableTexture(colors, m_objects->segmentColorTexture, m_objects->segmentColorBuffer);
}

void KyvVoxelRenderer::SetSegmentColors(const std::array<ON_Color, 65536>& colors)
{
    m_objects->Touch();
    UpdateColorTableTexture(colors, m_objects->segmentColorTexture, m_objects->segmentColorBuffer);
}

// Bounds are in voxels along each axis, and a negative one means no clipping on that side.
// CalcBoundingBox and SetUniforms both divide them by the volume size, so they may be set before
// the volume is.
void KyvVoxelRenderer::SetBoxClippingData(const double min[3], const double max[3])
{
    for (int a = 0; a < 3; ++a) {
        m_boxClippingMin[a] = min[a];
        m_boxClippingMax[a] = max[a];
    }
}

void KyvVoxelRenderer::GetBoxClippingData(double min[3], double max[3]) const
{
    for (int a = 0; a < 3; ++a) {
        min[a] = m_boxClippingMin[a];
        max[a] = m_boxClippingMax[a];
    }
}

std::array<std::size_t, 3> KyvVoxelRenderer::GetVolumeDataSize() const
{
    return m_objects->volumeSize;
}
bool KyvVoxelRenderer::IsVolumeLinier() const
{
    return m_objects->volumeLinear;
}

// Collects the features the fragment shader must support from the current textures and clipping
// settings. Whatever changes this key makes InitShader build another program at the next Exec.
int KyvVoxelRenderer::CurrentShaderKey() const
{
    const VoxelRendererObjects& o = *m_objects;
    int key = 0;
    if (o.volumeLinear) key |= detail::kVolumeLinear;
    if (o.segmentTexture != 0) key |= detail::kVolumeSegments;
    key |= o.normalTexture != 0 ? detail::kVolumeStoredNormals : detail::kVolumeGradientNormals;
    // Sphere clipping wins when both are set. The thresholds differ: a sphere needs a radius above
    // 0, while a cylinder is active from radius 0 on and is switched off by a negative value.
    if (m_sphereClipping.radius > 0.0)
        key |= detail::kVolumeSphereClip;
    else if (m_cylinderClippingRadius >= 0.0)
        key |= detail::kVolumeCylinderClip;
    return key;
}

// Keeps one program per GL context and rebuilds it only when the shader key differs from the one
// it was built for. Exec must call this before CurrentProgram.
void KyvVoxelRenderer::InitShader(KyvRenderingContext* context)
{
    const int key = CurrentShaderKey();
    KyvGLSLManager* manager = context->GetGlslMan();
    std::shared_ptr<const void> current = manager->GetCurrentContextToken();
    auto it = std::find_if(m_programs.begin(), m_programs.end(),
                           [&](const ContextProgram& p) { return p.context == current; });
    // The search comes first because its lambda reads current, which is moved into the new entry
    // here. The key -1 marks the entry as not built, so the comparison below fails and the build
    // runs.
    if (it == m_programs.end()) it = m_programs.insert(m_programs.end(), ContextProgram{std::move(current), -1, {}});
    if (it->key == key) return;
    it->key = key;
    if (GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader)
        std::cout << "GLSL ready" << std::endl;
    else
        std::cerr << "GLSL not ready" << std::endl;
    KyvGLSLProgramObject& program = it->program;
    program = manager->CreateProgramObject();
    program.Attach(manager->CreateShaderObject(detail::GetVolumeVertexShaderText(), GL_VERTEX_SHADER));
    const std::string& forced = detail::GetVolumeFragmentShaderOverride();
    // A non-empty override text replaces the generated fragment shader for every key.
    const std::string& fragment = forced.empty() ? detail::GetVolumeFragmentShaderText(key) : forced;
    program.Attach(manager->CreateShaderObject(fragment.c_str(), GL_FRAGMENT_SHADER));
    program.Link();
}

KyvGLSLProgramObject& KyvVoxelRenderer::CurrentProgram(KyvRenderingContext* context)
{
    const std::shared_ptr<const void> current = context->GetGlslMan()->GetCurrentContextToken();
    const auto it = std::find_if(m_programs.begin(), m_programs.end(),
                                 [&](const ContextProgram& p) { return p.context == current; });
    // Reached only if InitShader was not run for this context. The result refers to the stored
    // entry and is not a copy.
    if (it == m_programs.end()) throw std::logic_error("no program for this context");
    return it->program;
}

// Gives the eye-space, axis-aligned box around the clipped volume. Under an orthographic
// projection the box is also cut to the view volume, so that the fixed number of layers is spent
// on the visible depth range.
void KyvVoxelRenderer::CalcBoundingBox(float& xMin, float& xMax, float& yMin, float& yMax, float& zMin, float& zMax)
{
    float modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    double lo[3] = {0, 0, 0};
    double hi[3] = {1, 1, 1};
    for (int a = 0; a < 3; ++a) {
        const double n = static_cast<double>(m_objects->volumeSize[static_cast<std::size_t>(a)]);
        // Turns voxel bounds into unit cube coordinates: with 200 voxels along the axis, a minimum
        // of 50 and a maximum of 150 give 0.25 and 0.75.
        if (m_boxClippingMin[a] >= 0) lo[a] = m_boxClippingMin[a] / n;
        if (m_boxClippingMax[a] >= 0) hi[a] = m_boxClippingMax[a] / n;
    }
    ON_BoundingBox box;
    bool first = true;
    for (int c = 0; c < 8; ++c) {
        // The three low bits of c choose the corner: c = 5 is binary 101, so x and z take the high
        // bound and y the low one. All eight are needed, since after a rotation any corner can be
        // the extreme one.
        const ON_3dPoint p = TransformVoxelBoxCorner(modelView, (c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1],
                                                     (c & 4) ? hi[2] : lo[2]);
        if (first) {
            box.m_min = box.m_max = p;
            first = false;
        }
        box.m_min = ON_3dPoint(std::min(box.m_min.x, p.x), std::min(box.m_min.y, p.y), std::min(box.m_min.z, p.z));
        box.m_max = ON_3dPoint(std::max(box.m_max.x, p.x), std::max(box.m_max.y, p.y), std::max(box.m_max.z, p.z));
    }
    xMin = static_cast<float>(box.m_min.x);
    xMax = static_cast<float>(box.m_max.x);
    yMin = static_cast<float>(box.m_min.y);
    yMax = static_cast<float>(box.m_max.y);
    zMin = static_cast<float>(box.m_min.z);
    zMax = static_cast<float>(box.m_max.z);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // These elements have such values only without a perspective divide. With perspective the
    // visible x and y range varies with depth, so the box is left untrimmed.
    const bool orthographic = p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0 && p[6] == 0 && p[7] == 0 && p[8] == 0 &&
                              p[9] == 0 && p[11] == 0 && p[15] == 1;
    if (!orthographic) return;
    // Solves p[0] * x + p[12] = -1 or 1 for x, the eye coordinate of a frustum side. With p[0] =
    // 0.1 and p[12] = 0 the sides are at -10 and 10.
    xMin = std::max(xMin, (-1.0f - p[12]) / p[0]);
    xMax = std::min(xMax, (1.0f - p[12]) / p[0]);
    yMin = std::max(yMin, (-1.0f - p[13]) / p[5]);
    yMax = std::min(yMax, (1.0f - p[13]) / p[5]);
    // The signs are swapped because p[10] is negative in a usual projection. For near 1 and far
    // 101, p[10] is -0.02 and p[14] is -1.02, so zMin is limited to -101 and zMax to -1.
    zMin = std::max(zMin, (1.0f - p[14]) / p[10]);
    zMax = std::min(zMax, (-1.0f - p[14]) / p[10]);
}

// The program must already be in use. The sampler numbers are texture units and must match the
// units Exec binds: 0 volume, 1 volume colours, 2 normals, 3 segments, 4 segment colours.
void KyvVoxelRenderer::SetUniforms(KyvGLSLProgramObject& program)
{
    const VoxelRendererObjects& o = *m_objects;
    program.SetUniform1i("volume_data_texture", 0);
    program.SetUniform1i("volume_color_texture", 1);
    const std::array<float, 16> inverse = CalcModelViewMatrixInverse();
    program.SetMatrix4fv("modelview_matrix_inverse", 1, GL_FALSE, inverse.data());
    // Normalised texels are read as 0 to 1, so the shader gets the largest stored value to scale
    // by. Integer texels need no such factor.
    if (o.volumeLinear) program.SetUniform1f("max_volume_data", o.volume8Bit ? 255.0f : 65535.0f);
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double n = static_cast<double>(o.volumeSize[static_cast<std::size_t>(a)]);
        lo[a] = static_cast<float>(m_boxClippingMin[a] >= 0 ? m_boxClippingMin[a] / n : 0.0);
        hi[a] = static_cast<float>(m_boxClippingMax[a] >= 0 ? m_boxClippingMax[a] / n : 1.0);
    }
    program.SetUniform3f("clipping_min", lo[0], lo[1], lo[2]);
    program.SetUniform3f("clipping_max", hi[0], hi[1], hi[2]);
    if (m_sphereClipping.radius > 0) {
        const KyvSphereClippingData& s = m_sphereClipping;
        program.SetUniform3f("voxel_size", static_cast<float>(s.voxel_size.x), static_cast<float>(s.voxel_size.y),
                             static_cast<float>(s.voxel_size.z));
        program.SetUniform1f("sphere_clip_radius", static_cast<float>(s.radius));
        program.SetUniform3f("sphere_clip_origin", static_cast<float>(s.origin.x), static_cast<float>(s.origin.y),
                             static_cast<float>(s.origin.z));
        // An exponential scale over eight powers of two: an outside alpha of 1 gives 1 and 0.5
        // gives 0.0625. Zero is handled apart, since the formula would yield 1/256 and leave a
        // faint rest outside the sphere.
        const double scale = s.outside_alpha == 0.0 ? 0.0 : std::pow(2.0, (s.outside_alpha - 1.0) * 8.0);
        program.SetUniform1f("sphere_clip_out_alpha_scale", static_cast<float>(scale));
    }
    if (m_cylinderClippingRadius >= 0)
        program.SetUniform1f("cylinder_clip_radius2",
                             static_cast<float>(m_cylinderClippingRadius * m_cylinderClippingRadius));
    float ambient[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 1, 0};
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    const float level = (ambient[0] + ambient[1] + ambient[2]) / 3.0f;
    float light[3];
    // GL returns the light position in eye coordinates, so the 3x3 part of the inverse takes it
    // into model space, and the minus makes it point away from the light. The w component is
    // ignored, which treats the light as directional.
    for (int r = 0; r < 3; ++r)
        light[r] = -(inverse[static_cast<std::size_t>(r)] * position[0] +
                     inverse[static_cast<std::size_t>(4 + r)] * position[1] +
                     inverse[static_cast<std::size_t>(8 + r)] * position[2]);
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    // The length of the vector carries the diffuse share: with an ambient level of 0.2 it becomes
    // 0.8. A zero vector stays zero, as dividing by its length would give NaN.
    for (float& c : light) c = (length > 0.0f ? c / length : 0.0f) * (1.0f - level);
    program.SetUniform1f("ambient_value", level);
    program.SetUniform3f("light_dir", light[0], light[1], light[2]);
    if (o.normalTexture != 0) program.SetUniform1i("normal_data_texture", 2);
    if (o.segmentTexture != 0) {
        program.SetUniform1i("segment_data_texture", 3);
        program.SetUniform1i("segment_color_texture", 4);
    }
}

// Renders the volume with the current matrices. The order matters: the program is built before it
// is fetched, used before its uniforms are set, and the textures sit on their units before the
// draw.
void KyvVoxelRenderer::Exec(KyvRenderingContext* context)
{
    const VoxelRendererObjects& o = *m_objects;
    m_objects->Touch();
    glPushAttrib(0xFFFFF);
    // Every way out stops the program, unbinds the units and pops the attribute groups, so that a failed build
    // or use leaves the stack as it found it.
    auto unbind = [&] {
        glUseProgramObjectARB(0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        if (o.normalTexture != 0) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_3D, 0);
        }
        if (o.segmentTexture != 0) {
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_3D, 0);
        }
        if (o.segmentColorTexture != 0) {
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_BUFFER, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_BLEND);
    };
    // Covers exceptions between here and Release; the normal path does the same cleanup itself,
    // with the frame drawn in between.
    Ky::ScopeExit failed([&] {
        unbind();
        glPopAttrib();
    });
    InitShader(context);
    float xMin, xMax, yMin, yMax, zMin, zMax;
    CalcBoundingBox(xMin, xMax, yMin, yMax, zMin, zMax);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, o.volumeTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, o.volumeColorTexture);
    if (o.normalTexture != 0) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_3D, o.normalTexture);
    }
    if (o.segmentTexture != 0) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_3D, o.segmentTexture);
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_BUFFER, o.segmentColorTexture);
    }
    glActiveTexture(GL_TEXTURE0);
    KyvGLSLProgramObject& program = CurrentProgram(context);
    program.Use();
    SetUniforms(program);

    const std::size_t n = m_numOfLayers;
    // Each layer is two triangles, which makes 6 vertices of 3 floats. At least one layer is
    // allocated, so data() points at real storage even when the layer count is 0 and nothing is
    // drawn.
    std::vector<float> vertices(std::max<std::size_t>(n, 1) * 18);
    // Layers run from the far end zMin to zMax, because this blend function needs back-to-front
    // order. Five layers from -3 to -1 are 0.5 apart. Their coordinates are already in eye space.
    const float step = (zMax - zMin) / static_cast<float>(n - 1);
    float z = zMin;
    for (std::size_t i = 0; i < n; ++i) {
        const float slice[18] = {xMin, yMin, z, xMax, yMin, z, xMax, yMax, z,
                                 xMin, yMin, z, xMax, yMax, z, xMin, yMax, z};
        std::copy(slice, slice + 18, vertices.begin() + static_cast<std::ptrdiff_t>(i * 18));
        z += step;
    }
    KyvVboManager* vbo = context->GetVboMan();
    vbo->SetVertexPointer(0, 3, GL_FLOAT, 0, vertices.data());
    vbo->SetNormalPointer(~0u, GL_FLOAT, 0, nullptr);
    vbo->SetColorPointer(~0u, 4, GL_FLOAT, 0, nullptr);
    vbo->SetTexCoordPointer(~0u, 2, GL_FLOAT, 0, nullptr);
    vbo->DrawArrays(GL_TRIANGLES, 0, static_cast<int>(6 * n));

    // Disarmed before the regular cleanup; otherwise the attribute stack would be popped a second
    // time on leaving. The program has to be stopped before DrawFrame, which uses the fixed
    // pipeline.
    failed.Release();
    unbind();
    if (m_drawFrame) DrawFrame();
    glPopAttrib();
    KY_GL_CHECK();
}

// Draws the twelve edges of the unit cube, widened by the margin: red along x, green along y and
// blue along z. It leaves the matrix mode on GL_MODELVIEW and the colour changed, both undone by
// the attribute pop in Exec.
void KyvVoxelRenderer::DrawFrame()
{
    const float m = m_frameMarginRatio;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Widens the cube evenly about its centre: a margin of 0.1 shifts by -0.1 and scales by 1.2,
    // so the edges run from -0.1 to 1.1.
    glTranslatef(-m, -m, -m);
    glScalef(2 * m + 1, 2 * m + 1, 2 * m + 1);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            glColor3f(1, 0, 0);
            glVertex3f(0, static_cast<float>(i), static_cast<float>(j));
            glVertex3f(1, static_cast<float>(i), static_cast<float>(j));
            glColor3f(0, 1, 0);
            glVertex3f(static_cast<float>(i), 0, static_cast<float>(j));
            glVertex3f(static_cast<float>(i), 1, static_cast<float>(j));
            glColor3f(0, 0, 1);
            glVertex3f(static_cast<float>(i), static_cast<float>(j), 0);
            glVertex3f(static_cast<float>(i), static_cast<float>(j), 1);
        }
    glEnd();
    glPopMatrix();
}

}  // namespace Ky

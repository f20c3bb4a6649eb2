#pragma once
// Draws one volume as a stack of screen-parallel, alpha-blended slices through its eye-space box, far to near,
// with a GLSL program chosen by the renderer's features (segments, normals, clipping, interpolation).
#include <opennurbs.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "kyrender/KyvGLSL.h"

namespace Ky {

class KyvRenderingContext;

struct KyvSphereClippingData {
    ON_3dVector voxel_size{0, 0, 0};
    ON_3dPoint origin{0, 0, 0};
    double radius = 0.0;
    double outside_alpha = 0.0;
};

namespace detail {
struct VoxelRendererObjects;
}

class KyvVoxelRenderer {
public:
    KyvVoxelRenderer(std::size_t numOfLayers, bool drawFrame, float frameMarginRatio);
    // Copies share the GL objects; the last copy to go deletes them.
    KyvVoxelRenderer(const KyvVoxelRenderer& other);
    KyvVoxelRenderer& operator=(const KyvVoxelRenderer& other);
    // Deletes the GL objects while their context is current, else leaves them to that context's next use.
    virtual ~KyvVoxelRenderer();

    // GL 3.0 or later with GLSL 1.40 or later; needs a current context.
    static bool IsAvailableGLVersion();

    // The current model-view maps the unit cube (texture space) to eye space; no program may be in use.
    void Exec(KyvRenderingContext* context);

    // Null data delete the texture.
    void SetVolumes(const unsigned char* data, const std::array<std::size_t, 3>& size, bool linear);
    void SetVolumes(const unsigned short* data, const std::array<std::size_t, 3>& size, bool linear);
    void SetSegments(const unsigned char* data, const std::array<std::size_t, 3>& size);
    void SetSegments(const unsigned short* data, const std::array<std::size_t, 3>& size);
    void SetNormals(const ON_3fVector* normals, const std::size_t size[3]);
    void SetVolumeColors(const std::array<ON_Color, 256>& colors);
    void SetVolumeColors(const std::array<ON_Color, 65536>& colors);
    void SetSegmentColors(const std::array<ON_Color, 256>& colors);
    void SetSegmentColors(const std::array<ON_Color, 65536>& colors);

    // Bounds in voxel units; a negative bound leaves its side unclipped.
    void SetBoxClippingData(const double min[3], const double max[3]);
    void GetBoxClippingData(double min[3], double max[3]) const;
    void SetSphereClippingData(const KyvSphereClippingData& data) { m_sphereClipping = data; }
    // Texture units; negative: no cylinder.
    void SetCylinerClippingRadius(double radius) { m_cylinderClippingRadius = radius; }
    std::array<std::size_t, 3> GetVolumeDataSize() const;

    std::size_t GetNumOfLayers() const { return m_numOfLayers; }
    void SetNumOfLayers(std::size_t count) { m_numOfLayers = count; }
    void EnableDrawFrame() { m_drawFrame = true; }
    void DisableDrawFrame() { m_drawFrame = false; }
    void SetFrameMarginRatio(float ratio) { m_frameMarginRatio = ratio; }
    bool IsVolumeLinier() const;

protected:
    void InitShader(KyvRenderingContext* context);
    void CalcBoundingBox(float& xMin, float& xMax, float& yMin, float& yMax, float& zMin, float& zMax);
    void DrawFrame();

private:
    int CurrentShaderKey() const;
    void SetUniforms(KyvGLSLProgramObject& program);

    // A program is linked and used in one context only: the driver keeps per-context copies of a program that only
    // a deletion in that same context frees safely, so views sharing a renderer each get their own.
    struct ContextProgram {
        std::shared_ptr<const void> context;  // the GLSL manager's token of the context
        int key = -1;
        KyvGLSLProgramObject program;
    };
    // The current context's program, after InitShader.
    KyvGLSLProgramObject& CurrentProgram(KyvRenderingContext* context);

    // Names, sizes and formats of the GL objects, shared by copies.
    std::shared_ptr<detail::VoxelRendererObjects> m_objects;
    std::size_t m_numOfLayers;
    std::vector<ContextProgram> m_programs;
    bool m_drawFrame;
    float m_frameMarginRatio;
    KyvSphereClippingData m_sphereClipping;
    double m_boxClippingMin[3] = {-1, -1, -1};
    double m_boxClippingMax[3] = {-1, -1, -1};
    double m_cylinderClippingRadius = -1.0;
};

// One 3-D texture upload: null data delete; an existing texture of the same size is updated in place unless the
// filter changes, otherwise specified anew. Throws KyvGLException on a GL error.
void UpdateTexture3D(const void* data, const std::array<std::size_t, 3>& size, std::array<std::size_t, 3>& stored,
                     unsigned int& texture, int filter, int internalFormat, unsigned int format, unsigned int type,
                     bool refilter);
// A colour table as RGBA8 texels of a buffer texture.
template <std::size_t N>
void UpdateColorTableTexture(const std::array<ON_Color, N>& table, unsigned int& texture, unsigned int& buffer);
extern template void UpdateColorTableTexture<256>(const std::array<ON_Color, 256>&, unsigned int&, unsigned int&);
extern template void UpdateColorTableTexture<65536>(const std::array<ON_Color, 65536>&, unsigned int&, unsigned int&);
// The inverse of the current model-view taken as affine, column-major.
std::array<float, 16> CalcModelViewMatrixInverse();

}  // namespace Ky

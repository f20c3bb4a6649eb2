#pragma once
// Point grids drawn as solid cells: a geometry shader turns each point into the box of one grid cell, centred on
// the point, in the point's colour. The points are drawn as GL_POINTS between Begin and End.
#include <opennurbs.h>

#include <array>

#include "kyrender/KyvGLSL.h"

namespace Ky {

class KyvRenderingContext;

class KyvPointSetGridShader {
public:
    // The culling state that Begin saves and End restores.
    struct CullFaceState {
        bool enabled = false;
        int mode = 0;
    };

    explicit KyvPointSetGridShader(KyvRenderingContext* context);

    // Made on first use, inside a frame. clip: the six user clip distances are computed and cells whose centre
    // is clipped are dropped; cullOutside: cells whose centre is outside the view volume are dropped.
    KyvGLSLShaderObject& GetVertexShader(bool clip);
    KyvGLSLShaderObject& GetGeometryShader(bool clip, bool cullOutside);
    KyvGLSLShaderObject& GetFragmentShader();
    KyvGLSLProgramObject& GetProgram(bool clip, bool cullOutside);

    // Makes the program current with the matrices and half-cell vectors, and culls back faces.
    void Begin(KyvGLSLProgramObject& program, const std::array<ON_3dVector, 3>& gridAxes, CullFaceState& saved,
               float depthOffset);
    // Leaves the program and restores the culling state; needs nothing of the shader object.
    static void End(const CullFaceState& saved);

private:
    KyvRenderingContext* m_context;
    std::array<KyvGLSLShaderObject, 2> m_vertex;
    std::array<KyvGLSLShaderObject, 4> m_geometry;
    KyvGLSLShaderObject m_fragment;
    std::array<KyvGLSLProgramObject, 4> m_programs;
};

// The drawer's record around one grid draw.
struct PointSetGridShaderGuard {
    KyvGLSLProgramObject* program = nullptr;
    KyvPointSetGridShader::CullFaceState cullFace;
};

// Uses the clipping variant when user clip plane 0 is on; cells outside the view volume are always dropped.
void BeginPointSetGridShader(PointSetGridShaderGuard& guard, KyvRenderingContext* context,
                             const std::array<ON_3dVector, 3>& gridAxes);
void EndPointSetGridShader(PointSetGridShaderGuard& guard);

}  // namespace Ky

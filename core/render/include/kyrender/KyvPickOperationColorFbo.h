#pragma once
// Picking of the front-most element: ids drawn as colours into a float frame buffer of the pick rectangle's size
// (element id in red, the primitive id's halves in green and blue, depth in alpha), optionally over the depth of
// the last drawn frame. Needs GL 3.0 and GLSL 1.50.
#include <array>
#include <memory>

#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvPickOperation.h"
#include "kyrender/KyvPointSetGridShader.h"
#include "kyrender/KyvRenderingContext.h"

namespace Ky {

class KyvPickOperationColorFbo : public KyvPickOperation {
public:
    KyvPickOperationColorFbo() = default;
    KyvPickOperationColorFbo(const KyvPickOperationColorFbo& other);
    KyvPickOperationColorFbo& operator=(const KyvPickOperationColorFbo& other);
    ~KyvPickOperationColorFbo() override;

    bool IsOnlyFront() const override { return true; }
    bool IsGLSelect() const override { return false; }
    // GL 3.0 and GLSL 1.50; needs a current context.
    static bool IsAvailableGLVersion();

    // Process-wide: how far each drawn element is pulled toward the viewer (the shaders use twice the value),
    // and whether the last frame's depth under the rectangle is copied in first.
    static float GetDepthOffset();
    static void SetDepthOffset(float offset);
    static bool IsTransformPrevDepthBuffer();
    static void SetTransformPrevDepthBuffer(bool copy);

protected:
    void OnInitializeShader() override;
    void OnInitializeBuffer() override;
    bool OnRetrieveFromBuffer() override;
    bool OnChangePrimitive() override;
    void OnChangeCurrentPO() override;

    // [0] plain, [1] point-set grid with clipping, [2] point-set grid without.
    std::array<KyvGLSLProgramObject, 3> m_programs;
    KyvGLSLProgramObject* m_currentProgram = nullptr;
    std::shared_ptr<KyvRenderingContext::FBO> m_fbo;
    KyvPointSetGridShader::CullFaceState m_cullFaceState;

private:
    void LeaveCurrentProgram();
};

}  // namespace Ky

/*
 * Picks the front-most element by drawing element and primitive numbers as colours into a frame
 * buffer of its own and reading them back. OnInitializeShader has to fill the three programs
 * before OnChangePrimitive can choose one. OnInitializeBuffer clears the buffer and moves the
 * viewport, OnChangePrimitive then sends the numbers for what is drawn next, and
 * OnRetrieveFromBuffer turns the nearest pixel into at most one hit. The current-program pointer
 * and the saved cull state link these steps, and LeaveCurrentProgram undoes both.
 */
#include <GL/glew.h>

#include "kyrender/KyvPickOperationColorFbo.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KyvPickOperationFrame.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSetGrid.h"
#include "kymodel/KymShape.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvView.h"
#include "kyrender/ShapeDowncast.h"

namespace Ky {

namespace {

// Shared by all pick operations of the process. OnChangeCurrentPO sends twice this value to the
// shaders, so 0.001 arrives as 0.002.
float g_depthOffset = 0.001f;
bool g_copyPrevDepth = true;

// The primitive number is split into two 16-bit halves because a float holds whole numbers exactly
// just up to 2^24. Number 70000 gives green 1 and blue 4464, and 1 * 65536 + 4464 is 70000 again.
// Alpha carries the window depth, by which OnRetrieveFromBuffer finds the nearest pixel.
const char* const kFragmentSource =
    "#version 150\n"
    "uniform int element_id;\n"
    "uniform int primitive_id_offset;\n"
    "in vec4 flag_color;\n"
    "out vec4 out_color;\n"
    "void main()\n"
    "{\n"
    "if (flag_color.a == 0) discard;\n"
    "out_color.r = element_id;\n"
    "out_color.g = float(((gl_PrimitiveID + primitive_id_offset) >> 16) & 0x0000FFFF);\n"
    "out_color.b = float((gl_PrimitiveID + primitive_id_offset) & 0x0000FFFF);\n"
    "out_color.a = gl_FragCoord.z;\n"
    "}\n";

// Subtracting depth_offset * w before the perspective division moves the depth by the same amount
// at any distance. gl_ClipVertex keeps the user clip planes working, as they are tested in eye
// space.
const char* const kVertexSource =
    "#version 110\n"
    "uniform float depth_offset;\n"
    "varying vec4 flag_color;\n"
    "void main()\n"
    "{\n"
    "gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;\n"
    "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "gl_Position.z -= depth_offset * gl_Position.w;\n"
    "flag_color = gl_Color;\n"
    "}\n";

// atof stops at the second dot or the first text after the number, so "4.6.0" reads as 4.6. With
// no current context glGetString returns null, and the 0.0 fails both minimums in
// IsAvailableGLVersion.
double VersionOf(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? std::atof(text) : 0.0;
}

}  // namespace

// m_currentProgram points into the object's own m_programs, so the copy takes over the index and
// not the address: a source at entry 2 gives a copy at its own entry 2. The frame buffer is shared
// by both objects.
KyvPickOperationColorFbo::KyvPickOperationColorFbo(const KyvPickOperationColorFbo& other)
    : KyvPickOperation(other),
      m_programs(other.m_programs),
      m_currentProgram(other.m_currentProgram ? &m_programs[other.m_currentProgram - other.m_programs.data()]
                                              : nullptr),
      m_fbo(other.m_fbo),
      m_cullFaceState(other.m_cullFaceState)
{
}

KyvPickOperationColorFbo& KyvPickOperationColorFbo::operator=(const KyvPickOperationColorFbo& other)
{
    if (this == &other) return *this;
    KyvPickOperation::operator=(other);
    m_programs = other.m_programs;
    m_currentProgram = other.m_currentProgram ? &m_programs[other.m_currentProgram - other.m_programs.data()] : nullptr;
    m_fbo = other.m_fbo;
    m_cullFaceState = other.m_cullFaceState;
    return *this;
}

KyvPickOperationColorFbo::~KyvPickOperationColorFbo() = default;

bool KyvPickOperationColorFbo::IsAvailableGLVersion()
{
    return VersionOf(GL_VERSION) >= 3.0 && VersionOf(GL_SHADING_LANGUAGE_VERSION) >= 1.5;
}

float KyvPickOperationColorFbo::GetDepthOffset()
{
    return g_depthOffset;
}
void KyvPickOperationColorFbo::SetDepthOffset(float offset)
{
    g_depthOffset = offset;
}
bool KyvPickOperationColorFbo::IsTransformPrevDepthBuffer()
{
    return g_copyPrevDepth;
}
void KyvPickOperationColorFbo::SetTransformPrevDepthBuffer(bool copy)
{
    g_copyPrevDepth = copy;
}

// Needs the view's context current. Entry 0 draws ordinary shapes, while entries 1 and 2 join the
// grid shader's vertex and geometry stages to the same number-writing fragment shader.
void KyvPickOperationColorFbo::OnInitializeShader()
{
    KyvRenderingContext* rc = m_view->GetWindowRenderingContext();
    KyvGLSLManager* glsl = rc->GetGlslMan();
    KyvGLSLShaderObject fragment = glsl->CreateShaderObject(kFragmentSource, GL_FRAGMENT_SHADER);
    m_programs[0] = glsl->CreateProgramObject();
    KyvGLSLShaderObject vertex = glsl->CreateShaderObject(kVertexSource, GL_VERTEX_SHADER);
    m_programs[0].Attach(vertex);
    m_programs[0].Attach(fragment);
    m_programs[0].Link();
    KY_GL_CHECK();

    KyvPointSetGridShader* grid = rc->GetPointSetGridShader();
    // Entry 1 is the clipping variant and entry 2 the one without; OnChangeCurrentPO relies on
    // this numbering.
    for (int i = 1; i <= 2; ++i) {
        const bool clip = i == 1;
        m_programs[i] = glsl->CreateProgramObject();
        m_programs[i].Attach(grid->GetVertexShader(clip));
        // The false keeps cells whose centre lies outside the view volume, since part of such a
        // cell can still reach into the pick rectangle.
        m_programs[i].Attach(grid->GetGeometryShader(clip, false));
        m_programs[i].Attach(fragment);
        m_programs[i].Link();
        KY_GL_CHECK();
    }
}

void KyvPickOperationColorFbo::OnInitializeBuffer()
{
    // With no current program, the first primitive of the pass has to bind one and set its
    // uniforms afresh.
    m_currentProgram = nullptr;
    const int w = m_pickRect.Width(), h = m_pickRect.Height();
    // A buffer is reused while it is large enough both ways: a 5 x 5 one serves a 3 x 3 pick, but
    // not a 6 x 2 one.
    if (m_fbo && (m_fbo->width < w || m_fbo->height < h)) m_fbo.reset();
    if (!m_fbo) {
        KyvView* view = m_view;
        // The deleter holds the view and not this object, because copies share the buffer and the
        // last of them may release it. The unique_ptr frees the record even when RunInViewFrame
        // drops the GL part.
        std::shared_ptr<KyvRenderingContext::FBO> fbo(new KyvRenderingContext::FBO{},
                                                      [view](KyvRenderingContext::FBO* record) {
                                                          std::unique_ptr<KyvRenderingContext::FBO> owned(record);
                                                          RunInViewFrame(view, [view, record] {
                                                              glBindFramebuffer(GL_FRAMEBUFFER, 0);
                                                              view->GetWindowRenderingContext()->DeleteFBO(*record);
                                                              GLCheck::Report();
                                                          });
                                                      });
        m_view->GetWindowRenderingContext()->CreateFBO(w, h, static_cast<char>(-2), false, *fbo);
        // Stored after creation has returned, so an exception leaves m_fbo empty and the next pass
        // tries again.
        m_fbo = std::move(fbo);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo->frameBuffer);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    // An untouched pixel must read as no element at the far depth.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (IsTransformPrevDepthBuffer()) {
        const CRect r = GetOriginalPickRect();
        // Depth is taken from the default frame buffer, so that what is already drawn there can
        // hide elements in this pass. GL allows no filter but GL_NEAREST for depth.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBlitFramebuffer(r.left, r.top, r.right, r.bottom, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    // glReadPixels in OnRetrieveFromBuffer reads from this binding.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo->frameBuffer);
    KY_GL_CHECK();

    // The frame buffer covers the clipped rectangle only: the pass viewport is moved so that its pixels line
    // up with the depth copied under the clipped part.
    KyvRenderingContext* rc = m_view->GetWindowRenderingContext();
    const CRect& passViewport = rc->GetViewport();
    // A requested rectangle with left -5 and bottom 104, clipped to left 0 and bottom 100, gives x
    // = -5 and y = -4. The viewport then starts outside the buffer, and buffer pixel (0, 0) shows
    // the first unclipped pixel.
    const int x = m_requestedRect.left - m_pickRect.left;
    const int y = m_pickRect.bottom - m_requestedRect.bottom;
    rc->SetupMatrix(rc->GetModelViewMatrix(), rc->GetProjectionMatrix(),
                    CRect(x, y, x + passViewport.Width(), y + passViewport.Height()), nullptr);
}

// The grid programs also changed the cull state, which End puts back; entry 0 did not touch it.
// Without a current program this does nothing, so a repeated call is harmless.
void KyvPickOperationColorFbo::LeaveCurrentProgram()
{
    if (!m_currentProgram) return;
    if (m_currentProgram == &m_programs[0])
        glUseProgramObjectARB(0);
    else
        KyvPointSetGridShader::End(m_cullFaceState);
    m_currentProgram = nullptr;
}

// A grid takes a voxel program if the drawer of its own model, either the view's model or its
// symbol model, draws grids as voxels. Everything else stays with entry 0.
void KyvPickOperationColorFbo::OnChangeCurrentPO()
{
    KyvGLSLProgramObject* choice = &m_programs[0];
    if (KymPointSetGrid* grid = ShapeDowncast<KymPointSetGrid>(boost::intrusive_ptr<KymShape>(m_currentShape)).get()) {
        KyvModelDrawer* drawer = nullptr;
        const KymModel* model = grid->GetModel();
        if (model && model == m_view->GetModel().get())
            drawer = m_view->GetModelDrawer();
        else if (model && model == m_view->GetSymbolModel().get())
            drawer = m_view->GetSymbolModelDrawer();
        if (drawer && drawer->IsDrawPointSetGridAsVoxel()) choice = &m_programs[m_clipEnabled ? 1 : 2];
    }
    if (choice == m_currentProgram) return;
    // The old program is left first because Begin saves the cull state: saved too early, it would
    // record the state set by the previous grid program.
    LeaveCurrentProgram();
    m_currentProgram = choice;
    const float offset = 2.0f * GetDepthOffset();
    if (choice == &m_programs[0]) {
        choice->Use();
        choice->SetUniform1f("depth_offset", offset);
    } else {
        auto* grid = static_cast<KymPointSetGrid*>(m_currentShape);
        m_view->GetWindowRenderingContext()->GetPointSetGridShader()->Begin(*choice, grid->GetGridAxis(),
                                                                            m_cullFaceState, offset);
    }
}

bool KyvPickOperationColorFbo::OnChangePrimitive()
{
    OnChangeCurrentPO();
    const GLhandleARB handle = m_currentProgram->GetHandle();
    // Uniforms belong to the program in use, so both numbers are sent after the possible switch
    // above.
    glUniform1iARB(glGetUniformLocationARB(handle, "element_id"), static_cast<GLint>(m_elementId));
    glUniform1iARB(glGetUniformLocationARB(handle, "primitive_id_offset"), static_cast<GLint>(m_primitiveIdOffset));
    return true;
}

bool KyvPickOperationColorFbo::OnRetrieveFromBuffer()
{
    LeaveCurrentProgram();
    const int w = m_pickRect.Width(), h = m_pickRect.Height();
    std::vector<float> pixels(static_cast<std::size_t>(w) * h * 4, 0.0f);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::size_t front = 0;
    // The strict comparison keeps the first pixel on equal depth: depths 1.0, 0.4, 0.4 choose
    // index 1.
    for (std::size_t i = 1; i < static_cast<std::size_t>(w) * h; ++i)
        if (pixels[i * 4 + 3] < pixels[front * 4 + 3]) front = i;
    const float* p = &pixels[front * 4];
    // Red 0 is the cleared background, so an element has to carry a number other than 0 to be
    // found.
    if (w > 0 && h > 0 && p[0] != 0.0f) {
        const auto id = static_cast<std::int32_t>(p[0]);
        const std::uint32_t primitive = (static_cast<std::uint32_t>(p[1]) << 16) | static_cast<std::uint32_t>(p[2]);
        // A negative number marks a hit that comes with a primitive list, as in the GL_SELECT
        // operation.
        m_hits.push_back(-id);
        m_primitiveLists.resize(1);
        m_primitiveLists[0].push_back(primitive);
    }
    return true;
}

}  // namespace Ky

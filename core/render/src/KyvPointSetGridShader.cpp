/*
 * Draws each point of a point set grid as a box-shaped cell, which a geometry shader expands from
 * the point and the three grid axes. The shader sources are assembled from text for each mix of
 * clipping and outside culling, then compiled on first use and cached. Begin binds a program,
 * sends the matrices and axes and sets culling, and End restores the cull state that Begin saved,
 * so the two have to be paired. Other code can link the vertex and geometry stages with a fragment
 * shader of its own.
 */
#include "kyrender/KyvPointSetGridShader.h"

#include <GL/glew.h>

#include <string>

#include "kyrender/KyvGLException.h"
#include "kyrender/KyvRenderingContext.h"

namespace Ky {

namespace {

// Vertex and geometry sources both loop over this count, so their gl_ClipDistance arrays agree.
constexpr int kClipPlanes = 6;

// The untransformed position is passed on as origin because the geometry stage adds the axes in
// model space, before ftransform is applied.
std::string VertexSource(bool clip)
{
    std::string s =
        "#version 130\n"
        "out vec4 origin;\n"
        "out vec4 vert_color;\n"
        "uniform mat4 ftransform;\n"
        "void main()\n"
        "{\n";
    if (clip) {
        // gl_ClipPlane holds eye-space planes, so the vertex is brought into eye space before the
        // dot product.
        s += "    vec4 clipVertex = gl_ModelViewMatrix * gl_Vertex;\n";
        for (int i = 0; i < kClipPlanes; ++i)
            s += "    gl_ClipDistance[" + std::to_string(i) + "] = dot(clipVertex, gl_ClipPlane[" + std::to_string(i) +
                 "]);\n";
    }
    s += "    gl_Position = ftransform * gl_Vertex;\n"
         "    origin = gl_Vertex;\n"
         "    vert_color = gl_Color;\n"
         "}\n";
    return s;
}

const char* const kFragmentSource =
    "#version 150\n"
    "in vec4 flag_color;\n"
    "out vec4 out_color;\n"
    "void main()\n"
    "{\n"
    "    out_color = flag_color;\n"
    "}\n";

// Each kept point becomes two strips of eight vertices, 16 in all, which stays within
// max_vertices. Points with alpha 0 produce nothing.
std::string GeometrySource(bool clip, bool cullOutside)
{
    std::string s =
        "#version 150\n"
        "layout(points) in;\n"
        "layout(triangle_strip , max_vertices = 18) out;\n"
        "in vec4 origin[1];\n"
        "in vec4 vert_color[1];\n"
        "out vec4 flag_color;\n"
        "uniform mat4 ftransform;\n"
        "uniform vec4 vec_x;\n"
        "uniform vec4 vec_y;\n"
        "uniform vec4 vec_z;\n"
        "uniform float depth_offset;\n";
    if (clip) s += "out float gl_ClipDistance[" + std::to_string(kClipPlanes) + "];\n";
    s += "void main()\n"
         "{\n"
         "    if (vert_color[0].a == 0) return;\n";
    // Judged by the centre alone: a cell is dropped once its centre leaves the clip volume, even
    // if a corner still reaches in.
    if (cullOutside)
        s += "    if (any(greaterThan(abs(gl_in[0].gl_Position.xyz), vec3(gl_in[0].gl_Position.w, "
             "gl_in[0].gl_Position.w, gl_in[0].gl_Position.w)))) return;\n";
    if (clip)
        for (int i = 0; i < kClipPlanes; ++i)
            s += "    if (gl_in[0].gl_ClipDistance[" + std::to_string(i) + "] < 0) return;\n";
    // A geometry shader has to write gl_PrimitiveID itself, or the fragment stage would read an
    // undefined value; the picking fragment shader takes the point's number from it.
    s += "    flag_color = vert_color[0];\n"
         "    gl_PrimitiveID = gl_PrimitiveIDIn;\n"
         "    vec4 screen[8];\n";
    // The bits of k choose the signs along x, y and z: corner 5, binary 101, is +x, -y, +z.
    for (int k = 0; k < 8; ++k) {
        s += "    screen[" + std::to_string(k) + "] = ftransform * (origin[0]";
        s += (k & 1) ? " + vec_x" : " - vec_x";
        s += (k & 2) ? " + vec_y" : " - vec_y";
        s += (k & 4) ? " + vec_z" : " - vec_z";
        s += ");\n";
    }
    // Scaling by w makes the shift independent of distance after the perspective division.
    for (int k = 0; k < 8; ++k)
        s += "    screen[" + std::to_string(k) + "].z -= depth_offset * screen[" + std::to_string(k) + "].w;\n";
    // Every corner carries the distances of the cell's centre, so that a kept cell is never cut.
    std::string distances;
    if (clip)
        for (int i = 0; i < kClipPlanes; ++i)
            distances +=
                " gl_ClipDistance[" + std::to_string(i) + "] = gl_in[0].gl_ClipDistance[" + std::to_string(i) + "];";
    auto strip = [&](const int(&corners)[8]) {
        for (int c : corners)
            s += "    gl_Position = screen[" + std::to_string(c) + "];" + distances + " EmitVertex();\n";
        s += "    EndPrimitive();\n";
    };
    // The first strip covers the -z, +y and +z faces, the second the -x, -y and +x faces. With
    // right-handed axes this order turns the front sides outwards, which the back-face culling set
    // by Begin depends on.
    strip({1, 0, 3, 2, 7, 6, 5, 4});
    strip({6, 2, 4, 0, 5, 1, 7, 3});
    s += "}\n";
    return s;
}

// Numbers the four combinations 0 to 3; clipping without outside culling gives 2. Geometry shaders
// and programs share this index.
int Variant(bool clip, bool cullOutside)
{
    return 2 * (clip ? 1 : 0) + (cullOutside ? 1 : 0);
}

}  // namespace

KyvPointSetGridShader::KyvPointSetGridShader(KyvRenderingContext* context) : m_context(context) {}

// Handle 0 means not compiled yet. The reference leads to the cached shader, which several
// programs attach.
KyvGLSLShaderObject& KyvPointSetGridShader::GetVertexShader(bool clip)
{
    KyvGLSLShaderObject& shader = m_vertex[clip ? 1 : 0];
    if (shader.GetHandle() == 0) {
        shader = m_context->GetGlslMan()->CreateShaderObject(VertexSource(clip).c_str(), GL_VERTEX_SHADER);
        KY_GL_CHECK_AT("KyvPointSetGridShader.cpp", 204);
    }
    return shader;
}

KyvGLSLShaderObject& KyvPointSetGridShader::GetGeometryShader(bool clip, bool cullOutside)
{
    KyvGLSLShaderObject& shader = m_geometry[Variant(clip, cullOutside)];
    if (shader.GetHandle() == 0) {
        shader =
            m_context->GetGlslMan()->CreateShaderObject(GeometrySource(clip, cullOutside).c_str(), GL_GEOMETRY_SHADER);
        KY_GL_CHECK_AT("KyvPointSetGridShader.cpp", 219);
    }
    return shader;
}

KyvGLSLShaderObject& KyvPointSetGridShader::GetFragmentShader()
{
    if (m_fragment.GetHandle() == 0) {
        m_fragment = m_context->GetGlslMan()->CreateShaderObject(kFragmentSource, GL_FRAGMENT_SHADER);
        KY_GL_CHECK_AT("KyvPointSetGridShader.cpp", 228);
    }
    return m_fragment;
}

// Needs a current context, as a missing program is compiled and linked here.
KyvGLSLProgramObject& KyvPointSetGridShader::GetProgram(bool clip, bool cullOutside)
{
    KyvGLSLProgramObject& program = m_programs[Variant(clip, cullOutside)];
    if (program.GetHandle() != 0) return program;
    // Built aside and kept only once linked, so a failed build is tried again on the next use.
    KyvGLSLProgramObject built = m_context->GetGlslMan()->CreateProgramObject();
    built.Attach(GetVertexShader(clip));
    built.Attach(GetGeometryShader(clip, cullOutside));
    built.Attach(GetFragmentShader());
    built.Link();
    KY_GL_CHECK_AT("KyvPointSetGridShader.cpp", 242);
    program = std::move(built);
    return program;
}

// Reads the matrices from the fixed-function state, so they have to be set before this call. The
// saved record must be kept unchanged until End.
void KyvPointSetGridShader::Begin(KyvGLSLProgramObject& program, const std::array<ON_3dVector, 3>& gridAxes,
                                  CullFaceState& saved, float depthOffset)
{
    float modelView[16], projection[16], transform[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Column-major: element (row r, column c) at c * 4 + r.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            // The projection stands on the left because a vertex passes through the model view
            // first.
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelView[c * 4 + k];
            transform[c * 4 + r] = sum;
        }
    // Corners lie half an axis to either side of the centre, so an axis of length 2 gives offsets
    // of -1 and +1. The fourth component is 0 to leave the w of the origin as it is.
    float half[3][4];
    for (int i = 0; i < 3; ++i) {
        half[i][0] = static_cast<float>(0.5 * gridAxes[i].x);
        half[i][1] = static_cast<float>(0.5 * gridAxes[i].y);
        half[i][2] = static_cast<float>(0.5 * gridAxes[i].z);
        half[i][3] = 0.0f;
    }
    // glUniform calls act on the program in use, so this has to come first.
    program.Use();
    glUniformMatrix4fvARB(program.GetUniformLocation("ftransform"), 1, GL_FALSE, transform);
    glUniform4fvARB(program.GetUniformLocation("vec_x"), 1, half[0]);
    glUniform4fvARB(program.GetUniformLocation("vec_y"), 1, half[1]);
    glUniform4fvARB(program.GetUniformLocation("vec_z"), 1, half[2]);
    glUniform1fARB(program.GetUniformLocation("depth_offset"), depthOffset);
    // Both values are read before they are changed, for End to restore.
    saved.enabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    glGetIntegerv(GL_CULL_FACE_MODE, &saved.mode);
    if (!saved.enabled) glEnable(GL_CULL_FACE);
    if (saved.mode != GL_BACK) glCullFace(GL_BACK);
}

// Undoes just what Begin changed: culling that was on before stays on, and a mode that was GL_BACK
// is left alone.
void KyvPointSetGridShader::End(const CullFaceState& saved)
{
    glUseProgramObjectARB(0);
    if (!saved.enabled) glDisable(GL_CULL_FACE);
    if (saved.mode != GL_BACK) glCullFace(static_cast<GLenum>(saved.mode));
}

void BeginPointSetGridShader(PointSetGridShaderGuard& guard, KyvRenderingContext* context,
                             const std::array<ON_3dVector, 3>& gridAxes)
{
    GLint clipPlane0 = 0;
    // The switch of plane 0 decides for all six. A plane that was never set is all zeros and gives
    // distance 0, which passes the "< 0" test in the geometry shader.
    glGetIntegerv(GL_CLIP_PLANE0, &clipPlane0);
    if (guard.program) glUseProgramObjectARB(0);
    guard.program = &context->GetPointSetGridShader()->GetProgram(clipPlane0 != 0, true);
    context->GetPointSetGridShader()->Begin(*guard.program, gridAxes, guard.cullFace, 0.0f);
}

void EndPointSetGridShader(PointSetGridShaderGuard& guard)
{
    // A null program marks a guard that is not active, so ending twice has no effect.
    if (!guard.program) return;
    KyvPointSetGridShader::End(guard.cullFace);
    guard.program = nullptr;
}

}  // namespace Ky

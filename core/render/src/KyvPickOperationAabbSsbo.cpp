/*
 * Finds the primitives that meet the pick volume with geometry shaders that test them against the
 * box from -1 to 1 and emit nothing. An atomic counter shows whether a batch hit and doubles as
 * the next free slot of the storage buffer that collects primitive ids. Each new batch first
 * settles the one before it: the counter is read, the hit goes to m_hits and m_runEnds marks where
 * its ids end. The ids move to m_primitiveLists when the buffer could overflow or the pick ends.
 * The buffers must stay bound during the whole pick.
 */
#include <GL/glew.h>

#include "kyrender/KyvPickOperationAabbSsbo.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "KyvPickOperationFrame.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"

namespace Ky {

namespace {

const char* const kBoxVertexSource =
    "#version 110\n"
    "varying vec4 vert_color;\n"
    "void main()\n"
    "{\n"
    "vert_color = gl_Color;\n"
    "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";

// Distances are taken in eye space, where GL keeps its clip planes, and a negative one lies on the
// cut side. All six are computed whichever planes are enabled; a plane still at GL's initial 0, 0,
// 0, 0 gives distance 0 and cuts nothing.
const char* const kClipVertexSource =
    "#version 130\n"
    "out vec4 vert_color;\n"
    "void main()\n"
    "{\n"
    "vert_color = gl_Color;\n"
    "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "vec4 clipVertex = gl_ModelViewMatrix * gl_Vertex;\n"
    "gl_ClipDistance[0] = dot(clipVertex, gl_ClipPlane[0]);\n"
    "gl_ClipDistance[1] = dot(clipVertex, gl_ClipPlane[1]);\n"
    "gl_ClipDistance[2] = dot(clipVertex, gl_ClipPlane[2]);\n"
    "gl_ClipDistance[3] = dot(clipVertex, gl_ClipPlane[3]);\n"
    "gl_ClipDistance[4] = dot(clipVertex, gl_ClipPlane[4]);\n"
    "gl_ClipDistance[5] = dot(clipVertex, gl_ClipPlane[5]);\n"
    "}\n";

const char* const kBoxFragmentSource =
    "#version 110\n"
    "void main()\n"
    "{\n"
    "discard;\n"
    "}\n";

// Bindings 0, 1 and 2 must match the glBindBufferBase calls in OnInitializeBuffer. Under std140
// the three scalars lie at bytes 0, 4 and 8, the order in which PrepairBuffer uploads its 12
// bytes.
const char* const kCommon =
    "layout(points, max_vertices = 1) out;\n"
    "layout(binding = 0) uniform atomic_uint count;\n"
    "layout(std140, binding = 1) uniform ParamBlock {\n"
    "uint start_count;\n"
    "int primitive_id_offset;\n"
    "bool portion;\n"
    "};\n"
    "layout(std430, binding = 2) buffer BufferBlock {\n"
    "int data[];\n"
    "};\n";

// The increment returns the value before it, so the first hit after a reset goes to data[0].
// gl_PrimitiveIDIn starts again at 0 with each draw call, and the offset moves it into the
// caller's numbering: 4 with offset 100 is stored as 104. Without portion only the count moves.
const char* const kWrite =
    "void WriteToSSBO()\n"
    "{\n"
    "uint pos = atomicCounterIncrement(count);\n"
    "if (portion) data[pos] = gl_PrimitiveIDIn + primitive_id_offset;\n"
    "}\n";

// Separating-axis tests that read gl_Position.xyz undivided, so they hold for w = 1, as under a
// parallel projection. A segment becomes a midpoint m and a half vector d: from x = 2 to x = 4, m
// is 3 and d is 1, and 3 > 1 + 1 rejects it. The epsilon absorbs rounding when a segment is nearly
// parallel to an axis. Reject drops a range outside -r to r: 3 and 5 with r = 2 give 3 > 2. A
// triangle without area has no usable normal and is tested as its longest edge.
const char* const kTests =
    "const float EPSILON = 1.0e-8;\n"
    "bool TestPointAABB(vec3 p)\n"
    "{\n"
    "return -1.0 < p.x && p.x < 1.0 && -1.0 < p.y && p.y < 1.0 && -1.0 < p.z && p.z < 1.0;\n"
    "}\n"
    "bool TestSegmentAABB(vec3 p0, vec3 p1)\n"
    "{\n"
    "vec3 m = (p0 + p1) * 0.5;\n"
    "vec3 d = p1 - m;\n"
    "float adx = abs(d.x);\n"
    "if (abs(m.x) > 1.0 + adx) return false;\n"
    "float ady = abs(d.y);\n"
    "if (abs(m.y) > 1.0 + ady) return false;\n"
    "float adz = abs(d.z);\n"
    "if (abs(m.z) > 1.0 + adz) return false;\n"
    "adx += EPSILON;\n"
    "ady += EPSILON;\n"
    "adz += EPSILON;\n"
    "if (abs(m.y * d.z - m.z * d.y) > adz + ady) return false;\n"
    "if (abs(m.z * d.x - m.x * d.z) > adz + adx) return false;\n"
    "if (abs(m.x * d.y - m.y * d.x) > ady + adx) return false;\n"
    "return true;\n"
    "}\n"
    "bool Reject(float p, float q, float r)\n"
    "{\n"
    "return max(-max(p, q), min(p, q)) > r;\n"
    "}\n"
    // The three edge-cross-axis tests for one box axis, with the two other components of each vector.
    "bool RejectAxis(vec2 a, vec2 b, vec2 c, vec2 e0, vec2 e1, vec2 e2)\n"
    "{\n"
    "if (Reject(a.x * b.y - a.y * b.x, c.x * e0.y - c.y * e0.x, abs(e0.x) + abs(e0.y))) return true;\n"
    "if (Reject(b.x * c.y - b.y * c.x, a.x * e1.y - a.y * e1.x, abs(e1.x) + abs(e1.y))) return true;\n"
    "if (Reject(c.x * a.y - c.y * a.x, b.x * e2.y - b.y * e2.x, abs(e2.x) + abs(e2.y))) return true;\n"
    "return false;\n"
    "}\n"
    "bool TestAABBPlane(vec3 n, float d)\n"
    "{\n"
    "return abs(d) <= abs(n.x) + abs(n.y) + abs(n.z);\n"
    "}\n"
    "bool TestTriangleAABB(vec3 A, vec3 B, vec3 C)\n"
    "{\n"
    "vec3 e0 = B - A;\n"
    "vec3 e1 = C - B;\n"
    "vec3 e2 = A - C;\n"
    "vec3 N = cross(e0, e1);\n"
    "float l0 = length(e0);\n"
    "float l1 = length(e1);\n"
    "float l2 = length(e2);\n"
    "if (l0 < EPSILON || l1 < EPSILON || l2 < EPSILON || length(N) < EPSILON * EPSILON) {\n"
    "float lmax = max(l0, max(l1, l2));\n"
    "if (l0 == lmax) return TestSegmentAABB(A, B);\n"
    "if (l1 == lmax) return TestSegmentAABB(B, C);\n"
    "return TestSegmentAABB(C, A);\n"
    "}\n"
    "if (RejectAxis(A.zy, B.zy, C.zy, e0.zy, e1.zy, e2.zy)) return false;\n"
    "if (RejectAxis(A.xz, B.xz, C.xz, e0.xz, e1.xz, e2.xz)) return false;\n"
    "if (RejectAxis(A.yx, B.yx, C.yx, e0.yx, e1.yx, e2.yx)) return false;\n"
    "if (A.x < -1.0 && B.x < -1.0 && C.x < -1.0) return false;\n"
    "if (A.x > 1.0 && B.x > 1.0 && C.x > 1.0) return false;\n"
    "if (A.y < -1.0 && B.y < -1.0 && C.y < -1.0) return false;\n"
    "if (A.y > 1.0 && B.y > 1.0 && C.y > 1.0) return false;\n"
    "if (A.z < -1.0 && B.z < -1.0 && C.z < -1.0) return false;\n"
    "if (A.z > 1.0 && B.z > 1.0 && C.z > 1.0) return false;\n"
    "vec3 n = normalize(N);\n"
    "return TestAABBPlane(n, dot(n, A));\n"
    "}\n";

// Polygon clipping of a triangle against the six sides of the box and the six user clip planes.
const char* const kTriangleClip =
    "struct ClipVertex {\n"
    "float d[12];\n"
    "};\n"
    "ClipVertex MakeClipVertex(int i)\n"
    "{\n"
    "ClipVertex v;\n"
    "vec3 p = gl_in[i].gl_Position.xyz;\n"
    "v.d[0] = p.x + 1.0;\n"
    "v.d[1] = p.y + 1.0;\n"
    "v.d[2] = p.z + 1.0;\n"
    "v.d[3] = 1.0 - p.x;\n"
    "v.d[4] = 1.0 - p.y;\n"
    "v.d[5] = 1.0 - p.z;\n"
    "v.d[6] = gl_in[i].gl_ClipDistance[0];\n"
    "v.d[7] = gl_in[i].gl_ClipDistance[1];\n"
    "v.d[8] = gl_in[i].gl_ClipDistance[2];\n"
    "v.d[9] = gl_in[i].gl_ClipDistance[3];\n"
    "v.d[10] = gl_in[i].gl_ClipDistance[4];\n"
    "v.d[11] = gl_in[i].gl_ClipDistance[5];\n"
    "return v;\n"
    "}\n"
    "ClipVertex Cut(ClipVertex v, ClipVertex w, float p, float q)\n"
    "{\n"
    "ClipVertex c;\n"
    "for (int k = 0; k < 12; ++k) c.d[k] = (v.d[k] * q - w.d[k] * p) / (q - p);\n"
    "return c;\n"
    "}\n"
    "bool TestClippedTriangle()\n"
    "{\n"
    "ClipVertex ring[15];\n"
    "int first = 0;\n"
    "int n = 3;\n"
    "for (int i = 0; i < 3; ++i) ring[i] = MakeClipVertex(i);\n"
    "for (int plane = 0; plane < 12; ++plane) {\n"
    // The output is written behind the input in the ring; the first input vertex is kept aside because the last
    // edge still needs it after the output may have reached its slot.
    "ClipVertex start = ring[first];\n"
    "ClipVertex v = start;\n"
    "int out_first = (first + n) % 15;\n"
    "int m = 0;\n"
    "for (int i = 0; i < n; ++i) {\n"
    "ClipVertex w = (i + 1 < n) ? ring[(first + i + 1) % 15] : start;\n"
    "float p = v.d[plane];\n"
    "float q = w.d[plane];\n"
    "if (p >= 0.0 && q >= 0.0) {\n"
    "ring[(out_first + m) % 15] = v; ++m;\n"
    "} else if (p >= 0.0) {\n"
    "ring[(out_first + m) % 15] = v; ++m;\n"
    "ring[(out_first + m) % 15] = Cut(v, w, p, q); ++m;\n"
    "} else if (q >= 0.0) {\n"
    "ring[(out_first + m) % 15] = Cut(v, w, p, q); ++m;\n"
    "}\n"
    "v = w;\n"
    "}\n"
    "if (m == 0) return false;\n"
    "first = out_first;\n"
    "n = m;\n"
    "}\n"
    "return true;\n"
    "}\n";

struct GeometryVariant {
    const char* input;  // layout of the input primitive
    int vertices;
    bool clip;
};

std::string GeometrySource(const GeometryVariant& variant)
{
    std::string s = "#version 430\n";
    s += std::string("layout(") + variant.input + ") in;\n";
    s += kCommon;
    s += "in vec4 vert_color[" + std::to_string(variant.vertices) + "];\n";
    s += kWrite;
    s += kTests;
    if (variant.clip && variant.vertices == 2)
        s += "bool ClipSegment(inout vec3 p0, inout vec3 p1, float d0, float d1)\n"
             "{\n"
             "if (d0 < 0.0 && d1 < 0.0) return false;\n"
             "if (d0 < 0.0) p0 = (p0 * d1 - p1 * d0) / (d1 - d0);\n"
             "else if (d1 < 0.0) p1 = (p0 * d1 - p1 * d0) / (d1 - d0);\n"
             "return true;\n"
             "}\n";
    // Each of the 12 planes adds at most one corner to a convex polygon, so 3 + 12 = 15 ring slots
    // are enough. Cut interpolates all 12 distances, which readies a new corner for the later
    // planes: p = 1 and q = -3 give 0.75 v + 0.25 w, whose distance to this plane is 0.
    if (variant.clip && variant.vertices == 3) s += kTriangleClip;
    s += "void main()\n{\n";
    std::string transparent;
    for (int i = 0; i < variant.vertices; ++i) {
        // A primitive is passed over only when all its corners are fully transparent; one visible
        // corner keeps it pickable.
        if (i) transparent += " && ";
        transparent += "vert_color[" + std::to_string(i) + "].a == 0.0";
    }
    s += "if (" + transparent + ") return;\n";
    // For a whole element one hit is enough, so later primitives leave early. Several invocations
    // may still count at once, which is why the reader tests only whether the counter moved.
    s += "if (!portion && atomicCounter(count) != start_count) return;\n";
    switch (variant.vertices) {
        case 1:
            s += "if (!TestPointAABB(gl_in[0].gl_Position.xyz)) return;\n";
            // The built-in clip distances are indexed by constants only: their size is not declared here.
            for (int k = 0; variant.clip && k < 6; ++k)
                s += "if (gl_in[0].gl_ClipDistance[" + std::to_string(k) + "] < 0.0) return;\n";
            break;
        case 2:
            s += "vec3 p0 = gl_in[0].gl_Position.xyz;\n"
                 "vec3 p1 = gl_in[1].gl_Position.xyz;\n";
            for (int k = 0; variant.clip && k < 6; ++k) {
                const std::string i = std::to_string(k);
                s += "if (!ClipSegment(p0, p1, gl_in[0].gl_ClipDistance[" + i + "], gl_in[1].gl_ClipDistance[" + i +
                     "])) return;\n";
            }
            s += "if (!TestSegmentAABB(p0, p1)) return;\n";
            break;
        default:
            // The clipping test covers the box sides as well as the user planes, because a
            // triangle may meet the box only in the part that is cut away.
            if (variant.clip)
                s += "if (!TestClippedTriangle()) return;\n";
            else
                s += "if (!TestTriangleAABB(gl_in[0].gl_Position.xyz, gl_in[1].gl_Position.xyz, "
                     "gl_in[2].gl_Position.xyz)) return;\n";
            break;
    }
    s += "WriteToSSBO();\n}\n";
    return s;
}

// The program index is m_primitive, plus 3 when clipping is on, so the rows must keep the order of
// the Primitive values and the clipping rows must form the second half.
constexpr GeometryVariant kVariants[6] = {
    {"points", 1, false}, {"lines", 2, false}, {"triangles", 3, false},
    {"points", 1, true},  {"lines", 2, true},  {"triangles", 3, true},
};

// The buffer name is deleted with its last owner. The deleter keeps the bare view pointer and goes
// through RunInViewFrame, because a GL name can be deleted only while its context is current.
std::shared_ptr<unsigned int> NewBuffer(KyvView* view, GLenum target, GLsizeiptr size, GLenum usage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    // Ownership is taken before the storage is allocated, so a failing check below still deletes
    // the name.
    std::shared_ptr<unsigned int> buffer(new unsigned int(name), [view, target](unsigned int* held) {
        std::unique_ptr<unsigned int> owned(held);
        if (*held == 0) return;
        RunInViewFrame(view, [target, held] {
            glBindBuffer(target, 0);
            glDeleteBuffers(1, held);
            GLCheck::Report();
        });
    });
    glBindBuffer(target, name);
    glBufferData(target, size, nullptr, usage);
    glBindBuffer(target, 0);
    KY_GL_CHECK();
    return buffer;
}

// Shader writes become visible to the buffer reads that follow.
void SyncShaderWrites()
{
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT | GL_ATOMIC_COUNTER_BARRIER_BIT);
}

std::uint32_t ReadCounter()
{
    // The driver may still hold primitives from glBegin/glEnd: neither the barrier nor the buffer read below
    // draws them, so they would be drawn later with the next batch's counter and parameters.
    glFlush();
    SyncShaderWrites();
    GLuint value = 0;
    glGetBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof value, &value);
    return value;
}

void WriteCounter(std::uint32_t value)
{
    glBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof value, &value);
}

}  // namespace

// m_currentProgram points into the object's own m_programs, so it is rebuilt from its index: a
// pointer to entry 4 of other becomes one to entry 4 here. The GL buffers are shared, so two
// copies must not pick at the same time.
KyvPickOperationAabbSsbo::KyvPickOperationAabbSsbo(const KyvPickOperationAabbSsbo& other)
    : KyvPickOperation(other),
      m_programs(other.m_programs),
      m_currentProgram(other.m_currentProgram ? &m_programs[other.m_currentProgram - other.m_programs.data()]
                                              : nullptr),
      m_counterBuffer(other.m_counterBuffer),
      m_storageBuffer(other.m_storageBuffer),
      m_paramBuffer(other.m_paramBuffer),
      m_pendingElementId(other.m_pendingElementId),
      m_continuesList(other.m_continuesList),
      m_uploadedStartCount(other.m_uploadedStartCount),
      m_uploadedPrimitiveIdOffset(other.m_uploadedPrimitiveIdOffset),
      m_uploadedPortion(other.m_uploadedPortion),
      m_runEnds(other.m_runEnds),
      m_capacity(other.m_capacity)
{
}

KyvPickOperationAabbSsbo& KyvPickOperationAabbSsbo::operator=(const KyvPickOperationAabbSsbo& other)
{
    if (this == &other) return *this;
    KyvPickOperationAabbSsbo copy(other);
    KyvPickOperation::operator=(copy);
    m_programs = copy.m_programs;
    // Rebased a second time, because the pointer in copy aims into a local object that is gone
    // after the return.
    m_currentProgram = copy.m_currentProgram ? &m_programs[copy.m_currentProgram - copy.m_programs.data()] : nullptr;
    m_counterBuffer = copy.m_counterBuffer;
    m_storageBuffer = copy.m_storageBuffer;
    m_paramBuffer = copy.m_paramBuffer;
    m_pendingElementId = copy.m_pendingElementId;
    m_continuesList = copy.m_continuesList;
    m_uploadedStartCount = copy.m_uploadedStartCount;
    m_uploadedPrimitiveIdOffset = copy.m_uploadedPrimitiveIdOffset;
    m_uploadedPortion = copy.m_uploadedPortion;
    m_runEnds = copy.m_runEnds;
    m_capacity = copy.m_capacity;
    return *this;
}

KyvPickOperationAabbSsbo::~KyvPickOperationAabbSsbo() = default;

bool KyvPickOperationAabbSsbo::IsAvailableGLVersion()
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // atof reads the leading number, so a string starting with 4.6.0 gives 4.6. Without a current
    // context the string is null and the answer is false. Storage buffers and the shaders'
    // #version 430 both need 4.3.
    return text && std::atof(text) >= 4.3;
}

void KyvPickOperationAabbSsbo::OnInitializeShader()
{
    KyvGLSLManager* glsl = m_view->GetWindowRenderingContext()->GetGlslMan();
    const KyvGLSLShaderObject vertex[2] = {glsl->CreateShaderObject(kBoxVertexSource, GL_VERTEX_SHADER),
                                           glsl->CreateShaderObject(kClipVertexSource, GL_VERTEX_SHADER)};
    const KyvGLSLShaderObject fragment = glsl->CreateShaderObject(kBoxFragmentSource, GL_FRAGMENT_SHADER);
    for (int i = 0; i < 6; ++i) {
        const KyvGLSLShaderObject geometry =
            glsl->CreateShaderObject(GeometrySource(kVariants[i]).c_str(), GL_GEOMETRY_SHADER);
        m_programs[i] = glsl->CreateProgramObject();
        m_programs[i].Attach(vertex[i / 3]);
        m_programs[i].Attach(geometry);
        m_programs[i].Attach(fragment);
        m_programs[i].Link();
    }
    KY_GL_CHECK();
    m_counterBuffer = NewBuffer(m_view, GL_ATOMIC_COUNTER_BUFFER, 4, GL_DYNAMIC_COPY);
    m_paramBuffer = NewBuffer(m_view, GL_UNIFORM_BUFFER, 12, GL_DYNAMIC_DRAW);
    m_storageBuffer =
        NewBuffer(m_view, GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(m_capacity) * 4, GL_DYNAMIC_READ);
}

void KyvPickOperationAabbSsbo::OnInitializeBuffer()
{
    m_currentProgram = nullptr;
    const GLuint zero[3] = {0, 0, 0};
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, *m_counterBuffer);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, *m_counterBuffer);
    glBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, 4, zero);
    glBindBuffer(GL_UNIFORM_BUFFER, *m_paramBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, *m_paramBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, 12, zero);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, *m_storageBuffer);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, *m_storageBuffer);
    KY_GL_CHECK();
    m_pendingElementId = 0;
    // These values mirror the zeros just uploaded. PrepairBuffer compares against them to skip
    // uploads, so the two must change together.
    m_uploadedStartCount = 0;
    m_uploadedPrimitiveIdOffset = 0;
    m_uploadedPortion = 0;
    m_continuesList = false;
    m_runEnds.clear();
    // Brings m_clipEnabled up to date. No program is bound yet, as BeginPick has set m_primitive
    // to PrimitiveNone.
    SyncClipSetting();
}

void KyvPickOperationAabbSsbo::LeaveCurrentProgram()
{
    glUseProgramObjectARB(0);
    m_currentProgram = nullptr;
}

void KyvPickOperationAabbSsbo::OnChangeCurrentPO()
{
    if (m_primitive == PrimitiveNone) return;
    KyvGLSLProgramObject* program = &m_programs[m_primitive + (m_clipEnabled ? 3 : 0)];
    if (program == m_currentProgram) return;
    try {
        LeaveCurrentProgram();
        m_currentProgram = program;
        program->Use();
    } catch (...) {
        // With no primitive set, a later clip change returns early instead of trying the failed
        // program again.
        m_primitive = PrimitiveNone;
        m_currentProgram = nullptr;
        throw;
    }
}

// Settling the previous batch must come first: RetrieveFromBuffer needs that batch's
// m_uploadedStartCount and m_uploadedPortion, which PrepairBuffer overwrites. m_primitiveCount
// already belongs to the new batch, as the room check in FlushRuns requires.
bool KyvPickOperationAabbSsbo::OnChangePrimitive()
{
    if (m_pendingElementId != 0)
        RetrieveFromBuffer(false);
    else if (!m_runEnds.empty())
        // A skipped batch examined nothing: the ids not read back must still leave room for this batch.
        FlushRuns(m_runEnds.back(), false);
    // Only a positive entry matches: the element was hit as a whole and another batch can add
    // nothing. An element with a negative entry goes on, since its list can still grow.
    if (!m_hits.empty() && m_hits.back() == static_cast<std::int32_t>(m_elementId)) return false;
    OnChangeCurrentPO();
    PrepairBuffer();
    m_pendingElementId = m_elementId;
    return true;
}

void KyvPickOperationAabbSsbo::PrepairBuffer()
{
    // The counter stands at the end of the last run, or at 0 without runs, and this batch starts
    // there.
    const std::uint32_t values[3] = {m_runEnds.empty() ? 0u : m_runEnds.back(), m_primitiveIdOffset,
                                     m_primitiveCount > 0 ? 1u : 0u};
    if (values[0] != m_uploadedStartCount || values[1] != m_uploadedPrimitiveIdOffset ||
        values[2] != m_uploadedPortion) {
        glBindBuffer(GL_UNIFORM_BUFFER, *m_paramBuffer);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, 12, values);
        m_uploadedStartCount = values[0];
        m_uploadedPrimitiveIdOffset = values[1];
        m_uploadedPortion = values[2];
    }
    // glBufferData discards the old contents, but no unread ids are lost: FlushRuns has already
    // read back the runs if this batch did not fit beside them. The buffer keeps its name, so
    // binding 2 stays valid. Growth goes to at least 1048576 ids, or 4 MiB.
    if (m_primitiveCount > m_capacity) {
        if (m_primitiveCount > 0x3FFFFFFFu) throw std::runtime_error("n is too large in CalcMinPow2()");
        const std::uint32_t capacity =
            m_primitiveCount < 1048576u ? 1048576u
                                        : static_cast<std::uint32_t>(CalcMinPow2(static_cast<int>(m_primitiveCount)));
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, *m_storageBuffer);
        glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(capacity) * 4, nullptr, GL_DYNAMIC_READ);
        KY_GL_CHECK();
        m_capacity = capacity;
    }
}

// Settles the pending batch. If it started at 10 and the counter now reads 14, it hit. For a
// portion the new entry in m_hits is made negative and 14 becomes the end of its run; for a whole
// element the entry stays positive and the counter returns to 10.
void KyvPickOperationAabbSsbo::RetrieveFromBuffer(bool final)
{
    const bool already = !m_hits.empty() && static_cast<std::uint32_t>(std::abs(m_hits.back())) == m_pendingElementId;
    std::uint32_t c = ReadCounter();
    if (c != m_uploadedStartCount) {
        if (!already) m_hits.push_back(static_cast<std::int32_t>(m_pendingElementId));
        if (m_uploadedPortion == 0) {
            // Whole elements use no storage: the counter goes back.
            c = m_uploadedStartCount;
        } else if (already) {
            // The element has its negative entry already, so a further batch only extends its run.
            // If that run was flushed meanwhile, the new one is marked to join the last list
            // instead of opening another.
            if (!m_runEnds.empty()) {
                m_runEnds.back() = c;
            } else {
                m_continuesList = true;
                m_runEnds.push_back(c);
            }
        } else {
            m_hits.back() = -m_hits.back();
            m_runEnds.push_back(c);
        }
    }
    m_pendingElementId = 0;
    FlushRuns(c, final);
}

// Leaves the runs in the buffer while the next batch is sure to fit behind them. With a capacity
// of 1048576, a count of 1000000 and a next batch of 60000, up to 1060000 slots may be needed, so
// the runs are read back first. The 64-bit sum cannot wrap.
void KyvPickOperationAabbSsbo::FlushRuns(std::uint32_t count, bool final)
{
    if (m_runEnds.empty() || (!final && static_cast<std::uint64_t>(m_primitiveCount) + count <= m_capacity)) {
        WriteCounter(count);
        return;
    }
    // A continued run goes into the existing last list and needs no new one: 3 lists and 2 runs
    // give 4 lists with m_continuesList and 5 without, so base below is 2 or 3.
    m_primitiveLists.resize(m_primitiveLists.size() + m_runEnds.size() - (m_continuesList ? 1 : 0));
    SyncShaderWrites();
    if (m_runEnds.size() == 1) {
        std::vector<unsigned int>& list = m_primitiveLists.back();
        const std::size_t before = list.size();
        list.resize(before + m_runEnds[0]);
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(m_runEnds[0]) * 4,
                           list.data() + before);
    } else {
        std::vector<unsigned int> data(m_runEnds.back());
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(data.size()) * 4, data.data());
        const std::size_t base = m_primitiveLists.size() - m_runEnds.size();
        for (std::size_t k = 0; k < m_runEnds.size(); ++k) {
            const std::uint32_t begin = k == 0 ? 0 : m_runEnds[k - 1];
            const std::uint32_t end = m_runEnds[k];
            // A run is recorded only after the counter has moved, so an empty one means the
            // bookkeeping is broken.
            if (begin == end) throw std::runtime_error("invalid portion");
            std::vector<unsigned int>& list = m_primitiveLists[base + k];
            list.insert(list.end(), data.begin() + begin, data.begin() + end);
        }
    }
    m_runEnds.clear();
    m_continuesList = false;
    // All slots are free again and the next batch starts at 0; PrepairBuffer derives the same 0
    // from the empty m_runEnds.
    WriteCounter(0);
}

bool KyvPickOperationAabbSsbo::OnRetrieveFromBuffer()
{
    try {
        RetrieveFromBuffer(true);
    } catch (...) {
        // The program is unbound on failure as well, so that later drawing does not run through
        // the pick shaders.
        LeaveCurrentProgram();
        throw;
    }
    LeaveCurrentProgram();
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return true;
}

}  // namespace Ky

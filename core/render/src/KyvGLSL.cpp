/*
 * Wraps ARB shader and program objects in shared handles whose GL names are deleted with a delay.
 * KyvGLSLManager creates objects only between OnBeginDraw and OnEndDraw; when the last owner of a
 * handle goes, the name is queued in m_released, and the begin or end of a drawing deletes the
 * queued names that the current context may delete. To get a working program, shaders are created
 * and attached, then the program is linked and put to use, and Disable must come before the next
 * Use.
 */
#include "kyrender/KyvGLSL.h"

#include <GL/glew.h>

#include <cstring>
#include <map>
#include <stdexcept>

#include "kygl/Wgl.h"
#include "kyrender/KyvGLException.h"

namespace Ky {

// The queue of names waiting for deletion, with the contexts they came from. The manager holds it
// by shared_ptr so that the deleters of the handles can refer to it weakly and notice when it is
// gone.
struct KyvGLSLManager::Released {
    // The context handles were made in; `gone` once it is deleted (a later context may get the same HGLRC).
    struct Maker {
        HGLRC context = nullptr;
        bool gone = false;
    };
    struct Handle {
        GLuint name = 0;
        std::shared_ptr<Maker> maker;
    };
    std::vector<Handle> handles;
    // Holds one Maker per context until OnContextTerminated removes it; handles keep theirs alive
    // beyond that.
    std::map<HGLRC, std::shared_ptr<Maker>> makers;

    std::shared_ptr<Maker> MakerOf(HGLRC context)
    {
        // operator[] adds a null entry for a context not seen before, which the next line fills.
        std::shared_ptr<Maker>& maker = makers[context];
        if (!maker) maker = std::make_shared<Maker>(Maker{context, false});
        return maker;
    }
};

namespace {

// Deletes the handles the current context made, and those whose context is gone; the others wait for theirs.
void DeleteOwn(std::vector<KyvGLSLManager::Released::Handle>& handles)
{
    // GL calls need a current context; without one the names stay queued.
    const HGLRC current = wglGetCurrentContext();
    if (!current) return;
    std::erase_if(handles, [current](const KyvGLSLManager::Released::Handle& h) {
        if (!h.maker->gone && h.maker->context != current) return false;
        glDeleteObjectARB(h.name);
        return true;
    });
}

// Reads and clears one pending error.
bool ErrorPending()
{
    return glGetError() != GL_NO_ERROR;
}

}  // namespace

KyvGLSLManager::KyvGLSLManager() : m_released(std::make_shared<Released>()) {}

// The copy gets a queue of its own, while handles that already exist go on reporting to the queue
// of the manager that made them.
KyvGLSLManager::KyvGLSLManager(const KyvGLSLManager& other)
    : m_drawing(other.m_drawing), m_released(std::make_shared<Released>(*other.m_released))
{
}

KyvGLSLManager& KyvGLSLManager::operator=(const KyvGLSLManager& other)
{
    if (this != &other) {
        m_drawing = other.m_drawing;
        *m_released = *other.m_released;
    }
    return *this;
}

KyvGLSLManager::~KyvGLSLManager() = default;

void KyvGLSLManager::OnBeginDraw(KyvRenderingContext*)
{
    m_drawing = true;
    ReleaseUnusedHandels();
}

void KyvGLSLManager::OnEndDraw(KyvRenderingContext*)
{
    // Names dropped during the drawing are deleted here, while its context can still be current.
    ReleaseUnusedHandels();
    m_drawing = false;
}

void KyvGLSLManager::ReleaseUnusedHandels()
{
    DeleteOwn(m_released->handles);
}

// Sets the flag in the Maker that the handles of this context share, then forgets the entry, so
// that MakerOf starts a new Maker if the same HGLRC value turns up again. A context that made
// nothing is ignored.
void KyvGLSLManager::OnContextTerminated(HGLRC context)
{
    const auto it = m_released->makers.find(context);
    if (it == m_released->makers.end()) return;
    it->second->gone = true;
    m_released->makers.erase(it);
}

// Tokens are equal as long as they come from the same living context; a later context with the
// same HGLRC yields a different pointer. Null means that no context is current.
std::shared_ptr<const void> KyvGLSLManager::GetCurrentContextToken()
{
    const HGLRC current = wglGetCurrentContext();
    if (!current) return nullptr;
    return m_released->MakerOf(current);
}

std::size_t KyvGLSLManager::GetReleasedCount() const
{
    return m_released->handles.size();
}

// Type 0 asks for a program object, any other value for a shader of that type.
std::shared_ptr<unsigned int> KyvGLSLManager::CreateObject(unsigned int shaderType)
{
    if (!m_drawing) throw std::runtime_error("not drawing");
    std::weak_ptr<Released> released = m_released;
    std::shared_ptr<Released::Maker> maker = m_released->MakerOf(wglGetCurrentContext());
    // The last owner may go while another context is current, or none, so the deleter calls no GL
    // and only queues the name with its Maker. The value starts at 0, which tells the deleter that
    // there is nothing to queue if creation fails.
    std::shared_ptr<unsigned int> handle(new unsigned int(0), [released, maker](unsigned int* h) {
        if (*h != 0) {
            if (auto alive = released.lock()) alive->handles.push_back({*h, maker});
        }
        delete h;
    });
    *handle = shaderType != 0 ? glCreateShaderObjectARB(shaderType) : glCreateProgramObjectARB();
    // If GL gave a name but also an error, the throw destroys the handle and its deleter queues
    // the name.
    if (*handle == 0 || ErrorPending()) throw KyvGLSLException("cannot create glsl object");
    return handle;
}

KyvGLSLProgramObject KyvGLSLManager::CreateProgramObject()
{
    return KyvGLSLProgramObject(CreateObject(0));
}

KyvGLSLShaderObject KyvGLSLManager::CreateShaderObject(const char* source, unsigned int shaderType)
{
    KyvGLSLShaderObject shader(CreateObject(shaderType));
    const GLint length = static_cast<GLint>(std::strlen(source));
    glShaderSourceARB(shader.GetHandle(), 1, &source, &length);
    if (ErrorPending()) throw KyvGLSLException("cannot set shader source");
    if (shader.Compile() != 0) throw KyvGLSLException("cannot compile shader code: " + shader.GetInfoLog());
    return shader;
}

// Returns 0 on success and -1 on failure, so the result must not be read as a bool. An error left
// by earlier calls is refused first, since it would be taken for a compile error.
int KyvGLSLShaderObject::Compile()
{
    if (ErrorPending()) throw std::runtime_error("errors occurred before compiling");
    glCompileShaderARB(GetHandle());
    GLint status = 0;
    glGetObjectParameterivARB(GetHandle(), GL_OBJECT_COMPILE_STATUS_ARB, &status);
    if (ErrorPending()) return -1;
    return status > 0 ? 0 : -1;
}

std::string KyvGLSLShaderObject::GetInfoLog() const
{
    GLint length = 0;
    glGetObjectParameterivARB(GetHandle(), GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length < 1) return std::string();
    // The extra zero byte ends the string whatever GL writes into the rest.
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetInfoLogARB(GetHandle(), length, nullptr, log.data());
    return std::string(log.data());
}

void KyvGLSLProgramObject::Attach(const KyvGLSLShaderObject& shader)
{
    // The copy shares the shader's handle, so its name is not queued for deletion while this
    // program object holds it.
    m_shaders.push_back(shader);
    glAttachObjectARB(GetHandle(), shader.GetHandle());
    if (ErrorPending()) throw KyvGLSLException("cannot attach shader object");
}

// Returns 0 once linked and -1 if an error was already pending, in which case no linking was
// tried. A failed link throws with the info log instead of returning.
int KyvGLSLProgramObject::Link()
{
    if (ErrorPending()) return -1;
    glLinkProgramARB(GetHandle());
    GLint status = 0;
    glGetObjectParameterivARB(GetHandle(), GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!ErrorPending() && status != 0) return 0;
    throw KyvGLSLException("cannot link shader object: " + GetInfoLog());
}

// Refuses to replace a program that is in use, even this one, so uses cannot nest and Disable has
// to come in between.
void KyvGLSLProgramObject::Use()
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (current != 0) throw std::runtime_error("cannot use program object: other program object is working");
    glUseProgramObjectARB(GetHandle());
    if (ErrorPending()) throw KyvGLSLException("cannot use program object");
}

// Takes whatever program is current out of use, not just this one.
void KyvGLSLProgramObject::Disable()
{
    glUseProgramObjectARB(0);
}

// Gives -1 for a name that is not an active uniform. GL ignores values set at location -1, so the
// setters below have no effect for such a name.
int KyvGLSLProgramObject::GetUniformLocation(const char* name) const
{
    return glGetUniformLocationARB(GetHandle(), name);
}
int KyvGLSLProgramObject::GetAttribLocation(const char* name) const
{
    return glGetAttribLocationARB(GetHandle(), name);
}

// The setters look the location up by name on each call, but GL stores the value in the program in
// use, so Use must come first. In the array forms count means vectors or matrices, not numbers:
// SetUniform3fv with a count of 2 reads 6 floats.
#define KY_UNIFORM(Name, Call, Params, Args)  \
    void KyvGLSLProgramObject::Name Params    \
    {                                         \
        Call(GetUniformLocation(name), Args); \
    }
// Lets a list with commas pass as the single argument Args.
#define KY_ARGS(...) __VA_ARGS__
KY_UNIFORM(SetUniform1f, glUniform1fARB, (const char* name, float v0), KY_ARGS(v0))
KY_UNIFORM(SetUniform2f, glUniform2fARB, (const char* name, float v0, float v1), KY_ARGS(v0, v1))
KY_UNIFORM(SetUniform3f, glUniform3fARB, (const char* name, float v0, float v1, float v2), KY_ARGS(v0, v1, v2))
KY_UNIFORM(SetUniform4f, glUniform4fARB, (const char* name, float v0, float v1, float v2, float v3),
           KY_ARGS(v0, v1, v2, v3))
KY_UNIFORM(SetUniform1i, glUniform1iARB, (const char* name, int v0), KY_ARGS(v0))
KY_UNIFORM(SetUniform2i, glUniform2iARB, (const char* name, int v0, int v1), KY_ARGS(v0, v1))
KY_UNIFORM(SetUniform3i, glUniform3iARB, (const char* name, int v0, int v1, int v2), KY_ARGS(v0, v1, v2))
KY_UNIFORM(SetUniform4i, glUniform4iARB, (const char* name, int v0, int v1, int v2, int v3), KY_ARGS(v0, v1, v2, v3))
KY_UNIFORM(SetUniform1fv, glUniform1fvARB, (const char* name, unsigned int count, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform2fv, glUniform2fvARB, (const char* name, unsigned int count, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform3fv, glUniform3fvARB, (const char* name, unsigned int count, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform4fv, glUniform4fvARB, (const char* name, unsigned int count, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform1iv, glUniform1ivARB, (const char* name, unsigned int count, const int* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform2iv, glUniform2ivARB, (const char* name, unsigned int count, const int* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform3iv, glUniform3ivARB, (const char* name, unsigned int count, const int* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetUniform4iv, glUniform4ivARB, (const char* name, unsigned int count, const int* v),
           KY_ARGS(static_cast<GLsizei>(count), v))
KY_UNIFORM(SetMatrix2fv, glUniformMatrix2fvARB,
           (const char* name, unsigned int count, unsigned char transpose, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), transpose, v))
KY_UNIFORM(SetMatrix3fv, glUniformMatrix3fvARB,
           (const char* name, unsigned int count, unsigned char transpose, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), transpose, v))
KY_UNIFORM(SetMatrix4fv, glUniformMatrix4fvARB,
           (const char* name, unsigned int count, unsigned char transpose, const float* v),
           KY_ARGS(static_cast<GLsizei>(count), transpose, v))
#undef KY_UNIFORM

void KyvGLSLProgramObject::SetAttrib1f(int index, float v0)
{
    // The attribute setters take an index from GetAttribLocation instead of a name, so they can be
    // called for each vertex between glBegin and glEnd without a lookup.
    glVertexAttrib1fARB(index, v0);
}
void KyvGLSLProgramObject::SetAttrib2f(int index, float v0, float v1)
{
    // GL fills components that are not given with 0, and the fourth with 1: (2, 3) becomes (2, 3,
    // 0, 1).
    glVertexAttrib2fARB(index, v0, v1);
}
void KyvGLSLProgramObject::SetAttrib3f(int index, float v0, float v1, float v2)
{
    glVertexAttrib3fARB(index, v0, v1, v2);
}
void KyvGLSLProgramObject::SetAttrib4f(int index, float v0, float v1, float v2, float v3)
{
    glVertexAttrib4fARB(index, v0, v1, v2, v3);
}
void KyvGLSLProgramObject::SetAttrib1fv(int index, const float* v)
{
    glVertexAttrib1fvARB(index, v);
}
void KyvGLSLProgramObject::SetAttrib2fv(int index, const float* v)
{
    glVertexAttrib2fvARB(index, v);
}
void KyvGLSLProgramObject::SetAttrib3fv(int index, const float* v)
{
    glVertexAttrib3fvARB(index, v);
}
void KyvGLSLProgramObject::SetAttrib4fv(int index, const float* v)
{
    // Reads four floats from v; the other array forms read as many as the digit in their name.
    glVertexAttrib4fvARB(index, v);
}

}  // namespace Ky

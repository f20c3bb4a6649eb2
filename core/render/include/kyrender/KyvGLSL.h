#pragma once
// GLSL shader and program objects: values that share one GL handle among copies; the last copy queues the handle
// in its manager, which deletes it at the next frame boundary of the context that made it (dropped when the manager
// is gone). Contexts sharing objects share one manager; a program deleted in another context than its own leaves
// the driver's per-context copies of it behind (llvmpipe then faults in a later draw of the making context).
#include <memory>
#include <string>
#include <vector>

#include "kywin32/WinTypes.h"

namespace Ky {

class KyvRenderingContext;
class KyvGLSLProgramObject;
class KyvGLSLShaderObject;

class KyvGLSLManager {
public:
    KyvGLSLManager();
    KyvGLSLManager(const KyvGLSLManager& other);
    KyvGLSLManager& operator=(const KyvGLSLManager& other);
    ~KyvGLSLManager();

    void OnBeginDraw(KyvRenderingContext* context);
    void OnEndDraw(KyvRenderingContext* context);
    bool IsDrawing() const { return m_drawing; }
    // The context is about to be deleted: what it made and lets go from now on is deleted at the next frame
    // boundary of any context of the manager.
    void OnContextTerminated(HGLRC context);
    // Stands for the current context until it is terminated; a later context with the same HGLRC gets another.
    std::shared_ptr<const void> GetCurrentContextToken();

    KyvGLSLProgramObject CreateProgramObject();
    KyvGLSLShaderObject CreateShaderObject(const char* source, unsigned int shaderType);

    // Handles waiting for deletion, in any context.
    std::size_t GetReleasedCount() const;

    struct Released;

private:
    void ReleaseUnusedHandels();
    std::shared_ptr<unsigned int> CreateObject(unsigned int shaderType);

    bool m_drawing = false;
    std::shared_ptr<Released> m_released;
};

class KyvGLSLShaderObject {
public:
    KyvGLSLShaderObject() = default;

    unsigned int GetHandle() const { return m_handle ? *m_handle : 0; }
    std::string GetInfoLog() const;

protected:
    friend class KyvGLSLManager;
    explicit KyvGLSLShaderObject(std::shared_ptr<unsigned int> handle) : m_handle(std::move(handle)) {}
    std::shared_ptr<unsigned int> m_handle;

private:
    int Compile();
};

class KyvGLSLProgramObject : public KyvGLSLShaderObject {
public:
    KyvGLSLProgramObject() = default;
    KyvGLSLProgramObject(const KyvGLSLProgramObject&) = default;
    KyvGLSLProgramObject(KyvGLSLProgramObject&&) = default;
    KyvGLSLProgramObject& operator=(const KyvGLSLProgramObject&) = default;
    KyvGLSLProgramObject& operator=(KyvGLSLProgramObject&&) = default;
    // The shaders go before the program's own handle.
    ~KyvGLSLProgramObject() { m_shaders.clear(); }

    void Attach(const KyvGLSLShaderObject& shader);
    int Link();
    void Use();
    void Enable() { Use(); }
    void Disable();

    int GetUniformLocation(const char* name) const;
    int GetAttribLocation(const char* name) const;

    void SetUniform1f(const char* name, float v0);
    void SetUniform2f(const char* name, float v0, float v1);
    void SetUniform3f(const char* name, float v0, float v1, float v2);
    void SetUniform4f(const char* name, float v0, float v1, float v2, float v3);
    void SetUniform1i(const char* name, int v0);
    void SetUniform2i(const char* name, int v0, int v1);
    void SetUniform3i(const char* name, int v0, int v1, int v2);
    void SetUniform4i(const char* name, int v0, int v1, int v2, int v3);
    void SetUniform1fv(const char* name, unsigned int count, const float* v);
    void SetUniform2fv(const char* name, unsigned int count, const float* v);
    void SetUniform3fv(const char* name, unsigned int count, const float* v);
    void SetUniform4fv(const char* name, unsigned int count, const float* v);
    void SetUniform1iv(const char* name, unsigned int count, const int* v);
    void SetUniform2iv(const char* name, unsigned int count, const int* v);
    void SetUniform3iv(const char* name, unsigned int count, const int* v);
    void SetUniform4iv(const char* name, unsigned int count, const int* v);
    void SetMatrix2fv(const char* name, unsigned int count, unsigned char transpose, const float* v);
    void SetMatrix3fv(const char* name, unsigned int count, unsigned char transpose, const float* v);
    void SetMatrix4fv(const char* name, unsigned int count, unsigned char transpose, const float* v);
    void SetAttrib1f(int index, float v0);
    void SetAttrib2f(int index, float v0, float v1);
    void SetAttrib3f(int index, float v0, float v1, float v2);
    void SetAttrib4f(int index, float v0, float v1, float v2, float v3);
    void SetAttrib1fv(int index, const float* v);
    void SetAttrib2fv(int index, const float* v);
    void SetAttrib3fv(int index, const float* v);
    void SetAttrib4fv(int index, const float* v);

    const std::vector<KyvGLSLShaderObject>& GetAttachedShaders() const { return m_shaders; }

private:
    friend class KyvGLSLManager;
    explicit KyvGLSLProgramObject(std::shared_ptr<unsigned int> handle) : KyvGLSLShaderObject(std::move(handle)) {}
    std::vector<KyvGLSLShaderObject> m_shaders;
};

}  // namespace Ky

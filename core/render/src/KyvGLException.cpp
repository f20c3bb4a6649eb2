/*
 * Reports OpenGL errors as exceptions or as a false result. Check and Report each take one error
 * from glGetError and write it to the debugger output, after which Check throws and Report returns
 * false.
 */
#include "kyrender/KyvGLException.h"

#include <GL/glew.h>

#include <windows.h>
#include <boost/format.hpp>
#include <cwchar>

namespace Ky {

// Code 1282 at a place called draw gives the message "GLError draw 0x0502".
KyvGLException::KyvGLException(unsigned int code, const std::string& where)
    : std::runtime_error((boost::format("GLError %s 0x%04x") % where % code).str()), m_where(where), m_code(code)
{
}

KyvGLException::~KyvGLException() = default;

KyvGLSLException::KyvGLSLException(const std::string& message) : std::runtime_error(message) {}

KyvGLSLException::~KyvGLSLException() = default;

namespace GLCheck {

namespace {
void Debug(GLenum code)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"GLError: %d\n", static_cast<int>(code));
    OutputDebugStringW(text);
}
}  // namespace

void Check(const char* where)
{
    // Reading the error also clears it, so a later check does not see it again.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return;
    Debug(code);
    throw KyvGLException(code, where);
}

bool Report()
{
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return true;
    Debug(code);
    return false;
}

}  // namespace GLCheck

}  // namespace Ky

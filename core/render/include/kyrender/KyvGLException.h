#pragma once
// GL failures as exceptions, and the check that code runs after GL work.
#include <stdexcept>
#include <string>

namespace Ky {

// A GL error code with the source position of the check that found it: "GLError <where> 0x<code>".
class KyvGLException : public std::runtime_error {
public:
    KyvGLException(unsigned int code, const std::string& where);
    ~KyvGLException() override;

    const std::string& GetWhere() const { return m_where; }
    unsigned int GetCode() const { return m_code; }

private:
    std::string m_where;
    unsigned int m_code;
};

// The failures of the GLSL objects.
class KyvGLSLException : public std::runtime_error {
public:
    explicit KyvGLSLException(const std::string& message);
    ~KyvGLSLException() override;
};

namespace GLCheck {
// Reads one error; a non-zero code goes to the debug output ("GLError: %d\n") and is thrown with `where`.
void Check(const char* where);
// The same words to the debug output only; true when there was no error (for checks that must not throw).
bool Report();
}  // namespace GLCheck

}  // namespace Ky

#define KY_GL_CHECK_STR2(x) #x
#define KY_GL_CHECK_STR(x) KY_GL_CHECK_STR2(x)
// The GL error check: each use reports its own file and line, as "<file>(<line>)".
#define KY_GL_CHECK() ::Ky::GLCheck::Check(__FILE__ "(" KY_GL_CHECK_STR(__LINE__) ")")
// A check at a fixed source position, for positions that callers rely on.
#define KY_GL_CHECK_AT(file, line) ::Ky::GLCheck::Check(file "(" KY_GL_CHECK_STR(line) ")")

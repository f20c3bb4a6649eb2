#pragma once
// The OpenGL driver's identification appended to a text file.
#include <iosfwd>

namespace Ky {

class KywOpenGLDumper {
public:
    KywOpenGLDumper() = default;
    KywOpenGLDumper(const KywOpenGLDumper&) = delete;
    KywOpenGLDumper& operator=(const KywOpenGLDumper&) = delete;

    // The time stamp, then the vendor, renderer, OpenGL and GLSL versions of a context made for the purpose.
    // Nothing is written when the file cannot be opened or no context can be had.
    void Dump(const wchar_t* path);

protected:
    void WriteTimeStamp(std::ostream& out) const;
};

}  // namespace Ky

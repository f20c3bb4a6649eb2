/*
 * Appends a time stamp and the driver's vendor, renderer, OpenGL and GLSL version strings to a
 * text file, using a tiny offscreen context for the query.
 */
#include "kyrender/OpenGLDumper.h"

#include <GL/glew.h>

#include <ostream>
#include <sstream>
#include <string>

#include "kyfoundation/DumpText.h"
#include "kygl/OffscreenContext.h"

#ifndef GL_SHADING_LANGUAGE_VERSION
#define GL_SHADING_LANGUAGE_VERSION 0x8B8C
#endif

namespace Ky {

void KywOpenGLDumper::Dump(const wchar_t* path)
{
    // Appending an empty string first shows whether the file can be written before a context is
    // created.
    if (!path || !detail::AppendTextModeFile(path, std::string())) return;
    // A context of its own, made current for the query and released with it.
    const auto context = kygl::OffscreenContext::Create(1, 1);
    if (!context) return;
    std::ostringstream text;
    WriteTimeStamp(text);
    const struct {
        GLenum name;
        const char* label;
    } strings[] = {{GL_VENDOR, "Vendor : "},
                   {GL_RENDERER, "Renderer : "},
                   {GL_VERSION, "OpenGL ver : "},
                   {GL_SHADING_LANGUAGE_VERSION, "GLSL ver  : "}};
    for (const auto& s : strings) {
        // glGetString returns null on an error; that entry is then left out, as a null pointer
        // must not be streamed.
        if (const GLubyte* value = glGetString(s.name))
            text << s.label << reinterpret_cast<const char*>(value) << std::endl;
    }
    detail::AppendTextModeFile(path, text.str());
}

void KywOpenGLDumper::WriteTimeStamp(std::ostream& out) const
{
    detail::WriteLocalTimeStamp(out);
}

}  // namespace Ky

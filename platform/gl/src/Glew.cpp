#include <GL/glew.h>

#include <string>

#include "kygl/OffscreenContext.h"

namespace kygl {

bool InitGlew(std::string* error)
{
    glewExperimental = GL_TRUE;
    const GLenum rc = glewInit();
    // Debian's GLEW is built for GLX; under EGL it loads the core entry points, then fails to find
    // an X display for the GLX extensions.
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    if (rc == GLEW_ERROR_NO_GLX_DISPLAY) return true;
#endif
    if (rc == GLEW_OK) return true;
    if (error) *error = reinterpret_cast<const char*>(glewGetErrorString(rc));
    return false;
}

}  // namespace kygl

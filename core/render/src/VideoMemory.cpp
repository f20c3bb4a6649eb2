// The adapter's memory as the GL driver tells it: NVIDIA's memory-info extension, else Mesa's GLX renderer
// query on an accelerated renderer. Nothing else reports it, so a software renderer stays unknown.
#include "kyrender/VideoMemory.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glew.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace Ky {

namespace {

constexpr GLenum kDedicatedVideoMemoryNVX = 0x9047;  // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, in kilobytes
constexpr int kRendererAcceleratedMESA = 0x8186;     // GLX_RENDERER_ACCELERATED_MESA
constexpr int kRendererVideoMemoryMESA = 0x8187;     // GLX_RENDERER_VIDEO_MEMORY_MESA, in megabytes

// Tries the single space-separated list first. A core-profile context returns null for it and
// raises a GL error, so the names are then fetched one by one by index.
bool HasExtension(std::string_view name)
{
    if (const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) {
        for (std::string_view rest(all); !rest.empty();) {
            const std::size_t end = rest.find(' ');
            // Compares whole words, so a name that is only the prefix of a longer one does not
            // match. For the last word find gives npos, and substr(0, npos) takes the rest.
            if (rest.substr(0, end) == name) return true;
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        return false;
    }
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && name == e) return true;
    }
    return false;
}

bool GetVideoMemoryViaNVX(unsigned& megabytes)
{
    std::printf("\tGetVideoMemoryViaNVX\n");
    if (HasExtension("GL_NVX_gpu_memory_info")) {
        // Clears errors left by earlier calls, including one HasExtension may have raised, so that
        // the check after the query speaks for the query alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLint kilobytes = 0;
        glGetIntegerv(kDedicatedVideoMemoryNVX, &kilobytes);
        // The value starts at 0 and a failed query leaves it there, so both tests must pass before
        // megabytes is written.
        if (glGetError() == GL_NO_ERROR && kilobytes > 0) {
            // Whole megabytes, rounded down: 8388608 kilobytes give 8192.
            megabytes = static_cast<unsigned>(kilobytes / 1024);
            std::printf("\t\tDedicatedVideoMemory: %u MB (%llu)\n", megabytes,
                        static_cast<unsigned long long>(kilobytes) * 1024);
            return true;
        }
    }
    std::printf("\t\tn/a\n");
    return false;
}

// Only when the current context is a GLX one: the library is then loaded already.
bool GetVideoMemoryViaGLXQueryRenderer(unsigned& megabytes)
{
    std::printf("\tGetVideoMemoryViaGLXQueryRenderer\n");
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so an EGL program
    // does not get GLX pulled in by the question.
    void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!glx) glx = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    bool found = false;
    if (glx) {
        using CurrentContext = void* (*)();
        using ProcAddress = void (*(*)(const GLubyte*))();
        using QueryInteger = int (*)(int, unsigned*);
        const auto current = reinterpret_cast<CurrentContext>(dlsym(glx, "glXGetCurrentContext"));
        const auto proc = reinterpret_cast<ProcAddress>(dlsym(glx, "glXGetProcAddressARB"));
        // The query reads the current renderer, so it is looked up only with a GLX context
        // current; otherwise it stays null and the test below short-circuits.
        const auto query = proc && current && current()
                               ? reinterpret_cast<QueryInteger>(
                                     proc(reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")))
                               : nullptr;
        unsigned accelerated = 0, memory = 0;
        // A renderer that is not accelerated reports system memory, which is no adapter's.
        if (query && query(kRendererAcceleratedMESA, &accelerated) && accelerated &&
            query(kRendererVideoMemoryMESA, &memory) && memory > 0) {
            megabytes = memory;
            // Widened before the shift, since 4096 MB is already 2^32 bytes and would overflow 32
            // bits.
            std::printf("\t\tdwVideoMemory: %u MB (%llu)\n", memory, static_cast<unsigned long long>(memory) << 20);
            found = true;
        }
        // A successful dlopen counts a reference even with RTLD_NOLOAD; this gives it back.
        dlclose(glx);
    }
    if (!found) std::printf("\t\tn/a\n");
    return found;
}

}  // namespace

// Returns -1 only when there is no current context. Unknown memory still returns 0 and leaves
// *megabytes untouched, so a caller should preset it to tell the two apart.
int QueryVideoMemory(double* megabytes)
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) {
        std::printf("ERROR: No current OpenGL context\n");
        std::fflush(stdout);
        return -1;
    }
    std::printf("\nGL Renderer: %s\n", renderer);
    unsigned found = 0;
    if ((GetVideoMemoryViaNVX(found) || GetVideoMemoryViaGLXQueryRenderer(found)) && megabytes)
        *megabytes = static_cast<double>(found);
    std::fflush(stdout);
    return 0;
}

}  // namespace Ky

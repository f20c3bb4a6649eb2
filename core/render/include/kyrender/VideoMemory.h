#pragma once
// How much memory the graphics adapter behind the current OpenGL context has.
namespace Ky {

// 0 with a current OpenGL context, -1 without one. `megabytes` is written only when the driver tells the
// adapter's dedicated memory (GL_NVX_gpu_memory_info, or GLX_MESA_query_renderer on an accelerated GLX
// renderer); otherwise it keeps the caller's value. Each step is reported on the standard output.
int QueryVideoMemory(double* megabytes);

}  // namespace Ky

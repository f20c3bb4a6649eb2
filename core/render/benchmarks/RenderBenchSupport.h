#pragma once
// What the render benchmarks share: the big sample mesh's path and the process's CPU clock (their GL work runs on
// llvmpipe's threads, so wall time alone says little on a busy machine).
#include <time.h>

#include <cstdlib>
#include <string>

namespace KyBench {

// big-mesh-v4.3dm, or the file KY_BIG_MESH names.
inline std::string BigMesh()
{
    if (const char* p = std::getenv("KY_BIG_MESH")) return p;
    return KY_BIG_MESH;
}

inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace KyBench

#pragma once
// Hands the heap's free pages back to the system (glibc; elsewhere nothing): a large request's freed records would
// otherwise stay resident, and fresh mappings made later could not reuse them.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KyHLR {

inline void handFreedMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace KyHLR

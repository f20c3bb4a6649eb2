#pragma once
// Hands the heap's free pages back to the system (glibc; elsewhere nothing): a large piece of work's freed records,
// or those of threads that are done, would otherwise stay resident, and later allocations elsewhere could not reuse
// them.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Ky {

inline void HandFreedMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Ky

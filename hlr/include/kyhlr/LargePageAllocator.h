#pragma once
// The hidden-line removal's large vectors: the shared huge-page allocator under the names its code uses.
#include "kyfoundation/HugePages.h"

namespace WindowQuery::Imple {

using Ky::LargePageAllocator;
using Ky::LargeVector;

}  // namespace WindowQuery::Imple

// The identifier-image dispatchers, and the refusal every direct-gray kernel without a gray rule shares.
#include "SliceKernel.h"

namespace Ky {

void ThrowUnsupportedGrayConversion()
{
    throw std::runtime_error("unsupported gray conversion type");
}

KY_SLICE_DISPATCH_INSTANCE(unsigned short, 1, NoSegment, UInt16)
KY_SLICE_DISPATCH_INSTANCE(unsigned short, 1, NoSegment, UInt32)
KY_SLICE_DISPATCH_INSTANCE(unsigned int, 1, NoSegment, UInt32)
KY_SLICE_DISPATCH_INSTANCE(unsigned long long, 1, NoSegment, UInt64)

}  // namespace Ky

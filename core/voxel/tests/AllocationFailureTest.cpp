// A failed allocation inside a parallel upsampling pass comes out of the pass as std::bad_alloc.
#include <gtest/gtest.h>

#include "kytest/Process.h"

TEST(IncreaseVoxelPass, AFailedAllocationInsideTheParallelPassThrowsBadAlloc)
{
    const KyTest::ProcessResult r = KyTest::RunProcess({KY_ALLOCATION_PROBE});
    EXPECT_EQ(r.exitCode, 0) << "1: a pass did not throw, 2: another exception, -1: killed (std::terminate)\n"
                             << r.errors;
}

#include <gtest/gtest.h>

#include <sched.h>

#include "kyfoundation/WindowsHelpers.h"

TEST(WindowsHelpers, NumberOfProcessorsIsTheLogicalCount)
{
    // The processors this process may run on.
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(Ky::GetNumberOfProcessors(), static_cast<DWORD>(CPU_COUNT(&set)));
    EXPECT_GE(Ky::GetNumberOfProcessors(), 1u);
}

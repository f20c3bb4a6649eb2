#include <gtest/gtest.h>

#include <unistd.h>

#include "kyfoundation/WindowsHelpers.h"

TEST(WindowsHelpers, NumberOfProcessorsIsTheLogicalCount)
{
    const DWORD n = Ky::GetNumberOfProcessors();
    EXPECT_GE(n, 1u);
    EXPECT_EQ(n, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
}

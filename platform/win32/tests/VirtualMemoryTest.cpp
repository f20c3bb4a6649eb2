#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "windows.h"

TEST(VirtualMemory, LargePageAllocationIsAlignedZeroedAndReleased)
{
    SIZE_T const large = GetLargePageMinimum();
    ASSERT_GT(large, 0u);
    SIZE_T const size = 3 * large;
    auto* const p = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % large, 0u);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size - 1], 0);
    std::memset(p, 0xAB, size);
    EXPECT_EQ(p[size / 2], 0xAB);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    // Released once: a second release is refused.
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST(VirtualMemory, UnsupportedRequestsFailWithInvalidParameter)
{
    struct Case {
        SIZE_T size;
        DWORD type;
        DWORD protect;
    };
    for (Case const c : {Case{0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE}, Case{4096, MEM_RESERVE, PAGE_READWRITE},
                         Case{4096, MEM_COMMIT | MEM_RESERVE, 0x02}}) {
        SetLastError(0);
        EXPECT_EQ(VirtualAlloc(nullptr, c.size, c.type, c.protect), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    void* const p = VirtualAlloc(nullptr, 100, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(VirtualFree(p, 100, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

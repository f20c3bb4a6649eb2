#include <gtest/gtest.h>

#include "windows.h"

TEST(Win32Types, WidthsAndPackingMacrosMatchWindows)
{
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(LONG_PTR), sizeof(void*));
    EXPECT_EQ(LOWORD(0x12345678), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678), 0x1234);
    EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

TEST(Win32Types, ModuleFromAddressFindsTheLibrary)
{
    EXPECT_NE(KyModuleFromAddress(reinterpret_cast<const void*>(&KyModuleFromAddress)), nullptr);
    EXPECT_EQ(KyModuleFromAddress(nullptr), nullptr);
}

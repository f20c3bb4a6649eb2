#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "kytest/TestData.h"

extern "C" const char* kyafx_ModuleTag();

TEST(Module, LoadsFromTheBuildLibraryFolder)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&kyafx_ModuleTag), &info), 0);
    EXPECT_EQ(std::filesystem::path(info.dli_fname).parent_path(), KyTest::BinaryDir() / "lib");
    EXPECT_STREQ(kyafx_ModuleTag(), "kyafx");
}

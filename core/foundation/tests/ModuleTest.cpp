#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "kytest/TestData.h"

extern "C" const char* Kyrandel_core_ModuleTag();

TEST(Module, LoadsFromTheBuildLibraryFolder)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&Kyrandel_core_ModuleTag), &info), 0);
    EXPECT_EQ(std::filesystem::path(info.dli_fname).parent_path(), KyTest::BinaryDir() / "lib");
    EXPECT_STREQ(Kyrandel_core_ModuleTag(), "Kyrandel_core");
}

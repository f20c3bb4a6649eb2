#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "kytest/Process.h"

namespace {

using Load3dmFn = bool (*)(const wchar_t*, void***, size_t*);
using Free3dmFn = bool (*)(void**);

struct Library {
    void* handle = dlopen(KY_QUORVIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Library()
    {
        if (handle) dlclose(handle);
    }
};

TEST(QuorvinModule, ExportsExactlyTheTwoFunctions)
{
    const auto nm = KyTest::RunProcess({"nm", "-D", "--defined-only", KY_QUORVIN_PATH});
    ASSERT_EQ(nm.exitCode, 0) << nm.errors;
    std::vector<std::string> exported;
    std::istringstream lines(nm.output);
    for (std::string address, kind, name; lines >> address >> kind >> name;)
        if (kind == "T" || kind == "W" || kind == "D" || kind == "B" || kind == "V") exported.push_back(name);
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, (std::vector<std::string>{"Free3dm", "Load3dm"}));
}

TEST(QuorvinModule, MissingFileLeavesTheCallersVariablesUntouched)
{
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto load = reinterpret_cast<Load3dmFn>(dlsym(lib.handle, "Load3dm"));
    auto release = reinterpret_cast<Free3dmFn>(dlsym(lib.handle, "Free3dm"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(release, nullptr);
    void** holder = reinterpret_cast<void**>(0x1234);
    size_t size = 77;
    EXPECT_FALSE(load(L"/no/such/file.3dm", &holder, &size));
    EXPECT_EQ(holder, reinterpret_cast<void**>(0x1234));
    EXPECT_EQ(size, 77u);
    EXPECT_TRUE(release(nullptr));
}

}  // namespace

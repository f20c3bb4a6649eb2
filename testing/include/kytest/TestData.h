#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace KyTest {

// The shared test data folder (KY_TESTDATA overrides the configured one).
std::filesystem::path TestDataDir();

// The file or folder below the test data folder, or nothing when it is absent.
std::optional<std::filesystem::path> FindTestData(const std::filesystem::path& relative);

// The installed 3dm oracle folder (with node_modules), or nothing when build.sh did not install it.
std::optional<std::filesystem::path> OracleDir();

// The source and build folders of this checkout.
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

}  // namespace KyTest

// Skips the current test with a message when the shared test data lacks `relative`;
// otherwise declares `var` as its absolute path.
#define KY_REQUIRE_TESTDATA(var, relative)                                                          \
    const auto var##_opt = ::KyTest::FindTestData(relative);                                        \
    if (!var##_opt) GTEST_SKIP() << "test data absent: " << (::KyTest::TestDataDir() / (relative)); \
    const std::filesystem::path& var = *var##_opt

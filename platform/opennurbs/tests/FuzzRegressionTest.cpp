// Inputs the fuzz targets found (tests/data/fuzz), read the way their target reads them: each must be refused
// cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

std::vector<std::filesystem::path> Inputs(const char* folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e :
         std::filesystem::directory_iterator(KyTest::SourceDir() / "platform/opennurbs/tests/data/fuzz" / folder))
        files.push_back(e.path());
    return files;
}

std::vector<unsigned char> Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Brep class data of a version-4 archive whose legacy counts add up beyond an int.
TEST(FuzzRegression, BrepRecordsAreRefusedWithoutOverflow)
{
    const auto files = Inputs("brep");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const auto bytes = Bytes(file);
        ASSERT_GT(bytes.size(), 1u);
        ON_Buffer buffer;
        buffer.Write(bytes.size() - 1, bytes.data() + 1);
        ON_BinaryArchiveBuffer archive(ON::read, &buffer);
        archive.SetArchive3dmVersion(4);
        archive.SetArchiveOpenNURBSVersion(200712190);
        ON_Brep brep;
        EXPECT_FALSE(brep.Read(archive)) << file;
    }
}

}  // namespace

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

// Class data of a version-4 archive as the topology target reads it (no chunk around it).
template <class T>
bool ReadClassData(const std::vector<unsigned char>& bytes, T& object)
{
    ON_Buffer buffer;
    buffer.Write(bytes.size() - 1, bytes.data() + 1);
    ON_BinaryArchiveBuffer archive(ON::read, &buffer);
    archive.SetArchive3dmVersion(4);
    archive.SetArchiveOpenNURBSVersion(200712190);
    return object.Read(archive);
}

// Brep class data of a version-4 archive whose legacy counts add up beyond an int.
TEST(FuzzRegression, BrepRecordsAreRefusedWithoutOverflow)
{
    const auto files = Inputs("brep");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const auto bytes = Bytes(file);
        ASSERT_GT(bytes.size(), 1u);
        ON_Brep brep;
        EXPECT_FALSE(ReadClassData(bytes, brep)) << file;
    }
}

// Mesh class data whose face, vertex and n-gon counts claim far more than the input holds: refused before any
// array is sized by them (they asked for gigabytes).
TEST(FuzzRegression, MeshCountsBeyondTheDataAreRefusedBeforeReserving)
{
    const auto files = Inputs("mesh");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const auto bytes = Bytes(file);
        ASSERT_GT(bytes.size(), 1u);
        ON_Mesh mesh;
        EXPECT_FALSE(ReadClassData(bytes, mesh)) << file;
        EXPECT_LT(mesh.m_F.Capacity(), 4096) << file;
        EXPECT_LT(mesh.m_V.Capacity(), 4096) << file;
    }
}

}  // namespace

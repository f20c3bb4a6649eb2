#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "DamagedCopies.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

using KyOpenNurbsTest::ReadBytes;
using KyOpenNurbsTest::ReadModel;

}  // namespace

// A bounded, seeded sample per file: every truncation must fail with a message, every flipped byte must either be
// caught with a message or leave a model that reads; none may crash (run under ASan with build.sh --asan).
TEST(ModelBadInput, TruncatedAndByteFlippedCopiesFailCleanly)
{
    const char* const files[] = {"3dm/V4/v4_example_file.3dm", "3dm/V5/v5_example_file.3dm",
                                 "3dm/V6/my_mesh_with_material.3dm", "3dm/V7/v7_my_brep.3dm",
                                 "3dm/samples/nested-blocks-v7.3dm"};
    int tested = 0;
    for (const char* name : files) {
        const auto file = KyTest::FindTestData(name);
        if (!file) continue;
        ++tested;
        const std::vector<unsigned char> original = ReadBytes(*file);
        ASSERT_GT(original.size(), 1000u) << name;
        {
            std::string log;
            ONX_Model model;
            ASSERT_TRUE(ReadModel(original, log, model)) << name << ": " << log;
        }
        KyOpenNurbsTest::ExpectDamagedCopiesFailCleanly(original, name, 20261215);
    }
    if (tested == 0) GTEST_SKIP() << "no 3dm test files under " << KyTest::TestDataDir();
}

TEST(ModelBadInput, HeaderAndVersionsAreChecked)
{
    struct Case {
        const char* what;
        std::string header;
        const char* message;
    };
    const Case cases[] = {
        {"not a 3dm file", "3D Geometry File Formax        4", "3dm header"},
        {"version 80", "3D Geometry File Format       80", "newer"},
        {"version 55", "3D Geometry File Format       55", "not a version openNURBS writes"},
        {"version 20", "3D Geometry File Format       20", "not a version openNURBS writes"},
        {"not a number", "3D Geometry File Format      4a", "not a number"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes(c.header.begin(), c.header.end());
        // An empty start section (4-byte length below version 50, 8-byte from 50 on), so that the version check
        // is what refuses the file.
        const int version = std::atoi(c.header.substr(24).c_str());
        bytes.insert(bytes.end(), {1, 0, 0, 0});
        bytes.insert(bytes.end(), version >= 50 ? 8 : 4, 0);
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(bytes, log, model)) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }
}

// The length of a chunk outside any other chunk is checked against the file before it is used; a version the
// reader refuses is refused before its first length is read.
TEST(ModelBadInput, LengthsBeyondTheFileAndNewerVersionsAllocateNothing)
{
    struct Case {
        const char* what;
        const char* header;
        std::uint64_t comment_length;
        const char* message;
    };
    const Case cases[] = {
        {"version 70, start section longer than the file", "3D Geometry File Format       70", 1ull << 40,
         "longer than the rest of the file"},
        {"version 4, start section longer than the file", "3D Geometry File Format        4", 0xFFFFFFF0ull,
         "longer than the rest of the file"},
        {"version 80 with a huge start section", "3D Geometry File Format       80", 1ull << 62, "newer"},
        {"version 90", "3D Geometry File Format       90", 16, "newer"},
    };
    for (const Case& c : cases) {
        const std::string header = c.header;
        std::vector<unsigned char> bytes(header.begin(), header.end());
        const int version = std::atoi(header.substr(24).c_str());
        bytes.insert(bytes.end(), {1, 0, 0, 0});
        for (int i = 0; i < (version >= 50 ? 8 : 4); ++i)
            bytes.push_back(static_cast<unsigned char>(c.comment_length >> (8 * i)));
        bytes.insert(bytes.end(), 16, 'x');
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(bytes, log, model)) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(model.m_3dm_file_version, version) << c.what;
    }
}

// A properties record of a version this reader does not know fails the read, and says so.
TEST(ModelBadInput, AnUnknownPropertiesRecordVersionIsReported)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V7/v7_my_points.3dm");
    std::vector<unsigned char> bytes = ReadBytes(file);
    const unsigned char revision_history[4] = {0x21, 0x80, 0x00, 0x20};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(revision_history), std::end(revision_history));
    ASSERT_NE(at, bytes.end());
    const size_t version_byte = static_cast<size_t>(at - bytes.begin()) + 4 + 8;
    ASSERT_EQ(bytes[version_byte], 0x10);
    bytes[version_byte] = 0x30;
    std::string log;
    ONX_Model model;
    EXPECT_FALSE(ReadModel(bytes, log, model));
    EXPECT_NE(log.find("damaged record 20008021"), std::string::npos) << log;
}

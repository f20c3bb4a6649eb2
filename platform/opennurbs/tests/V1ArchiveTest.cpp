#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DamagedCopies.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

using KyOpenNurbsTest::ReadBytes;
using KyOpenNurbsTest::ReadModel;

const char* const kV1Files[] = {"3dm/V1/v1_DeformSpheres.3dm", "3dm/V1/v1_Stearman.3dm",
                                "3dm/V1/v1_UntrimmedSurfaces.3dm", "3dm/V1/v1_five_solids.3dm",
                                "3dm/V1/v1_three_curves.3dm", "3dm/V1/v1_three_points.3dm"};

std::uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Where the top-level chunks end: a version-1 body has no end mark, so a copy cut there is a whole, shorter file.
std::set<size_t> TopLevelEnds(const std::vector<unsigned char>& b)
{
    std::set<size_t> ends = {32};
    size_t at = 32;
    while (at + 8 <= b.size()) {
        const std::uint32_t tc = U32(b, at);
        at += 8 + ((tc & 0x80000000u) ? 0 : U32(b, at + 4));
        ends.insert(at);
    }
    return ends;
}

std::vector<unsigned char> Version1(std::vector<unsigned char> body)
{
    // The header, then an empty start section.
    std::string text = "3D Geometry File Format        1";
    text.append("\x01\0\0\0\0\0\0\0", 8);
    text.append(body.begin(), body.end());
    return {text.begin(), text.end()};
}

}  // namespace

// Every truncation inside a chunk fails with a message; every flipped byte is caught with a message or leaves a
// model that reads; none may crash or read past the end (run under ASan with build.sh --asan).
TEST(V1Archive, TruncatedAndByteFlippedCopiesFailCleanly)
{
    int tested = 0;
    for (const char* name : kV1Files) {
        const auto file = KyTest::FindTestData(name);
        if (!file) continue;
        ++tested;
        const std::vector<unsigned char> original = ReadBytes(*file);
        {
            std::string log;
            ONX_Model model;
            ASSERT_TRUE(ReadModel(original, log, model)) << name << ": " << log;
            EXPECT_EQ(model.m_3dm_file_version, 1) << name;
        }
        const std::set<size_t> ends = TopLevelEnds(original);
        KyOpenNurbsTest::ExpectDamagedCopiesFailCleanly(original, name, 20261219, ends);
    }
    if (tested == 0) GTEST_SKIP() << "no version-1 test files under " << KyTest::TestDataDir();
}

// A spline's data chunk ends with a 16-bit CRC: a changed control point or a changed CRC is an error.
TEST(V1Archive, ABadChunkCrcIsAnError)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V1/v1_three_curves.3dm");
    const std::vector<unsigned char> original = ReadBytes(file);
    const unsigned char spline_data[4] = {0x09, 0x01, 0x01, 0x00};
    const auto found = std::search(original.begin(), original.end(), std::begin(spline_data), std::end(spline_data));
    ASSERT_NE(found, original.end());
    const size_t start = size_t(found - original.begin());
    const size_t end = start + 8 + U32(original, start + 4);
    struct Case {
        const char* what;
        size_t at;
    };
    const Case cases[] = {{"a byte of the last control point", end - 5}, {"a byte of the CRC", end - 1}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = original;
        bytes[c.at] ^= 0x10;
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(bytes, log, model)) << c.what;
        EXPECT_NE(log.find("bad CRC in chunk 00010109"), std::string::npos) << c.what << ": " << log;
    }
}

TEST(V1Archive, AStartSectionAloneIsAnEmptyModel)
{
    std::string log;
    ONX_Model model;
    EXPECT_TRUE(ReadModel(Version1({}), log, model)) << log;
    EXPECT_EQ(model.m_3dm_file_version, 1);
    EXPECT_EQ(model.m_object_table.Count(), 0);
}

// Objects this reader does not take refuse the file by name: nothing is dropped silently.
TEST(V1Archive, ObjectsNotReadAreNamed)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> chunk;
        const char* message;
    };
    const Case cases[] = {
        {"mesh", {0x15, 0x00, 0x10, 0x00, 4, 0, 0, 0, 0, 0, 0, 0}, "version-1 meshes are not read"},
        {"toolkit curve", {0x08, 0x00, 0x02, 0x00, 4, 0, 0, 0, 0, 0, 0, 0}, "old toolkit (chunk 00020008)"},
        {"curve without data", {0x08, 0x00, 0x01, 0x00, 0, 0, 0, 0}, "without its data chunk 00010108"},
        {"chunk past the end", {0x10, 0x00, 0x40, 0x00, 100, 0, 0, 0, 1, 2}, "longer than the rest of the file"},
        {"half a chunk header", {0x10, 0x00, 0x40}, "ends"},
    };
    for (const Case& c : cases) {
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(Version1(c.chunk), log, model)) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("(at byte"), std::string::npos) << c.what << ": " << log;
    }
}

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

// Reads a 3dm image from memory; the log collects the reasons.
bool ReadImage(const std::vector<unsigned char>& bytes, std::string& log_text)
{
    ON_Buffer buffer;
    buffer.Write(bytes.size(), bytes.data());
    ON_BinaryArchiveBuffer ar(ON::read3dm, &buffer);
    ON_TextLog log(log_text);
    ONX_Model model;
    return model.Read(ar, &log);
}

class BrepMeshBadInput : public testing::TestWithParam<const char*> {};

}  // namespace

// Files whose objects are breps and meshes: a bounded, seeded sample of truncated and byte-flipped copies must
// fail with a message or read, never crash (run under ASan with build.sh --asan).
TEST_P(BrepMeshBadInput, TruncatedAndByteFlippedCopiesFailCleanly)
{
    KY_REQUIRE_TESTDATA(file, GetParam());
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string log;
    ASSERT_TRUE(ReadImage(original, log)) << log;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<size_t> position(original.size() / 4, original.size() - 1);
    for (int i = 0; i < 40; ++i) {
        const size_t cut = position(random);
        std::string text;
        EXPECT_FALSE(ReadImage({original.begin(), original.begin() + static_cast<long>(cut)}, text)) << "cut at " << cut;
        EXPECT_FALSE(text.empty()) << "cut at " << cut;
    }
    for (int i = 0; i < 80; ++i) {
        std::vector<unsigned char> flipped = original;
        const size_t at = position(random);
        flipped[at] ^= static_cast<unsigned char>(0x81u << (i % 2));
        std::string text;
        if (!ReadImage(flipped, text)) {
            EXPECT_FALSE(text.empty()) << "byte " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BrepMeshBadInput,
                         testing::Values("3dm/V2/v2_my_brep.3dm", "3dm/V3/v3_my_trimmed_surface.3dm",
                                         "3dm/V4/v4_MechPartB.3dm", "3dm/V2/v2_my_mesh.3dm",
                                         "3dm/V3/v3_my_mesh_with_material.3dm"));

#pragma once
// Reading 3dm images from memory, and the seeded damage every reader of outside files must survive.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace KyOpenNurbsTest {

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a 3dm image from memory; the log collects the reasons.
inline bool ReadModel(const std::vector<unsigned char>& bytes, std::string& log_text, ONX_Model& model)
{
    ON_Buffer buffer;
    buffer.Write(bytes.size(), bytes.data());
    ON_BinaryArchiveBuffer ar(ON::read3dm, &buffer);
    ON_TextLog log(log_text);
    return model.Read(ar, &log);
}

// 60 truncations, each of which must fail with a message (cuts listed in `whole` leave a whole, shorter file and are
// passed over), and 140 flipped bits, each caught with a message or leaving a model that reads.
inline void ExpectDamagedCopiesFailCleanly(const std::vector<unsigned char>& original, const std::string& name,
                                           std::uint32_t seed, const std::set<size_t>& whole = {})
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> position(0, original.size() - 1);
    for (int i = 0; i < 60; ++i) {
        const size_t cut = position(random);
        if (whole.count(cut)) continue;
        std::vector<unsigned char> truncated(original.begin(), original.begin() + static_cast<long>(cut));
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(truncated, log, model)) << name << " cut at " << cut;
        EXPECT_FALSE(log.empty()) << name << " cut at " << cut;
    }
    for (int i = 0; i < 140; ++i) {
        std::vector<unsigned char> flipped = original;
        const size_t at = position(random);
        flipped[at] ^= static_cast<unsigned char>(1u << (i % 8));
        std::string log;
        ONX_Model model;
        if (!ReadModel(flipped, log, model)) {
            EXPECT_FALSE(log.empty()) << name << " byte " << at;
        }
    }
}

}  // namespace KyOpenNurbsTest

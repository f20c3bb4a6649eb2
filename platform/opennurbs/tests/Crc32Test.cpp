#include <gtest/gtest.h>

#include <omp.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "opennurbs.h"

namespace {

// The CRC of a run fed in pieces below a megabyte, each taken in one pass.
std::uint32_t PieceByPiece(std::uint32_t crc, const std::vector<unsigned char>& bytes, size_t count)
{
    constexpr size_t kPiece = 999'983;
    for (size_t at = 0; at < count; at += kPiece) crc = ON_CRC32(crc, std::min(kPiece, count - at), bytes.data() + at);
    return crc;
}

// Large runs are split between threads and their CRCs joined: the value is that of one pass, at every thread count,
// with any starting remainder, for lengths around the split sizes.
TEST(Crc32, LargeRunsGiveTheValueOfOnePassAtEveryThreadCount)
{
    constexpr size_t kBlock = size_t(16) << 20;  // the smallest block a thread takes
    std::vector<unsigned char> bytes(5 * kBlock + 7);
    std::mt19937 random(80);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    const int threads = omp_get_max_threads();
    for (size_t count :
         {size_t(0), size_t(1), 2 * kBlock - 1, 2 * kBlock, 2 * kBlock + 1, 3 * kBlock + 17, 5 * kBlock + 7})
        for (std::uint32_t start : {0u, 0x9E3779B9u}) {
            const std::uint32_t expected = PieceByPiece(start, bytes, count);
            for (int n : {1, 2, 3, 8}) {
                SCOPED_TRACE(testing::Message() << count << " bytes from " << start << " on " << n << " threads");
                omp_set_num_threads(n);
                EXPECT_EQ(ON_CRC32(start, count, bytes.data()), expected);
            }
        }
    omp_set_num_threads(threads);
    // An anchor: the CRC-32 of "123456789".
    EXPECT_EQ(ON_CRC32(0, 9, "123456789"), 0xCBF43926u);
}

// Every length from a few bytes to past several 64-byte steps, at every alignment and with any starting remainder,
// against zlib's table: the folding path (64 bytes and more) and its tail must give zlib's value.
TEST(Crc32, EqualsZlibAtEveryLengthAndAlignment)
{
    std::vector<unsigned char> bytes(4096 + 64);
    std::mt19937 random(32);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    int wrong = 0;
    for (size_t count = 0; count <= 1100; ++count)
        for (size_t offset = 0; offset < 16; offset += 3)
            for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x9E3779B9u}) {
                const unsigned char* at = bytes.data() + offset;
                const auto expected = static_cast<std::uint32_t>(crc32(start, at, static_cast<uInt>(count)));
                if (ON_CRC32(start, count, at) != expected && ++wrong <= 5)
                    ADD_FAILURE() << count << " bytes at offset " << offset << " from " << start;
            }
    EXPECT_EQ(wrong, 0);
    // Runs of all zeros and all ones, where a lane's carry-less products cancel or fill.
    for (const unsigned char fill : {0x00, 0xFF}) {
        const std::vector<unsigned char> same(4096 + 5, fill);
        EXPECT_EQ(ON_CRC32(7u, same.size(), same.data()),
                  static_cast<std::uint32_t>(crc32(7u, same.data(), static_cast<uInt>(same.size()))))
            << int(fill);
    }
}

}  // namespace

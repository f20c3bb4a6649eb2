/*
 * Checks the bounds of a reader over a ten, six or four byte block in memory. Positions from 0 up
 * to and including the block's size can be reached; a seek or read that would go further is
 * refused as a whole and leaves the position alone. Writing is refused too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "BinaryArchiveReader.h"

namespace {

TEST(BinaryArchiveReader, SeekingToTheEndIsAllowedAndBeyondItIsNot)
{
    const std::vector<unsigned char> block(10, 7);
    Ky::BinaryArchiveReader ar(block.data(), block.size());
    EXPECT_EQ(ar.CurrentPosition(), 0u);
    EXPECT_FALSE(ar.AtEnd());
    EXPECT_TRUE(ar.SeekFromStart(10));
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_FALSE(ar.SeekFromStart(11));
    EXPECT_EQ(ar.CurrentPosition(), 10u);
    EXPECT_FALSE(ar.SeekFromCurrentPosition(1));
    EXPECT_TRUE(ar.SeekFromCurrentPosition(-10));
    EXPECT_EQ(ar.CurrentPosition(), 0u);
    EXPECT_FALSE(ar.SeekFromCurrentPosition(-1));
    EXPECT_EQ(ar.CurrentPosition(), 0u);
}

TEST(BinaryArchiveReader, ExtremeOffsetsNeitherWrapNorMove)
{
    const std::vector<unsigned char> block(10, 7);
    Ky::BinaryArchiveReader ar(block.data(), block.size());
    ASSERT_TRUE(ar.SeekFromStart(5));
    // From 5 in ten bytes, -6 would land on -1 and 6 on 11, each one step too far. The extremes
    // catch careless arithmetic: negating the minimum, or adding 5 to the maximum, overflows
    // int64.
    for (const std::int64_t offset : {std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(), std::int64_t{-6}, std::int64_t{6}}) {
        EXPECT_FALSE(ar.SeekFromCurrentPosition(offset)) << offset;
        EXPECT_EQ(ar.CurrentPosition(), 5u) << offset;
    }
    EXPECT_FALSE(ar.SeekFromStart(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(ar.CurrentPosition(), 5u);
}

// The stream functions themselves, without the archive's sticky failure state.
struct Stream : Ky::BinaryArchiveReader {
    using Ky::BinaryArchiveReader::BinaryArchiveReader;
    using Ky::BinaryArchiveReader::Read;
    using Ky::BinaryArchiveReader::Write;
};

TEST(BinaryArchiveReader, AReadPastTheEndCopiesNothingAndLeavesThePosition)
{
    const std::vector<unsigned char> block = {1, 2, 3, 4, 5, 6};
    Stream ar(block.data(), block.size());
    unsigned char out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(ar.Read(0, out), 0u);
    EXPECT_EQ(ar.Read(4, out), 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(ar.CurrentPosition(), 4u);
    unsigned char more[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Two bytes are left, so asking for three gives 0, not a short count of 2; the untouched 9
    // shows that nothing was copied.
    EXPECT_EQ(ar.Read(3, more), 0u);
    EXPECT_EQ(more[0], 9);
    EXPECT_EQ(ar.CurrentPosition(), 4u);
    EXPECT_EQ(ar.Read(2, more), 2u);
    EXPECT_EQ(more[1], 6);
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_EQ(ar.Read(1, more), 0u);
}

TEST(BinaryArchiveReader, WritesNothing)
{
    const std::vector<unsigned char> block(4, 0);
    Stream ar(block.data(), block.size());
    // Both calls must report failure as well as leave the block unchanged.
    EXPECT_EQ(ar.Write(1, "x"), 0u);
    EXPECT_FALSE(ar.WriteByte(1, "x"));
    EXPECT_EQ(block[0], 0);
}

}  // namespace

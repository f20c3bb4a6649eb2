#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "kyfoundation/BinaryFile.h"
#include "kytest/TempDir.h"

namespace BF = Ky::BinaryFile;

namespace {

template <class F>
std::string ErrorOf(F f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

class BinaryFile : public KyTest::TempDirTest {};

}  // namespace

TEST_F(BinaryFile, WriteSeekReadAndSize)
{
    const auto path = m_tmp / "data.bin";
    {
        const auto file = BF::Open(path, BF::Mode::Write);
        EXPECT_EQ(BF::Size(file), 0u);
        const std::uint64_t value = 0x0102030405060708ull;
        BF::Write(file, &value, sizeof value);
        BF::Write(file, "abcd", 4);
        EXPECT_EQ(BF::Position(file), 12u);
        // Overwritten bytes still count in the recorded size.
        BF::Seek(file, 0, BF::Origin::Begin);
        BF::Write(file, "zz", 2);
        EXPECT_EQ(BF::Size(file), 14u);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 12u);

    const auto file = BF::Open(path, BF::Mode::Read);
    EXPECT_EQ(BF::Size(file), 12u);
    BF::Seek(file, -4, BF::Origin::End);
    char tail[4];
    BF::Read(file, tail, 4);
    EXPECT_EQ(std::string(tail, 4), "abcd");
    BF::Seek(file, 2, BF::Origin::Begin);
    BF::Seek(file, 1, BF::Origin::Current);
    unsigned char byte = 0;
    BF::Read(file, &byte, 1);
    EXPECT_EQ(byte, 0x05);  // little-endian bytes of the value, the first two overwritten
    // Reading past the end throws and leaves the handle usable.
    char rest[16];
    EXPECT_EQ(ErrorOf([&] { BF::Read(file, rest, sizeof rest); }), "end of file");
    BF::Seek(file, 0, BF::Origin::Begin);
    BF::Read(file, rest, 2);
    EXPECT_EQ(std::string(rest, 2), "zz");
}

TEST_F(BinaryFile, AppendKeepsTheContents)
{
    const auto path = m_tmp / "log.bin";
    std::ofstream(path, std::ios::binary) << "12345";
    const auto file = BF::Open(path, BF::Mode::Append);
    EXPECT_EQ(BF::Size(file), 5u);
    BF::Write(file, "67", 2);
    EXPECT_EQ(BF::Size(file), 7u);
}

TEST_F(BinaryFile, Errors)
{
    EXPECT_EQ(ErrorOf([&] { BF::Open(m_tmp / "missing", BF::Mode::Read); }), std::strerror(ENOENT));
    EXPECT_EQ(ErrorOf([&] { BF::Open(m_tmp / "x", static_cast<BF::Mode>(3)); }), "invalid mode");
    const std::shared_ptr<BF::FileHandle> none;
    EXPECT_EQ(ErrorOf([&] { BF::Size(none); }), "empty file");
    EXPECT_EQ(ErrorOf([&] { BF::Position(none); }), "empty file");
    EXPECT_EQ(ErrorOf([&] { BF::Seek(none, 0, BF::Origin::Begin); }), "empty file");
    char c;
    EXPECT_EQ(ErrorOf([&] { BF::Read(none, &c, 1); }), "empty file");
    EXPECT_EQ(ErrorOf([&] { BF::Write(none, &c, 1); }), "empty file");
    const auto file = BF::Open(m_tmp / "x", BF::Mode::Write);
    EXPECT_EQ(ErrorOf([&] { BF::Seek(file, 0, static_cast<BF::Origin>(9)); }), "invalid origin");
    EXPECT_EQ(ErrorOf([&] { BF::Seek(file, -5, BF::Origin::Begin); }), "cannot seek file");
    // Writing to a stream opened for reading.
    const auto reading = BF::Open(m_tmp / "x", BF::Mode::Read);
    EXPECT_EQ(ErrorOf([&] { BF::Write(reading, "a", 1); }), "cannot write file");
    EXPECT_EQ(BF::Size(reading), 0u);
}

TEST_F(BinaryFile, FileHeldOpenForWritingCanBeRead)
{
    const auto path = m_tmp / "held.bin";
    const auto writer = BF::Open(path, BF::Mode::Write);
    BF::Write(writer, "xy", 2);
    std::fflush(writer->m_stream);
    const auto reader = BF::Open(path, BF::Mode::Read);
    char text[2];
    BF::Read(reader, text, 2);
    EXPECT_EQ(std::string(text, 2), "xy");
}

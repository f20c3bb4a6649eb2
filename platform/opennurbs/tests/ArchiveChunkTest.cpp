#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace {

std::vector<unsigned char> Bytes(const ON_Buffer& b) { return {b.Data(), b.Data() + b.Size()}; }

std::uint32_t U32(const std::vector<unsigned char>& v, size_t at)
{
    std::uint32_t u;
    std::memcpy(&u, v.data() + at, 4);
    return u;
}

}  // namespace

TEST(ArchiveChunk, LongChunkCarriesLengthAndCrcOfItsDirectBytesOnly)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ASSERT_TRUE(ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0));
        ASSERT_TRUE(ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 2));  // nested: left out of the outer CRC
        ASSERT_TRUE(ar.WriteInt(7));
        ASSERT_TRUE(ar.EndWrite3dmChunk());
        ASSERT_TRUE(ar.EndWrite3dmChunk());
    }
    const auto v = Bytes(buffer);
    ASSERT_EQ(v.size(), 8u + 8 + (8 + 8 + 4 + 4) + 4);
    EXPECT_EQ(U32(v, 0), TCODE_ANONYMOUS_CHUNK);
    EXPECT_EQ(U32(v, 4), v.size() - 8);
    const int outer_direct[2] = {1, 0};
    EXPECT_EQ(U32(v, v.size() - 4), ON_CRC32(0, 8, outer_direct));
    EXPECT_EQ(U32(v, 20), 16u);  // nested length: 1, 2, 7 and the CRC
    const int zero = 0;
    EXPECT_EQ(ON_CRC32(0, 4, &zero), 0x2144DF1Cu);  // the CRC of an i32 0 payload
}

TEST(ArchiveChunk, ReadsBackNestedVersionedChunksAndSkipsUnreadFields)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 3);
        ar.WriteDouble(2.5);
        ar.WriteString(std::wstring(L"Gear \u30AE\u30A2 \U0001F600"));
        ar.WriteInt(99);  // a field that an older reader does not know
        ar.EndWrite3dmChunk();
        ar.BeginWrite3dmChunk(TCODE_ENDOFTABLE, 0);
        ar.EndWrite3dmChunk();
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    int major = 0, minor = 0;
    ASSERT_TRUE(ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 3);
    double d = 0;
    std::wstring s;
    ASSERT_TRUE(ar.ReadDouble(&d));
    ASSERT_TRUE(ar.ReadString(s));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, L"Gear \u30AE\u30A2 \U0001F600");
    ASSERT_TRUE(ar.EndRead3dmChunk());
    unsigned int tc = 0;
    int value = -1;
    ASSERT_TRUE(ar.BeginRead3dmChunk(&tc, &value));
    EXPECT_EQ(tc, TCODE_ENDOFTABLE);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ar.EndRead3dmChunk());
    EXPECT_EQ(ar.BadCRCCount(), 0);
    EXPECT_EQ(ar.CriticalErrorCount(), 0);
}

TEST(ArchiveChunk, BadCrcIsCountedAndReported)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0);
        ar.WriteInt(12345);
        ar.EndWrite3dmChunk();
    }
    std::vector<unsigned char> v = Bytes(buffer);
    v[16] ^= 0x40;  // inside the int
    ON_Buffer flipped;
    flipped.Write(v.size(), v.data());
    std::string log_text;
    ON_TextLog log(log_text);
    ON_BinaryArchiveBuffer ar(ON::read, &flipped);
    ar.SetErrorLog(&log);
    int major = 0, minor = 0, i = 0;
    ASSERT_TRUE(ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor));
    ASSERT_TRUE(ar.ReadInt(&i));
    ar.EndRead3dmChunk();
    EXPECT_EQ(ar.BadCRCCount(), 1);
    EXPECT_NE(log_text.find("CRC"), std::string::npos);
}

TEST(ArchiveChunk, WrongLengthsAndHugeCountsFailWithoutReadingPastTheChunk)
{
    struct Case {
        const char* what;
        std::uint32_t inner_length;  // stored length of the nested chunk
        int array_count;
    };
    const Case cases[] = {
        {"nested chunk longer than its parent", 1000, 1},
        {"array count beyond the bytes left", 12, 0x7FFFFFFF},
        {"negative count reads as empty", 12, -5},
    };
    for (const Case& c : cases) {
        ON_Buffer buffer;
        {
            ON_BinaryArchiveBuffer ar(ON::write, &buffer);
            ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0);
            ar.BeginWrite3dmChunk(TCODE_XDATA, 0);
            ar.WriteInt(c.array_count);
            ar.WriteDouble(1.0);
            ar.EndWrite3dmChunk();
            ar.EndWrite3dmChunk();
        }
        std::vector<unsigned char> v = Bytes(buffer);
        std::memcpy(v.data() + 20, &c.inner_length, 4);
        ON_Buffer bad;
        bad.Write(v.size(), v.data());
        std::string log_text;
        ON_TextLog log(log_text);
        ON_BinaryArchiveBuffer ar(ON::read, &bad);
        ar.SetErrorLog(&log);
        int major = 0, minor = 0;
        ASSERT_TRUE(ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor)) << c.what;
        unsigned int tc = 0;
        int length = 0;
        const bool inner = ar.BeginRead3dmChunk(&tc, &length);
        if (c.inner_length == 1000) {
            EXPECT_FALSE(inner) << c.what;
            EXPECT_NE(log_text.find("longer than the chunk"), std::string::npos) << c.what;
            continue;
        }
        ASSERT_TRUE(inner) << c.what;
        std::vector<double> a;
        const bool ok = ar.ReadArray(a);
        EXPECT_EQ(ok, c.array_count < 0) << c.what;
        EXPECT_TRUE(a.empty()) << c.what;
        ar.EndRead3dmChunk();
        EXPECT_TRUE(ar.EndRead3dmChunk()) << c.what;
    }
}

// Class data read outside every chunk (a bare object record) is bounded by the stream: a count beyond it fails
// without reserving room for it.
TEST(ArchiveChunk, OutsideEveryChunkTheBytesLeftAreTheStreamsRest)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.WriteInt(0x7FFFFFFF);
        ar.WriteDouble(1.0);
        ar.WriteDouble(2.0);
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    EXPECT_EQ(ar.BytesLeftInChunk(), 20u);
    std::vector<double> a;
    EXPECT_FALSE(ar.ReadArray(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(ar.BytesLeftInChunk(), 16u);
    ON_BinaryArchiveBuffer rest(ON::read, &buffer);
    double d[3];
    EXPECT_FALSE(rest.ReadDouble(3, d));
    EXPECT_EQ(rest.BytesLeftInChunk(), 0u);
}

TEST(ArchiveChunk, CompressedBufferRoundTripsStoredAndDeflated)
{
    for (size_t size : {size_t{0}, size_t{100}, size_t{200000}}) {
        std::vector<unsigned char> data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>((i * 7) % 13);
        ON_Buffer buffer;
        {
            ON_BinaryArchiveBuffer ar(ON::write, &buffer);
            ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0);
            ASSERT_TRUE(ar.WriteCompressedBuffer(size, data.data()));
            ar.EndWrite3dmChunk();
        }
        if (size > 128) {
            EXPECT_LT(buffer.Size(), size / 4);
        }
        ON_BinaryArchiveBuffer ar(ON::read, &buffer);
        int major = 0, minor = 0;
        ASSERT_TRUE(ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor));
        size_t n = 1;
        ASSERT_TRUE(ar.ReadCompressedBufferSize(&n));
        ASSERT_EQ(n, size);
        std::vector<unsigned char> back(n);
        int failed_crc = 1;
        ASSERT_TRUE(ar.ReadCompressedBuffer(n, back.data(), &failed_crc));
        EXPECT_EQ(failed_crc, 0);
        EXPECT_EQ(back, data);
        EXPECT_TRUE(ar.EndRead3dmChunk());
        EXPECT_EQ(ar.BadCRCCount(), 0);
    }
}

TEST(ArchiveChunk, StartSectionAndEndMarkFrameAVersion4File)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write3dm, &buffer);
        ASSERT_TRUE(ar.Write3dmStartSection(4, "hello"));
        ASSERT_TRUE(ar.Write3dmEndMark());
    }
    const auto v = Bytes(buffer);
    EXPECT_EQ(std::string(v.begin(), v.begin() + 32), "3D Geometry File Format        4");
    EXPECT_EQ(U32(v, v.size() - 12), TCODE_ENDOFFILE);
    EXPECT_EQ(U32(v, v.size() - 8), 4u);
    EXPECT_EQ(U32(v, v.size() - 4), v.size());

    ON_BinaryArchiveBuffer ar(ON::read3dm, &buffer);
    int version = 0;
    std::string comment;
    ASSERT_TRUE(ar.Read3dmStartSection(&version, comment));
    EXPECT_EQ(version, 4);
    EXPECT_EQ(comment.rfind("hello", 0), 0u);
    size_t length = 0;
    ASSERT_TRUE(ar.Read3dmEndMark(&length));
    EXPECT_EQ(length, v.size());
}

TEST(ArchiveChunk, BinaryFileReadsWhatItWrote)
{
    char name[] = "/tmp/on_binary_file_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    FILE* fp = ON::OpenFile(name, "wb");
    ASSERT_NE(fp, nullptr);
    {
        ON_BinaryFile f(ON::write, fp);
        f.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 2, 1);
        f.WriteString(std::string("abc"));
        f.EndWrite3dmChunk();
    }
    ON::CloseFile(fp);
    fp = ON::OpenFile(std::wstring(name, name + std::strlen(name)).c_str(), L"rb");
    ASSERT_NE(fp, nullptr);
    ON_BinaryFile f(ON::read, fp);
    int major = 0, minor = 0;
    std::string s;
    ASSERT_TRUE(f.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor));
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_TRUE(f.EndRead3dmChunk());
    EXPECT_EQ(s, "abc");
    EXPECT_TRUE(f.AtEnd());
    ON::CloseFile(fp);
    std::remove(name);
}

TEST(ArchiveChunk, ArraysOfValuesRoundTripIntoBothArrayKinds)
{
    ON_Buffer buffer;
    const std::vector<ON_3dPoint> points = {ON_3dPoint(1, 2, 3), ON_3dPoint(-4, 5.5, 1e300)};
    ON_SimpleArray<double> knots;
    for (int i = 0; i < 100000; ++i) knots.Append(i * 0.5);
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0);
        ar.WriteArray(points);
        ar.WriteArray(knots);
        ar.EndWrite3dmChunk();
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    int major = 0, minor = 0;
    ASSERT_TRUE(ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor));
    ON_SimpleArray<ON_3dPoint> p;
    std::vector<double> k;
    ASSERT_TRUE(ar.ReadArray(p));
    ASSERT_TRUE(ar.ReadArray(k));
    ASSERT_TRUE(ar.EndRead3dmChunk());
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p[1], points[1]);
    ASSERT_EQ(k.size(), 100000u);
    EXPECT_EQ(k[99999], 99999 * 0.5);
    EXPECT_EQ(ar.BadCRCCount(), 0);
}

// Writers before 6.0 of 2017-08-24 stored any non-zero byte for true; from then on only 0 and 1 are bools.
TEST(ArchiveChunk, BoolBytesOtherThanZeroAndOneDependOnTheWriter)
{
    struct Case {
        unsigned int writer;
        bool reads;
    };
    const Case cases[] = {{201001014u, true}, {2348834708u, true}, {2348836140u, false}, {0x8E007194u, false}};
    for (const Case& c : cases) {
        ON_Buffer buffer;
        const unsigned char two = 2;
        buffer.Write(1, &two);
        ON_BinaryArchiveBuffer ar(ON::read, &buffer);
        ar.SetArchive3dmVersion(60);
        ar.SetArchiveOpenNURBSVersion(c.writer);
        bool b = false;
        EXPECT_EQ(ar.ReadBool(&b), c.reads) << c.writer;
        if (c.reads) {
            EXPECT_TRUE(b) << c.writer;
        }
    }
}

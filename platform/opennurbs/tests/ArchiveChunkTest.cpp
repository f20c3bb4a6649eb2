#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace {

std::vector<unsigned char> Bytes(const ON_Buffer& b)
{
    return {b.Data(), b.Data() + b.Size()};
}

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

namespace {

// An anonymous chunk holding one compressed buffer of `data`.
std::vector<unsigned char> CompressedBufferArchive(const std::vector<unsigned char>& data)
{
    ON_Buffer buffer;
    ON_BinaryArchiveBuffer ar(ON::write, &buffer);
    ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 0);
    ar.WriteCompressedBuffer(data.size(), data.data());
    ar.EndWrite3dmChunk();
    return Bytes(buffer);
}

struct ReadBack {
    bool ok = false;
    int failed_crc = -1;
    std::vector<unsigned char> data;
};

ReadBack ReadCompressedBuffer(const std::vector<unsigned char>& archive)
{
    ON_Buffer buffer;
    buffer.Write(archive.size(), archive.data());
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ReadBack r;
    int major = 0, minor = 0;
    size_t n = 0;
    if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor) || !ar.ReadCompressedBufferSize(&n)) return r;
    r.data.assign(n, 0xA5);
    r.ok = ar.ReadCompressedBuffer(n, r.data.data(), &r.failed_crc);
    return r;
}

}  // namespace

// The stream's check is taken apart from zlib's inflate: every length, in the vector steps and their tails, and long
// runs of the largest byte value (the sums' worst case), must come back whole and unflagged.
TEST(ArchiveChunk, CompressedBuffersOfEveryLengthComeBackWhole)
{
    std::mt19937 random(102);
    std::vector<size_t> lengths;
    for (size_t n = 129; n <= 1200; ++n) lengths.push_back(n);
    for (size_t n : {5439, 5440, 5441, 3 * 5440 + 31, 16 * 5440 + 1, (1 << 20) + 13}) lengths.push_back(n);
    for (const bool ones : {false, true})
        for (size_t n : lengths) {
            std::vector<unsigned char> data(n, 0xFF);
            if (!ones)
                for (auto& b : data) b = static_cast<unsigned char>(random() % 7 == 0 ? 0xFF : random());
            const ReadBack r = ReadCompressedBuffer(CompressedBufferArchive(data));
            EXPECT_TRUE(r.ok && r.failed_crc == 0 && r.data == data) << n << " bytes" << (ones ? " of 0xFF" : "");
        }
}

// Megabytes whose deflated bytes fit in the buffer are inflated where they lie, at its end: however the ratio of
// output to input runs along the stream (fast first, fast last, even, a float mesh), every byte comes back, and a
// flipped byte anywhere in the stream ends as zlib's own checked inflate ends.
TEST(ArchiveChunk, CompressedBuffersInflatedWhereTheyLieComeBackWholeOrRefusedAsZlibWould)
{
    constexpr size_t kSize = size_t(1) << 20;
    std::mt19937 random(31);
    const struct {
        const char* name;
        std::function<unsigned char(size_t)> byte;
    } patterns[] = {
        {"zeros then noise", [&](size_t i) { return static_cast<unsigned char>(i < kSize / 2 ? 0 : random()); }},
        {"noise then zeros", [&](size_t i) { return static_cast<unsigned char>(i < kSize / 2 ? random() : 0); }},
        {"a short period with noise",
         [&](size_t i) { return static_cast<unsigned char>(i % 13 == 0 ? random() : (i * 7) % 251); }},
        {"floats of a torus",
         [&](size_t i) {
             const float f = static_cast<float>(100.0 * std::sin(double(i / 4) * 0.001) * std::cos(double(i / 4)));
             unsigned char b[4];
             std::memcpy(b, &f, 4);
             return b[i % 4];
         }},
    };
    for (const auto& pattern : patterns) {
        std::vector<unsigned char> data(kSize);
        for (size_t i = 0; i < kSize; ++i) data[i] = pattern.byte(i);
        const std::vector<unsigned char> archive = CompressedBufferArchive(data);
        ASSERT_LT(archive.size(), kSize) << pattern.name;
        const ReadBack whole = ReadCompressedBuffer(archive);
        EXPECT_TRUE(whole.ok && whole.failed_crc == 0 && whole.data == data) << pattern.name;

        std::vector<unsigned char> stream(compressBound(data.size()));
        uLongf streamSize = stream.size();
        ASSERT_EQ(compress2(stream.data(), &streamSize, data.data(), data.size(), 9), Z_OK);
        const auto at = std::search(archive.begin(), archive.end(), stream.begin(), stream.begin() + streamSize);
        ASSERT_NE(at, archive.end()) << pattern.name;
        const size_t start = static_cast<size_t>(at - archive.begin());
        for (size_t k = 0; k < 24; ++k) {
            // Through the stream, and each of its last eight bytes.
            const size_t p = k < 16 ? start + (streamSize - 1) * k / 15 : start + streamSize - 1 - (k - 16);
            std::vector<unsigned char> bad = archive;
            bad[p] ^= 0x04;
            std::vector<unsigned char> expected(data.size());
            uLongf produced = expected.size();
            const bool zlibGives =
                uncompress(expected.data(), &produced, bad.data() + start, streamSize) == Z_OK && produced == kSize;
            const ReadBack r = ReadCompressedBuffer(bad);
            EXPECT_EQ(r.ok, zlibGives) << pattern.name << ", byte " << p - start << " of " << streamSize;
            if (r.ok != zlibGives) continue;
            EXPECT_TRUE(zlibGives ? r.data == expected && r.failed_crc == (expected == data ? 0 : 1)
                                  : r.data == std::vector<unsigned char>(kSize, 0))
                << pattern.name << ", byte " << p - start;
        }
    }
}

// A flipped byte anywhere in the deflate stream (header, codes, the Adler-32 trailer) ends as zlib's own checked
// inflate ends: refused with the buffer zeroed where zlib refuses; where zlib gives data, that data, with a bad CRC
// told if it is not the original. A flipped CRC of the buffer only tells.
TEST(ArchiveChunk, AFlippedByteInACompressedBufferEndsAsZlibsCheckedInflate)
{
    std::vector<unsigned char> data(4000);
    std::mt19937 random(7);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i % 3 ? (i * i) % 251 : random());
    const std::vector<unsigned char> archive = CompressedBufferArchive(data);
    std::vector<unsigned char> stream(compressBound(data.size()));
    uLongf streamSize = stream.size();
    ASSERT_EQ(compress2(stream.data(), &streamSize, data.data(), data.size(), 9), Z_OK);
    stream.resize(streamSize);
    const auto at = std::search(archive.begin(), archive.end(), stream.begin(), stream.end());
    ASSERT_NE(at, archive.end());
    const size_t start = static_cast<size_t>(at - archive.begin());
    int refused = 0;
    for (size_t p = start; p < start + stream.size(); ++p)
        for (const unsigned char mask : {0x01, 0x80}) {
            std::vector<unsigned char> bad = archive;
            bad[p] ^= mask;
            std::vector<unsigned char> expected(data.size());
            uLongf produced = expected.size();
            const int zrc = uncompress(expected.data(), &produced, bad.data() + start, stream.size());
            const bool zlibGives = zrc == Z_OK && produced == data.size();
            const ReadBack r = ReadCompressedBuffer(bad);
            SCOPED_TRACE(testing::Message() << "byte " << p - start << " of " << stream.size() << " ^ " << int(mask));
            EXPECT_EQ(r.ok, zlibGives);
            if (zlibGives) {
                EXPECT_EQ(r.data, expected);
                EXPECT_EQ(r.failed_crc, expected == data ? 0 : 1);
            } else {
                ++refused;
                EXPECT_EQ(r.data, std::vector<unsigned char>(data.size(), 0));
            }
        }
    EXPECT_GT(refused, 0);

    std::uint32_t crc = ON_CRC32(0, data.size(), data.data());
    unsigned char crcBytes[4];
    std::memcpy(crcBytes, &crc, 4);
    const auto crcAt = std::search(archive.begin(), archive.end(), crcBytes, crcBytes + 4);
    ASSERT_NE(crcAt, archive.end());
    std::vector<unsigned char> badCrc = archive;
    badCrc[static_cast<size_t>(crcAt - archive.begin())] ^= 0x10;
    const ReadBack r = ReadCompressedBuffer(badCrc);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.failed_crc, 1);
    EXPECT_EQ(r.data, data);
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

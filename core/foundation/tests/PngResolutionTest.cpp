// PNG files built chunk by chunk, their resolution rewritten in place and read back by Qt.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyfoundation/PngResolution.h"
#include "kytest/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutBigEndian(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

std::uint32_t BigEndian(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void Chunk(Bytes& png, const char* type, const Bytes& data)
{
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    PutBigEndian(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes Phys(std::uint32_t x, std::uint32_t y)
{
    Bytes d;
    PutBigEndian(d, x);
    PutBigEndian(d, y);
    d.push_back(1);
    return d;
}

// A 2 x 1 grey image; `before` chunks come before IDAT, `after` ones between IDAT and IEND.
Bytes MakePng(const std::vector<std::pair<const char*, Bytes>>& before,
              const std::vector<std::pair<const char*, Bytes>>& after = {})
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(header, 2);
    PutBigEndian(header, 1);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
    Chunk(png, "IHDR", header);
    for (const auto& [type, data] : before) Chunk(png, type, data);
    const Bytes raw = {0, 40, 200};  // filter byte, two pixels
    uLongf size = compressBound(raw.size());
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), raw.size());
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    for (const auto& [type, data] : after) Chunk(png, type, data);
    Chunk(png, "IEND", {});
    return png;
}

Bytes Text(const std::string& keyword, const std::string& text)
{
    Bytes d(keyword.begin(), keyword.end());
    d.push_back(0);
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

class PngResolution : public KyTest::TempDirTest {
protected:
    std::filesystem::path Write(const Bytes& bytes)
    {
        const auto path = m_tmp / "image.png";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static Bytes Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(PngResolution, NinetySixDpiIs3779PixelsPerMetreReadBackByQt)
{
    // A text chunk that holds the tag "pHYs" and "IDAT" followed by bytes, and is long enough that the real
    // chunk lies beyond the first kilobyte.
    const std::string text = "pHYs\x01\x02\x03\x04 IDAT " + std::string(2000, 'x');
    const Bytes before = MakePng({{"tEXt", Text("Comment", text)}, {"pHYs", Phys(1000, 2000)}});
    const auto path = Write(before);
    ASSERT_TRUE(Ky::KywModifyPngResolution(path.wstring().c_str(), 96, 96));
    const Bytes after = Read(path);
    ASSERT_EQ(after.size(), before.size());
    // Only the pHYs chunk's data and CRC changed.
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) last = i, first = first ? first : i;
    const std::size_t phys = std::string(before.begin(), before.end()).rfind("pHYs");
    EXPECT_GE(first, phys + 4);
    EXPECT_LT(last, phys + 17);
    EXPECT_EQ(BigEndian(&after[phys + 4]), 3779u);
    EXPECT_EQ(BigEndian(&after[phys + 8]), 3779u);
    EXPECT_EQ(after[phys + 12], 1);
    EXPECT_EQ(BigEndian(&after[phys + 13]), crc32(0, &after[phys], 13));

    const QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.dotsPerMeterX(), 3779);
    EXPECT_EQ(image.dotsPerMeterY(), 3779);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 200);
    EXPECT_EQ(image.text("Comment").toStdString().substr(0, 4), "pHYs");
}

TEST_F(PngResolution, ResolutionsDifferPerAxis)
{
    const auto path = Write(MakePng({{"pHYs", Phys(1, 1)}}));
    ASSERT_TRUE(Ky::KywModifyPngResolution(path.wstring().c_str(), 300, 72));
    const QImage image(QString::fromStdString(path.string()));
    EXPECT_EQ(image.dotsPerMeterX(), 11811);
    EXPECT_EQ(image.dotsPerMeterY(), 2834);
}

TEST_F(PngResolution, FilesWithoutAChunkBeforeTheImageDataAreLeftAlone)
{
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"no pHYs", MakePng({{"tEXt", Text("Comment", "pHYs\x01\x02\x03\x04\x05\x06\x07\x08\x09")}})},
        {"pHYs after IDAT", MakePng({}, {{"pHYs", Phys(1000, 1000)}})},
        {"pHYs of the wrong length", MakePng({{"pHYs", Bytes(4, 0)}})},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 9, 'p', 'H', 'Y', 's'}},
        {"empty", Bytes{}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto path = Write(bytes);
        EXPECT_FALSE(Ky::KywModifyPngResolution(path.wstring().c_str(), 96, 96));
        EXPECT_EQ(Read(path), bytes);
    }
    EXPECT_FALSE(Ky::KywModifyPngResolution((m_tmp / "missing.png").wstring().c_str(), 96, 96));
}

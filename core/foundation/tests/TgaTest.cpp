// TGA files built here byte by byte, read back, and written and read again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyrender/WindowsHelpers.h"
#include "kytest/TempDir.h"

using Ky::LoadTGA;
using Ky::SaveTGA;

namespace {

using Bytes = std::vector<BYTE>;

struct TgaFile {
    BYTE imageType = 2;
    BYTE colorMapType = 0;
    WORD mapLength = 0;
    BYTE entrySize = 0;
    WORD width = 3;
    WORD height = 2;
    BYTE depth = 24;
    BYTE descriptor = 0;
    Bytes id;
    Bytes colorMap;
    Bytes pixels;

    Bytes Encode() const
    {
        Bytes b = {static_cast<BYTE>(id.size()),
                   colorMapType,
                   imageType,
                   0,
                   0,
                   static_cast<BYTE>(mapLength),
                   static_cast<BYTE>(mapLength >> 8),
                   entrySize,
                   0,
                   0,
                   0,
                   0,
                   static_cast<BYTE>(width),
                   static_cast<BYTE>(width >> 8),
                   static_cast<BYTE>(height),
                   static_cast<BYTE>(height >> 8),
                   depth,
                   descriptor};
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), colorMap.begin(), colorMap.end());
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// The picture's rows from the top, as the image holds them.
std::vector<Bytes> RowsOf(const CImage& image)
{
    std::vector<Bytes> rows;
    const std::size_t n = static_cast<std::size_t>(image.GetWidth()) * image.GetBPP() / 8;
    for (int y = 0; y < image.GetHeight(); ++y) {
        const BYTE* p = static_cast<const BYTE*>(image.GetPixelAddress(0, y));
        rows.emplace_back(p, p + n);
    }
    return rows;
}

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Tga : public KyTest::TempDirTest {
protected:
    std::wstring Write(const Bytes& bytes, const char* name = "image.tga")
    {
        const auto path = m_tmp / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.wstring();
    }
};

// 3 x 2 pictures: the top row first, each pixel as the file stores it.
const std::vector<Bytes> kTop24 = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}};
const std::vector<Bytes> kTop16 = {{1, 2, 3, 4, 5, 6}, {11, 12, 13, 14, 15, 16}};
const std::vector<Bytes> kTop32 = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                   {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}};
const std::vector<Bytes> kTop8 = {{0, 1, 2}, {2, 1, 0}};

// Rows as stored: bottom row first unless the descriptor's bit 5 puts the top row first.
Bytes Stored(const std::vector<Bytes>& top, BYTE descriptor)
{
    return descriptor & 0x20 ? Concat(top) : Concat({top[1], top[0]});
}

}  // namespace

TEST_F(Tga, UncompressedImagesLoadTheSameFromEitherRowOrder)
{
    const Bytes map24 = {10, 20, 30, 40, 50, 60, 70, 80, 90};  // blue, green, red of entries 0 to 2
    struct Case {
        const char* name;
        BYTE type, depth, colorMapType, entrySize;
        WORD mapLength;
        Bytes map;
        const std::vector<Bytes>* top;
    } cases[] = {
        {"true colour 24", 2, 24, 0, 0, 0, {}, &kTop24},
        {"true colour 16", 2, 16, 0, 0, 0, {}, &kTop16},
        {"true colour 32", 2, 32, 0, 0, 0, {}, &kTop32},
        {"true colour with a map to skip", 2, 24, 1, 16, 2, {1, 2, 3, 4}, &kTop24},
        {"colour-mapped", 1, 8, 1, 24, 3, map24, &kTop8},
        {"grey", 3, 8, 0, 0, 0, {}, &kTop8},
    };
    for (const Case& c : cases) {
        for (const BYTE descriptor : {BYTE(0), BYTE(0x20)}) {
            SCOPED_TRACE(std::string(c.name) + (descriptor ? ", top-down" : ", bottom-up"));
            TgaFile f;
            f.imageType = c.type;
            f.depth = c.depth;
            f.colorMapType = c.colorMapType;
            f.entrySize = c.entrySize;
            f.mapLength = c.mapLength;
            f.colorMap = c.map;
            f.descriptor = descriptor;
            f.id = {'i', 'd'};
            f.pixels = Stored(*c.top, descriptor);
            CImage image;
            ASSERT_TRUE(LoadTGA(Write(f.Encode()), image));
            EXPECT_EQ(image.GetWidth(), 3);
            EXPECT_EQ(image.GetHeight(), 2);
            EXPECT_EQ(image.GetBPP(), c.depth);
            EXPECT_FALSE(image.HasAlphaChannel());
            EXPECT_EQ(RowsOf(image), *c.top);
            if (c.depth == 8) {
                RGBQUAD table[3] = {};
                image.GetColorTable(0, 3, table);
                for (int i = 0; i < 3; ++i) {
                    const BYTE expected[3] = {c.type == 1 ? map24[3 * i] : BYTE(i),
                                              c.type == 1 ? map24[3 * i + 1] : BYTE(i),
                                              c.type == 1 ? map24[3 * i + 2] : BYTE(i)};
                    EXPECT_EQ(table[i].rgbBlue, expected[0]) << i;
                    EXPECT_EQ(table[i].rgbGreen, expected[1]) << i;
                    EXPECT_EQ(table[i].rgbRed, expected[2]) << i;
                }
            }
        }
    }
}

TEST_F(Tga, RunLengthPacketsRunAcrossRowsAndStopAtTheImagesEnd)
{
    // Pixels of 3 bytes: a run of 4 (the bottom row and the first pixel of the top row), then 2 raw ones.
    const Bytes a = {1, 2, 3}, b = {4, 5, 6}, c = {7, 8, 9};
    Bytes packets = {0x83};
    packets.insert(packets.end(), a.begin(), a.end());
    packets.push_back(0x01);
    packets.insert(packets.end(), b.begin(), b.end());
    packets.insert(packets.end(), c.begin(), c.end());
    const std::vector<Bytes> top = {Concat({a, b, c}), Concat({a, a, a})};
    // The same picture with a last run of 128 that runs far past the end: cut at the last pixel.
    Bytes overlong = {0x83};
    overlong.insert(overlong.end(), a.begin(), a.end());
    overlong.push_back(0x00);
    overlong.insert(overlong.end(), b.begin(), b.end());
    overlong.push_back(0xFF);
    overlong.insert(overlong.end(), c.begin(), c.end());
    const std::vector<Bytes> overlongTop = {Concat({a, b, c}), Concat({a, a, a})};
    // Top-down: the first stored row is the top one.
    Bytes topFirst = {0x02};
    topFirst.insert(topFirst.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    topFirst.push_back(0x82);
    topFirst.insert(topFirst.end(), c.begin(), c.end());
    const std::vector<Bytes> topFirstTop = {Concat({a, b, c}), Concat({c, c, c})};
    struct Case {
        const char* name;
        BYTE descriptor;
        const Bytes* packets;
        const std::vector<Bytes>* top;
    } cases[] = {{"run across a row end", 0, &packets, &top},
                 {"run past the end", 0, &overlong, &overlongTop},
                 {"top-down", 0x20, &topFirst, &topFirstTop}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TgaFile f;
        f.imageType = 10;
        f.pixels = *k.packets;
        f.descriptor = k.descriptor;
        CImage image;
        ASSERT_TRUE(LoadTGA(Write(f.Encode()), image));
        EXPECT_EQ(RowsOf(image), *k.top);
    }
}

TEST_F(Tga, RunLengthColorMappedAndOtherDepths)
{
    const Bytes map24 = {10, 20, 30, 40, 50, 60};
    struct Case {
        BYTE type, depth, colorMapType, entrySize;
        WORD mapLength;
        Bytes map, packets;
        std::vector<Bytes> top;
    } cases[] = {
        {9, 8, 1, 24, 2, map24, {0x82, 1, 0x02, 0, 1, 0}, {{0, 1, 0}, {1, 1, 1}}},
        {10, 16, 0, 0, 0, {}, {0x85, 7, 9}, {{7, 9, 7, 9, 7, 9}, {7, 9, 7, 9, 7, 9}}},
        {10,
         32,
         0,
         0,
         0,
         {},
         {0x82, 1, 2, 3, 4, 0x82, 5, 6, 7, 8},
         {{5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        TgaFile f;
        f.imageType = c.type;
        f.depth = c.depth;
        f.colorMapType = c.colorMapType;
        f.entrySize = c.entrySize;
        f.mapLength = c.mapLength;
        f.colorMap = c.map;
        f.pixels = c.packets;
        CImage image;
        ASSERT_TRUE(LoadTGA(Write(f.Encode()), image));
        EXPECT_EQ(image.GetBPP(), c.depth);
        EXPECT_EQ(RowsOf(image), c.top);
    }
}

TEST_F(Tga, ALongColorMapFillsTheTableAndIsSkippedPastIt)
{
    TgaFile f;
    f.imageType = 1;
    f.depth = 8;
    f.colorMapType = 1;
    f.entrySize = 24;
    f.mapLength = 300;
    for (int i = 0; i < 300; ++i) f.colorMap.insert(f.colorMap.end(), {BYTE(i), BYTE(i >> 8), 7});
    f.pixels = Stored(kTop8, 0);
    CImage image;
    ASSERT_TRUE(LoadTGA(Write(f.Encode()), image));
    EXPECT_EQ(RowsOf(image), kTop8);
    RGBQUAD table[256] = {};
    image.GetColorTable(0, 256, table);
    EXPECT_EQ(table[255].rgbBlue, 255);
    EXPECT_EQ(table[255].rgbGreen, 0);
    EXPECT_EQ(table[200].rgbBlue, 200);
    EXPECT_EQ(table[0].rgbRed, 7);
    EXPECT_EQ(table[10].rgbGreen, 0);  // entry 266 would have set it
}

TEST_F(Tga, RefusedFilesLeaveTheImageAsItWas)
{
    auto with = [](auto change) {
        TgaFile f;
        f.pixels = Stored(kTop24, 0);
        change(f);
        return f.Encode();
    };
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"unknown type 11", with([](TgaFile& f) { f.imageType = 11; })},
        {"no image data (type 0)", with([](TgaFile& f) { f.imageType = 0; })},
        {"true colour of 8 bits", with([](TgaFile& f) { f.depth = 8; })},
        {"colour map of 32-bit entries", with([](TgaFile& f) {
             f.imageType = 1;
             f.depth = 8;
             f.colorMapType = 1;
             f.entrySize = 32;
             f.mapLength = 1;
             f.colorMap = {1, 2, 3, 4};
             f.pixels = Stored(kTop8, 0);
         })},
        {"colour-mapped without a map", with([](TgaFile& f) {
             f.imageType = 1;
             f.depth = 8;
             f.pixels = Stored(kTop8, 0);
         })},
        {"grey of 16 bits", with([](TgaFile& f) { f.imageType = 3, f.depth = 16; })},
        {"no width", with([](TgaFile& f) { f.width = 0; })},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CImage image;
        ASSERT_TRUE(image.Create(5, 5, 24));
        image.SetPixel(4, 4, RGB(9, 8, 7));
        EXPECT_FALSE(LoadTGA(Write(bytes), image));
        ASSERT_EQ(image.GetWidth(), 5);
        EXPECT_EQ(image.GetPixel(4, 4), RGB(9, 8, 7));
    }
    CImage image;
    EXPECT_FALSE(LoadTGA((m_tmp / "missing.tga").wstring(), image));
    EXPECT_TRUE(image.IsNull());
}

TEST_F(Tga, TruncationInEverySectionFails)
{
    // Identifier, colour map and pixels all present: cut inside each of them and inside the header.
    TgaFile mapped;
    mapped.imageType = 1;
    mapped.depth = 8;
    mapped.colorMapType = 1;
    mapped.entrySize = 24;
    mapped.mapLength = 3;
    mapped.colorMap = Bytes(9, 50);
    mapped.id = {'a', 'b', 'c'};
    mapped.pixels = Stored(kTop8, 0);
    TgaFile runs;
    runs.imageType = 10;
    runs.colorMapType = 1;
    runs.entrySize = 24;
    runs.mapLength = 1;
    runs.colorMap = {1, 2, 3};
    runs.pixels = {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const TgaFile* f : {&mapped, &runs}) {
        const Bytes whole = f->Encode();
        CImage image;
        ASSERT_TRUE(LoadTGA(Write(whole), image));
        for (std::size_t n = 0; n < whole.size(); ++n) {
            CImage cut;
            EXPECT_FALSE(LoadTGA(Write(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))), cut))
                << "type " << int(f->imageType) << ", " << n << " of " << whole.size() << " bytes";
            EXPECT_TRUE(cut.IsNull());
        }
    }
}

TEST_F(Tga, AHugeImageInATinyFileIsRefusedBeforeItIsMade)
{
    // Found by fuzzing: headers claiming 65535 x 6144 and 1099 x 65280 pixels over a few bytes of data made the reader
    // allocate and fill gigabytes before it found the file short.
    const Bytes uncompressed = {0x00, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0xad, 0x02, 0xff,
                                0xff, 0xff, 0xff, 0xff, 0x00, 0x18, 0x20, 0x00, 0x00, 0xff,
                                0x00, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0xef, 0xff};
    const Bytes runLength = {0x00, 0x04, 0x0a, 0x00, 0x00, 0x00, 0x00, 0xfb, 0x00, 0x00, 0x00, 0x00, 0x4b, 0x04,
                             0x00, 0xff, 0x20, 0x00, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0x7b, 0xff};
    for (const Bytes* bytes : {&uncompressed, &runLength}) {
        CImage image;
        EXPECT_FALSE(LoadTGA(Write(*bytes), image));
        EXPECT_TRUE(image.IsNull());
    }
}

TEST_F(Tga, SavedFilesRoundTripWithTheFooter)
{
    for (const int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        CImage image;
        ASSERT_TRUE(image.Create(3, 2, bpp));
        const std::vector<Bytes>& top = bpp == 16 ? kTop16 : bpp == 24 ? kTop24 : kTop32;
        for (int y = 0; y < 2; ++y) std::memcpy(image.GetPixelAddress(0, y), top[y].data(), top[y].size());
        const auto path = m_tmp / "saved.tga";
        ASSERT_TRUE(SaveTGA(path.wstring(), image));
        const Bytes file = ReadFile(path);
        const std::size_t pixelBytes = 6u * bpp / 8;
        ASSERT_EQ(file.size(), 18 + pixelBytes + 26);
        EXPECT_EQ(file[2], 2);  // true colour
        EXPECT_EQ(file[16], bpp);
        EXPECT_EQ(file[17], bpp == 32 ? 8 : 0);  // eight alpha bits
        EXPECT_EQ(Bytes(file.begin() + 18, file.begin() + 18 + static_cast<std::ptrdiff_t>(pixelBytes)),
                  Stored(top, 0));
        const char footer[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
        EXPECT_EQ(std::memcmp(file.data() + file.size() - 26, footer, 26), 0);
        CImage back;
        ASSERT_TRUE(LoadTGA(path.wstring(), back));
        EXPECT_EQ(back.GetBPP(), bpp);
        EXPECT_EQ(RowsOf(back), top);
    }
}

TEST_F(Tga, EightBitImagesAreSavedWithA32BitMapThatTheReaderRefuses)
{
    CImage image;
    ASSERT_TRUE(image.Create(3, 2, 8));
    const RGBQUAD entry{1, 2, 3, 0};
    image.SetColorTable(5, 1, &entry);
    const auto path = m_tmp / "mapped.tga";
    ASSERT_TRUE(SaveTGA(path.wstring(), image));
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 18 + 256 * 4 + 6 + 26);
    EXPECT_EQ(file[1], 1);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[5] | (file[6] << 8), 256);
    EXPECT_EQ(file[7], 32);
    EXPECT_EQ(Bytes(file.begin() + 18 + 20, file.begin() + 18 + 24), (Bytes{1, 2, 3, 0}));
    CImage back;
    EXPECT_FALSE(LoadTGA(path.wstring(), back));
}

TEST_F(Tga, AFailedSaveKeepsTheOldFile)
{
    const auto path = m_tmp / "old.tga";
    const Bytes old = {'o', 'l', 'd'};
    Write(old, "old.tga");
    CImage oneBit, empty;
    ASSERT_TRUE(oneBit.Create(4, 4, 1));
    EXPECT_FALSE(SaveTGA(path.wstring(), oneBit));
    EXPECT_FALSE(SaveTGA(path.wstring(), empty));
    EXPECT_EQ(ReadFile(path), old);
    CImage image;
    ASSERT_TRUE(image.Create(2, 2, 24));
    EXPECT_FALSE(SaveTGA((m_tmp / "no" / "folder.tga").wstring(), image));
    // Nothing is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 1);
    // A good save replaces it whole.
    ASSERT_TRUE(SaveTGA(path.wstring(), image));
    EXPECT_EQ(ReadFile(path).size(), 18u + 12 + 26);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 1);
}

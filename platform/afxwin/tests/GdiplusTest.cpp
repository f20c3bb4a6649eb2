/*
 * Runs GDI+ through both its flat functions and its classes, and checks the results as statuses,
 * pixel values and files. The fixture starts GDI+ before a test body and shuts it down afterwards,
 * so the bitmaps local to a body are gone by then. Files go to a temporary directory through
 * PathOf, and a PNG save first needs the encoder's CLSID from EncoderClsid.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "atlimage.h"
#include "gdiplus.h"
#include "kytest/QtTest.h"
#include "kytest/TempDir.h"

namespace {

class GdiplusTest : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the token filled in below is what TearDown hands back to
        // end this GDI+ session.
        KyTest::QtTest::SetUp();
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }
    std::wstring PathOf(const char* name) const { return (m_tmp / name).wstring(); }
    ULONG_PTR m_token = 0;
    KyTest::TempDir m_tmp;
};

// The encoder lookup as callers write it: by exact MIME type.
int EncoderClsid(const wchar_t* mime, CLSID* clsid)
{
    // The size is in bytes and covers the strings as well as the structs, so it has to be asked
    // for and can't be computed as num times the struct size.
    UINT num = 0, size = 0;
    if (GdipGetImageEncodersSize(&num, &size) != Gdiplus::Ok || size == 0) return -1;
    // MimeType points into this buffer, so the codecs may be read only while the vector lives.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(num, size, codecs) != Gdiplus::Ok) return -1;
    // The comparison is case-sensitive and the first match wins; clsid is left untouched when
    // nothing matches.
    for (UINT i = 0; i < num; ++i)
        if (std::wstring_view(codecs[i].MimeType) == mime) {
            *clsid = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    return -1;
}

TEST_F(GdiplusTest, EncodersAreFoundByExactMimeType)
{
    CLSID png{}, jpeg{}, none{};
    EXPECT_GE(EncoderClsid(L"image/png", &png), 0);
    EXPECT_GE(EncoderClsid(L"image/jpeg", &jpeg), 0);
    EXPECT_GE(EncoderClsid(L"image/bmp", &none), 0);
    EXPECT_NE(png, jpeg);
    EXPECT_EQ(EncoderClsid(L"image/PNG", &none), -1);
    EXPECT_EQ(EncoderClsid(L"image/x-unknown", &none), -1);
}

TEST_F(GdiplusTest, AlphaBecomesAGreyImageSavedAsPng)
{
    // A 32-bit PNG with alpha, as a texture file would be.
    CImage source;
    ASSERT_TRUE(source.Create(3, 2, 32, CImage::createAlphaChannel));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            auto* p = static_cast<BYTE*>(source.GetPixelAddress(x, y));
            p[0] = p[1] = p[2] = 200;
            // Gives the six pixels the distinct alphas 0, 1, 100, 101, 200 and 201, so a swapped
            // row or column would show.
            p[3] = static_cast<BYTE>(x * 100 + y);
        }
    ASSERT_EQ(source.Save(PathOf("colour.png").c_str()), S_OK);

    GpBitmap* colour = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(PathOf("colour.png").c_str(), &colour), Gdiplus::Ok);
    Gdiplus::PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(colour, &format), Gdiplus::Ok);
    EXPECT_EQ(format, Gdiplus::PixelFormat32bppARGB);
    UINT w = 0, h = 0;
    GdipGetImageWidth(colour, &w);
    GdipGetImageHeight(colour, &h);
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 2u);

    Gdiplus::Bitmap grey(3, 2, Gdiplus::PixelFormat24bppRGB);
    ASSERT_EQ(grey.GetLastStatus(), Gdiplus::Ok);
    for (INT y = 0; y < 2; ++y)
        for (INT x = 0; x < 3; ++x) {
            Gdiplus::ARGB argb = 0;
            ASSERT_EQ(GdipBitmapGetPixel(colour, x, y, &argb), Gdiplus::Ok);
            // ARGB keeps alpha in its top byte: 0xC9C8C8C8 would give 0xC9, which is 201.
            const BYTE a = static_cast<BYTE>(argb >> 24);
            EXPECT_EQ(a, x * 100 + y);
            EXPECT_EQ(grey.SetPixel(x, y, Gdiplus::Color(255, a, a, a)), Gdiplus::Ok);
        }
    // A handle from the flat API has no destructor, unlike the Bitmap objects here, so it is
    // released by hand.
    GdipDisposeImage(colour);
    CLSID png{};
    ASSERT_GE(EncoderClsid(L"image/png", &png), 0);
    ASSERT_EQ(grey.Save(PathOf("colour_alpha.png").c_str(), &png), Gdiplus::Ok);

    Gdiplus::Bitmap back(PathOf("colour_alpha.png").c_str());
    ASSERT_EQ(back.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(back.GetPixelFormat(), Gdiplus::PixelFormat24bppRGB);
    Gdiplus::Color c;
    ASSERT_EQ(back.GetPixel(2, 1, &c), Gdiplus::Ok);
    // Pixel (2, 1) had alpha 2 * 100 + 1 = 201, now its grey level.
    EXPECT_EQ(c.GetR(), 201);
    EXPECT_EQ(c.GetA(), 255);
    // The width is 3, so x = 3 is the first column outside.
    EXPECT_NE(back.GetPixel(3, 0, &c), Gdiplus::Ok);
    EXPECT_NE(back.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(back.GetLastStatus(), Gdiplus::Ok);  // reading the status resets it
}

TEST_F(GdiplusTest, FailuresAreStatusesAndWriteNothing)
{
    Gdiplus::Bitmap missing(PathOf("missing.png").c_str());
    EXPECT_NE(missing.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(missing.GetWidth(), 0u);

    Gdiplus::Bitmap small(2, 2, Gdiplus::PixelFormat32bppARGB);
    const CLSID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_NE(small.Save(PathOf("x.png").c_str(), &unknown), Gdiplus::Ok);
    EXPECT_FALSE(std::filesystem::exists(m_tmp / "x.png"));
    CLSID png{};
    ASSERT_GE(EncoderClsid(L"image/png", &png), 0);
    // The directory "no" is never created, so a valid encoder still can't open its output.
    EXPECT_NE(small.Save((m_tmp / "no" / "dir.png").wstring().c_str(), &png), Gdiplus::Ok);
    Gdiplus::GdiplusStartupInput wrong;
    wrong.GdiplusVersion = 3;
    ULONG_PTR token = 0;
    EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &wrong, nullptr), Gdiplus::UnsupportedGdiplusVersion);
}

}  // namespace

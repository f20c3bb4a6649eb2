/*
 * Checks CImage from its memory layout up to files, drawing and ownership. Pixels are written one
 * way and read another, by SetPixel and GetPixel, by raw bytes or through the DC, so the two views
 * must agree for both row orders. File tests save into the fixture's temporary directory and load
 * into a fresh image. Failure tests check that neither an image nor a file is left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "afxwin.h"
#include "atlimage.h"
#include "kytest/QtTest.h"
#include "kytest/TempDir.h"

namespace {

class ImageTest : public KyTest::QtTest {
protected:
    KyTest::TempDir m_tmp;
    std::wstring PathOf(const char* name) const { return (m_tmp / name).wstring(); }
};

// Takes y from the top whatever the row order in memory; the pointer holds only as long as the
// image keeps its bitmap.
const BYTE* Px(const CImage& image, int x, int y)
{
    return static_cast<const BYTE*>(image.GetPixelAddress(x, y));
}

// The stride is the byte length of a row rounded up to a multiple of four, which the tests compare
// with the pitch.
struct Layout {
    int width, height, bpp, stride;
};

TEST_F(ImageTest, RowsArePaddedAndBottomUpUnlessTheHeightIsNegative)
{
    // Five pixels of 24 bits take 15 bytes and pad to 16, seven of 8 bits pad to 8, and one of 24
    // bits pads from 3 to 4; three of 32 bits need no padding at 12.
    for (const Layout& l : {Layout{5, 3, 24, 16}, Layout{3, 2, 32, 12}, Layout{7, 4, 8, 8}, Layout{1, 2, 24, 4}}) {
        SCOPED_TRACE(testing::Message() << l.width << "x" << l.height << "x" << l.bpp);
        CImage bottomUp;
        ASSERT_TRUE(bottomUp.Create(l.width, l.height, l.bpp));
        EXPECT_EQ(bottomUp.GetWidth(), l.width);
        EXPECT_EQ(bottomUp.GetHeight(), l.height);
        EXPECT_EQ(bottomUp.GetBPP(), l.bpp);
        // A negative pitch means the next row down lies at a lower address, so top row plus y
        // times pitch works for both orders.
        EXPECT_EQ(bottomUp.GetPitch(), -l.stride);
        // The bottom row comes first in memory, GetBits is the top row.
        EXPECT_EQ(Px(bottomUp, 0, 0), static_cast<const BYTE*>(bottomUp.GetBits()));
        // For the 5x3 case the top row starts 2 * 16 = 32 bytes after the bottom one.
        EXPECT_EQ(Px(bottomUp, 0, 0) - Px(bottomUp, 0, l.height - 1), (l.height - 1) * l.stride);

        CImage topDown;
        // The sign of the height only selects the row order; GetHeight reports it as positive.
        ASSERT_TRUE(topDown.Create(l.width, -l.height, l.bpp));
        EXPECT_EQ(topDown.GetHeight(), l.height);
        EXPECT_EQ(topDown.GetPitch(), l.stride);
        EXPECT_EQ(Px(topDown, 0, l.height - 1) - Px(topDown, 0, 0), (l.height - 1) * l.stride);
    }
}

TEST_F(ImageTest, PixelsAreBlueGreenRedBytesAtTheirRows)
{
    for (int height : {3, -3}) {
        CImage image;
        ASSERT_TRUE(image.Create(4, height, 24));
        image.SetPixel(1, 2, RGB(10, 20, 30));
        // Row 2 is two pitches from the top row and pixel 1 is three bytes in. Four pixels take 12
        // bytes, so the offset is -24 + 3 bottom-up and 24 + 3 top-down.
        const BYTE* p = static_cast<const BYTE*>(image.GetBits()) + 2 * image.GetPitch() + 3;
        EXPECT_EQ(p[0], 30);
        EXPECT_EQ(p[1], 20);
        EXPECT_EQ(p[2], 10);
        EXPECT_EQ(image.GetPixel(1, 2), RGB(10, 20, 30));
        EXPECT_EQ(image.GetPixel(2, 1), RGB(0, 0, 0));
        // With a width of 4, x = 4 is outside and gives CLR_INVALID, not a black pixel.
        EXPECT_EQ(image.GetPixel(4, 0), CLR_INVALID);
    }
}

TEST_F(ImageTest, DrawingThroughTheDCKeepsTheRowOrder)
{
    for (int height : {10, -10}) {
        SCOPED_TRACE(height);
        CImage image;
        ASSERT_TRUE(image.Create(10, height, 32));
        HDC hdc = image.GetDC();
        ASSERT_NE(hdc, nullptr);
        EXPECT_EQ(image.GetDC(), hdc);  // one DC, counted
        // Undoes only the second GetDC; the first still counts, so hdc stays usable for the fill
        // below.
        image.ReleaseDC();
        const RECT r{2, 1, 5, 3};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(hdc, &r, red);
        DeleteObject(red);
        image.ReleaseDC();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // FillRect leaves out the right and bottom edges, so {2, 1, 5, 3} paints x 2 to 4
                // and y 1 to 2, six pixels.
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                ASSERT_EQ(image.GetPixel(x, y), inside ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x << "," << y;
            }
        const BYTE* p = Px(image, 2, 1);
        EXPECT_EQ(p[2], 255);
        EXPECT_EQ(p[0], 0);
    }
}

TEST_F(ImageTest, PngRoundTripKeepsPixelsAndAlpha)
{
    CImage image;
    ASSERT_TRUE(image.Create(3, 2, 32, CImage::createAlphaChannel));
    EXPECT_TRUE(image.HasAlphaChannel());
    // The columns get alpha 0, 128 and 255, while blue follows the column and green the row, so a
    // shifted pixel would be noticed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            auto* p = static_cast<BYTE*>(image.GetPixelAddress(x, y));
            p[0] = static_cast<BYTE>(10 * x);
            p[1] = static_cast<BYTE>(100 + y);
            p[2] = 200;
            p[3] = static_cast<BYTE>(x == 0 ? 0 : x == 1 ? 128 : 255);
        }
    ASSERT_EQ(image.Save(PathOf("a.png").c_str()), S_OK);

    CImage back;
    ASSERT_EQ(back.Load(PathOf("a.png").c_str()), S_OK);
    EXPECT_EQ(back.GetBPP(), 32);
    EXPECT_TRUE(back.HasAlphaChannel());
    // A loaded image is bottom-up, as one created with a positive height.
    EXPECT_LT(back.GetPitch(), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 3; ++x) {  // a transparent pixel's colour need not survive
            const BYTE* p = Px(back, x, y);
            EXPECT_EQ(p[0], 10 * x);
            EXPECT_EQ(p[1], 100 + y);
            // Still 200 in the column with alpha 128, so the colours come back without being
            // scaled by alpha.
            EXPECT_EQ(p[2], 200);
        }
    EXPECT_EQ(Px(back, 0, 0)[3], 0);
    EXPECT_EQ(Px(back, 1, 1)[3], 128);
    EXPECT_EQ(Px(back, 2, 0)[3], 255);
}

TEST_F(ImageTest, FilesRoundTripByExtensionOrFormat)
{
    const int w = 32, h = 16;
    CImage image;
    ASSERT_TRUE(image.Create(w, h, 24));
    // A sharp edge at x = 16 divides a green ramp on red, from 0 to 120, from plain blue. The ramp
    // gives the rows different colours, so a flipped file would fail.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixel(x, y, x < w / 2 ? RGB(250, 8 * y, 0) : RGB(0, 0, 240));

    struct Case {
        const char* name;
        GUID format;
        int tolerance;  // lossy files are compared away from the colour edge
    };
    // GUID_NULL leaves the choice to the extension, which is matched without regard to case as
    // "b.BMP" shows; a name without one needs the format spelled out.
    for (const Case& c : {Case{"b.png", GUID_NULL, 0}, Case{"b.BMP", GUID_NULL, 0}, Case{"b.jpg", GUID_NULL, 24},
                          Case{"b.jpeg", GUID_NULL, 24}, Case{"b_no_extension", ImageFormatPNG, 0}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(image.Save(PathOf(c.name).c_str(), c.format), S_OK);
        CImage back;
        ASSERT_EQ(back.Load(PathOf(c.name).c_str()), S_OK);
        EXPECT_EQ(back.GetWidth(), w);
        EXPECT_EQ(back.GetHeight(), h);
        EXPECT_EQ(back.GetBPP(), 24);
        EXPECT_FALSE(back.HasAlphaChannel());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // For the lossy files this skips x 9 to 23, where the two colours may bleed into
                // each other, and compares the rest within the tolerance.
                if (c.tolerance && std::abs(x - w / 2) < 8) continue;
                const COLORREF a = image.GetPixel(x, y), b = back.GetPixel(x, y);
                EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), c.tolerance) << x << "," << y;
                EXPECT_LE(std::abs(GetGValue(a) - GetGValue(b)), c.tolerance) << x << "," << y;
                EXPECT_LE(std::abs(GetBValue(a) - GetBValue(b)), c.tolerance) << x << "," << y;
            }
    }
    // The format is in the file, whatever the name says.
    std::filesystem::copy_file(m_tmp / "b.png", m_tmp / "png_named.jpg");
    CImage renamed;
    EXPECT_EQ(renamed.Load(PathOf("png_named.jpg").c_str()), S_OK);
}

TEST_F(ImageTest, FailuresLeaveNoImageAndNoFile)
{
    CImage image;
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.Save(PathOf("empty.png").c_str()), E_FAIL);
    // A zero width and a depth of 7 bits are both refused, and the image stays null.
    EXPECT_FALSE(image.Create(0, 5, 24));
    EXPECT_FALSE(image.Create(5, 5, 7));
    EXPECT_TRUE(image.IsNull());

    EXPECT_EQ(image.Load(PathOf("missing.png").c_str()), E_FAIL);
    EXPECT_TRUE(image.IsNull());
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before Load reads it.
        std::ofstream(m_tmp / "garbage.png") << "not an image";
    }
    EXPECT_EQ(image.Load(PathOf("garbage.png").c_str()), E_FAIL);
    EXPECT_TRUE(image.IsNull());

    ASSERT_TRUE(image.Create(2, 2, 24));
    // With neither a known extension nor a format there is no encoder to choose, and no empty file
    // may remain.
    EXPECT_EQ(image.Save(PathOf("unknown.xyz").c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(m_tmp / "unknown.xyz"));
    EXPECT_EQ(image.Save((m_tmp / "no" / "such" / "dir.png").wstring().c_str()), E_FAIL);

    // A failed save keeps the file that was there.
    ASSERT_EQ(image.Save(PathOf("keep.png").c_str()), S_OK);
    const auto size = std::filesystem::file_size(m_tmp / "keep.png");
    CImage none;
    // An image without a bitmap has nothing to write, so it must fail before the existing file is
    // opened for writing.
    EXPECT_EQ(none.Save(PathOf("keep.png").c_str()), E_FAIL);
    EXPECT_EQ(std::filesystem::file_size(m_tmp / "keep.png"), size);

    image.Destroy();
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetBits(), nullptr);
}

TEST_F(ImageTest, DrawAndBitBltCopyIntoAnotherImage)
{
    CImage source;
    ASSERT_TRUE(source.Create(2, 2, 24));
    source.SetPixel(0, 0, RGB(255, 0, 0));
    source.SetPixel(1, 0, RGB(0, 255, 0));
    source.SetPixel(0, 1, RGB(0, 0, 255));
    source.SetPixel(1, 1, RGB(255, 255, 255));

    CImage target;
    // The target is top-down and the source bottom-up, so a copy that ignored row order would come
    // out upside down.
    ASSERT_TRUE(target.Create(6, -6, 32));
    HDC hdc = target.GetDC();
    EXPECT_TRUE(source.Draw(hdc, 1, 2));
    EXPECT_TRUE(source.BitBlt(hdc, 4, 4, SRCCOPY));
    // Stretched to four times the size.
    CImage big;
    ASSERT_TRUE(big.Create(8, 8, 24));
    HDC bigDC = big.GetDC();
    EXPECT_TRUE(source.Draw(bigDC, 0, 0, 8, 8));
    // Both DCs are given back before the pixels are checked.
    big.ReleaseDC();
    target.ReleaseDC();

    EXPECT_EQ(target.GetPixel(1, 2), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(target.GetPixel(1, 3), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(2, 3), RGB(255, 255, 255));
    // (0, 2) and (3, 3) border the 2x2 copy at (1, 2), which covers x 1 to 2 and y 2 to 3; they
    // must stay black.
    EXPECT_EQ(target.GetPixel(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(target.GetPixel(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(target.GetPixel(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(5, 5), RGB(255, 255, 255));
    // Two pixels stretched over eight make blocks of four, so the colours change exactly between 3
    // and 4, without blended values.
    EXPECT_EQ(big.GetPixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(big.GetPixel(4, 3), RGB(0, 255, 0));
    EXPECT_EQ(big.GetPixel(3, 4), RGB(0, 0, 255));
    EXPECT_EQ(big.GetPixel(7, 7), RGB(255, 255, 255));
}

TEST_F(ImageTest, AlphaImagesBlendWhenDrawn)
{
    CImage overlay;
    ASSERT_TRUE(overlay.Create(2, 1, 32, CImage::createAlphaChannel));
    // Premultiplied: a fully opaque red pixel and a transparent one.
    BYTE* p = static_cast<BYTE*>(overlay.GetPixelAddress(0, 0));
    // Blue, green, red, alpha for two pixels. They fill the image's single row of eight bytes, so
    // one copy from its start suffices.
    const BYTE pixels[8] = {0, 0, 255, 255, 0, 0, 0, 0};
    std::memcpy(p, pixels, sizeof pixels);

    CImage target;
    ASSERT_TRUE(target.Create(2, 1, 24));
    target.SetPixel(0, 0, RGB(0, 0, 200));
    target.SetPixel(1, 0, RGB(0, 0, 200));
    HDC hdc = target.GetDC();
    EXPECT_TRUE(overlay.Draw(hdc, 0, 0));
    target.ReleaseDC();
    // Alpha 255 replaces the target's blue and alpha 0 leaves it as it was.
    EXPECT_EQ(target.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(1, 0), RGB(0, 0, 200));
}

TEST_F(ImageTest, AttachAndDetachHandOverTheBitmap)
{
    CImage a;
    ASSERT_TRUE(a.Create(3, 3, 24));
    a.SetPixel(2, 2, RGB(1, 2, 3));
    // Between Detach and Attach no image owns the bitmap; from Attach on, b is the one to delete
    // it.
    HBITMAP h = a.Detach();
    EXPECT_TRUE(a.IsNull());
    CImage b;
    b.Attach(h);
    EXPECT_EQ(b.GetPixel(2, 2), RGB(1, 2, 3));
    BITMAP bm{};
    // GetObject returns the number of bytes it filled in, hence the comparison with the struct's
    // size.
    EXPECT_EQ(GetObject(h, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmBitsPixel, 24);
}

}  // namespace

// Screen capture: blank on the offscreen platform, the real screen under an X server.
#include <gtest/gtest.h>

#include <sstream>

#include "XServerProbe.h"
#include "afxwin.h"
#include "kyrender/CaptureImage.h"
#include "kytest/QtTest.h"

class ScreenCapture : public KyTest::QtTest {};

TEST_F(ScreenCapture, ARectangleGivesA32BitImageOfItsSize)
{
    Ky::CaptureImage image;
    // Starts as a 3 by 3 image of 8 bits, so the size and depth below show that the capture
    // replaced the bitmap.
    ASSERT_TRUE(image.Create(3, 3, 8));
    // The width is 25 - (-5) = 30 and the height 30 - 10 = 20: the part left of zero is not
    // clipped away.
    ASSERT_NE(image.CaptureRect(CRect(-5, 10, 25, 30)), 0);
    EXPECT_EQ(image.GetWidth(), 30);
    EXPECT_EQ(image.GetHeight(), 20);
    EXPECT_EQ(image.GetBPP(), 32);
    EXPECT_FALSE(image.HasAlphaChannel());
    EXPECT_LT(image.GetPitch(), 0);  // bottom-up
    EXPECT_EQ(image.CaptureWindow(nullptr), 0);
}

TEST(ScreenCaptureOnX, AOneColorWindowPartlyOffScreenIsCapturedWhole)
{
    KY_RUN_SCREEN_PROBE(r, "capture");
    // The reads follow the field order of the probe's printf, with word swallowing each label and
    // colours read as hex. A label met where a number is due fails the stream, which the ASSERT
    // below reports with the raw line.
    std::istringstream in(r.output);
    std::string word;
    int ok = 0, left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0, bpp = 0, moved = 0;
    unsigned inside = 0, outside = 0;
    in >> word >> ok >> word >> left >> top >> right >> bottom >> word >> width >> height >> word >> bpp >> word >>
        std::hex >> inside >> word >> outside >> std::dec >> word >> moved;
    int gotMonitor = 0, ml = 0, mt = 0, mr = 0, mb = 0, screenOk = 0, sw = 0, sh = 0;
    unsigned long primary = 0;
    unsigned at = 0;
    in >> word >> gotMonitor >> ml >> mt >> mr >> mb >> word >> primary >> word >> screenOk >> sw >> sh >> word >>
        std::hex >> at;
    ASSERT_TRUE(in) << r.output;
    EXPECT_NE(ok, 0);
    EXPECT_EQ(left, -40);
    EXPECT_EQ(top, 30);
    EXPECT_EQ(width, 120) << "the window's full width, though 40 pixels lie off the screen";
    EXPECT_EQ(height, 80);
    EXPECT_EQ(bpp, 32);
    // Red 200, green 40, blue 90 is C8 28 5A. This pixel is at column 100, so screen x = -40 + 100
    // = 60; the outside one, at column 10, is at x = -30 and comes back black.
    EXPECT_EQ(inside, 0xC8285Au);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(moved, 1) << "moving takes the bitmap";
    EXPECT_EQ(gotMonitor, 1);
    EXPECT_EQ(ml, 0);
    EXPECT_EQ(mt, 0);
    EXPECT_GT(mr, 80);
    EXPECT_GT(mb, 110);
    EXPECT_EQ(primary, static_cast<unsigned long>(MONITORINFOF_PRIMARY));
    EXPECT_NE(screenOk, 0);
    EXPECT_EQ(sw, mr - ml);
    EXPECT_EQ(sh, mb - mt);
    // Screen point (20, 60) lies inside the window, which spans x -40 to 80 and y 30 to 110.
    EXPECT_EQ(at, 0xC8285Au);
}

/*
 * Checks image lists by drawing them onto pictures and reading pixels back, and checks that PNG
 * images keep their alpha. MakeStrip paints the source strip and DrawOnWhite places one list image
 * inside a white border, so a test can tell image, masked area and surroundings apart by
 * coordinates. The resource tests register a bitmap under a module handle first and then load it
 * by the same handle and id.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "afxwin.h"
#include "afxwin/ImageList.h"
#include "atlimage.h"
#include "kytest/QtTest.h"
#include "kytest/TempDir.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

class ImageListTest : public KyTest::QtTest {};

// None of these is black, the mask colour passed to Add, so the squares stay visible when the
// background is masked out.
const COLORREF kColors[3] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255)};

// A strip of three 16x16 images: a coloured 8x8 square at (4,4) on black.
void MakeStrip(CBitmap& strip)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&dc, 48, 16));
    // The old bitmap is selected back at the end, because a bitmap still selected into one DC
    // can't be selected into another.
    CBitmap* old = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, 48, 16, RGB(0, 0, 0));
    // Image 1, for example, gets its square at x 20 to 27 and y 4 to 11 of the strip.
    for (int i = 0; i < 3; ++i) dc.FillSolidRect(16 * i + 4, 4, 8, 8, kColors[i]);
    dc.SelectObject(old);
}

// Draws image i of the list at (2,2) on a white 20x20 picture.
void DrawOnWhite(CImageList& list, int i, UINT style, CImage& out)
{
    // The 16x16 image covers 2 to 17 in both directions and leaves a white border two pixels wide.
    ASSERT_TRUE(out.Create(20, 20, 32));
    CDC* dc = CDC::FromHandle(out.GetDC());
    dc->FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    // A failed draw is only recorded, not returned on, so the DC is released either way.
    EXPECT_TRUE(list.Draw(dc, i, CPoint(2, 2), style));
    out.ReleaseDC();
}

TEST_F(ImageListTest, AddCutsTheStripAndTheMaskColorIsTransparent)
{
    CBitmap strip;
    MakeStrip(strip);
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1));
    // Add returns the index of the first image it appended: a strip 48 wide gives three images of
    // 16, so the first call returns 0 and the next one 3.
    EXPECT_EQ(list.Add(&strip, RGB(0, 0, 0)), 0);
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.Add(&strip, RGB(0, 0, 0)), 3);
    EXPECT_EQ(list.GetImageCount(), 6);

    for (int i = 0; i < 3; ++i) {
        CImage out;
        DrawOnWhite(list, i, ILD_TRANSPARENT, out);
        EXPECT_EQ(out.GetPixel(2 + 4, 2 + 4), kColors[i]);
        // The square spans 4 to 11 inside the image, so 11 is its last pixel, while 3 and 12 are
        // the first ones outside.
        EXPECT_EQ(out.GetPixel(2 + 11, 2 + 11), kColors[i]);
        EXPECT_EQ(out.GetPixel(2 + 3, 2 + 3), RGB(255, 255, 255));  // masked: the background shows
        EXPECT_EQ(out.GetPixel(2 + 12, 2 + 4), RGB(255, 255, 255));
    }
    const QImage q = KyImageListImage(list, 1);
    ASSERT_FALSE(q.isNull());
    // The mask becomes alpha here: the black corner is fully transparent, while (5, 5) lies in the
    // green square.
    EXPECT_EQ(qAlpha(q.pixel(0, 0)), 0);
    EXPECT_EQ(q.pixel(5, 5), qRgb(0, 200, 0));
}

TEST_F(ImageListTest, WithoutAMaskTheImagesAreOpaque)
{
    CBitmap strip;
    MakeStrip(strip);
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR8, 0, 1));
    ASSERT_EQ(list.Add(&strip, RGB(0, 0, 0)), 0);
    CImage out;
    DrawOnWhite(list, 2, ILD_NORMAL, out);
    // This is pixel (1, 1) of the image, part of the black surround, which stays black although
    // black was passed to Add.
    EXPECT_EQ(out.GetPixel(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(out.GetPixel(8, 8), kColors[2]);
    EXPECT_EQ(out.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(out.GetPixel(18, 18), RGB(255, 255, 255));
}

TEST_F(ImageListTest, ReplaceRemoveAndBadIndices)
{
    CBitmap strip;
    MakeStrip(strip);
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1));
    ASSERT_EQ(list.Add(&strip, RGB(0, 0, 0)), 0);

    // Replace with the third image's pixels, cut from a one-image bitmap; a null mask keeps it opaque.
    CBitmap one;
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(one.CreateCompatibleBitmap(&dc, 16, 16));
        CBitmap* old = dc.SelectObject(&one);
        dc.FillSolidRect(0, 0, 16, 16, RGB(10, 20, 30));
        dc.SelectObject(old);
    }
    EXPECT_TRUE(list.Replace(0, &one, nullptr));
    // The three images have indices 0 to 2; Replace doesn't append at index 3.
    EXPECT_FALSE(list.Replace(3, &one, nullptr));
    CImage out;
    DrawOnWhite(list, 0, ILD_TRANSPARENT, out);
    EXPECT_EQ(out.GetPixel(2, 2), RGB(10, 20, 30));
    EXPECT_EQ(out.GetPixel(17, 17), RGB(10, 20, 30));
    EXPECT_EQ(out.GetPixel(18, 18), RGB(255, 255, 255));

    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 2);
    // After the removal two images are left, so index 2, valid a moment ago, is now one past the
    // end.
    EXPECT_FALSE(list.Remove(2));
    CImage out2;
    ASSERT_TRUE(out2.Create(4, 4, 24));
    EXPECT_FALSE(list.Draw(CDC::FromHandle(out2.GetDC()), 5, CPoint(0, 0), ILD_NORMAL));
    out2.ReleaseDC();
    // Index -1 removes every image but keeps the list itself, unlike DeleteImageList, after which
    // Add fails with -1.
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(list.GetImageCount(), 0);

    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_EQ(list.Add(&strip, RGB(0, 0, 0)), -1);
}

TEST_F(ImageListTest, CreateFromABitmapResource)
{
    // No module is loaded for this; the value only has to be the same at registration and at
    // lookup.
    const auto module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7e57));
    CBitmap strip;
    MakeStrip(strip);
    KyRegisterBitmapResource(module, 171, strip);
    HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    CImageList list;
    const BOOL ok = list.Create(171, 16, 1, RGB(0, 0, 0));
    // Restored before the assertion, since a failed ASSERT returns at once and would leave later
    // code with this test's handle.
    AfxSetResourceHandle(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(list.GetImageCount(), 3);
    int cx = 0, cy = 0;
    // Only the width 16 was passed to Create; the height of 16 comes from the bitmap.
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(CImageList::FromHandle(list.m_hImageList)->GetImageCount(), 3);
}

}  // namespace

namespace {

TEST_F(ImageListTest, PngImagesKeepAlphaFromFilesBuffersAndResources)
{
    KyTest::TempDir tmp;
    CImage source;
    ASSERT_TRUE(source.Create(4, 4, 32, CImage::createAlphaChannel));
    auto* p = static_cast<BYTE*>(source.GetPixelAddress(1, 2));
    // Bytes are blue, green, red, alpha, so this pixel reads back as RGB(10, 20, 30) with alpha
    // 200.
    p[0] = 30, p[1] = 20, p[2] = 10, p[3] = 200;
    const std::wstring path = (tmp / "icon.png").wstring();
    ASSERT_EQ(source.Save(path.c_str()), S_OK);

    CPngImage fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(path.c_str()));
    BITMAP bm{};
    fromFile.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    CImage view;
    // Detach gives up the bitmap and Attach takes it over, so a single object is left to delete
    // it.
    view.Attach(static_cast<HBITMAP>(fromFile.Detach()));
    EXPECT_TRUE(view.HasAlphaChannel());
    EXPECT_EQ(static_cast<const BYTE*>(view.GetPixelAddress(1, 2))[3], 200);
    EXPECT_EQ(view.GetPixel(1, 2), RGB(10, 20, 30));

    const auto module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7e58));
    KyRegisterBitmapResource(module, 5, view);
    CPngImage fromResource;
    ASSERT_TRUE(fromResource.Load(5, module));
    CImage again;
    again.Attach(static_cast<HBITMAP>(fromResource.Detach()));
    EXPECT_EQ(static_cast<const BYTE*>(again.GetPixelAddress(1, 2))[3], 200);
    // Id 6 was never registered for this module, only id 5.
    EXPECT_FALSE(CPngImage().Load(6, module));

    std::ifstream in(tmp / "icon.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPngImage fromBuffer;
    EXPECT_TRUE(fromBuffer.LoadFromBuffer(bytes.data(), static_cast<UINT>(bytes.size())));
    const BYTE junk[4] = {1, 2, 3, 4};
    EXPECT_FALSE(CPngImage().LoadFromBuffer(junk, 4));
}

}  // namespace

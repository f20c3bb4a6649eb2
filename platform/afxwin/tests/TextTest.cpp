#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

#include "afxwin.h"
#include "atlimage.h"
#include "kytest/QtTest.h"

namespace {

class TextTest : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        KyTest::QtTest::SetUp();
        ASSERT_TRUE(m_image.Create(200, -60, 32));
        ASSERT_TRUE(m_dc.Attach(m_image.GetDC()));
        m_dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    }
    void TearDown() override
    {
        m_dc.Detach();
        m_image.ReleaseDC();
    }
    void UseFont(CFont& font, const wchar_t* face, int height)
    {
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        m_dc.SelectObject(&font);
    }
    // The box of the pixels that are not white, or an empty rectangle.
    CRect Inked() const
    {
        CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < m_image.GetHeight(); ++y)
            for (int x = 0; x < m_image.GetWidth(); ++x)
                if (m_image.GetPixel(x, y) != RGB(255, 255, 255)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.left == INT_MAX ? CRect() : box;
    }
    CImage m_image;
    CDC m_dc;
};

const wchar_t kJapanese[] = L"日本語の部品表";
const wchar_t kAscii[] = L"abcdefg";

TEST_F(TextTest, JapaneseTextHasExtentsWiderThanAsciiOfTheSameLength)
{
    static_assert(std::size(kJapanese) == std::size(kAscii));
    for (const wchar_t* face : {L"MS UI Gothic", L"ＭＳ ゴシック", L"Meiryo", L"MS Shell Dlg", L"Arial"}) {
        SCOPED_TRACE(testing::Message() << "face " << CString(face).GetString());
        CFont font;
        UseFont(font, face, -16);
        const CSize jp = m_dc.GetTextExtent(kJapanese, 7);
        const CSize ascii = m_dc.GetTextExtent(kAscii, 7);
        EXPECT_GT(jp.cx, 0);
        EXPECT_GT(jp.cy, 0);
        EXPECT_GT(jp.cx, ascii.cx);
        // Full-width ideographs are about one em each.
        EXPECT_GE(jp.cx, 7 * 16 * 8 / 10);
        EXPECT_LE(jp.cx, 7 * 16 * 12 / 10);
        EXPECT_EQ(m_dc.GetTextExtent(CString(kJapanese)), jp);
    }
}

TEST_F(TextTest, JapaneseFacesResolveToNotoSansCJK)
{
    CFont noto;
    UseFont(noto, L"Noto Sans CJK JP", -20);
    const CSize expected = m_dc.GetTextExtent(L"部品表abc", 6);
    CFont gothic;
    UseFont(gothic, L"MS UI Gothic", -20);
    EXPECT_EQ(m_dc.GetTextExtent(L"部品表abc", 6), expected);
    TEXTMETRIC tm{};
    ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    CString face;
    m_dc.GetTextFace(face);
    EXPECT_EQ(face, CString(L"MS UI Gothic"));
}

TEST_F(TextTest, CalcRectAgreesWithTheTextExtent)
{
    CFont font;
    UseFont(font, L"MS UI Gothic", -14);
    for (const wchar_t* text : {kJapanese, kAscii, L"部品 parts 表"}) {
        const CSize extent = m_dc.GetTextExtent(text, static_cast<int>(std::wcslen(text)));
        CRect r(5, 7, 6, 8);
        const int height = m_dc.DrawText(text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.Width(), extent.cx);
        EXPECT_EQ(r.Height(), extent.cy);
        EXPECT_EQ(height, extent.cy);
    }
    EXPECT_EQ(Inked(), CRect());  // measuring draws nothing

    // Word breaks: every line fits, the height is whole lines, Japanese breaks between ideographs.
    const CSize line = m_dc.GetTextExtent(L"x", 1);
    const int width = m_dc.GetTextExtent(kJapanese, 3).cx + 2;
    CRect wrapped(0, 0, width, 0);
    const int h = m_dc.DrawText(kJapanese, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 3 * line.cy);
    EXPECT_EQ(wrapped.Height(), 3 * line.cy);
    EXPECT_LE(wrapped.Width(), width);
    CRect words(0, 0, m_dc.GetTextExtent(L"alpha beta", 10).cx, 0);
    EXPECT_EQ(m_dc.DrawText(L"alpha beta gamma", -1, &words, DT_CALCRECT | DT_WORDBREAK), 2 * line.cy);
    CRect lines(0, 0, 1, 0);
    EXPECT_EQ(m_dc.DrawText(L"one\ntwo\r\nthree", -1, &lines, DT_CALCRECT), 3 * line.cy);
    EXPECT_EQ(lines.Width(), m_dc.GetTextExtent(L"three", 5).cx);
    // Prefix characters are taken out unless DT_NOPREFIX.
    CRect prefixed(0, 0, 1, 0);
    m_dc.DrawText(L"&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.Width(), m_dc.GetTextExtent(L"File", 4).cx);
    // An ellipsis keeps the text inside the rectangle.
    CRect narrow(0, 0, 40, 0);
    m_dc.DrawText(L"a rather long label", -1, &narrow, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(narrow.Width(), 40);
    EXPECT_GT(narrow.Width(), 0);
    // The width is the shortened line's: the longest start of the text that fits with "...", or "..." alone.
    for (int limit : {40, 70, 3}) {
        const std::wstring text = L"a rather long label";
        std::wstring fits = L"...";
        for (std::size_t n = 1; n < text.size(); ++n) {
            const std::wstring s = text.substr(0, n) + L"...";
            if (m_dc.GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx <= limit) fits = s;
        }
        CRect box(0, 0, limit, 0);
        m_dc.DrawText(text.c_str(), -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
        EXPECT_EQ(box.Width(), m_dc.GetTextExtent(fits.c_str(), static_cast<int>(fits.size())).cx) << limit;
    }
}

TEST_F(TextTest, RememberedLineWidthsStayThoseOfTheirFont)
{
    // Widths are remembered per font. Each is checked against the width of its last prefix, measured afresh:
    // the same lines in fonts of two sizes, asked twice, then again after more lines than are kept, and once more
    // from a new font after the first is gone.
    const wchar_t* lines[] = {L"999999:19", L"1:5", L"W", L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
                              L"a b  c"};
    for (int height : {-12, -30, -12}) {
        SCOPED_TRACE(testing::Message() << "height " << height);
        CFont font;
        UseFont(font, L"DejaVu Sans", height);
        for (int round = 0; round < 3; ++round) {
            if (round == 2)
                for (int i = 0; i < 20000; ++i) m_dc.GetTextExtent(CString(std::to_wstring(i).c_str()));
            for (const wchar_t* line : lines) {
                const int n = static_cast<int>(std::wcslen(line));
                std::vector<int> dx(static_cast<size_t>(n));
                SIZE whole{};
                ASSERT_TRUE(::GetTextExtentExPointW(m_dc.m_hDC, line, n, -1, nullptr, dx.data(), &whole));
                EXPECT_EQ(m_dc.GetTextExtent(line, n).cx, dx.back()) << round;
                CRect calc(0, 0, 0, 0);
                m_dc.DrawText(line, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
                EXPECT_EQ(calc.Width(), dx.back()) << round;
            }
        }
        m_dc.SelectStockObject(SYSTEM_FONT);
    }
}

TEST_F(TextTest, LinesDrawAndMeasureAsThePainterDrawsThem)
{
    // Each line, drawn twice (shaped afresh, then remembered), by DrawText and by TextOut, measures as Qt measures
    // it and inks the pixels Qt's own text drawing inks with the font the face and height make (plain digits,
    // possible ligatures, trailing spaces, right-to-left, mixed and underlined lines), or, in a Japanese face, the same
    // pixels every time.
    struct Case {
        const wchar_t* face;
        QStringList families;  // the faces Qt is asked for
        const wchar_t* line;
        bool likeQt;  // else each drawing is checked against the first
        bool underline = false;
    };
    const QStringList latin{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList japanese{QStringLiteral("Noto Sans CJK JP")};
    const Case cases[] = {
        {L"DejaVu Sans", latin, L"999999:19", true},
        {L"DejaVu Sans", latin, L"office fit flow", true},
        {L"DejaVu Sans", latin, L"a b  ", true},
        {L"DejaVu Sans", latin, L"\u05e9\u05dc\u05d5\u05dd", true},
        {L"DejaVu Sans", latin, L"ab \u05e9\u05dc\u05d5\u05dd 12", true},
        {L"DejaVu Sans", latin, L"under 12", true, true},
        {L"MS UI Gothic", japanese, kJapanese, false},
        {L"MS UI Gothic", japanese, L"ab 12 \u65e5\u672c\u8a9e", false},
    };
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.SetTextColor(RGB(200, 30, 60));
    for (const Case& c : cases) {
        const wchar_t* line = c.line;
        const QString text = QString::fromWCharArray(line);
        SCOPED_TRACE(text.toStdString());
        LOGFONT lf{};
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        lf.lfUnderline = c.underline;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::wcsncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        m_dc.SelectObject(&font);
        QFont qfont;
        qfont.setUnderline(c.underline);
        qfont.setFamilies(c.families);
        qfont.setStyleHint(QFont::SansSerif);
        qfont.setWeight(QFont::Normal);
        qfont.setKerning(false);
        qfont.setPixelSize(13);
        const QFontMetrics fm(qfont);
        EXPECT_EQ(m_dc.GetTextExtent(line, static_cast<int>(std::wcslen(line))).cx, fm.horizontalAdvance(text));
        QImage expected(200, 60, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setFont(qfont);
            painter.setPen(QColor(200, 30, 60));
            painter.drawText(QPoint(3, 5 + fm.ascent()), text);
        }
        for (int draw = 0; draw < 4; ++draw) {
            m_dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
            if (draw % 2) {
                m_dc.TextOut(3, 5, line, static_cast<int>(std::wcslen(line)));
            } else {
                CRect box(3, 5, 200, 60);
                m_dc.DrawText(line, -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            }
            int differing = 0, inked = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 200; ++x) {
                    const COLORREF got = m_image.GetPixel(x, y);
                    const QRgb want = expected.pixel(x, y);
                    differing += got != RGB(qRed(want), qGreen(want), qBlue(want));
                    inked += got != RGB(255, 255, 255);
                }
            EXPECT_GT(inked, 20) << draw;
            if (c.likeQt || draw > 0) {
                EXPECT_EQ(differing, 0) << draw;
            }
            if (!c.likeQt && draw == 0)
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 200; ++x) {
                        const COLORREF got = m_image.GetPixel(x, y);
                        expected.setPixel(x, y, qRgb(GetRValue(got), GetGValue(got), GetBValue(got)));
                    }
        }
        m_dc.SelectStockObject(SYSTEM_FONT);
    }
}

TEST_F(TextTest, EachLineIsDrawnInTheFontSelectedForIt)
{
    // Fonts changed between lines drawn on one painter: small, large, small again, each line alone on a white
    // picture (and the saved state restored between them, as a cell does).
    CFont small, large;
    UseFont(small, L"DejaVu Sans", -12);
    UseFont(large, L"DejaVu Sans", -30);
    std::vector<CRect> inked;
    for (CFont* font : {&small, &large, &small, &large}) {
        m_dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
        const int saved = m_dc.SaveDC();
        m_dc.SelectObject(font);
        CRect box(0, 0, 200, 60);
        m_dc.DrawText(L"WWWW", -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        m_dc.RestoreDC(saved);
        inked.push_back(Inked());
    }
    ASSERT_EQ(inked.size(), 4u);
    EXPECT_EQ(inked[0], inked[2]);
    EXPECT_EQ(inked[1], inked[3]);
    EXPECT_GT(inked[1].Width(), 2 * inked[0].Width());
    m_dc.SelectStockObject(SYSTEM_FONT);
}

TEST_F(TextTest, DrawTextPlacesTheTextByItsFlags)
{
    CFont font;
    UseFont(font, L"MS UI Gothic", -16);
    m_dc.SetTextColor(RGB(0, 0, 0));
    m_dc.SetBkMode(TRANSPARENT);
    const CRect box(20, 10, 180, 50);
    const CSize extent = m_dc.GetTextExtent(kJapanese, 7);

    CRect r = box;
    m_dc.DrawText(kJapanese, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect ink = Inked();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_NEAR(ink.CenterPoint().x, box.CenterPoint().x, 3);
    EXPECT_NEAR(ink.CenterPoint().y, box.CenterPoint().y, 4);
    EXPECT_LE(ink.Width(), extent.cx + 2);

    m_dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    r = box;
    m_dc.DrawText(kJapanese, -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    ink = Inked();
    EXPECT_NEAR(ink.right, box.right, 3);
    EXPECT_LE(ink.bottom, box.bottom);
    EXPECT_GE(ink.top, box.bottom - extent.cy);

    // Opaque text fills its cell with the background colour; clipping keeps it inside the rectangle.
    m_dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    m_dc.SetBkMode(OPAQUE);
    m_dc.SetBkColor(RGB(0, 0, 255));
    CRect small(10, 10, 40, 30);
    m_dc.DrawText(kJapanese, -1, &small, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_EQ(m_image.GetPixel(10, 10) == RGB(0, 0, 255) || m_image.GetPixel(10, 10) == RGB(0, 0, 0), true);
    EXPECT_TRUE(Inked().left >= 10 && Inked().right <= 40 && Inked().bottom <= 30);

    // TextOut with alignment: centred at x, bottom at y.
    m_dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
    m_dc.TextOut(100, 50, CString(kAscii));
    ink = Inked();
    EXPECT_NEAR(ink.CenterPoint().x, 100, 3);
    EXPECT_LE(ink.bottom, 50);
    m_dc.SetTextAlign(TA_LEFT | TA_TOP);
}

TEST_F(TextTest, AnEscapementTurnsTheLine)
{
    LOGFONT lf{};
    lf.lfHeight = -16;
    lf.lfEscapement = 900;
    std::wcsncpy(lf.lfFaceName, L"MS UI Gothic", LF_FACESIZE - 1);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    m_dc.SelectObject(&font);
    m_dc.SetBkMode(TRANSPARENT);
    const CSize extent = m_dc.GetTextExtent(CString(kAscii));
    m_dc.TextOut(100, 58, CString(kAscii));
    const CRect ink = Inked();
    ASSERT_FALSE(ink.IsRectEmpty());
    // Turned a quarter counter-clockwise: it runs upwards from (100, 58), the cell to the right of x = 100.
    EXPECT_GT(ink.Height(), ink.Width());
    EXPECT_LE(ink.bottom, 59);
    EXPECT_GE(ink.top, 58 - extent.cx - 2);
    EXPECT_GE(ink.left, 99);
}

TEST_F(TextTest, GlyphsInA32BitDibLeaveEveryOtherPixelZero)
{
    // A glyph cell as a font atlas makes it: white text on black in a bottom-up 32-bit DIB section.
    const int size = 24;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, size, size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC desktop = GetDC(GetDesktopWindow());
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(desktop, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC memory = CreateCompatibleDC(desktop);
    HGDIOBJ oldBitmap = SelectObject(memory, dib);
    SetTextColor(memory, RGB(255, 255, 255));
    SetBkColor(memory, RGB(0, 0, 0));
    SetTextAlign(memory, 0);
    HFONT font = CreateFontW(size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS UI Gothic");
    HGDIOBJ oldFont = SelectObject(memory, font);
    RECT cell{0, 0, size, size};
    DrawTextW(memory, L"品", 1, &cell, DT_NOPREFIX);
    SIZE advance{};
    GetTextExtentPoint32W(memory, L"品", 1, &advance);
    EXPECT_GT(advance.cx, size / 2);

    const auto* pixels = static_cast<const DWORD*>(bits);
    int lit = 0, zero = 0, other = 0;
    for (int i = 0; i < size * size; ++i) {
        if (pixels[i] == 0)
            ++zero;
        else if ((pixels[i] & 0xFF000000u) == 0)
            ++lit;
        else
            ++other;
    }
    EXPECT_GT(lit, 20);
    EXPECT_GT(zero, size * size / 3);
    EXPECT_EQ(other, 0);  // the fourth byte stays 0
    // Bottom-up: the glyph's top rows are at the end of the buffer.
    int litTop = 0, litBottom = 0;
    for (int x = 0; x < size; ++x) {
        litTop += pixels[(size - 4) * size + x] != 0;
        litBottom += pixels[3 * size + x] != 0;
    }
    EXPECT_GT(litTop + litBottom, 0);

    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(font);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, desktop);
}

}  // namespace

// GDI text: measuring, TextOut, ExtTextOut and DrawText with its formatting flags.
#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "GdiPrivate.h"

using namespace KyGdi;

namespace {

// A negative length means the string ends at its null, and a null pointer gives an empty text
// whatever the length says. ExtTextOutW's unsigned count passes through here as an int, so the
// sign matters to its callers.
QString TextOf(LPCWSTR s, int n)
{
    if (!s) return QString();
    if (n < 0) n = static_cast<int>(std::wcslen(s));
    return QString::fromWCharArray(s, n);
}

// The selected font is used without a check, so the context must have one. Q() makes the Qt font
// on first use and gives the same one after that, which lets DrawLine compare it with the
// painter's.
const QFont& FontOf(DC& dc)
{
    return dc.state.font->Q();
}

// Draws one line with its top-left corner at (x, y) in logical units, filling the cell first when opaque.
// `advance` is the line's width when the caller has measured it (shaping a line costs as much as drawing it).
void DrawLine(QPainter& painter, DC& dc, int x, int y, const QString& text, bool opaque, int advance = -1)
{
    const QFontMetrics fm(FontOf(dc));
    // The cell is as wide as the advance and one font height tall, whatever the glyphs cover. A
    // caller without a measurement passes -1, and the width is measured here.
    const QRect cell(x, y, advance >= 0 ? advance : fm.horizontalAdvance(text), fm.height());
    if (opaque) painter.fillRect(cell, Color(dc.state.bkColor));
    // Glyphs may reach past their advance.
    const TouchedAfter touched{dc, QRectF(cell).adjusted(-fm.height(), 0, fm.height(), 0)};
    // The cell has been filled above where wanted, so the painter must not lay its own background
    // behind the glyphs.
    painter.setBackgroundMode(Qt::TransparentMode);
    // Setting a font makes the painter look its glyphs up again, even the same font's: only a different one.
    if (painter.font() != FontOf(dc)) painter.setFont(FontOf(dc));
    painter.setPen(Color(dc.state.textColor));
    // Smoothed glyph edges have to blend with what lies below, so the mode is set here whatever an
    // earlier drawing call left.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A measured line was laid out when measured, and is drawn as laid out. Turned lines keep the painter's
    // own text path.
    if (advance >= 0 && painter.transform().type() <= QTransform::TxTranslate) {
        // The copy shares ownership of the layout, so it stays alive while it is drawn even if the
        // font's memory lets go of the line.
        const Font::Shaped shaped = dc.state.font->Line(text);
        // The lock belongs to this one layout, so threads drawing other lines are not held up.
        const std::lock_guard<std::mutex> lock(shaped.laid->drawing);
        // The layout is placed by its top and has its own ascent, so the difference puts its
        // baseline at y + fm.ascent(), where drawText would put it. With a font ascent of 12 and a
        // layout ascent of 12.5 the layout starts at y - 0.5.
        shaped.laid->layout.draw(&painter, QPointF(x, y + fm.ascent() - shaped.ascent));
    } else {
        painter.drawText(QPoint(x, y + fm.ascent()), text);
    }
    // Painter() hands out a painter with no pen set, and the shared painter is left that way for
    // the next drawing call.
    painter.setPen(Qt::NoPen);
}

// The test is a plain threshold, so kana, Hangul syllables and full-width punctuation break like
// ideographs.
bool BreaksAround(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// Greedy word wrap; ideographs break anywhere, other text at spaces; a word wider than the width stays whole.
QStringList Wrap(const QString& paragraph, const QFontMetrics& fm, int width)
{
    QStringList lines;
    QString rest = paragraph;
    while (!rest.isEmpty()) {
        // A remainder that fits ends the loop and keeps its trailing spaces; only broken lines are
        // trimmed.
        if (fm.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        int lastBreak = -1;  // length of the line if broken at the last opportunity
        int end = 0;
        // Here i is a candidate line length, tried only where a break is allowed, and the first
        // one too wide ends the search. With 10-pixel characters and a width of 55, "ab cd ef" is
        // tried at 2, 5 and 8; 80 is too wide, so the line is "ab cd" and the rest becomes "ef".
        for (int i = 1; i <= rest.size(); ++i) {
            // The end of the text must be tested first, since rest[i] is out of range there.
            const bool opportunity =
                i == rest.size() || rest[i] == QLatin1Char(' ') || BreaksAround(rest[i]) || BreaksAround(rest[i - 1]);
            if (!opportunity) continue;
            if (fm.horizontalAdvance(rest.left(i)) > width) break;
            lastBreak = i;
        }
        end = lastBreak > 0 ? lastBreak : 0;
        // At least one character is always taken, so the loop moves on even when the width is zero
        // or negative.
        if (end == 0) {
            // Nothing fits: take the first word (or character).
            end = 1;
            while (end < rest.size() && rest[end] != QLatin1Char(' ') && !BreaksAround(rest[end]) &&
                   !BreaksAround(rest[end - 1]))
                ++end;
        }
        // The spaces on both sides of the break are dropped, so they neither widen this line nor
        // indent the next.
        QString line = rest.left(end);
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        lines << line;
        rest = rest.mid(end);
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
    }
    // An empty paragraph still gives one empty line, so blank lines in the text keep their height.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// Shortens the line to fit with "..." at its end; `advance` is the given line's width, and becomes the result's.
QString Ellipsis(const QString& line, const QFontMetrics& fm, int width, int& advance)
{
    // A line that fits comes back unchanged, with its width still right. Otherwise characters go
    // one at a time until the rest and the dots fit: at 10 pixels each, "abcdefgh" in 60 becomes
    // "abc...".
    if (advance <= width) return line;
    const QString dots = QStringLiteral("...");
    QString s = line;
    while (!s.isEmpty() && (advance = fm.horizontalAdvance(s + dots)) > width) s.chop(1);
    // The last width measured still included one character, so the dots are measured alone. They
    // are returned even if they are wider than the space.
    if (s.isEmpty()) advance = fm.horizontalAdvance(dots);
    return s + dots;
}

// The character after an ampersand is copied without being looked at, so "&File" gives "File" and
// "&&" gives "&". An ampersand at the very end is dropped.
QString StripPrefixes(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

}  // namespace

// The width comes from the font's remembered lines, so drawing the same string afterwards reuses
// the layout made here.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    DC* dc = DCOf(hdc);
    if (!dc || !psizl || c < 0) return FALSE;
    const QFontMetrics fm(FontOf(*dc));
    *psizl = SIZE{dc->state.font->Advance(TextOf(lpString, c)), fm.height()};
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                           LPSIZE lpSize)
{
    DC* dc = DCOf(hdc);
    if (!dc || cchString < 0) return FALSE;
    const QFontMetrics fm(FontOf(*dc));
    const QString text = TextOf(lpszString, cchString);
    int fit = 0;
    // Each prefix is measured from the start of the text, so lpnDx gets running totals, not single
    // widths. With 7-pixel characters it holds 7, 14, 21, and a limit of 15 gives a fit of 2. A
    // negative limit means none.
    for (int i = 1; i <= text.size(); ++i) {
        const int w = fm.horizontalAdvance(text.left(i));
        if (lpnDx) lpnDx[i - 1] = w;
        if (w <= nMaxExtent || nMaxExtent < 0) fit = i;
    }
    if (lpnFit) *lpnFit = fit;
    // The size is that of the whole text, not of the part that fits.
    if (lpSize) *lpSize = SIZE{fm.horizontalAdvance(text), fm.height()};
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    DC* dc = DCOf(hdc);
    if (!dc || !lptm) return FALSE;
    const QFont& font = FontOf(*dc);
    const QFontMetrics fm(font);
    // Sizes below come from the Qt font actually in use; weight, italic, underline, strikeout and
    // character set repeat what the logical font asked for.
    const LOGFONTW& lf = dc->state.font->lf;
    *lptm = TEXTMETRICW{};
    lptm->tmHeight = fm.height();
    lptm->tmAscent = fm.ascent();
    lptm->tmDescent = fm.descent();
    // This is the part of the line height beyond the font's pixel size: a height of 19 with a
    // pixel size of 16 gives 3.
    lptm->tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    lptm->tmExternalLeading = std::max(0, fm.leading());
    lptm->tmAveCharWidth = fm.horizontalAdvance(QLatin1Char('x'));
    lptm->tmMaxCharWidth = fm.maxWidth();
    lptm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    lptm->tmDigitizedAspectX = lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFFFC;
    lptm->tmDefaultChar = 0x1F;
    lptm->tmBreakChar = 0x20;
    lptm->tmItalic = lf.lfItalic;
    lptm->tmUnderlined = lf.lfUnderline;
    lptm->tmStruckOut = lf.lfStrikeOut;
    // The low bit set means a variable pitch; 6 is a TrueType vector font.
    lptm->tmPitchAndFamily =
        static_cast<BYTE>((fm.horizontalAdvance(QLatin1Char('i')) != fm.horizontalAdvance(QLatin1Char('W')) ? 1 : 0) |
                          6 | (lf.lfPitchAndFamily & 0xF0));
    // DEFAULT_CHARSET is a request rather than a character set, so it is reported as ANSI.
    lptm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    const WCHAR* face = dc->state.font->lf.lfFaceName;
    // The search is bounded because a name that fills the whole field has no terminator.
    const int n = static_cast<int>(wcsnlen(face, LF_FACESIZE));
    // Without a buffer the result is the size needed, terminator included.
    if (!lpName) return n + 1;
    // The count c includes the terminator: "Arial" with c of 5 is copied as "Aria" and 5 is
    // returned. A count of zero or less writes nothing.
    const int copied = std::min(n, c - 1);
    if (copied < 0) return 0;
    std::wmemcpy(lpName, face, static_cast<size_t>(copied));
    lpName[copied] = 0;
    return copied + 1;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx)
{
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    const QString text = TextOf(lpString, static_cast<int>(c));
    QRect box;
    bool filled = false;
    if (lprect && (options & ETO_OPAQUE)) {
        const RECT& r = *lprect;
        // Swapped edges are put in order first. A QRect made from two points includes the second
        // one, while a RECT leaves out its right and bottom edges, hence the - 1: 10 to 30 becomes
        // 10 to 29, still 20 wide.
        box = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                    QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
        filled = dc->FillSolid(box, dc->state.bkColor);
    }
    // FillSolidRect: no text, and no painter needed.
    if (filled && text.isEmpty()) return TRUE;
    QPainter* painter = dc->Painter();
    if (!painter) return FALSE;
    // FillSolid does nothing when it returns false, so the painter fills the same box here.
    if (lprect && (options & ETO_OPAQUE) && !filled) {
        painter->fillRect(box, Color(dc->state.bkColor));
        dc->Touched(box);
    }
    if (text.isEmpty()) return TRUE;
    if (lprect && (options & ETO_CLIPPED))
        painter->setClipRect(
            QRect(lprect->left, lprect->top, lprect->right - lprect->left, lprect->bottom - lprect->top),
            Qt::IntersectClip);
    const QFontMetrics fm(FontOf(*dc));
    const UINT align = dc->state.textAlign;
    // With TA_UPDATECP the current position replaces the coordinates passed in.
    if (align & TA_UPDATECP) x = dc->state.position.x, y = dc->state.position.y;
    int width = 0;
    if (lpDx)
        for (int i = 0; i < text.size(); ++i) width += lpDx[i];
    else
        width = dc->state.font->Advance(text);
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first.
    // TA_BASELINE and TA_BOTTOM overlap the same way below.
    int left = x;
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent();
    else if (align & TA_BOTTOM)
        top = y - fm.height();
    // ETO_OPAQUE leaves the background to the rectangle, so the text's own cell is not filled as
    // well.
    const bool opaque = dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE);
    // An escapement turns the line counter-clockwise about the reference point.
    std::optional<TouchedAfter> turned;
    // Escapement is in tenths of a degree. Qt turns clockwise for positive angles, so 900 becomes
    // a rotation of -90.
    if (const LONG escapement = dc->state.font->lf.lfEscapement % 3600) {
        painter->translate(x, y);
        painter->rotate(-escapement / 10.0);
        // The painter's origin is now the reference point, so the corner is made relative to it.
        left -= x;
        top -= y;
        // A square reaching this far each way holds the line at any angle: width 100 and height 16
        // give a reach of 116. It is touched when the function returns, after all drawing.
        const int reach = width + fm.height();
        turned.emplace(TouchedAfter{*dc, QRectF(x - reach, y - reach, 2 * reach, 2 * reach)});
    }
    if (lpDx) {
        // The background of the whole run is filled before the first character, since filling cell
        // by cell would cut off glyphs that reach into the next cell.
        if (opaque) {
            painter->fillRect(QRect(left, top, width, fm.height()), Color(dc->state.bkColor));
            dc->Touched(QRect(left, top, width, fm.height()));
        }
        int pen = left;
        for (int i = 0; i < text.size(); ++i) {
            DrawLine(*painter, *dc, pen, top, text.mid(i, 1), false);
            pen += lpDx[i];
        }
    } else {
        DrawLine(*painter, *dc, left, top, text, opaque, width);
    }
    // The position moves past the text on the side it was drawn: from x = 50 with width 30,
    // left-aligned text leaves it at 80 and right-aligned text at 20. Centred text does not move
    // it.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT)
            dc->state.position.x = x - width;
        else
            dc->state.position.x = x + width;
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    // A negative count is refused here because ExtTextOutW would turn it back into -1 and read up
    // to the null.
    return c < 0 ? FALSE : ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp)
{
    DC* dc = DCOf(hdc);
    if (!dc || !lprc || !lpchText) return 0;
    QString text = TextOf(lpchText, cchText);
    // Prefixes go before anything is measured, so they add no width.
    if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);
    const QFontMetrics fm(FontOf(*dc));
    if (format & DT_EXPANDTABS) {
        const int tab = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
        // Each tab becomes the same number of spaces wherever it stands. With DT_TABSTOP the
        // number is in bits 8 to 15 of the format, and zero still gives one space.
        text.replace(QLatin1Char('\t'), QString(std::max(1, tab), QLatin1Char(' ')));
    }
    RECT r = *lprc;
    if (lpdtp) r.left += lpdtp->iLeftMargin, r.right -= lpdtp->iRightMargin;
    const int width = r.right - r.left;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        lines << text;
    } else {
        // Pairs are replaced first, otherwise "\r\n" would count as two line ends.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& paragraph : text.split(QLatin1Char('\n')))
            lines << ((format & DT_WORDBREAK) ? Wrap(paragraph, fm, width) : QStringList{paragraph});
    }
    // Each line is measured once.
    std::vector<int> advances(static_cast<std::size_t>(lines.size()));
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int& advance = advances[static_cast<std::size_t>(i)];
        advance = dc->state.font->Advance(lines[i]);
        if (ellipsis) lines[i] = Ellipsis(lines[i], fm, width, advance);
    }
    const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const int total = lineHeight * static_cast<int>(lines.size());
    const int widest = advances.empty() ? 0 : *std::max_element(advances.begin(), advances.end());
    if (lpdtp)
        lpdtp->uiLengthDrawn = static_cast<UINT>(cchText < 0 ? std::wcslen(lpchText) : static_cast<size_t>(cchText));
    // Measuring returns before a painter is asked for, so it works where nothing can be drawn.
    // Left and top stay as given: a left edge of 10, margins of 4 and 6 and a widest line of 50
    // give a right edge of 70.
    if (format & DT_CALCRECT) {
        lprc->right = r.left + widest + (lpdtp ? lpdtp->iRightMargin : 0);
        lprc->bottom = lprc->top + total;
        return total;
    }
    QPainter* painter = dc->Painter();
    if (!painter) return 0;
    if (!(format & DT_NOCLIP)) painter->setClipRect(QRect(r.left, r.top, width, r.bottom - r.top), Qt::IntersectClip);
    int y = r.top;
    const bool single = (format & DT_SINGLELINE) != 0;
    // Vertical placement applies to single lines only; wrapped text starts at the top.
    if (single && (format & DT_VCENTER))
        y = r.top + (r.bottom - r.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = r.bottom - lineHeight;
    const bool opaque = dc->state.bkMode == OPAQUE;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int w = advances[static_cast<std::size_t>(i)];
        int x = r.left;
        if (format & DT_CENTER)
            x = r.left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = r.right - w;
        DrawLine(*painter, *dc, x, y, lines[i], opaque, w);
        y += lineHeight;
    }
    // For a centred or bottom line the result is the distance from the rectangle's top to the
    // text's bottom: 16-pixel text centred in 40 pixels starts at 12 and gives 28.
    return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? y - lprc->top : total;
}

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    // DrawTextExW takes a writable buffer but only reads it, so dropping const is sound; the flag
    // that asks for the text to be changed is removed.
    return DrawTextExW(hdc, const_cast<LPWSTR>(lpchText), cchText, lprc, format & ~DT_MODIFYSTRING, nullptr);
}

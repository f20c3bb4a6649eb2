// GDI objects: the live-handle registry, stock objects, creation, deletion and GetObject.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

#include "GdiPrivate.h"
#include "ScrollBars.h"
#include "afxwin/DC.h"

namespace KyGdi {
namespace {

// Handles are plain addresses, so these sets are what decides whether a handle is live. Graphics
// objects and device contexts are kept apart, so the address of one is not accepted as the other.
struct Registry {
    std::mutex mutex;
    std::unordered_set<Object*> objects;
    std::unordered_set<DC*> dcs;
};

Registry& Live()
{
    static Registry* registry = new Registry;  // outlives static destructors that release handles
    return *registry;
}

}  // namespace

// The object owns temporary. delete accepts null, so an object without one needs no test.
Object::~Object()
{
    delete temporary;
}

// Takes over ownership: from here the object lives until DeleteObject unregisters and deletes it.
// The handle handed out is the address of the Object base, the same value FromHandle later looks
// for.
HGDIOBJ Register(std::unique_ptr<Object> o)
{
    Registry& r = Live();
    std::lock_guard lock(r.mutex);
    Object* p = o.release();
    r.objects.insert(p);
    return p;
}

// Only forgets the address; freeing the object is left to the caller, which must do it after this
// call so that no lookup returns freed memory.
void Unregister(Object* o)
{
    Registry& r = Live();
    std::lock_guard lock(r.mutex);
    r.objects.erase(o);
}

// Compares the candidate by address and does not dereference it, so a stale or foreign handle
// gives null instead of a read of freed memory. The pointer to member picks the set to search. The
// lock ends with the call, so it does not keep the result alive afterwards.
template <class T>
static T* Find(std::unordered_set<T*> Registry::*set, T* candidate)
{
    if (!candidate) return nullptr;
    Registry& r = Live();
    std::lock_guard lock(r.mutex);
    return (r.*set).count(candidate) ? candidate : nullptr;
}

Object* FromHandle(HGDIOBJ h)
{
    return Find(&Registry::objects, static_cast<Object*>(h));
}
DC* DCOf(HDC h)
{
    return Find(&Registry::dcs, reinterpret_cast<DC*>(h));
}

HDC Register(std::unique_ptr<DC> dc)
{
    Registry& r = Live();
    std::lock_guard lock(r.mutex);
    DC* p = dc.release();
    r.dcs.insert(p);
    return reinterpret_cast<HDC>(p);
}

// Removes the context from the registry before freeing it, so that DCOf stops finding it first.
// The delete runs outside the lock because the mutex is not recursive: a destructor that looked up
// a handle while it was held would deadlock.
void Destroy(DC* dc)
{
    {
        Registry& r = Live();
        std::lock_guard lock(r.mutex);
        r.dcs.erase(dc);
    }
    delete dc;
}

// A deleted object must not stay selected anywhere: contexts that still hold it fall back to the defaults.
static void Deselect(Object* o)
{
    Registry& r = Live();
    // The contexts are copied out and the lock dropped before they are changed. The stock
    // functions used below may create their object on first use, which calls Register and takes
    // the same non-recursive mutex.
    std::vector<DC*> dcs;
    {
        std::lock_guard lock(r.mutex);
        dcs.assign(r.dcs.begin(), r.dcs.end());
    }
    auto fix = [o](DCState& s) {
        if (s.pen == o) s.pen = StockPen(BLACK_PEN);
        if (s.brush == o) s.brush = StockBrush(WHITE_BRUSH);
        if (s.font == o) s.font = StockFont(SYSTEM_FONT);
    };
    for (DC* dc : dcs) {
        fix(dc->state);
        // Saved states hold the same raw pointers as the current one, and restoring one would
        // bring the deleted object back.
        for (DCState& s : dc->saved) fix(s);
    }
}

// A COLORREF keeps red in its lowest byte (0x00BBGGRR) while QRgb keeps blue there, so colours
// must pass through this pair of functions rather than be copied as numbers.
QColor Color(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF ColorRef(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The flag is set before Register makes the object reachable, so DeleteObject cannot meet it
// unmarked. The typed pointer is taken first because the move empties o and Register returns an
// untyped handle.
template <class T>
static T* MakeStock(std::unique_ptr<T> o)
{
    o->stock = true;
    T* p = o.get();
    Register(std::move(o));
    return p;
}

// Creates all three pens together on the first call, whichever is asked for; call_once makes other
// threads wait until the array is filled. Indexes start at WHITE_PEN, so BLACK_PEN reads pens[1].
// Other indexes give null.
Pen* StockPen(int i)
{
    static Pen* pens[3] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        const COLORREF colors[3] = {RGB(255, 255, 255), 0, 0};
        for (int k = 0; k < 3; ++k) {
            auto p = std::make_unique<Pen>();
            p->color = colors[k];
            p->style = k == 2 ? PS_NULL : PS_SOLID;
            pens[k] = MakeStock(std::move(p));
        }
    });
    return i >= WHITE_PEN && i <= NULL_PEN ? pens[i - WHITE_PEN] : nullptr;
}

// Works like StockPen, but the stock brush constants start at 0 and so serve directly as array
// indexes: NULL_BRUSH is 5, the last slot.
Brush* StockBrush(int i)
{
    static Brush* brushes[6] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        const COLORREF colors[6] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), 0, 0};
        for (int k = 0; k < 6; ++k) {
            auto b = std::make_unique<Brush>();
            b->color = colors[k];
            b->style = k == NULL_BRUSH ? BS_NULL : BS_SOLID;
            brushes[k] = MakeStock(std::move(b));
        }
    });
    return i >= WHITE_BRUSH && i <= NULL_BRUSH ? brushes[i] : nullptr;
}

// Fonts are created one by one as they are asked for and kept in the map. DEFAULT_PALETTE lies
// inside the range of the font constants but is not a font, so it gives null like an index outside
// the range.
Font* StockFont(int i)
{
    static std::map<int, Font*> fonts;
    static std::mutex mutex;
    // Held while MakeStock takes the registry's mutex. Code that holds the registry's mutex must
    // therefore not call StockFont, or the two locks could be taken in opposite orders.
    std::lock_guard lock(mutex);
    if (i < OEM_FIXED_FONT || i > DEFAULT_GUI_FONT || i == DEFAULT_PALETTE) return nullptr;
    // The reference points into the map, so storing the new font through it below also fills the
    // cache.
    Font*& f = fonts[i];
    if (!f) {
        auto font = std::make_unique<Font>();
        const bool fixed = i == OEM_FIXED_FONT || i == ANSI_FIXED_FONT || i == SYSTEM_FIXED_FONT;
        // The sign chooses the meaning in MakeFont: -11 asks for an em size of 11 pixels, 16 for a
        // cell 16 pixels high.
        font->lf.lfHeight = i == DEFAULT_GUI_FONT ? -11 : 16;
        font->lf.lfWeight = i == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        font->lf.lfCharSet = DEFAULT_CHARSET;
        font->lf.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
        const wchar_t* face = fixed ? L"Courier New" : i == DEFAULT_GUI_FONT ? L"MS Shell Dlg" : L"System";
        std::wcsncpy(font->lf.lfFaceName, face, LF_FACESIZE - 1);
        f = MakeStock(std::move(font));
    }
    return f;
}

// One shared bitmap of a single monochrome pixel. The initialiser of a static local runs once even
// when threads race, so no once_flag is needed.
Bitmap* StockBitmap()
{
    static Bitmap* bitmap = [] {
        auto b = std::make_unique<Bitmap>();
        b->Allocate(1, 1, 1, false);
        b->colors = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        return MakeStock(std::move(b));
    }();
    return bitmap;
}

// Faces of Windows that name Japanese fonts, by their English or Japanese names.
static bool IsJapaneseFace(const QString& face)
{
    static const char* const names[] = {"MS UI Gothic", "MS Gothic", "MS PGothic", "MS Mincho",    "MS PMincho",
                                        "Meiryo",       "Meiryo UI", "Yu Gothic",  "Yu Gothic UI", "Yu Mincho"};
    for (const char* n : names)
        if (face.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    // Any character from U+3000 up counts, which covers kana, kanji and the full-width Latin
    // letters that Japanese face names use. Names in other scripts of that range match too.
    return std::any_of(face.begin(), face.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// The installed family that stands for a face that is not installed; empty for an installed one.
static QString SubstituteFace(const QString& face)
{
    static std::mutex lock;
    static std::map<QString, QString> substitutes;
    std::lock_guard<std::mutex> guard(lock);
    auto it = substitutes.find(face);
    if (it == substitutes.end()) {
        QString substitute;
        if (!QFontDatabase::hasFamily(face)) {
            const QString resolved = QFontInfo(QFont(face)).family();
            // The resolved name is accepted only if it differs from the request and is itself
            // installed; otherwise the empty string tells MakeFont to add nothing.
            if (resolved != face && QFontDatabase::hasFamily(resolved)) substitute = resolved;
        }
        it = substitutes.emplace(face, substitute).first;
    }
    return it->second;
}

// Turns a LOGFONTW into a QFont with an ordered list of families: the requested face first, then
// its substitute, then a Japanese face for characters the earlier ones lack. Japanese faces skip
// this and map straight to one Noto family, serif or sans.
QFont MakeFont(const LOGFONTW& lf)
{
    // The length is bounded because a face name may fill the whole array without a terminator.
    QString face = QString::fromWCharArray(lf.lfFaceName, static_cast<int>(wcsnlen(lf.lfFaceName, LF_FACESIZE)));
    QStringList families;
    if (IsJapaneseFace(face)) {
        // U+660E is the first character of the Japanese word for Mincho, so the serif face is
        // recognised under either spelling.
        const bool serif = face.contains(QLatin1String("Mincho"), Qt::CaseInsensitive) || face.contains(QChar(0x660E));
        families << (serif ? QStringLiteral("Noto Serif CJK JP") : QStringLiteral("Noto Sans CJK JP"));
    } else {
        // The dialog and system faces are aliases on Windows too; fontconfig picks the sans-serif face.
        if (face.isEmpty() || face.startsWith(QLatin1String("MS Shell Dlg")) || face == QLatin1String("System") ||
            face == QLatin1String("MS Sans Serif"))
            face =
                (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? QStringLiteral("monospace") : QStringLiteral("sans-serif");
        families << face;
        // A face that is not installed (Arial, Tahoma, ...) is what fontconfig substitutes for it alone; in a list
        // the Japanese face after it would otherwise take its place.
        if (const QString substitute = SubstituteFace(face); !substitute.isEmpty()) families << substitute;
        families << QStringLiteral("Noto Sans CJK JP");
    }
    QFont font;
    font.setFamilies(families);
    // The low two bits of lfPitchAndFamily hold the pitch and the higher ones the family, hence
    // the mask before the comparison.
    font.setStyleHint((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? QFont::Monospace : QFont::SansSerif);
    // Weight 0 means that the caller does not care and becomes normal. Other values are limited to
    // 100 to 900, so 1000 becomes 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight ? lf.lfWeight : FW_NORMAL, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Plain GDI text output does not kern pairs, so leaving kerning on would make strings measure
    // differently from what callers expect.
    font.setKerning(false);
    // A negative height gives the em size directly: -11 becomes 11 pixels.
    if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else {
        // A positive height is the cell height (ascent plus descent); find the em size that gives it.
        const int cell = lf.lfHeight ? lf.lfHeight : 16;
        font.setPixelSize(100);
        const int h100 = QFontMetrics(font).height();
        // Scales from a trial size of 100 pixels. If the font is 125 pixels high there, a cell of
        // 16 gives 16 * 100 / 125 = 12.8, rounded to 13. The inner max prevents division by zero,
        // the outer one a pixel size of 0.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(cell * 100.0 / std::max(1, h100)))));
    }
    return font;
}

// The QFont is built from lf on first use and then kept, so a change to lf after that has no
// effect on it.
const QFont& Font::Q()
{
    // Stock fonts are shared between threads.
    std::call_once(m_once, [this] { m_qfont = std::make_unique<QFont>(MakeFont(lf)); });
    return *m_qfont;
}

// Shapes a line of text once and remembers the result under the text itself. The returned Shaped
// shares its layout through a shared_ptr, so it stays usable after the cache has been emptied.
Font::Shaped Font::Line(const QString& line)
{
    constexpr qsizetype kRemembered = 4096;  // a few pages of cells: a layout keeps its glyphs
    {
        // The lock covers only the lookup, and shaping runs without it. Two threads may therefore
        // shape the same new line; the later insert replaces the earlier entry, and both callers
        // hold a valid layout.
        std::lock_guard<std::mutex> lock(m_shapedLock);
        const auto it = m_shaped.constFind(line);
        if (it != m_shaped.constEnd()) return it.value();
    }
    Shaped shaped;
    shaped.laid = std::make_shared<Laid>();
    QTextLayout& layout = shaped.laid->layout;
    layout.setText(line);
    layout.setFont(Q());
    QTextOption option;
    // Without wrapping, the single createLine call below takes the whole text; with it, the rest
    // would need further lines.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine text = layout.createLine();
    layout.endLayout();
    // If the layout yields no line, advance and ascent keep their initial values.
    if (text.isValid()) {
        shaped.advance = qRound(text.horizontalAdvance());
        shaped.ascent = text.ascent();
    }
    std::lock_guard<std::mutex> lock(m_shapedLock);
    // The whole cache is dropped when it is full rather than its oldest entries, so no order of
    // use has to be tracked.
    if (m_shaped.size() >= kRemembered) m_shaped.clear();
    m_shaped.insert(line, shaped);
    return shaped;
}

// Styles without a case of their own, including BS_SOLID, become a solid brush of the stored
// colour.
QBrush MakeBrush(const Brush& b)
{
    switch (b.style) {
        case BS_NULL:
            return QBrush(Qt::NoBrush);
        case BS_HATCHED: {
            // The order follows the HS_ constants, from HS_HORIZONTAL at 0 to HS_DIAGCROSS at 5.
            // The clamp below keeps a hatch outside that range from reading past the table.
            static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                    Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(Color(b.color), styles[std::clamp(b.hatch, 0, 5)]);
        }
        case BS_PATTERN:
            return QBrush(b.pattern);
        default:
            return QBrush(Color(b.color));
    }
}

// Sets the geometry, a zeroed pixel buffer and a default colour table. It can fail after the
// geometry has been stored, so a bitmap for which it returned false must be discarded, as
// NewBitmap does.
bool Bitmap::Allocate(int w, int h, int bitsPerPixel, bool rowsTopDown)
{
    if (w <= 0 || h <= 0) return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    // Widened before the multiplication: 40000 rows of 80000 bytes are 3.2 billion bytes, which
    // would overflow an int before the limit below could reject them.
    const long long bytes = static_cast<long long>(Stride(w, bitsPerPixel)) * h;
    if (bytes > (1LL << 31)) return false;
    width = w;
    height = h;
    bpp = bitsPerPixel;
    topDown = rowsTopDown;
    stride = Stride(w, bitsPerPixel);
    // The trailing parentheses zero the pixels, and nothrow turns a lack of memory into a null
    // pointer that is reported as failure.
    data.reset(new (std::nothrow) uchar[static_cast<size_t>(bytes)]());
    if (!data) return false;
    colors.clear();
    if (bpp <= 8) {
        // The default colour table: grey levels (black and white for one bit).
        const int n = 1 << bpp;
        for (int i = 0; i < n; ++i) {
            // For 8 bits this gives v = i, 256 grey levels; for 1 bit it gives 0 and 255. Deeper
            // bitmaps keep an empty table, which the colour table functions rely on.
            const int v = i * 255 / (n - 1);
            colors.push_back(qRgb(v, v, v));
        }
    }
    return true;
}

// Wraps the pixel buffer without copying it, so painting on the image changes the bitmap and the
// image must not outlive it. Rows come in storage order, bottom row first when topDown is false.
// The colour table is a copy, so later changes to colors do not reach a view already made.
QImage Bitmap::View()
{
    QImage::Format format;
    switch (bpp) {
        case 1:
            format = QImage::Format_Mono;
            break;
        case 8:
            format = QImage::Format_Indexed8;
            break;
        case 16:
            format = QImage::Format_RGB555;
            break;
        case 24:
            // 24-bit rows store blue, green, red, the order that Pixel and SetPixel use as well.
            format = QImage::Format_BGR888;
            break;
        default:
            format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            break;
    }
    QImage image(data.get(), width, height, stride, format);
    if (bpp <= 8) image.setColorTable(QList<QRgb>(colors.begin(), colors.end()));
    return image;
}

// Gives an independent picture with its top row first. copy() detaches it from the buffer, so the
// mirroring leaves the bitmap's own rows alone and the result may outlive the bitmap. The
// const_cast is only needed because View also serves for painting.
QImage Bitmap::Upright() const
{
    QImage copy = const_cast<Bitmap*>(this)->View().copy();
    if (!topDown) copy.mirror(false, true);
    return copy;
}

// Replaces the pixels with a picture stretched to the bitmap's size, ignoring its proportions.
// Size, depth and colour table of the bitmap stay as they are.
void Bitmap::Assign(const QImage& picture)
{
    QImage view = View();
    QImage source = picture.scaled(width, height);
    // Indexed pictures are converted to the bitmap's own table, since the indexes copied below are
    // later looked up there.
    source =
        bpp <= 8 ? source.convertToFormat(view.format(), view.colorTable()) : source.convertToFormat(view.format());
    if (!topDown) source.mirror(false, true);
    // The two images may pad their rows differently, so only the length both have is copied.
    const int bytes = std::min<int>(stride, static_cast<int>(source.bytesPerLine()));
    for (int y = 0; y < height; ++y)
        std::memcpy(data.get() + static_cast<std::ptrdiff_t>(y) * stride, source.constScanLine(y), bytes);
}

QRgb Bitmap::Pixel(int x, int y) const
{
    const uchar* row = Row(y);
    switch (bpp) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted down by
            // 7 - 2 = 5.
            return colors[(row[x / 8] >> (7 - x % 8)) & 1];
        case 8:
            // The table may be shorter than 256 entries, as CreateDIBSection allows; an index past
            // its end reads as black.
            return row[x] < colors.size() ? colors[row[x]] : qRgb(0, 0, 0);
        case 16: {
            const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
            // Stretches 5 bits to 8 so that 31 becomes 255; 16 becomes 16 * 255 / 31 = 131.
            return qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
        }
        case 24:
            return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        default:
            // Without alpha the fourth byte carries no meaning and usually holds 0, so the pixel
            // is reported as opaque.
            return qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], alpha ? row[4 * x + 3] : 255);
    }
}

void Bitmap::SetPixel(int x, int y, QRgb rgb)
{
    uchar* row = Row(y);
    switch (bpp) {
        case 1:
        case 8: {
            // The nearest colour of the table.
            int best = 0;
            // -1 marks that no entry has been compared yet. The strict comparison below keeps the
            // lower index on a tie. With a black and white table, grey 100 is 30000 from black and
            // 72075 from white, so it becomes black.
            long bestDistance = -1;
            for (size_t i = 0; i < colors.size(); ++i) {
                const long dr = qRed(colors[i]) - qRed(rgb), dg = qGreen(colors[i]) - qGreen(rgb),
                           db = qBlue(colors[i]) - qBlue(rgb);
                const long d = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(i);
            }
            // With one bit per pixel the neighbours share the byte, so only the pixel's own bit is
            // cleared and set: for x = 10 that is 0x80 >> 2 = 0x20.
            if (bpp == 8)
                row[x] = static_cast<uchar>(best);
            else
                row[x / 8] = static_cast<uchar>((row[x / 8] & ~(0x80 >> (x % 8))) | (best ? 0x80 >> (x % 8) : 0));
            break;
        }
        case 16: {
            // Drops the low 3 bits of each channel. RGB 255, 128, 0 becomes 31, 16, 0, that is
            // 0x7E00, stored as the bytes 00 7E; Pixel reads it back as 255, 131, 0.
            const unsigned v = ((qRed(rgb) >> 3) << 10) | ((qGreen(rgb) >> 3) << 5) | (qBlue(rgb) >> 3);
            row[2 * x] = static_cast<uchar>(v);
            row[2 * x + 1] = static_cast<uchar>(v >> 8);
            break;
        }
        case 24:
            row[3 * x] = static_cast<uchar>(qBlue(rgb));
            row[3 * x + 1] = static_cast<uchar>(qGreen(rgb));
            row[3 * x + 2] = static_cast<uchar>(qRed(rgb));
            break;
        default:
            row[4 * x] = static_cast<uchar>(qBlue(rgb));
            row[4 * x + 1] = static_cast<uchar>(qGreen(rgb));
            row[4 * x + 2] = static_cast<uchar>(qRed(rgb));
            // GDI leaves the fourth byte 0 without alpha; with alpha the pixel is opaque, as Qt's painting leaves it.
            row[4 * x + 3] = alpha ? static_cast<uchar>(qAlpha(rgb)) : 0;
            break;
    }
}

// A failed allocation returns null before anything is registered. The alpha request is honoured
// only at 32 bits, the one depth with a byte to hold it.
HBITMAP NewBitmap(int width, int height, int bpp, bool topDown, bool alpha)
{
    auto b = std::make_unique<Bitmap>();
    if (!b->Allocate(width, height, bpp, topDown)) return nullptr;
    b->alpha = alpha && bpp == 32;
    return HandleOf<HBITMAP>(static_cast<Object*>(Register(std::move(b))));
}

}  // namespace KyGdi

using namespace KyGdi;

// Brushes take the numbers 0 to 5 and pens 6 to 8. Everything else goes to StockFont, which
// returns null for what is not a font.
HGDIOBJ GetStockObject(int i)
{
    if (i >= WHITE_PEN && i <= NULL_PEN) return StockPen(i);
    if (i >= WHITE_BRUSH && i <= NULL_BRUSH) return StockBrush(i);
    return StockFont(i);
}

// Stock objects report success but stay alive, since they are shared. A bitmap still selected into
// a context is refused, while pens, brushes and fonts are replaced in the contexts. The order
// matters: Deselect must run before the delete, while the contexts still point at a live object.
BOOL DeleteObject(HGDIOBJ ho)
{
    Object* o = KyGdi::FromHandle(ho);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selectedIn > 0) return FALSE;
    Deselect(o);
    Unregister(o);
    delete o;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    // The kind is returned as a number unchanged, so the values of Kind have to stay equal to the
    // OBJ_ constants callers compare with.
    if (Object* o = KyGdi::FromHandle(h)) return static_cast<DWORD>(o->kind);
    if (DC* dc = DCOf(static_cast<HDC>(h))) return dc->type == DC::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObjectW(HANDLE h, int c, LPVOID pv)
{
    Object* o = KyGdi::FromHandle(h);
    if (!o) return 0;
    // With a null buffer only the needed size is returned; otherwise as much as fits is copied and
    // that count returned. A buffer of 8 bytes for a larger structure receives its first 8 bytes.
    auto give = [&](const auto& value) {
        const int size = static_cast<int>(sizeof(value));
        if (!pv) return size;
        const int n = std::min(c, size);
        std::memcpy(pv, &value, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
        case Kind::Pen: {
            auto* p = static_cast<Pen*>(o);
            return give(LOGPEN{p->style, POINT{p->width, 0}, p->color});
        }
        case Kind::Brush: {
            auto* b = static_cast<Brush*>(o);
            return give(LOGBRUSH{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)});
        }
        case Kind::Font:
            return give(static_cast<Font*>(o)->lf);
        case Kind::Bitmap: {
            auto* b = static_cast<Bitmap*>(o);
            BITMAP bm{0, b->width, b->height, b->stride, 1, static_cast<WORD>(b->bpp), b->data.get()};
            // The larger structure goes only to callers whose buffer can hold all of it. A smaller
            // buffer, or a size query with a null one, is answered with the plain BITMAP.
            if (pv && c >= static_cast<int>(sizeof(DIBSECTION))) {
                DIBSECTION ds{};
                ds.dsBm = bm;
                ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                             b->width,
                                             b->topDown ? -b->height : b->height,
                                             1,
                                             static_cast<WORD>(b->bpp),
                                             BI_RGB,
                                             static_cast<DWORD>(b->stride * b->height),
                                             0,
                                             0,
                                             0,
                                             0};
                return give(ds);
            }
            return give(bm);
        }
        default:
            return 0;
    }
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    auto p = std::make_unique<Pen>();
    p->style = static_cast<UINT>(iStyle);
    p->width = std::max(0, cWidth);
    p->color = color;
    return HandleOf<HPEN>(static_cast<Object*>(Register(std::move(p))));
}

// Only the x part of the width point counts; y is unused for pens.
HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    return plpen ? CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD, const DWORD*)
{
    // The low 16 bits keep the line style, end cap and join and drop the pen type: 0x00010001, a
    // geometric dashed pen, becomes 1. Without a brush the colour is black.
    return CreatePen(static_cast<int>(iPenStyle & 0xFFFF), static_cast<int>(cWidth), plbrush ? plbrush->lbColor : 0);
}

static HBRUSH NewBrush(UINT style, COLORREF color, int hatch)
{
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = color;
    b->hatch = hatch;
    return HandleOf<HBRUSH>(static_cast<Object*>(Register(std::move(b))));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return NewBrush(BS_SOLID, color, 0);
}
HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    return NewBrush(BS_HATCHED, color, iHatch);
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    Bitmap* bitmap = BitmapOf(hbm);
    if (!bitmap) return nullptr;
    HBRUSH h = NewBrush(BS_PATTERN, 0, 0);
    // Upright makes a copy, so the caller may delete the bitmap while the brush is still in use.
    BrushOf(h)->pattern = bitmap->Upright();
    return h;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush) return nullptr;
    return NewBrush(plbrush->lbStyle, plbrush->lbColor, static_cast<int>(plbrush->lbHatch));
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf) return nullptr;
    auto f = std::make_unique<Font>();
    f->lf = *lplf;
    // The caller's name may lack a terminator, so the last character is forced to zero in the
    // stored copy.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return HandleOf<HFONT>(static_cast<Object*>(Register(std::move(f))));
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{cHeight,
                cWidth,
                cEscapement,
                cOrientation,
                cWeight,
                static_cast<BYTE>(bItalic),
                static_cast<BYTE>(bUnderline),
                static_cast<BYTE>(bStrikeOut),
                static_cast<BYTE>(iCharSet),
                static_cast<BYTE>(iOutPrecision),
                static_cast<BYTE>(iClipPrecision),
                static_cast<BYTE>(iQuality),
                static_cast<BYTE>(iPitchAndFamily),
                {}};
    // The empty braces above zero the whole name, so copying at most LF_FACESIZE - 1 characters
    // leaves a terminator however long the given name is.
    if (pszFaceName) std::wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitCount, const void* lpBits)
{
    // Device-dependent bitmaps are top-down with rows padded to two bytes; this one pads to four like a DIB
    // and takes the rows in that layout.
    HBITMAP h = NewBitmap(nWidth, nHeight, nBitCount <= 1 ? 1 : static_cast<int>(nBitCount), true, false);
    if (h && lpBits) {
        Bitmap* b = BitmapOf(h);
        // Rounds the source row up to 16 bits. Three pixels of 24 bits are 72 bits, giving 87 / 16
        // = 5 words or 10 bytes, while the bitmap's own row takes 12. The copy below uses the
        // smaller length, and the padding stays zero.
        const int rowBytes = ((nWidth * b->bpp + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y)
            std::memcpy(b->Row(y), static_cast<const uchar*>(lpBits) + static_cast<std::ptrdiff_t>(y) * rowBytes,
                        static_cast<size_t>(std::min(rowBytes, b->stride)));
    }
    return h;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT, void** ppvBits, HANDLE, DWORD)
{
    // Cleared first, so that every failure below leaves the caller with a null pointer.
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || (pbmi->bmiHeader.biCompression != BI_RGB && pbmi->bmiHeader.biCompression != BI_BITFIELDS))
        return nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    // A negative height marks rows stored from the top down; its sign becomes the flag and its
    // size the height.
    HBITMAP hbm = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight < 0, false);
    if (!hbm) return nullptr;
    Bitmap* b = BitmapOf(hbm);
    if (b->bpp <= 8) {
        // A count of 0 means a full table. For 8 bits, 16 gives 16 entries and 1000 is cut to 256.
        // The caller's structure must hold that many colours after its header.
        const int n = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << b->bpp)) : 1 << b->bpp;
        b->colors.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const RGBQUAD& q = pbmi->bmiColors[i];
            b->colors[static_cast<size_t>(i)] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
    // The caller writes straight into the bitmap's own buffer, which stays valid until the bitmap
    // is deleted.
    if (ppvBits) *ppvBits = b->data.get();
    return hbm;
}

// Copies rows between a bitmap and a caller's DIB buffer of the bitmap's depth or of 24 or 32 bits.
template <bool ToCaller>
static int TransferDIBits(HBITMAP hbm, UINT start, UINT cLines, std::conditional_t<ToCaller, void*, const void*> bits,
                          const BITMAPINFO* info)
{
    Bitmap* b = BitmapOf(hbm);
    if (!b || !info) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    if (bpp != 24 && bpp != 32 && bpp != b->bpp) return 0;
    const bool callerTopDown = h.biHeight < 0;
    // Limits the count to the rows from start to the end: with height 100, start 90 and 20 lines
    // asked for, 10 are copied. The inner min keeps the unsigned subtraction from wrapping when
    // start exceeds the height, giving 0 lines.
    const int lines =
        static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(b->height) - std::min<UINT>(start, b->height)));
    // The caller's rows are measured with the bitmap's width and the caller's depth; the width in
    // the header is not consulted, so the buffer must be laid out to match.
    const int stride = Bitmap::Stride(b->width, bpp);
    for (int i = 0; i < lines; ++i) {
        // Scan lines count from the bottom of the picture for bottom-up buffers.
        const int scan = static_cast<int>(start) + i;
        const int y = callerTopDown ? scan : b->height - 1 - scan;
        auto* row = static_cast<std::conditional_t<ToCaller, uchar*, const uchar*>>(bits) +
                    static_cast<std::ptrdiff_t>(i) * stride;
        for (int x = 0; x < b->width; ++x) {
            // Equal depths of 24 or 32 bits are copied as raw bytes, so a fourth byte survives,
            // unlike in the conversion through Pixel below.
            if (bpp == b->bpp && bpp >= 24) {
                const int n = bpp / 8;
                if constexpr (ToCaller)
                    std::memcpy(row + x * n, b->Row(y) + x * n, static_cast<size_t>(n));
                else
                    std::memcpy(b->Row(y) + x * n, row + x * n, static_cast<size_t>(n));
            } else if (bpp == b->bpp) {
                if constexpr (ToCaller)
                    std::memcpy(row, b->Row(y), static_cast<size_t>(b->stride));
                else
                    std::memcpy(b->Row(y), row, static_cast<size_t>(b->stride));
                // Pixels narrower than 24 bits cannot be copied one by one as whole bytes at every
                // depth, so the first pass of this loop has already copied the full row.
                break;
            } else {
                const int n = bpp / 8;
                if constexpr (ToCaller) {
                    const QRgb c = b->Pixel(x, y);
                    row[x * n] = static_cast<uchar>(qBlue(c));
                    row[x * n + 1] = static_cast<uchar>(qGreen(c));
                    row[x * n + 2] = static_cast<uchar>(qRed(c));
                    if (n == 4) row[x * n + 3] = 0;
                } else {
                    // SetPixel converts to the bitmap's depth; at 1 or 8 bits it picks the nearest
                    // colour of the existing table.
                    b->SetPixel(x, y, qRgb(row[x * n + 2], row[x * n + 1], row[x * n]));
                }
            }
        }
    }
    return lines;
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT)
{
    Bitmap* b = BitmapOf(hbm);
    if (!b || !lpbmi) return 0;
    if (!lpvBits) {
        // Only the header is asked for.
        BITMAPINFOHEADER& h = lpbmi->bmiHeader;
        h.biWidth = b->width;
        h.biHeight = b->topDown ? -b->height : b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(b->stride * b->height);
        return 1;
    }
    return TransferDIBits<true>(hbm, start, cLines, lpvBits, lpbmi);
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT)
{
    return lpBits ? TransferDIBits<false>(hbm, start, cLines, lpBits, lpbmi) : 0;
}

// Gives null both for an unknown context and for one without a bitmap, so the colour table
// functions need only one test.
static Bitmap* SelectedBitmap(HDC hdc)
{
    DC* dc = DCOf(hdc);
    return dc ? dc->state.bitmap : nullptr;
}

UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq)
{
    Bitmap* b = SelectedBitmap(hdc);
    if (!b || !prgbq) return 0;
    UINT n = 0;
    // Stops at the end of the table or of the caller's array, whichever comes first: start 250
    // with 10 entries of a table of 256 returns 6. Bitmaps above 8 bits normally have an empty
    // table and return 0.
    for (UINT i = iStart; i < b->colors.size() && n < cEntries; ++i, ++n) {
        const QRgb c = b->colors[i];
        prgbq[n] = RGBQUAD{static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qRed(c)), 0};
    }
    return n;
}

// Replaces existing entries only; the table does not grow. The pixels keep their indexes, so those
// using a changed entry take on the new colour.
UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq)
{
    Bitmap* b = SelectedBitmap(hdc);
    if (!b || !prgbq) return 0;
    UINT n = 0;
    for (UINT i = iStart; i < b->colors.size() && n < cEntries; ++i, ++n)
        b->colors[i] = qRgb(prgbq[n].rgbRed, prgbq[n].rgbGreen, prgbq[n].rgbBlue);
    return n;
}

static HRGN NewRegion(const QRegion& region)
{
    auto r = std::make_unique<Region>();
    r->region = region;
    return HandleOf<HRGN>(static_cast<Object*>(Register(std::move(r))));
}

// Puts the corners in order and converts the exclusive right and bottom edges of GDI to the
// inclusive corner of QRect. 10, 10, 20, 15 becomes the corners 10, 10 and 19, 14, a size of 10 by
// 5. Equal edges give a width or height of 0, hence an empty region.
static QRect RectOf(int left, int top, int right, int bottom)
{
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion(QRegion(RectOf(x1, y1, x2, y2)));
}
HRGN CreateRectRgnIndirect(const RECT* r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion(QRegion(RectOf(x1, y1, x2, y2), QRegion::Ellipse));
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode)
{
    QPolygon polygon;
    // A null array or a count of 0 leaves the polygon empty, and the caller gets a handle to an
    // empty region rather than null.
    for (int i = 0; pptl && i < cPoint; ++i) polygon << QPoint(pptl[i].x, pptl[i].y);
    return NewRegion(QRegion(polygon, iMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

static int RegionType(const QRegion& r)
{
    return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The destination must already be a region and is overwritten. It may also be one of the sources,
// because each result is computed in full before it is assigned. The second source is needed for
// every mode except RGN_COPY.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    Region* d = RegionOf(hrgnDst);
    Region* a = RegionOf(hrgnSrc1);
    Region* b = RegionOf(hrgnSrc2);
    if (!d || !a || (iMode != RGN_COPY && !b)) return ERROR;
    switch (iMode) {
        case RGN_AND:
            d->region = a->region & b->region;
            break;
        case RGN_OR:
            d->region = a->region | b->region;
            break;
        case RGN_XOR:
            d->region = a->region ^ b->region;
            break;
        case RGN_DIFF:
            d->region = a->region - b->region;
            break;
        case RGN_COPY:
            d->region = a->region;
            break;
        default:
            return ERROR;
    }
    return RegionType(d->region);
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    Region* r = RegionOf(hrgn);
    if (!r) return FALSE;
    r->region = QRegion(RectOf(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
    Region* r = RegionOf(hrgn);
    if (!r) return ERROR;
    r->region.translate(x, y);
    return RegionType(r->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    Region* r = RegionOf(hrgn);
    if (!r || !lprc) return ERROR;
    // QRect reports inclusive right and bottom edges, so 1 is added to each for the RECT. An empty
    // region is answered with all zeros instead of its bounds.
    const QRect b = r->region.boundingRect();
    *lprc = r->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionType(r->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    Region* r = RegionOf(hrgn);
    return r && r->region.contains(QPoint(x, y));
}

// True when any part of the rectangle overlaps the region itself, not merely the region's bounding
// box.
BOOL RectInRegion(HRGN hrgn, const RECT* lprect)
{
    Region* r = RegionOf(hrgn);
    return r && lprect && r->region.intersects(RectOf(lprect->left, lprect->top, lprect->right, lprect->bottom));
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    Region* a = RegionOf(hrgn1);
    Region* b = RegionOf(hrgn2);
    return a && b && a->region == b->region;
}

namespace {
// Guards the map of bitmap resources; code that calls BitmapResources must hold it for as long as
// it uses the map or an iterator into it.
std::mutex g_resourceMutex;
struct BitmapResource {
    QImage picture;
    int bpp = 24;
    bool alpha = false;
};
// The map is built on first use, so registrations made while static objects are being constructed
// already find it.
std::map<std::pair<HINSTANCE, UINT>, BitmapResource>& BitmapResources()
{
    static std::map<std::pair<HINSTANCE, UINT>, BitmapResource> resources;
    return resources;
}
}  // namespace

void KyRegisterBitmapResource(HINSTANCE hInstance, UINT nID, HBITMAP hBitmap)
{
    Bitmap* b = BitmapOf(hBitmap);
    if (!b) return;
    std::lock_guard lock(g_resourceMutex);
    // Stores an upright copy, so the caller keeps ownership of the bitmap and may delete it.
    // Registering the same module and number again replaces the earlier picture.
    BitmapResources()[{hInstance, nID}] = BitmapResource{b->Upright(), b->bpp, b->alpha};
}

// Takes the picture from a file or from the registered resources and builds a new bitmap from it,
// so each call returns a handle of its own. Files need a real name and resources a number; the
// wrong sort gives null. The requested size is ignored.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int, int, UINT fuLoad)
{
    if (type != IMAGE_BITMAP || !name) return nullptr;
    BitmapResource r;
    if (fuLoad & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name) || !r.picture.load(QString::fromStdWString(name))) return nullptr;
        // Files of up to 8 bits per pixel become 8-bit bitmaps and all others 24-bit ones, so an
        // alpha channel in a file is not kept.
        r.bpp = r.picture.depth() <= 8 ? 8 : 24;
    } else {
        if (!IS_INTRESOURCE(name)) return nullptr;
        std::lock_guard lock(g_resourceMutex);
        auto it = BitmapResources().find({hInst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name))});
        if (it == BitmapResources().end()) return nullptr;
        // Copied while the lock is held, so the rest works on its own entry even if the resource
        // is registered anew meanwhile.
        r = it->second;
    }
    // Bitmaps of resources and files are bottom-up DIB sections.
    HBITMAP h = NewBitmap(r.picture.width(), r.picture.height(), r.bpp, false, r.alpha);
    if (!h) return nullptr;
    Bitmap* b = BitmapOf(h);
    // The table has to be in place before Assign, which matches the pixels against it. Padding it
    // with black to the full size gives every possible index a colour.
    if (r.bpp <= 8 && r.picture.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = r.picture.colorTable();
        b->colors.assign(table.begin(), table.end());
        b->colors.resize(size_t{1} << r.bpp, qRgb(0, 0, 0));
    }
    b->Assign(r.picture);
    return h;
}

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    return static_cast<HBITMAP>(LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

// The position in the table is the COLOR_ constant: 5, COLOR_WINDOW, gives white. An index outside
// the table gives 0, which is also black and so cannot be told from a real entry.
DWORD GetSysColor(int nIndex)
{
    static const COLORREF colors[] = {RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
                                      RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
                                      RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
                                      RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255), RGB(240, 240, 240),
                                      RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
                                      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
                                      RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
                                      RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240)};
    if (nIndex < 0 || nIndex >= static_cast<int>(std::size(colors))) return 0;
    return colors[nIndex];
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    // KyWin::SystemParameter is asked first; when it returns true it has dealt with the action,
    // and its result is passed on unchanged.
    if (BOOL result = FALSE; KyWin::SystemParameter(uiAction, uiParam, pvParam, result)) return result;
    if (uiAction != SPI_GETGRADIENTCAPTIONS || !pvParam) return FALSE;
    *static_cast<BOOL*>(pvParam) = TRUE;
    return TRUE;
}

// Keeps one brush for each index and returns the same handle every time, so callers share it.
HBRUSH GetSysColorBrush(int nIndex)
{
    static std::map<int, HBRUSH> brushes;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    HBRUSH& b = brushes[nIndex];
    if (!b) {
        b = CreateSolidBrush(GetSysColor(nIndex));
        // Marked as stock so that a caller's DeleteObject leaves it alive; otherwise the map would
        // go on handing out a dead handle.
        BrushOf(b)->stock = true;
    }
    return b;
}

// Truevision TGA files read into and written from a CImage.
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "afx.h"
#include "kyfoundation/TemporaryPath.h"
#include "kyrender/WindowsHelpers.h"
#include "kywin32/Utf16.h"

namespace Ky {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr int kMaxColorTable = 256;

// Filled field by field and not by copying the file's bytes over it: the compiler may pad before
// firstEntry, so the struct's size need not be kHeaderSize.
struct TgaHeader {
    BYTE idLength = 0;
    BYTE colorMapType = 0;
    BYTE imageType = 0;
    WORD firstEntry = 0;
    WORD mapLength = 0;
    BYTE entrySize = 0;
    WORD xOrigin = 0;
    WORD yOrigin = 0;
    WORD width = 0;
    WORD height = 0;
    BYTE depth = 0;
    BYTE descriptor = 0;
};

int BytesOf(int bits)
{
    switch (bits) {
        case 8:
            return 1;
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

// Low byte first: 0x40, 0x01 gives 0x0140, which is 320. Going byte by byte also allows the odd
// offsets that the header has.
WORD Word(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// The file's bytes taken in order; every read past the end fails.
class Reader {
public:
    explicit Reader(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    // The pointer leads into the reader's own bytes and holds only as long as the reader lives. A
    // failed read leaves the position where it was. Comparing n with what is left cannot overflow,
    // since m_pos never passes the size.
    const BYTE* Take(std::size_t n)
    {
        if (m_bytes.size() - m_pos < n) return nullptr;
        const BYTE* p = m_bytes.data() + m_pos;
        m_pos += n;
        return p;
    }
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_pos = 0;
};

bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) return false;
    try {
        const ULONGLONG length = file.GetLength();
        // The limit keeps the length within the UINT that Read takes, and bounds the memory asked
        // for.
        if (length > 0x7FFFFFFF) return false;
        bytes.resize(static_cast<std::size_t>(length));
        return file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

// The rows of an image go bottom-up unless the descriptor says the first stored row is the top one.
BYTE* RowOf(ATL::CImage& image, const TgaHeader& header, int storedRow)
{
    const bool topFirst = (header.descriptor & 0x20) != 0;
    // In a bottom-up file of height 4, stored row 0 goes to y 3 and stored row 3 to y 0.
    const int y = topFirst ? storedRow : header.height - 1 - storedRow;
    return static_cast<BYTE*>(image.GetPixelAddress(0, y));
}

bool ReadRows(Reader& in, ATL::CImage& image, const TgaHeader& header, int pixelBytes)
{
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * pixelBytes;
    for (int r = 0; r < header.height; ++r) {
        const BYTE* src = in.Take(rowBytes);
        if (!src) return false;
        // Rows are copied one by one because the file packs them without gaps, while the image
        // pads its rows to four bytes.
        std::memcpy(RowOf(image, header, r), src, rowBytes);
    }
    return true;
}

// Packets may run from one row into the next; a packet that runs past the last row is cut there.
bool ReadRunLengthRows(Reader& in, ATL::CImage& image, const TgaHeader& header, int pixelBytes)
{
    // Counted in long long, because 65535 by 65535 pixels do not fit an int. A width of 0 makes
    // the total 0, so the divisions below are not reached.
    const long long total = static_cast<long long>(header.width) * header.height;
    long long done = 0;
    while (done < total) {
        const BYTE* h = in.Take(1);
        if (!h) return false;
        // The low seven bits hold the count less one, and the top bit marks a repeat: 0x83 is one
        // pixel repeated 4 times, 0x03 is 4 pixels stored one after another.
        const long long count = std::min<long long>((*h & 0x7F) + 1, total - done);
        const bool repeat = (*h & 0x80) != 0;
        const BYTE* pixel = repeat ? in.Take(pixelBytes) : nullptr;
        if (repeat && !pixel) return false;
        for (long long i = 0; i < count; ++i, ++done) {
            if (!repeat && !(pixel = in.Take(pixelBytes))) return false;
            // The place is worked out anew for each pixel, which lets a packet cross rows: with
            // width 10, pixel 23 is row 2, column 3.
            const int row = static_cast<int>(done / header.width);
            const int x = static_cast<int>(done % header.width);
            std::memcpy(RowOf(image, header, row) + static_cast<std::size_t>(x) * pixelBytes, pixel, pixelBytes);
        }
    }
    return true;
}

// Only the first 256 entries of a longer map fit the colour table; the rest are skipped.
bool ReadColorMap(Reader& in, ATL::CImage& image, const TgaHeader& header)
{
    std::vector<RGBQUAD> table(kMaxColorTable);
    for (int i = 0; i < header.mapLength; ++i) {
        // Entries past the table's end are still taken, so that the reader stops at the first
        // pixel. The three bytes are blue, green and red, the order RGBQUAD uses.
        const BYTE* e = in.Take(3);
        if (!e) return false;
        if (i < kMaxColorTable) table[static_cast<std::size_t>(i)] = RGBQUAD{e[0], e[1], e[2], 0};
    }
    image.SetColorTable(0, static_cast<UINT>(std::min<int>(header.mapLength, kMaxColorTable)), table.data());
    return true;
}

bool SkipColorMap(Reader& in, const TgaHeader& header)
{
    if (!header.colorMapType) return true;
    // An image that does not use a map may still carry one, and its bytes must be passed over or
    // they would be read as pixels.
    return in.Take(static_cast<std::size_t>(header.mapLength) * BytesOf(header.entrySize)) != nullptr;
}

// The fewest bytes that can hold the pixels (a run-length packet covers at most 128): a file shorter than that is
// truncated, and is refused before an image of the size its header claims is made.
bool CanHoldPixels(const Reader& in, const TgaHeader& header, int pixelBytes, bool runLength)
{
    const unsigned long long total = static_cast<unsigned long long>(header.width) * header.height;
    // For 300 pixels of 3 bytes, run-length data needs at least 3 packets of 4 bytes, so 12 bytes;
    // plain data needs 900.
    const unsigned long long least = runLength ? (total + 127) / 128 * (1ull + static_cast<unsigned>(pixelBytes))
                                               : total * static_cast<unsigned>(pixelBytes);
    return in.Remaining() >= least;
}

// Each kind checks its depth and the remaining bytes before it creates the image, then reads or
// skips the colour map, so that the reader stands at the first pixel when the rows are read. On
// failure the image may already exist and be partly filled, which is why LoadTGA passes one of its
// own.
bool Decode(Reader& in, const TgaHeader& header, ATL::CImage& image)
{
    const bool runLength = header.imageType >= 9;
    int pixelBytes = 0;
    switch (header.imageType) {
        case 1:
        case 9:
            // Only 24-bit map entries are accepted, as ReadColorMap takes three bytes for each.
            if (header.depth != 8 || header.colorMapType != 1 || header.entrySize != 24) return false;
            if (!CanHoldPixels(in, header, 1, runLength)) return false;
            if (!image.Create(header.width, header.height, 8) || !ReadColorMap(in, image, header)) return false;
            pixelBytes = 1;
            break;
        case 2:
        case 10:
            if (header.depth != 16 && header.depth != 24 && header.depth != 32) return false;
            if (!CanHoldPixels(in, header, BytesOf(header.depth), runLength)) return false;
            if (!image.Create(header.width, header.height, header.depth) || !SkipColorMap(in, header)) return false;
            pixelBytes = BytesOf(header.depth);
            break;
        case 3: {
            if (header.depth != 8) return false;
            if (!CanHoldPixels(in, header, 1, runLength)) return false;
            if (!image.Create(header.width, header.height, 8)) return false;
            // The stored bytes become palette indices, so a table in which index i is grey level i
            // shows them as grey.
            std::vector<RGBQUAD> grey(kMaxColorTable);
            for (int i = 0; i < kMaxColorTable; ++i) {
                const BYTE v = static_cast<BYTE>(i);
                grey[static_cast<std::size_t>(i)] = RGBQUAD{v, v, v, 0};
            }
            image.SetColorTable(0, kMaxColorTable, grey.data());
            if (!SkipColorMap(in, header)) return false;
            pixelBytes = 1;
            break;
        }
        default:
            return false;  // not a kind of image this reader knows
    }
    return runLength ? ReadRunLengthRows(in, image, header, pixelBytes) : ReadRows(in, image, header, pixelBytes);
}

// Writes the low byte first, as Word reads it. Only the low 16 bits are kept, so SaveTGA refuses
// larger dimensions beforehand.
void PutWord(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

// Builds the whole file in memory: header, colour map for 8-bit images, rows without padding, and
// footer. It relies on SaveTGA having checked the pixel depth and the dimensions.
std::vector<BYTE> Encode(const ATL::CImage& image)
{
    const int bpp = image.GetBPP();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const bool mapped = bpp == 8;
    std::vector<BYTE> out;
    // The 1024 is room for 256 map entries of four bytes; the 26 is the footer, 8 bytes of offsets
    // and 18 of signature.
    out.reserve(kHeaderSize + 1024 + static_cast<std::size_t>(width) * height * BytesOf(bpp) + 26);
    out.push_back(0);                // no image identifier
    out.push_back(mapped ? 1 : 0);   // colour-map type
    out.push_back(mapped ? 1 : 2);   // image type
    PutWord(out, 0);                 // first entry
    PutWord(out, mapped ? 256 : 0);  // map length
    out.push_back(mapped ? 32 : 0);  // entry size
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    out.push_back(static_cast<BYTE>(bpp));
    out.push_back(bpp == 32 ? 8 : 0);  // eight alpha bits for 32-bit pixels
    if (mapped) {
        RGBQUAD table[256] = {};
        image.GetColorTable(0, 256, table);
        for (const RGBQUAD& q : table) out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesOf(bpp);
    // The bottom row goes first, because the descriptor written above leaves bit 0x20 clear, which
    // RowOf takes as bottom-up.
    for (int y = height - 1; y >= 0; --y) {
        const BYTE* row = static_cast<const BYTE*>(image.GetPixelAddress(0, y));
        out.insert(out.end(), row, row + rowBytes);
    }
    out.insert(out.end(), 8, 0);  // extension-area and developer-area offsets
    static const char signature[] = "TRUEVISION-XFILE.";
    out.insert(out.end(), signature, signature + sizeof signature);  // with its NUL
    return out;
}

}  // namespace

bool LoadTGA(const std::wstring& path, ATL::CImage& image)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    Reader in(std::move(bytes));
    const BYTE* h = in.Take(kHeaderSize);
    if (!h) return false;
    TgaHeader header;
    header.idLength = h[0];
    header.colorMapType = h[1];
    header.imageType = h[2];
    header.firstEntry = Word(h + 3);
    header.mapLength = Word(h + 5);
    header.entrySize = h[7];
    header.xOrigin = Word(h + 8);
    header.yOrigin = Word(h + 10);
    header.width = Word(h + 12);
    header.height = Word(h + 14);
    header.depth = h[16];
    header.descriptor = h[17];
    // A length of 0 passes too: the header has been read, so the bytes are not empty and Take(0)
    // gives a non-null pointer.
    if (!in.Take(header.idLength)) return false;
    // Decoded aside, so that a broken file leaves the caller's image as it was.
    ATL::CImage decoded;
    if (!Decode(in, header, decoded)) return false;
    // Detach gives up the bitmap, so the destructor of decoded does not delete what the caller's
    // image now holds.
    image.Attach(decoded.Detach());
    return true;
}

// Writes a temporary file beside the target and renames it over the target at the end, so a write
// that fails leaves an existing file as it was.
bool SaveTGA(const std::wstring& path, const ATL::CImage& image)
{
    const int bpp = image.GetBPP();
    if (image.IsNull() || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) return false;
    if (image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF) return false;
    const std::vector<BYTE> bytes = Encode(image);
    const std::wstring temporaryPath = TemporaryPathBeside(path);
    const std::filesystem::path target = kywin32::ToFsPath(path);
    const std::filesystem::path temporary = kywin32::ToFsPath(temporaryPath);
    CFile file;
    if (!file.Open(temporaryPath.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    std::error_code error;
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        // Closed inside the try, so that an error on closing also counts as a failed save, and
        // before the rename, which needs the file closed.
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing; while it is open, Windows would refuse to remove
        // it.
        file.Abort();
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace Ky

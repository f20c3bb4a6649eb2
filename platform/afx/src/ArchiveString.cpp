/*
 * Stores strings in an archive as a length followed by the raw text, and loads them back. The
 * length takes one, three, seven or fifteen bytes depending on its size, and wide text puts a
 * marker in front of it. Both loaders share one path that accepts either width and yields wide
 * text, so a string saved in one width can be loaded into the other.
 */
#include <algorithm>

#include "TextConvert.h"
#include "afxarchive.h"
#include "windows.h"

namespace {

void WriteLength(CArchive& ar, ULONGLONG n)
{
    // The top value of a size is the escape to the next one: 254 takes one byte, 255 becomes 0xFF
    // and a WORD. 0xFFFE already moves up to the DWORD form, because as a WORD it would read back
    // as the wide marker.
    if (n < 0xFF) {
        ar << static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        ar << BYTE(0xFF) << static_cast<WORD>(n);
    } else if (n < 0xFFFFFFFF) {
        ar << BYTE(0xFF) << WORD(0xFFFF) << static_cast<DWORD>(n);
    } else {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(0xFFFFFFFF) << n;
    }
}

// The length in characters; wide is set when the wide marker came first.
ULONGLONG ReadLength(CArchive& ar, bool& wide)
{
    wide = false;
    BYTE b;
    ar >> b;
    if (b < 0xFF) return b;
    WORD w;
    ar >> w;
    if (w == 0xFFFE) {
        wide = true;
        ar >> b;
        if (b < 0xFF) return b;
        ar >> w;
    }
    if (w < 0xFFFF) return w;
    DWORD d;
    ar >> d;
    if (d < 0xFFFFFFFF) return d;
    ULONGLONG q;
    ar >> q;
    return q;
}

// The string's bytes, read in growing blocks: room follows what was really read, not the stored length.
std::string ReadBytes(CArchive& ar, ULONGLONG count)
{
    std::string bytes;
    while (count > 0) {
        // Blocks start at 256 bytes and then match what has been read so far, up to 16 MB: 1000
        // bytes arrive as 256, 256 and 488.
        const ULONGLONG block = std::clamp<ULONGLONG>(bytes.size(), 256, 1 << 24);
        const UINT n = static_cast<UINT>(std::min(count, block));
        const size_t at = bytes.size();
        bytes.resize(at + n);
        if (ar.Read(bytes.data() + at, n) != n)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        count -= n;
    }
    return bytes;
}

std::wstring ReadText(CArchive& ar)
{
    bool wide;
    const ULONGLONG n = ReadLength(ar, wide);
    // A wide length counts two-byte units, so this keeps n * 2 from wrapping round to a small byte
    // count.
    if (wide && n > ~0ULL / 2) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    const std::string bytes = ReadBytes(ar, wide ? n * 2 : n);
    return wide ? kywin32::FromUtf16LE(bytes.data(), bytes.size()) : KyAfx::AnsiToWide(bytes);
}

}  // namespace

CArchive& operator<<(CArchive& ar, const CStringW& string)
{
    const std::string bytes = kywin32::ToUtf16LE(string.GetString());
    ar << BYTE(0xFF) << WORD(0xFFFE);
    WriteLength(ar, bytes.size() / 2);
    ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return ar;
}

CArchive& operator<<(CArchive& ar, const CStringA& string)
{
    WriteLength(ar, static_cast<ULONGLONG>(string.GetLength()));
    ar.Write(string.GetString(), static_cast<UINT>(string.GetLength()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CStringW& string)
{
    string = ReadText(ar).c_str();
    return ar;
}

CArchive& operator>>(CArchive& ar, CStringA& string)
{
    string = CStringA(ReadText(ar).c_str());
    return ar;
}

#include "kyfoundation/PngResolution.h"

#include <zlib.h>

#include <cstring>

#include "afx.h"

namespace Ky {

namespace {

constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

DWORD BigEndian(const BYTE* p)
{
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}

void PutBigEndian(BYTE* p, DWORD value)
{
    p[0] = static_cast<BYTE>(value >> 24);
    p[1] = static_cast<BYTE>(value >> 16);
    p[2] = static_cast<BYTE>(value >> 8);
    p[3] = static_cast<BYTE>(value);
}

// The file position of the type of the first 9-byte pHYs chunk before the first IDAT, or -1.
LONGLONG FindPhysChunk(CFile& file)
{
    BYTE signature[8];
    if (file.Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0) return -1;
    const ULONGLONG size = file.GetLength();
    for (ULONGLONG pos = 8; pos + 12 <= size;) {
        BYTE head[8];
        file.Seek(static_cast<LONGLONG>(pos), CFile::begin);
        if (file.Read(head, 8) != 8) return -1;
        const DWORD length = BigEndian(head);
        if (std::memcmp(head + 4, "IDAT", 4) == 0) return -1;
        if (std::memcmp(head + 4, "pHYs", 4) == 0 && length == 9 && pos + 8 + 9 + 4 <= size)
            return static_cast<LONGLONG>(pos + 4);
        pos += 8ULL + length + 4;  // length, type, data, CRC
    }
    return -1;
}

}  // namespace

bool KywModifyPngResolution(const wchar_t* path, int horizontalDpi, int verticalDpi)
{
    if (!path || horizontalDpi < 0 || verticalDpi < 0) return false;
    CFile file;
    if (!file.Open(path, CFile::modeReadWrite | CFile::typeBinary)) return false;
    try {
        const LONGLONG at = FindPhysChunk(file);
        if (at < 0) return false;
        BYTE chunk[17];
        std::memcpy(chunk, "pHYs", 4);
        PutBigEndian(chunk + 4, static_cast<DWORD>(horizontalDpi / 0.0254));
        PutBigEndian(chunk + 8, static_cast<DWORD>(verticalDpi / 0.0254));
        chunk[12] = 1;  // the unit is the metre
        PutBigEndian(chunk + 13, static_cast<DWORD>(crc32(crc32(0, nullptr, 0), chunk, 13)));
        file.Seek(at, CFile::begin);
        file.Write(chunk, sizeof chunk);
        file.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

}  // namespace Ky

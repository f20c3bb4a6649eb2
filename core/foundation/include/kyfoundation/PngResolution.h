#pragma once
// The physical resolution of a PNG file, changed in place.
namespace Ky {

// Rewrites the pixels per metre of the file's pHYs chunk (before its first IDAT) from dots per inch, with
// the chunk's CRC. False when the file cannot be opened, is no PNG, has no such chunk, or a resolution is negative.
bool KywModifyPngResolution(const wchar_t* path, int horizontalDpi, int verticalDpi);

}  // namespace Ky

#pragma once
// Whole files compressed to and from gzip files.
#include <deque>
#include <string>

struct gzFile_s;  // zlib's gzFile

namespace Ky {

// Level 0 to 9; any other level gives false and writes nothing. An empty source gives a valid empty gzip file.
bool GZipCompress(const std::string& source, const std::string& destination, int level);
// Wide names go to the file system through the file-name conversion.
bool GZipCompress(const std::wstring& source, const std::wstring& destination, int level);
// A corrupt stream gives false; the destination keeps what was decompressed before the fault.
bool GZipDecompress(const std::string& source, const std::string& destination);
// Appends to `out`, which keeps what it held; on a fault the bytes so far stay appended.
bool GZipDecompress(const std::string& source, std::deque<char>& out);
// True when the file starts with the gzip magic bytes 1F 8B.
bool IsGzipCompressedFile(const std::string& path);
// gzopen with its modes ("rb", "wb6") through OpenRegularFile: the open never waits on a FIFO, and null (with
// errno) for what is no regular file as for a file that cannot be opened.
gzFile_s* GZipOpen(const std::string& path, const char* mode);

}  // namespace Ky

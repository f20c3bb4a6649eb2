#include "opennurbs_archive.h"

#include <cwchar>
#include <string>

namespace {

std::string Utf8FromWide(const wchar_t* w)
{
    std::string s;
    for (; w && *w; ++w) {
        const auto c = static_cast<std::uint32_t>(*w);
        if (c < 0x80) {
            s.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (c >> 6)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (c >> 12)));
            s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (c >> 18)));
            s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return s;
}

}  // namespace

FILE* ON::OpenFile(const char* filename, const char* filemode)
{
    if (!filename || !*filename || !filemode) return nullptr;
    return std::fopen(filename, filemode);
}

FILE* ON::OpenFile(const wchar_t* filename, const wchar_t* filemode)
{
    if (!filename || !*filename || !filemode) return nullptr;
    return OpenFile(Utf8FromWide(filename).c_str(), Utf8FromWide(filemode).c_str());
}

int ON::CloseFile(FILE* fp) { return fp ? std::fclose(fp) : -1; }

ON_BinaryFile::ON_BinaryFile(ON::archive_mode mode, FILE* fp) : ON_BinaryArchive(mode), m_fp(fp) {}

ON_BinaryFile::~ON_BinaryFile()
{
    if (m_fp && WriteMode()) std::fflush(m_fp);
}

std::uint64_t ON_BinaryFile::CurrentPosition() const
{
    if (!m_fp) return 0;
    const long long p = ftello(m_fp);
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

bool ON_BinaryFile::SeekFromCurrentPosition(std::int64_t offset)
{
    return m_fp && fseeko(m_fp, static_cast<off_t>(offset), SEEK_CUR) == 0;
}

bool ON_BinaryFile::SeekFromStart(std::uint64_t offset)
{
    return m_fp && fseeko(m_fp, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool ON_BinaryFile::AtEnd() const
{
    if (!m_fp || !ReadMode()) return false;
    const int c = std::fgetc(m_fp);
    if (c == EOF) return true;
    std::ungetc(c, m_fp);
    return false;
}

size_t ON_BinaryFile::Read(size_t count, void* buffer)
{
    return m_fp ? std::fread(buffer, 1, count, m_fp) : 0;
}

size_t ON_BinaryFile::Write(size_t count, const void* buffer)
{
    return m_fp ? std::fwrite(buffer, 1, count, m_fp) : 0;
}

bool ON_BinaryFile::Flush() { return m_fp && std::fflush(m_fp) == 0; }

#include "kyfoundation/BoostXmlArchive.h"
#include "kyfoundation/TemporaryPath.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <filesystem>
#include <locale>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "kyfoundation/BinaryFile.h"
#include "kywin32/Utf16.h"

namespace Ky {

namespace {

struct VersionDigits {
    std::size_t begin = std::wstring::npos;
    std::size_t end = std::wstring::npos;
};

bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Where the digits of version="N" stand in the <boost_serialization ...> tag.
VersionDigits FindVersion(const std::wstring& text)
{
    static const std::wstring kTag = L"<boost_serialization";
    const std::size_t tag = text.find(kTag);
    if (tag == std::wstring::npos) return {};
    const std::size_t close = text.find(L'>', tag);
    if (close == std::wstring::npos) return {};
    for (std::size_t at = text.find(L"version", tag); at < close; at = text.find(L"version", at + 1)) {
        if (!IsXmlSpace(text[at - 1])) continue;
        std::size_t i = at + 7;
        while (i < close && IsXmlSpace(text[i])) ++i;
        if (i >= close || text[i] != L'=') continue;
        ++i;
        while (i < close && IsXmlSpace(text[i])) ++i;
        if (i >= close || text[i] != L'"') continue;
        const std::size_t begin = ++i;
        while (i < close && text[i] >= L'0' && text[i] <= L'9') ++i;
        if (i == begin || i >= close || text[i] != L'"') continue;
        return {begin, i};
    }
    return {};
}

}  // namespace

int GetBoostXmlArchiveVersion(const std::wstring& text)
{
    const VersionDigits digits = FindVersion(text);
    if (digits.begin == std::wstring::npos) return -1;
    if (digits.end - digits.begin > 9) return 0x7fffffff;
    return std::stoi(text.substr(digits.begin, digits.end - digits.begin));
}

std::wstring SetBoostXmlArchiveVersion(const std::wstring& text, unsigned int version)
{
    const VersionDigits digits = FindVersion(text);
    if (digits.begin == std::wstring::npos) return text;
    std::wstring out = text;
    out.replace(digits.begin, digits.end - digits.begin, std::to_wstring(version));
    return out;
}

std::wstring AdaptBoostXmlArchiveHeader(const std::wstring& text)
{
    const int version = GetBoostXmlArchiveVersion(text);
    const unsigned int linked = boost::archive::BOOST_ARCHIVE_VERSION();
    if (version < 0 || static_cast<unsigned int>(version) <= linked) return text;
    return SetBoostXmlArchiveVersion(text, linked);
}

bool LoadBoostXmlArchive(const std::wstring& path, const std::function<void(boost::archive::xml_wiarchive&)>& load)
{
    try {
        std::string bytes;
        {
            const auto file = BinaryFile::Open(kywin32::ToFsPath(path), BinaryFile::Mode::Read);
            bytes.resize(BinaryFile::Size(file));
            BinaryFile::Read(file, bytes.data(), bytes.size());
        }
        // A text-mode stream on Windows reads CR LF as LF.
        std::string lf;
        lf.reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lf += bytes[i];
        std::wistringstream stream(AdaptBoostXmlArchiveHeader(kywin32::FromUtf8(lf)));
        stream.imbue(std::locale::classic());
        boost::archive::xml_wiarchive archive(stream, boost::archive::no_codecvt);
        load(archive);
        // The archive's destructor parses the closing tag and would throw out of the destructor on a
        // text cut short after the record; the record is complete, so the closing tag is not wanted.
        stream.setstate(std::ios::failbit);
        return true;
    } catch (...) {
        return false;
    }
}

bool SaveBoostXmlArchive(const std::wstring& path, const std::function<void(boost::archive::xml_woarchive&)>& save)
{
    std::filesystem::path temporary;
    try {
        std::wostringstream stream;
        stream.imbue(std::locale::classic());
        {
            boost::archive::xml_woarchive archive(stream, boost::archive::no_codecvt);
            save(archive);
        }
        const std::string utf8 = kywin32::ToUtf8(SetBoostXmlArchiveVersion(stream.str(), kBoostXmlArchiveWriteVersion));
        std::string bytes;
        bytes.reserve(utf8.size() + utf8.size() / 16);
        for (char c : utf8) {
            if (c == '\n') bytes += '\r';
            bytes += c;
        }
        const std::filesystem::path target = kywin32::ToFsPath(path);
        temporary = TemporaryPathBeside(target);
        {
            const auto file = BinaryFile::Open(temporary, BinaryFile::Mode::Write);
            BinaryFile::Write(file, bytes.data(), bytes.size());
            if (std::fflush(file->m_stream) != 0) throw std::runtime_error("cannot write file");
        }
        std::filesystem::rename(temporary, target);
        return true;
    } catch (...) {
        if (!temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
        }
        return false;
    }
}

bool KeepUnreadFile(const std::wstring& path, std::wstring* kept)
{
    std::error_code error;
    const std::filesystem::path source = kywin32::ToFsPath(path);
    if (!std::filesystem::exists(source, error)) return false;
    for (int n = 1; n < 10000; ++n) {
        std::wstring name = path + L".unread";
        if (n > 1) name += L"." + std::to_wstring(n);
        const std::filesystem::path target = kywin32::ToFsPath(name);
        if (std::filesystem::exists(target, error) || error) continue;
        std::filesystem::rename(source, target, error);
        if (error) return false;
        if (kept) *kept = name;
        return true;
    }
    return false;
}

}  // namespace Ky

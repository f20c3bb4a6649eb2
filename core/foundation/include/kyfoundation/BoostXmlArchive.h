#pragma once
// Boost XML archives in the form the Windows program keeps them: UTF-8 text with CR LF line ends and
// the header version that Boost 1.74 writes (18), which Boost before 1.74 cannot read. Files written by
// a newer Boost (header versions 19 to 21, whose elements for plain records, collections, arrays and
// shared pointers are those of 18; 21 only changes enumerators) are read as the linked Boost's own.
#include <functional>
#include <string>

namespace boost::archive {
class xml_wiarchive;
class xml_woarchive;
}  // namespace boost::archive

namespace Ky {

inline constexpr unsigned int kBoostXmlArchiveWriteVersion = 18;

// The header version of an archive text; -1 without a header.
int GetBoostXmlArchiveVersion(const std::wstring& text);
// The text with its header version set to `version`; unchanged without a header.
std::wstring SetBoostXmlArchiveVersion(const std::wstring& text, unsigned int version);
// A header version above the linked Boost's becomes the linked one; lower versions stay, since the
// elements of older archives depend on them.
std::wstring AdaptBoostXmlArchiveHeader(const std::wstring& text);

// Reads the file (CR LF read as LF, UTF-8) and runs `load` on a wide XML input archive over it. False,
// never an exception, when the file cannot be read, the archive is refused or `load` throws; what
// `load` stored before a failure stays where it put it.
bool LoadBoostXmlArchive(const std::wstring& path, const std::function<void(boost::archive::xml_wiarchive&)>& load);

// Runs `save` on a wide XML output archive and writes the text, header version 18, UTF-8 with CR LF, to
// a temporary file beside `path` that then replaces it. False, the old file kept, on any failure.
bool SaveBoostXmlArchive(const std::wstring& path, const std::function<void(boost::archive::xml_woarchive&)>& save);

// Moves a file that failed to load out of the way of the next save, to path + ".unread" or, when that
// is taken, ".unread.2", ".unread.3" and so on. True when moved (the new path in `kept`).
bool KeepUnreadFile(const std::wstring& path, std::wstring* kept = nullptr);

}  // namespace Ky

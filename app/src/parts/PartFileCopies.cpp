/*
 * Copies the part files that a parts list names by relative path when the list is saved into
 * another folder. The constructor only checks and collects source and target pairs, throwing at
 * the first file that cannot go along, so a refusal there comes before any write. Copy then writes
 * them all under temporary names through StagedFiles and renames them into place together.
 */
#include "merovant/PartFileCopies.h"

#include <kyfoundation/Strings.h>
#include <kywin32/Utf16.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>

#include "merovant/PartsAssy.h"
#include "merovant/StagedFiles.h"

namespace fs = std::filesystem;

namespace {

// Exception texts are in the ANSI code page, as the command base reads them.
[[noreturn]] void Refuse(const char* text, const fs::path& file, const std::wstring& cause = {})
{
    const std::wstring name = kywin32::FromFsPath(file);
    std::string narrow;
    Ky::ConvertUnicode2MBS(cause.empty() ? name : name + L": " + cause, narrow);
    throw std::runtime_error(text + ("\n" + narrow));
}

std::wstring Message(const std::error_code& error)
{
    std::wstring text;
    Ky::ConvertMBS2Unicode(error.message(), text);
    return text;
}

// Made absolute and normalized so that two folders can be compared as text and joined with
// relative names.
fs::path AbsoluteFolderOf(const std::wstring& path)
{
    return fs::absolute(kywin32::ToFsPath(path)).parent_path().lexically_normal();
}

// Sizes are compared first to spare reading files that must differ. A size or file that cannot be
// read counts as different, so the caller refuses rather than skips.
bool SameBytes(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// The part file names of the records' part entries, each once, in record order.
std::vector<std::wstring> PartFileNames(const C3DPlaceDataList& records)
{
    std::vector<std::wstring> names;
    std::set<std::wstring> seen;
    for (const auto& record : records) {
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        const auto& parts = static_cast<const C3DPlaceData_Instance&>(*record).m_pPartsAssy;
        // Entries with child ids are passed over, as are empty names. Names are compared exactly,
        // letter case included.
        if (parts && parts->m_childIds.empty() && !parts->m_file.empty() && seen.insert(parts->m_file).second)
            names.push_back(parts->m_file);
    }
    return names;
}

}  // namespace

PartFileCopies::PartFileCopies(const C3DPlaceDataList& records, const std::wstring& fromPartsListPath,
                               const std::wstring& toPartsListPath)
{
    // Without a folder of its own the document names no file to copy (nothing was loaded from files).
    if (fromPartsListPath.empty()) return;
    const fs::path from = AbsoluteFolderOf(fromPartsListPath);
    const fs::path to = AbsoluteFolderOf(toPartsListPath);
    // Compares spelling only. One folder reached under two spellings gets past this, and the
    // equivalence test below then skips its files one by one.
    if (from == to) return;
    for (const std::wstring& name : PartFileNames(records)) {
        const fs::path relative = kywin32::ToFsPath(name);
        // An absolute name finds its file from any folder, so nothing has to move.
        if (relative.is_absolute()) continue;
        // With the lists in C:\a and D:\b, the name geo\x.stl goes from C:\a\geo\x.stl to
        // D:\b\geo\x.stl.
        const fs::path source = (from / relative).lexically_normal();
        const fs::path target = (to / relative).lexically_normal();
        // A name that climbs out of its folder would be copied out of the chosen one.
        if (std::find(relative.begin(), relative.end(), fs::path("..")) != relative.end())
            Refuse("cannot copy part file", source, L"its name leads out of the parts list's folder");
        std::error_code error;
        const fs::file_status status = fs::status(source, error);
        if (error) Refuse("cannot copy part file", source, Message(error));
        if (!fs::is_regular_file(status))
            Refuse("cannot copy part file", source, Message(std::make_error_code(std::errc::invalid_argument)));
        // symlink_status does not follow links, so a link that points nowhere still counts as
        // occupying the name. The same file or equal bytes need no copy; anything else is refused,
        // not overwritten.
        if (fs::exists(fs::symlink_status(target, error))) {
            if (fs::equivalent(source, target, error) || SameBytes(source, target)) continue;
            Refuse("the folder already holds a different file of this name", target);
        }
        m_files.emplace_back(kywin32::FromFsPath(source), kywin32::FromFsPath(target));
    }
}

void PartFileCopies::Copy() const
{
    if (m_files.empty()) return;
    // Refuse throws, and unwinding destroys this object, which removes the temporaries staged so
    // far.
    StagedFiles staged;
    for (const auto& [source, target] : m_files) {
        std::error_code error;
        // A part name may hold subfolders that the new folder lacks.
        fs::create_directories(kywin32::ToFsPath(target).parent_path(), error);
        if (error) Refuse("cannot copy part file", kywin32::ToFsPath(target), Message(error));
        const std::optional<std::wstring> temporary = staged.Stage(target);
        if (!temporary) Refuse("cannot copy part file", kywin32::ToFsPath(target), staged.LastError());
        fs::copy_file(kywin32::ToFsPath(source), kywin32::ToFsPath(*temporary), fs::copy_options::overwrite_existing,
                      error);
        if (error) Refuse("cannot copy part file", kywin32::ToFsPath(source), Message(error));
    }
    std::wstring failed;
    // No target is touched before this point; on failure, failed names the target that could not
    // be placed.
    if (!staged.Commit(failed)) Refuse("cannot copy part file", kywin32::ToFsPath(failed), staged.LastError());
}

/*
 * Replaces a group of files together: the caller stages each target, writes to the temporary name
 * it gets back, and then commits. Commit either puts all new files in place or undoes its renames
 * and reports the target that failed. Temporaries not committed are removed by the destructor.
 */
#include "merovant/StagedFiles.h"

#include <kyfoundation/Strings.h>
#include <kyfoundation/TemporaryPath.h>
#include <kywin32/Utf16.h>

namespace fs = std::filesystem;

StagedFiles::~StagedFiles()
{
    for (const auto& [target, temporary] : m_files) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
}

std::optional<std::wstring> StagedFiles::Stage(const std::wstring& target)
{
    const fs::path path = kywin32::ToFsPath(target);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    m_error.clear();
    // A missing target is fine. Links are not followed, so a link is refused like a folder.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        m_error = std::make_error_code(fs::is_directory(status) ? std::errc::is_a_directory : std::errc::file_exists);
        return std::nullopt;
    }
    const fs::path temporary = Ky::TemporaryPathBeside(path);
    // Listed before the caller writes it, so the destructor also removes a half-written file.
    m_files.emplace_back(path, temporary);
    return kywin32::FromFsPath(temporary);
}

bool StagedFiles::Commit(std::wstring& failed)
{
    std::vector<std::pair<fs::path, fs::path>> setAside;  // target, its old file's temporary name
    std::vector<fs::path> placed;
    m_error.clear();
    for (const auto& [target, temporary] : m_files) {
        std::error_code error;
        const bool there = fs::exists(fs::symlink_status(target, error));
        error.clear();  // a target that is not there is no failure
        if (there) {
            const fs::path aside = Ky::TemporaryPathBeside(target);
            fs::rename(target, aside, error);
            if (!error) setAside.emplace_back(target, aside);
        }
        if (!error) fs::rename(temporary, target, error);
        if (!error) {
            placed.push_back(target);
            continue;
        }
        failed = kywin32::FromFsPath(target);
        // Stored before the rollback, whose calls reuse error.
        m_error = error;
        // New files go first, then old ones get their names back; a target that had no old file is
        // absent again.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) fs::remove(*it, error);
        for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) fs::rename(it->second, it->first, error);
        return false;
    }
    // From here the destructor has nothing to remove.
    m_files.clear();
    for (const auto& [target, aside] : setAside) {
        std::error_code ignored;
        fs::remove(aside, ignored);
    }
    return true;
}

std::wstring StagedFiles::LastError() const
{
    if (!m_error) return {};
    std::wstring text;
    Ky::ConvertMBS2Unicode(m_error.message(), text);
    return text;
}

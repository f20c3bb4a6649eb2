#pragma once
// Files written under temporary names beside their targets, which replace the targets together once the whole
// piece of work has succeeded; until then, and after a failure, the targets stay as they were.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    // Removes the temporary files of a piece of work that did not reach Commit.
    ~StagedFiles();

    // The temporary name to write `target` to; nothing when the target is there and is not a plain file (a folder
    // cannot be replaced by a file).
    std::optional<std::wstring> Stage(const std::wstring& target);
    // Puts every staged file in place of its target. Targets that are there step aside first, so that a rename that
    // fails puts everything back; false then, with the target that could not be replaced in `failed`.
    bool Commit(std::wstring& failed);
    // Why the last Stage or Commit failed ("Is a directory", "Permission denied"); empty after a success.
    std::wstring LastError() const;

private:
    std::error_code m_error;
    // target, temporary name
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_files;
};

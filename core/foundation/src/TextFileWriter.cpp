#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "ThreadBlock.h"
#include "windows.h"

namespace Ky {

namespace {

// A fresh name beside the target, so that the rename replaces the target in one step.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target)
{
    std::random_device device;
    const unsigned long long tag = (static_cast<unsigned long long>(device()) << 32) ^ device();
    std::filesystem::path temporary = target;
    temporary += ".~" + std::to_string(tag);
    return temporary;
}

// Formatted text in chunks of about a megabyte: appending never moves what is already there.
struct Chunks {
    static constexpr std::size_t kChunk = 1u << 20;

    void Append(const std::string& text)
    {
        if (m_chunks.empty() || m_chunks.back().size() + text.size() > m_chunks.back().capacity()) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(std::max(kChunk, text.size()));
        }
        m_chunks.back() += text;
    }

    std::vector<std::string> m_chunks;
};

}  // namespace

bool KyuTextFileWriter::Write(const std::string& path)
{
    // The Windows program's text files end their lines with CR LF; so do ours.
    m_newLine = "\r\n";
    std::filesystem::path target, temporary;
    try {
        std::wstring widePath;
        if (path.size() > static_cast<std::size_t>(INT_MAX) || !ConvertMBS2Unicode(path, widePath)) return false;
        target = kywin32::ToFsPath(widePath);

        // Format everything before the file is touched, so a failing line leaves the old file.
        const std::size_t n = OnGetLineNum();
        const int blocks = Detail::BlockCount();
        std::vector<Chunks> perBlock(static_cast<std::size_t>(blocks));
        std::atomic<bool> failed = false;
        Detail::ForEachBlock(n, blocks, [&](int b, Detail::Block block) {
            try {
                for (std::size_t i = block.begin; i < block.end && !failed.load(std::memory_order_relaxed); ++i) {
                    perBlock[b].Append(OnGetLine(i));
                    perBlock[b].Append(m_newLine);
                }
            } catch (...) {
                failed = true;  // the other blocks skip their remaining lines
            }
        });
        if (failed) return false;

        temporary = TemporaryBeside(target);
        {
            const auto file = BinaryFile::Open(temporary, BinaryFile::Mode::Write);
            for (const Chunks& chunks : perBlock)
                for (const std::string& text : chunks.m_chunks) BinaryFile::Write(file, text.data(), text.size());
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

}  // namespace Ky

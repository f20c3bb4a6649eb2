#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "ThreadBlock.h"
#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TemporaryPath.h"
#include "kyfoundation/TextFile.h"
#include "windows.h"

namespace Ky {

namespace {
// Below this many lines a team costs more than the formatting it shares (bench_foundation_textfile, quiet and
// beside busy threads).
constexpr std::size_t kParallelWriteLines = 20000;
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

        // Lines go to a temporary file beside the target, which replaces the target only once every
        // line was formatted and written: a failing line leaves the old file. They are formatted in
        // rounds, each thread one contiguous block of a round into a buffer it keeps, so memory
        // stays bounded and no fresh pages are mapped after the first round.
        constexpr std::size_t kLinesPerBlock = 65536;
        const std::size_t n = OnGetLineNum();
        const int blocks = detail::BlockCount(n, kParallelWriteLines);
        std::vector<std::string> buffers(static_cast<std::size_t>(blocks));
        temporary = TemporaryPathBeside(target);
        {
            const auto file = BinaryFile::Open(temporary, BinaryFile::Mode::Write);
            const std::size_t round = kLinesPerBlock * static_cast<std::size_t>(blocks);
            for (std::size_t first = 0; first < n; first += round) {
                std::atomic<bool> failed = false;
                detail::ForEachBlock(std::min(round, n - first), blocks, [&](int b, detail::Block block) {
                    std::string& text = buffers[b];
                    text.clear();
                    try {
                        for (std::size_t i = first + block.begin; i < first + block.end; ++i) {
                            if (failed.load(std::memory_order_relaxed)) return;  // another block failed
                            text += OnGetLine(i);
                            text += m_newLine;
                        }
                    } catch (...) {
                        failed = true;
                    }
                });
                if (failed) throw std::runtime_error("cannot format line");
                for (const std::string& text : buffers) BinaryFile::Write(file, text.data(), text.size());
            }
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

#include <omp.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <exception>
#include <mutex>
#include <random>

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
        std::vector<std::string> perThread;
        std::exception_ptr failure;
        std::mutex failureLock;
        bool failed = false;
#pragma omp parallel
        {
            const int threads = omp_get_num_threads(), thread = omp_get_thread_num();
#pragma omp single
            perThread.resize(threads);
            const Detail::Block block = Detail::ThreadBlock(n, thread, threads);
            std::string& text = perThread[thread];
            for (std::size_t i = block.begin; i < block.end; ++i) {
                bool stop;
#pragma omp atomic read
                stop = failed;
                if (stop) break;
                try {
                    text += OnGetLine(i);
                    text += m_newLine;
                } catch (...) {
                    std::lock_guard lock(failureLock);
                    if (!failure) failure = std::current_exception();
#pragma omp atomic write
                    failed = true;
                }
            }
        }
        if (failure) return false;

        temporary = TemporaryBeside(target);
        {
            const auto file = BinaryFile::Open(temporary, BinaryFile::Mode::Write);
            for (const std::string& text : perThread) BinaryFile::Write(file, text.data(), text.size());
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

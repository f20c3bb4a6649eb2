#pragma once
// What the parts-list and placement readers and writers share: lines parsed in parallel with one error
// slot, lines turned into wide text, files written through a temporary file, and the readers' messages.
#include <omp.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kyfoundation/ParallelPolicy.h"

namespace MerovantData {

inline constexpr std::size_t kNoError = std::numeric_limits<std::size_t>::max();

// Calls parse(i) for every i in [first, last) on an OpenMP team, one contiguous block per thread; a line
// whose parse answers false or throws sets the error slot, and the workers skip their remaining lines
// once it is set. The failing line (any one when several fail) or kNoError.
// Below this many lines a team costs more than the parsing it shares (bench_app_datafiles beside busy threads:
// a line takes about a microsecond).
inline constexpr std::size_t kParallelParseLines = 2048;

template <class Parse>
std::size_t ParseLinesInParallel(std::size_t first, std::size_t last, Parse parse)
{
    std::atomic<std::size_t> error{kNoError};
    const long long count = last > first ? static_cast<long long>(last - first) : 0;
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(count), kParallelParseLines))
    for (long long k = 0; k < count; ++k) {
        if (error.load(std::memory_order_relaxed) != kNoError) continue;
        const std::size_t i = first + static_cast<std::size_t>(k);
        try {
            if (!parse(i)) error.store(i);
        } catch (...) {
            error.store(i);
        }
    }
    return error.load();
}

// A line of the ANSI code page in wide characters; false when it cannot be converted.
bool LineToWide(const char* line, std::wstring& out);

// A comment line: empty or starting with ";".
template <class Char>
bool IsCommentLine(const Char* line)
{
    return line[0] == 0 || line[0] == ';';
}

// Writes every line in the ANSI code page with CR LF to a temporary file that replaces `path` once all
// lines were written; false, the old file kept, on any failure (a line that cannot be made included).
bool WriteAnsiLines(const std::wstring& path, std::size_t count, const std::function<std::wstring(std::size_t)>& line);

// A reader's failure, in a message box with an OK button.
void ShowDataMessage(const std::wstring& text);

}  // namespace MerovantData

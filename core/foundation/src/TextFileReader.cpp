#include <omp.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "ThreadBlock.h"
#include "windows.h"

namespace Ky {

using Detail::ThreadBlock;

KyuTextFileReader::KyuTextFileReader(const KyuTextFileReader& other) { *this = other; }

KyuTextFileReader& KyuTextFileReader::operator=(const KyuTextFileReader& other)
{
    if (this == &other) return *this;
    m_buffer = other.m_buffer;
    m_lines.resize(other.m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i) m_lines[i] = m_buffer.data() + (other.m_lines[i] - other.m_buffer.data());
    return *this;
}

void KyuTextFileReader::Clear()
{
    m_lines.clear();
    m_buffer.clear();
}

bool KyuTextFileReader::Read(const std::string& path)
{
    Clear();
    try {
        std::wstring widePath;
        if (path.size() > static_cast<std::size_t>(INT_MAX) || !ConvertMBS2Unicode(path, widePath)) return false;
        std::uint64_t size = 0;
        {
            const auto file = BinaryFile::Open(kywin32::ToFsPath(widePath), BinaryFile::Mode::Read);
            size = BinaryFile::Size(file);
            if (size == 0) return true;
            m_buffer.resize(size + 1);
            BinaryFile::Read(file, m_buffer.data(), size);
            m_buffer[size] = '\0';
        }

        char* const base = m_buffer.data();
        const std::size_t count = m_buffer.size();
        std::vector<std::vector<const char*>> perThread;
#pragma omp parallel
        {
            const int threads = omp_get_num_threads(), thread = omp_get_thread_num();
#pragma omp single
            perThread.resize(threads);
            const Detail::Block block = ThreadBlock(count, thread, threads);
            std::vector<const char*>& starts = perThread[thread];
            for (std::size_t i = block.begin; i < block.end; ++i) {
                const char c = base[i];
                if (c == '\n') {
                    base[i] = '\0';
                    starts.push_back(base + i + 1);
                } else if (c == '\r') {
                    base[i] = '\0';
                }
            }
        }

        // The empty line after a final line feed is no line.
        for (auto it = perThread.rbegin(); it != perThread.rend(); ++it) {
            if (it->empty()) continue;
            if (*it->back() == '\0') it->pop_back();
            break;
        }
        std::size_t total = 1;
        for (const auto& starts : perThread) total += starts.size();
        m_lines.reserve(total);
        m_lines.push_back(base);
        for (const auto& starts : perThread) m_lines.insert(m_lines.end(), starts.begin(), starts.end());
        return true;
    } catch (...) {
        Clear();
        return false;
    }
}

void KyuTextFileReader::ConnectLine(char c)
{
    const std::size_t n = m_lines.size();
    if (n < 2) return;
    // The continuation byte of the line before line i: its last non-NUL byte, never looking past
    // that line's start (an empty line ends a chain instead of reaching into the line before it).
    auto continuation = [](const char* start, const char* lineEnd) -> const char* {
        for (const char* q = lineEnd; q > start;)
            if (*--q != '\0') return q;
        return nullptr;
    };

    std::vector<std::vector<std::size_t>> perThread;
#pragma omp parallel
    {
        const int threads = omp_get_num_threads(), thread = omp_get_thread_num();
#pragma omp single
        perThread.resize(threads);
        const Detail::Block block = ThreadBlock(n - 1, thread, threads);
        for (std::size_t k = block.begin; k < block.end; ++k) {
            const std::size_t i = k + 1;
            const char* p = continuation(m_lines[i - 1], m_lines[i]);
            if (p && *p == c) perThread[thread].push_back(i);
        }
    }
    std::vector<std::size_t> candidates;
    for (const auto& list : perThread) candidates.insert(candidates.end(), list.begin(), list.end());
    if (candidates.empty()) return;

    char* const base = m_buffer.data();
    char* const bufferEnd = base + m_buffer.size();
    // The start of the line that candidate i joins: line i - 1, or where that line was joined to.
    std::vector<const char*> joinedStart(n);
    for (std::size_t i : candidates) {
        const bool previousJoined = joinedStart[i - 1] != nullptr;
        const char* start = previousJoined ? joinedStart[i - 1] : m_lines[i - 1];
        char* s = const_cast<char*>(m_lines[i]);
        char* e = i + 1 < n ? const_cast<char*>(m_lines[i + 1]) : bufferEnd;
        char* p = const_cast<char*>(continuation(start, s));
        if (!p) continue;  // cannot happen: the previous line still ends with c
        std::memmove(p, s, static_cast<std::size_t>(e - s));
        std::memset(e - (s - p), 0, static_cast<std::size_t>(s - p));
        joinedStart[i] = start;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!joinedStart[i]) m_lines[out++] = m_lines[i];
    m_lines.resize(out);
}

void KyuTextFileReader::Replace(char from, char to) { std::replace(m_buffer.begin(), m_buffer.end(), from, to); }

}  // namespace Ky

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "ThreadBlock.h"
#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "windows.h"

namespace Ky {

namespace {
// Below these sizes a team costs more than the sweep it shares (bench_foundation_textfile, quiet and beside busy
// threads): bytes of a file to split into lines, lines to check for continuations.
constexpr std::size_t kParallelSplitBytes = std::size_t(4) << 20;
constexpr std::size_t kParallelContinuationLines = 200000;
}  // namespace

KyuTextFileReader::KyuTextFileReader(const KyuTextFileReader& other)
{
    *this = other;
}

KyuTextFileReader& KyuTextFileReader::operator=(const KyuTextFileReader& other)
{
    if (this == &other) return *this;
    m_buffer = other.m_buffer;
    m_lines.resize(other.m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i] = m_buffer.data() + (other.m_lines[i] - other.m_buffer.data());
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
        // Each block counts its line feeds, then writes its line starts straight into its own
        // stretch of the table: no per-thread lists to grow and join.
        const int blocks = detail::BlockCount(count, kParallelSplitBytes);
        std::vector<std::size_t> offsets(static_cast<std::size_t>(blocks) + 1, 0);
        detail::ForEachBlock(count, blocks, [&](int b, detail::Block block) {
            offsets[b + 1] = static_cast<std::size_t>(std::count(base + block.begin, base + block.end, '\n'));
        });
        for (int b = 0; b < blocks; ++b) offsets[b + 1] += offsets[b];
        m_lines.resize(1 + offsets[blocks]);
        m_lines[0] = base;
        detail::ForEachBlock(count, blocks, [&](int b, detail::Block block) {
            char* const end = base + block.end;
            // Two memchr sweeps are far faster than one byte loop that tests both characters.
            for (char* p = base + block.begin; (p = static_cast<char*>(std::memchr(p, '\r', end - p))) != nullptr;)
                *p++ = '\0';
            const char** out = m_lines.data() + 1 + offsets[b];
            for (char* p = base + block.begin; (p = static_cast<char*>(std::memchr(p, '\n', end - p))) != nullptr;) {
                *p++ = '\0';
                *out++ = p;
            }
        });
        // The empty line after a final line feed is no line.
        if (m_lines.size() > 1 && *m_lines.back() == '\0') m_lines.pop_back();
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

    const int blocks = detail::BlockCount(n, kParallelContinuationLines);
    std::vector<std::vector<std::size_t>> perBlock(static_cast<std::size_t>(blocks));
    for (auto& list : perBlock) list.reserve(64);
    std::atomic<bool> outOfMemory = false;
    detail::ForEachBlock(n - 1, blocks, [&](int b, detail::Block block) {
        try {
            for (std::size_t i = block.begin + 1; i < block.end + 1; ++i) {
                const char* p = continuation(m_lines[i - 1], m_lines[i]);
                if (p && *p == c) perBlock[b].push_back(i);
            }
        } catch (...) {
            outOfMemory = true;
        }
    });
    if (outOfMemory) throw std::bad_alloc();
    std::vector<std::size_t> candidates;
    for (const auto& list : perBlock) candidates.insert(candidates.end(), list.begin(), list.end());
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

void KyuTextFileReader::Replace(char from, char to)
{
    std::replace(m_buffer.begin(), m_buffer.end(), from, to);
}

}  // namespace Ky

#include "kyui/gridctrl/GridSizeIndex.h"

#include <algorithm>

namespace KyUI {

void CGridSizeIndex::Changed(int from)
{
    // Block b's start covers entries below b * kBlock: those starting at or before `from` stay right.
    const int keep = from <= 0 ? 0 : from / kBlock + 1;
    m_valid = std::min(m_valid, keep);
}

void CGridSizeIndex::Build(const CUIntArray& sizes, int count)
{
    count = std::max(0, std::min<int>(count, static_cast<int>(sizes.GetSize())));
    if (count != m_count) {
        // A new count may only have been announced for the entries past the old end.
        Changed(std::min(count, m_count < 0 ? 0 : m_count));
        m_count = count;
    }
    const int blocks = count / kBlock + 1;
    m_starts.resize(static_cast<size_t>(blocks));
    if (m_valid >= blocks) return;
    if (m_valid == 0) {
        m_starts[0] = 0;
        m_valid = 1;
    }
    long long sum = m_starts[static_cast<size_t>(m_valid - 1)];
    for (int i = (m_valid - 1) * kBlock; i < count; ++i) {
        if (i % kBlock == 0 && i / kBlock >= m_valid) m_starts[static_cast<size_t>(i / kBlock)] = sum;
        sum += sizes[i];
    }
    if (count % kBlock == 0 && count / kBlock >= m_valid) m_starts[static_cast<size_t>(count / kBlock)] = sum;
    m_valid = blocks;
}

long long CGridSizeIndex::Before(const CUIntArray& sizes, int count, int end)
{
    Build(sizes, count);
    end = std::max(0, std::min(end, m_count));
    long long sum = m_starts[static_cast<size_t>(end / kBlock)];
    for (int i = end / kBlock * kBlock; i < end; ++i) sum += sizes[i];
    return sum;
}

int CGridSizeIndex::FirstReaching(const CUIntArray& sizes, int count, int first, int last, long long pos)
{
    if (first >= last || pos <= 0) return first;
    Build(sizes, count);
    last = std::min(last, m_count);
    if (first >= last) return first;
    const long long target = Before(sizes, count, first) + pos;
    // The last block that starts below the target (block 0 starts at 0 < target); the answer lies past its start.
    const auto blocksEnd = m_starts.begin() + (last / kBlock + 1);
    const int block = static_cast<int>(std::lower_bound(m_starts.begin(), blocksEnd, target) - m_starts.begin()) - 1;
    int r = std::max(first, block * kBlock);
    long long at = Before(sizes, count, r);
    while (at < target && r < last) at += sizes[r++];
    return r;
}

}  // namespace KyUI

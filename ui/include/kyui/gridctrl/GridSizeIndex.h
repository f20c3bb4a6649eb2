#pragma once
// KyUI::CGridSizeIndex: running sums of row heights or column widths, kept per block of entries, so that finding
// the entry at a scroll offset of a million-row grid costs a binary search and one block instead of a walk from
// the first row. Whoever changes the sizes calls Changed with the first entry changed.
#include <afxcoll.h>

#include <vector>

namespace KyUI {

class CGridSizeIndex {
public:
    // The sizes from `from` on have changed, or entries were inserted or removed there.
    void Changed(int from = 0);
    // The smallest entry r in [first, last] whose sizes from first up to r (excluded) add up to at least pos; last
    // when none does, first when first >= last or pos <= 0. `count` is the number of entries in use.
    int FirstReaching(const CUIntArray& sizes, int count, int first, int last, long long pos);
    // The sum of the sizes of entries [0, end).
    long long Before(const CUIntArray& sizes, int count, int end);

private:
    static constexpr int kBlock = 256;
    void Build(const CUIntArray& sizes, int count);

    // m_starts[b]: the sum of the sizes of entries [0, b * kBlock); the first m_valid are up to date.
    std::vector<long long> m_starts;
    int m_valid = 0;
    int m_count = -1;
};

}  // namespace KyUI

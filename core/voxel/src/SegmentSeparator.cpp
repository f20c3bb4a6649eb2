// The separator rule, one pass over the identifier image in parallel over rows.
#include "kyvoxel/SegmentSeparator.h"
#include "kyfoundation/ParallelPolicy.h"

#include <cstddef>
#include <cstdint>

namespace Ky {

// Gives each pixel a byte whose bit 0 says its id differs from the next one along the first index,
// and bit 1 from the next along the second. Rows run in parallel without locks, since each
// iteration only reads the ids and writes its own row of the result.
template <class T>
std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(const boost::multi_array<T, 2>& ids)
{
    const auto width = static_cast<std::int64_t>(ids.shape()[0]);
    const auto lines = static_cast<std::int64_t>(ids.shape()[1]);
    auto separator = std::make_shared<boost::multi_array<unsigned char, 2>>(boost::extents[width][lines],
                                                                            boost::fortran_storage_order());
    if (width == 0 || lines == 0) return separator;
    // Read through the image's own strides and bases, so an image of another storage order is not misread.
    const std::ptrdiff_t along = ids.strides()[0];
    const std::ptrdiff_t down = ids.strides()[1];
    // origin() is the address of index (0, 0), which may lie outside the image when the bases are
    // not zero. With bases 1 and 1 and strides 1 and 4, the first pixel is at origin + 5.
    const T* first = ids.origin() + ids.index_bases()[0] * along + ids.index_bases()[1] * down;
    unsigned char* out = separator->data();
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(width * lines), Ky::Parallel::kCopyUnits))
    for (std::int64_t j = 0; j < lines; ++j) {
        const T* line = first + j * down;
        const bool lastLine = j == lines - 1;
        unsigned char* row = out + j * width;
        for (std::int64_t i = 0; i < width; ++i) {
            const T id = line[i * along];
            unsigned char bits = 0;
            // The bounds test comes first, so the last pixel never reads past its row. Ids 5 5 7
            // in a single row give 0 1 0.
            if (i != width - 1 && id != line[(i + 1) * along]) bits = 1;
            // A pixel that differs both ways holds 3; the last row never gets bit 1.
            if (!lastLine && id != line[i * along + down]) bits |= 2;
            row[i] = bits;
        }
    }
    return separator;
}

template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned char, 2>&);
template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned short, 2>&);
template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned int, 2>&);
template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned long long, 2>&);

}  // namespace Ky

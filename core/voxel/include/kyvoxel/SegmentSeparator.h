#pragma once
// The separator rule: where the identifier changes between neighbouring pixels of an identifier image.
#include <boost/multi_array.hpp>

#include <memory>

namespace Ky {

// A new image of the identifier image's extents (W columns along the first index, H rows along the second),
// first index fastest, index bases 0. Pixel (i, j) holds 1 when i < W - 1 and id(i, j) != id(i + 1, j), plus 2
// when j < H - 1 and id(i, j) != id(i, j + 1). Rows run in parallel. T = unsigned char, unsigned short,
// unsigned int, unsigned long long; identifiers are compared whole.
template <class T>
std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(const boost::multi_array<T, 2>& ids);

extern template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned char, 2>&);
extern template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned short, 2>&);
extern template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned int, 2>&);
extern template std::shared_ptr<boost::multi_array<unsigned char, 2>> MakeSegmentSeparator(
    const boost::multi_array<unsigned long long, 2>&);

}  // namespace Ky

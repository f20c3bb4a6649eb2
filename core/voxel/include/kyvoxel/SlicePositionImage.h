#pragma once
// One voxel position per pixel of a slice raster: linear element indices or packed octree keys.
#include <boost/multi_array.hpp>

#include <memory>

namespace Ky {

struct Params;

// Index: z nx ny + y nx + x. Key: x | y << 21 | z << 42.
enum class SlicePositionEncoding : unsigned char { Indices, Keys };

// W x H, first index fastest, from the request's slicer. Coordinates are limited to [0, n - 1]; a shape
// count above 2^31 - 1 throws boost::numeric::positive_overflow before any pixel is computed.
std::shared_ptr<boost::multi_array<unsigned long long, 2>> MakeSlicePositionImage(const Params& request,
                                                                                  SlicePositionEncoding encoding);
std::shared_ptr<boost::multi_array<unsigned long long, 2>> MakeSliceKeyImage(const Params& request);
std::shared_ptr<boost::multi_array<unsigned long long, 2>> MakeSliceIndexImage(const Params& request);

}  // namespace Ky

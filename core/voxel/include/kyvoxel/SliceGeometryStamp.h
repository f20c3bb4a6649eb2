#pragma once
// What a cached position image was built for, so that another raster never reads it.
#include <array>
#include <cstddef>
#include <memory>
#include <typeinfo>

#include "kyvoxel/SlicePositionImage.h"

namespace Ky {

class ISlicer;
class KyaOctreeVoxel;

struct SliceGeometryStamp {
    // Slicer class, voxel counts and raster; a plane slicer's origin and steps, an axis slicer's axis and
    // index, any other slicer by identity.
    static SliceGeometryStamp Of(const std::shared_ptr<const ISlicer>& slicer, SlicePositionEncoding encoding);
    bool operator==(const SliceGeometryStamp& other) const;

    const std::type_info* slicerClass = nullptr;
    std::array<std::size_t, 3> shape{};
    std::size_t width = 0;
    std::size_t height = 0;
    std::array<double, 9> frame{};
    int axis = -1;
    int index = 0;
    bool byIdentity = false;
    std::weak_ptr<const ISlicer> slicer;
    SlicePositionEncoding encoding = SlicePositionEncoding::Indices;
};

// A leaf-id image belongs to one store (held weakly: a replaced store never matches) at one depth.
struct SliceLeafStamp {
    bool Matches(const std::shared_ptr<const KyaOctreeVoxel>& store, unsigned char depth) const;

    std::weak_ptr<const KyaOctreeVoxel> store;
    unsigned char depth = 0;
};

}  // namespace Ky

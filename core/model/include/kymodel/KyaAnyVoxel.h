#pragma once
// The interface of a dense voxel volume as a raster image shape holds it; the volumes themselves (three value types
// times one to sixteen channels) are voxel/'s.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace Ky {

class KyaAnyVoxel {
public:
    virtual ~KyaAnyVoxel() = default;
    virtual const std::type_info& GetValueType() const = 0;
    virtual const std::type_info& GetElementType() const = 0;
    // The byte size of the channel value: the voxel type code (1, 2 or 4).
    virtual std::uint64_t GetValueSize() const = 0;
    virtual std::uint64_t GetElementSize() const = 0;
    virtual std::uint64_t GetChannel() const = 0;
    virtual std::shared_ptr<KyaAnyVoxel> Clone() const = 0;
    virtual std::array<std::size_t, 3> Shape() const = 0;
    // New extents; cells keep their (x, y, z), new cells are 0.
    virtual void Resize(const std::array<std::size_t, 3>& extents) = 0;
};

}  // namespace Ky

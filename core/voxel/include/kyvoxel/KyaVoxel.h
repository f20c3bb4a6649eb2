#pragma once
// Dense voxel volumes: three value types times one to sixteen channels behind one interface.
#include <boost/multi_array.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "kymodel/KyaAnyVoxel.h"
#include "kyrender/VoxelTypes.h"

namespace Ky {

template <class T, std::size_t N>
class KyaVoxel final : public KyaAnyVoxel {
public:
    using value_type = T;
    using element_type = VoxelElement<T, N>;
    using array_type = boost::multi_array<element_type, 3>;
    static constexpr std::size_t channels = N;

    KyaVoxel();

    const std::type_info& GetValueType() const override;
    const std::type_info& GetElementType() const override;
    std::uint64_t GetValueSize() const override;
    std::uint64_t GetElementSize() const override;
    std::uint64_t GetChannel() const override;
    std::shared_ptr<KyaAnyVoxel> Clone() const override;
    std::array<std::size_t, 3> Shape() const override;
    void Resize(const std::array<std::size_t, 3>& extents) override;
    // New extents whose cells are left unset, for a writer that sets every one before it is read.
    void ResizeForOverwrite(const std::array<std::size_t, 3>& extents);

    array_type& GetArray() { return m_array; }
    const array_type& GetArray() const { return m_array; }

private:
    array_type m_array;
};

template <class T, std::size_t N>
std::shared_ptr<KyaVoxel<T, N>> MakeVoxel();

#define KY_VOXEL_EXTERN(T, N)             \
    extern template class KyaVoxel<T, N>; \
    extern template std::shared_ptr<KyaVoxel<T, N>> MakeVoxel<T, N>();
KY_VOXEL_FOR_ALL(KY_VOXEL_EXTERN)
#undef KY_VOXEL_EXTERN

}  // namespace Ky

#pragma once
// The volume class template, instantiated per value type by the three KyaVoxel*.cpp files.
#include "VoxelGridStorage.h"
#include "kyvoxel/KyaVoxel.h"

namespace Ky {

// x runs fastest: Fortran order over (x, y, z).
inline const boost::fortran_storage_order kVoxelStorage;

template <class T, std::size_t N>
KyaVoxel<T, N>::KyaVoxel() : m_array(boost::extents[0][0][0], kVoxelStorage)
{
}

template <class T, std::size_t N>
const std::type_info& KyaVoxel<T, N>::GetValueType() const
{
    return typeid(T);
}

template <class T, std::size_t N>
const std::type_info& KyaVoxel<T, N>::GetElementType() const
{
    return typeid(element_type);
}

template <class T, std::size_t N>
std::uint64_t KyaVoxel<T, N>::GetValueSize() const
{
    return sizeof(T);
}

template <class T, std::size_t N>
std::uint64_t KyaVoxel<T, N>::GetElementSize() const
{
    return sizeof(element_type);
}

template <class T, std::size_t N>
std::uint64_t KyaVoxel<T, N>::GetChannel() const
{
    return N;
}

template <class T, std::size_t N>
std::shared_ptr<KyaAnyVoxel> KyaVoxel<T, N>::Clone() const
{
    // The array's copy takes extents, storage order and bases along with every cell.
    return std::make_shared<KyaVoxel<T, N>>(*this);
}

template <class T, std::size_t N>
std::array<std::size_t, 3> KyaVoxel<T, N>::Shape() const
{
    const auto* shape = m_array.shape();
    return {shape[0], shape[1], shape[2]};
}

template <class T, std::size_t N>
void KyaVoxel<T, N>::Resize(const std::array<std::size_t, 3>& extents)
{
    // As multi_array::resize (zero cells, same order, the common block copied by coordinates, a
    // failed allocation leaving the old cells in place), but filled on all threads.
    detail::ReplaceVoxelGridCells(m_array, extents, detail::VoxelGridFill::Keep);
}

template <class T, std::size_t N>
void KyaVoxel<T, N>::ResizeForOverwrite(const std::array<std::size_t, 3>& extents)
{
    detail::ReplaceVoxelGridCells(m_array, extents, detail::VoxelGridFill::None);
}

template <class T, std::size_t N>
std::shared_ptr<KyaVoxel<T, N>> MakeVoxel()
{
    return std::make_shared<KyaVoxel<T, N>>();
}

#define KY_VOXEL_INSTANTIATE(T, N) \
    template class KyaVoxel<T, N>; \
    template std::shared_ptr<KyaVoxel<T, N>> MakeVoxel<T, N>();

}  // namespace Ky

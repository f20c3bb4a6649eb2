// The proxies' conversion: one parallel pass over the flat element index, the same result on any thread count.
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "VoxelGridStorage.h"
#include "VoxelHolder.h"
#include "kyfoundation/ParallelPolicy.h"

namespace Ky::detail {

namespace {

// Tells which of the quantizer and the blender an element type needs. The primary template has no
// body, so a proxy over an element type without a specialisation fails to compile.
template <class E>
struct ProxyElement;
template <>
struct ProxyElement<float> {
    static constexpr bool quantized = true;
    static constexpr bool blended = false;
};
template <class T, std::size_t N>
struct ProxyElement<array<T, N>> {
    // Float channels still need a quantized code after the blend; for other channel types the
    // blend result is already the output value.
    static constexpr bool quantized = std::is_same_v<T, float>;
    static constexpr bool blended = true;
};

// Value of one element: Quantize for float values, Blend for arrays, both for float arrays; byte outputs keep the
// low eight bits of the quantized code.
template <class E, class Q>
Q ConvertProxyElement(const E& element, const VoxelPrimitiveQuantizer* quantizer, const VoxelElementBlender* blender)
{
    if constexpr (std::is_same_v<E, float>) {
        // In a byte output a code of 300 becomes 44.
        return static_cast<Q>(quantizer->Quantize(element));
    } else if constexpr (ProxyElement<E>::quantized) {
        // The blend comes first because the quantizer takes one value, not an array of channels.
        return static_cast<Q>(quantizer->Quantize(blender->Blend(element)));
    } else {
        return blender->Blend(element);
    }
}

}  // namespace

// `volume` is kept as a bare pointer and its cells are read only when the display grid is first
// needed, so it has to be alive then, not just during construction.
template <class E, class Q>
VoxelHolderProxy<E, Q>::VoxelHolderProxy(boost::intrusive_ptr<const KymIVoxel> shape,
                                         const boost::multi_array<E, 3>* volume,
                                         std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                                         std::shared_ptr<const VoxelElementBlender> blender)
    : VoxelHolder(std::move(shape)), m_source(volume), m_quantizer(std::move(quantizer)), m_blender(std::move(blender))
{
    // The members are tested because the parameters are already moved from. A stage that the
    // element type does not use may be null.
    if (ProxyElement<E>::quantized && !m_quantizer) throw std::runtime_error("null quantizer");
    if (ProxyElement<E>::blended && !m_blender) throw std::runtime_error("null blender");
}

template <class E, class Q>
const void* VoxelHolderProxy<E, Q>::GetData()
{
    if (!m_display) FillData();
    return m_display->data();
}

template <class E, class Q>
void VoxelHolderProxy<E, Q>::Reduce(const VoxelExtents& factors)
{
    // Works on the grid left by the previous call, not on the source, so successive factors
    // compound.
    if (!m_display) FillData();
    m_display = ReduceHolderGrid(*m_display, factors);
}

template <class E, class Q>
void VoxelHolderProxy<E, Q>::FillData()
{
    const VoxelExtents extents = ExtentsOf(*m_source);
    // The copy takes the source's storage order, so flat index i names the same voxel in both
    // grids.
    auto copy = std::make_shared<boost::multi_array<Q, 3>>(boost::extents[0][0][0], m_source->storage_order());
    // The loop below writes every element: the cells are not zeroed first.
    ReplaceVoxelGridCells(*copy, extents, VoxelGridFill::None);
    m_display = copy;
    Q* out = copy->data();
    const E* in = m_source->data();
    const VoxelPrimitiveQuantizer* quantizer = m_quantizer.get();
    const VoxelElementBlender* blender = m_blender.get();
    const auto n = static_cast<std::int64_t>(m_source->num_elements());
#pragma omp parallel if (Ky::Parallel::Worth(static_cast <std::size_t>(n), Ky::Parallel::kLightUnits))
    {
#pragma omp for schedule(static)
        // Iteration i writes only out[i], so the threads need no lock; they do share the one
        // quantizer and blender.
        for (std::int64_t i = 0; i < n; ++i) out[i] = ConvertProxyElement<E, Q>(in[i], quantizer, blender);
    }
}

#define KY_VOXEL_PROXY_INSTANCE(T, N, Q) template class VoxelHolderProxy<VoxelElement<T, N>, Q>;
KY_VOXEL_PROXY_FOR_ALL(KY_VOXEL_PROXY_INSTANCE)
#undef KY_VOXEL_PROXY_INSTANCE

}  // namespace Ky::detail

/*
 * Serves a voxel shape's values and segment ids as dense grids and shrinks them on request.
 * Building a holder picks the segment source from the shape's kind. An octree is converted lazily:
 * the first request for data fills a full-depth grid, while a reduction converts the octree again
 * at a coarser level and needs no full grid. Float values then pass through the quantizer into a
 * display copy, which from then on decides both the reported extents and the returned pointer;
 * segment ids are served unquantized.
 */
#include "VoxelHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kyrender/ShapeDowncast.h"
#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/KyaVoxel.h"

namespace Ky::detail {

// Picks voxels without averaging, because the same template thins segment ids, and the mean of two
// ids would name another segment.
template <class T>
std::shared_ptr<boost::multi_array<T, 3>> ReduceHolderGrid(const boost::multi_array<T, 3>& source,
                                                           const VoxelExtents& factors)
{
    const VoxelExtents from = ExtentsOf(source);
    // Integer division drops an incomplete last block: extent 5 with factor 2 gives 2 cells, read
    // from 0 and 2. The largest index read, (to - 1) * factor, therefore stays inside the source.
    const VoxelExtents to = {from[0] / factors[0], from[1] / factors[1], from[2] / factors[2]};
    auto result =
        std::make_shared<boost::multi_array<T, 3>>(boost::extents[to[0]][to[1]][to[2]], source.storage_order());
    boost::multi_array<T, 3>& out = *result;
    const auto nz = static_cast<std::int64_t>(to[2]);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(to[0] * to[1] * to[2], Ky::Parallel::kLightUnits))
    // Each k slice belongs to one thread, so no cell is written twice.
    for (std::int64_t k = 0; k < nz; ++k)
        for (std::size_t j = 0; j < to[1]; ++j)
            for (std::size_t i = 0; i < to[0]; ++i)
                out[i][j][k] = source[i * factors[0]][j * factors[1]][static_cast<std::size_t>(k) * factors[2]];
    return result;
}

// The body is defined here and not in the header, so another T needs its own instantiation.
template std::shared_ptr<boost::multi_array<unsigned char, 3>> ReduceHolderGrid(
    const boost::multi_array<unsigned char, 3>&, const VoxelExtents&);
template std::shared_ptr<boost::multi_array<unsigned short, 3>> ReduceHolderGrid(
    const boost::multi_array<unsigned short, 3>&, const VoxelExtents&);

namespace {

// The cast throws std::bad_cast unless the segments are one-channel T. The pointer owns nothing:
// the grid must outlive the holder that receives it.
template <class T>
const boost::multi_array<T, 3>* SegmentStorage(const KyaAnyVoxel& segments)
{
    return &dynamic_cast<const KyaVoxel<T, 1>&>(segments).GetArray();
}

// The order of the checks decides the message: 17 channels fail as a channel error whatever their
// type, 3 channels of 2 bytes or 1 channel of 4 bytes as a segment type error.
std::shared_ptr<SegmentHolder> ChooseRasterSegmentHolder(const KyaAnyVoxel& segments)
{
    const std::uint64_t channels = segments.GetChannel();
    if (channels < 1 || channels > 16) throw std::runtime_error("unsupported voxel channel");
    const std::uint64_t size = segments.GetValueSize();
    if (size != 1 && size != 2 && size != 4) throw std::runtime_error("unsupported voxel type");
    if (channels != 1 || size == 4) throw std::runtime_error("unsupported segment type");
    if (size == 1) return std::make_shared<SegmentHolderRef<unsigned char>>(SegmentStorage<unsigned char>(segments));
    return std::make_shared<SegmentHolderRef<unsigned short>>(SegmentStorage<unsigned short>(segments));
}

// The conversion level of an octree, clamped at the coarsest level 0 where k exceeds the maximum depth.
unsigned char ClampedLevel(unsigned char depthMax, std::uint64_t k)
{
    // Comparing first keeps the subtraction from going negative: depth 5 with k = 2 gives level 3,
    // with k = 7 level 0.
    return k >= depthMax ? 0 : static_cast<unsigned char>(depthMax - k);
}

// Callers hold the returned pointer while they convert, which keeps the store alive meanwhile.
std::shared_ptr<const KyaOctreeVoxel> OctreeVoxelOf(const KymOctree& octree)
{
    auto voxel = octree.GetOctreeVoxel();
    if (!voxel) throw std::runtime_error("empty octree");
    return voxel;
}

// A first extent of 0 is the mark for "not converted yet" that GetData tests.
boost::multi_array<float, 3> EmptyFloatGrid()
{
    return boost::multi_array<float, 3>(boost::extents[0][0][0], boost::fortran_storage_order());
}

}  // namespace

// The segment holder stays null for a raster image without segments and for an octree whose ids
// are not unsigned short, so users of GetSegmentHolder must test it.
VoxelHolder::VoxelHolder(boost::intrusive_ptr<const KymIVoxel> shape) : m_shape(std::move(shape))
{
    if (auto image = ShapeDowncast<const KymRasterImage3D>(m_shape)) {
        const std::shared_ptr<const KyaAnyVoxel> segments = image->GetAnySegments();
        if (segments) m_segments = ChooseRasterSegmentHolder(*segments);
        return;
    }
    auto octree = ShapeDowncast<const KymOctree>(m_shape);
    if (octree && octree->GetSegmentType() == typeid(unsigned short))
        m_segments = std::make_shared<OctreeSegmentHolder<unsigned short>>(octree);
}

// The base is initialised first and gets its own reference; only then is the parameter moved into
// m_octree.
template <class V, class Q>
OctreeHolder<V, Q>::OctreeHolder(boost::intrusive_ptr<const KymOctree> octree,
                                 std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer)
    : VoxelHolder(octree), m_octree(std::move(octree)), m_full(EmptyFloatGrid()), m_quantizer(std::move(quantizer))
{
}

template <class V, class Q>
VoxelExtents OctreeHolder<V, Q>::VoxelShape() const
{
    return m_display ? ExtentsOf(*m_display) : m_octree->VoxelShape();
}

// The full grid is converted only if neither it nor a display copy exists. After a Reduce the
// display copy is already there and is returned as it is.
template <class V, class Q>
const void* OctreeHolder<V, Q>::GetData()
{
    if (!m_display) {
        if (m_full.shape()[0] == 0) OctreeVoxelOf(*m_octree)->ConvertVolume(m_full, boost::none);
        QuantizeVolume(ExtentsOf(m_full), m_full);
    }
    return m_display->data();
}

template <class V, class Q>
void OctreeHolder<V, Q>::Reduce(const VoxelExtents& factors)
{
    const auto voxel = OctreeVoxelOf(*m_octree);
    const std::uint64_t product = static_cast<std::uint64_t>(factors[0]) * factors[1] * factors[2];
    // k is the number of levels to go up, from the geometric mean of the factors, rounded up: (2,
    // 2, 1) has product 4, cube root 1.59, log2 0.67, so k = 1.
    const auto k =
        static_cast<std::uint64_t>(std::ceil(std::log2(std::pow(static_cast<double>(product), 0.3333333333333333))));
    const unsigned char level = ClampedLevel(voxel->DepthMax(), k);
    boost::multi_array<V, 3> values = EmptyFloatGrid();
    voxel->ConvertVolume(values, level);
    // The shape cache behind VoxelShape is the store's own bookkeeping, not its data.
    const VoxelExtents extents = const_cast<KyaOctreeVoxel&>(*voxel).VoxelShape(level);
    QuantizeVolume(extents, values);
}

template <class V, class Q>
void OctreeHolder<V, Q>::QuantizeVolume(const VoxelExtents& extents, const boost::multi_array<V, 3>& values)
{
    // With the storage order of the values, equal extents put a voxel at the same offset in both
    // grids, which lets the loop below run over plain offsets.
    auto copy = std::make_shared<boost::multi_array<Q, 3>>(boost::extents[extents[0]][extents[1]][extents[2]],
                                                           values.storage_order());
    std::fill_n(copy->data(), copy->num_elements(), Q(0));
    // This releases the former display copy, so a pointer from an earlier GetData is no longer
    // valid.
    m_display = copy;
    Q* out = copy->data();
    const V* in = values.data();
    const VoxelPrimitiveQuantizer* quantizer = m_quantizer.get();
    // The smaller count bounds both reads and writes where the extents and the values disagree;
    // cells beyond it keep the 0 filled in above.
    const auto n = static_cast<std::int64_t>(std::min(copy->num_elements(), values.num_elements()));
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), Ky::Parallel::kCopyUnits))
    // Quantize is called on one shared object from several threads at once, so it must not change
    // state without synchronisation.
    for (std::int64_t i = 0; i < n; ++i) out[i] = quantizer->Quantize(in[i]);
}

template <class T>
OctreeSegmentHolder<T>::OctreeSegmentHolder(boost::intrusive_ptr<const KymOctree> octree)
    : m_octree(std::move(octree)), m_full(boost::extents[0][0][0], boost::fortran_storage_order())
{
}

template <class T>
VoxelExtents OctreeSegmentHolder<T>::VoxelShape() const
{
    return m_reduced ? ExtentsOf(*m_reduced) : m_octree->VoxelShape();
}

template <class T>
const void* OctreeSegmentHolder<T>::GetData()
{
    if (m_reduced) return m_reduced->data();
    if (m_full.shape()[0] == 0) OctreeVoxelOf(*m_octree)->ConvertSegmentByHighestValue(m_full, boost::none);
    return m_full.data();
}

template <class T>
void OctreeSegmentHolder<T>::Reduce(const VoxelExtents& factors)
{
    const auto voxel = OctreeVoxelOf(*m_octree);
    auto reduced = std::make_shared<boost::multi_array<T, 3>>(boost::extents[0][0][0], m_full.storage_order());
    const double largest = static_cast<double>(std::max({factors[0], factors[1], factors[2]}));
    // Here the largest factor counts and the cast rounds down: (4, 2, 1) gives k = 2, and a
    // largest factor of 6 (log2 2.58) also gives 2.
    const auto k = static_cast<std::uint64_t>(std::log2(largest));
    voxel->ConvertSegmentByHighestValue(*reduced, ClampedLevel(voxel->DepthMax(), k));
    // Stored only after the conversion, so an exception leaves the earlier grid in use.
    m_reduced = std::move(reduced);
}

template class OctreeHolder<float, unsigned short>;
template class OctreeSegmentHolder<unsigned short>;

}  // namespace Ky::detail

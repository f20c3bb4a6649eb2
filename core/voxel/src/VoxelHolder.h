#pragma once
// The volume drawing's view of a voxel shape: its values and segment ids as dense 8-bit or 16-bit grids, served
// in place where the shape already stores them so, else converted on first use; grids shrink by integer factors.
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "kymodel/KymIVoxel.h"
#include "kymodel/KymOctree.h"
#include "kymodel/KymRasterImage3D.h"
#include "kyrender/KyArray.h"
#include "kyrender/VoxelElementBlender.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"
#include "kyrender/VoxelTypes.h"

namespace Ky {

class KyaAnyVoxel;

namespace detail {

using VoxelExtents = std::array<std::size_t, 3>;

template <class T>
VoxelExtents ExtentsOf(const boost::multi_array<T, 3>& grid)
{
    return {grid.shape()[0], grid.shape()[1], grid.shape()[2]};
}

// Takes voxel (i*fx, j*fy, k*fz) of every fx*fy*fz block; the result keeps the source's storage order and the
// extents floor(extent / factor). Every factor is at least 1.
template <class T>
std::shared_ptr<boost::multi_array<T, 3>> ReduceHolderGrid(const boost::multi_array<T, 3>& source,
                                                           const VoxelExtents& factors);

class SegmentHolder {
public:
    virtual ~SegmentHolder() = default;
    virtual bool IsByte() const = 0;
    virtual VoxelExtents VoxelShape() const = 0;
    virtual const void* GetData() = 0;
    virtual void Reduce(const VoxelExtents& factors) = 0;
};

class VoxelHolder {
public:
    // Keeps the shape and chooses its segment holder ("unsupported voxel channel", "unsupported voxel type",
    // "unsupported segment type" for a raster image's segments that cannot be shown).
    explicit VoxelHolder(boost::intrusive_ptr<const KymIVoxel> shape);
    virtual ~VoxelHolder() = default;
    VoxelHolder(const VoxelHolder&) = delete;
    VoxelHolder& operator=(const VoxelHolder&) = delete;

    virtual VoxelExtents VoxelShape() const = 0;
    // The value at (0, 0, 0); builds the display copy first where there is one to build.
    virtual const void* GetData() = 0;
    virtual bool IsByte() const = 0;
    virtual std::shared_ptr<const VoxelPrimitiveQuantizer> GetVoxelQuantizer() const { return {}; }
    virtual std::shared_ptr<const VoxelElementBlender> GetVoxelBlender() const { return {}; }
    virtual void Reduce(const VoxelExtents& factors) = 0;

    const boost::intrusive_ptr<const KymIVoxel>& GetShape() const { return m_shape; }
    SegmentHolder* GetSegmentHolder() const { return m_segments.get(); }

private:
    boost::intrusive_ptr<const KymIVoxel> m_shape;
    std::shared_ptr<SegmentHolder> m_segments;
};

// A one-channel unsigned char or unsigned short volume shown in place until it must shrink.
template <class T>
class VoxelHolderRef final : public VoxelHolder {
public:
    VoxelHolderRef(boost::intrusive_ptr<const KymIVoxel> shape, const boost::multi_array<T, 3>* volume)
        : VoxelHolder(std::move(shape)), m_source(volume)
    {
    }
    VoxelExtents VoxelShape() const override { return ExtentsOf(Current()); }
    const void* GetData() override { return Current().data(); }
    bool IsByte() const override { return std::is_same_v<T, unsigned char>; }
    void Reduce(const VoxelExtents& factors) override { m_reduced = ReduceHolderGrid(Current(), factors); }

private:
    const boost::multi_array<T, 3>& Current() const { return m_reduced ? *m_reduced : *m_source; }
    const boost::multi_array<T, 3>* m_source;
    std::shared_ptr<boost::multi_array<T, 3>> m_reduced;
};

// Any other raster volume: each element becomes one Q through the quantizer (float values) and the blender
// (channel arrays) when the data are first asked for.
template <class E, class Q>
class VoxelHolderProxy final : public VoxelHolder {
public:
    // "null quantizer" / "null blender" when the element type needs the missing one.
    VoxelHolderProxy(boost::intrusive_ptr<const KymIVoxel> shape, const boost::multi_array<E, 3>* volume,
                     std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                     std::shared_ptr<const VoxelElementBlender> blender);

    VoxelExtents VoxelShape() const override { return m_display ? ExtentsOf(*m_display) : ExtentsOf(*m_source); }
    const void* GetData() override;
    bool IsByte() const override { return std::is_same_v<Q, unsigned char>; }
    std::shared_ptr<const VoxelPrimitiveQuantizer> GetVoxelQuantizer() const override { return m_quantizer; }
    std::shared_ptr<const VoxelElementBlender> GetVoxelBlender() const override { return m_blender; }
    void Reduce(const VoxelExtents& factors) override;

    // The parallel conversion of the whole source into a new display copy.
    void FillData();

private:
    const boost::multi_array<E, 3>* m_source;
    std::shared_ptr<const VoxelPrimitiveQuantizer> m_quantizer;
    std::shared_ptr<const VoxelElementBlender> m_blender;
    std::shared_ptr<boost::multi_array<Q, 3>> m_display;
};

// An octree with float values, converted to a dense grid and quantized to 16 bits.
template <class V, class Q>
class OctreeHolder final : public VoxelHolder {
    static_assert(std::is_same_v<V, float> && std::is_same_v<Q, unsigned short>);

public:
    OctreeHolder(boost::intrusive_ptr<const KymOctree> octree,
                 std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer);

    VoxelExtents VoxelShape() const override;
    const void* GetData() override;
    bool IsByte() const override { return m_quantizer->IsByteQuantizer(); }
    std::shared_ptr<const VoxelPrimitiveQuantizer> GetVoxelQuantizer() const override { return m_quantizer; }
    void Reduce(const VoxelExtents& factors) override;

    void QuantizeVolume(const VoxelExtents& extents, const boost::multi_array<V, 3>& values);

private:
    boost::intrusive_ptr<const KymOctree> m_octree;
    boost::multi_array<V, 3> m_full;
    std::shared_ptr<const VoxelPrimitiveQuantizer> m_quantizer;
    std::shared_ptr<boost::multi_array<Q, 3>> m_display;
};

template <class T>
class SegmentHolderRef final : public SegmentHolder {
public:
    explicit SegmentHolderRef(const boost::multi_array<T, 3>* ids) : m_source(ids) {}
    bool IsByte() const override { return std::is_same_v<T, unsigned char>; }
    VoxelExtents VoxelShape() const override { return ExtentsOf(Current()); }
    const void* GetData() override { return Current().data(); }
    void Reduce(const VoxelExtents& factors) override { m_reduced = ReduceHolderGrid(Current(), factors); }

private:
    const boost::multi_array<T, 3>& Current() const { return m_reduced ? *m_reduced : *m_source; }
    const boost::multi_array<T, 3>* m_source;
    std::shared_ptr<boost::multi_array<T, 3>> m_reduced;
};

template <class T>
class OctreeSegmentHolder final : public SegmentHolder {
    static_assert(std::is_same_v<T, unsigned short>);

public:
    explicit OctreeSegmentHolder(boost::intrusive_ptr<const KymOctree> octree);
    bool IsByte() const override { return false; }
    VoxelExtents VoxelShape() const override;
    const void* GetData() override;
    void Reduce(const VoxelExtents& factors) override;

private:
    boost::intrusive_ptr<const KymOctree> m_octree;
    boost::multi_array<T, 3> m_full;
    std::shared_ptr<boost::multi_array<T, 3>> m_reduced;
};

// The 62 proxies as X(T, N, Q) over VoxelElement<T, N>: float to both outputs, byte and 16-bit arrays to their own
// type, float arrays to both.
// clang-format off
#define KY_VOXEL_PROXY_FOR_ARRAYS(X, N) \
    X(unsigned char, N, unsigned char) X(unsigned short, N, unsigned short) X(float, N, unsigned char) X(float, N, unsigned short)
#define KY_VOXEL_PROXY_FOR_ALL(X)                                                                                    \
    X(float, 1, unsigned char) X(float, 1, unsigned short) KY_VOXEL_PROXY_FOR_ARRAYS(X, 2)                           \
        KY_VOXEL_PROXY_FOR_ARRAYS(X, 3) KY_VOXEL_PROXY_FOR_ARRAYS(X, 4) KY_VOXEL_PROXY_FOR_ARRAYS(X, 5)              \
            KY_VOXEL_PROXY_FOR_ARRAYS(X, 6) KY_VOXEL_PROXY_FOR_ARRAYS(X, 7) KY_VOXEL_PROXY_FOR_ARRAYS(X, 8)          \
                KY_VOXEL_PROXY_FOR_ARRAYS(X, 9) KY_VOXEL_PROXY_FOR_ARRAYS(X, 10) KY_VOXEL_PROXY_FOR_ARRAYS(X, 11)    \
                    KY_VOXEL_PROXY_FOR_ARRAYS(X, 12) KY_VOXEL_PROXY_FOR_ARRAYS(X, 13)                              \
                        KY_VOXEL_PROXY_FOR_ARRAYS(X, 14) KY_VOXEL_PROXY_FOR_ARRAYS(X, 15)                          \
                            KY_VOXEL_PROXY_FOR_ARRAYS(X, 16)
// clang-format on

#define KY_VOXEL_PROXY_EXTERN(T, N, Q) extern template class VoxelHolderProxy<VoxelElement<T, N>, Q>;
KY_VOXEL_PROXY_FOR_ALL(KY_VOXEL_PROXY_EXTERN)
#undef KY_VOXEL_PROXY_EXTERN
extern template class OctreeHolder<float, unsigned short>;
extern template class OctreeSegmentHolder<unsigned short>;

// The argument record of BuildVoxelHolder: the raster image, its conversion objects and the result slot.
struct VoxelHolderRequest {
    boost::intrusive_ptr<const KymIVoxel> shape;
    std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer;
    std::shared_ptr<const VoxelElementBlender> blender;
    std::shared_ptr<VoxelHolder>& result;
};

// Chooses the holder of a raster image's volume by channel count and element type; the result slot keeps what
// it held when this throws.
void BuildVoxelHolder(const KyaAnyVoxel& volumes, VoxelHolderRequest& request);
std::shared_ptr<VoxelHolder> MakeRasterImageVoxelHolder(boost::intrusive_ptr<const KymRasterImage3D> image,
                                                        std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                                                        std::shared_ptr<const VoxelElementBlender> blender);
// "invalid voxel" for what is neither a raster image nor an octree; "unsupported voxel type" for an octree the
// display cannot quantize.
std::shared_ptr<VoxelHolder> MakeVoxelHolder(boost::intrusive_ptr<const KymIVoxel> voxel,
                                             std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer,
                                             std::shared_ptr<const VoxelElementBlender> blender);
// level halvings, each of the largest remaining extent (the first axis on ties), as factors per axis.
VoxelExtents GetReductionFactors(const VoxelExtents& extents, int level);

}  // namespace detail
}  // namespace Ky

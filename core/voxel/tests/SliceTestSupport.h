#pragma once
// Shapes for the raster slice tests: small volumes whose values name their voxels, and octree shapes.
#include <kymodel/KymModel.h>
#include <kymodel/KymOctree.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/Slicer.h>
#include <kyvoxel/VoxelSampler.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OctreeTestSupport.h"

namespace KySliceTest {

using Shape = std::array<std::size_t, 3>;

// The message of the std::runtime_error that f throws; "no error" when it returns.
template <class F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

inline Ky::Slice::ShapeType ShapeType(int value)
{
    return static_cast<Ky::Slice::ShapeType>(value);
}

// x + nx y + nx ny z at voxel (x, y, z), channel c adding 1000 c: each value names its voxel.
template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, N>> NamingVolume(const Shape& shape)
{
    auto voxel = Ky::MakeVoxel<T, N>();
    voxel->Resize(shape);
    auto* cell = voxel->GetArray().data();
    for (std::size_t i = 0, n = shape[0] * shape[1] * shape[2]; i < n; ++i) {
        if constexpr (N == 1)
            cell[i] = static_cast<T>(i);
        else
            for (std::size_t c = 0; c < N; ++c) cell[i][c] = static_cast<T>(i + 1000 * c);
    }
    return voxel;
}

// A raster image of the given voxel counts and edge vectors, its volume naming its voxels.
struct RasterScene {
    explicit RasterScene(const Shape& shape, const ON_3dVector& vx = {0, 0, 0}, const ON_3dVector& vy = {0, 0, 0},
                         const ON_3dVector& vz = {0, 0, 0}, const ON_3dPoint& origin = {0, 0, 0})
    {
        image->SetAnyVolumes(NamingVolume<unsigned short, 1>(shape));
        // Unit voxels unless told otherwise.
        image->SetVectors(vx.IsZero() ? ON_3dVector(double(shape[0]), 0, 0) : vx,
                          vy.IsZero() ? ON_3dVector(0, double(shape[1]), 0) : vy,
                          vz.IsZero() ? ON_3dVector(0, 0, double(shape[2])) : vz);
        image->SetOrigin(origin);
    }
    boost::intrusive_ptr<const Ky::KymIVoxel> Voxel() const { return image; }
    const boost::multi_array<unsigned short, 3>& Array() const
    {
        return static_cast<const Ky::KyaVoxel<unsigned short, 1>&>(*image->GetAnyVolumes()).GetArray();
    }

    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymRasterImage3D> image = model->Create<Ky::KymRasterImage3D>();
};

// A cube field of side 2^depth whose value at (x, y, z) is x + 8 y + 64 z, as an octree shape.
inline std::vector<float> NamingField(unsigned depth)
{
    const std::size_t n = std::size_t(1) << depth;
    std::vector<float> field(n * n * n);
    for (std::size_t z = 0; z < n; ++z)
        for (std::size_t y = 0; y < n; ++y)
            for (std::size_t x = 0; x < n; ++x) field[x + n * (y + n * z)] = float(x + 8 * y + 64 * z);
    return field;
}

struct OctreeScene {
    explicit OctreeScene(unsigned depth = 3)
    {
        octree->SetOctreeVoxel(KyOctreeTest::Param(8.0f), KyOctreeTest::OctantsOfField(NamingField(depth), depth));
    }
    boost::intrusive_ptr<const Ky::KymIVoxel> Voxel() const { return octree; }

    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymOctree> octree = model->Create<Ky::KymOctree>();
};

// The plane z = c, axes along world x and y.
inline ON_Plane PlaneZ(double c, const ON_3dPoint& origin = {0, 0, 0})
{
    return ON_Plane(ON_3dPoint(origin.x, origin.y, c), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
}

}  // namespace KySliceTest

namespace KySliceTest {

// A slicer of any raster and shape, mapping pixel (c, r) to (c + dx, r + dy, z) and counting its calls.
class TestSlicer final : public Ky::ISlicer {
public:
    TestSlicer(boost::intrusive_ptr<const Ky::KymIVoxel> voxel, const Shape& shape, std::size_t w, std::size_t h,
               std::array<int, 3> offset = {0, 0, 0})
        : ISlicer(std::move(voxel), ShapeType(0)), m_offset(offset)
    {
        m_shape = shape;
        m_width = w;
        m_height = h;
    }
    std::array<int, 3> GetVoxelPosition(int x, int y) const override
    {
        ++calls;
        return {x + m_offset[0], y + m_offset[1], m_offset[2]};
    }

    mutable std::atomic<int> calls{0};

private:
    std::array<int, 3> m_offset;
};

// Counts its calls and returns three times the position it is asked for.
template <class V>
class CountingSampler final : public Ky::VoxelSampler<V> {
public:
    V Sampling(std::uint64_t position) const override
    {
        ++calls;
        last = position;
        return static_cast<V>(3 * position);
    }
    V Sampling(std::array<int, 3>&) const override { return V(); }

    mutable std::atomic<int> calls{0};
    mutable std::atomic<std::uint64_t> last{0};
};

}  // namespace KySliceTest

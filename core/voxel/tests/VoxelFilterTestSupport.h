#pragma once
// Raster images, odd containers, cell fills and thread counts for the whole-volume operation tests.
#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/KyaVoxel.h>
#include <omp.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace KyVoxelFilterTest {

// A raster image of its own model.
struct TestImage {
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymRasterImage3D> image = model->Create<Ky::KymRasterImage3D>();
};

// A container that reports any channel count and value size but is no KyaVoxel.
class OddVoxel final : public Ky::KyaAnyVoxel {
public:
    OddVoxel(std::uint64_t channel, std::uint64_t size) : m_channel(channel), m_size(size) {}
    const std::type_info& GetValueType() const override { return typeid(void); }
    const std::type_info& GetElementType() const override { return typeid(void); }
    std::uint64_t GetValueSize() const override { return m_size; }
    std::uint64_t GetElementSize() const override { return m_size * m_channel; }
    std::uint64_t GetChannel() const override { return m_channel; }
    std::shared_ptr<Ky::KyaAnyVoxel> Clone() const override { return std::make_shared<OddVoxel>(*this); }
    std::array<std::size_t, 3> Shape() const override { return {2, 2, 2}; }
    void Resize(const std::array<std::size_t, 3>&) override {}

private:
    std::uint64_t m_channel, m_size;
};

// Channel c of an element.
template <class E>
auto& ChannelOf(E& e, std::size_t c)
{
    if constexpr (std::is_arithmetic_v<std::remove_const_t<E>>)
        return e;
    else
        return e[c];
}

// A volume whose channel c of voxel (i, j, k) is value(i, j, k, c) converted to T.
template <class T, std::size_t N, class F>
std::shared_ptr<Ky::KyaVoxel<T, N>> FilledVoxel(const std::array<std::size_t, 3>& extents, F value)
{
    auto voxel = Ky::MakeVoxel<T, N>();
    voxel->Resize(extents);
    auto* e = voxel->GetArray().origin();
    for (std::size_t k = 0; k < extents[2]; ++k)
        for (std::size_t j = 0; j < extents[1]; ++j)
            for (std::size_t i = 0; i < extents[0]; ++i, ++e)
                for (std::size_t c = 0; c < N; ++c) ChannelOf(*e, c) = static_cast<T>(value(i, j, k, c));
    return voxel;
}

// Element (i, j, k) of a dense x-fastest volume.
template <class T, std::size_t N>
const Ky::VoxelElement<T, N>& At(const Ky::KyaVoxel<T, N>& voxel, std::size_t i, std::size_t j, std::size_t k)
{
    const auto* shape = voxel.GetArray().shape();
    return voxel.GetArray().origin()[i + shape[0] * (j + shape[1] * k)];
}

// Same extents and the same bytes in every element.
inline bool SameBytes(const Ky::KyaAnyVoxel& a, const Ky::KyaAnyVoxel& b, const void* pa, const void* pb)
{
    if (a.Shape() != b.Shape() || a.GetElementSize() != b.GetElementSize()) return false;
    const auto s = a.Shape();
    return std::memcmp(pa, pb, s[0] * s[1] * s[2] * a.GetElementSize()) == 0;
}
template <class T, std::size_t N>
bool SameBytes(const Ky::KyaVoxel<T, N>& a, const Ky::KyaVoxel<T, N>& b)
{
    return SameBytes(a, b, a.GetArray().origin(), b.GetArray().origin());
}

// Runs f with the OpenMP default team set to `threads`, then restores the default.
template <class F>
void WithThreads(int threads, F&& f)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    struct Restore {
        int n;
        ~Restore() { omp_set_num_threads(n); }
    } restore{before};
    f();
}

// What a refused call must leave as it was.
struct ImageState {
    long long changed;
    std::uint32_t volumeChanged, segmentChanged;
    ON_3dPoint origin;
    ON_3dVector x, y, z;
    const Ky::KyaAnyVoxel* volumes;
    const Ky::KyaAnyVoxel* segments;

    explicit ImageState(const Ky::KymRasterImage3D& image)
        : changed(image.GetChangedCount()),
          volumeChanged(image.GetVolumeChangedCount()),
          segmentChanged(image.GetSegmentChangedCount()),
          origin(image.GetOrigin()),
          x(image.GetVectorX()),
          y(image.GetVectorY()),
          z(image.GetVectorZ()),
          volumes(image.GetAnyVolumes().get()),
          segments(image.GetAnySegments().get())
    {
    }
    bool operator==(const ImageState& o) const
    {
        // Bit for bit, so that a NaN vector equals itself.
        const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
        return changed == o.changed && volumeChanged == o.volumeChanged && segmentChanged == o.segmentChanged &&
               same(origin, o.origin) && same(x, o.x) && same(y, o.y) && same(z, o.z) && volumes == o.volumes &&
               segments == o.segments;
    }
};

}  // namespace KyVoxelFilterTest

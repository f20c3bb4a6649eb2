#pragma once
// Volumes, element access, thread counts and the type table of the upsampling and downsampling
// tests.
#include <gtest/gtest.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/VoxelInterpolator.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "VoxelTestTypes.h"

namespace KyResolutionTest {

using Extents = std::array<std::size_t, 3>;
using Ky::VoxelElement;

template <class E>
using Traits = Ky::detail::VoxelElementTraits<E>;

template <class E>
auto& ChannelOf(E& e, std::size_t c)
{
    return Traits<std::remove_const_t<E>>::Channels(e)[c];
}

inline std::size_t Index(const Extents& e, std::size_t x, std::size_t y, std::size_t z)
{
    return x + y * e[0] + z * e[0] * e[1];
}

template <class T, std::size_t N>
Extents ShapeOf(const typename Ky::KyaVoxel<T, N>::array_type& a)
{
    return {a.shape()[0], a.shape()[1], a.shape()[2]};
}

// Channel values that reach both ends of the integer ranges; floats with fractions and signs.
template <class T>
T RandomChannel(std::mt19937& random)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(std::uniform_int_distribution<int>(-400000, 400000)(random)) / 256.0f;
    } else {
        const int pick = std::uniform_int_distribution<int>(0, 9)(random);
        if (pick == 0) return 0;
        if (pick == 1) return std::numeric_limits<T>::max();
        return static_cast<T>(std::uniform_int_distribution<unsigned>(0, std::numeric_limits<T>::max())(random));
    }
}

template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, N>> RandomVolume(const Extents& e, unsigned seed)
{
    auto v = Ky::MakeVoxel<T, N>();
    v->Resize(e);
    std::mt19937 random(seed);
    auto* data = v->GetArray().data();
    for (std::size_t i = 0; i < v->GetArray().num_elements(); ++i)
        for (std::size_t c = 0; c < N; ++c) ChannelOf(data[i], c) = RandomChannel<T>(random);
    return v;
}

// Channel c of a volume as a volume of its own.
template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, 1>> ChannelVolume(const Ky::KyaVoxel<T, N>& v, std::size_t c)
{
    auto one = Ky::MakeVoxel<T, 1>();
    const auto& a = v.GetArray();
    one->Resize({a.shape()[0], a.shape()[1], a.shape()[2]});
    for (std::size_t i = 0; i < a.num_elements(); ++i) one->GetArray().data()[i] = ChannelOf(a.data()[i], c);
    return one;
}

template <class A>
bool SameBytes(const A& a, const A& b)
{
    return std::equal(a.shape(), a.shape() + 3, b.shape()) &&
           std::memcmp(a.data(), b.data(), a.num_elements() * sizeof(typename A::element)) == 0;
}

// The OpenMP team size of the passes for one scope.
class Threads {
public:
    explicit Threads(int n) : m_previous(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~Threads() { omp_set_num_threads(m_previous); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;

private:
    int m_previous;
};

// f(VoxelKind<T, N>) for u8, u16 and float with one, two and sixteen channels.
template <class F>
void ForEachTableKind(F&& f)
{
    using KyVoxelTest::VoxelKind;
    f(VoxelKind<unsigned char, 1>{});
    f(VoxelKind<unsigned char, 2>{});
    f(VoxelKind<unsigned char, 16>{});
    f(VoxelKind<unsigned short, 1>{});
    f(VoxelKind<unsigned short, 2>{});
    f(VoxelKind<unsigned short, 16>{});
    f(VoxelKind<float, 1>{});
    f(VoxelKind<float, 2>{});
    f(VoxelKind<float, 16>{});
}

// A double stored into a channel as the passes store it: integers saturate, then round half
// away from zero; floats take the nearest float.
template <class C>
C StoreChannel(double v)
{
    if constexpr (std::is_floating_point_v<C>) {
        return static_cast<C>(v);
    } else {
        if (v < 0) return 0;
        if (v > std::numeric_limits<C>::max()) return std::numeric_limits<C>::max();
        return static_cast<C>(std::lround(v));
    }
}

// A container of any channel count and value size, for the dispatch refusals.
class RefusedVoxel final : public Ky::KyaAnyVoxel {
public:
    RefusedVoxel(std::uint64_t channel, std::uint64_t size) : m_channel(channel), m_size(size) {}
    const std::type_info& GetValueType() const override { return typeid(void); }
    const std::type_info& GetElementType() const override { return typeid(void); }
    std::uint64_t GetValueSize() const override { return m_size; }
    std::uint64_t GetElementSize() const override { return m_size * m_channel; }
    std::uint64_t GetChannel() const override { return m_channel; }
    std::shared_ptr<Ky::KyaAnyVoxel> Clone() const override { return std::make_shared<RefusedVoxel>(*this); }
    std::array<std::size_t, 3> Shape() const override { return {2, 2, 2}; }
    void Resize(const std::array<std::size_t, 3>&) override {}

private:
    std::uint64_t m_channel, m_size;
};

// An image whose notices are counted, with the containers it held at each notice.
class NoticedImage : public Ky::KymRasterImage3D {
public:
    struct Notice {
        const Ky::KyaAnyVoxel* volumes;
        const Ky::KyaAnyVoxel* segments;
    };
    std::vector<Notice> notices;

protected:
    void OnPreModify() override
    {
        Ky::KymRasterImage3D::OnPreModify();
        notices.push_back({GetAnyVolumes().get(), GetAnySegments().get()});
    }
};

inline boost::intrusive_ptr<NoticedImage> NewImage()
{
    return boost::intrusive_ptr<NoticedImage>(new NoticedImage);
}

struct ImageState {
    const Ky::KyaAnyVoxel* volumes;
    const Ky::KyaAnyVoxel* segments;
    long long changed;
    std::uint32_t volumeCount, segmentCount;
    bool operator==(const ImageState&) const = default;
};

inline ImageState StateOf(const Ky::KymRasterImage3D& image)
{
    return {image.GetAnyVolumes().get(), image.GetAnySegments().get(), image.GetChangedCount(),
            image.GetVolumeChangedCount(), image.GetSegmentChangedCount()};
}

template <class F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace KyResolutionTest

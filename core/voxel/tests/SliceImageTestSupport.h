#pragma once
// Raster images for the creator's image tests: volumes and segments of the reference slicer's values inside
// real voxel containers, and images read back as the reference lays them out.
#include <gtest/gtest.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/SliceAxisDispatch.h>

#include <boost/multi_array.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "SliceReferenceSupport.h"
#include "SliceTestSupport.h"

namespace KySliceImageTest {

using KySliceTest::Shape;

template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, N>> ReferenceVoxel(const Shape& shape)
{
    auto voxel = Ky::MakeVoxel<T, N>();
    voxel->Resize(shape);
    voxel->GetArray() = *KySliceReference::MakeVolume<T, N>(shape);
    return voxel;
}

template <class S>
std::shared_ptr<Ky::KyaVoxel<S, 1>> ReferenceSegments(const Shape& shape)
{
    auto voxel = Ky::MakeVoxel<S, 1>();
    voxel->Resize(shape);
    voxel->GetArray() = *KySliceReference::MakeSegments<S>(shape);
    return voxel;
}

// The image row by row, as the reference gives it.
template <class Out>
KySliceReference::Outcome<Out> OutcomeOf(const std::shared_ptr<boost::multi_array<Out, 2>>& image)
{
    KySliceReference::Outcome<Out> o;
    o.pixels = image->shape()[0];
    o.rows = image->shape()[1];
    for (std::size_t r = 0; r < o.rows; ++r)
        for (std::size_t c = 0; c < o.pixels; ++c) o.image.push_back((*image)[c][r]);
    return o;
}

// The image of f, or the message of the std::runtime_error it throws.
template <class Out, class F>
KySliceReference::Outcome<Out> Run(F&& f)
{
    try {
        return OutcomeOf<Out>(f());
    } catch (const std::runtime_error& e) {
        KySliceReference::Outcome<Out> o;
        o.error = e.what();
        return o;
    }
}

// Same error, and on success the same extents and the same bytes.
template <class Out>
testing::AssertionResult SameOutcome(const KySliceReference::Outcome<Out>& got,
                                     const KySliceReference::Outcome<Out>& want)
{
    if (got.error != want.error)
        return testing::AssertionFailure() << "error \"" << got.error << "\", expected \"" << want.error << "\"";
    if (!want.error.empty()) return testing::AssertionSuccess();
    if (got.pixels != want.pixels || got.rows != want.rows)
        return testing::AssertionFailure()
               << got.pixels << " x " << got.rows << ", expected " << want.pixels << " x " << want.rows;
    if (!KySliceReference::SameBytes(got.image, want.image)) return testing::AssertionFailure() << "other pixels";
    return testing::AssertionSuccess();
}

}  // namespace KySliceImageTest

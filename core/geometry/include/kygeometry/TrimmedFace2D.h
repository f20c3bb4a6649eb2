#pragma once
// Ky::TrimmedFace2D: a plane face as one outer loop and any number of hole loops. The loop builder
// delivers closed loops (the last point repeats the first), outer loops clockwise, holes counter-clockwise.
#include <opennurbs.h>

#include <vector>

namespace Ky {

struct TrimmedFace2D {
    std::vector<ON_2dPoint> m_outerLoop;
    std::vector<std::vector<ON_2dPoint>> m_innerLoops;

    TrimmedFace2D() = default;
    TrimmedFace2D(const TrimmedFace2D&) = default;
    TrimmedFace2D& operator=(const TrimmedFace2D&) = default;
    // The source is left with empty loops.
    TrimmedFace2D(TrimmedFace2D&& other) noexcept;
    TrimmedFace2D& operator=(TrimmedFace2D&& other) noexcept;
    ~TrimmedFace2D() = default;

    // The box of the outer loop (z = 0); the empty default box for an empty loop.
    ON_BoundingBox CalcBoundingBox() const;
};

}  // namespace Ky

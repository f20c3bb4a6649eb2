/*
 * Moves a face's loops so that the source ends up empty, and bounds the face by its outer loop.
 */
#include "kygeometry/TrimmedFace2D.h"

#include <utility>

namespace Ky {

TrimmedFace2D::TrimmedFace2D(TrimmedFace2D&& other) noexcept
    : m_outerLoop(std::move(other.m_outerLoop)), m_innerLoops(std::move(other.m_innerLoops))
{
    // A moved-from container may hold anything; clearing makes it reliably empty.
    other.m_outerLoop.clear();
    other.m_innerLoops.clear();
}

TrimmedFace2D& TrimmedFace2D::operator=(TrimmedFace2D&& other) noexcept
{
    // Without this check a self-move would clear the loops.
    if (this != &other) {
        m_outerLoop = std::move(other.m_outerLoop);
        m_innerLoops = std::move(other.m_innerLoops);
        other.m_outerLoop.clear();
        other.m_innerLoops.clear();
    }
    return *this;
}

ON_BoundingBox TrimmedFace2D::CalcBoundingBox() const
{
    ON_BoundingBox box;
    for (const ON_2dPoint& p : m_outerLoop) box.Set(ON_3dPoint(p), true);
    return box;
}

}  // namespace Ky

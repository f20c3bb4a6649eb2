#pragma once
// Ky::Box3D: an axis-aligned box of its minimum and maximum corners.
#include "opennurbs.h"

namespace Ky {

class Box3D {
public:
    // Both corners as ON_3dPoint's default constructor leaves them.
    Box3D() = default;
    // Stored as given, not reordered.
    Box3D(const ON_3dPoint& minCorner, const ON_3dPoint& maxCorner) : m_min(minCorner), m_max(maxCorner) {}
    explicit Box3D(const ON_BoundingBox& box) : m_min(box.m_min), m_max(box.m_max) {}

    // Bit 0 of i picks x from the maximum, bit 1 y, i >= 4 z; i outside 0..7 gives a default point.
    ON_3dPoint GetCorner(int i) const;
    // Widens the box where p lies outside it.
    void Extend(const ON_3dPoint& p);
    void Extend(const Box3D& other);
    // Moves the minimum down and the maximum up by d (per axis: dx, dy, dz).
    void Expand(double d) { Expand(d, d, d); }
    void Expand(double dx, double dy, double dz);

    double GetWidth() const { return m_max.x - m_min.x; }
    double GetHeight() const { return m_max.y - m_min.y; }
    double GetDepth() const { return m_max.z - m_min.z; }
    ON_3dPoint GetCenter() const { return (m_min + m_max) * 0.5; }

    ON_3dPoint m_min;
    ON_3dPoint m_max;
};

// The axis-aligned box of the eight transformed corners.
Box3D TransformBox(const ON_Xform& xform, const Box3D& box);

}  // namespace Ky

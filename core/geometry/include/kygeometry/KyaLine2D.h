#pragma once
// Ky::KyaLine2D: an infinite plane line; its point at parameter t is origin + t * direction.
#include <opennurbs.h>

namespace Ky {

class KyaLine2D {
public:
    // Both fields as the openNURBS default constructors leave them.
    KyaLine2D() = default;
    KyaLine2D(const ON_2dPoint& from, const ON_2dPoint& to) : m_origin(from), m_dir(to - from) {}
    KyaLine2D(const ON_2dPoint& origin, const ON_2dVector& dir) : m_origin(origin), m_dir(dir) {}
    ~KyaLine2D() = default;

    const ON_2dPoint& GetOrigin() const { return m_origin; }
    const ON_2dVector& GetDir() const { return m_dir; }
    void SetOrigin(const ON_2dPoint& origin) { m_origin = origin; }
    void SetDir(const ON_2dVector& dir) { m_dir = dir; }

    bool IsValid() const { return m_dir.Length() > 1e-12; }
    ON_2dPoint ParameterToPoint(double t) const { return m_origin + t * m_dir; }

    // The meeting point is ParameterToPoint(*t) == other.ParameterToPoint(*s); false (nothing written)
    // for parallel lines. Either output may be null.
    bool CalcIntersection(const KyaLine2D& other, double* t, double* s) const;
    // The foot of the perpendicular from p, its parameter and the distance of p from the line, positive
    // when p lies to the left of the direction; false (nothing written) for a degenerate direction.
    bool CalcPrpPoint(const ON_2dPoint& p, ON_2dPoint* foot, double* t, double* signedDistance) const;

private:
    ON_2dPoint m_origin;
    ON_2dVector m_dir;
};

}  // namespace Ky

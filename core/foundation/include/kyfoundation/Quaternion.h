#pragma once
// Ky::quaternion: four doubles, components 0 to 2 the vector part and component 3 the scalar part.
#include <cmath>
#include <cstddef>

namespace Ky {

class quaternion {
public:
    // The identity rotation (0, 0, 0, 1).
    quaternion() = default;
    quaternion(double x, double y, double z, double w) : m_v{x, y, z, w} {}

    void reset() { m_v[0] = m_v[1] = m_v[2] = 0.0, m_v[3] = 1.0; }
    double& operator[](std::size_t i) { return m_v[i]; }
    double operator[](std::size_t i) const { return m_v[i]; }
    double x() const { return m_v[0]; }
    double y() const { return m_v[1]; }
    double z() const { return m_v[2]; }
    double w() const { return m_v[3]; }

    double length() const { return std::sqrt(m_v[0] * m_v[0] + m_v[1] * m_v[1] + m_v[2] * m_v[2] + m_v[3] * m_v[3]); }
    // Divides by the length when it is greater than 0.
    quaternion& normalize()
    {
        const double len = length();
        if (len > 0.0)
            for (double& v : m_v) v /= len;
        return *this;
    }
    friend bool operator==(const quaternion&, const quaternion&) = default;

private:
    double m_v[4] = {0.0, 0.0, 0.0, 1.0};
};

// Spherical interpolation: s = 0 gives `from`, s = 1 gives `to` or its negation (the same rotation).
void Interpol(double s, const quaternion& from, const quaternion& to, quaternion& out);

}  // namespace Ky

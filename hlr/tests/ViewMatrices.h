#pragma once
// OpenGL-style view matrices for the tests, in the column order of OpenGL's matrix queries.
#include <cmath>

namespace HLRTest {

struct GLMatrix {
    double m[4][4] = {};  // m[column][row]
    double& at(int row, int col) { return m[col][row]; }
    double at(int row, int col) const { return m[col][row]; }
};

inline GLMatrix lookAt(double const eye[3], double const target[3], double const up[3])
{
    double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    double const fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) v /= fl;
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    double const sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s) v /= sl;
    double const u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    GLMatrix r;
    for (int i = 0; i < 3; ++i) {
        r.at(0, i) = s[i];
        r.at(1, i) = u[i];
        r.at(2, i) = -f[i];
    }
    r.at(0, 3) = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    r.at(1, 3) = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    r.at(2, 3) = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    r.at(3, 3) = 1.0;
    return r;
}

inline GLMatrix ortho(double l, double r, double b, double t, double n, double f)
{
    GLMatrix m;
    m.at(0, 0) = 2 / (r - l);
    m.at(1, 1) = 2 / (t - b);
    m.at(2, 2) = -2 / (f - n);
    m.at(0, 3) = -(r + l) / (r - l);
    m.at(1, 3) = -(t + b) / (t - b);
    m.at(2, 3) = -(f + n) / (f - n);
    m.at(3, 3) = 1;
    return m;
}

inline GLMatrix frustum(double l, double r, double b, double t, double n, double f)
{
    GLMatrix m;
    m.at(0, 0) = 2 * n / (r - l);
    m.at(1, 1) = 2 * n / (t - b);
    m.at(0, 2) = (r + l) / (r - l);
    m.at(1, 2) = (t + b) / (t - b);
    m.at(2, 2) = -(f + n) / (f - n);
    m.at(2, 3) = -2 * f * n / (f - n);
    m.at(3, 2) = -1;
    return m;
}

}  // namespace HLRTest

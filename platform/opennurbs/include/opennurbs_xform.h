#pragma once
// 4x4 transformations: m_xform[row][col], column-vector convention (translation in column 3).
#include "opennurbs_point.h"

class ON_Interval;
class ON_Matrix;
class ON_Plane;
class ON_PlaneEquation;

class ON_Xform {
public:
    double m_xform[4][4];

    // The "zero transformation": diagonal (0,0,0,1).
    constexpr ON_Xform() : ON_Xform(0.0) {}
    constexpr explicit ON_Xform(double d) : m_xform{{d, 0, 0, 0}, {0, d, 0, 0}, {0, 0, d, 0}, {0, 0, 0, 1}} {}
    explicit ON_Xform(const double m[4][4]);
    explicit ON_Xform(const float m[4][4]);
    explicit ON_Xform(const double* m);
    explicit ON_Xform(const float* m);
    // Frame matrix: maps (a,b,c) to P + aX + bY + cZ.
    ON_Xform(const ON_3dPoint& P, const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z);
    explicit ON_Xform(const ON_Matrix& m);
    ON_Xform& operator=(const ON_Matrix& m);

    static const ON_Xform IdentityTransformation;
    static const ON_Xform ZeroTransformation;
    static const ON_Xform Zero4x4;
    static const ON_Xform Unset;
    static const ON_Xform Nan;

    double* operator[](int i) { return m_xform[i]; }
    const double* operator[](int i) const { return m_xform[i]; }

    ON_Xform operator*(const ON_Xform& rhs) const;
    ON_Xform operator+(const ON_Xform& rhs) const;
    ON_Xform operator-(const ON_Xform& rhs) const;
    ON_Xform& operator*=(double c);
    ON_Xform operator*(double c) const;
    ON_2dPoint operator*(const ON_2dPoint& p) const;
    ON_3dPoint operator*(const ON_3dPoint& p) const;
    ON_4dPoint operator*(const ON_4dPoint& p) const;
    ON_2dVector operator*(const ON_2dVector& v) const;
    ON_3dVector operator*(const ON_3dVector& v) const;

    // Exact entry equality; both are false when any entry is NaN.
    bool operator==(const ON_Xform& rhs) const;
    bool operator!=(const ON_Xform& rhs) const;
    int Compare(const ON_Xform& other) const;

    bool IsValid() const;
    bool IsIdentity(double zero_tolerance = 0.0) const;
    bool IsNotIdentity(double zero_tolerance = 0.0) const;
    bool IsTranslation(double zero_tolerance = 0.0) const;
    bool IsZero() const;
    bool IsZero4x4() const;
    bool IsAffine() const;

    void ActOnLeft(double x, double y, double z, double w, double v[4]) const;
    void ActOnRight(double x, double y, double z, double w, double v[4]) const;

    // Full-pivot Gauss-Jordan; a singular matrix is replaced by the partially reduced result and false is returned.
    bool Invert(double* pivot = nullptr);
    ON_Xform Inverse(double* pivot = nullptr) const;
    int Rank(double* pivot = nullptr) const;
    double Determinant(double* pivot = nullptr) const;
    int SignOfDeterminant(bool bFastTest) const;
    void Transpose();
    double GetSurfaceNormalXform(ON_Xform& N_xform) const;

    void Identity();
    void Diagonal(double d);
    void Zero();
    void Scale(double x_scale_factor, double y_scale_factor, double z_scale_factor);
    void Scale(const ON_3dVector& scale_vector);
    void Scale(const ON_3dPoint& fixed_point, double scale_factor);
    void Scale(const ON_Plane& plane, double x_scale_factor, double y_scale_factor, double z_scale_factor);
    void Shear(const ON_Plane& plane, const ON_3dVector& x1, const ON_3dVector& y1, const ON_3dVector& z1);
    void Translation(double x, double y, double z);
    void Translation(const ON_3dVector& delta);
    void PlanarProjection(const ON_Plane& plane);
    void Mirror(const ON_3dPoint& point_on_mirror_plane, const ON_3dVector& normal_to_mirror_plane);
    bool IntervalChange(int dir, ON_Interval old_interval, ON_Interval new_interval);

    void Rotation(double sin_angle, double cos_angle, ON_3dVector rotation_axis, ON_3dPoint rotation_center);
    void Rotation(double angle_radians, ON_3dVector rotation_axis, ON_3dPoint rotation_center);
    bool Rotation(ON_3dVector start_dir, ON_3dVector end_dir, ON_3dPoint rotation_center);
    void Rotation(const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0, const ON_3dVector& X1,
                  const ON_3dVector& Y1, const ON_3dVector& Z1);
    void Rotation(const ON_3dPoint& P0, const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0,
                  const ON_3dPoint& P1, const ON_3dVector& X1, const ON_3dVector& Y1, const ON_3dVector& Z1);
    void Rotation(const ON_Plane& plane0, const ON_Plane& plane1);

    // Maps coordinates relative to frame 0 to coordinates relative to frame 1 (same world point).
    bool ChangeBasis(const ON_Plane& plane0, const ON_Plane& plane1);
    bool ChangeBasis(const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0, const ON_3dVector& X1,
                     const ON_3dVector& Y1, const ON_3dVector& Z1);
    bool ChangeBasis(const ON_3dPoint& P0, const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0,
                     const ON_3dPoint& P1, const ON_3dVector& X1, const ON_3dVector& Y1, const ON_3dVector& Z1);

    static ON_Xform DiagonalTransformation(double d);
    static ON_Xform DiagonalTransformation(double d0, double d1, double d2);
    static ON_Xform TranslationTransformation(double dx, double dy, double dz);
    static ON_Xform TranslationTransformation(const ON_3dVector& delta);
    static ON_Xform ScaleTransformation(const ON_3dPoint& fixed_point, double scale_factor);
    static ON_Xform ScaleTransformation(const ON_3dPoint& fixed_point, double x_scale_factor, double y_scale_factor,
                                        double z_scale_factor);
    static ON_Xform ScaleTransformation(const ON_Plane& plane, double x_scale_factor, double y_scale_factor,
                                        double z_scale_factor);
    static ON_Xform ShearTransformation(const ON_Plane& plane, const ON_3dVector& x1, const ON_3dVector& y1,
                                        const ON_3dVector& z1);
    static ON_Xform RotationTransformation(double angle_radians, ON_3dVector rotation_axis, ON_3dPoint rotation_center);
    static ON_Xform MirrorTransformation(const ON_PlaneEquation& mirror_plane);
};

ON_Xform operator*(double c, const ON_Xform& xform);

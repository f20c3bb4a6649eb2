#pragma once
// ON_SurfaceProxy: presents a surface it does not own, optionally transposed.
#include "opennurbs_surface.h"

class ON_SurfaceProxy : public ON_Surface {
    ON_OBJECT_DECLARE(ON_SurfaceProxy);

public:
    ON_SurfaceProxy() = default;
    explicit ON_SurfaceProxy(const ON_Surface* surface);
    ON_SurfaceProxy(const ON_SurfaceProxy&) = default;
    ON_SurfaceProxy& operator=(const ON_SurfaceProxy&) = default;

    void SetProxySurface(const ON_Surface* proxy_surface);
    const ON_Surface* ProxySurface() const { return m_surface; }
    bool ProxySurfaceIsTransposed() const { return m_bTransposed; }

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    // A proxy does not own its surface: it cannot be transformed or reversed.
    bool Transform(const ON_Xform& xform) override;

    ON_Interval Domain(int dir) const override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, double* span_vector) const override;
    int Degree(int dir) const override;
    bool GetParameterTolerance(int dir, double t, double* tminus, double* tplus) const override;
    bool GetSurfaceSize(double* width, double* height) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int side) const override;
    bool Reverse(int dir) override;
    bool Transpose() override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    ON_Curve* IsoCurve(int dir, double c) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs_surface, double tolerance = 0.0) const override;
    int HasNurbForm() const override;

protected:
    const ON_Surface* m_surface = nullptr;
    bool m_bTransposed = false;

private:
    int RealDir(int dir) const { return m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0); }
};

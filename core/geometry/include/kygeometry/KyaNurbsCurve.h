#pragma once
// A NURBS curve with caches for fast approximate work: the polyline through the ends of its straight
// Bezier pieces, the running chord lengths and the pieces themselves. Its own queries take a polyline
// parameter t in [0, 1]: t times the chord length L is an arc position along the polyline.
#include <cstddef>
#include <memory>
#include <vector>

#include "opennurbs.h"

namespace Ky {

// Deletes a Bezier piece the openNURBS way.
struct ON_Deleter {
    void operator()(ON_BezierCurve* piece) const { ON_Delete(piece); }
};

class KyaNurbsCurve : public ON_NurbsCurve {
    ON_OBJECT_DECLARE(KyaNurbsCurve);

public:
    // Empty, tolerances 1.0, no caches.
    KyaNurbsCurve();
    // The NURBS form of curve (or a copy of a KyaNurbsCurve) with caches refined to distTole; the caches
    // of a KyaNurbsCurve source at distTole or finer are kept. Throws std::domain_error when no curve tree
    // can be made.
    KyaNurbsCurve(double distTole, ON_Curve const& curve, double ratioTole);
    KyaNurbsCurve(KyaNurbsCurve const& src);
    KyaNurbsCurve& operator=(KyaNurbsCurve const& src);
    ~KyaNurbsCurve() override;

    double GetDistTole() const { return m_distTole; }
    std::vector<ON_3dPoint> const& GetPolyline() const { return m_polyline; }

    // Builds the caches for a finer distance tolerance, or whenever there are none yet.
    void RefinePolyline(double distTole, double ratioTole);
    // The chord lengths over L (0 first, 1 last); params unchanged without caches.
    void GetPolylineParam(std::vector<double>& params) const;

    ON_3dPoint GetPointByPolyline(double t, ON_3dVector* tangent = nullptr) const;
    ON_3dPoint GetPointByBezier(double t) const;

    // Nearest points as polyline parameters, walking from the segment of seed.
    bool CalcLocalClosestPointByPolyline(ON_3dPoint const p, double seed, double* t) const;
    // False only when the Bezier solver fails; *t then holds the polyline answer.
    bool CalcLocalClosestPointByBezier(double tolerance, ON_3dPoint const p, double seed, double* t) const;

    // Two-sided deviation of the polylines' points, against the smaller of the two distance tolerances; with
    // bOtherReversed, against `other` run from its end to its start (as if reversed, without touching it).
    bool IsSameGeometry(KyaNurbsCurve const& other, double* maxDeviation = nullptr, bool bOtherReversed = false) const;

    // Rebuilds the caches at the curve's tolerances.
    bool Transform(ON_Xform const& xform) override;
    bool Reverse() override;
    // Move the cache ends only; the NURBS data stays as it is.
    bool SetStartPoint(ON_3dPoint p) override;
    bool SetEndPoint(ON_3dPoint p) override;
    // From the polyline's ends; from the NURBS data while there are no caches.
    bool IsClosed() const override;
    // Without a sub-domain L (0 for a degenerate curve); with one, or without caches, the NURBS length.
    bool GetLength(double* length, double fractionalTolerance = 1.0e-8,
                   ON_Interval const* subDomain = nullptr) const override;
    // Builds the caches at the curve's own tolerances once the NURBS data is in.
    bool Read(ON_BinaryArchive& archive) override;

protected:
    explicit KyaNurbsCurve(double distTole);
    // Segment index and local parameter in [0, 1] of a polyline parameter.
    void ConvertToLocalParam(double t, std::size_t& index, double& local) const;
    bool HasCaches() const { return m_polyline.size() >= 2; }
    // Builds the caches at these tolerances whatever was there; throws std::domain_error without a tree.
    void BuildCaches(double distTole, double ratioTole);
    void SetChordLengths();

    double m_distTole = 1.0;
    double m_ratioTole = 1.0;
    bool m_bDegenerate = false;
    std::vector<ON_3dPoint> m_polyline;
    std::vector<double> m_chordLengths;
    std::vector<ON_BezierCurve*> m_bezierSpans;
    // The pieces the spans point at; the curve keeps no tree of them.
    std::vector<std::unique_ptr<ON_BezierCurve, ON_Deleter>> m_ownedBeziers;

private:
    static bool CopyKyaNurbsCurve(ON_Object const* src, ON_Object* dst);
    void ClearCaches();
    double Length() const { return m_chordLengths.empty() ? 0.0 : m_chordLengths.back(); }
    // The polyline searches with the segment the previous search ended on as a guess (IsSameGeometry walks
    // along the curve); the same answers as without one.
    std::size_t LastChordAtOrBelow(double s, std::size_t* hint) const;
    void ConvertToLocalParam(double t, std::size_t& index, double& local, std::size_t* hint) const;
    ON_3dPoint PointByPolyline(double t, std::size_t* hint) const;
    void ClosestByPolyline(ON_3dPoint const& p, double seed, double* t, std::size_t* hint) const;
};

// A curve in a surface's parameter plane (u, v in x, y) through given points, one parameter per point.
class KyaNurbsUVCurve : public KyaNurbsCurve {
    ON_OBJECT_DECLARE(KyaNurbsUVCurve);

public:
    KyaNurbsUVCurve() = default;
    // Throws std::domain_error when the counts differ.
    KyaNurbsUVCurve(double distTole, std::vector<ON_2dPoint> const& uvPoints, std::vector<double> const& params);

    std::vector<double> const& GetParams() const { return m_params; }
    bool Reverse() override;

private:
    static bool CopyKyaNurbsUVCurve(ON_Object const* src, ON_Object* dst);

    std::vector<double> m_params;
};

}  // namespace Ky

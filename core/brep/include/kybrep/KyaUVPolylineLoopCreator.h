#pragma once
// The parameter-space positions of the points of a closed 3-D polyline lying on a NURBS surface, kept
// continuous across seams (the surface is extended by a period on each side of a closed direction) and
// split at poles into a run along the collapsed side.
#include <opennurbs.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ky {

class KymModelObject;

class KyaUVPolylineLoopCreator {
public:
    // A singular side of the parameter rectangle.
    struct DegenInfo {
        ON_3dPoint point;
        ON_2dPoint uv;
        ON_3dVector normal;
        // 1 u minimum, 2 u maximum, 3 v minimum, 4 v maximum.
        std::int32_t degenState = 0;
    };

    // One polyline point: the caller fills point (and owner), the creator the rest.
    struct Point {
        ON_3dPoint point{0.0, 0.0, 0.0};
        ON_2dPoint uv{0.0, 0.0};
        // The height above the nearest pole along its normal, then the distance to the surface.
        double dist = 1e12;
        // 0 for a regular point, else the pole side the point lies on.
        std::int32_t degenState = 0;
        // The vertex or edge that produced the point; carried along, never read.
        KymModelObject* owner = nullptr;
    };

    // The surface is shared and is changed in place by the periodic extension.
    KyaUVPolylineLoopCreator(double tolerance, std::shared_ptr<ON_NurbsSurface> surface);
    KyaUVPolylineLoopCreator(KyaUVPolylineLoopCreator const&) = delete;
    KyaUVPolylineLoopCreator& operator=(KyaUVPolylineLoopCreator const&) = delete;
    virtual ~KyaUVPolylineLoopCreator();

    // points: a closed polyline without its closing repetition. True: every point has its UV and each
    // pole point is split in place into two. False (too few points, no surface tree, a failed projection,
    // a jump by more than half a period, a loop that does not close): points may be partly updated.
    bool Execute(std::vector<Point>& points);

private:
    bool InitializeSurfaceInfo();
    void SetSurfaceDegenInfo();
    void SetSeemCurve();
    void SetDistFromDegenPoint(Point& point) const;
    std::size_t FindStartPoint(std::vector<Point> const& points, bool& seamStart) const;
    bool CreateUVLoop(std::vector<Point>& points) const;
    void DivideLoopAtDegenPoint(std::vector<Point>& points) const;

    double m_tolerance;
    std::shared_ptr<ON_NurbsSurface> m_surface;
    ON_Interval m_baseDomain[2];
    bool m_extended[2] = {false, false};
    std::vector<DegenInfo> m_degenInfos;
    double m_uvTolerance[2] = {1e-6, 1e-6};
    std::vector<std::shared_ptr<ON_NurbsCurve>> m_seamCurves;
};

}  // namespace Ky

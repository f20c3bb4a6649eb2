/*
 * Builds a tube surface through a row of circles, given directly or as planes with one radius.
 * Fewer than two sections, or one that cannot be made, gives a null pointer.
 */
#include "kygeometry/TubeSurface.h"

#include <map>

#include "kygeometry/IsoCurveSurface.h"

namespace Ky {

std::shared_ptr<ON_NurbsSurface> CreateTubeFromCircleArray(const std::vector<ON_Circle>& circles)
{
    if (circles.size() < 2) return {};
    std::map<double, std::shared_ptr<ON_NurbsCurve>> isoCurves;
    double key = 0.0;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        auto curve = std::make_shared<ON_NurbsCurve>();
        if (!circles[i].GetNurbForm(*curve)) return {};
        // The key is the distance run along the centres, so centres at x = 0, 3 and 7 get keys 0,
        // 3 and 7.
        if (i > 0) key += circles[i].Center().DistanceTo(circles[i - 1].Center());
        isoCurves.emplace(key, std::move(curve));  // a repeated key keeps the first circle
    }
    return CreateNurbsSurfaceFromIsoCurve(isoCurves, true);
}

std::shared_ptr<ON_NurbsSurface> CreateTubeFromCenterNormalArray(const std::vector<ON_Plane>& planes, double radius)
{
    if (planes.size() < 2) return {};
    std::vector<ON_Circle> circles(planes.size());
    for (std::size_t i = 0; i < planes.size(); ++i)
        if (!circles[i].Create(planes[i], radius)) return {};
    return CreateTubeFromCircleArray(circles);
}

}  // namespace Ky

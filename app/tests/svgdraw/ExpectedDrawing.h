#pragma once
// The strokes a line drawing of the view must hold, made here without the drawing command: the bodies' cached
// tessellations placed in world coordinates by the caller's placement, the hidden-line removal run directly with
// the view's projector, the reference line's corners from that projector, the result grouped by kind.
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymModel.h>

#include <opennurbs.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Ky {
class KyvView;
}

namespace ExpectedDrawing {

using Polylines = std::vector<std::vector<ON_2dPoint>>;
using Placement = std::function<ON_Xform(const Ky::KyaBodyCollectVisitor::InstancePath&)>;

// 0.0002 times the largest side of the root instance's box.
double Tolerance(const Ky::KymModel& model);

// The routes of a body up to the root instance (its parent instance first, the root last), walked through the
// parent instances of shared assemblies.
std::vector<std::vector<Ky::KymInstance*>> RoutesOf(const Ky::KymBody& body);
// T(root) * ... * T(the body's instance) along a route.
ON_Xform ComposeRoute(const std::vector<Ky::KymInstance*>& route);

// The strokes by group id, in window pixels, without those too short to draw; false when the hidden-line removal
// failed.
bool Strokes(Ky::KyvView& view, const Ky::KymModel& model, double sharpEdgeAngle, const Placement& placement,
             std::map<std::string, Polylines>& out);

// The window point of a world point by the view's projector.
ON_2dPoint Project(Ky::KyvView& view, const ON_3dPoint& world);

}  // namespace ExpectedDrawing

#pragma once
// What the parts-data commands use of the application tools (their headers arrive with them): the default pick
// tool, the move-line polylines of the work body and the instance routes up to the root.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Ky {
class KymInstance;
class KymModel;
class KymPolyline;
class KyvView;
}

void SetDefaultPickTool(Ky::KyvView* view);
boost::intrusive_ptr<Ky::KymPolyline> CreateMoveLinePolyline(boost::intrusive_ptr<Ky::KymModel> model,
                                                             const ON_3dPoint points[2], bool visible);
void CollectInstancePaths(Ky::KymInstance* instance, std::vector<boost::intrusive_ptr<Ky::KymInstance>> path,
                          std::vector<std::vector<boost::intrusive_ptr<Ky::KymInstance>>>& out);

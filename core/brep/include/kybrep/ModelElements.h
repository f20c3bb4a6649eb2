#pragma once
// Model elements gathered by the typed walks: the faces of a body, the edge uses of a body and the
// visible bodies of a model with the instance paths that show them.
#include <boost/intrusive_ptr.hpp>

#include <utility>
#include <vector>

namespace Ky {

class KymBody;
class KymEdge;
class KymFace;
class KymInstance;
class KymModel;

// The faces of the body's shape list, in list order (derived face classes included).
std::vector<boost::intrusive_ptr<KymFace>> CollectFaces(boost::intrusive_ptr<KymBody> const& body);

// The edge of every trimming edge of the body's faces, in walk order: an edge used twice is listed twice.
std::vector<boost::intrusive_ptr<KymEdge>> CollectEdgeUses(boost::intrusive_ptr<KymBody> const& body);

// A body reached through visible instances only, with those instances from the root down.
struct KyaVisibleBody {
    boost::intrusive_ptr<KymBody> body;
    std::vector<boost::intrusive_ptr<KymInstance>> path;
};

// Every placement of a body below visible instances, in walk order: an invisible instance hides all
// below it, visible instances further down included. A body placed twice is listed twice.
std::vector<KyaVisibleBody> CollectVisibleBodies(boost::intrusive_ptr<KymModel> const& model);

}  // namespace Ky

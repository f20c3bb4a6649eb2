#pragma once
// How the edges of bodies are used by their trimming edges: free edges, edges used twice the same way
// and edges used more than twice, with the texts that report them.
#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace Ky {

class KymBody;
class KymEdge;
class KymModel;

enum : unsigned int {
    IDS_KYX_NO_TOPOLOGY_FAULT = 7028,
    IDS_KYX_FREE_EDGES_FOUND = 7030,
    IDS_KYX_SAME_DIRECTION_EDGES_FOUND = 7032,
    IDS_KYX_MULTIPLE_EDGES_FOUND = 7034,
    IDS_KYX_PRESS_ENTER_OR_ESC = 7040,
};

struct KyaEdgeMultiplicity {
    std::vector<boost::intrusive_ptr<KymEdge>> freeEdges;
    std::vector<boost::intrusive_ptr<KymEdge>> sameDirectionEdges;
    std::vector<boost::intrusive_ptr<KymEdge>> multipleEdges;
    bool IsEmpty() const { return freeEdges.empty() && sameDirectionEdges.empty() && multipleEdges.empty(); }
};

// The bodies below visible instances of the model, one entry per visible placement.
std::vector<boost::intrusive_ptr<KymBody>> CollectBodiesToCheck(boost::intrusive_ptr<KymModel> const& model);

// For each body in order, its distinct used edges in address order by their trimming edge count: one use
// is free, two uses with equal reverse flags run the same way, more are multiple. A body listed twice is
// classified twice.
KyaEdgeMultiplicity ClassifyEdgeMultiplicity(std::vector<boost::intrusive_ptr<KymBody>> const& bodies);

// A text of the topology check in the thread's UI language.
std::wstring LoadTopologyCheckString(unsigned int id);
// The format of the message shown with a list: its text (7030, 7032 or 7034), then the key prompt; its one "%d"
// takes the number of edges.
std::wstring EdgeListMessageFormat(unsigned int id);
// That message with the count filled in.
std::wstring FormatEdgeListMessage(unsigned int id, int count);

}  // namespace Ky

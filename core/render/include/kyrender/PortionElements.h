#pragma once
// What the highlight of a selection portion draws: its element list from client memory, or buffer objects kept
// by the portion, the list thinned while the drawer screens. A thinned list is handed out as a shared list that
// the caller keeps until the draw ends.
#include <boost/optional.hpp>

#include <memory>
#include <vector>

#include "kyrender/PairSorted.h"

namespace Ky {

class KyvModelDrawer;
class KyvVboHolder;
class KyvMeshSelectionTrianglePortion;
class KyvMeshSelectionEdgePortion;
class KyvMeshSelectionVertexPortion;
class KyvPointSetSelectionPortion;

// kind 0 meshes, 1 point sets; the holders are one per display-cache chunk.
template <class Portion>
std::shared_ptr<const std::vector<unsigned>> GetPortionTriangleElements(
    KyvModelDrawer* drawer, unsigned kind, Portion* portion, boost::optional<const std::vector<unsigned>&>& elements,
    std::vector<KyvVboHolder>*& holders);
extern template std::shared_ptr<const std::vector<unsigned>> GetPortionTriangleElements(
    KyvModelDrawer*, unsigned, KyvMeshSelectionTrianglePortion*, boost::optional<const std::vector<unsigned>&>&,
    std::vector<KyvVboHolder>*&);
extern template std::shared_ptr<const std::vector<unsigned>> GetPortionTriangleElements(
    KyvModelDrawer*, unsigned, KyvPointSetSelectionPortion*, boost::optional<const std::vector<unsigned>&>&,
    std::vector<KyvVboHolder>*&);

std::shared_ptr<const std::vector<PairSorted<unsigned>>> GetPortionEdgeElements(
    KyvModelDrawer* drawer, unsigned kind, KyvMeshSelectionEdgePortion* portion,
    boost::optional<const std::vector<PairSorted<unsigned>>&>& elements, KyvVboHolder*& holder);
std::shared_ptr<const std::vector<unsigned>> GetPortionVertexElements(
    KyvModelDrawer* drawer, unsigned kind, KyvMeshSelectionVertexPortion* portion,
    boost::optional<const std::vector<unsigned>&>& elements, KyvVboHolder*& holder);

}  // namespace Ky

#pragma once
// Closed surfaces of the cells of a point-set grid: one mesh per segment label.
#include <boost/intrusive_ptr.hpp>

#include <utility>
#include <vector>

namespace Ky {

class KymMesh;
class KymPointSetGrid;

// Every point fills one cell; each label's mesh holds the cell faces that border no cell of that label, wound
// outward for right-handed axes. Ascending labels; empty for a grid without points or outside any model.
std::vector<std::pair<unsigned short, boost::intrusive_ptr<KymMesh>>> KyaConvertPointSetGridToMesh(
    boost::intrusive_ptr<const KymPointSetGrid> grid);

}  // namespace Ky

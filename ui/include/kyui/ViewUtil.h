#pragma once
// KyUI::ViewUtil: the open 3D views of a model.
#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Ky {
class KymModel;
class KyvView;
}  // namespace Ky

namespace KyUI::ViewUtil {

// Appends every view of every document of every template that shows `model`; does not clear `views`.
void CollectModelViews(boost::intrusive_ptr<const Ky::KymModel> model, std::vector<Ky::KyvView*>& views);

}  // namespace KyUI::ViewUtil

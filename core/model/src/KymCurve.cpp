// The two curve classes of the B-rep: the 3-D curve of an edge and the parameter-plane curve of a
// trimming edge.
#include "kymodel/KymCurve.h"

#include "OwnedCurveImpl.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymUVCurve.h"

namespace Ky {

template class KymOwnedCurve<KymEdge>;
template class KymOwnedCurve<KymTEdge>;

IMPLEMENT_SERIAL(KymCurve, KymBodyObject, KymSchema)
IMPLEMENT_SERIAL(KymUVCurve, KymBodyObject, KymSchema)

KymCurve::~KymCurve() = default;
KymUVCurve::~KymUVCurve() = default;

boost::intrusive_ptr<KymModelObject> KymCurve::OnDuplicate(KyuDuplicateMap& map,
                                                           boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymCurve>(map, std::move(model));
}

boost::intrusive_ptr<KymModelObject> KymUVCurve::OnDuplicate(KyuDuplicateMap& map,
                                                             boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymUVCurve>(map, std::move(model));
}

}  // namespace Ky

#pragma once
#include "kymodel/KymOwnedCurve.h"

namespace Ky {

class KymEdge;
extern template class KymOwnedCurve<KymEdge>;

// The 3-D curve of an edge.
class KymCurve : public KymOwnedCurve<KymEdge> {
    DECLARE_SERIAL(KymCurve)
    friend class KymModel;
    friend class KymEdge;

public:
    ~KymCurve() override;
    KymEdge* GetEdge() const { return GetOwner(); }

protected:
    KymCurve() = default;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
};

}  // namespace Ky

#pragma once
#include "kymodel/KymOwnedCurve.h"

namespace Ky {

class KymTEdge;
extern template class KymOwnedCurve<KymTEdge>;

// The curve of a trimming edge in its surface's parameter plane (u, v in x, y).
class KymUVCurve : public KymOwnedCurve<KymTEdge> {
    DECLARE_SERIAL(KymUVCurve)
    friend class KymModel;
    friend class KymTEdge;

public:
    ~KymUVCurve() override;
    KymTEdge* GetTEdge() const { return GetOwner(); }

protected:
    KymUVCurve() = default;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
};

}  // namespace Ky

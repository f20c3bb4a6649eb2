#pragma once
// A view given by value, for callers without a live view.
#include "atltypes.h"
#include "opennurbs.h"

namespace KyHLR {

struct ViewInfoCriteria {
    ON_Xform m_modelView = ON_Xform::IdentityTransformation;
    ON_Xform m_projection = ON_Xform::IdentityTransformation;
    double m_dNear = 0.0;
    double m_dFar = 0.0;
    RECT m_viewport = {0, 0, 0, 0};
};

}  // namespace KyHLR

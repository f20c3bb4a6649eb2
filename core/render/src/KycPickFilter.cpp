/*
 * Sets the nine element flags of a pick filter to one common value.
 */
#include "kyrender/KycPickFilter.h"

namespace Ky {

KycPickFilter::~KycPickFilter() = default;

void KycPickFilter::SetAll(bool bEnable)
{
    m_bFace = m_bEdge = m_bVertex = m_bPolyline = m_bAnnotation = m_bMesh = m_bPointSet = m_bLineSet = m_bVolume =
        bEnable;
}

}  // namespace Ky

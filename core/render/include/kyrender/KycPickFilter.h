#pragma once

namespace Ky {

// Which kinds of model elements a pick may return.
class KycPickFilter {
public:
    KycPickFilter() = default;
    KycPickFilter(const KycPickFilter&) = default;
    KycPickFilter& operator=(const KycPickFilter&) = default;
    virtual ~KycPickFilter();

    // The nine kind flags, m_bFace to m_bVolume; granularity, the models searched and the part flags stay.
    virtual void SetAll(bool bEnable);

    // An element is taken for the body it belongs to.
    bool m_bBody = false;
    bool m_bFace = true;
    bool m_bEdge = true;
    bool m_bVertex = true;
    bool m_bPolyline = true;
    bool m_bAnnotation = true;
    bool m_bMesh = true;
    bool m_bPointSet = true;
    bool m_bLineSet = true;
    bool m_bVolume = true;
    // Which of the view's models are searched.
    bool m_bModel = true;
    bool m_bSymbolModel = false;
    // Single parts of elements; the pick refuses them together with m_bBody.
    bool m_bMeshFace = false;
    bool m_bMeshEdge = false;
    bool m_bMeshVertex = false;
    bool m_bPointSetPoint = false;
    bool m_bLineSetSegment = false;
    bool m_bVolumeSlice = false;
    bool m_bVolumeSlicePart = false;
};

}  // namespace Ky

#pragma once
#include "kyhlr/HLRMatrix.h"

namespace KyHLR {

// The viewing transformation of one computation: WC → VC (camera at the origin looking along −z) → SC.
class HLRProjector {
public:
    HLRProjector() = default;
    HLRProjector(double const (*modelView)[4], double const (*projection)[4], double nearDepth, double farDepth);
    HLRProjector(HLRProjector const&) = default;
    HLRProjector& operator=(HLRProjector const&) = default;
    virtual ~HLRProjector() = default;

    // The arrays are in OpenGL's column order: element [i][j] is row j, column i.
    void set(double const (*modelView)[4], double const (*projection)[4], double nearDepth, double farDepth);
    // Reads its arrays with the first index as the row.
    bool isCompatibleWith(double const (*modelView)[4], double const (*projection)[4]) const;

    HLRMatrix4x4 const& modelViewMatrix() const { return m_modelView; }
    HLRMatrix4x4 const& modelViewMatrixInverse() const { return m_modelViewInverse; }
    HLRMatrix4x4 const& projectMatrix() const { return m_projection; }
    HLRMatrix4x4 const& projectMatrixInverse() const { return m_projectionInverse; }
    double nearPlaneDepth() const { return m_dNear; }
    double farPlaneDepth() const { return m_dFar; }
    bool isOrthoGraphic() const { return m_bOrthographic; }

    void WC2VC(HLRVector4D const& p, HLRVector4D& out) const;
    void VC2WC(HLRVector4D const& p, HLRVector4D& out) const;
    void SC2VC(HLRVector4D const& p, HLRVector4D& out) const;
    void SC2WC(HLRVector4D const& p, HLRVector4D& out) const;
    // A point at or behind the near plane goes to (0, 0, 0, 1).
    void VC2SC(HLRVector4D const& p, HLRVector4D& out) const;
    void WC2SC(HLRVector4D const& p, HLRVector4D& out) const;

private:
    HLRMatrix4x4 m_modelView;
    HLRMatrix4x4 m_projection;
    HLRMatrix4x4 m_modelViewInverse;
    HLRMatrix4x4 m_projectionInverse;
    double m_dNear = 0.0;
    double m_dFar = 0.0;
    bool m_bOrthographic = false;
};

}  // namespace KyHLR

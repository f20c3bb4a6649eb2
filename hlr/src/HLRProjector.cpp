/*
 * Converts homogeneous points between world, view and projected coordinates, using two matrices
 * and their inverses that set() replaces together. World points pass through view coordinates on
 * the way to projection, so both routes share the near-depth check in VC2SC(). Results are not
 * divided by w.
 */
#include "kyhlr/HLRProjector.h"

#include <cmath>

namespace KyHLR {

namespace {

HLRMatrix4x4 transposed(double const (*columns)[4])
{
    HLRMatrix4x4 m;
    // The input is stored column by column: columns[3][0] becomes element (0, 3), as the
    // matrix-times-point products need.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.element(j, i, columns[i][j]);
    return m;
}

}  // namespace

HLRProjector::HLRProjector(double const (*modelView)[4], double const (*projection)[4], double nearDepth,
                           double farDepth)
{
    set(modelView, projection, nearDepth, farDepth);
}

void HLRProjector::set(double const (*modelView)[4], double const (*projection)[4], double nearDepth, double farDepth)
{
    m_modelView = transposed(modelView);
    m_projection = transposed(projection);
    // A singular matrix leaves its inverse as it was; later conversions through it are meaningless, not fatal.
    m_modelViewInverse = m_modelView;
    m_modelViewInverse.invert(1e-12);
    m_projectionInverse = m_projection;
    m_projectionInverse.invert(1e-12);
    // A usual perspective matrix has 0 here and an orthographic one 1; the comparison is exact.
    m_bOrthographic = m_projection.element(3, 3) == 1.0;
    m_dNear = nearDepth;
    m_dFar = farDepth;
}

bool HLRProjector::isCompatibleWith(double const (*modelView)[4], double const (*projection)[4]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (std::fabs(m_modelView.element(i, j) - modelView[i][j]) > 1e-6) return false;
            if (std::fabs(m_projection.element(i, j) - projection[i][j]) > 1e-6) return false;
        }
    return true;
}

void HLRProjector::WC2VC(HLRVector4D const& p, HLRVector4D& out) const
{
    out = m_modelView * p;
}
void HLRProjector::VC2WC(HLRVector4D const& p, HLRVector4D& out) const
{
    out = m_modelViewInverse * p;
}
void HLRProjector::SC2VC(HLRVector4D const& p, HLRVector4D& out) const
{
    out = m_projectionInverse * p;
}
void HLRProjector::SC2WC(HLRVector4D const& p, HLRVector4D& out) const
{
    // Undoes the steps in reverse order, projection first.
    out = m_modelViewInverse * (m_projectionInverse * p);
}

void HLRProjector::VC2SC(HLRVector4D const& p, HLRVector4D& out) const
{
    // The view looks down -z. With a near depth of 1, z = -0.5 (w = 1) is too close and yields the
    // fixed point (0, 0, 0, 1), while z = -2 is projected.
    if (p.z() / p.w() >= -m_dNear)
        out = HLRVector4D(0, 0, 0, 1);
    else
        out = m_projection * p;
}

void HLRProjector::WC2SC(HLRVector4D const& p, HLRVector4D& out) const
{
    HLRVector4D const q = m_modelView * p;
    VC2SC(q, out);
}

}  // namespace KyHLR

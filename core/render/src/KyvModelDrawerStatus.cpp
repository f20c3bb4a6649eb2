/*
 * Copies and compares a set of drawing options. Clone gives an independent snapshot, and IsEqual
 * tells whether a later state still matches it field by field; neither changes the object.
 */
#include "kyrender/KyvModelDrawerStatus.h"

namespace Ky {

// The slice plane starts at the origin with a zero normal, so it gives no usable cutting direction
// until it is set.
KyvModelDrawerStatus::KyvModelDrawerStatus()
    : m_drawSlicePlane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 0)), Slice::Axis(2))
{
}

std::shared_ptr<KyvModelDrawerStatus> KyvModelDrawerStatus::Clone() const
{
    return std::make_shared<KyvModelDrawerStatus>(*this);
}

// A field added to the class must be added to this chain by hand, otherwise two states that differ
// only in that field count as equal.
bool KyvModelDrawerStatus::IsEqual(std::shared_ptr<const KyvModelDrawerStatus> other) const
{
    // A missing status never matches, so a caller with nothing to compare against gets false.
    if (!other) return false;
    const KyvModelDrawerStatus& o = *other;
    // Everything is compared with plain == and no tolerance. m_changedCount takes part too, so two
    // states with equal settings but different counts are unequal.
    return m_screening == o.m_screening && m_showVertex == o.m_showVertex &&
           m_forceTransparentMode == o.m_forceTransparentMode && m_showFacetEdges == o.m_showFacetEdges &&
           m_facetVertexSize == o.m_facetVertexSize && m_showNormalVectors == o.m_showNormalVectors &&
           m_pointLighting == o.m_pointLighting && m_drawPointSetGridAsVoxel == o.m_drawPointSetGridAsVoxel &&
           m_showLineTerminal == o.m_showLineTerminal && m_pointSetSize == o.m_pointSetSize &&
           m_pointSetNormalSize == o.m_pointSetNormalSize && m_disableFacetLighting == o.m_disableFacetLighting &&
           m_autoLoadTexture == o.m_autoLoadTexture && m_enabledTexture == o.m_enabledTexture &&
           m_enabledBackfaceCulling == o.m_enabledBackfaceCulling &&
           m_drawMeshByShapeColor == o.m_drawMeshByShapeColor &&
           m_ignoreAlphaForSliceVoxel == o.m_ignoreAlphaForSliceVoxel &&
           m_drawSelectedSegmentBorderOnly == o.m_drawSelectedSegmentBorderOnly &&
           m_renderMeshDistTol == o.m_renderMeshDistTol && m_volumeTableCount == o.m_volumeTableCount &&
           m_segmentTableCount == o.m_segmentTableCount && m_segmentSamplerCount == o.m_segmentSamplerCount &&
           m_changedCount == o.m_changedCount && m_screeningOperatorCount == o.m_screeningOperatorCount &&
           m_voxelSegmentBorderWidth == o.m_voxelSegmentBorderWidth &&
           static_cast<unsigned int>(m_voxelSegmentBorderColor) ==
               static_cast<unsigned int>(o.m_voxelSegmentBorderColor) &&
           m_drawSliceType == o.m_drawSliceType && m_drawSlicePlane.first == o.m_drawSlicePlane.first &&
           m_drawSlicePlane.second == o.m_drawSlicePlane.second && m_showBoundingBox == o.m_showBoundingBox &&
           m_showOctreeLines == o.m_showOctreeLines && m_volumeRenderingLinear == o.m_volumeRenderingLinear &&
           m_sliceShapeType == o.m_sliceShapeType;
}

}  // namespace Ky

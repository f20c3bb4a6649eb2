// The drawer's settings: the status switches, forwarded to the current status object, and the shared settings
// whose replacement moves a status counter.
#include "kyrender/KyvModelDrawer.h"

#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/VoxelElementBlender.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"

namespace Ky {

// Gives access to the drawer's settings, nearly all of which live in one status object that the
// drawer owns and the getters and setters pass through to. Callers get a read-only view here or an
// independent copy from CloneStatus, and SetStatus swaps in a copy of what it is given. The
// quantizer, blender, sampler and screening operator are kept in the drawer itself, and each
// replacement raises a counter in the status so that the change can be noticed.
std::shared_ptr<const KyvModelDrawerStatus> KyvModelDrawer::GetStatus() const
{
    return m_status;
}

// Changes to the copy do not reach the drawer until it is handed to SetStatus.
std::shared_ptr<KyvModelDrawerStatus> KyvModelDrawer::CloneStatus() const
{
    return m_status->Clone();
}

bool KyvModelDrawer::SetStatus(std::shared_ptr<const KyvModelDrawerStatus> status)
{
    // Stores a clone, so the caller's object and the drawer's go separate ways afterwards. A
    // pointer taken earlier from GetStatus keeps showing the old status. The argument is
    // dereferenced at once and must not be null.
    m_status = status->Clone();
    return true;
}

std::shared_ptr<KyvModelDrawerStatus> KyvModelDrawer::OnCreateStatus()
{
    return std::make_shared<KyvModelDrawerStatus>();
}

bool KyvModelDrawer::IsScreening() const
{
    // Both must hold: turning screening on in the status has no effect while the drawer's own
    // permission is off.
    return m_bScreeningPermission && m_status->IsScreening();
}
void KyvModelDrawer::SetScreening(bool on)
{
    m_status->SetScreening(on);
}

// Writes one getter and one setter per setting. Both take or return the value itself, so settings
// handed out by reference are written by hand further down. The names are passed separately
// because they don't follow one pattern, as with IsEnabledTexture and EnabledTexture.
#define KY_FORWARD(Type, Getter, Setter)    \
    Type KyvModelDrawer::Getter() const     \
    {                                       \
        return m_status->Getter();          \
    }                                       \
    void KyvModelDrawer::Setter(Type value) \
    {                                       \
        m_status->Setter(value);            \
    }
// Expands to KyvModelDrawer::IsShowVertex() and SetShowVertex(bool), each calling the status
// method of the same name. A new setting needs the pair in the status and the declarations in the
// header as well.
KY_FORWARD(bool, IsShowVertex, SetShowVertex)
KY_FORWARD(bool, IsForceTransparentMode, SetForceTransparentMode)
KY_FORWARD(bool, IsShowFacetEdges, SetShowFacetEdges)
KY_FORWARD(double, GetFacetVertexSize, SetFacetVertexSize)
KY_FORWARD(bool, IsShowNormalVectors, SetShowNormalVectors)
KY_FORWARD(bool, IsPointLighting, SetPointLighting)
KY_FORWARD(bool, IsDrawPointSetGridAsVoxel, SetDrawPointSetGridAsVoxel)
KY_FORWARD(bool, IsShowLineTerminal, SetShowLineTerminal)
KY_FORWARD(double, GetPointSetSize, SetPointSetSize)
KY_FORWARD(double, GetPointSetNormalSize, SetPointSetNormalSize)
KY_FORWARD(bool, IsDisableFacetLighting, SetDisableFacetLighting)
KY_FORWARD(bool, IsAutoLoadTexture, SetAutoLoadTexture)
KY_FORWARD(bool, IsEnabledTexture, EnabledTexture)
KY_FORWARD(bool, IsEnabledBackfaceCulling, EnabledBackfaceCulling)
KY_FORWARD(bool, IsDrawMeshByShapeColor, SetDrawMeshByShapeColor)
KY_FORWARD(bool, IsIgnoreAlphaForSliceVoxel, SetIgnoreAlphaForSliceVoxel)
KY_FORWARD(bool, IsDrawSelectedSegmentBorderOnly, SetDrawSelectedSegmentBorderOnly)
KY_FORWARD(double, GetRenderMeshDistTol, SetRenderMeshDistTol)
KY_FORWARD(double, GetVoxelSegmentBorderWidth, SetVoxelSegmentBorderWidth)
KY_FORWARD(Slice::Type, GetDrawSliceType, SetDrawSliceType)
KY_FORWARD(bool, IsShowBoundingBox, SetShowBoundingBox)
KY_FORWARD(bool, IsShowOctreeLines, SetShowOctreeLines)
KY_FORWARD(bool, IsVolumeRenderingLiniear, SetVolumeRenderingLiniear)
KY_FORWARD(Slice::ShapeType, GetSliceShapeType, SetSliceShapeType)
#undef KY_FORWARD

const ON_Color& KyvModelDrawer::GetVoxelSegmentBorderColor() const
{
    // The reference comes from the current status, so copy the colour if it has to last beyond a
    // SetStatus call.
    return m_status->GetVoxelSegmentBorderColor();
}
void KyvModelDrawer::SetVoxelSegmentBorderColor(const ON_Color& color)
{
    m_status->SetVoxelSegmentBorderColor(color);
}

const std::pair<ON_Plane, Slice::Axis>& KyvModelDrawer::GetDrawSliceRasterImage3DPlane() const
{
    // The plane and its axis are handed out as one pair but set as two arguments.
    return m_status->GetDrawSliceRasterImage3DPlane();
}
void KyvModelDrawer::SetDrawSliceRasterImage3DPlane(const ON_Plane& plane, Slice::Axis axis)
{
    m_status->SetDrawSliceRasterImage3DPlane(plane, axis);
}

void KyvModelDrawer::IncChangedStatus()
{
    // Raises the same counter as a new quantizer or blender, for changes the drawer cannot see by
    // itself.
    m_status->IncChangedCount();
}

void KyvModelDrawer::SetVoxelQuantizer(std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer)
{
    m_quantizer = std::move(quantizer);
    // Raised after the new object is in place, and even when the same quantizer is set again.
    m_status->IncChangedCount();
}

void KyvModelDrawer::SetVoxelBlender(std::shared_ptr<const VoxelElementBlender> blender)
{
    m_blender = std::move(blender);
    m_status->IncChangedCount();
}

void KyvModelDrawer::SetSegmentSamplerForSlice(std::shared_ptr<const VoxelSamplerBase> sampler)
{
    m_segmentSampler = std::move(sampler);
    // The sampler has a counter of its own, so replacing it leaves the general change count alone.
    m_status->IncSegmentSamplerCount();
}

void KyvModelDrawer::SetScreeningOperator(std::shared_ptr<const ScreeningOperator> screeningOperator)
{
    m_screeningOperator = std::move(screeningOperator);
    // Counted separately too, so a new operator can be told apart from a new sampler or a general
    // change.
    m_status->IncScreeningOperatorCount();
}

}  // namespace Ky

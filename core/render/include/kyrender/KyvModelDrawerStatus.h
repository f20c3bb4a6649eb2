/*
 * Holds the display settings of a KyvModelDrawer as plain fields behind inline accessors, so that
 * a snapshot can be kept and compared later. The drawer owns one through a shared pointer, hands
 * it out as const or as a clone, and takes a whole one back in SetStatus. Setters here store what
 * they are given without range checks and raise no counter. Colour tables, the segment sampler and
 * the screening operator are held by the drawer, and this type carries only a number for each,
 * which must be raised separately when the object changes.
 */
#pragma once
// Every display switch of a model drawer in one value, compared field by field before a cached frame is reused.
// Large or shared settings take part through counters that their setters raise.
#include <opennurbs.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "kyrender/KySliceTypes.h"

namespace Ky {

// A derived status that adds fields has to override both Clone and IsEqual: the base versions know
// nothing of the new fields, so a snapshot would lose them and a change in them would go
// unnoticed.
class KyvModelDrawerStatus {
public:
    KyvModelDrawerStatus();
    // The memberwise copy takes the counters along, so a copy holds the same values as its source
    // until one of the two is altered. Declaring the copy operations suppresses the implicit
    // moves, so moving a status copies it.
    KyvModelDrawerStatus(const KyvModelDrawerStatus&) = default;
    KyvModelDrawerStatus& operator=(const KyvModelDrawerStatus&) = default;
    virtual ~KyvModelDrawerStatus() = default;

    virtual std::shared_ptr<KyvModelDrawerStatus> Clone() const;
    virtual bool IsEqual(std::shared_ptr<const KyvModelDrawerStatus> other) const;

    bool IsScreening() const { return m_screening; }
    void SetScreening(bool on) { m_screening = on; }
    bool IsShowVertex() const { return m_showVertex; }
    void SetShowVertex(bool on) { m_showVertex = on; }
    bool IsForceTransparentMode() const { return m_forceTransparentMode; }
    void SetForceTransparentMode(bool on) { m_forceTransparentMode = on; }
    bool IsShowFacetEdges() const { return m_showFacetEdges; }
    void SetShowFacetEdges(bool on) { m_showFacetEdges = on; }
    double GetFacetVertexSize() const { return m_facetVertexSize; }
    void SetFacetVertexSize(double size) { m_facetVertexSize = size; }
    bool IsShowNormalVectors() const { return m_showNormalVectors; }
    void SetShowNormalVectors(bool on) { m_showNormalVectors = on; }
    bool IsPointLighting() const { return m_pointLighting; }
    void SetPointLighting(bool on) { m_pointLighting = on; }
    bool IsDrawPointSetGridAsVoxel() const { return m_drawPointSetGridAsVoxel; }
    void SetDrawPointSetGridAsVoxel(bool on) { m_drawPointSetGridAsVoxel = on; }
    bool IsShowLineTerminal() const { return m_showLineTerminal; }
    void SetShowLineTerminal(bool on) { m_showLineTerminal = on; }
    double GetPointSetSize() const { return m_pointSetSize; }
    void SetPointSetSize(double size) { m_pointSetSize = size; }
    double GetPointSetNormalSize() const { return m_pointSetNormalSize; }
    void SetPointSetNormalSize(double size) { m_pointSetNormalSize = size; }
    bool IsDisableFacetLighting() const { return m_disableFacetLighting; }
    void SetDisableFacetLighting(bool on) { m_disableFacetLighting = on; }
    bool IsAutoLoadTexture() const { return m_autoLoadTexture; }
    void SetAutoLoadTexture(bool on) { m_autoLoadTexture = on; }
    bool IsEnabledTexture() const { return m_enabledTexture; }
    // A setter despite its name; IsEnabledTexture reads the value back. EnabledBackfaceCulling
    // follows the same pattern.
    void EnabledTexture(bool on) { m_enabledTexture = on; }
    bool IsEnabledBackfaceCulling() const { return m_enabledBackfaceCulling; }
    void EnabledBackfaceCulling(bool on) { m_enabledBackfaceCulling = on; }
    bool IsDrawMeshByShapeColor() const { return m_drawMeshByShapeColor; }
    void SetDrawMeshByShapeColor(bool on) { m_drawMeshByShapeColor = on; }
    bool IsIgnoreAlphaForSliceVoxel() const { return m_ignoreAlphaForSliceVoxel; }
    void SetIgnoreAlphaForSliceVoxel(bool on) { m_ignoreAlphaForSliceVoxel = on; }
    bool IsDrawSelectedSegmentBorderOnly() const { return m_drawSelectedSegmentBorderOnly; }
    void SetDrawSelectedSegmentBorderOnly(bool on) { m_drawSelectedSegmentBorderOnly = on; }
    double GetRenderMeshDistTol() const { return m_renderMeshDistTol; }
    void SetRenderMeshDistTol(double tolerance) { m_renderMeshDistTol = tolerance; }

    // A counter tells that something was replaced, not what it holds now. With a snapshot at 5,
    // one new table gives 6, and putting the old table back gives 7, so the two still differ,
    // whereas a switch turned on and off again matches. Counts are comparable only between a
    // status and its own copies: two unrelated ones, each raised once from 1, both hold 2 whatever
    // their tables contain.
    std::uint64_t GetVolumeColorTableCount() const { return m_volumeTableCount; }
    void IncVolumeColorTableCount() { ++m_volumeTableCount; }
    std::uint64_t GetSegmentColorTableCount() const { return m_segmentTableCount; }
    void IncSegmentColorTableCount() { ++m_segmentTableCount; }
    std::uint64_t GetSegmentSamplerCount() const { return m_segmentSamplerCount; }
    void IncSegmentSamplerCount() { ++m_segmentSamplerCount; }
    std::uint64_t GetChangedCount() const { return m_changedCount; }
    // Belongs to no particular setting, so it can mark a change that no other field here records.
    void IncChangedCount() { ++m_changedCount; }
    std::uint64_t GetScreeningOperatorCount() const { return m_screeningOperatorCount; }
    void IncScreeningOperatorCount() { ++m_screeningOperatorCount; }

    double GetVoxelSegmentBorderWidth() const { return m_voxelSegmentBorderWidth; }
    void SetVoxelSegmentBorderWidth(double width) { m_voxelSegmentBorderWidth = width; }
    const ON_Color& GetVoxelSegmentBorderColor() const { return m_voxelSegmentBorderColor; }
    void SetVoxelSegmentBorderColor(const ON_Color& color) { m_voxelSegmentBorderColor = color; }
    Slice::Type GetDrawSliceType() const { return m_drawSliceType; }
    void SetDrawSliceType(Slice::Type type) { m_drawSliceType = type; }
    // The reference points into this object: it sees later calls of the setter and must not
    // outlive the status.
    const std::pair<ON_Plane, Slice::Axis>& GetDrawSliceRasterImage3DPlane() const { return m_drawSlicePlane; }
    // Plane and axis are replaced together, so a reader never finds a new plane paired with the
    // previous axis.
    void SetDrawSliceRasterImage3DPlane(const ON_Plane& plane, Slice::Axis axis) { m_drawSlicePlane = {plane, axis}; }
    bool IsShowBoundingBox() const { return m_showBoundingBox; }
    void SetShowBoundingBox(bool on) { m_showBoundingBox = on; }
    bool IsShowOctreeLines() const { return m_showOctreeLines; }
    void SetShowOctreeLines(bool on) { m_showOctreeLines = on; }
    bool IsVolumeRenderingLiniear() const { return m_volumeRenderingLinear; }
    void SetVolumeRenderingLiniear(bool on) { m_volumeRenderingLinear = on; }
    Slice::ShapeType GetSliceShapeType() const { return m_sliceShapeType; }
    void SetSliceShapeType(Slice::ShapeType type) { m_sliceShapeType = type; }

private:
    // A field added below also has to enter the comparison in IsEqual, or a cached frame would be
    // reused after that setting changed.
    bool m_screening = false;
    bool m_showVertex = false;
    bool m_forceTransparentMode = false;
    bool m_showFacetEdges = false;
    double m_facetVertexSize = -1.0;
    bool m_showNormalVectors = false;
    bool m_pointLighting = false;
    bool m_drawPointSetGridAsVoxel = true;
    bool m_showLineTerminal = false;
    double m_pointSetSize = 1.0;
    double m_pointSetNormalSize = 10.0;
    bool m_disableFacetLighting = false;
    bool m_autoLoadTexture = true;
    bool m_enabledTexture = true;
    bool m_enabledBackfaceCulling = false;
    bool m_drawMeshByShapeColor = false;
    bool m_ignoreAlphaForSliceVoxel = true;
    bool m_drawSelectedSegmentBorderOnly = false;
    // Also steers which tessellation of a body the drawer's FindProxyMesh prefers, so changing it
    // can change the mesh that faces and edges are drawn from.
    double m_renderMeshDistTol = 0.05;
    std::uint64_t m_volumeTableCount = 1;
    // Starts at 1 while segmentTableCount in PointSetDisplayCache starts at 0, so a cache that has
    // not yet recorded a count does not match a fresh status.
    std::uint64_t m_segmentTableCount = 1;
    std::uint64_t m_segmentSamplerCount = 1;
    std::uint64_t m_changedCount = 1;
    std::uint64_t m_screeningOperatorCount = 1;
    double m_voxelSegmentBorderWidth = 1.0;
    // Red with alpha 127 of 255. In openNURBS alpha measures transparency, 0 being opaque, so this
    // is about half transparent.
    ON_Color m_voxelSegmentBorderColor{255, 0, 0, 127};
    // Given by number, so renumbering the values of Slice::Type would change this default; the
    // same holds for the shape type below.
    Slice::Type m_drawSliceType = Slice::Type(2);
    // Determinate without an initialiser, because the default constructor of std::pair
    // value-initialises both members.
    std::pair<ON_Plane, Slice::Axis> m_drawSlicePlane;
    bool m_showBoundingBox = true;
    bool m_showOctreeLines = true;
    bool m_volumeRenderingLinear = true;
    Slice::ShapeType m_sliceShapeType = Slice::ShapeType(0);
};

}  // namespace Ky

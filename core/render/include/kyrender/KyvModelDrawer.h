#pragma once
// Draws one model into a rendering context: walks the instance tree, keeps one display cache per shape, binds
// textures and materials, queues meshes as display objects drawn after the walk, and holds the display settings
// and the colour tables of the voxel display.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kyfoundation/Vector.h"
#include "kymodel/KymModelEventListener.h"
#include "kyrender/KySliceTypes.h"
#include "kyrender/KyvPointSetGridShader.h"

namespace Ky {

class KyaMeshPrimitive;
class KymObject;
class KymModel;
class KymModelObject;
class KymInstance;
class KymAssembly;
class KymBody;
class KymShape;
class KymShadingShape;
class KymMaterial;
class KymTexture;
class KymMesh;
class KymFace;
class KymSurface;
class KymEdge;
class KymVertex;
class KymPolyline;
class KymLineSet;
class KymPointSet;
class KymPointSetGrid;
class KymIVoxel;
class KymAnnotation;
class KyvRenderingContext;
class KyvTextureManager;
class KyvVboHolder;
class KyvModelDrawerStatus;
class KyvPickOperation;
class KyvSelectionInfo;
class KyvSelectionPortion;
class KycPickFilter;
class VoxelPrimitiveQuantizer;
class VoxelSamplerBase;
class VoxelElementBlender;
class KyvVoxelRenderer;
class MortonOrderSampler;

class KyvModelDrawer : public KymModelEventListener,
                       private boost::noncopyable,
                       public std::enable_shared_from_this<KyvModelDrawer> {
public:
    using ColorTable = std::array<ON_Color, 65536>;
    using Portion = std::shared_ptr<KyvSelectionPortion>;

    // One deferred drawing, queued during the tree walk.
    struct DisplayObject {
        std::optional<boost::intrusive_ptr<KymTexture>> texture;
        std::optional<boost::intrusive_ptr<KymMaterial>> material;
        double order = 0.0;
        float modelView[16] = {};
        ON_Xform xform;
        KymShape* shape = nullptr;
        KyvModelDrawer* drawer = nullptr;
        std::uint64_t drawID = 0;
        std::function<void(KyvModelDrawer*, KymShape*)> draw;
    };

    // Display caches and their creators; defined in KyvModelDrawerDisplayCache.h.
    struct DisplayCache;
    struct NormalScreeningDisplayCache;
    struct MeshDisplayCache;
    struct PointSetDisplayCache;
    struct SurfaceDisplayCache;
    class DisplayCacheCreator;
    class MeshDisplayCacheCreator;
    class PointSetDisplayCacheCreator;
    class SurfaceDisplayCacheCreator;
    class ScreeningOperator;
    using DisplayCacheMap = std::unordered_map<const KymObject*, std::shared_ptr<DisplayCache>>;

    KyvModelDrawer();

    // 1-3: the model's notifications.
    void OnCreateModelObject(KymModelObject* object) override;
    void OnDeleteModelObject(KymModelObject* object) override;
    void OnDeleteModelRemainModelObject(KymModelObject* object) override;
    // 4
    virtual ~KyvModelDrawer();
    // 5-7
    virtual std::shared_ptr<const KyvModelDrawerStatus> GetStatus() const;
    virtual std::shared_ptr<KyvModelDrawerStatus> CloneStatus() const;
    virtual bool SetStatus(std::shared_ptr<const KyvModelDrawerStatus> status);
    // 8-11
    virtual void DrawBackGroundColor(KyvRenderingContext* rc, const std::array<vector4, 4>& colors);
    virtual void Draw(boost::intrusive_ptr<KymModel> model, KyvRenderingContext* rc, KyvPickOperation* pick);
    virtual void Initialize();
    virtual void Terminate(KyvRenderingContext* rc);
    // 12-17: highlight, labels and portions.
    virtual void DrawSelectedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc,
                                     bool wholeBody, bool depthTest);
    virtual void DestroyUnusedTextures();
    virtual std::wstring CreateHighligtedElementText(const KyvSelectionInfo& info, bool bodyLabel,
                                                     int& fontHeight) const;
    virtual void GetHighlightedElementTextColor(const KyvSelectionInfo& info, std::array<float, 4>& backColor,
                                                std::array<float, 4>& textColor) const;
    virtual Portion OnCreateShapeSelectionPortion(boost::intrusive_ptr<KymShape> shape,
                                                  const std::vector<unsigned>& ids, const KycPickFilter& filter);
    virtual Portion CreateRasterImage3DSelectionPortion(boost::intrusive_ptr<KymIVoxel> voxel,
                                                        const std::vector<unsigned>& ids, bool segment,
                                                        KyvRenderingContext* rc);
    // 18-22
    virtual void DestroyAllDisplayCaches();
    virtual void DestroyAllTextures();
    virtual bool IsValidDisplayCache(const KymShape* shape, const DisplayCache& cache) const;
    virtual std::shared_ptr<KyvModelDrawerStatus> OnCreateStatus();
    virtual KyvTextureManager* OnCreateTextureManager();
    // 23-29: the walk.
    virtual void OnPreDraw(boost::intrusive_ptr<KymModel> model);
    virtual void OnPostDraw(boost::intrusive_ptr<KymModel> model);
    virtual void OnDrawModel(boost::intrusive_ptr<KymModel> model);
    virtual void OnDrawInstance(boost::intrusive_ptr<KymInstance> instance);
    virtual void OnDrawAssembly(boost::intrusive_ptr<KymAssembly> assembly);
    virtual void OnDrawBody(boost::intrusive_ptr<KymBody> body);
    virtual void OnDrawShape(boost::intrusive_ptr<KymShape> shape);
    // 30-43: the shape kinds.
    virtual void OnDrawMesh(boost::intrusive_ptr<KymMesh> mesh);
    virtual void OnDrawFace(boost::intrusive_ptr<KymFace> face);
    virtual void OnDrawSurface(boost::intrusive_ptr<KymSurface> surface);
    virtual void OnDrawEdge(boost::intrusive_ptr<KymEdge> edge);
    virtual void OnDrawVertex(boost::intrusive_ptr<KymVertex> vertex);
    virtual void OnDrawPolyline(boost::intrusive_ptr<KymPolyline> polyline);
    virtual void OnDrawLineSet(boost::intrusive_ptr<KymLineSet> lineSet);
    virtual void OnDrawPointSet(boost::intrusive_ptr<KymPointSet> pointSet);
    virtual void OnDrawVolume(boost::intrusive_ptr<KymIVoxel> voxel);
    virtual void OnDrawVolumeAsVoxel(boost::intrusive_ptr<KymIVoxel> voxel);
    virtual void OnDrawVolumeAsSlice(boost::intrusive_ptr<KymIVoxel> voxel);
    virtual void OnDrawVoxelFrame(const ON_3dPoint& origin, const std::array<ON_3dVector, 3>& axes);
    virtual void OnDrawOctreeLines(boost::intrusive_ptr<const KymIVoxel> voxel);
    virtual void OnDrawAnnotation(boost::intrusive_ptr<KymAnnotation> annotation);
    // 44-48
    virtual void OnDrawMeshPrimitiveWithShadingAttr(KymShadingShape* shape, const KyaMeshPrimitive* primitive,
                                                    DisplayCache* cache);
    virtual Portion OnCreateMeshSelectionPortion(boost::intrusive_ptr<KymMesh> mesh, const std::vector<unsigned>& ids,
                                                 const KycPickFilter& filter);
    virtual Portion OnCreatePointSetSelectionPortion(boost::intrusive_ptr<KymPointSet> pointSet,
                                                     const std::vector<unsigned>& ids, const KycPickFilter& filter);
    virtual Portion OnCreateLineSetSelectionPortion(boost::intrusive_ptr<KymLineSet> lineSet,
                                                    const std::vector<unsigned>& ids, const KycPickFilter& filter);
    virtual Portion OnCreateRasterImage3DSelectionPortion(boost::intrusive_ptr<KymIVoxel> voxel,
                                                          const std::vector<unsigned>& ids, bool segment,
                                                          KyvRenderingContext* rc);
    // 49-55
    virtual bool OnBindTexture(KymShadingShape* shape);
    virtual void OnBeginShader(boost::intrusive_ptr<KymShadingShape> shape, bool textured);
    virtual void OnEndShader(boost::intrusive_ptr<KymShadingShape> shape, bool textured);
    virtual void OnDrawDisplayObjects();
    virtual void OnDrawMesh_impl(KymMesh* mesh);
    virtual void OnDrawPolyline_impl(KymPolyline* polyline);
    virtual void OnDrawLineSet_impl(KymLineSet* lineSet);

    // A face from its body's tessellation; false when there is none to draw it from.
    bool TryToDrawPolygonFace(boost::intrusive_ptr<KymFace> face);
    // An edge as the polyline of a tessellated face it bounds; false when no tessellation has it.
    bool TryToDrawPolylineEdge(boost::intrusive_ptr<KymEdge> edge, KyvVboHolder& holder);
    // The body's tessellation that faces and edges are drawn from: the first meeting the render tolerance,
    // else the first of any; null when the body has none.
    boost::intrusive_ptr<KymMesh> FindProxyMesh(const KymBody& body) const;

    KyvRenderingContext* GetRC() const { return m_pRC; }
    KyvTextureManager* GetTextureManager() const { return m_pTextureManager; }
    std::uint64_t GetDrawID() const { return m_drawID; }
    void IssueNewDrawID() { ++m_drawID; }
    bool IsDrawingSelectedElement() const { return m_pDrawingSelection != nullptr; }
    bool IsDrawn(const KymShape* shape) const;
    void PushDisplayObject(const DisplayObject& object);
    void LimitCreateTextureTime(unsigned long milliseconds);
    // The queue of deferred drawings by key; cleared at the end of every Draw.
    const std::map<double, std::vector<DisplayObject>>& GetDisplayObjects() const { return m_displayObjects; }

    // Display caches.
    DisplayCache* FindLinkedDisplayCache(const KymShape* shape);
    const DisplayCache* FindLinkedDisplayCache(const KymShape* shape) const;
    DisplayCache* LinkDisplayCache(const KymShape* shape, DisplayCacheCreator* creator);
    void DestroyDisplayCache(DisplayCacheMap::iterator it);
    void DestroyUnusedDisplayCaches();
    std::size_t GetDisplayCacheCount() const { return m_displayCaches.size(); }
    boost::optional<ON_Color> GetCommonPointSetColor(const KymPointSet* pointSet) const;
    boost::optional<const std::vector<ON_Color>&> GetIndividualPointSetColor(const KymPointSet* pointSet) const;

    // Settings; the status accessors need Initialize.
    bool IsScreening() const;
    void SetScreening(bool on);
    void SetScreeningPermission(bool on) { m_bScreeningPermission = on; }
    bool IsShowVertex() const;
    void SetShowVertex(bool on);
    bool IsForceTransparentMode() const;
    void SetForceTransparentMode(bool on);
    bool IsShowFacetEdges() const;
    void SetShowFacetEdges(bool on);
    double GetFacetVertexSize() const;
    void SetFacetVertexSize(double size);
    bool IsShowNormalVectors() const;
    void SetShowNormalVectors(bool on);
    bool IsPointLighting() const;
    void SetPointLighting(bool on);
    bool IsDrawPointSetGridAsVoxel() const;
    void SetDrawPointSetGridAsVoxel(bool on);
    bool IsShowLineTerminal() const;
    void SetShowLineTerminal(bool on);
    double GetPointSetSize() const;
    void SetPointSetSize(double size);
    double GetPointSetNormalSize() const;
    void SetPointSetNormalSize(double size);
    bool IsDisableFacetLighting() const;
    void SetDisableFacetLighting(bool on);
    bool IsAutoLoadTexture() const;
    void SetAutoLoadTexture(bool on);
    bool IsEnabledTexture() const;
    void EnabledTexture(bool on);
    bool IsEnabledBackfaceCulling() const;
    void EnabledBackfaceCulling(bool on);
    bool IsDrawMeshByShapeColor() const;
    void SetDrawMeshByShapeColor(bool on);
    bool IsIgnoreAlphaForSliceVoxel() const;
    void SetIgnoreAlphaForSliceVoxel(bool on);
    bool IsDrawSelectedSegmentBorderOnly() const;
    void SetDrawSelectedSegmentBorderOnly(bool on);
    double GetRenderMeshDistTol() const;
    void SetRenderMeshDistTol(double tolerance);
    double GetVoxelSegmentBorderWidth() const;
    void SetVoxelSegmentBorderWidth(double width);
    const ON_Color& GetVoxelSegmentBorderColor() const;
    void SetVoxelSegmentBorderColor(const ON_Color& color);
    Slice::Type GetDrawSliceType() const;
    void SetDrawSliceType(Slice::Type type);
    const std::pair<ON_Plane, Slice::Axis>& GetDrawSliceRasterImage3DPlane() const;
    void SetDrawSliceRasterImage3DPlane(const ON_Plane& plane, Slice::Axis axis);
    bool IsShowBoundingBox() const;
    void SetShowBoundingBox(bool on);
    bool IsShowOctreeLines() const;
    void SetShowOctreeLines(bool on);
    bool IsVolumeRenderingLiniear() const;
    void SetVolumeRenderingLiniear(bool on);
    Slice::ShapeType GetSliceShapeType() const;
    void SetSliceShapeType(Slice::ShapeType type);
    void IncChangedStatus();

    std::shared_ptr<const VoxelPrimitiveQuantizer> GetVoxelQuantizer() const { return m_quantizer; }
    void SetVoxelQuantizer(std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer);
    std::shared_ptr<const VoxelElementBlender> GetVoxelBlender() const { return m_blender; }
    void SetVoxelBlender(std::shared_ptr<const VoxelElementBlender> blender);
    std::shared_ptr<const VoxelSamplerBase> GetSegmentSamplerForSlice() const { return m_segmentSampler; }
    void SetSegmentSamplerForSlice(std::shared_ptr<const VoxelSamplerBase> sampler);
    std::shared_ptr<const ScreeningOperator> GetScreeningOperator() const { return m_screeningOperator; }
    void SetScreeningOperator(std::shared_ptr<const ScreeningOperator> screeningOperator);
    std::size_t GetVoxelLayerNum() const { return m_voxelLayerNum; }
    void SetVoxelLayerNum(std::size_t count) { m_voxelLayerNum = count; }

    // Colour tables of the voxel display.
    const ColorTable& GetVolumeColorTable() const { return m_volumeColorTable; }
    const ColorTable& GetSegmentColorTable() const { return m_segmentColorTable; }
    void SetVolumeColorTable(const ColorTable& table);
    void SetSegmentColorTable(const ColorTable& table);
    void SetDefaultVolumeColorTable();
    void SetDefaultSegmentColorTable();
    static ON_Color EncodeSegmentColor(unsigned long rgb, unsigned char displayType, unsigned char opacityType,
                                       unsigned char opacity);
    static ON_Color DecodeSegmentColor(const ON_Color& volumeColor, const ON_Color& segmentColor);
    static ON_Color GetOctreeLinesColor() { return ON_Color(255, 255, 255, 60); }
    static float GetOctreeLinesWidth() { return 1.0f; }
    // Sets the sampler's depth for an octree's lines: the store's reduced depth when one is recorded and the shape
    // type is not 0, else its maximum depth.
    static void SelectOctreeLineDepth(MortonOrderSampler& sampler, int shapeType);

    // The volume renderer of a shape drawn as a volume, empty otherwise; asking for the modifiable one makes
    // every cache take the volume colours anew.
    std::shared_ptr<const KyvVoxelRenderer> GetVoxelRenderer(boost::intrusive_ptr<const KymIVoxel> voxel) const;
    std::shared_ptr<KyvVoxelRenderer> GetModifiableVoxelRenderer(boost::intrusive_ptr<const KymIVoxel> voxel);

    // The pick pass's filter; null outside a pick pass.
    const KycPickFilter* GetPickFilter() const;

protected:
    // The pick pass: announces a shape (null: the next batch of the current one) with the kind of its
    // primitives (0 points, 1 lines, 2 triangles) and their count and first id; false skips the batch.
    bool PickShape(boost::intrusive_ptr<KymShape> shape, unsigned primitive, unsigned count, unsigned offset);
    bool IsGLSelectPick() const;
    // Pushes (or pops) an instance that carries a transform on the pick pass's instance path.
    void PickInstance(boost::intrusive_ptr<KymInstance> instance, bool push);
    // The mesh kind and count of a mesh of n triangles by the filter's mesh-element flags; the count checked
    // to fit 32 bits.
    std::pair<unsigned, unsigned> MeshPickKind(std::size_t n) const;
    // The highlight and the pick pass of a mesh primitive drawn through its cache.
    void DrawMeshPrimitiveSelection(KymShadingShape* shape, const KyaMeshPrimitive* primitive, MeshDisplayCache& cache);
    void DrawMeshPrimitivePick(const KyaMeshPrimitive* primitive, MeshDisplayCache& cache);
    // The stages of a point set's drawing.
    PointSetDisplayCache* PointSetCacheFor(boost::intrusive_ptr<KymPointSet> pointSet);
    void DrawPointSetSelection(const KymPointSet& pointSet, PointSetDisplayCache& cache, const KymPointSetGrid* grid);
    void DrawPointSetPick(const KymPointSet& pointSet, PointSetDisplayCache& cache);
    void DrawPointSetFrame(const KymPointSet& pointSet, PointSetDisplayCache& cache, const KymPointSetGrid* grid);
    void DrawPointSetNormalLines(const KymPointSet& pointSet, PointSetDisplayCache& cache);
    // The stages of a voxel slice's drawing; the cache is the voxel's slice cache.
    DisplayCache* SliceCacheFor(boost::intrusive_ptr<KymIVoxel> voxel);
    void DrawSlicePick(boost::intrusive_ptr<KymIVoxel> voxel, DisplayCache& sliceCache);

    // A length in pixels as a length in the model; unchanged without a view.
    double ScreenLengthToWorld(double pixels) const;
    KyvModelDrawerStatus& Status() const { return *m_status; }

    KyvRenderingContext* m_pRC = nullptr;
    KyvTextureManager* m_pTextureManager = nullptr;
    DisplayCacheMap m_displayCaches;
    const KyvSelectionInfo* m_pDrawingSelection = nullptr;
    float m_selectionColor[4] = {};
    std::vector<const KymObject*> m_unusedObjects;
    KyvPickOperation* m_pPickOperation = nullptr;
    ON_Xform m_xform;
    std::uint64_t m_drawID = 1;
    std::map<double, std::vector<DisplayObject>> m_displayObjects;
    std::shared_ptr<KyvModelDrawerStatus> m_status;
    PointSetGridShaderGuard m_pointSetGridGuard;
    ColorTable m_volumeColorTable{};
    ColorTable m_segmentColorTable{};
    std::shared_ptr<const VoxelPrimitiveQuantizer> m_quantizer;
    std::shared_ptr<const VoxelElementBlender> m_blender;
    std::shared_ptr<const VoxelSamplerBase> m_segmentSampler;
    std::shared_ptr<const ScreeningOperator> m_screeningOperator;
    bool m_bScreeningPermission = true;
    std::size_t m_voxelLayerNum = 1000;
};

}  // namespace Ky

#pragma once
// The 3dm writer: a model's instance tree into one version-4 3dm file, every body once per visible instance in its
// own coordinates, on a layer of its own. Faces become one B-rep per colour or material group; meshes, point sets,
// polylines, loose edges and vertices their own objects. Texture images are written beside the file.
#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kyfoundation/KyuHook.h"
#include "opennurbs.h"

class ONX_Model;

namespace Ky {

class KymModel;
class KymInstance;
class KymBody;
class KymShape;
class KymFace;
class KymLoop;
class KymEdge;
class KymTEdge;
class KymVertex;
class KymMesh;
class KymPointSet;
class KymPolyline;
class KymMaterial;
class KymTexture;

class KyxRhinoExporter {
public:
    using ShapePtr = boost::intrusive_ptr<const KymShape>;
    using ShapeGuids = std::vector<std::pair<ShapePtr, GUID>>;

    // A front material and the texture it is written with (the texture's URL, empty without one).
    struct MaterialKey {
        std::shared_ptr<const ON_Material> material;
        std::wstring texturePath;
        bool operator<(const MaterialKey& other) const;
    };

    // The objects of one group of shapes, each list paired with the shapes that made them.
    struct RhinoExportCrit {
        RhinoExportCrit() = default;
        RhinoExportCrit(const RhinoExportCrit&) = delete;
        RhinoExportCrit& operator=(const RhinoExportCrit&) = delete;
        // Deletes what was not handed to the model.
        ~RhinoExportCrit();

        ON_Brep* brep = nullptr;
        std::list<std::pair<ON_Mesh*, ShapePtr>> meshes;
        std::list<std::pair<ON_Curve*, ShapePtr>> curves;
        std::list<std::pair<ON_Point*, ShapePtr>> points;
        std::list<std::pair<ON_PointCloud*, ShapePtr>> pointClouds;
        int materialIndex = -1;
        ON_Color colour;
        std::map<const KymEdge*, int> edgeIndices;
        std::map<const KymVertex*, int> vertexIndices;
    };

    KyxRhinoExporter();
    KyxRhinoExporter(const KyxRhinoExporter&) = default;
    KyxRhinoExporter& operator=(const KyxRhinoExporter&) = default;
    virtual ~KyxRhinoExporter();

    // Writes `model` to `path` as archive version `version` (1 to 4; the library writes version 4 only, so 1 to 3
    // fail in the write). With `shapeGuids`, every object but the B-reps adds its shape and object id. False when
    // the version is refused or the write fails; converter exceptions leave with no file written.
    bool Export(boost::intrusive_ptr<KymModel> model, const std::wstring& path, int version, ShapeGuids* shapeGuids,
                bool exportHidden);
    // Keeps the address of `provider`, which must outlive every Export of this writer and of its copies.
    void SetShapeToUUIDFunc(std::function<GUID(ShapePtr)>& provider) { m_shapeToUuid = &provider; }
    // The layer path of the bodies under `instance`: its name, "_" and the running number.
    virtual std::vector<std::wstring> GetLayerName(boost::intrusive_ptr<const KymInstance> instance);

protected:
    virtual void ConvertKymMeshToRhino(boost::intrusive_ptr<const KymMesh> mesh, RhinoExportCrit& crit);

    // Materials and texture files
    int ConvertKymMaterialToRhino(boost::intrusive_ptr<KymMaterial> material, boost::intrusive_ptr<KymTexture> texture,
                                  const ON_Color& colour, ON_Color& colourOut);
    MaterialKey GetMaterialKey(boost::intrusive_ptr<const KymMaterial> material,
                               boost::intrusive_ptr<const KymTexture> texture) const;
    int GetMaterialIndex(boost::intrusive_ptr<const KymMaterial> material,
                         boost::intrusive_ptr<const KymTexture> texture) const;

    // B-rep topology
    int ConvertKymFaceToRhino(boost::intrusive_ptr<const KymFace> face, RhinoExportCrit& crit);
    int ConvertKymLoopToRhino(boost::intrusive_ptr<const KymLoop> loop, RhinoExportCrit& crit, ON_BrepFace& face,
                              ON_BrepLoop::TYPE type);
    int ConvertKymEdgeToRhino(boost::intrusive_ptr<const KymEdge> edge, RhinoExportCrit& crit);
    int ConvertKymDegenTEdgeToRhino(boost::intrusive_ptr<const KymTEdge> tedge, RhinoExportCrit& crit);
    int ConvertRhinoVertexToKym(boost::intrusive_ptr<const KymVertex> vertex, RhinoExportCrit& crit);
    static int GetEdgeIndex(boost::intrusive_ptr<const KymEdge> edge, const RhinoExportCrit& crit);
    static int GetVertexIndex(boost::intrusive_ptr<const KymVertex> vertex, const RhinoExportCrit& crit);
    void ConvertKymEdgeUnderBodyToRhino(boost::intrusive_ptr<const KymEdge> edge, RhinoExportCrit& crit);
    void ConvertKymVertexUnderBodyToRhino(boost::intrusive_ptr<const KymVertex> vertex, RhinoExportCrit& crit);

    // Point sets and polylines
    void ConvertKymPointSetToRhino(boost::intrusive_ptr<const KymPointSet> pointSet, RhinoExportCrit& crit);
    void ConvertKymPolylineToRhino(boost::intrusive_ptr<const KymPolyline> polyline, RhinoExportCrit& crit);

private:
    using ShapeGroup = std::pair<std::vector<boost::intrusive_ptr<KymShape>>, int>;

    bool ConvertKymInstanceToRhino(boost::intrusive_ptr<const KymInstance> instance, ShapeGuids* shapeGuids,
                                   bool exportHidden);
    void ConvertKymBodyToRhino(boost::intrusive_ptr<const KymBody> body, const std::vector<std::wstring>& layerPath,
                               ShapeGuids* shapeGuids);
    void CollectShapesWithSameColorOrMaterial(const std::list<boost::intrusive_ptr<KymShape>>& shapes,
                                              std::vector<ShapeGroup>& groups);
    int MakeLayers(const std::vector<std::wstring>& layerPath);
    void SetModelObject(RhinoExportCrit& crit, int layerIndex, ShapeGuids* shapeGuids);
    // The colour and alpha image files of a texture URL, written on first use.
    const std::pair<std::wstring, std::wstring>& SettleTextureFiles(boost::intrusive_ptr<KymTexture> texture);

    double m_tolerance = 0.1;
    std::wstring m_path;
    ONX_Model* m_model = nullptr;
    std::map<MaterialKey, int> m_materialIndices;
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> m_textureFiles;
    std::vector<std::shared_ptr<ON_Material>> m_materials;
    unsigned long long m_layerCounter = 0;
    std::function<GUID(ShapePtr)>* m_shapeToUuid = nullptr;
    std::map<std::wstring, ON_Layer> m_layers;
};

// For a 32-bit ARGB image, writes its alpha channel as a grey PNG "<stem>_alpha<ext>" beside it and names it in
// `alphaFile`; otherwise, or when the save fails, `alphaFile` is left empty. Images are Qt's: the layer above the
// kernel installs it when the library loads (kyfoundation/KyuHook.h).
using KyxAlphaImageSaving = void(const std::wstring& colourFile, std::wstring& alphaFile);
KyuHook<KyxAlphaImageSaving>& AlphaImageSavingHook();

}  // namespace Ky

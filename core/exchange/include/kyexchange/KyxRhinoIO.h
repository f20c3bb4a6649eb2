#pragma once
// The 3dm reader: one file into an existing model, one instance per taken object under the model's top assembly.
// Files below version 50 are read directly; newer ones through the loader plug-in, which hands them back as a
// version-4 block.
#include <boost/intrusive_ptr.hpp>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kyexchange/KyxLeftOut.h"
#include "opennurbs.h"

class ONX_Model;

namespace Ky {

class KymModel;
class KymAssembly;
class KymInstance;
class KymBody;
class KymFace;
class KymLoop;
class KymEdge;
class KymVertex;
class KymCurve;
class KymUVCurve;
class KymSurface;
class KymMaterial;
class KymTexture;
class KymShadingShape;
class KyaMesh;
class KyxBlockPath;

// A failure of the conversion step, carrying its text (the standard exception here takes none).
class KyxRhinoIOError : public std::exception {
public:
    explicit KyxRhinoIOError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class KyxRhinoIO {
public:
    struct ExtraInfo {
        int layerIndex = -1;
        std::wstring layerName;
        std::wstring objectName;
        std::wstring objectId;
        std::wstring url;
    };
    struct LayerInfo {
        std::wstring id;
        std::wstring parentId;
        std::wstring name;
    };

    KyxRhinoIO(double tolerance = 0.01, bool convertCurve = false, bool convertSurface = false,
               bool mergeMeshData = false, bool shareInstances = false);
    KyxRhinoIO(const KyxRhinoIO& other);
    KyxRhinoIO& operator=(const KyxRhinoIO& other);
    virtual ~KyxRhinoIO();

    // Reads the file into `model`, which must have a root instance with a child assembly. The outputs may be null.
    // Failures of the file and its reading are std::runtime_error; failures of the conversion are KyxRhinoIOError.
    void Import(const wchar_t* path, boost::intrusive_ptr<KymModel> model, std::map<KymBody*, ExtraInfo>* extraInfo,
                std::vector<LayerInfo>* layers);

    // millimetres per unit of a 3dm unit system; a custom scale (custom units per metre) that is not positive and
    // finite gives 1.0.
    static double MillimetersPerUnit(const ON_3dmUnitsAndTolerances& units);
    // A 3dm texture file name (a Windows path) as a path of this system, resolved against the 3dm file's folder when
    // relative.
    static std::wstring ResolveTexturePath(const std::wstring& fileName, const std::wstring& filePath);

    // The layers' names as openNURBS reads them: an empty name becomes "Layer NN" with NN the index + 1 (two digits
    // at least), the number moved on past earlier top layers' names, and " NN" added once more when an earlier
    // sibling has the name (letter case aside).
    static std::vector<std::wstring> LayerNamesAsRead(const ON_ObjectArray<ON_Layer>& layers);
    // What the last Import met in the file but did not take into the model.
    const KyxLeftOut& GetLeftOut() const { return m_leftOut; }
    // Block references followed and member copies made, at most, in one import (nested blocks multiply).
    static constexpr long long kMaxBlockPlacements = 1000000;

protected:
    virtual boost::intrusive_ptr<KymInstance> ConvertRhinoMeshToKym(const ON_Mesh& mesh, const ON_Layer* layer,
                                                                    boost::intrusive_ptr<KymAssembly> assembly,
                                                                    const std::wstring& name);
    virtual const ON_Layer* GetLayer(const ON_ObjectArray<ON_Layer>& layers, int layerIndex);

    // The plug-in file to load in place of the one beside the core library (tests).
    void SetPluginPath(std::wstring path) { m_pluginPath = std::move(path); }

private:
    // Reaches the converters of objects no file holds (point grids, hidden flags).
    friend struct KyxRhinoIOTestAccess;

    void ReadModel(const wchar_t* path, ONX_Model& onx);

    // Building the model
    void ConvertRhinoToKym();
    void ConvertLayerInfo(std::vector<LayerInfo>& layers);
    const std::wstring& LayerName(int layerIndex);
    bool ConvertRhinoObjectToKym(const ON_Object* object, boost::intrusive_ptr<KymAssembly> assembly,
                                 const std::wstring& name, const ON_3dmObjectAttributes& attributes,
                                 const ON_ObjectArray<ON_Layer>& layers, const ON_ObjectArray<ON_Material>& materials,
                                 bool inDefinition, std::vector<boost::intrusive_ptr<KymInstance>>& instances);
    void ExpandInstanceRef(const ON_InstanceRef& reference, boost::intrusive_ptr<KymAssembly> assembly,
                           std::vector<boost::intrusive_ptr<KymInstance>>& instances);
    // Walks the expansion without making anything: the guards of cycles, depth and size.
    void CountPlacements(const ON_InstanceRef& reference, KyxBlockPath& path);
    // Follows the references nested in the definition to any depth, each copy placed by the whole chain.
    void ExpandInstanceRef(const ON_InstanceRef& reference, KyxBlockPath& path,
                           boost::intrusive_ptr<KymAssembly> assembly,
                           std::vector<boost::intrusive_ptr<KymInstance>>& instances);
    boost::intrusive_ptr<KymInstance> CreateInstance(boost::intrusive_ptr<KymAssembly> assembly,
                                                     const std::wstring& name);
    void SetupCurMaterial(const ON_3dmObjectAttributes& attributes);
    void ApplyTextureRule(KymShadingShape& shape);
    boost::intrusive_ptr<KymTexture> ConvertRhinoTextureToKym(const ON_Texture& texture);
    void SetupUnitScale();

    // B-reps and curves
    boost::intrusive_ptr<KymInstance> ConvertRhinoBrepToKym(const ON_Brep& brep,
                                                            boost::intrusive_ptr<KymAssembly> assembly,
                                                            const std::wstring& name);
    boost::intrusive_ptr<KymFace> ConvertRhinoBrepFaceToKym(const ON_Brep& brep, const ON_BrepFace& face);
    boost::intrusive_ptr<KymLoop> ConvertRhinoBrepLoopToKym(const ON_Brep& brep, const ON_BrepLoop& loop);
    boost::intrusive_ptr<KymEdge> ConvertRhinoBrepEdgeToKym(const ON_Brep& brep, int edgeIndex,
                                                            const ON_BrepTrim& trim);
    boost::intrusive_ptr<KymEdge> ConvertRhinoIsoEdgeToKym(const ON_Brep& brep, const ON_BrepTrim& trim);
    boost::intrusive_ptr<KymVertex> ConvertRhinoBrepVertexToKym(const ON_Brep& brep, int vertexIndex);
    boost::intrusive_ptr<KymCurve> ConvertRhinoCurveToKym(const ON_Curve* curve);
    boost::intrusive_ptr<KymUVCurve> ConvertRhinoUVCurveToKym(const ON_Curve* curve);
    boost::intrusive_ptr<KymSurface> ConvertRhinoSurfaceToKym(const ON_Surface* surface);
    boost::intrusive_ptr<KymInstance> ConvertRhinoCurveObjectToKym(const ON_Curve& curve,
                                                                   boost::intrusive_ptr<KymAssembly> assembly,
                                                                   const std::wstring& name);

    // Meshes, surfaces and points
    boost::intrusive_ptr<KyaMesh> ConvertRhinoMeshToKyaMesh(const ON_Mesh& mesh);
    boost::intrusive_ptr<KymInstance> ConvertRhinoSurfaceToKym(const ON_Surface& surface, const ON_Layer* layer,
                                                               boost::intrusive_ptr<KymAssembly> assembly,
                                                               const std::wstring& name);
    boost::intrusive_ptr<KymInstance> ConvertRhinoPointToKym(const ON_Point& point,
                                                             boost::intrusive_ptr<KymAssembly> assembly,
                                                             const std::wstring& name);
    boost::intrusive_ptr<KymInstance> ConvertRhinoPointCloudToKym(const ON_PointCloud& cloud,
                                                                  boost::intrusive_ptr<KymAssembly> assembly,
                                                                  const std::wstring& name);
    boost::intrusive_ptr<KymInstance> ConvertRhinoPointGridToKym(const ON_PointGrid& grid,
                                                                 boost::intrusive_ptr<KymAssembly> assembly,
                                                                 const std::wstring& name);

    const wchar_t* m_filePath = nullptr;
    std::vector<boost::intrusive_ptr<KymEdge>> m_brepEdges;
    std::vector<boost::intrusive_ptr<KymVertex>> m_brepVertices;
    boost::intrusive_ptr<KymModel> m_targetModel;
    ONX_Model* m_onxModel = nullptr;
    boost::intrusive_ptr<KymMaterial> m_curMaterial;
    ON_Color m_defaultColor;
    double m_unitScale = 1.0;
    double m_mergeTolerance;
    std::map<KymBody*, ExtraInfo>* m_extraInfo = nullptr;
    bool m_convertCurve;
    bool m_convertSurface;
    bool m_mergeMeshData;
    std::map<int, std::vector<boost::intrusive_ptr<KymInstance>>> m_idefInstances;
    std::optional<
        std::map<std::pair<boost::intrusive_ptr<KymAssembly>, std::wstring>, boost::intrusive_ptr<KymInstance>>>
        m_sharedInstances;
    // Instances are shared in the main pass only: in the definition pass every name is empty.
    bool m_inDefinitionPass = false;
    std::wstring m_pluginPath;
    KyxLeftOut m_leftOut;
    std::vector<std::wstring> m_layerNames;
    long long m_placements = 0;
};

}  // namespace Ky

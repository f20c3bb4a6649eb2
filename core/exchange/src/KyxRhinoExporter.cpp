// The 3dm writer's driver: the instance walk, layers, colour and material groups, object attributes and the write.
#include "kyexchange/KyxRhinoExporter.h"

#include "RhinoFileColor.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymVertex.h"

namespace Ky {

namespace {

// Stands between the names of a layer path in the keys of m_layers. It keeps the path {"a", "b"}
// apart from the single name "ab", and never appears in a layer's own name.
const wchar_t kLayerSeparator[] = L"*-/+?!orvane*-/+?!";

// Pairs the library's start and end calls on every way out of Export, exceptions included. Copying
// is barred because a copy would make a second end call.
class OpenNurbsScope {
public:
    OpenNurbsScope() { ON::Begin(); }
    ~OpenNurbsScope() { ON::End(); }
    OpenNurbsScope(const OpenNurbsScope&) = delete;
    OpenNurbsScope& operator=(const OpenNurbsScope&) = delete;
};

using detail::FileColor;

}  // namespace

// Frees what was not handed to the model. SetModelObject clears brep and empties the lists as it
// goes, so after a full handover nothing is left to delete here.
KyxRhinoExporter::RhinoExportCrit::~RhinoExportCrit()
{
    delete brep;
    for (auto& [object, shape] : meshes) delete object;
    for (auto& [object, shape] : curves) delete object;
    for (auto& [object, shape] : points) delete object;
    for (auto& [object, shape] : pointClouds) delete object;
}

KyxRhinoExporter::KyxRhinoExporter() = default;
KyxRhinoExporter::~KyxRhinoExporter() = default;

// Returns false for a version outside 1 to 4, and otherwise the result of the write. shapeGuids
// may be null; if given, it receives each source shape with the id of its object. A model without
// a root instance still gives a file, with no objects.
bool KyxRhinoExporter::Export(boost::intrusive_ptr<KymModel> model, const std::wstring& path, int version,
                              ShapeGuids* shapeGuids, bool exportHidden)
{
    // The path is kept because SettleTextureFiles derives the folder for texture files from it.
    m_path = path;
    // Declared before the model, so the model is destroyed first, while the library is still
    // running.
    OpenNurbsScope scope;
    if (version < 1 || version > 4) return false;

    const char comment[] = "Export from Vexo KyxRhinoExporter";
    ON_TextLog log;
    ONX_Model onx;
    // The model's coordinates are millimetres; the library's default unit is the metre.
    onx.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters;
    m_model = &onx;
    // m_model points at a local object, so it must not outlive this call. The guard clears it on
    // return and on an exception alike.
    struct Reset {
        ONX_Model*& model;
        ~Reset() { model = nullptr; }
    } reset{m_model};
    if (auto root = model->GetRootInstance()) ConvertKymInstanceToRhino(root, shapeGuids, exportHidden);
    return onx.Write(path.c_str(), version, comment, &log);
}

// The running number keeps instances of the same name on separate layers. With the counter at 7,
// "Part" becomes "Part_7" and the next instance takes 8.
std::vector<std::wstring> KyxRhinoExporter::GetLayerName(boost::intrusive_ptr<const KymInstance> instance)
{
    return {instance->GetName() + L"_" + std::to_wstring(m_layerCounter++)};
}

// A hidden instance cuts off everything below it unless exportHidden is set. An instance may hold
// both an assembly and a body, and both are converted.
bool KyxRhinoExporter::ConvertKymInstanceToRhino(boost::intrusive_ptr<const KymInstance> instance,
                                                 ShapeGuids* shapeGuids, bool exportHidden)
{
    if (!exportHidden && !instance->IsVisible()) return true;
    if (auto assembly = instance->GetChildAssembly())
        for (const auto& child : assembly->GetChildInstances())
            ConvertKymInstanceToRhino(child, shapeGuids, exportHidden);
    if (auto body = instance->GetChildBody()) ConvertKymBodyToRhino(body, GetLayerName(instance), shapeGuids);
    return true;
}

// Finds or creates each layer along the path and returns the index of the last, or -1 for an empty
// path. In an empty table, {"A", "B"} creates layers 0 and 1 with A as the parent of B; a
// following {"A", "C"} reuses 0 and creates 2.
int KyxRhinoExporter::MakeLayers(const std::vector<std::wstring>& layerPath)
{
    std::wstring key;
    int index = -1;
    ON_UUID parent = ON_nil_uuid;
    for (size_t i = 0; i < layerPath.size(); ++i) {
        if (i > 0) key += kLayerSeparator;
        key += layerPath[i];
        if (auto it = m_layers.find(key); it != m_layers.end()) {
            index = it->second.m_layer_index;
            parent = it->second.m_layer_id;
            continue;
        }
        ON_Layer layer;
        // The count before the append is the place the layer will take, so the stored index
        // matches the table.
        index = m_model->m_layer_table.Count();
        layer.SetLayerIndex(index);
        layer.SetLayerName(layerPath[i].c_str());
        ON_CreateUuid(layer.m_layer_id);
        if (i > 0) layer.m_parent_layer_id = parent;
        parent = layer.m_layer_id;
        m_model->m_layer_table.Append(layer);
        m_layers.emplace(key, layer);
    }
    return index;
}

void KyxRhinoExporter::ConvertKymBodyToRhino(boost::intrusive_ptr<const KymBody> body,
                                             const std::vector<std::wstring>& layerPath, ShapeGuids* shapeGuids)
{
    if (layerPath.empty()) return;
    std::vector<ShapeGroup> groups;
    CollectShapesWithSameColorOrMaterial(body->GetShapes(), groups);
    // Leaving before MakeLayers avoids an empty layer for a body with nothing to export.
    if (groups.empty()) return;
    const int layerIndex = MakeLayers(layerPath);

    for (const auto& [shapes, materialIndex] : groups) {
        // One crit per group means that edges and vertices are shared only among the faces of that
        // group. Faces of different colour or material end up in separate breps.
        RhinoExportCrit crit;
        crit.materialIndex = materialIndex;
        // Within a group it rarely matters which shape sets the colour: colour groups are formed
        // by equal colour, and a valid material index replaces it with that material's diffuse
        // colour. A mesh uses its own material, or the default one, and ends the search.
        for (const auto& shape : shapes) {
            crit.colour = shape->GetColor();
            if (auto mesh = boost::dynamic_pointer_cast<KymMesh>(shape)) {
                auto material = mesh->GetMaterial();
                crit.colour = material && material->GetPrimitive(0) ? material->GetPrimitive(0)->m_diffuse
                                                                    : KymMaterial::GetDefaultMaterial(0).m_diffuse;
                break;
            }
            if (materialIndex >= 0 && materialIndex < m_model->m_material_table.Count())
                crit.colour = m_model->m_material_table[materialIndex].m_diffuse;
        }
        // The kinds tested here must match those let through by
        // CollectShapesWithSameColorOrMaterial. A kind added only there would be grouped and then
        // dropped without a word.
        for (const auto& shape : shapes) {
            if (auto face = boost::dynamic_pointer_cast<const KymFace>(shape))
                ConvertKymFaceToRhino(face, crit);
            else if (auto mesh = boost::dynamic_pointer_cast<const KymMesh>(shape))
                ConvertKymMeshToRhino(mesh, crit);
            else if (auto edge = boost::dynamic_pointer_cast<const KymEdge>(shape))
                ConvertKymEdgeUnderBodyToRhino(edge, crit);
            else if (auto vertex = boost::dynamic_pointer_cast<const KymVertex>(shape))
                ConvertKymVertexUnderBodyToRhino(vertex, crit);
            else if (auto pointSet = boost::dynamic_pointer_cast<const KymPointSet>(shape))
                ConvertKymPointSetToRhino(pointSet, crit);
            else if (auto polyline = boost::dynamic_pointer_cast<const KymPolyline>(shape))
                ConvertKymPolylineToRhino(polyline, crit);
        }
        SetModelObject(crit, layerIndex, shapeGuids);
    }
}

// Sorts the visible shapes into groups, kept in the order in which each first appears. A red edge,
// a face with material 2 and a red vertex give two groups: edge and vertex with -1, then the face
// with 2.
void KyxRhinoExporter::CollectShapesWithSameColorOrMaterial(const std::list<boost::intrusive_ptr<KymShape>>& shapes,
                                                            std::vector<ShapeGroup>& groups)
{
    std::map<unsigned int, size_t> byColor;
    std::map<int, size_t> byMaterial;
    auto join = [&](auto& index, auto key, int value, const boost::intrusive_ptr<KymShape>& shape) {
        // The number of groups is the index the next one will have, so a new key points at the
        // group pushed just below.
        auto [it, added] = index.try_emplace(key, groups.size());
        if (added) groups.push_back({{}, value});
        groups[it->second].first.push_back(shape);
    };
    for (const auto& shape : shapes) {
        if (!shape->IsVisible()) continue;
        const auto face = boost::dynamic_pointer_cast<KymFace>(shape);
        const auto mesh = boost::dynamic_pointer_cast<KymMesh>(shape);
        if (!face && !mesh && !boost::dynamic_pointer_cast<KymEdge>(shape) &&
            !boost::dynamic_pointer_cast<KymVertex>(shape) && !boost::dynamic_pointer_cast<KymPointSet>(shape) &&
            !boost::dynamic_pointer_cast<KymPolyline>(shape))
            continue;
        // A face takes its material from its surface, a mesh from itself. For other shapes, and
        // for a face without a surface, this stays null and the colour decides.
        boost::intrusive_ptr<KymShadingShape> shading;
        if (face)
            shading = face->GetSurface();
        else
            shading = mesh;
        int index = -1;
        if (shading) {
            auto material = shading->GetMaterial();
            if (!material) {
                // A temporary default front material, released after use.
                KymModel* owner = shading->GetModel() ? shading->GetModel() : nullptr;
                boost::intrusive_ptr<KymModel> model(owner);
                if (!model) model = KymModel::CreateModel();
                material = model->Create<KymMaterial>();
                material->SetDefault(0);
            }
            ON_Color colourOut;
            index = ConvertKymMaterialToRhino(material, shading->GetTexture(), shape->GetColor(), colourOut);
        }
        if (index < 0)
            join(byColor, static_cast<unsigned int>(shape->GetColor()), -1, shape);
        else
            join(byMaterial, index, index, shape);
    }
}

// Turns everything in crit into model objects that share one colour, material and layer. The brep
// comes first, then meshes, curves, points and point clouds.
void KyxRhinoExporter::SetModelObject(RhinoExportCrit& crit, int layerIndex, ShapeGuids* shapeGuids)
{
    auto add = [&](ON_Object* object, const ShapePtr& shape) {
        ONX_Model_Object& entry = m_model->m_object_table.AppendNew();
        entry.m_object = object;
        // From here the model deletes the object, so crit must no longer hold it.
        entry.m_bDeleteObject = true;
        auto& a = entry.m_attributes;
        a.SetMaterialSource(1);
        a.SetColorSource(1);
        a.m_color = FileColor(crit.colour);
        a.m_material_index = crit.materialIndex;
        a.m_layer_index = layerIndex;
        // With a callback set, ids come from it, and it must accept a null shape, which is what a
        // brep passes.
        if (m_shapeToUuid)
            a.m_uuid = (*m_shapeToUuid)(shape);
        else
            ON_CreateUuid(a.m_uuid);
        // A brep is built from many faces and has no single source shape, so it is not recorded.
        if (shapeGuids && shape) shapeGuids->emplace_back(shape, a.m_uuid);
    };
    // Each object belongs to the model as soon as its entry exists.
    if (crit.brep) {
        ON_Brep* brep = crit.brep;
        // Cleared before the handover; otherwise crit's destructor would delete the brep a second
        // time.
        crit.brep = nullptr;
        add(brep, nullptr);
    }
    auto hand = [&](auto& list) {
        while (!list.empty()) {
            // The pair is copied, because pop_front destroys the element before add uses its
            // contents.
            auto [object, shape] = list.front();
            list.pop_front();
            add(object, shape);
        }
    };
    hand(crit.meshes);
    hand(crit.curves);
    hand(crit.points);
    hand(crit.pointClouds);
}

}  // namespace Ky

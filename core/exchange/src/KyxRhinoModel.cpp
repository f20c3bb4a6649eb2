// The 3dm reader: building the instance tree from the object table, blocks, materials, textures and units.
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <stdexcept>

#include "KyxBlockPath.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyfoundation/Strings.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymShadingShape.h"
#include "kymodel/KymTexture.h"
#include "kywin32/Utf16.h"
#include "windows.h"

namespace Ky {

namespace {

// The nil id gives empty text, so a layer without a parent shows an empty parent id in the layer
// list. A failed conversion gives empty text as well.
std::wstring UuidText(const ON_UUID& id)
{
    if (ON_UuidIsNil(id)) return {};
    RPC_WSTR text = nullptr;
    if (UuidToStringW(&id, &text) != RPC_S_OK || !text) return {};
    // Copied before the RPC string is released, as `text` must not be read after that.
    std::wstring result(text);
    RpcStringFreeW(&text);
    return result;
}

std::wstring Text(const ON_wString& s)
{
    return std::wstring(static_cast<const wchar_t*>(s));
}

// Exception texts are in the ANSI code page, as the command base reads them.
std::string NarrowText(const ON_wString& s)
{
    std::string narrow;
    ConvertUnicode2MBS(Text(s), narrow);
    return narrow;
}

// Replaces index, diffuse, shine and specular and leaves the rest, so ambient, emission and
// textures stay as GetRenderMaterial filled them.
void SetPlainMaterialColor(ON_Material& material, ON_Color diffuse)
{
    material.SetMaterialIndex(-1);
    material.SetDiffuse(diffuse);
    material.m_shine = 80.64;
    material.SetSpecular(ON_Color(128, 128, 128, 255));
}

// Looks at the first two characters alone: "C:\a.png", "C:a.png", "\\server\a.png" and "/a.png"
// all count as absolute, "maps\a.png" does not.
bool IsWindowsAbsolute(const std::wstring& name)
{
    return (name.size() >= 2 && name[1] == L':') || (!name.empty() && (name[0] == L'\\' || name[0] == L'/'));
}

}  // namespace

// The factor that turns a length of the file into millimetres. Unit systems without a case of
// their own give 1.0, so their numbers are taken as millimetres.
double KyxRhinoIO::MillimetersPerUnit(const ON_3dmUnitsAndTolerances& units)
{
    using US = ON::LengthUnitSystem;
    switch (units.m_unit_system) {
        case US::Microns:
            return 0.001;
        case US::Millimeters:
            return 1.0;
        case US::Centimeters:
            return 10.0;
        case US::Meters:
            return 1000.0;
        case US::Kilometers:
            return 1e6;
        case US::Microinches:
            return 25.4 * 1e-6;
        case US::Mils:
            return 0.0254;
        case US::Inches:
            return 25.4;
        case US::Feet:
            return 12 * 25.4;
        case US::Miles:
            return 1609344.0;
        case US::CustomUnits: {
            // The stored scale is custom units per metre.
            const double perMeter = units.m_custom_unit_scale;
            // Written as a negated comparison so that NaN is caught along with zero and negative
            // scales. With 2 units per metre the factor becomes 1000 / 2 = 500 mm.
            if (!(perMeter > 0.0) || !std::isfinite(perMeter)) return 1.0;
            const double scale = 1000.0 / perMeter;
            // A tiny stored scale can overflow the division: 1000 / 1e-310 is infinite, and 1.0 is
            // taken instead. The factor must stay finite and above zero, since ExpandInstanceRef
            // also divides by it.
            return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
        }
        default:
            return 1.0;
    }
}

// Works on the text of the paths alone and does not look whether the picture exists. With the
// model at "/a/b/c.3dm", "maps\wood.png" becomes "/a/b/maps/wood.png" and "..\wood.png" becomes
// "/a/wood.png".
std::wstring KyxRhinoIO::ResolveTexturePath(const std::wstring& fileName, const std::wstring& filePath)
{
    // Empty and absolute names go back unchanged, backslashes included; joining them to the
    // model's folder would make a path the file never named.
    if (fileName.empty() || IsWindowsAbsolute(fileName)) return fileName;
    std::wstring relative = fileName;
    for (wchar_t& c : relative)
        if (c == L'\\') c = L'/';
    const std::filesystem::path folder = kywin32::ToFsPath(filePath).parent_path();
    return kywin32::FromFsPath((folder / kywin32::ToFsPath(relative)).lexically_normal());
}

// Has to run before the first object is converted: points, meshes and block transforms all use
// m_unitScale.
void KyxRhinoIO::SetupUnitScale()
{
    m_unitScale = MillimetersPerUnit(m_onxModel->m_settings.m_ModelUnitsAndTolerances);
}

// Gives one name per layer, in table order, so that a name's position is its layer's position.
// Names that are not empty are kept as they stand, duplicates included; the rest are made up from
// the position and the names before them.
std::vector<std::wstring> KyxRhinoIO::LayerNamesAsRead(const ON_ObjectArray<ON_Layer>& layers)
{
    std::vector<std::wstring> names;
    const auto same = [](const std::wstring& a, const std::wstring& b) {
        return ON_wString(a.c_str()).CompareNoCase(b.c_str()) == 0;
    };
    // Whether an earlier layer under `parent` has the name, letter case aside.
    const auto taken = [&](const std::wstring& name, const ON_UUID& parent) {
        // `names` holds just the layers already handled, so its length limits the search to
        // earlier layers, and a later layer cannot change the name of an earlier one.
        for (size_t j = 0; j < names.size(); ++j)
            if (layers[static_cast<int>(j)].m_parent_layer_id == parent && same(names[j], name)) return true;
        return false;
    };
    for (int i = 0; i < layers.Count(); ++i) {
        std::wstring name = Text(layers[i].m_name);
        // Example: the third layer has no name, so n starts at 3. If an earlier top layer is
        // called "layer 03", n moves on to 4 and the name is "Layer 04". If the layer has a parent
        // and an earlier child of that parent is already "Layer 04", it becomes "Layer 04 04".
        if (name.empty()) {
            // "Layer NN" after the index (two digits at least), the number moved on past the names of earlier top
            // layers; when an earlier sibling has that name, the number once more after a blank.
            int n = i + 1;
            const auto numbered = [](int k) { return (k < 10 ? L"0" : L"") + std::to_wstring(k); };
            while (taken(L"Layer " + numbered(n), ON_nil_uuid)) ++n;
            name = L"Layer " + numbered(n);
            if (!ON_UuidIsNil(layers[i].m_parent_layer_id) && taken(name, layers[i].m_parent_layer_id))
                name += L" " + numbered(n);
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Names are worked out on first use and kept, since each made-up name needs a search through the
// earlier ones. Import empties the list for each file; the length test alone would not notice
// another file with as many layers. The index is not checked here, so callers pass one within the
// table.
const std::wstring& KyxRhinoIO::LayerName(int layerIndex)
{
    const ON_ObjectArray<ON_Layer>& layers = m_onxModel->m_layer_table;
    if (m_layerNames.size() != static_cast<size_t>(layers.Count())) m_layerNames = LayerNamesAsRead(layers);
    return m_layerNames[static_cast<size_t>(layerIndex)];
}

// Entries follow the layer table, so the layer index stored in the extra info of a body is also
// the position in this list.
void KyxRhinoIO::ConvertLayerInfo(std::vector<LayerInfo>& layers)
{
    layers.clear();
    for (int i = 0; i < m_onxModel->m_layer_table.Count(); ++i) {
        const ON_Layer& layer = m_onxModel->m_layer_table[i];
        layers.push_back({UuidText(layer.m_layer_id), UuidText(layer.m_parent_layer_id), LayerName(i)});
    }
}

// Searches by the index a layer carries, not by its position in the table, and gives null when no
// layer carries it.
const ON_Layer* KyxRhinoIO::GetLayer(const ON_ObjectArray<ON_Layer>& layers, int layerIndex)
{
    for (int i = 0; i < layers.Count(); ++i)
        if (layers[i].LayerIndex() == layerIndex) return &layers[i];
    return nullptr;
}

// Two passes over the object table. The first converts the members of block definitions and keeps
// them in m_idefInstances; the second converts the model's own objects and copies those members
// wherever a reference places them. The order matters, because a reference can stand in the table
// before the members it needs.
void KyxRhinoIO::ConvertRhinoToKym()
{
    SetupUnitScale();
    auto root = m_targetModel->GetRootInstance();
    auto top = root ? root->GetChildAssembly() : nullptr;
    // Import catches this and throws it on with the file's name added.
    if (!top) throw std::runtime_error("cannot find top asm. invalid model structure.");
    // What the file holds but no conversion takes: lights, and objects of classes openNURBS here does not read.
    m_placements = 0;
    m_leftOut.Add(KyxLeftOut::Kind::Light, m_onxModel->m_light_count);
    for (const auto& [type, count] : m_onxModel->m_unread_objects) m_leftOut.AddObject(type, count);

    const ON_ObjectArray<ON_Layer>& layers = m_onxModel->m_layer_table;
    const ON_ObjectArray<ON_Material>& materials = m_onxModel->m_material_table;
    const ON_ClassArray<ONX_Model_Object>& objects = m_onxModel->m_object_table;

    // Holds the converted members as patterns. It is not put under the root here; what reaches the
    // model's tree are the copies that ExpandInstanceRef makes.
    auto definitions = m_targetModel->Create<KymAssembly>();
    // Members are all converted with an empty name into one assembly. Without the flag,
    // CreateInstance in sharing mode would put them into a single instance, and the blocks could
    // no longer be told apart.
    m_inDefinitionPass = true;
    for (int i = 0; i < objects.Count(); ++i) {
        const ONX_Model_Object& entry = objects[i];
        if (!entry.m_attributes.IsInstanceDefinitionObject()) continue;
        SetupCurMaterial(entry.m_attributes);
        // The key is the position in the object table, the same number that ObjectIndex returns
        // for a member's id during expansion. An object that converts to nothing leaves an empty
        // list, which places nothing.
        auto& list = m_idefInstances[i];
        ConvertRhinoObjectToKym(entry.m_object, definitions, std::wstring(), entry.m_attributes, layers, materials,
                                true, list);
    }
    m_inDefinitionPass = false;

    std::map<std::wstring, long long> nameCounts;
    for (int i = 0; i < objects.Count(); ++i) {
        const ONX_Model_Object& entry = objects[i];
        const ON_3dmObjectAttributes& attributes = entry.m_attributes;
        // Already converted in the first pass; taken here too, a member would also appear once at
        // the place where its definition was drawn.
        if (attributes.IsInstanceDefinitionObject()) continue;
        const int layerIndex = attributes.m_layer_index;
        // The layer table and LayerName are indexed directly below, so an index outside the table
        // has to stop here.
        if (layerIndex < 0 || layerIndex >= layers.Count()) {
            m_leftOut.Add(KyxLeftOut::Kind::ObjectWithoutLayer);
            continue;
        }
        SetupCurMaterial(attributes);
        const ON_Layer& layer = layers[layerIndex];
        // Hidden objects are converted like the others and only marked invisible afterwards.
        const bool visible = attributes.IsVisible() && layer.IsVisible();
        const std::wstring layerName = LayerName(layerIndex);
        std::wstring name = layerName;
        // Without sharing, the first object on layer "Walls" is named "Walls", the third "Walls
        // (3)". An object that gives no instance still uses up its number. With sharing the name
        // stays the bare layer name, because CreateInstance finds the common instance by it.
        if (!m_sharedInstances) {
            const long long count = ++nameCounts[layerName];
            if (count > 1) name += L" (" + std::to_wstring(count) + L")";
        }
        std::vector<boost::intrusive_ptr<KymInstance>> instances;
        ConvertRhinoObjectToKym(entry.m_object, top, name, attributes, layers, materials, false, instances);
        // A block reference can give many instances. Each of them takes visibility, name and extra
        // info from the reference, not from the member it was copied from.
        for (const auto& instance : instances) {
            instance->SetVisible(visible);
            auto body = instance->GetChildBody();
            if (!body) continue;
            body->SetName(Text(attributes.m_name));
            // Keyed by the bare body pointer, which does not keep the body alive: the entries are
            // of use only while the model holds its bodies.
            if (m_extraInfo)
                (*m_extraInfo)[body.get()] = {layerIndex, layerName, Text(attributes.m_name),
                                              UuidText(attributes.m_uuid), Text(attributes.m_url)};
        }
    }
}

// Converts one object by its type and appends what it gives to `instances`. True means that the
// type was handled, which does not promise a new instance; what is refused for its type, class or
// layer goes into the left-out counts, save for a nested reference without a layer.
bool KyxRhinoIO::ConvertRhinoObjectToKym(const ON_Object* object, boost::intrusive_ptr<KymAssembly> assembly,
                                         const std::wstring& name, const ON_3dmObjectAttributes& attributes,
                                         const ON_ObjectArray<ON_Layer>& layers, const ON_ObjectArray<ON_Material>&,
                                         bool inDefinition, std::vector<boost::intrusive_ptr<KymInstance>>& instances)
{
    const ON_Layer* layer = GetLayer(layers, attributes.m_layer_index);
    // Without an object there is no type to count it under, so nothing is recorded.
    if (!object) return false;
    if (!layer) {
        // A reference inside a definition is followed by the expansion whatever its layer.
        if (!inDefinition || object->ObjectType() != ON::instance_reference)
            m_leftOut.Add(KyxLeftOut::Kind::ObjectWithoutLayer);
        return false;
    }
    // A null instance, as from a surface that yields no mesh, is kept out of the list, so callers
    // can use the entries without a test.
    auto take = [&](boost::intrusive_ptr<KymInstance> instance) {
        if (instance) instances.push_back(std::move(instance));
        return true;
    };
    auto leaveOut = [&] {
        m_leftOut.AddObject(object->ObjectType());
        return false;
    };
    // The type names a family and Cast then asks for the class itself. Point sets need both casts,
    // since clouds and grids share one type.
    switch (object->ObjectType()) {
        case ON::point_object:
            if (const ON_Point* point = ON_Point::Cast(object))
                return take(ConvertRhinoPointToKym(*point, assembly, name));
            return leaveOut();
        case ON::pointset_object:
            if (const ON_PointCloud* cloud = ON_PointCloud::Cast(object))
                return take(ConvertRhinoPointCloudToKym(*cloud, assembly, name));
            if (const ON_PointGrid* grid = ON_PointGrid::Cast(object))
                return take(ConvertRhinoPointGridToKym(*grid, assembly, name));
            return leaveOut();
        case ON::curve_object:
            if (!m_convertCurve) return leaveOut();
            if (const ON_Curve* curve = ON_Curve::Cast(object))
                return take(ConvertRhinoCurveObjectToKym(*curve, assembly, name));
            return leaveOut();
        case ON::surface_object:
            if (!m_convertSurface) return leaveOut();
            if (const ON_Surface* surface = ON_Surface::Cast(object))
                return take(ConvertRhinoSurfaceToKym(*surface, layer, assembly, name));
            return leaveOut();
        case ON::brep_object:
            if (const ON_Brep* brep = ON_Brep::Cast(object)) return take(ConvertRhinoBrepToKym(*brep, assembly, name));
            return leaveOut();
        case ON::mesh_object:
            if (const ON_Mesh* mesh = ON_Mesh::Cast(object))
                return take(ConvertRhinoMeshToKym(*mesh, layer, assembly, name));
            return leaveOut();
        case ON::instance_reference:
            // References inside a definition are followed when a reference in the model places that definition.
            if (inDefinition) return true;
            if (const ON_InstanceRef* reference = ON_InstanceRef::Cast(object))
                ExpandInstanceRef(*reference, assembly, instances);
            return true;
        default:
            return leaveOut();
    }
}

// Walks the block tree twice, first to count and then to copy, each time with a path of its own.
// The count runs on over all references of the file, so many modest blocks can reach the limit
// together.
void KyxRhinoIO::ExpandInstanceRef(const ON_InstanceRef& reference, boost::intrusive_ptr<KymAssembly> assembly,
                                   std::vector<boost::intrusive_ptr<KymInstance>>& instances)
{
    // Counted first, so that a refused block places nothing.
    KyxBlockPath counting;
    CountPlacements(reference, counting);
    KyxBlockPath path;
    ExpandInstanceRef(reference, path, assembly, instances);
}

// Follows the same members as the expansion below, and a change to what one of them follows or
// skips belongs in both. Missing and linked blocks return without a record here, because the
// second walk records them and they would otherwise count twice.
void KyxRhinoIO::CountPlacements(const ON_InstanceRef& reference, KyxBlockPath& path)
{
    const int definitionIndex = m_onxModel->IDefIndex(reference.m_instance_definition_uuid);
    if (definitionIndex < 0) return;
    const ON_InstanceDefinition& definition = m_onxModel->m_idef_table[definitionIndex];
    if (definition.m_idef_update_type != ON_InstanceDefinition::static_def) return;
    // Nested blocks multiply: every reference followed and every copy counts, so that a small file can neither
    // fill memory nor keep the reader walking.
    const auto place = [&](long long n) {
        m_placements += n;
        // Tested at each addition, so the walk ends as soon as the limit is passed; exactly
        // kMaxBlockPlacements is still allowed. The message names the block being counted at that
        // moment, which may be nested deep inside the one the model refers to.
        if (m_placements > kMaxBlockPlacements)
            throw std::runtime_error("block definition \"" + NarrowText(definition.m_name) + "\" places more than " +
                                     std::to_string(kMaxBlockPlacements) + " objects");
    };
    // The reference itself counts as one, so that blocks with no members still use up the limit. A
    // block with two members of one instance each costs 1 + 2 = 3; a block that refers to it ten
    // times costs 1 + 10 * 3 = 31.
    place(1);
    // The identity is enough here, as counting moves nothing.
    path.Enter(definitionIndex, Text(definition.m_name), ON_Xform(1.0));
    const ON_ClassArray<ONX_Model_Object>& objects = m_onxModel->m_object_table;
    for (int m = 0; m < definition.m_object_uuid.Count(); ++m) {
        const int objectIndex = m_onxModel->ObjectIndex(definition.m_object_uuid[m]);
        if (objectIndex >= 0 && objectIndex < objects.Count())
            if (const ON_InstanceRef* nested = ON_InstanceRef::Cast(objects[objectIndex].m_object)) {
                CountPlacements(*nested, path);
                continue;
            }
        // The keys are positions in the object table, so an id that the table does not hold finds
        // no entry and adds nothing.
        if (const auto found = m_idefInstances.find(objectIndex); found != m_idefInstances.end())
            place(static_cast<long long>(found->second.size()));
    }
    path.Leave();
}

// Copies the members of one block and calls itself for nested references. The copies of all levels
// go straight into the same assembly, so the tree does not mirror the nesting of the blocks.
void KyxRhinoIO::ExpandInstanceRef(const ON_InstanceRef& reference, KyxBlockPath& path,
                                   boost::intrusive_ptr<KymAssembly> assembly,
                                   std::vector<boost::intrusive_ptr<KymInstance>>& instances)
{
    const int definitionIndex = m_onxModel->IDefIndex(reference.m_instance_definition_uuid);
    if (definitionIndex < 0) {
        m_leftOut.Add(KyxLeftOut::Kind::MissingBlock);
        return;
    }
    const ON_InstanceDefinition& definition = m_onxModel->m_idef_table[definitionIndex];
    // Only static definitions are expanded (the archive reads embedded ones as static); linked ones come from other
    // files.
    if (definition.m_idef_update_type != ON_InstanceDefinition::static_def) {
        m_leftOut.Add(KyxLeftOut::Kind::LinkedBlock);
        return;
    }
    // The members are in millimetres already: the transform is carried over to them (S X S^-1).
    const ON_Xform scale = ON_Xform::DiagonalTransformation(m_unitScale);
    // Example in inches, with a reference that moves by 2 along x: a member point at 1 inch is
    // held as 25.4 mm. Unscaling gives 1, the move 3, scaling 76.2 mm. Applied directly, the move
    // would have been 2 mm.
    const ON_Xform unscale = ON_Xform::DiagonalTransformation(1.0 / m_unitScale);
    // Only this reference's own transform goes in. The path carries those of the enclosing
    // references, and its Transform() is what the members receive below.
    path.Enter(definitionIndex, Text(definition.m_name), scale * reference.m_xform * unscale);
    const ON_ClassArray<ONX_Model_Object>& objects = m_onxModel->m_object_table;
    for (int m = 0; m < definition.m_object_uuid.Count(); ++m) {
        const int objectIndex = m_onxModel->ObjectIndex(definition.m_object_uuid[m]);
        if (objectIndex >= 0 && objectIndex < objects.Count())
            if (const ON_InstanceRef* nested = ON_InstanceRef::Cast(objects[objectIndex].m_object)) {
                ExpandInstanceRef(*nested, path, assembly, instances);
                continue;
            }
        const auto found = m_idefInstances.find(objectIndex);
        if (found == m_idefInstances.end()) continue;
        for (const auto& source : found->second) {
            // Each placement works on a duplicate, as the converted member stays in
            // m_idefInstances for further references to the same block.
            boost::intrusive_ptr<KymInstance> copy(static_cast<KymInstance*>(source->Duplicate(nullptr).get()));
            KyaElementCollectVisitor<KymBody> bodies;
            copy->Traverse(bodies);
            // The placement is worked into the bodies themselves, after the traversal has finished
            // collecting them.
            for (const auto& body : bodies.m_elements) body->Transform(path.Transform());
            assembly->AddChildInstance(copy, false);
            // Handed back so that ConvertRhinoToKym can set visibility, name and extra info on the
            // copies.
            instances.push_back(copy);
        }
    }
    // Pairs with the Enter above, so that the next member of the enclosing block does not go on
    // with this block's transform.
    path.Leave();
}

// Gives the instance whose body takes the converted shape. In sharing mode, objects with the same
// assembly and name get the same instance: two meshes on layer "Walls" become two shapes in one
// body.
boost::intrusive_ptr<KymInstance> KyxRhinoIO::CreateInstance(boost::intrusive_ptr<KymAssembly> assembly,
                                                             const std::wstring& name)
{
    auto create = [&] {
        KymModel* model = assembly->GetModel();
        auto instance = model->Create<KymInstance>();
        instance->SetName(name);
        assembly->AddChildInstance(instance, false);
        instance->SetChildBody(model->Create<KymBody>());
        return instance;
    };
    if (!m_sharedInstances || m_inDefinitionPass) return create();
    // The lookup adds a null entry for a new pair, and the reference lets the next line fill it in
    // place.
    auto& shared = (*m_sharedInstances)[{assembly, name}];
    if (!shared) shared = create();
    return shared;
}

// Must run before the object is converted, since the mesh conversion attaches m_curMaterial to its
// shape. Each object gets a new material, because that conversion may go on to change it, for
// example by emptying its texture list.
void KyxRhinoIO::SetupCurMaterial(const ON_3dmObjectAttributes& attributes)
{
    m_curMaterial = m_targetModel->Create<KymMaterial>();
    auto material = m_curMaterial->GetModifiablePrimitive(0);
    // Primitive 0 may still be absent in a new material; SetDefault supplies it, so the lines
    // below have one to fill.
    if (!material) {
        m_curMaterial->SetDefault(0);
        material = m_curMaterial->GetModifiablePrimitive(0);
    }
    // Comes before the colour source is looked at: it fills the whole material, and the plain
    // colours then replace parts of it.
    m_onxModel->GetRenderMaterial(attributes, *material);
    const ON_ObjectArray<ON_Layer>& layers = m_onxModel->m_layer_table;
    switch (attributes.ColorSource()) {
        case ON::color_from_layer: {
            const int index = attributes.m_layer_index;
            // The layer's colour counts only where the layer has no render material (index -1);
            // otherwise the material fetched above stands.
            if (index >= 0 && index < layers.Count() && layers[index].RenderMaterialIndex() == -1)
                SetPlainMaterialColor(*material, layers[index].Color());
            break;
        }
        case ON::color_from_object:
            SetPlainMaterialColor(*material, attributes.m_color);
            break;
        default:
            break;
    }
    // Comes last so that it also covers the colours set just above. The file's alpha means
    // transparency and ours opacity, so an opaque colour stored with alpha 0 would otherwise turn
    // out invisible.
    for (ON_Color* color : {&material->m_ambient, &material->m_diffuse, &material->m_emission, &material->m_specular,
                            &material->m_reflection})
        color->SetAlpha(255);
}

// Picks one texture for the shape: the first bitmap texture, or the first entry of the list when
// there is no bitmap.
void KyxRhinoIO::ApplyTextureRule(KymShadingShape& shape)
{
    auto material = m_curMaterial->GetPrimitive(0);
    if (!material || material->m_textures.Count() == 0) return;
    const ON_Texture* chosen = &material->m_textures[0];
    for (int i = 0; i < material->m_textures.Count(); ++i)
        if (material->m_textures[i].m_type == ON_Texture::bitmap_texture) {
            chosen = &material->m_textures[i];
            break;
        }
    // `chosen` points into the material's own list, so the texture is converted here, before the
    // caller empties that list.
    shape.SetTexture(ConvertRhinoTextureToKym(*chosen));
    if (static_cast<unsigned int>(material->m_ambient) == 0)
        m_curMaterial->GetModifiablePrimitive(0)->SetAmbient(ON_Color(255, 255, 255, 255));
}

// Stores the resolved path and reads no picture. Without a model path the folder is empty, and a
// relative name stays relative.
boost::intrusive_ptr<KymTexture> KyxRhinoIO::ConvertRhinoTextureToKym(const ON_Texture& texture)
{
    auto result = m_targetModel->Create<KymFileTexture>();
    result->SetTextureFilePath(ResolveTexturePath(Text(texture.m_filename), m_filePath ? m_filePath : L""));
    return result;
}

}  // namespace Ky

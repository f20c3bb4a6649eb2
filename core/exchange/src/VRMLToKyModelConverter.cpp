// The walk over a parsed VRML scene: grouping nodes and shapes into instances, assemblies and bodies, Transform
// nodes into instance transforms, then every transform applied to the geometry.
#include "kyexchange/VRMLToKyModelConverter.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "VRMLExpansion.h"
#include "kyexchange/VRMLImporter.h"
#include "kyfoundation/Matrix.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymShape.h"
#include "kymodel/KymTexture.h"

namespace Ky::VRMLImporterNS {

// Takes over the model pointer and the unit; the copy starts with an empty error log, because a
// string stream cannot be copied.
VRMLToKyModelConverter::VRMLToKyModelConverter(const VRMLToKyModelConverter& other)
    : m_model(other.m_model), m_unit(other.m_unit)
{
}

VRMLToKyModelConverter& VRMLToKyModelConverter::operator=(const VRMLToKyModelConverter& other)
{
    m_model = other.m_model;
    m_unit = other.m_unit;
    return *this;
}

VRMLToKyModelConverter::~VRMLToKyModelConverter() = default;

boost::intrusive_ptr<KymInstance> VRMLToKyModelConverter::Convert(const VRMLImporter* importer,
                                                                  boost::intrusive_ptr<KymModel> model)
{
    // str() replaces the text but leaves the stream's state flags alone, so clear() is needed too;
    // a failure flag from an earlier run would swallow later messages.
    m_errLog.str(std::wstring());
    m_errLog.clear();
    const auto root = model->GetRootInstance();
    const auto rootAssembly = root ? root->GetChildAssembly() : nullptr;
    if (!rootAssembly) throw std::runtime_error("model without a root assembly");
    const std::uint64_t limit = ExpansionLimit(*importer);
    // ConvertNode converts a node again each time it is reached, so a small file that reuses nodes
    // can grow large. The check comes before anything is created in the model. Passing limit + 1
    // leaves room for a result above limit.
    if (ExpandedSize(importer->GetRootNode(), limit + 1) > limit) throw std::runtime_error("vrml scene too large");

    // Lets go of the model on return and on a throw alike, so the converter does not keep it alive
    // after Convert.
    struct ModelReset {
        boost::intrusive_ptr<KymModel>& model;
        ~ModelReset() { model = nullptr; }
    } reset{m_model};
    m_model = model;
    auto top = model->Create<KymInstance>();
    for (const auto& node : importer->GetRootNode()) ConvertNode(importer, node, top);
    // Attached once all nodes are converted, so a throw on the way leaves no half-built scene
    // under the root.
    rootAssembly->AddChildInstance(top, false);
    // The unit is the outermost factor, so it scales the translations of the nodes as well as
    // their points.
    FlattenTransform(top, ON_Xform(m_unit));
    return top;
}

// Works depth first. A node for which CreateKymObject makes nothing is passed over together with
// its children, without a log entry.
void VRMLToKyModelConverter::ConvertNode(const VRMLImporter* importer, NodePtr node,
                                         boost::intrusive_ptr<KymInstance> parent)
{
    if (!node) return;
    std::vector<boost::intrusive_ptr<KymObject>> objects;
    CreateKymObject(importer, node, objects);
    if (objects.size() == 1 && objects.front()->IsKindOf(RUNTIME_CLASS(KymInstance))) {
        boost::intrusive_ptr<KymInstance> instance(static_cast<KymInstance*>(objects.front().get()));
        AddInstanceToParent(instance, parent);
        for (const auto& [name, value] : node->m_fields) {
            std::wstring type;
            if (!importer->FindFieldType(node->m_typeName, name, type) || type != L"MFNode") continue;
            try {
                // The cast throws if value holds another type. A bad cast that escapes the
                // conversion of a child lands in the same handler, so the siblings after that
                // child are skipped as well.
                for (const auto& child : boost::any_cast<const std::vector<NodePtr>&>(value))
                    ConvertNode(importer, child, instance);
            } catch (const boost::bad_any_cast&) {
                m_errLog << L"Skipped the rest of " << node->m_typeName << L"." << name
                         << L": a value of another type. ";
            }
        }
        return;
    }
    for (const auto& object : objects)
        if (object->IsKindOf(RUNTIME_CLASS(KymShape)))
            AddShapeToParent(boost::intrusive_ptr<KymShape>(static_cast<KymShape*>(object.get())), parent);
}

bool VRMLToKyModelConverter::CreateKymObject(const VRMLImporter* importer, NodePtr node,
                                             std::vector<boost::intrusive_ptr<KymObject>>& objects)
{
    objects.clear();
    if (node->m_typeName == L"Transform") {
        auto instance = m_model->Create<KymInstance>();
        ConvertTransform(importer, node, instance);
        objects.push_back(instance);
    } else if (node->m_typeName == L"Group" || node->m_typeName == L"Anchor") {
        objects.push_back(m_model->Create<KymInstance>());
    } else if (node->m_typeName == L"Shape") {
        // The result is ignored on purpose of the rule below: whatever was pushed into objects
        // counts, even when ConvertShape returned false.
        ConvertShape(importer, node, m_model, objects, m_errLog);
    }
    return !objects.empty();
}

void AddInstanceToParent(boost::intrusive_ptr<KymInstance> child, boost::intrusive_ptr<KymInstance> parent)
{
    if (auto assembly = parent->GetChildAssembly()) {
        assembly->AddChildInstance(child, false);
        return;
    }
    KymModel* model = parent->GetModel();
    auto body = parent->GetChildBody();
    auto assembly = model->Create<KymAssembly>();
    if (body) {
        parent->EraseChild();
        auto holder = model->Create<KymInstance>();
        holder->SetChildBody(body);
        assembly->AddChildInstance(holder, false);
    }
    parent->SetChildAssembly(assembly);
    assembly->AddChildInstance(child, false);
}

// Without a body on the parent, each shape gets an instance and a body of its own: a Group with
// two meshes becomes an assembly of two instances.
void AddShapeToParent(boost::intrusive_ptr<KymShape> shape, boost::intrusive_ptr<KymInstance> parent)
{
    if (auto body = parent->GetChildBody()) {
        body->AddShape(shape);
        return;
    }
    KymModel* model = parent->GetModel();
    auto assembly = parent->GetChildAssembly();
    if (!assembly) {
        assembly = model->Create<KymAssembly>();
        parent->SetChildAssembly(assembly);
    }
    auto instance = model->Create<KymInstance>();
    assembly->AddChildInstance(instance, false);
    auto body = model->Create<KymBody>();
    instance->SetChildBody(body);
    body->AddShape(shape);
}

bool ConvertShape(const VRMLImporter* importer, NodePtr node, boost::intrusive_ptr<KymModel> model,
                  std::vector<boost::intrusive_ptr<KymObject>>& objects, std::wostream& log)
{
    const auto written = node->m_fields.find(L"geometry");
    if (written == node->m_fields.end()) return false;
    const auto* geometryPtr = boost::any_cast<NodePtr>(&written->second);
    if (!geometryPtr || !*geometryPtr) return false;
    const NodePtr geometry = *geometryPtr;
    const auto appearanceField = node->m_fields.find(L"appearance");
    const NodePtr* appearance =
        appearanceField == node->m_fields.end() ? nullptr : boost::any_cast<NodePtr>(&appearanceField->second);
    const bool appearanceOfOtherType = appearanceField != node->m_fields.end() && !appearance;
    if (geometry->m_typeName == L"IndexedFaceSet") {
        auto mesh = ConvertIndexedFaceSet(importer, model, geometry, log);
        if (!mesh) return false;
        objects.push_back(mesh);
        // The mesh is already in objects, so it is kept, just without material and texture.
        if (appearanceOfOtherType) return false;
        if (appearance && *appearance) {
            mesh->SetMaterial(ConvertMaterial(importer, model, *appearance, log));
            mesh->SetTexture(ConvertTexture(importer, model, *appearance, log));
        }
    } else if (geometry->m_typeName == L"IndexedLineSet") {
        std::vector<boost::intrusive_ptr<KymPolyline>> lines;
        if (!ConvertIndexedLineSet(importer, model, geometry, lines)) return false;
        objects.insert(objects.end(), lines.begin(), lines.end());
        if (appearanceOfOtherType) return false;
        if (appearance && *appearance) {
            if (const auto material = ConvertMaterial(importer, model, *appearance, log)) {
                // VRML lines are not lit, so their colour comes from the emissive part of the
                // material.
                const ON_Color emission = material->GetPrimitive(0)->Emission();
                for (const auto& line : lines) line->SetColor(emission);
            }
        }
    } else if (geometry->m_typeName == L"PointSet") {
        auto points = ConvertPointSet(importer, model, geometry);
        if (!points) return false;
        objects.push_back(points);
    } else {
        return false;
    }
    return true;
}

// Builds T * C * R * SR * S * SR^-1 * C^-1, whose rightmost factor acts on a point first. With
// center (1, 0, 0) and scale 2, the point (2, 0, 0) goes to 1, then 2, then 3 on x, while the
// center itself stays put.
void ConvertTransform(const VRMLImporter* importer, NodePtr node, boost::intrusive_ptr<KymInstance> instance)
{
    SFVec3f center{}, scale{}, translation{};
    SFRotation rotation, scaleOrientation;
    try {
        GetFieldValue(importer, node, L"center", center);
        GetFieldValue(importer, node, L"rotation", rotation);
        GetFieldValue(importer, node, L"scale", scale);
        GetFieldValue(importer, node, L"scaleOrientation", scaleOrientation);
        GetFieldValue(importer, node, L"translation", translation);
    } catch (const boost::bad_any_cast&) {
        // One field of another type drops the whole transform, so no partly read one is ever set.
        return;
    }
    const auto f = [](double v) { return static_cast<float>(v); };
    // A rotation about no axis turns nothing.
    const auto rotate = [&](const SFRotation& r) {
        // The test runs on the float values, so an axis too small for float also counts as none.
        const vector3 axis(f(r.x), f(r.y), f(r.z));
        if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) return IdentityMatrix44();
        return RotateRadMatrix44(axis, f(r.angle));
    };
    const matrix44 C = TranslateMatrix44(f(center.x), f(center.y), f(center.z));
    const matrix44 R = rotate(rotation);
    const matrix44 S = ScaleMatrix44(f(scale.x), f(scale.y), f(scale.z), 1.0f);
    const matrix44 SR = rotate(scaleOrientation);
    matrix44 M = TranslateMatrix44(f(translation.x), f(translation.y), f(translation.z));
    M *= C;
    M *= R;
    M *= SR;
    M *= S;
    M *= InvertMatrix44(SR);
    M *= InvertMatrix44(C);
    ON_Xform xform(0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) xform.m_xform[r][c] = static_cast<double>(M.at(r, c));
    if (!xform.IsIdentity(0.0)) instance->SetTransform(xform);
}

// Moves the transforms from the instances into the geometry. The parent's matrix stands on the
// left, so an instance's own transform acts first: with a unit of 10 and an own shift of 1 on x,
// the origin ends at 10. A body reached through two instances would be transformed twice, so each
// needs its own.
void FlattenTransform(boost::intrusive_ptr<KymInstance> instance, const ON_Xform& xform)
{
    ON_Xform combined = xform;
    if (const auto& own = instance->GetTransform()) combined = xform * *own;
    // Cleared only after combined has taken it in; left in place, it would act a second time on
    // the moved geometry.
    instance->SetTransform(boost::none);
    if (const auto assembly = instance->GetChildAssembly()) {
        for (const auto& child : assembly->GetChildInstances()) FlattenTransform(child, combined);
        return;
    }
    if (combined.IsIdentity(0.0)) return;
    if (const auto body = instance->GetChildBody()) {
        for (const auto& shape : body->GetShapes()) {
            // A fresh set for each shape, so entries made for one do not affect the next.
            std::set<void*> done;
            shape->Transform(combined, done);
        }
    }
}

}  // namespace Ky::VRMLImporterNS

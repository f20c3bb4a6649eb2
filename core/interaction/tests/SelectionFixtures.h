#pragma once
// Small models for the selection tests: meshes, point sets and line sets in bodies placed by instances.
#include <KyaMeshPrimitive.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymLineSet.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPointSet.h>
#include <kyrender/KyvSelectionInfo.h>
#include <kyrender/KyvSelectionPortion.h>

#include <functional>
#include <memory>
#include <vector>

namespace KyTest {

// A mesh shape of a box (12 triangles, 8 vertices, 18 edges) in a body of its own, placed once.
inline boost::intrusive_ptr<Ky::KymMesh> AddBoxMesh(Ky::KymModel& model)
{
    auto mesh = model.Create<Ky::KymMesh>();
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    primitive->MergeSameData();
    mesh->SetPrimitive(primitive);
    auto body = model.Create<Ky::KymBody>();
    body->AddShape(mesh);
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    return mesh;
}

inline Ky::KyvSelectionInfo::StampFunction ChangedCount()
{
    return std::bind(&Ky::KymObject::GetChangedCount, std::placeholders::_1);
}

// A record of `shape` with `path` and `portion`, stamped by the change count.
inline Ky::KyvSelectionInfo Record(boost::intrusive_ptr<Ky::KymShape> shape,
                                   std::vector<boost::intrusive_ptr<Ky::KymInstance>> path = {},
                                   std::shared_ptr<Ky::KyvSelectionPortion> portion = nullptr)
{
    Ky::KyvSelectionInfo info;
    info.SetElement(shape, ChangedCount());
    info.SetInstancePath(path);
    info.SetPortion(std::move(portion));
    return info;
}

// A portion of class P holding `ids`.
template <class P, class Id = typename P::IdType>
std::shared_ptr<P> Portion(std::vector<Id> ids)
{
    auto portion = std::make_shared<P>();
    portion->SetIds(std::move(ids));
    return portion;
}

template <class Id>
std::vector<Id> IdsOf(const std::shared_ptr<Ky::KyvSelectionPortion>& portion)
{
    auto* p = dynamic_cast<Ky::KyvSelectionPortionCommonImpl<Id>*>(portion.get());
    return p ? p->GetIds() : std::vector<Id>{};
}

}  // namespace KyTest

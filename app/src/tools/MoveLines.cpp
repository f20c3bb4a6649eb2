#include "merovant/MoveLines.h"

#include <kymodel/KymInstance.h>

#include <stdexcept>
#include <vector>

#include "merovant/BOMInstance.h"

boost::intrusive_ptr<Ky::KymInstance> GetWorkInstance(boost::intrusive_ptr<Ky::KymModel> model, bool create)
{
    if (!model) return nullptr;
    const auto root = model->GetRootInstance();
    if (!root) return nullptr;
    auto assembly = root->GetChildAssembly();
    if (!assembly) {
        if (!create) return nullptr;
        assembly = model->Create<Ky::KymAssembly>();
        root->SetChildAssembly(assembly);
    }
    for (const auto& child : assembly->GetChildInstances())
        if (child && child->GetName() == kWorkInstanceName) return child;
    if (!create) return nullptr;
    auto work = model->Create<Ky::KymInstance>();
    work->SetName(std::wstring(kWorkInstanceName));
    assembly->AddChildInstance(work, false);
    return work;
}

boost::intrusive_ptr<Ky::KymBody> GetOrCreateChildBody(boost::intrusive_ptr<Ky::KymModel> model, bool create)
{
    const auto work = GetWorkInstance(model, create);
    if (!work) return nullptr;
    auto body = work->GetChildBody();
    if (body || !create) return body;
    body = model->Create<Ky::KymBody>();
    work->SetChildBody(body);
    return body;
}

boost::intrusive_ptr<Ky::KymPolyline> CreateMoveLinePolyline(boost::intrusive_ptr<Ky::KymModel> model,
                                                             const ON_3dPoint points[2], bool visible)
{
    if (!model) return nullptr;
    const auto body = GetOrCreateChildBody(model, true);
    auto line = model->Create<Ky::KymPolyline>();
    body->AddShape(line);
    line->SetPoints({points[0], points[1]});
    line->SetLineWidth(2.0f);
    line->SetVisible(visible);
    return line;
}

void TransformChildMoveLines(BOMInstance* instance, const ON_Xform& xform)
{
    if (!instance || instance->GetType() != BOMInstance::Assembly) return;
    const auto assembly = instance->GetChildAssembly();
    if (!assembly) return;
    for (const auto& child : assembly->GetChildInstances()) {
        if (!child || !child->IsKindOf(RUNTIME_CLASS(BOMInstance))) continue;
        auto* part = static_cast<BOMInstance*>(child.get());
        for (const auto& line : part->GetMoveLines()) {
            const auto& old = line->GetPoints();
            if (old.size() < 2) throw std::out_of_range("invalid vector subscript");
            ON_3dPoint start = old[0], end = old[1];
            start.Transform(xform);
            end.Transform(xform);
            line->SetPoints({start, end});
        }
        TransformChildMoveLines(part, xform);
    }
}

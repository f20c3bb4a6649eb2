/*
 * Names the highlighted element after the BOM instance it belongs to. The picked shape's body is
 * asked first, then the instance path of the selection, and the base drawer's text is used when
 * neither leads to a BOM instance.
 */
#include "merovant/TarvikModelDrawer.h"

#include <kymodel/KymBody.h>
#include <kymodel/KymShape.h>
#include <kyrender/KyvSelectionInfo.h>

#include "merovant/BOMInstance.h"

namespace {

const BOMInstance* AsBOMInstance(const Ky::KymInstance* instance)
{
    return instance && instance->IsKindOf(RUNTIME_CLASS(BOMInstance)) ? static_cast<const BOMInstance*>(instance)
                                                                      : nullptr;
}

}  // namespace

std::wstring TarvikModelDrawer::CreateHighligtedElementText(const Ky::KyvSelectionInfo& info, bool bodyLabel,
                                                            int& fontHeight) const
{
    if (const boost::intrusive_ptr<Ky::KymShape> shape = info.GetElement()) {
        if (const Ky::KymBody* body = shape->GetParentBody()) {
            const auto& parents = body->GetParentInstances();
            // A body with several parents cannot tell which of them was picked, so only a sole
            // parent decides here.
            if (parents.size() == 1)
                if (const BOMInstance* part = AsBOMInstance(parents.front())) return part->GetName();
        }
    }
    const auto& path = info.GetInstancePath();
    // Searched from the path's end: with BOM instances at positions 0 and 2, the one at 2 gives
    // the name.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (const BOMInstance* part = AsBOMInstance(it->get())) return part->GetName();
    return KyvModelDrawer::CreateHighligtedElementText(info, bodyLabel, fontHeight);
}

#include "merovant/HighlightCommand.h"

#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kyrender/KyvView.h>

#include <algorithm>
#include <memory>

#include "ToolContext.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/TextFields.h"

void CollectInstancePaths(Ky::KymInstance* instance, InstanceRoute route, std::vector<InstanceRoute>& out)
{
    route.emplace_back(instance);
    const Ky::KymAssembly* assembly = instance->GetParentAssembly();
    if (!assembly) {
        out.push_back(std::move(route));
        return;
    }
    for (Ky::KymInstance* parent : assembly->GetParentInstances()) CollectInstancePaths(parent, route, out);
}

namespace {

// The entries of every visible shape below `instance`, one per way from the root instance down to the shape,
// outermost first as the drawer composes a path. The ways down come from the visible walk itself, so a hidden
// placement of a shared part is never reached through another placement's geometry.
void AppendVisibleShapes(Ky::KymInstance* instance, std::vector<Ky::KyvSelectionInfo>& out)
{
    std::vector<InstanceRoute> ups;
    CollectInstancePaths(instance, {}, ups);
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(true, &bodies);
    instance->Traverse(visitor);
    for (const auto& [body, down] : bodies) {
        for (const InstanceRoute& up : ups) {
            // up runs from the instance to the root, down from the instance to the body's holder.
            InstanceRoute path(up.rbegin(), up.rend());
            if (!down.empty()) path.insert(path.end(), down.begin() + 1, down.end());
            for (const auto& shape : body->GetShapes()) out.push_back(MakeShapeSelection(shape, path));
        }
    }
}

}  // namespace

HighlightCommand::HighlightCommand(std::wstring idText, bool byInstanceId)
    : m_idText(std::move(idText)), m_byInstanceId(byInstanceId)
{
}

void HighlightCommand::OnCommand()
{
    Ky::KyvView* view = GetActiveKyvView();
    if (!view) return;
    auto tool = std::dynamic_pointer_cast<BOMInstancePickTool>(view->GetCurrentTool());
    if (!tool) {
        tool = std::make_shared<BOMInstancePickTool>();
        view->SetCurrentTool(tool);
    }
    const CTarvikDoc* doc = ToolContext::DocumentOf(view);
    std::vector<std::wstring> ids;
    SplitString(m_idText, L",", ids);
    std::vector<Ky::KyvSelectionInfo> entries;
    for (const std::wstring& id : ids) {
        if (id.empty() || !doc) continue;
        if (m_byInstanceId) {
            const auto it = doc->GetInstancesById().find(id);
            if (it != doc->GetInstancesById().end() && it->second) AppendVisibleShapes(it->second.get(), entries);
        } else {
            const auto it = doc->GetInstancesByPartsEntry().find(id);
            if (it == doc->GetInstancesByPartsEntry().end()) continue;
            for (const auto& instance : it->second)
                if (instance) AppendVisibleShapes(instance.get(), entries);
        }
    }
    tool->SetSelectedElements(entries);
    view->InvalidateRect(nullptr, TRUE);
}

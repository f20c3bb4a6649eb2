// The candidates of a balloon's target along the picked element's path, and the shapes that show one of them.
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>

#include <algorithm>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/PartsAssyCandidate.h"

namespace {

// An instance missing from the map gives an empty string, which CollectBalloonTargets treats as
// having no id.
std::wstring Lookup(const std::map<Ky::KymInstance*, std::wstring>& map, Ky::KymInstance* instance)
{
    const auto it = map.find(instance);
    return it == map.end() ? std::wstring() : it->second;
}

}  // namespace

// Walks the picked path from its innermost instance outwards and appends each BOM instance that
// has both ids. The result is innermost first, and CreateBalloon reverses it for display. Entries
// already in the vector stay and are not added twice.
void CollectBalloonTargets(const CTarvikDoc& doc, const Ky::KyvSelectionInfo& picked,
                           std::vector<PartsAssyCandidate>& out)
{
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> path = picked.GetInstancePath();
    while (!path.empty()) {
        const boost::intrusive_ptr<Ky::KymInstance> instance = path.back();
        // Removed before the path is stored below, so m_parentPath holds only what lies above: [A,
        // P] gives P with [A], then A with an empty path.
        path.pop_back();
        if (!instance || !instance->IsKindOf(RUNTIME_CLASS(BOMInstance))) continue;
        PartsAssyCandidate entry;
        entry.m_partsId = Lookup(doc.GetPartsEntryOfInstance(), instance.get());
        entry.m_instanceId = Lookup(doc.GetIdOfInstance(), instance.get());
        if (entry.m_partsId.empty() || entry.m_instanceId.empty()) continue;
        entry.m_instanceName = instance->GetName();
        entry.m_instance = instance;
        entry.m_parentPath = path;
        if (std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(std::move(entry));
    }
}

void CollectTargetShapes(const PartsAssyCandidate& entry, std::vector<Ky::KyvSelectionInfo>& out)
{
    if (!entry.m_instance) return;
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(true, &bodies);
    entry.m_instance->Traverse(visitor);
    for (const auto& [body, collected] : bodies) {
        // The traversal starts at the chosen instance, so the path above it goes in front to tell
        // this occurrence from other placements of the same part.
        std::vector<boost::intrusive_ptr<Ky::KymInstance>> path = entry.m_parentPath;
        path.insert(path.end(), collected.begin(), collected.end());
        for (const auto& shape : body->GetShapes()) {
            Ky::KyvSelectionInfo info;
            info.SetElement(
                shape, [](boost::intrusive_ptr<Ky::KymShape> s) { return static_cast<int64_t>(s->GetChangedCount()); });
            info.SetInstancePath(path);
            out.push_back(std::move(info));
        }
    }
}

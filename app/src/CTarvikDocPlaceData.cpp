// The document's placement records rebuilt from its model before a save.
#include <kymodel/KymPolyline.h>

#include <set>
#include <stdexcept>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/MoveLines.h"
#include "merovant/PlaceData.h"

namespace {

std::shared_ptr<C3DPlaceData_MoveLine> MoveLineRecord(const Ky::KymPolyline& line, const std::wstring& owner)
{
    auto record = std::make_shared<C3DPlaceData_MoveLine>();
    record->m_name = line.GetName();
    const auto& points = line.GetPoints();
    for (int i = 0; i < 3; ++i) {
        record->m_start[i] = points.at(0)[i];
        record->m_end[i] = points.at(1)[i];
    }
    record->m_bVisible = line.IsVisible();
    record->m_instanceId = owner;
    return record;
}

}  // namespace

void CTarvikDoc::UpdatePlaceDataFromModel()
{
    PlaceDataList records;
    std::vector<C3DPlaceData_Instance*> instances;
    for (const auto& record : m_placeData) {
        if (record->GetType() == C3DPlaceData::TYPE_INSTANCE) {
            auto* instance = static_cast<C3DPlaceData_Instance*>(record.get());
            if (instance->m_pInstance) instances.push_back(instance);
        }
        if (record->GetType() != C3DPlaceData::TYPE_MOVELINE) records.push_back(record);
    }
    // The applied moves first: an instance that claims more than it has throws before anything changed.
    std::set<const Ky::KymShape*> owned;
    for (const C3DPlaceData_Instance* instance : instances) {
        const auto* part = dynamic_cast<const BOMInstance*>(instance->m_pInstance.get());
        if (!part) continue;
        const auto& lines = part->GetMoveLines();
        for (int i = 0; i < part->GetAppliedMoveCount(); ++i) {
            const auto& line = lines.at(static_cast<std::size_t>(i));
            owned.insert(line.get());
            records.push_back(MoveLineRecord(*line, instance->m_instanceId));
        }
    }
    // Then the free two-point lines of the work body. The document's own model: the first view's could belong to
    // another document.
    if (const auto body = GetOrCreateChildBody(GetKymModel(), false)) {
        for (const auto& shape : body->GetShapes()) {
            const auto* line = dynamic_cast<const Ky::KymPolyline*>(shape.get());
            if (line && line->GetPoints().size() == 2 && !owned.count(line))
                records.push_back(MoveLineRecord(*line, std::wstring()));
        }
    }
    for (C3DPlaceData_Instance* instance : instances)
        if (const auto& xform = instance->m_pInstance->GetTransform()) instance->m_xform = *xform;
    m_placeData = std::move(records);
}

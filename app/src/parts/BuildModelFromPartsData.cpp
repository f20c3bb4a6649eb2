// The document's model built from placement records linked to their parts-list entries: one BOMInstance per
// instance record, nested by the parent ids, each part's geometry read once and shared by its instances.
#include <kyfoundation/Path.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPolyline.h>
#include <kyrender/KyvAllViewLocker.h>
#include <kyrender/KyvView.h>
#include <kyui/AssemblyDialog.h>
#include <kyui/AssemblyTree.h>
#include <kywin32/Utf16.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "merovant/BOMInstance.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/ModelNotes.h"
#include "merovant/MoveLines.h"
#include "merovant/PartsAssy.h"

namespace {

using InstanceById = std::map<std::wstring, boost::intrusive_ptr<BOMInstance>>;

// Part files named without a folder are found beside the parts list.
void EnterPartsListFolder(const std::wstring& partsListPath)
{
    std::wstring folder, name;
    Ky::SplitFileName(partsListPath, folder, name);
    std::error_code error;
    if (folder.empty())
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        std::filesystem::current_path(kywin32::ToFsPath(folder), error);
    if (error) throw std::filesystem::filesystem_error("current_path(const path&)", kywin32::ToFsPath(folder), error);
}

constexpr std::size_t kAtRoot = static_cast<std::size_t>(-1);
// Deeper trees than this overflow the stack of the drawing's and the palette's walks down the tree.
constexpr std::size_t kMaxPlacementDepth = 1000;

// The instance record each instance record hangs under (the last record of its parent id), or kAtRoot when its
// parent id names none or when following the parents from it comes back to it: such a ring would hang its
// instances where no walk from the root reaches them. One walk over the records, each settled once, so a deep
// nesting costs no more than a flat one. std::runtime_error for a nesting deeper than kMaxPlacementDepth.
std::vector<std::size_t> PlaceInstanceRecords(const std::vector<const C3DPlaceData_Instance*>& placed)
{
    std::unordered_map<std::wstring, std::size_t> recordOf;
    for (std::size_t i = 0; i < placed.size(); ++i) recordOf.insert_or_assign(placed[i]->m_instanceId, i);
    std::vector<std::size_t> parent(placed.size(), kAtRoot);
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (const auto found = recordOf.find(placed[i]->m_parentId); found != recordOf.end()) parent[i] = found->second;

    enum : unsigned char { kNew, kOnWalk, kDone };
    std::vector<unsigned char> state(placed.size(), kNew);
    std::vector<std::size_t> level(placed.size(), 0), walk;
    for (std::size_t start = 0; start < placed.size(); ++start) {
        std::size_t at = start;
        while (at != kAtRoot && state[at] == kNew) {
            state[at] = kOnWalk;
            walk.push_back(at);
            at = parent[at];
        }
        // The walk came back to a record of its own: that record and those after it on the walk are the ring.
        if (at != kAtRoot && state[at] == kOnWalk)
            for (auto k = walk.rbegin(); k != walk.rend(); ++k) {
                parent[*k] = kAtRoot;
                if (*k == at) break;
            }
        // Parents come later on the walk (or were settled before it).
        for (auto k = walk.rbegin(); k != walk.rend(); ++k) {
            level[*k] = parent[*k] == kAtRoot ? 1 : level[parent[*k]] + 1;
            state[*k] = kDone;
            if (level[*k] <= kMaxPlacementDepth) continue;
            std::string id;
            Ky::ConvertUnicode2MBS(placed[*k]->m_instanceId, id);
            throw std::runtime_error("instance " + id + " is nested deeper than " + std::to_string(kMaxPlacementDepth) +
                                     " levels");
        }
        walk.clear();
    }
    return parent;
}

void AttachMoveLines(const C3DPlaceDataList& records, const boost::intrusive_ptr<Ky::KymModel>& model,
                     const InstanceById& byId)
{
    for (const auto& record : records) {
        if (!record || record->GetType() != C3DPlaceData::TYPE_MOVELINE) continue;
        const auto& line = static_cast<const C3DPlaceData_MoveLine&>(*record);
        const ON_3dPoint points[2] = {ON_3dPoint(line.m_start), ON_3dPoint(line.m_end)};
        const boost::intrusive_ptr<Ky::KymPolyline> polyline = CreateMoveLinePolyline(model, points, line.m_bVisible);
        if (!polyline) continue;
        polyline->SetName(line.m_name);
        const auto owner = byId.find(line.m_instanceId);
        if (owner == byId.end()) continue;
        auto& lines = owner->second->GetModifiableMoveLines();
        lines.push_back(polyline);
        owner->second->SetAppliedMoveCount(static_cast<int>(lines.size()));
    }
}

}  // namespace

bool BuildModelFromPartsData(const std::wstring& partsListPath, const std::wstring& placeInfoPath,
                             C3DPlaceDataList& records, const ModelNotes* sourceNotes)
{
    Ky::KyvView* view = GetActiveKyvView();
    auto* doc = view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
    if (!doc) throw std::runtime_error("no 3D view is open");

    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    const boost::intrusive_ptr<Ky::KymInstance> rootInstance = model->GetRootInstance();
    rootInstance->SetName(placeInfoPath);
    if (!rootInstance->GetChildAssembly()) rootInstance->SetChildAssembly(model->Create<Ky::KymAssembly>());
    const boost::intrusive_ptr<Ky::KymAssembly> root = rootInstance->GetChildAssembly();

    EnterPartsListFolder(partsListPath);

    InstanceById byId;
    CTarvikDoc::InstancesByPartsEntry byPartsEntry;
    PartGeometryCache cache;
    ModelNotes notes;
    if (sourceNotes) notes.Add(*sourceNotes);
    // The part files are read and tessellated first, side by side; the model takes them below, in record order.
    std::vector<std::shared_ptr<PartsAssy>> partEntries;
    std::vector<const C3DPlaceData_Instance*> placedRecords;
    for (const auto& record : records)
        if (record && record->GetType() == C3DPlaceData::TYPE_INSTANCE) {
            placedRecords.push_back(&static_cast<const C3DPlaceData_Instance&>(*record));
            const auto& parts = placedRecords.back()->m_pPartsAssy;
            if (parts && parts->m_childIds.empty()) partEntries.push_back(parts);
        }
    const std::vector<std::size_t> parentRecord = PlaceInstanceRecords(placedRecords);
    std::vector<boost::intrusive_ptr<BOMInstance>> instances;
    instances.reserve(placedRecords.size());
    PreparedParts prepared = PrepareRhinoParts(partEntries);
    // One lock for the whole build: each part's tessellation locks the views again, and only a first lock draws the
    // shown model into its picture, which would cost a drawing of the old model per part file.
    Ky::KyvAllViewLocker locker;
    for (const auto& record : records) {
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        auto& placed = static_cast<C3DPlaceData_Instance&>(*record);
        const std::shared_ptr<PartsAssy>& parts = placed.m_pPartsAssy;
        if (!parts) throw std::logic_error("an instance record without its parts-list entry");
        const bool isPart = parts->m_childIds.empty();
        const boost::intrusive_ptr<Ky::KymAssembly> child =
            isPart ? LoadPartGeometry(parts, model, cache, &prepared, &notes) : model->Create<Ky::KymAssembly>();
        if (!child) return false;

        const boost::intrusive_ptr<BOMInstance> instance = model->Create<BOMInstance>();
        instance->SetType(isPart ? BOMInstance::Part : BOMInstance::Assembly);
        instance->SetChildAssembly(child);
        instance->SetName(parts->m_name);
        instance->SetTransform(placed.m_xform);
        byId[placed.m_instanceId] = instance;
        byPartsEntry[placed.m_partsId].push_back(instance);
        instances.push_back(instance);
        placed.m_pInstance = instance;
    }
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const std::size_t parent = parentRecord[i];
        Ky::KymAssembly* target = parent == kAtRoot ? nullptr : instances[parent]->GetChildAssembly().get();
        (target ? *target : *root).AddChildInstance(instances[i], false);
    }
    AttachMoveLines(records, model, byId);
    locker.UnlockAll();

    const bool titleChanged = std::wstring(doc->GetTitle().GetString()) != placeInfoPath;
    doc->ResetLookups();
    doc->Initialize();
    doc->SetKymModel(model);
    doc->SetTitle(placeInfoPath.c_str());
    doc->SetInstancesByPartsEntry(byPartsEntry);
    CTarvikDoc::InstancesById instancesById(byId.begin(), byId.end());
    doc->SetInstancesById(instancesById);
    doc->SetPlaceData(records);
    doc->SetPartsListPath(partsListPath);
    doc->SetPlaceInfoPath(placeInfoPath);

    SetAssemblyTreeModel(model);
    if (titleChanged) view->ChangeViewDirection(Ky::VIEW_ISO);
    // Once per load, after the model is shown: a note per part in a box would stop the load at every part.
    ShowModelNotes(notes);
    return true;
}

void SetAssemblyTreeModel(boost::intrusive_ptr<Ky::KymModel> model)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    KyUI::AssemblyDialog* palette = frame ? frame->GetAssemblyDialog() : nullptr;
    KyUI::AssemblyTree* tree = palette ? palette->GetTreeCtrl() : nullptr;
    if (!tree) return;
    tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(std::move(model)), true);
}

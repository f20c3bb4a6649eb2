// The document's model built from placement records linked to their parts-list entries: one BOMInstance per
// instance record, nested by the parent ids, each part's geometry read once and shared by its instances.
#include <kyfoundation/Path.h>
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
#include <set>
#include <stdexcept>
#include <system_error>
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
using PendingLinks = std::vector<std::pair<std::wstring, boost::intrusive_ptr<BOMInstance>>>;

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

// The parent a link names, or null when it names none or when following the parents from it comes back to the
// child: such a ring would hang its instances where no walk from the root reaches them.
BOMInstance* LinkedParent(const std::wstring& parentId, BOMInstance* child, const InstanceById& byId,
                          const std::map<BOMInstance*, std::wstring>& parentIdOf)
{
    const auto found = byId.find(parentId);
    if (found == byId.end()) return nullptr;
    BOMInstance* parent = found->second.get();
    std::set<BOMInstance*> seen;
    for (BOMInstance* up = parent; up && seen.insert(up).second;) {
        if (up == child) return nullptr;
        const auto id = parentIdOf.find(up);
        if (id == parentIdOf.end()) break;
        const auto next = byId.find(id->second);
        up = next == byId.end() ? nullptr : next->second.get();
    }
    return parent;
}

void HangInstances(const PendingLinks& links, const InstanceById& byId, Ky::KymAssembly& root)
{
    std::map<BOMInstance*, std::wstring> parentIdOf;
    for (const auto& [parentId, child] : links) parentIdOf[child.get()] = parentId;
    for (const auto& [parentId, child] : links) {
        BOMInstance* parent = LinkedParent(parentId, child.get(), byId, parentIdOf);
        Ky::KymAssembly* target = parent ? parent->GetChildAssembly().get() : nullptr;
        (target ? *target : root).AddChildInstance(child, false);
    }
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
    PendingLinks links;
    PartGeometryCache cache;
    ModelNotes notes;
    if (sourceNotes) notes.Add(*sourceNotes);
    // The part files are read and tessellated first, side by side; the model takes them below, in record order.
    std::vector<std::shared_ptr<PartsAssy>> partEntries;
    for (const auto& record : records)
        if (record && record->GetType() == C3DPlaceData::TYPE_INSTANCE) {
            const auto& parts = static_cast<const C3DPlaceData_Instance&>(*record).m_pPartsAssy;
            if (parts && parts->m_childIds.empty()) partEntries.push_back(parts);
        }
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
        links.emplace_back(placed.m_parentId, instance);
        placed.m_pInstance = instance;
    }
    HangInstances(links, byId, *root);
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

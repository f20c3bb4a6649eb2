#include "merovant/Import3DMCommand.h"

#include <afxwin.h>
#include <kyexchange/KyxRhinoExporter.h>
#include <kyfoundation/Path.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyfoundation/Strings.h>
#include <kyfoundation/TemporaryName.h>
#include <kyfoundation/TemporaryPath.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvView.h>
#include <kywin32/Utf16.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "../data/DataLines.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/HighlightCommand.h"
#include "merovant/InstancePath.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/PartsAssy.h"
#include "merovant/PartsDataResource.h"
#include "merovant/PlaceData.h"
#include "merovant/PlaceInfoFile.h"
#include "merovant/StagedFiles.h"
#include "merovant/UndoRedoBuffer.h"

namespace {

constexpr wchar_t kImportSection[] = L"Import3DMCommand";
constexpr wchar_t kPartsListFile[] = L"PartsList.csv";
constexpr wchar_t kPlaceInfoFile[] = L"PlaceInfo.csv";

// A plain file name appended to a folder, with one separator unless the folder ends in one.
std::wstring JoinImportPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'/' || folder.back() == L'\\' || (folder.size() == 2 && folder[1] == L':'))
        return folder + name;
    return folder + L'/' + name;
}

// The name as a written parts-list field reads back: separators replaced and, through the ANSI code page, the
// characters it lacks turned into its default character. Part file names made from it then match the list.
std::wstring AsWrittenField(const std::wstring& name)
{
    const std::wstring field = FieldText(name, false);
    std::string narrow;
    std::wstring back;
    if (Ky::ConvertUnicode2MBS(field, narrow) && Ky::ConvertMBS2Unicode(narrow, back)) return back;
    return field;
}

// A name that shows: a file named after it is not hidden. An empty name becomes "_", and a leading dot gets "_"
// before it.
std::wstring VisibleName(std::wstring name)
{
    if (name.empty() || name.front() == L'.') name.insert(name.begin(), L'_');
    return name;
}

// The parent layer of each layer by index, -1 for top layers. A layer on a ring of parents counts as a top layer,
// so the tree below is a forest.
std::vector<int> ParentLayers(const std::vector<Ky::KyxRhinoIO::LayerInfo>& layers,
                              const std::map<std::wstring, int>& indexById)
{
    const int count = static_cast<int>(layers.size());
    std::vector<int> parent(count, -1);
    for (int i = 0; i < count; ++i)
        if (const auto it = indexById.find(layers[i].parentId); it != indexById.end()) parent[i] = it->second;
    // Each walk marks what it passes; meeting its own marks again closes a ring.
    std::vector<int> walk(count, -1);
    for (int start = 0; start < count; ++start) {
        int i = start;
        while (i >= 0 && walk[i] < 0) {
            walk[i] = start;
            i = parent[i];
        }
        if (i < 0 || walk[i] != start) continue;
        const int ringStart = i;
        std::vector<int> ring;
        do {
            ring.push_back(i);
            i = parent[i];
        } while (i != ringStart);
        for (int member : ring) parent[member] = -1;
    }
    return parent;
}

using InstanceRoute = std::vector<boost::intrusive_ptr<Ky::KymInstance>>;

// Every chain of instances from the body up to the root instance, nearest first.
std::vector<InstanceRoute> RoutesOfBody(const Ky::KymBody& body)
{
    std::vector<InstanceRoute> routes;
    for (Ky::KymInstance* parent : body.GetParentInstances()) {
        const InstanceRoute start{boost::intrusive_ptr<Ky::KymInstance>(parent)};
        Ky::KymAssembly* assembly = parent->GetParentAssembly();
        if (!assembly) {
            routes.push_back(start);
            continue;
        }
        for (Ky::KymInstance* up : assembly->GetParentInstances()) CollectInstancePaths(up, start, routes);
    }
    return routes;
}

// Where the body first stands in the instance tree: its instances' places among their siblings, outermost first.
// Bodies go into their part file in this order, which the file's objects keep from run to run.
std::vector<std::size_t> TreePosition(const Ky::KymBody& body)
{
    std::vector<std::size_t> first;
    for (const InstanceRoute& route : RoutesOfBody(body)) {
        std::vector<std::size_t> position;
        for (auto it = route.rbegin(); it != route.rend(); ++it) {
            std::size_t place = 0;
            if (const Ky::KymAssembly* parent = (*it)->GetParentAssembly())
                for (const auto& sibling : parent->GetChildInstances()) {
                    if (sibling == *it) break;
                    ++place;
                }
            position.push_back(place);
        }
        if (first.empty() || position < first) first = std::move(position);
    }
    return first;
}

void SortByTreePosition(std::vector<Ky::KymBody*>& bodies)
{
    std::vector<std::pair<std::vector<std::size_t>, Ky::KymBody*>> keyed;
    keyed.reserve(bodies.size());
    for (Ky::KymBody* body : bodies) keyed.emplace_back(TreePosition(*body), body);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i] = keyed[i].second;
}

// One copy of the body per route in a new part model, each placed by its whole chain.
boost::intrusive_ptr<Ky::KymModel> MakePartModel(const std::vector<Ky::KymBody*>& bodies)
{
    boost::intrusive_ptr<Ky::KymModel> part = Ky::KymModel::CreateModel();
    const boost::intrusive_ptr<Ky::KymInstance> root = part->GetRootInstance();
    if (!root->GetChildAssembly()) root->SetChildAssembly(part->Create<Ky::KymAssembly>());
    for (Ky::KymBody* body : bodies)
        for (InstanceRoute route : RoutesOfBody(*body)) {
            std::reverse(route.begin(), route.end());
            const boost::intrusive_ptr<Ky::KymInstance> instance = part->Create<Ky::KymInstance>();
            root->GetChildAssembly()->AddChildInstance(instance, false);
            // The 3dm writer puts bodies down in their own coordinates: the chain's transform goes into the copy,
            // and its instance stays at the identity.
            instance->SetTransform(ON_Xform::IdentityTransformation);
            const boost::intrusive_ptr<Ky::KymModelObject> copy = body->Duplicate(part);
            if (auto* copiedBody = dynamic_cast<Ky::KymBody*>(copy.get())) {
                copiedBody->Transform(ComposeInstancePath(route));
                instance->SetChildBody(boost::intrusive_ptr<Ky::KymBody>(copiedBody));
            }
        }
    return part;
}

// The C run time's text of an error number, by default of its last error, read at once.
std::wstring ErrnoText(int code = errno)
{
    std::wstring text;
    Ky::ConvertMBS2Unicode(std::strerror(code), text);
    return text;
}

[[noreturn]] void CannotWrite(const std::wstring& path, const std::wstring& cause = {})
{
    // Exception texts are in the ANSI code page, as the command base reads them.
    std::string narrow;
    Ky::ConvertUnicode2MBS(cause.empty() ? path : path + L": " + cause, narrow);
    throw std::runtime_error("cannot write file\n" + narrow);
}

}  // namespace

Import3DMCommand::Import3DMCommand(std::wstring sourcePath, std::wstring outputFolder)
    : m_strSourcePath(std::move(sourcePath)), m_strOutputFolder(std::move(outputFolder))
{
}

Import3DMCommand::~Import3DMCommand() = default;

void Import3DMCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void Import3DMCommand::OnCommand()
{
    if (m_strSourcePath.empty()) m_strSourcePath = AskImportSourceFile();
    if (m_strSourcePath.empty()) return;
    if (m_strOutputFolder.empty()) m_strOutputFolder = AskImportOutputFolder();
    if (m_strOutputFolder.empty()) return;
    UndoRedoBuffer::GetInstance()->Clear();
    ReadImportSourceModel();
    MakeLayerNamesUnique();
    SplitModelIntoParts();
    LoadSavePartsListCommand load(true, JoinImportPath(m_strOutputFolder, kPartsListFile),
                                  JoinImportPath(m_strOutputFolder, kPlaceInfoFile));
    // The opened model is the source's less what the reader left out: the load tells it with its own notes.
    load.m_pSourceNotes = &m_sourceNotes;
    load.DoCommand();
}

void Import3DMCommand::ReadImportSourceModel()
{
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    const boost::intrusive_ptr<Ky::KymInstance> root = model->GetRootInstance();
    root->SetName(m_strSourcePath);
    if (!root->GetChildAssembly()) root->SetChildAssembly(model->Create<Ky::KymAssembly>());
    Ky::KyxRhinoIO reader(0.01, false, true, false, false);
    reader.Import(m_strSourcePath.c_str(), model, &m_bodies, &m_layers);
    m_sourceNotes = ModelNotes();
    m_sourceNotes.AddLeftOut(reader.GetLeftOut());

    Ky::KyvView* view = GetActiveKyvView();
    auto* doc = view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
    if (!doc) throw std::runtime_error("no 3D view is open");
    doc->ResetLookups();
    doc->Initialize();
    doc->SetKymModel(model);
    doc->SetTitle(m_strSourcePath.c_str());
    SetAssemblyTreeModel(model);
    view->ChangeViewDirection(Ky::VIEW_ISO);
    // The source model stays shown when the split or the load fails; the load's notes replace these. Only the load
    // tells standard error, once.
    ShowModelNotes(m_sourceNotes, false);
}

void Import3DMCommand::MakeLayerNamesUnique()
{
    std::set<std::wstring> used;
    // Names are only ever added, so a number once found taken stays taken: each base goes on from where it stopped.
    std::map<std::wstring, int> nextNumber;
    for (Ky::KyxRhinoIO::LayerInfo& layer : m_layers) {
        std::wstring base = layer.name;
        if (!base.empty() && base.back() == L')')
            if (const auto open = base.rfind(L'('); open != std::wstring::npos) base.resize(open);
        base = VisibleName(AsWrittenField(base));
        std::wstring name = base;
        if (used.count(name)) {
            int& n = nextNumber.try_emplace(base, 1).first->second;
            for (;; ++n) {
                if (n >= 10000) throw std::runtime_error("error layer number");
                name = base + L'_' + std::to_wstring(n);
                if (!used.count(name)) break;
            }
        }
        layer.name = name;
        used.insert(name);
    }
}

void Import3DMCommand::SplitModelIntoParts()
{
    const int count = static_cast<int>(m_layers.size());
    std::map<std::wstring, int> indexById;
    for (int i = 0; i < count; ++i)
        if (!m_layers[i].id.empty()) indexById[m_layers[i].id] = i;
    const std::vector<int> parent = ParentLayers(m_layers, indexById);
    std::vector<std::vector<int>> subLayers(count);
    for (int i = 0; i < count; ++i)
        if (parent[i] >= 0) subLayers[parent[i]].push_back(i);
    std::vector<std::vector<Ky::KymBody*>> layerBodies(count);
    for (const auto& [body, info] : m_bodies)
        if (info.layerIndex >= 0 && info.layerIndex < count) layerBodies[info.layerIndex].push_back(body);
    // The table is keyed by address.
    for (std::vector<Ky::KymBody*>& bodies : layerBodies) SortByTreePosition(bodies);

    // Everything is settled before the first file is written: a refused import leaves the folder as it was.
    std::set<int> emptyLayers;
    for (int i = 0; i < count; ++i)
        if (layerBodies[i].empty()) emptyLayers.insert(i);
    std::map<std::wstring, std::wstring> partPathByName;
    std::set<std::wstring> usedStems;
    std::map<std::wstring, int> nextStemNumber;
    for (int i = 0; i < count; ++i) {
        if (emptyLayers.count(i)) continue;
        const std::wstring stem = MakeUniqueFileStem(m_layers[i].name, usedStems, nextStemNumber);
        partPathByName[m_layers[i].name] = JoinImportPath(m_strOutputFolder, stem + L".3dm");
    }

    // Pruning: only layers without sub-layers decide.
    std::vector<bool> pruned(count, false);
    for (int i = 0; i < count; ++i) {
        if (subLayers[i].empty()) {
            pruned[i] = emptyLayers.count(i) > 0;
            continue;
        }
        bool allEmpty = true;
        for (int sub : subLayers[i]) allEmpty = allEmpty && IsLayerSubtreeEmpty(subLayers, sub, emptyLayers);
        pruned[i] = allEmpty;
    }
    for (auto& subs : subLayers) std::erase_if(subs, [&](int sub) { return pruned[sub]; });

    // Parts records, then their children's ids.
    std::vector<std::shared_ptr<PartsAssy>> entries(count);
    int parts = 0, assemblies = 0;
    for (int i = 0; i < count; ++i) {
        if (pruned[i]) continue;
        auto entry = std::make_shared<PartsAssy>();
        if (subLayers[i].empty()) {
            entry->m_id = L"parts" + std::to_wstring(++parts);
            std::wstring folder;
            Ky::SplitFileName(partPathByName[m_layers[i].name], folder, entry->m_file);
        } else {
            entry->m_id = L"assy" + std::to_wstring(++assemblies);
        }
        entry->m_name = m_layers[i].name;
        entries[i] = std::move(entry);
    }
    std::vector<std::shared_ptr<PartsAssy>> kept;
    for (int i = 0; i < count; ++i) {
        if (!entries[i]) continue;
        for (int sub : subLayers[i]) entries[i]->m_childIds.push_back(entries[sub]->m_id);
        kept.push_back(entries[i]);
    }
    // Such parts data could not be opened.
    if (kept.empty()) throw std::runtime_error("no body to import");

    // Placement records, every one at the identity.
    C3DPlaceDataList records;
    for (int i = 0; i < count; ++i) {
        if (!entries[i]) continue;
        auto record = std::make_shared<C3DPlaceData_Instance>();
        record->m_partsId = entries[i]->m_id;
        record->m_instanceId = L"instance" + std::to_wstring(i + 1);
        if (parent[i] >= 0) record->m_parentId = L"instance" + std::to_wstring(parent[i] + 1);
        records.push_back(std::move(record));
    }

    // Every file goes to a temporary name first; they replace what the folder holds only once all are written.
    // Set by a caller rather than the dialog, the folder may not exist yet.
    if (!Ky::CreateDirectories(m_strOutputFolder)) CannotWrite(m_strOutputFolder, ErrnoText());
    // CreateDirectories takes whatever stands at the path for the folder: a plain file there would fail only at the
    // first part file, without its cause.
    std::error_code folderError;
    if (!std::filesystem::is_directory(kywin32::ToFsPath(m_strOutputFolder), folderError))
        CannotWrite(m_strOutputFolder, ErrnoText(folderError ? folderError.value() : ENOTDIR));
    Ky::RemoveLeftoverTemporaries(kywin32::ToFsPath(m_strOutputFolder));
    StagedFiles staged;
    const auto stage = [&](const std::wstring& path) {
        const std::optional<std::wstring> temporary = staged.Stage(path);
        if (!temporary) CannotWrite(path, staged.LastError());
        return *temporary;
    };
    for (int i = 0; i < count; ++i) {
        if (emptyLayers.count(i)) continue;
        const boost::intrusive_ptr<Ky::KymModel> part = MakePartModel(layerBodies[i]);
        const std::wstring& path = partPathByName[m_layers[i].name];
        if (!Ky::KyxRhinoExporter().Export(part, stage(path), 4, nullptr, false)) CannotWrite(path);
    }
    const std::vector<std::wstring>& titles = TheTarvikApp().GetSettings().m_attr_titles;
    const std::wstring partsListPath = JoinImportPath(m_strOutputFolder, kPartsListFile);
    if (!MerovantData::WriteAnsiLines(stage(partsListPath), kept.size() + 1, [&](std::size_t line) {
            return line == 0 ? std::wstring(L"2") : kept[line - 1]->ToString(titles);
        }))
        CannotWrite(partsListPath);
    const std::wstring placeInfoPath = JoinImportPath(m_strOutputFolder, kPlaceInfoFile);
    if (!WritePlaceInfoFile(stage(placeInfoPath), records)) CannotWrite(placeInfoPath);
    std::wstring failed;
    if (!staged.Commit(failed)) CannotWrite(failed, staged.LastError());
}

std::wstring AskImportSourceFile()
{
    std::wstring folder;
    Ky::RegistryUtil::Load(kImportSection, L"Old3DMFolder", folder);
    const std::wstring filter = Ky::LoadResourceString(IDS_3DM_FILTER);
    CFileDialog dialog(TRUE, L"3DM file", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), nullptr, 0,
                       TRUE);
    const std::wstring title = Ky::LoadResourceString(IDS_3DM_TITLE);
    dialog.m_ofn.lpstrTitle = title.c_str();
    dialog.m_ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    if (dialog.DoModal() != IDOK) return {};
    const std::wstring path = dialog.GetPathName().GetString();
    std::wstring chosen, name;
    Ky::SplitFileName(path, chosen, name);
    if (chosen.size() > 1) Ky::EraseLastBackSlash(chosen);
    Ky::RegistryUtil::Save(kImportSection, L"Old3DMFolder", chosen);
    return path;
}

std::wstring AskImportOutputFolder()
{
    std::wstring folder;
    Ky::RegistryUtil::Load(kImportSection, L"OldOutputFolder", folder);
    CFolderPickerDialog dialog(folder.empty() ? nullptr : folder.c_str(), 0, nullptr);
    const std::wstring title = Ky::LoadResourceString(IDS_OUTPUT_FOLDER_TITLE);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return {};
    const std::wstring chosen = dialog.GetPathName().GetString();
    // Throws when the folder cannot be listed.
    if (!std::filesystem::is_empty(kywin32::ToFsPath(chosen))) {
        const std::wstring question = Ky::LoadResourceString(IDS_OUTPUT_FOLDER_NOT_EMPTY);
        if (AfxMessageBox(question.c_str(), MB_YESNO) != IDYES) return {};
    }
    Ky::RegistryUtil::Save(kImportSection, L"OldOutputFolder", chosen);
    Ky::RegistryUtil::Save(L"LoadSavePartsListCommand", L"OldFolder", chosen);
    return chosen;
}

std::wstring SanitizeFileStem(const std::wstring& name)
{
    std::wstring out;
    for (wchar_t c : name)
        if (std::wstring_view(L"<>:\"/\\|?*").find(c) == std::wstring_view::npos) out += c;
    return out;
}

namespace {

// Room for "_9999" and ".3dm" within the file system's name limit.
constexpr std::size_t kMaxStemBytes = Ky::kMaxFileNameBytes - 9;

// The stem cut after its last whole character that fits a file name: long layer names fold onto their first
// characters, and the numbers keep them apart.
std::wstring FitFileStem(const std::wstring& stem)
{
    std::size_t bytes = 0, keep = 0;
    for (; keep < stem.size(); ++keep) {
        const auto c = static_cast<std::uint32_t>(stem[keep]);
        const std::size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + n > kMaxStemBytes) break;
        bytes += n;
    }
    return stem.substr(0, keep);
}

}  // namespace

std::wstring MakeUniqueFileStem(const std::wstring& name, std::set<std::wstring>& used)
{
    std::map<std::wstring, int> nextNumber;
    return MakeUniqueFileStem(name, used, nextNumber);
}

std::wstring MakeUniqueFileStem(const std::wstring& name, std::set<std::wstring>& used,
                                std::map<std::wstring, int>& nextNumber)
{
    // Two parts never share a file: like the layer names, a stem runs out of numbers at 10000.
    const std::wstring stem = FitFileStem(VisibleName(SanitizeFileStem(name)));
    if (used.insert(stem).second) return stem;
    // Stems are only ever added, so a number once found taken stays taken.
    for (int& k = nextNumber.try_emplace(stem, 1).first->second; k < 10000; ++k) {
        const std::wstring candidate = stem + L'_' + std::to_wstring(k);
        if (used.insert(candidate).second) return candidate;
    }
    throw std::runtime_error("error part file number");
}

bool IsLayerSubtreeEmpty(const std::vector<std::vector<int>>& subLayers, int layer, const std::set<int>& emptyLayers)
{
    if (subLayers[layer].empty()) return emptyLayers.count(layer) > 0;
    for (int sub : subLayers[layer])
        if (!IsLayerSubtreeEmpty(subLayers, sub, emptyLayers)) return false;
    return true;
}

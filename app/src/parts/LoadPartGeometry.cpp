// A part's geometry read from its file into an assembly of the model under construction, once per build.
#include <afxwin.h>
#include <kyexchange/KyxObjImporter.h>
#include <kyexchange/KyxRhinoIO.h>
#include <kyexchange/KyxStlImporter.h>
#include <kyfoundation/FreedMemory.h>
#include <kyfoundation/ParallelPolicy.h>
#include <kyfoundation/Path.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kyui/TessellateUtil.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <set>
#include <vector>

#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/ModelNotes.h"
#include "merovant/PartsAssy.h"

namespace {

enum class PartFileKind { None, Obj, Stl, Rhino };

// By the file name's extension, letter case aside; a leading dot starts the extension, so the import's part file
// of an unnamed layer (".3dm") is a 3dm file.
PartFileKind KindOfPartFile(const std::wstring& file)
{
    std::wstring folder, name;
    Ky::SplitFileName(file, folder, name);
    // The extension test looks for a dot after the first character.
    const std::wstring probe = L"_" + name;
    if (Ky::IsFileExtension(probe, L"obj")) return PartFileKind::Obj;
    if (Ky::IsFileExtension(probe, L"stl")) return PartFileKind::Stl;
    if (Ky::IsFileExtension(probe, L"3dm")) return PartFileKind::Rhino;
    return PartFileKind::None;
}

// Each part file is a read and a tessellation of tens of milliseconds (1,200 small parts: 37 s at one thread)
// against a team's 0.04-0.6 ms to wake and join even beside busy threads: two files already pay.
constexpr std::size_t kParallelPartFiles = 2;

// Reads the 3dm file into a model of its own and tessellates what it read, touching nothing shared: any thread.
PreparedPart PrepareRhinoPart(const std::wstring& file)
{
    PreparedPart part;
    try {
        part.model = Ky::KymModel::CreateModel();
        Ky::KyxRhinoIO reader(0.01, false, true, false, false);
        reader.Import(file.c_str(), part.model, nullptr, nullptr);
        part.leftOut = reader.GetLeftOut();
        ON_BoundingBox box;
        if (part.model->GetRootInstance()->CalcBoundingBox(box, false, false) && box.IsValid()) {
            const ON_3dVector size = box.Diagonal();
            const double step = 0.0002 * std::max({size.x, size.y, size.z});
            // A file of points alone has no extent to tessellate at.
            if (step > 0)
                KyUI::TessellateUtil::TessellateVisibleBodies(step, step, ON_PI / 12.0, 8.0, *part.model,
                                                              part.failedFaces);
        }
    } catch (...) {
        part.error = std::current_exception();
    }
    return part;
}

// Moves the prepared part's objects into the model and its top instances (all but its work body's) into `target`.
void LoadRhinoPart(PreparedPart part, const std::wstring& name, const boost::intrusive_ptr<Ky::KymModel>& model,
                   Ky::KymAssembly& target, ModelNotes* notes)
{
    if (part.error) std::rethrow_exception(part.error);
    KyUI::TessellateUtil::ReportFailedFaces(part.failedFaces);
    if (notes) {
        notes->AddLeftOut(part.leftOut);
        notes->AddFailedFaces(name, part.failedFaces);
    }
    model->AdoptObjects(*part.model);
    const boost::intrusive_ptr<Ky::KymAssembly> root = part.model->GetRootInstance()->GetChildAssembly();
    const Ky::KymBody* work = part.model->GetWorkBody();
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> added;
    for (const auto& instance : root->GetChildInstances())
        if (!work || instance->GetChildBody().get() != work) added.push_back(instance);
    for (const auto& instance : added) target.AddChildInstance(instance, false);
}

// OBJ and STL: one body of all meshes, named like the part, under one instance.
void AddMeshPart(const std::vector<boost::intrusive_ptr<Ky::KymMesh>>& meshes, const std::wstring& name,
                 const boost::intrusive_ptr<Ky::KymModel>& model, Ky::KymAssembly& target)
{
    const boost::intrusive_ptr<Ky::KymBody> body = model->Create<Ky::KymBody>();
    for (const auto& mesh : meshes) body->AddShape(mesh);
    body->SetName(name);
    const boost::intrusive_ptr<Ky::KymInstance> instance = model->Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    target.AddChildInstance(instance, false);
}

}  // namespace

PreparedParts PrepareRhinoParts(const std::vector<std::shared_ptr<PartsAssy>>& entries)
{
    std::vector<const PartsAssy*> files;
    std::set<const PartsAssy*> seen;
    for (const auto& entry : entries)
        if (entry && KindOfPartFile(entry->m_file) == PartFileKind::Rhino && seen.insert(entry.get()).second)
            files.push_back(entry.get());
    if (files.empty()) return {};
    // Each pass fills its own slot; the model under construction takes them later, in the caller's order.
    std::vector<PreparedPart> slots(files.size());
    const auto count = static_cast<std::ptrdiff_t>(files.size());
    // One progress dialog for all files; a stop leaves the files not yet begun and ends the load as a stop.
    KyUI::TessellateUtil::RunWithMeshProgress(files.size(),
                                              [&](const std::atomic<bool>& stop, std::atomic<std::uint64_t>& done) {
#pragma omp parallel for schedule(dynamic, 1) if (Ky::Parallel::Worth(files.size(), kParallelPartFiles))
                                                  for (std::ptrdiff_t i = 0; i < count; ++i) {
                                                      if (stop) continue;
                                                      slots[i] = PrepareRhinoPart(files[i]->m_file);
                                                      ++done;
                                                  }
                                              });
    // The trees' kept blocks and the workers' freed scratch go back to the system before the meshes are drawn.
    ON_CurveTree::ReleaseCachedBlocks();
    Ky::HandFreedMemoryBack();
    // The progress dialog's windows are freed at idle time, and a load is one long command: without this later
    // dialogs, wait cursors and clicks still meet its windows.
    if (CWinThread* thread = AfxGetThread()) thread->OnIdle(1);
    PreparedParts prepared;
    for (std::size_t i = 0; i < files.size(); ++i) prepared.emplace(files[i], std::move(slots[i]));
    return prepared;
}

boost::intrusive_ptr<Ky::KymAssembly> LoadPartGeometry(const std::shared_ptr<PartsAssy>& parts,
                                                       boost::intrusive_ptr<Ky::KymModel> model,
                                                       PartGeometryCache& cache, PreparedParts* prepared,
                                                       ModelNotes* notes)
{
    if (const auto cached = cache.find(parts.get()); cached != cache.end()) return cached->second;
    const boost::intrusive_ptr<Ky::KymAssembly> assembly = model->Create<Ky::KymAssembly>();
    const std::wstring& file = parts->m_file;
    switch (KindOfPartFile(file)) {
        case PartFileKind::Rhino: {
            const auto found = prepared ? prepared->find(parts.get()) : PreparedParts::iterator();
            if (prepared && found != prepared->end()) {
                PreparedPart part = std::move(found->second);
                prepared->erase(found);
                LoadRhinoPart(std::move(part), parts->m_name, model, *assembly, notes);
            } else {
                LoadRhinoPart(PrepareRhinoPart(file), parts->m_name, model, *assembly, notes);
            }
            break;
        }
        case PartFileKind::Obj: {
            std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
            Ky::KyxObjImporter importer;
            if (!importer.Import(file.c_str(), model, meshes)) {
                AfxMessageBox((L"cannot load obj file\n" + file).c_str(), MB_OK);
                return nullptr;
            }
            AddMeshPart(meshes, parts->m_name, model, *assembly);
            break;
        }
        case PartFileKind::Stl: {
            std::vector<boost::intrusive_ptr<Ky::KyaMesh>> read;
            std::string cause;
            if (!Ky::KyxStlImporter::ImportSTL(file.c_str(), read, cause)) {
                // The reader's cause after the message: which file, where in it and what was wrong.
                std::wstring wideCause;
                Ky::ConvertMBS2Unicode(cause, wideCause);
                AfxMessageBox((L"cannot load stl file\n" + file + L"\n" + wideCause).c_str(), MB_OK);
                return nullptr;
            }
            std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
            for (const auto& primitive : read) {
                meshes.push_back(model->Create<Ky::KymMesh>());
                meshes.back()->SetPrimitive(primitive);
            }
            AddMeshPart(meshes, parts->m_name, model, *assembly);
            break;
        }
        case PartFileKind::None:
            break;
    }
    cache[parts.get()] = assembly;
    return assembly;
}

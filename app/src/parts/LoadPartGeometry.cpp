// A part's geometry read from its file into an assembly of the model under construction, once per build.
#include <afxwin.h>
#include <kyexchange/KyxObjImporter.h>
#include <kyexchange/KyxRhinoIO.h>
#include <kyexchange/KyxStlImporter.h>
#include <kyfoundation/Path.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kyui/TessellateUtil.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "merovant/LoadSavePartsListCommand.h"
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

// Reads the 3dm file into the model, tessellates what it read and moves its top instances into `target`.
void LoadRhinoPart(const std::wstring& file, const boost::intrusive_ptr<Ky::KymModel>& model, Ky::KymAssembly& target)
{
    const boost::intrusive_ptr<Ky::KymAssembly> root = model->GetRootInstance()->GetChildAssembly();
    const auto& before = root->GetChildInstances();
    const std::set<Ky::KymInstance*> old = [&] {
        std::set<Ky::KymInstance*> out;
        for (const auto& instance : before) out.insert(instance.get());
        return out;
    }();
    Ky::KyxRhinoIO reader(0.01, false, true, false, false);
    reader.Import(file.c_str(), model, nullptr, nullptr);

    ON_BoundingBox box;
    if (model->GetRootInstance()->CalcBoundingBox(box, false, false) && box.IsValid()) {
        const ON_3dVector size = box.Diagonal();
        const double step = 0.0002 * std::max({size.x, size.y, size.z});
        // A file of points alone has no extent to tessellate at.
        if (step > 0) {
            std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
            KyUI::TessellateUtil::CollectVisibleMeshes(step, step, ON_PI / 12.0, 8.0, model, meshes);
            // The progress dialog's windows are freed at idle time, and a load is one long command: without this
            // every later dialog and wait cursor walks the windows of all earlier parts.
            if (CWinThread* thread = AfxGetThread()) thread->OnIdle(1);
        }
    }
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> added;
    for (const auto& instance : root->GetChildInstances())
        if (!old.count(instance.get())) added.push_back(instance);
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

boost::intrusive_ptr<Ky::KymAssembly> LoadPartGeometry(const std::shared_ptr<PartsAssy>& parts,
                                                       boost::intrusive_ptr<Ky::KymModel> model,
                                                       PartGeometryCache& cache)
{
    if (const auto cached = cache.find(parts.get()); cached != cache.end()) return cached->second;
    const boost::intrusive_ptr<Ky::KymAssembly> assembly = model->Create<Ky::KymAssembly>();
    const std::wstring& file = parts->m_file;
    switch (KindOfPartFile(file)) {
    case PartFileKind::Rhino: LoadRhinoPart(file, model, *assembly); break;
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
    case PartFileKind::None: break;
    }
    cache[parts.get()] = assembly;
    return assembly;
}

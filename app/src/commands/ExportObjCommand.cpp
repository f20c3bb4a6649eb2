/*
 * Exports the meshes of the active view's model to an OBJ file, each with the placement composed
 * from its instance path. The command asks for a file name first, stores the chosen folder for the
 * next run, and only then fetches the model and hands the collected list to the exporter. The
 * update handler walks the same model and enables the command while it finds at least one mesh.
 */
#include "merovant/ExportObjCommand.h"

#include <afxwin.h>
#include <kyexchange/KyxObjExporter.h>
#include <kyfoundation/Path.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KyaVisitors.h>
#include <kyrender/KyvView.h>

#include "merovant/CTarvikView.h"
#include "merovant/CommandResource.h"
#include "merovant/InstancePath.h"

namespace {

constexpr const wchar_t* kSection = L"ExportObjCommand";
constexpr const wchar_t* kFolderKey = L"OldFolder";

}  // namespace

PlacedMeshList CollectVisiblePlacedMeshes(const Ky::KymModel& model)
{
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(true, &bodies);
    model.Traverse(visitor);
    PlacedMeshList meshes;
    for (const auto& [body, path] : bodies) {
        // The innermost transform acts first (openNURBS's column vectors).
        const ON_Xform placement = ComposeInstancePath(path);
        // The class check is what makes the static_cast valid; shapes of other kinds are left out
        // of the list.
        for (const auto& shape : body->GetShapes())
            if (Ky::IsKindOfModelClass(*shape, RUNTIME_CLASS(Ky::KymMesh)))
                meshes.emplace_back(static_cast<Ky::KymMesh*>(shape.get()), placement);
    }
    return meshes;
}

void ExportObjCommand::OnCommand()
{
    std::wstring folder;
    Ky::RegistryUtil::Load(kSection, kFolderKey, folder);
    const std::wstring filter = Ky::LoadResourceString(IDS_OBJ_FILTER);
    const std::wstring title = Ky::LoadResourceString(IDS_OBJ_TITLE);
    CFileDialog dialog(FALSE, L"obj", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), nullptr, 0,
                       TRUE);
    // The dialog structure keeps bare pointers, so folder and title must live until DoModal
    // returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return;

    const std::wstring path = dialog.GetPathName().GetString();
    std::wstring chosenFolder, name;
    Ky::SplitFileName(path, chosenFolder, name);
    // Saved before the export, so the folder is remembered even when there is no model or the
    // write fails. Cancelling the dialog leaves the old one in place.
    Ky::RegistryUtil::Save(kSection, kFolderKey, chosenFolder);

    CWaitCursor wait;
    Ky::KyvView* view = GetActiveKyvView();
    const auto model = view ? view->GetModel() : nullptr;
    if (!model) return;
    Ky::KyxObjExporter exporter;
    // A file that could not be written is said so, not passed over.
    if (!exporter.Export(path.c_str(), CollectVisiblePlacedMeshes(*model), true, nullptr)) {
        CString text;
        text.Format(Ky::LoadResourceString(IDS_OBJ_WRITE_FAILED).c_str(), path.c_str());
        AfxMessageBox(text, MB_OK);
    }
}

void ExportObjCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    Ky::KyvView* view = GetActiveKyvView();
    const auto model = view ? view->GetModel() : nullptr;
    bool anyMesh = false;
    if (model) {
        // Collected anew on each update, so no cached flag has to follow changes of the model.
        Ky::KyaElementCollectVisitor<Ky::KymMesh> meshes;
        model->Traverse(meshes);
        anyMesh = !meshes.m_elements.empty();
    }
    pCmdUI->Enable(anyMesh);
}

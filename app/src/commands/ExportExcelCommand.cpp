/*
 * Hands the current parts list to Excel. The command writes the list, the placement and the
 * attribute titles as CSV files into a runtime folder, copies the template workbook beside them,
 * puts the document's folder into shared memory and opens the copy. That order matters, since all
 * the data must be in place before the workbook opens. A failed title file or copy ends the
 * command with a message.
 */
#include "merovant/ExportExcelCommand.h"

#include <afxwin.h>
#include <kyfoundation/Path.h>
#include <kyfoundation/Strings.h>
#include <kyrender/KyvView.h>
#include <kywin32/Utf16.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "merovant/AppSetting.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/CommandResource.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/SharedMemory.h"

namespace fs = std::filesystem;

namespace {

// An absolute name would replace the folder instead of being appended to it, so callers pass bare
// names.
std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return kywin32::FromFsPath(kywin32::ToFsPath(folder) / kywin32::ToFsPath(name));
}

bool Exists(const std::wstring& path)
{
    std::error_code error;
    return fs::exists(kywin32::ToFsPath(path), error) && !error;
}

void ShowMessage(UINT id, const std::wstring& argument = {})
{
    CString text;
    if (argument.empty())
        text = Ky::LoadResourceString(id).c_str();
    else
        text.Format(Ky::LoadResourceString(id).c_str(), argument.c_str());
    AfxMessageBox(text, MB_OK);
}

// The work copies are not the document's own files: the document stays as modified as it was.
void SaveWorkCopies(const std::wstring& folder)
{
    Ky::KyvView* view = GetActiveKyvView();
    CDocument* doc = view ? view->GetDocument() : nullptr;
    // Read before the save and put back after it, whatever the save does to the flag.
    const BOOL wasModified = doc ? doc->IsModified() : FALSE;
    // The first argument false selects saving; true loads.
    LoadSavePartsListCommand save(false, Join(folder, L"PartsList.csv"), Join(folder, L"PlaceInfo.csv"), nullptr, true);
    save.DoCommand();
    if (doc) doc->SetModifiedFlag(wasModified);
}

}  // namespace

// Empty when there is no runtime folder; callers must test for that before they join a file name
// to it.
std::wstring GetPrintDataFolder()
{
    const std::string runtime = kywin32::RuntimeFolder();
    return runtime.empty() ? std::wstring() : Join(kywin32::FromUtf8(runtime), L"Merovant");
}

std::wstring GetWorkbookTemplatePath()
{
    const std::wstring& configured = TheTarvikApp().GetSettings().m_template_path;
    if (!configured.empty()) return configured;
    std::wstring folder, name;
    Ky::GetModulePath(folder, name);
    return Join(Join(folder, L"Default"), L"template.xlsm");
}

std::wstring FolderOfPath(const std::wstring& path)
{
    std::wstring folder, name;
    Ky::SplitFileName(path, folder, name);
    // Drops trailing separators: "/work/a/" becomes "/work/a". A folder of separators only keeps
    // its first, so the root stays "/", and an empty folder stays empty.
    const std::size_t end = folder.find_last_not_of(L"/\\");
    return end == std::wstring::npos ? folder.substr(0, 1) : folder.substr(0, end + 1);
}

void ExportExcelCommand::OnCommand()
{
    CWaitCursor wait;
    const std::wstring folder = GetPrintDataFolder();
    if (folder.empty()) throw std::runtime_error("no private runtime folder for the print data");
    fs::create_directories(kywin32::ToFsPath(folder));

    const std::wstring templatePath = GetWorkbookTemplatePath();
    // Only informs: the CSV files are still written, and the copy below then fails with its own
    // message.
    if (!Exists(templatePath)) ShowMessage(IDS_NO_TEMPLATE);

    // Clears the files of an earlier run, so that old data cannot pass for new. Removing a missing
    // file is no error.
    for (const wchar_t* name : {L"PartsList.csv", L"PlaceInfo.csv", L"AttrTitle.csv"})
        fs::remove(kywin32::ToFsPath(Join(folder, name)));

    Ky::KyvView* view = GetActiveKyvView();
    const auto* doc = view ? dynamic_cast<const CTarvikDoc*>(view->GetDocument()) : nullptr;
    // Stays empty without a view or when its document is not a CTarvikDoc.
    const std::wstring documentFolder = doc ? FolderOfPath(doc->GetPartsListPath()) : std::wstring();

    SaveWorkCopies(folder);

    if (!WriteAttrTitleFile(TheTarvikApp().GetSettings(), Join(folder, L"AttrTitle.csv"))) {
        ShowMessage(IDS_ATTR_TITLE_SAVE_FAILED);
        return;
    }

    std::wstring target;
    std::string folderText;
    try {
        std::wstring templateFolder, templateName;
        Ky::SplitFileName(templatePath, templateFolder, templateName);
        target = Join(folder, templateName);
        // copy_file without options fails on an existing target, and the copy of an earlier run
        // has the same name.
        fs::remove(kywin32::ToFsPath(target));
        fs::copy_file(kywin32::ToFsPath(templatePath), kywin32::ToFsPath(target));
        Ky::ConvertUnicode2MBS(documentFolder, folderText);
    } catch (const fs::filesystem_error& error) {
        std::wstring text;
        Ky::ConvertMBS2Unicode(error.what(), text);
        ShowMessage(IDS_COPY_FAILED, text);
        return;
    }

    WriteSharedMemoryText(folderText);

    // ShellExecuteW returns a value above 32 on success and an error code otherwise; it is no real
    // handle, hence the cast to a number.
    const auto opened = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Without a program for the workbook nothing would happen at all.
    if (opened <= 32) ShowMessage(IDS_NO_WORKBOOK_PROGRAM, target);
}

void ExportExcelCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

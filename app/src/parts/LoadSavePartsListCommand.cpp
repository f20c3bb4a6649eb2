/*
 * Saves the document's parts list and place info as a pair of files, or loads a model from such a
 * pair or from text handed to the constructor. OnCommand picks the route; on the file routes a
 * path left empty is asked for with AskPartsDataFileName, and an empty answer ends the command.
 * Saving brings the place data up to date, copies part files unless m_bPositional is set, then
 * writes both files. Loading fills one record list from both files and builds the model from it.
 */
#include "merovant/LoadSavePartsListCommand.h"

#include <afxwin.h>
#include <kyfoundation/Path.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyfoundation/Strings.h>
#include <kyfoundation/TemporaryPath.h>
#include <kywin32/SpecialFolder.h>
#include <kywin32/Utf16.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "../data/DataLines.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/PartFileCopies.h"
#include "merovant/PartsDataResource.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"
#include "merovant/ReceivedPartsData.h"
#include "merovant/UndoRedoBuffer.h"

namespace {

constexpr wchar_t kSection[] = L"LoadSavePartsListCommand";

// Null when no view is active or its document is of another class, so callers test the result.
CTarvikDoc* ActiveDocument()
{
    Ky::KyvView* view = GetActiveKyvView();
    return view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
}

void InstallDefaultPickTool()
{
    if (CTarvikView* view = GetActiveTarvikView()) SetDefaultPickTool(view);
}

std::wstring FolderOf(const std::wstring& path)
{
    std::wstring folder, name;
    Ky::SplitFileName(path, folder, name);
    return folder;
}

const std::vector<std::wstring>& AttributeTitles()
{
    return TheTarvikApp().GetSettings().m_attr_titles;
}

}  // namespace

// Keeps the address of receivedText, not its text: the string has to live until OnCommand has run.
LoadSavePartsListCommand::LoadSavePartsListCommand(bool load, std::wstring partsListPath, std::wstring placeInfoPath,
                                                   const std::wstring* receivedText, bool positional)
    : m_bLoad(load),
      m_strPartsListPath(std::move(partsListPath)),
      m_strPlaceInfoPath(std::move(placeInfoPath)),
      m_pReceivedText(receivedText),
      m_bPositional(positional)
{
}

LoadSavePartsListCommand::~LoadSavePartsListCommand() = default;

// m_bLoad decides first, so received text counts only for a load; there the paths come out of the
// text and the two path members are not consulted.
void LoadSavePartsListCommand::OnCommand()
{
    if (!m_bLoad) {
        Save();
    } else if (m_pReceivedText) {
        UndoRedoBuffer::GetInstance()->Clear();
        ParseReceivedPartsData(*m_pReceivedText);
    } else {
        LoadFiles();
    }
}

void LoadSavePartsListCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (m_bLoad) {
        pCmdUI->Enable(TRUE);
        return;
    }
    // Saving needs a document with at least one place record; loading is offered even without a
    // document.
    const CTarvikDoc* doc = ActiveDocument();
    pCmdUI->Enable(doc && !doc->GetPlaceData().empty());
}

void LoadSavePartsListCommand::Save()
{
    InstallDefaultPickTool();
    // Both names are settled before anything is written, so cancelling the second dialog leaves
    // the files as they were.
    if (m_strPartsListPath.empty()) m_strPartsListPath = AskPartsDataFileName(false, true);
    if (m_strPartsListPath.empty()) return;
    if (m_strPlaceInfoPath.empty()) m_strPlaceInfoPath = AskPartsDataFileName(false, false);
    if (m_strPlaceInfoPath.empty()) return;

    CTarvikDoc* doc = ActiveDocument();
    if (!doc) throw std::runtime_error("no 3D view is open");
    // Has to come before the copying and both writes, which read the place data it updates.
    doc->UpdatePlaceDataFromModel();
    // A pair saved elsewhere takes its part files along, or nothing is written. The workbook's copies open no parts.
    if (!m_bPositional) PartFileCopies(doc->GetPlaceData(), doc->GetPartsListPath(), m_strPartsListPath).Copy();
    for (const std::wstring* path : {&m_strPlaceInfoPath, &m_strPartsListPath})
        Ky::RemoveLeftoverTemporaries(kywin32::ToFsPath(*path).parent_path());
    // The parts list is written even if the place info failed, so each failure gets its own
    // message; m_bSaved needs both.
    const bool placeWritten = WritePlaceInfoFile(m_strPlaceInfoPath, doc->GetPlaceData());
    if (!placeWritten) MerovantData::ShowDataMessage(L"cannot write file\n" + m_strPlaceInfoPath);
    const bool partsWritten =
        WritePartsListFile(m_strPartsListPath, doc->GetPlaceData(), AttributeTitles(), m_bPositional);
    if (!partsWritten) MerovantData::ShowDataMessage(L"cannot write file\n" + m_strPartsListPath);
    m_bSaved = placeWritten && partsWritten;
    // The workbook's copies are not the document's files: they neither save it nor become its paths.
    if (!m_bSaved || m_bPositional) return;
    // The paths change only now: PartFileCopies above needed the old parts list path, because
    // relative part file names count from its folder.
    doc->SetPartsListPath(m_strPartsListPath);
    doc->SetPlaceInfoPath(m_strPlaceInfoPath);
    doc->SetModifiedFlag(FALSE);
}

void LoadSavePartsListCommand::LoadFiles()
{
    if (m_strPartsListPath.empty()) m_strPartsListPath = AskPartsDataFileName(true, true);
    if (m_strPartsListPath.empty()) return;
    if (m_strPlaceInfoPath.empty()) m_strPlaceInfoPath = AskPartsDataFileName(true, false);
    if (m_strPlaceInfoPath.empty()) return;

    UndoRedoBuffer::GetInstance()->Clear();
    C3DPlaceDataList records;
    bool built = false;
    try {
        // The order matters: the parts list reader gets the record list the place info reader was
        // given first, and && stops at the first false, so the model is built only when both reads
        // succeed.
        if (ReadPlaceInfoFile(m_strPlaceInfoPath, records) &&
            ReadPartsListFile(m_strPartsListPath, records, AttributeTitles()))
            built = BuildModelFromPartsData(m_strPartsListPath, m_strPlaceInfoPath, records, m_pSourceNotes);
    } catch (...) {
        // A part file that cannot be read throws; the tool is the default one all the same.
        InstallDefaultPickTool();
        throw;
    }
    InstallDefaultPickTool();
    // Only a document that now holds what was read is unmodified; a kept one keeps its changes.
    if (built)
        if (CTarvikDoc* doc = ActiveDocument()) doc->SetModifiedFlag(FALSE);
}

// Returns the chosen path, or an empty string on cancel.
std::wstring AskPartsDataFileName(bool open, bool partsList)
{
    std::wstring folder;
    if (open) {
        // Opening and saving both store OldFolder, but only opening reads it: on a load the place
        // info dialog starts where the parts list was just chosen. Saving starts in the folder of
        // the document's own file.
        Ky::RegistryUtil::Load(kSection, L"OldFolder", folder);
        if (folder.empty()) {
            wchar_t desktop[MAX_PATH] = {};
            if (SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, FALSE)) folder = desktop;
        }
    } else if (const CTarvikDoc* doc = ActiveDocument()) {
        folder = FolderOf(partsList ? doc->GetPartsListPath() : doc->GetPlaceInfoPath());
    }
    const std::wstring filter = Ky::LoadResourceString(partsList ? IDS_PARTS_LIST_FILTER : IDS_PLACE_INFO_FILTER);
    CFileDialog dialog(open ? TRUE : FALSE, partsList ? L"Parts List" : L"3D Place Info", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), nullptr, 0, TRUE);
    const std::wstring title = Ky::LoadResourceString(partsList ? IDS_PARTS_LIST_TITLE : IDS_PLACE_INFO_TITLE);
    // m_ofn holds bare pointers, so title and folder must stay alive until DoModal returns.
    dialog.m_ofn.lpstrTitle = title.c_str();
    dialog.m_ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    if (dialog.DoModal() != IDOK) return {};
    const std::wstring path = dialog.GetPathName().GetString();
    std::wstring chosenFolder = FolderOf(path);
    // A single character, such as a lone backslash, is kept: stripping it would store an empty
    // folder, which the next open replaces by the desktop.
    if (chosenFolder.size() > 1) Ky::EraseLastBackSlash(chosenFolder);
    Ky::RegistryUtil::Save(kSection, L"OldFolder", chosenFolder);
    return path;
}

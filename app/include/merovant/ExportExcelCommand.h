#pragma once
// Menu command 32796, print data: the open assembly's parts list, placements and attribute titles go into the
// work folder "Merovant" with a copy of the workbook template, the parts-list folder into the shared memory, and
// the copy is opened with the program registered for it.
#include <kyinteraction/KycCommand.h>

#include <string>

class ExportExcelCommand : public Ky::KycUninterruptCommand {
protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};

// "Merovant" in the user's private runtime folder; empty when there is none. The shared temporary folder would let
// planted links redirect the writes.
std::wstring GetPrintDataFolder();
// The settings' template, or "Default/template.xlsm" beside the program.
std::wstring GetWorkbookTemplatePath();
// The folder of a path: without its last component and the separators before it.
std::wstring FolderOfPath(const std::wstring& path);

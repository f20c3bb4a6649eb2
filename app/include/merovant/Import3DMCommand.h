#pragma once
// Import3DMCommand: splits a 3dm model along its layer tree into part files, "PartsList.csv" and "PlaceInfo.csv" in
// one output folder, then opens that pair.
#include <kyexchange/KyxRhinoIO.h>
#include <kyinteraction/KycCommand.h>

#include "merovant/ModelNotes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Ky {
class KymBody;
}

class Import3DMCommand : public Ky::KycUninterruptCommand {
public:
    Import3DMCommand() = default;
    Import3DMCommand(std::wstring sourcePath, std::wstring outputFolder);
    ~Import3DMCommand() override;

    // Empty members make the command ask for them.
    std::wstring m_strSourcePath;
    std::wstring m_strOutputFolder;
    std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> m_bodies;
    std::vector<Ky::KyxRhinoIO::LayerInfo> m_layers;
    // What the reader did not take from the source ("left out: 7 curves, 1 linked block"); shown in the status bar
    // with the source model and then with the model opened from the part files.
    ModelNotes m_sourceNotes;

    // Reads the source into a new model and shows it in the active document. A file that cannot be read throws
    // std::runtime_error, one that cannot be converted Ky::KyxRhinoIOError; without an open 3D view it throws too.
    void ReadImportSourceModel();
    // Unique, field-safe, visible layer names; std::runtime_error "error layer number" when a name runs out of numbers.
    void MakeLayerNamesUnique();
    // Writes the part files and the two CSV files, under temporary names that replace the folder's files only when
    // all are written; a model without parts throws "no body to import", a file that cannot be written throws,
    // naming it. Nothing in the folder changes when it throws.
    void SplitModelIntoParts();

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};

std::wstring AskImportSourceFile();
std::wstring AskImportOutputFolder();

// The name without the nine characters < > : " / \ | ? *.
std::wstring SanitizeFileStem(const std::wstring& name);
// The sanitised, visible name, or the first of it + "_1" ... "_9999" not yet used; added to `used`.
// std::runtime_error "error part file number" when all are used.
std::wstring MakeUniqueFileStem(const std::wstring& name, std::set<std::wstring>& used);
// The same for one split: `nextNumber` keeps where each stem's numbers go on, so that many names of one stem take
// linear time.
std::wstring MakeUniqueFileStem(const std::wstring& name, std::set<std::wstring>& used,
                                std::map<std::wstring, int>& nextNumber);
// Whether no layer without sub-layers at or below `layer` owns a body.
bool IsLayerSubtreeEmpty(const std::vector<std::vector<int>>& subLayers, int layer, const std::set<int>& emptyLayers);

#pragma once
// LoadSavePartsListCommand: moves parts data (the parts list and the placement file, one geometry file per part) in
// and out of the active document. Load mode reads the two files, or the same data received as text, and builds a
// new model of BOMInstance objects; save mode writes the document's records back to both files.
#include <kyinteraction/KycCommand.h>

#include <boost/intrusive_ptr.hpp>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <kyexchange/KyxLeftOut.h>

#include "merovant/PlaceData.h"

namespace Ky {
class KymAssembly;
class KymModel;
}  // namespace Ky
class ModelNotes;
class PartsAssy;

class LoadSavePartsListCommand : public Ky::KycUninterruptCommand {
public:
    LoadSavePartsListCommand() = default;
    LoadSavePartsListCommand(bool load, std::wstring partsListPath, std::wstring placeInfoPath,
                             const std::wstring* receivedText = nullptr, bool positional = false);
    ~LoadSavePartsListCommand() override;

    // true loads, false saves.
    bool m_bLoad = true;
    // Empty paths make the command ask for them.
    std::wstring m_strPartsListPath;
    std::wstring m_strPlaceInfoPath;
    // Not owned; the data came by message when set (load mode only).
    const std::wstring* m_pReceivedText = nullptr;
    // Save mode: the workbook's positional parts-list lines.
    bool m_bPositional = false;
    // Not owned; load mode: notes on the model that its files do not carry (what an import left out of its source).
    const ModelNotes* m_pSourceNotes = nullptr;

    // Whether the last save wrote both files (a failed write is reported and keeps the modified flag).
    bool Saved() const { return m_bSaved; }

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;

private:
    void Save();
    void LoadFiles();

    bool m_bSaved = false;
};

// The path chosen in the open (open true) or save dialog of the parts list (partsList true) or the placement file;
// empty when cancelled.
std::wstring AskPartsDataFileName(bool open, bool partsList);

// Builds a new model of the records (instance records linked to their entries) and hands it, with the records and
// the two paths, to the active view's document, then shows the notes of the new model (`sourceNotes`, what the part
// files cannot tell, and those of the part files); false, the document untouched, when a part could not be loaded.
bool BuildModelFromPartsData(const std::wstring& partsListPath, const std::wstring& placeInfoPath,
                             C3DPlaceDataList& records, const ModelNotes* sourceNotes = nullptr);

using PartGeometryCache = std::map<const PartsAssy*, boost::intrusive_ptr<Ky::KymAssembly>>;

// A 3dm part file read into a model of its own and tessellated there, or the exception that stopped it.
struct PreparedPart {
    boost::intrusive_ptr<Ky::KymModel> model;
    std::vector<std::wstring> failedFaces;
    Ky::KyxLeftOut leftOut;
    std::exception_ptr error;
};
using PreparedParts = std::map<const PartsAssy*, PreparedPart>;

// Reads and tessellates the 3dm part files of the entries (each file once), one entry per pass of one parallel
// loop; the other kinds are left to LoadPartGeometry. What it makes does not depend on the thread count.
PreparedParts PrepareRhinoParts(const std::vector<std::shared_ptr<PartsAssy>>& entries);

// The assembly holding the part's geometry read from its file (3dm, OBJ or STL by its extension), read once per
// cache; an assembly left empty for other extensions; null after a reported OBJ or STL failure. A 3dm part found
// in `prepared` is taken from there (its error thrown here), in the caller's order; others are read here. What the
// read left out and the faces not meshed go into `notes` when given.
boost::intrusive_ptr<Ky::KymAssembly> LoadPartGeometry(const std::shared_ptr<PartsAssy>& parts,
                                                       boost::intrusive_ptr<Ky::KymModel> model,
                                                       PartGeometryCache& cache, PreparedParts* prepared = nullptr,
                                                       ModelNotes* notes = nullptr);

// Points the main frame's assembly palette at the model (nothing without a frame or palette).
void SetAssemblyTreeModel(boost::intrusive_ptr<Ky::KymModel> model);

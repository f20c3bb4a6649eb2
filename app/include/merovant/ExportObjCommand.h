#pragma once
// Writes the mesh shapes of the visible parts of the active view's model, each placed by its instance path, as one
// OBJ file with its material file. The menu item needs a mesh shape somewhere in the model.
#include <kyinteraction/KycCommand.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <boost/intrusive_ptr.hpp>

#include <utility>
#include <vector>

class ExportObjCommand : public Ky::KycUninterruptCommand {
public:
    ~ExportObjCommand() override = default;

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};

using PlacedMeshList = std::vector<std::pair<boost::intrusive_ptr<Ky::KymMesh>, ON_Xform>>;
// The mesh shapes of the bodies reached through visible instances, in walk and shape order, each with the
// placement of its instance path (the outermost instance's transform applied last).
PlacedMeshList CollectVisiblePlacedMeshes(const Ky::KymModel& model);

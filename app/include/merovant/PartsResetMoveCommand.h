#pragma once
// "パーツ移動のリセット" (32828, 32834): removes every move of an instance and of its BOMInstance descendants
// (lines, step indexes, displacements); undo gives them back.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

#include "merovant/BOMInstance.h"
#include "merovant/UndoRedoBuffer.h"

// One instance's moves before a reset.
struct PartsMoveState {
    boost::intrusive_ptr<BOMInstance> m_instance;
    ON_Xform m_transform{1.0};  // the identity when it had none
    std::vector<boost::intrusive_ptr<Ky::KymPolyline>> m_moveLines;
    int m_stepIndex = 0;
};

class PartsResetMoveCommand : public UndoableCommand {
public:
    PartsResetMoveCommand(Ky::KyvView* view, boost::intrusive_ptr<BOMInstance> target);

    void Undo() override;
    void Redo() override;
    // The target first, then its descendants depth first, as the command found them.
    const std::vector<PartsMoveState>& GetSavedStates() const { return m_savedStates; }

protected:
    void OnCommand() override;
    // Enabled for a target with a move line or a transform that is not exactly the identity.
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
    // Takes the instance's lines out of the work body, empties its list and sets its transform to the identity.
    void ResetInstance(BOMInstance* instance, bool record);
    // ResetInstance of every BOMInstance below an assembly instance, depth first.
    void ResetChildren(BOMInstance* instance);

private:
    void InvalidateView() const;

    boost::intrusive_ptr<BOMInstance> m_target;
    std::vector<PartsMoveState> m_savedStates;
};

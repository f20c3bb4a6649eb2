#pragma once
// "1つ進む" / "1つ戻る" (32826/32832, 32827/32833): applies the next taken-back move of one instance again, or takes
// back its newest applied one. The line and the translation are kept from the first run for undo and redo.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include "merovant/BOMInstance.h"
#include "merovant/UndoRedoBuffer.h"

class PartsMove1StepCommand : public UndoableCommand {
public:
    PartsMove1StepCommand(Ky::KyvView* view, boost::intrusive_ptr<BOMInstance> target, bool forward);

    void Undo() override;
    void Redo() override;

protected:
    void OnCommand() override;
    // Enabled for a target with a line to apply (forward) or to take back (back).
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
    // The step advances when forward and undo differ. Without a line (no target, or no line at the index when the
    // command ran) nothing happens at all.
    void Apply(bool undo);

private:
    boost::intrusive_ptr<BOMInstance> m_target;
    bool m_bForward;
    ON_Xform m_translation;
    boost::intrusive_ptr<Ky::KymPolyline> m_line;
};

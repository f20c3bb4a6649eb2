#pragma once
// "軌跡表示オンオフ切り替え" (32825, 32831): the trajectory list of one instance; the visibility its OK sets can be
// undone and redone. Pushed only when the dialog ended with OK.
#include <boost/intrusive_ptr.hpp>

#include <vector>

#include "merovant/BOMInstance.h"
#include "merovant/UndoRedoBuffer.h"

class PartsDispLocusCommand : public UndoableCommand {
public:
    PartsDispLocusCommand(Ky::KyvView* view, boost::intrusive_ptr<BOMInstance> target);

    void Undo() override;
    void Redo() override;
    // The dialog was closed with OK.
    bool IsAccepted() const { return m_bAccepted; }

protected:
    void OnCommand() override;
    // Enabled for a target with at least one move line.
    void OnUpdateCommand(CCmdUI* pCmdUI) override;

private:
    void ApplyVisibility(const std::vector<bool>& visible) const;

    boost::intrusive_ptr<BOMInstance> m_target;
    std::vector<bool> m_before;
    std::vector<bool> m_after;
    bool m_bAccepted = false;
};

// The view's handlers of the exploded-view commands: the part menu's and the tree menu's (each builds its command
// for the menu's instance, runs it, pushes it by its rule and lets the instance go), the numeric move and the
// balloon reset.
#include <afxwin.h>

#include <memory>

#include "merovant/BOMInstance.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/CTarvikView.h"
#include "merovant/MoveCommand.h"
#include "merovant/PartsDispLocusCommand.h"
#include "merovant/PartsMove1StepCommand.h"
#include "merovant/PartsResetMoveCommand.h"
#include "merovant/ResetBalloonCommand.h"
#include "merovant/Resource.h"
#include "merovant/UndoRedoBuffer.h"

namespace {

// Position of a command in its menu's run of ids: trajectory, step forward, step back, reset.
enum PartsCommandKind { kLocus = 0, kStepForward = 1, kStepBack = 2, kReset = 3 };

bool IsTreeCommand(UINT id)
{
    return id >= ID_TREE_LOCUS && id <= ID_TREE_RESET_MOVE;
}

PartsCommandKind KindOf(UINT id)
{
    return static_cast<PartsCommandKind>(id - (IsTreeCommand(id) ? ID_TREE_LOCUS : ID_PARTS_LOCUS));
}

std::shared_ptr<UndoableCommand> MakePartsCommand(PartsCommandKind kind, CTarvikView* view,
                                                  boost::intrusive_ptr<BOMInstance> target)
{
    switch (kind) {
        case kLocus:
            return std::make_shared<PartsDispLocusCommand>(view, std::move(target));
        case kStepForward:
            return std::make_shared<PartsMove1StepCommand>(view, std::move(target), true);
        case kStepBack:
            return std::make_shared<PartsMove1StepCommand>(view, std::move(target), false);
        case kReset:
            return std::make_shared<PartsResetMoveCommand>(view, std::move(target));
        default:
            return nullptr;
    }
}

// Commands that keep no entry unless their dialog was accepted.
bool ShouldPush(const UndoableCommand& command)
{
    if (const auto* locus = dynamic_cast<const PartsDispLocusCommand*>(&command)) return locus->IsAccepted();
    return true;
}

}  // namespace

boost::intrusive_ptr<BOMInstance> CTarvikView::TargetOfPartsCommand(UINT id) const
{
    if (IsTreeCommand(id)) {
        const BOMInstanceTree* tree = GetBOMInstanceTree();
        return tree ? tree->m_popupInstance : nullptr;
    }
    return boost::dynamic_pointer_cast<BOMInstance>(m_contextInstance);
}

void CTarvikView::ReleaseTargetOfPartsCommand(UINT id)
{
    if (!IsTreeCommand(id)) {
        m_contextInstance.reset();
    } else if (BOMInstanceTree* tree = GetBOMInstanceTree()) {
        tree->m_popupInstance.reset();
    }
}

void CTarvikView::OnPartsCommand(UINT nID)
{
    std::shared_ptr<UndoableCommand> command = MakePartsCommand(KindOf(nID), this, TargetOfPartsCommand(nID));
    if (command) {
        command->DoCommand();
        if (ShouldPush(*command)) UndoRedoBuffer::GetInstance()->Push(command);
    }
    ReleaseTargetOfPartsCommand(nID);
}

void CTarvikView::OnUpdatePartsCommand(CCmdUI* pCmdUI)
{
    if (std::shared_ptr<UndoableCommand> command =
            MakePartsCommand(KindOf(pCmdUI->m_nID), this, TargetOfPartsCommand(pCmdUI->m_nID)))
        command->DoUpdateCommand(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CTarvikView::OnNumericMove()
{
    // Without targets the move command is the numeric-move dialog's entry; it is never pushed itself.
    MoveCommand command(this);
    command.DoCommand();
}

void CTarvikView::OnUpdateNumericMove(CCmdUI* pCmdUI)
{
    MoveCommand command(this);
    command.DoUpdateCommand(pCmdUI);
}

void CTarvikView::OnResetBalloon()
{
    ResetBalloonCommand command;
    command.DoCommand();
}

void CTarvikView::OnUpdateResetBalloon(CCmdUI* pCmdUI)
{
    ResetBalloonCommand command;
    command.DoUpdateCommand(pCmdUI);
}
